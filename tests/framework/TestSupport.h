// Helpers shared by the framework tests: a temporary folder and allocation faults.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "framework/HeapAllocation.h"

namespace plugfw_test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 16 && mPath.empty() && !error; ++attempt) {
      const std::filesystem::path candidate = base / ("plugfw-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) mPath = candidate.string();
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

// The next `count` heap allocations of the framework's buffers on this thread fail
// while the guard lives.
class FailAllocations {
 public:
  explicit FailAllocations(int count) { plugfw::heap::FailNextAllocations(count); }
  ~FailAllocations() { plugfw::heap::FailNextAllocations(0); }
  FailAllocations(const FailAllocations&) = delete;
  FailAllocations& operator=(const FailAllocations&) = delete;
};

// Sets an environment variable for the scope and restores the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : mName(name) {
    if (const char* old = std::getenv(name)) {
      mHadValue = true;
      mOldValue = old;
    }
    Put(name, value.c_str());
  }
  ~ScopedEnv() { Put(mName.c_str(), mHadValue ? mOldValue.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Put(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }

  std::string mName;
  bool mHadValue = false;
  std::string mOldValue;
};

}  // namespace plugfw_test
