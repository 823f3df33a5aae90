// The built VST3 bundle: its layout, its export table, and the effect loaded through the
// module entry and the factory as a host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"
#include "reference_render.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using reference_render::NamedHost;
namespace fs = std::filesystem;

constexpr char kModulePath[] = OMBREL_VST3_MODULE_PATH;
// The stand-in under its own build's name (its SONAME), as the module asks for it.
constexpr char kStandinFileName[] = OMBREL_STANDIN_FILE_NAME;
constexpr uint8_t kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                  'Q',  'x',  'D',  'n',  'Q',  'x',  '7',  '2'};

// Runs the command through the shell and collects its standard output. A failed start gives an
// empty string and the exit status is dropped, so the callers have to check the text itself.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe)) output += line;
  pclose(pipe);
  return output;
}

std::string ToAscii(const TChar* text) {
  std::string out;
  for (int i = 0; text[i] != 0; ++i) out.push_back(static_cast<char>(text[i] & 0xFF));
  return out;
}

// Loads the module as a host does, with the data folders in a temporary place.
class Vst3BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/vst3_bundle_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDataHome = pattern;
    // Set before the module loads, so that code run at load time already sees the temporary
    // folder.
    setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);
    // RTLD_NOW resolves undefined symbols before dlopen returns, so a missing one fails SetUp
    // instead of a later call. RTLD_LOCAL keeps the module's symbols out of the global scope.
    mModule = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mModule, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(mModule, "ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(mModule, "GetPluginFactory"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(getFactory, nullptr);
    ASSERT_TRUE(entry(mModule));
    mFactory = getFactory();
    ASSERT_NE(mFactory, nullptr);
  }

  // GoogleTest calls this even when an ASSERT in SetUp failed, hence the null checks. The order
  // matters: the factory's code lives in the module, so it is released first, then ModuleExit
  // runs, and only then is the library unloaded.
  void TearDown() override {
    if (mFactory) mFactory->release();
    if (mModule) {
      auto exit = reinterpret_cast<bool (*)()>(dlsym(mModule, "ModuleExit"));
      EXPECT_TRUE(exit && exit());
      dlclose(mModule);
    }
    unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    fs::remove_all(mDataHome, ignored);
  }

  // The caller owns the reference returned. The result code is dropped, so a failure shows as
  // nullptr, which the tests check for.
  IComponent* CreateComponent() {
    void* object = nullptr;
    mFactory->createInstance(reinterpret_cast<const char*>(kClassId), IComponent::iid, &object);
    return static_cast<IComponent*>(object);
  }

  std::string mDataHome;
  void* mModule = nullptr;
  IPluginFactory* mFactory = nullptr;
};

TEST(Vst3BundleLayoutTest, ModuleSitsInTheBundleWithTheStandInBesideIt) {
  const fs::path module(kModulePath);
  EXPECT_EQ(module.filename(), "OmbrelV2nogpu.so");
  EXPECT_EQ(module.parent_path().filename(), "x86_64-linux");
  EXPECT_EQ(module.parent_path().parent_path().filename(), "Contents");
  EXPECT_EQ(module.parent_path().parent_path().parent_path().filename(), "OmbrelV2nogpu.vst3");
  EXPECT_TRUE(fs::exists(module.parent_path() / kStandinFileName));
  // readelf prints a run path in square brackets, so matching the brackets too demands that
  // $ORIGIN, the module's own folder, is the whole path and not one entry among several.
  const std::string dynamic = CommandOutput("readelf -d '" + std::string(kModulePath) + "'");
  EXPECT_NE(dynamic.find("[$ORIGIN]"), std::string::npos) << dynamic;
}

// The name of a shared library without its version: "libstdc++.so.6" gives "libstdc++".
std::string LibraryBaseName(const std::string& file) {
  // Cuts at the first .so, so digits in the name itself remain: libpng16.so.16 gives libpng16,
  // which is how the list of system libraries has to spell it.
  const size_t so = file.find(".so");
  return so == std::string::npos ? file : file.substr(0, so);
}

// What a desktop Linux system has: the C and C++ run-time, the dynamic loader, the
// sanitizer run-times of instrumented builds, and cairo with the libraries under it.
bool IsSystemLibrary(const std::string& file) {
  static const std::set<std::string> kSystem = {
      "linux-vdso", "ld-linux-x86-64", "libc", "libm", "libdl", "libpthread", "librt",
      "libstdc++", "libgcc_s", "libasan", "libubsan", "libtsan",
      "libcairo", "libpixman-1", "libpng16", "libz", "libfreetype", "libfontconfig",
      "libexpat", "libbrotlidec", "libbrotlicommon", "libbz2", "libX11", "libXext",
      "libXrender", "libxcb", "libxcb-render", "libxcb-shm", "libXau", "libXdmcp", "libbsd",
      "libmd", "libuuid"};
  return kSystem.count(LibraryBaseName(file)) > 0;
}

