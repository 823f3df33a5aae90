// Test helpers shared by the FFT and convolution tests: a deterministic random source
// and the transform's bin-order rule, written out independently of the library.
#pragma once

#include <cstdint>
#include <vector>

namespace ffttest {

// Small deterministic generator (xorshift64*), the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : mState(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}

  uint64_t Next() {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return mState * 2685821657736338717ull;
  }

  // Uniform in [-1, 1).
  double Signed() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

  // Uniform integer in [low, high].
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
  }

  std::vector<double> Signal(int count) {
    std::vector<double> v(static_cast<size_t>(count));
    for (double& x : v) x = Signed();
    return v;
  }

 private:
  uint64_t mState;
};

// The exponent multiplier s that a forward transform of n values applies at position p
// (position p holds the sum of x[j] e^(+2 pi i j s / n)).
inline int ScrambledFrequency(int p, int n) {
  if (n <= 2) return p;
  if (p < n / 2) return 2 * ScrambledFrequency(p, n / 2);
  if (p - n / 2 < n / 4) return 4 * ScrambledFrequency(p - n / 2, n / 4) + 1;
  return (n - 1) & (4 * ScrambledFrequency(p - 3 * n / 4, n / 4) - 1);
}

// Ordinary DFT bin held at position p after a forward transform of n values.
inline int BinAtPosition(int p, int n) { return (n - ScrambledFrequency(p, n)) & (n - 1); }

// Position of every bin, from the rule above.
inline std::vector<int> PositionsOfBins(int n) {
  std::vector<int> positions(static_cast<size_t>(n));
  for (int p = 0; p < n; ++p) positions[static_cast<size_t>(BinAtPosition(p, n))] = p;
  return positions;
}

}  // namespace ffttest
