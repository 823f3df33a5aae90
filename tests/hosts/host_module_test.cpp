/*
 * Tests how a plug-in bundle on disk is resolved to its shared object and loaded. Both tests build
 * bundles in a temporary folder. One calls PluginModule::Load on bundles that fail for different
 * reasons and looks for the matching message; the other calls FindBundleLibrary alone, so its
 * module files need not be loadable.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "hosts/vst3/PluginModule.h"
#include "tests/hosts/host_test_support.h"

namespace {

namespace fs = std::filesystem;

// Returns the folder for the modules, not the bundle itself, and leaves it empty for the caller to
// fill.
fs::path MakeBundle(const host_test::TempFolder& folder, const std::string& name) {
  const fs::path modules = folder.Path() / name / "Contents" / "x86_64-linux";
  fs::create_directories(modules);
  return modules;
}

// A real shared object that is no plug-in: the maths library this test runs with.
std::string SomeSharedObject() {
  // Zeroed, so that a failed dladdr leaves dli_fname null and the result empty, which the caller
  // asserts against.
  Dl_info info{};
  // The typed pointer picks the double overload of std::cos; a cast to void* could not choose one.
  double (*cosine)(double) = std::cos;
  dladdr(reinterpret_cast<void*>(cosine), &info);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(HostModule, BundlesThatCannotBeLoadedGiveAMessage) {
  host_test::TempFolder folder;
  fs::create_directories(folder.Path() / "Empty.vst3");
  MakeBundle(folder, "NoModule.vst3");
  const fs::path text = MakeBundle(folder, "Text.vst3");
  host_test::WriteBytes((text / "Text.so").string(), {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  // Neither file bears the bundle's name, so nothing decides between them.
  const fs::path two = MakeBundle(folder, "Two.vst3");
  host_test::WriteBytes((two / "a.so").string(), {'x'});
  host_test::WriteBytes((two / "b.so").string(), {'x'});
  const std::string library = SomeSharedObject();
  ASSERT_FALSE(library.empty());
  const fs::path plain = MakeBundle(folder, "Plain.vst3");
  // A real library named after its bundle gets past the search and the load, and fails only for
  // want of the factory function.
  fs::copy_file(library, plain / "Plain.so");

  struct Case {
    std::string bundle;
    const char* message;
  };
  const Case cases[] = {
      {(folder.Path() / "Missing.vst3").string(), "no plug-in bundle at"},
      {(folder.Path() / "Empty.vst3").string(), "has no folder Contents/x86_64-linux"},
      {(folder.Path() / "NoModule.vst3").string(), "holds no module"},
      {(folder.Path() / "Text.vst3").string(), "cannot load"},
      {(folder.Path() / "Two.vst3").string(), "more than one module"},
      {(folder.Path() / "Plain.vst3").string(), "exports no GetPluginFactory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(vst3host::PluginModule::Load(c.bundle, &error), nullptr) << c.bundle;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(HostModule, FindsTheModuleNamedAfterTheBundleOrTheOnlyOne) {
  host_test::TempFolder folder;
  const fs::path named = MakeBundle(folder, "Named.vst3");
  host_test::WriteBytes((named / "Named.so").string(), {'x'});
  host_test::WriteBytes((named / "Other.so").string(), {'x'});
  host_test::WriteBytes((named / "libhelper.so").string(), {'x'});
  std::string error;
  EXPECT_EQ(vst3host::FindBundleLibrary((folder.Path() / "Named.vst3").string(), &error),
            (named / "Named.so").string());
  // No file here is called Single.so, yet libwin32standin.so does not count as a second candidate,
  // unlike b.so in Two.vst3.
  const fs::path single = MakeBundle(folder, "Single.vst3");
  host_test::WriteBytes((single / "Module.so").string(), {'x'});
  host_test::WriteBytes((single / "libwin32standin.so").string(), {'x'});
  EXPECT_EQ(vst3host::FindBundleLibrary((folder.Path() / "Single.vst3").string(), &error),
            (single / "Module.so").string());
}

}  // namespace
