// Helpers of the state and preset tests: a temporary data home, files, chunks and a
// decimal-comma locale.
#pragma once

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "framework/StateChunk.h"
#include "framework/TextBuffer.h"
#include "platform/win32.h"
#include "platform_test.h"
#include "tests/support/bounded_wait.h"

namespace state_test {

constexpr char kSep = platform::kPathSeparator;

// Sets an environment variable for the scope (unset when value is null) and restores it.
class ScopedEnvVar {
 public:
  // The old value is copied before Put runs, because the pointer from getenv may stop being valid
  // once the environment changes.
  ScopedEnvVar(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) {
      mHadValue = true;
      mOldValue = old;
    }
    Put(value);
  }
  // The flag tells a variable that was empty from one that was not set, which the saved text alone
  // could not do.
  ~ScopedEnvVar() { Put(mHadValue ? mOldValue.c_str() : nullptr); }
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  void Put(const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so setting it to "" and unsetting it come to
    // the same there.
    _putenv_s(mName.c_str(), value ? value : "");
#else
    if (value) {
      setenv(mName.c_str(), value, 1);
    } else {
      unsetenv(mName.c_str());
    }
#endif
  }

  std::string mName;
  bool mHadValue = false;
  std::string mOldValue;
};

// A fresh temporary folder set as the user's data folder for the scope, removed afterwards.
class TempDataHome {
 public:
  // When no folder could be made the path is empty, so a test should check Path() before relying
  // on it.
  TempDataHome() : mPath(MakeFolder()), mDataHome(mPath) {}
  // The error-code overload keeps a failed removal from throwing out of the destructor, and the
  // empty check skips a folder that was never made. The data home itself is restored after this
  // body, when mDataHome is destroyed.
  ~TempDataHome() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  TempDataHome(const TempDataHome&) = delete;
  TempDataHome& operator=(const TempDataHome&) = delete;

  const std::string& Path() const { return mPath; }
  std::string DataFolder() const { return mPath + kSep + "OmbrelV2nogpu"; }
  // With the default name this gives the temporary folder, then "OmbrelV2nogpu", then "VST3",
  // joined by the platform's separator. It only builds the text and creates no folder.
  std::string SettingsFolder(const char* name = "VST3") const { return DataFolder() + kSep + name; }

 private:
  static std::string MakeFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // An existing directory makes create_directory return false without an error, so another
    // random name is tried, up to 16 in all. A real error, including one from finding the
    // temporary folder, ends the loop and gives an empty path.
    for (int attempt = 0; attempt < 16 && !error; ++attempt) {
      const std::filesystem::path candidate = base / ("state-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) return candidate.string();
    }
    return std::string();
  }

  // Must stay declared before mDataHome: members are initialised in declaration order, and
  // mDataHome is built from this path.
  std::string mPath;
  platform_test::ScopedDataHome mDataHome;
};

// Binary mode keeps line ends as given on every platform, and any former content is replaced.
inline bool WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty text, just as an empty file does; use Exists to tell
// them apart.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed query counts as absent instead of throwing.
inline bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

using bounded_wait::ReturnsInTime;
#ifndef _WIN32
using bounded_wait::ReleaseFifoReader;
#endif

// A chunk without data gives an empty vector, so no pointer arithmetic is done on null.
inline std::vector<uint8_t> BytesOf(const plugfw::StateChunk& chunk) {
  const uint8_t* data = chunk.GetData();
  return data ? std::vector<uint8_t>(data, data + chunk.Size()) : std::vector<uint8_t>();
}

inline plugfw::StateChunk ChunkOf(const std::vector<uint8_t>& bytes) {
  plugfw::StateChunk chunk;
  // An empty vector may have a null data pointer, so nothing is put and the chunk stays as
  // constructed.
  if (!bytes.empty()) chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

// Reads little-endian whatever the host's byte order: 1E 00 00 00 gives 30 and four FF bytes give
// -1. The caller must make sure that pos + 4 lies within the bytes, as nothing is checked here.
// The bytes are joined unsigned so that the shift by 24 cannot overflow into a sign bit.
inline int32_t Int32At(const std::vector<uint8_t>& bytes, size_t pos) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[pos]) |
                              (static_cast<uint32_t>(bytes[pos + 1]) << 8) |
                              (static_cast<uint32_t>(bytes[pos + 2]) << 16) |
                              (static_cast<uint32_t>(bytes[pos + 3]) << 24));
}

// The inverse of Int32At, with the same demand on pos. It overwrites four bytes and never grows
// the vector.
inline void SetInt32At(std::vector<uint8_t>& bytes, size_t pos, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[pos + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Takes exactly four bytes, zero bytes included, and needs them all to be present.
inline std::string TagAt(const std::vector<uint8_t>& bytes, size_t pos) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + pos), 4);
}

// The XML text of a state block written at position 0.
inline std::string BlockText(const std::vector<uint8_t>& bytes) {
  const int32_t length = Int32At(bytes, 28);
  return std::string(reinterpret_cast<const char*>(bytes.data() + 32), length);
}

// A state block around the text, laid out as the writer lays it out.
inline std::vector<uint8_t> BlockAround(const std::string& text) {
  const int32_t length = static_cast<int32_t>(text.size());
  std::vector<uint8_t> bytes(32 + text.size() + (length % 2 != 0 ? 1 : 0), 0);
  std::memcpy(bytes.data(), "RIFF", 4);
  SetInt32At(bytes, 4, static_cast<int32_t>(bytes.size()) - 8);
  SetInt32At(bytes, 8, 1);
  std::memcpy(bytes.data() + 12, "TPCMTPCS", 8);
  SetInt32At(bytes, 20, 8 + length);
  SetInt32At(bytes, 24, 1);
  SetInt32At(bytes, 28, length);
  if (length > 0) std::memcpy(bytes.data() + 32, text.data(), text.size());
  return bytes;
}

// Switches the process to a decimal-comma locale for the scope, when one is installed.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text it returned.
    mOld = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
      // A name being accepted is not enough: the separator is tried out too, so Active() is true
      // only when numbers really print with a comma.
      if (std::setlocale(LC_ALL, name) && DecimalSeparator() == ',') {
        mActive = true;
        return;
      }
    }
    // Undoes a candidate that was accepted but printed no comma.
    std::setlocale(LC_ALL, mOld.c_str());
  }
  // The locale belongs to the whole process, so other threads see the switch until this restores
  // it.
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, mOld.c_str()); }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool Active() const { return mActive; }

 private:
  static char DecimalSeparator() {
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    // 1.5 prints as "1.5" or "1,5", which puts the separator at index 1.
    return text[1];
  }

  std::string mOld;
  bool mActive = false;
};

}  // namespace state_test
