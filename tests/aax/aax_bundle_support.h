// Loads the built AAX bundle for one test, as a host loads it, and shuts it down after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/aax/Host.h"
#include "hosts/aax/Module.h"

namespace aax_test {

constexpr char kBundlePath[] = OMBREL_TEST_AAX_BUNDLE;
constexpr char kModulePath[] = OMBREL_TEST_AAX_MODULE;
constexpr char kToolPath[] = OMBREL_TEST_AAX_TOOL;

class AaxBundleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const aaxhost::EntryPoints& Entries() const { return module.Entries(); }
  // Start-up with the host's root interface, then registration.
  aaxhost::Result StartAndRegister(bool& definitionReceived);
  // Shuts the module down and checks that every host reference balances.
  void ExpectBalancedAfterShutdown();
  // The transcript's calls as text, from the first call after `from`.
  std::vector<std::string> CallsFrom(size_t from) const;

  aaxhost::Module module;
  aaxhost::Host host;
  bool shutDown = false;
};

// Runs a command and returns its standard output; status receives the exit status.
std::string RunCommand(const std::string& command, int& status);

}  // namespace aax_test
