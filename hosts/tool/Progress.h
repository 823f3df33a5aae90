// A progress line on a terminal for renders that take a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vst3host::tool {

class ProgressLine {
 public:
  explicit ProgressLine(std::string label);
  ~ProgressLine();
  void Update(int64_t done, int64_t total);

 private:
  std::string label_;
  std::chrono::steady_clock::time_point start_;
  bool terminal_;
  bool shown_ = false;
  int lastPercent_ = -1;
};

}  // namespace vst3host::tool
