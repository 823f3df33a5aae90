// The worst state inputs at each of the reader's and the wrappers' limits, and the peak
// memory one read of an input takes, measured in a child process.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/state_texts.h"

namespace statebench {

// One input: its name, its text and whether the reader takes it.
struct WorstText {
  const char* name;
  std::string text;
  bool accepted;
};

// The state block around the text, with the sizes and pad byte the effect writes.
inline std::vector<uint8_t> BlockOf(const std::string& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  const uint32_t pad = length % 2;
  std::vector<uint8_t> bytes(32 + text.size() + pad, 0);
  auto put = [&bytes](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  std::memcpy(bytes.data(), "RIFF", 4);
  put(4, 24 + length + pad);
  put(8, 1);
  std::memcpy(bytes.data() + 12, "TPCMTPCS", 8);
  put(20, 8 + length);
  put(24, 1);
  put(28, length);
  if (length > 0) std::memcpy(bytes.data() + 32, text.data(), text.size());
  return bytes;
}

inline int MarkupStarts(const std::string& text) {
  int starts = 0;
  for (size_t i = 0; i < text.size(); ++i) starts += text[i] == '<' && text[i + 1] != '/' ? 1 : 0;
  return starts;
}

// Each a text of the size limit (or one byte past it) around the effect's own document
// `own`, at or past the count it tests; the first is the document itself.
inline std::vector<WorstText> WorstTexts(const std::string& own) {
  using namespace state_texts;
  const int freeStarts = kMaxMarkup - MarkupStarts(own);
  const int freeEquals = kMaxEquals - static_cast<int>(std::count(own.begin(), own.end(), '='));
  // Names as long as the text leaves room for: " name=\"\"" around each.
  const size_t nameLength = (kMaxText - own.size() - 16) / static_cast<size_t>(freeEquals) - 4;
  const std::string nested = Repeated("<a>", static_cast<size_t>(freeStarts)) +
                             Repeated("</a>", static_cast<size_t>(freeStarts));
  return {
      {"own_state", own, true},
      {"text_at_limit", PaddedTo(own, kMaxText), true},
      {"text_past_limit", PaddedTo(own, kMaxText + 1), false},
      {"comments_at_count",
       PaddedTo(WithMarkupBeforePreset(own, Repeated("<!---->", static_cast<size_t>(freeStarts))), kMaxText), true},
      {"comments_to_limit", FilledWith(own, "<!---->", kMaxText), false},
      {"declarations_to_limit", FilledWith(own, "<?x?>", kMaxText), false},
      {"nesting_at_count", PaddedTo(WithMarkupBeforePreset(own, nested), kMaxText), true},
      {"long_names_at_count", PaddedTo(WithMarkupBeforePreset(own, LongAttributeNames(freeEquals, nameLength)), kMaxText),
       true},
  };
}

// The bytes of a benchmark case: 0, the effect's own text as it saves it (`atTheLimit` with
// -1); 1 to 7, the worst texts at the wrapper's limit (`atTheLimit` with 0); past them, the
// own text `pastLimit` bytes past the limit, named `pastName` and refused.
template <typename AtTheLimit>
std::vector<uint8_t> BytesOfCase(const std::string& own, int index, long pastLimit, const char* pastName,
                                 AtTheLimit atTheLimit, const char** name, bool* accepted) {
  const std::vector<WorstText> texts = WorstTexts(own);
  if (index < static_cast<int>(texts.size())) {
    *name = texts[static_cast<size_t>(index)].name;
    *accepted = texts[static_cast<size_t>(index)].accepted;
    return atTheLimit(texts[static_cast<size_t>(index)].text, index == 0 ? -1 : 0);
  }
  *name = pastName;
  *accepted = false;
  return atTheLimit(texts[0].text, pastLimit);
}

// The largest resident set in KiB this process has had since its peak was last reset, or
// its resident set when `current` is set; -1 when /proc cannot tell.
inline long ResidentKiB(bool current) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  const char* key = current ? "VmRSS:" : "VmHWM:";
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, key, std::strlen(key)) == 0) kib = std::atol(line + std::strlen(key));
  }
  std::fclose(status);
  return kib;
}

inline bool ResetPeakResident() {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (!refs) return false;
  const bool written = std::fputs("5", refs) >= 0;
  return std::fclose(refs) == 0 && written;
}

// Runs `prepare` and then `read` once in a child process, and answers how far the child's
// peak resident set grew over its resident set before `read`, in KiB; -1 when it cannot be
// measured. A child keeps the allocator's earlier peaks and caches of this process out of
// the figure, and the allocator gives back what the preparation freed before it is taken.
inline double PeakGrowthKiB(const std::function<std::function<void()>()>& prepare) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(pipeEnds[0]);
    const std::function<void()> read = prepare();
    // Free memory the preparation left resident would hide what the read allocates.
    malloc_trim(0);
    long growth = -1;
    const long before = ResidentKiB(true);
    if (ResetPeakResident() && before >= 0) {
      read();
      const long peak = ResidentKiB(false);
      if (peak >= 0) growth = peak - before;
    }
    const ssize_t written = write(pipeEnds[1], &growth, sizeof growth);
    _exit(written == sizeof growth ? 0 : 1);
  }
  close(pipeEnds[1]);
  long growth = -1;
  if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<double>(growth);
}

inline void SetCounters(benchmark::State& state, size_t inputBytes, bool accepted, double peakGrowthKiB) {
  state.counters["input_KiB"] = static_cast<double>(inputBytes) / 1024.0;
  state.counters["accepted"] = accepted ? 1 : 0;
  state.counters["peak_rss_growth_KiB"] = peakGrowthKiB;
}

}  // namespace statebench
