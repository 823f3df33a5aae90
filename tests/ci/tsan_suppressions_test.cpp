// What the ThreadSanitizer build reports with its suppressions (tools/tsan-suppressions.txt):
// a race in our code, also where cairo calls our code, and not cairo's own copy into our
// memory, which is reported without them. Each race runs in a child (tsan_races) under this
// run's TSAN_OPTIONS, the ones ctest gives every test of the build.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ChildRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

// tsan_races <race> in this process's environment, `moreOptions` added after its TSAN_OPTIONS.
ChildRun RunRace(const std::string& race, const std::string& moreOptions = "") {
  std::string command;
  if (!moreOptions.empty()) command = "TSAN_OPTIONS=\"${TSAN_OPTIONS-} " + moreOptions + "\" ";
  command += "'" OMBREL_TSAN_RACES "' " + race + " 2>&1";
  ChildRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  while (std::fgets(buffer, sizeof(buffer), pipe)) run.output += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

bool Has(const ChildRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

constexpr const char* kRace = "WARNING: ThreadSanitizer: data race";

TEST(ThreadSanitizer, ReportsARaceInOurCode) {
  const ChildRun run = RunRace("ours");
  EXPECT_TRUE(Has(run, kRace)) << run.output;
  EXPECT_TRUE(Has(run, "ReadLevel")) << run.output;
  EXPECT_TRUE(Has(run, "WriteLevel")) << run.output;
  EXPECT_NE(run.status, 0) << run.output;
}

// Our function on cairo's stack is still ours: the suppressions leave out cairo's calls to
// the C library, not every stack that passes through cairo.
TEST(ThreadSanitizer, ReportsARaceInOurCodeThatCairoCalls) {
  const ChildRun run = RunRace("ours_called_by_cairo");
  EXPECT_TRUE(Has(run, kRace)) << run.output;
  EXPECT_TRUE(Has(run, "CountRelease")) << run.output;
  EXPECT_TRUE(Has(run, "libcairo.so.2")) << run.output;
  EXPECT_NE(run.status, 0) << run.output;
}

// cairo's memcpy into an array our other thread wrote: a race the tool reports without the
// suppressions, and that they leave out.
TEST(ThreadSanitizer, LeavesOutCairosCopyIntoOurMemoryOnlyThroughTheSuppressions) {
  const ChildRun plain = RunRace("cairo_copy", "suppressions=");
  EXPECT_TRUE(Has(plain, kRace)) << plain.output;
  EXPECT_TRUE(Has(plain, "WriteDashes")) << plain.output;
  EXPECT_TRUE(Has(plain, "libcairo.so.2")) << plain.output;
  EXPECT_NE(plain.status, 0) << plain.output;

  const ChildRun suppressed = RunRace("cairo_copy");
  EXPECT_FALSE(Has(suppressed, "ThreadSanitizer")) << suppressed.output;
  EXPECT_TRUE(Has(suppressed, "dashes 4 2")) << suppressed.output;
  EXPECT_EQ(suppressed.status, 0) << suppressed.output;
}

}  // namespace
