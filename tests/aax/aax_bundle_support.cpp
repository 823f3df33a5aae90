/*
 * Loads the plug-in module before each test and calls its shutdown entry afterwards, unless the
 * test has already done so through the balance check. The shutDown flag carries that fact to the
 * teardown and prevents a second call. A separate helper runs shell commands and captures their
 * output.
 */
#include "aax_bundle_support.h"

#include <sys/wait.h>

#include <cstdio>

namespace aax_test {

void AaxBundleTest::SetUp() {
  std::string error;
  ASSERT_TRUE(module.Load(kBundlePath, error)) << error;
}

void AaxBundleTest::TearDown() {
  // GoogleTest tears down even after a fatal failure in the set-up, so the module may not be
  // loaded here.
  if (module.IsLoaded() && !shutDown) Entries().shutdown(nullptr);
}

aaxhost::Result AaxBundleTest::StartAndRegister(bool& definitionReceived) {
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  return host.Register(module, definitionReceived);
}

void AaxBundleTest::ExpectBalancedAfterShutdown() {
  EXPECT_EQ(Entries().shutdown(nullptr), 0);
  shutDown = true;
  const std::vector<std::string> unbalanced = host.FinishAndCheckBalance();
  EXPECT_TRUE(unbalanced.empty()) << ::testing::PrintToString(unbalanced);
}

std::vector<std::string> AaxBundleTest::CallsFrom(size_t from) const {
  std::vector<std::string> lines = host.World().transcript.Lines();
  if (from >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end());
}

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char line[1024];
  while (std::fgets(line, sizeof(line), pipe)) output += line;
  const int raw = pclose(pipe);
  // A command ended by a signal has no exit status and reports -1, like one that could not be
  // started.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

}  // namespace aax_test
