// The transform's instruction-set paths for tests: their names, and a scope that runs a
// test body on one path and puts the process's choice back afterwards.
#pragma once

#include <string>

#include "dsp/Fft.h"

namespace ffttest {

inline constexpr FftPath kAllPaths[] = {FftPath::kPortable, FftPath::kSse2, FftPath::kAvx2Fma};

inline std::string PathName(FftPath path) {
  switch (path) {
    case FftPath::kPortable:
      return "portable";
    case FftPath::kSse2:
      return "SSE2";
    case FftPath::kAvx2Fma:
      return "AVX2/FMA";
  }
  return "?";
}

class PathScope {
 public:
  explicit PathScope(FftPath path) : mPrevious(FftActivePath()), mActive(FftUsePath(path)) {}
  ~PathScope() { FftUsePath(mPrevious); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;
  bool Active() const { return mActive; }

 private:
  FftPath mPrevious;
  bool mActive;
};

}  // namespace ffttest