// Every library the module needs, as the loader resolves it on this machine, is either in
// the bundle beside the module or one a desktop system has; nothing is missing.
TEST(Vst3BundleLayoutTest, EveryNeededLibraryIsInTheBundleOrPartOfTheSystem) {
  const fs::path folder = fs::path(kModulePath).parent_path();
  // The two variables are removed so that the caller's environment cannot supply a library. Error
  // text joins the listing, where a failed assertion shows it.
  const std::string listing =
      CommandOutput("env -u LD_LIBRARY_PATH -u LD_PRELOAD ldd '" + std::string(kModulePath) + "' 2>&1");
  // Guards against an empty or broken listing, over which the loop below could pass without
  // checking anything.
  ASSERT_NE(listing.find(kStandinFileName), std::string::npos) << listing;
  ASSERT_NE(listing.find("libtinyxml"), std::string::npos) << listing;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    // Takes the path from either form of line: "libm.so.6 => /lib/libm.so.6 (0x7f00)" gives
    // /lib/libm.so.6, while "linux-vdso.so.1 (0x7f00)" has no arrow and gives linux-vdso.so.1 once
    // the leading tab is cut.
    const size_t arrow = line.find("=> ");
    std::string path = arrow == std::string::npos ? line : line.substr(arrow + 3);
    const size_t first = path.find_first_not_of(" \t");
    path = first == std::string::npos ? std::string() : path.substr(first);
    path = path.substr(0, path.find(" ("));
    if (path.empty()) continue;
    const fs::path resolved(path);
    const std::string name = resolved.filename().string();
    // Compares path text without resolving links, so the folder must be spelled as ldd prints it.
    const bool inBundle = resolved.parent_path() == folder;
    EXPECT_TRUE(inBundle || IsSystemLibrary(name)) << line;
    // What the bundle carries is taken from the bundle, never from the system.
    if (name.rfind("libtinyxml", 0) == 0 || name == kStandinFileName) {
      EXPECT_TRUE(inBundle) << line;
    }
  }
}

TEST(Vst3BundleLayoutTest, ExportTableHoldsExactlyTheFiveEntryPoints) {
  const std::string table =
      CommandOutput("nm -D --defined-only --extern-only '" + std::string(kModulePath) + "'");
  // Comparing whole sets fails on a missing entry point as well as on an extra one.
  std::set<std::string> names;
  size_t start = 0;
  while (start < table.size()) {
    const size_t end = table.find('\n', start);
    const std::string line = table.substr(start, end == std::string::npos ? end : end - start);
    // An nm line such as "0000000000001139 T InitDll" carries the symbol after its last space.
    const size_t space = line.find_last_of(' ');
    if (space != std::string::npos) names.insert(line.substr(space + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(names, (std::set<std::string>{"ExitDll", "GetPluginFactory", "InitDll",
                                          "ModuleEntry", "ModuleExit"}))
      << table;
}

TEST_F(Vst3BundleTest, FactoryOffersTheTiltEqualiser) {
  PFactoryInfo factoryInfo;
  ASSERT_EQ(mFactory->getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Drovenic");
  EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(mFactory->countClasses(), 1);
  IPluginFactory2* factory2 = nullptr;
  ASSERT_EQ(mFactory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)),
            kResultOk);
  PClassInfo2 info;
  ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
  factory2->release();
  EXPECT_EQ(0, std::memcmp(info.cid, kClassId, sizeof(TUID)));
  EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "OmbrelV2nogpu");
  EXPECT_EQ(info.classFlags, 2u);
  EXPECT_STREQ(info.subCategories, "Fx|EQ");
  EXPECT_STREQ(info.vendor, factoryInfo.vendor);
  EXPECT_STREQ(info.version, "2.3.9");
  EXPECT_STREQ(info.sdkVersion, "VST 3.6.13");
}

// Runs initialize and terminate twice on one object, so parameters or buses left over from the
// first round would show as wrong counts in the second. The controller and unit pointers are taken
// once, before the first initialize, and have to stay valid across terminate.
TEST_F(Vst3BundleTest, EffectExportsItsParametersAgainAfterTerminate) {
  IComponent* component = CreateComponent();
  ASSERT_NE(component, nullptr);
  IEditController* controller = nullptr;
  ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)),
            kResultOk);
  IUnitInfo* units = nullptr;
  ASSERT_EQ(component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)),
            kResultOk);
  NamedHost host("Bundle Test Host");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(component->initialize(&host), kResultOk);
    ASSERT_EQ(controller->getParameterCount(), 16);
    std::set<UnitID> unitIds;
    for (int32 u = 0; u < units->getUnitCount(); ++u) {
      UnitInfo unit = {};
      ASSERT_EQ(units->getUnitInfo(u, unit), kResultTrue);
      unitIds.insert(unit.id);
    }
    for (int32 i = 0; i < 16; ++i) {
      ParameterInfo info = {};
      ASSERT_EQ(controller->getParameterInfo(i, info), kResultTrue);
      // Index 0 is the bypass with an id of its own, and the rest sit one place later than their
      // ids: index 1 has id 0 and index 15 has id 14.
      EXPECT_EQ(info.id, i == 0 ? 0x10000u : static_cast<ParamID>(i - 1));
      EXPECT_TRUE(unitIds.count(info.unitId)) << "round " << round << " " << ToAscii(info.title);
    }
    ParameterInfo bypass = {};
    controller->getParameterInfo(0, bypass);
    EXPECT_EQ(ToAscii(bypass.title), "Bypass");
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
    component->terminate();
  }
  units->release();
  controller->release();
  // A count of 0 shows that no reference was left behind once the two extra interfaces were
  // released.
  EXPECT_EQ(component->release(), 0u);
}

