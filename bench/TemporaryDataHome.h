// A fresh XDG_DATA_HOME for a benchmark, so that the effect's folders never touch the
// real home.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchhome {

// XDG_DATA_HOME points at a fresh folder for the life of the object.
class TemporaryDataHome {
 public:
  explicit TemporaryDataHome(const char* prefix = "bench-effect-") {
    std::error_code error;
    mPath = std::filesystem::temp_directory_path(error) /
            (std::string(prefix) + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(mPath, error);
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) mOld = old;
    mHadOld = old != nullptr;
    setenv("XDG_DATA_HOME", mPath.c_str(), 1);
  }
  ~TemporaryDataHome() {
    if (mHadOld) {
      setenv("XDG_DATA_HOME", mOld.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TemporaryDataHome(const TemporaryDataHome&) = delete;
  TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

 private:
  std::filesystem::path mPath;
  std::string mOld;
  bool mHadOld = false;
};

}  // namespace benchhome
