/*
 * Redraws a render's percentage in place on stderr, only on a terminal and only once the render
 * has lasted a while.
 */
#include "hosts/tool/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace vst3host::tool {

namespace {
// Renders shorter than this show no progress.
constexpr auto kQuietTime = std::chrono::milliseconds(300);
}  // namespace

ProgressLine::ProgressLine(std::string label)
    : label_(std::move(label)), start_(std::chrono::steady_clock::now()), terminal_(isatty(STDERR_FILENO) != 0) {}

ProgressLine::~ProgressLine() {
  // Blanks the label plus 8 columns, enough for the space, three digits and percent sign after it.
  if (shown_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 8, "");
}

void ProgressLine::Update(int64_t done, int64_t total) {
  if (!terminal_ || total <= 0) return;
  if (!shown_ && std::chrono::steady_clock::now() - start_ < kQuietTime) return;
  const int percent = static_cast<int>(100 * done / total);
  // A renderer may report far more often than the number changes, so repeats are dropped.
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  shown_ = true;
  std::fprintf(stderr, "\r%s %3d%%", label_.c_str(), percent);
  std::fflush(stderr);
}

}  // namespace vst3host::tool
