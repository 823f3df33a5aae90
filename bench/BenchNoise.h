// Deterministic white noise in [-0.5, 0.5) for the benchmarks (xorshift).
#pragma once

#include <cstdint>
#include <vector>

namespace benchnoise {

inline std::vector<double> Noise(int n, uint64_t seed) {
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    x = static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5;
  }
  return v;
}

}  // namespace benchnoise
