// The built AAX bundle: its layout, its export table, and loading and unloading it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "aax_bundle_support.h"

namespace {

namespace fs = std::filesystem;
using aax_test::kModulePath;
using aax_test::RunCommand;

TEST(AaxBundleLayout, ModuleSitsInTheBundleWithTheStandInBesideIt) {
  const fs::path module(kModulePath);
  EXPECT_EQ(module.filename(), "OmbrelV2nogpu.so");
  EXPECT_EQ(module.parent_path().filename(), "x86_64-linux");
  EXPECT_EQ(module.parent_path().parent_path().filename(), "Contents");
  EXPECT_EQ(module.parent_path().parent_path().parent_path().filename(), "OmbrelV2nogpu.aaxplugin");
  EXPECT_TRUE(fs::exists(module.parent_path() / OMBREL_STANDIN_FILE_NAME));
  int status = 0;
  const std::string dynamic = RunCommand("readelf -d '" + std::string(kModulePath) + "'", status);
  EXPECT_NE(dynamic.find("[$ORIGIN]"), std::string::npos) << dynamic;
}

TEST(AaxBundleLayout, ExportTableHoldsExactlyTheSevenEntryPoints) {
  int status = 0;
  const std::string table =
      RunCommand("nm -D --defined-only --extern-only '" + std::string(kModulePath) + "'", status);
  ASSERT_EQ(status, 0);
  std::set<std::string> names;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    // nm prints address, type and name separated by spaces, so the name is what follows the last
    // space: a line ending in "T ACFStartup" yields "ACFStartup".
    const size_t space = line.find_last_of(' ');
    if (space != std::string::npos) names.insert(line.substr(space + 1));
  }
  // Comparing whole sets fails on an extra export as well as on a missing one. The table is
  // printed with the failure to show which.
  EXPECT_EQ(names, (std::set<std::string>{"ACFCanUnloadNow", "ACFGetClassFactory",
                                          "ACFGetSDKVersion", "ACFRegisterComponent",
                                          "ACFRegisterPlugin", "ACFShutdown", "ACFStartup"}))
      << table;
}

TEST(AaxBundleLayout, LoadsFromTheBundleFolderOrTheModuleFile) {
  // Each path gets a Module of its own, so the second load does not reuse the object of the first.
  for (const std::string& path : {std::string(aax_test::kBundlePath), std::string(kModulePath)}) {
    aaxhost::Module module;
    std::string error;
    EXPECT_TRUE(module.Load(path, error)) << error;
  }
  aaxhost::Module missing;
  std::string error;
  EXPECT_FALSE(missing.Load("/nonexistent/OmbrelV2nogpu.aaxplugin", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// Static initialisers and destructors run on every load and unload; none of them may
// throw (that would end the host process) or leave anything behind.
TEST(AaxBundleLayout, LoadsAndUnloadsRepeatedly) {
  for (int round = 0; round < 3; ++round) {
    aaxhost::Module module;
    std::string error;
    ASSERT_TRUE(module.Load(kModulePath, error)) << error;
    aaxhost::Host host;
    EXPECT_EQ(module.Entries().startup(host.Root()), 0);
    bool definition = false;
    EXPECT_EQ(host.Register(module, definition), 0);
    EXPECT_EQ(module.Entries().shutdown(nullptr), 0);
    EXPECT_EQ(module.Entries().canUnloadNow(nullptr), 0);
    // Unloading comes before the balance check, so that references released by static destructors
    // during the unload are counted too. The host must therefore outlive the loaded module.
    module.Unload();
    EXPECT_TRUE(host.FinishAndCheckBalance().empty());
  }
}

}  // namespace