TEST_F(Vst3BundleTest, EffectStateComesBackBitForBit) {
  NamedHost host("Bundle Test Host");
  IComponent* source = CreateComponent();
  IComponent* target = CreateComponent();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  source->initialize(&host);
  target->initialize(&host);
  IEditController* controller = nullptr;
  source->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
  // Gives ids 0 to 14 distinct values from 0.1 up to 0.1 + 0.05 * 14 = 0.8, inside the normalised
  // range.
  for (ParamID id = 0; id < 15; ++id) controller->setParamNormalized(id, 0.1 + 0.05 * id);
  controller->release();

  MemoryStream saved;
  ASSERT_EQ(source->getState(&saved), kResultOk);
  // Saving leaves the stream position at the end; without the rewind setState would find nothing
  // to read.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(target->setState(&saved), kResultOk);
  // The target was left at its defaults, so saving it again and finding equal bytes shows that it
  // took over the state. Sizes are compared first, or memcmp could read past the shorter buffer.
  MemoryStream again;
  ASSERT_EQ(target->getState(&again), kResultOk);
  ASSERT_EQ(again.getSize(), saved.getSize());
  EXPECT_EQ(0, std::memcmp(again.getData(), saved.getData(), static_cast<size_t>(saved.getSize())));

  MemoryStream foreign;
  const char junk[] = "not a state of this effect";
  foreign.write(const_cast<char*>(junk), sizeof(junk), nullptr);
  foreign.seek(0, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(target->setState(&foreign), kResultFalse);

  source->terminate();
  target->terminate();
  EXPECT_EQ(source->release(), 0u);
  EXPECT_EQ(target->release(), 0u);
}

// The Windows build's loader test renders the same settings under Wine and compares.
TEST_F(Vst3BundleTest, RendersTheReferenceSettingsAndWritesThemForTheWindowsBuild) {
  std::string message;
  const auto renders = reference_render::RenderAll(mFactory, message);
  ASSERT_FALSE(renders.empty()) << message;
  for (const auto& render : renders) {
    double energy = 0.0;
    for (double sample : render.samples) {
      ASSERT_TRUE(std::isfinite(sample)) << render.name;
      energy += sample * sample;
    }
    // A silent or nearly silent render fails here. The input tones alone carry about (0.045 +
    // 0.02) * 12000 = 780 of such a sum, so the bound lies far below the input's level.
    EXPECT_GT(energy, 1.0) << render.name;
  }
  const fs::path path(OMBREL_REFERENCE_RENDERS);
  // fopen does not create folders, so the parent must exist before Write.
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(reference_render::Write(path.string(), renders));
  std::vector<reference_render::Render> back;
  ASSERT_TRUE(reference_render::Read(path.string(), back));
  // The file holds raw doubles, so exact equality is the right test; a shape mismatch returns -1.0
  // and fails as well.
  EXPECT_EQ(reference_render::LargestDifference(renders, back, message), 0.0) << message;
}

}  // namespace
