// The Windows bundle loaded as a Windows host loads it: LoadLibrary, the module entry, the
// factory, the effect rendering the reference settings, and a clean unload. The renders must
// equal the Linux build's (written by the Linux tests into that build folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "reference_render.h"

namespace {

using Steinberg::IPluginFactory;
using Steinberg::PFactoryInfo;

constexpr char kModulePath[] = OMBREL_WINDOWS_VST3_MODULE;
constexpr char kLinuxRenders[] = OMBREL_LINUX_REFERENCE_RENDERS;
constexpr double kTolerance = 1e-9;

// Widens byte by byte without decoding, so a multibyte sequence becomes several units. The step
// through unsigned char prevents sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
std::wstring Wide(const std::string& text) {
  std::wstring out;
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

TEST(WindowsBundleTest, ModuleSitsInTheWindowsBundleLayout) {
  const std::string path(kModulePath);
  const std::string tail = "OmbrelV2nogpu.vst3/Contents/x86_64-win/OmbrelV2nogpu.vst3";
  // Stops the test on a short path, since the unsigned subtraction below would otherwise wrap.
  ASSERT_GE(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  EXPECT_NE(GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsBundleTest, LoadsRendersLikeTheLinuxBuildAndUnloads) {
  HMODULE module = LoadLibraryW(Wide(kModulePath).c_str());
  ASSERT_NE(module, nullptr) << "LoadLibrary failed, error " << GetLastError();
  using EntryProc = bool (*)();
  using FactoryProc = IPluginFactory* (*)();
  auto initDll = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
  auto exitDll = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "ExitDll")));
  auto getFactory =
      reinterpret_cast<FactoryProc>(reinterpret_cast<void*>(GetProcAddress(module, "GetPluginFactory")));
  ASSERT_TRUE(initDll && exitDll && getFactory);
  // The module entry has to run before the factory is requested, and its exit counterpart runs
  // only after the factory is released.
  ASSERT_TRUE(initDll());

  IPluginFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
  EXPECT_STREQ(info.vendor, "Drovenic");
  Steinberg::IPluginFactory2* factory2 = nullptr;
  ASSERT_EQ(factory->queryInterface(Steinberg::IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)),
            Steinberg::kResultOk);
  Steinberg::PClassInfo2 classInfo;
  ASSERT_EQ(factory2->getClassInfo2(0, &classInfo), Steinberg::kResultOk);
  // A successful queryInterface added a reference of its own, so this release leaves the original
  // factory reference intact.
  factory2->release();
  EXPECT_STREQ(classInfo.vendor, info.vendor);

  std::string message;
  const auto renders = reference_render::RenderAll(factory, message);
  // Teardown goes in reverse: factory reference, module exit, then the library, whose code must
  // stay mapped until the last call into it. The render result is checked only afterwards, so a
  // failed render still unloads the module.
  factory->release();
  EXPECT_TRUE(exitDll());
  EXPECT_TRUE(FreeLibrary(module));
  ASSERT_FALSE(renders.empty()) << message;

  std::vector<reference_render::Render> linuxRenders;
  ASSERT_TRUE(reference_render::Read(kLinuxRenders, linuxRenders))
      << "no Linux reference renders at " << kLinuxRenders
      << ": the Linux tests (vst3_bundle) write them; run them first";
  // A negative result means the two sets could not be compared, with the reason in message.
  // Otherwise message says where the largest difference lies, and a difference exactly equal to
  // the tolerance still passes.
  const double difference = reference_render::LargestDifference(renders, linuxRenders, message);
  ASSERT_GE(difference, 0.0) << message;
  EXPECT_LE(difference, kTolerance) << "largest difference at " << message;
  std::printf("[ loader   ] %zu renders; largest difference from the Linux build %.3g\n",
              renders.size(), difference);
}

}  // namespace
