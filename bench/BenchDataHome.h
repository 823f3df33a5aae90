// What the effect benchmarks share: a temporary data home for the effect's folders and a
// reproducible noise block.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

// XDG_DATA_HOME points at a fresh folder for the life of the object.
class TemporaryDataHome {
 public:
  explicit TemporaryDataHome(const char* prefix = "bench-") {
    std::error_code error;
    mPath = std::filesystem::temp_directory_path(error) /
            (prefix + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(mPath, error);
    setenv("XDG_DATA_HOME", mPath.c_str(), 1);
  }
  ~TemporaryDataHome() {
    unsetenv("XDG_DATA_HOME");
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TemporaryDataHome(const TemporaryDataHome&) = delete;
  TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

 private:
  std::filesystem::path mPath;
};

// n samples of white noise in -0.5..0.5 from an xorshift generator.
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

}  // namespace bench
