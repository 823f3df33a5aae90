/*
 * Carries a host from loading the module to creating plug-in objects. DllMain stores the module
 * handle, and InitDll passes it on to the editor and lets the idle thread start. GetPluginFactory
 * then builds one factory or hands out the existing one, registering the class information
 * together with CreateVST3Instance, which makes each object. ExitDll comes last, and on Windows it
 * ends the idle thread.
 */
#include "framework/VST3/VST3Entry.h"

#include <cstdio>

#include "framework/Mutex.h"
#include "framework/VST3/IPluginVST3.h"
#include "vst3sdk_extras/PluginFactory.h"

namespace plugfw {

using namespace Steinberg;

namespace {

constexpr char kClassCategory[] = "Audio Module Class";
constexpr char kSdkVersion[] = "VST 3.6.13";
constexpr uint32 kSimpleModeSupported = 2;
constexpr uint8_t kClassIdPrefix[8] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F};

HINSTANCE gModuleAtAttach = nullptr;
HINSTANCE gModuleForEditor = nullptr;

// Writes the top byte first whatever the machine's byte order: 0x41424344 becomes A, B, C, D. The
// shifts are done on the unsigned value, so a negative code brings in no sign bits.
void PutCode(int32_t code, char* out) {
  const uint32_t bits = static_cast<uint32_t>(code);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
}

const PFactoryInfo& FactoryInfo() {
  static const PFactoryInfo info = [] {
    const VST3ClassDescription& description = GetVST3ClassDescription();
    return PFactoryInfo(description.vendor, description.url, description.email,
                        PFactoryInfo::kUnicode);
  }();
  return info;
}

// Built on the first call and kept, so later calls do not read the description again. A version
// word of 0x00010203 gives the text "1.2.3".
const PClassInfo2& ClassInfo() {
  static const PClassInfo2 info = [] {
    const VST3ClassDescription& description = GetVST3ClassDescription();
    TUID cid;
    MakeVST3ClassId(description.makerCode, description.pluginCode, cid);
    char version[PClassInfo2::kVersionSize];
    std::snprintf(version, sizeof(version), "%d.%d.%d", VersionMajor(description.version),
                  VersionMinor(description.version), VersionPatch(description.version));
    return PClassInfo2(cid, PClassInfo::kManyInstances, kClassCategory, description.pluginName,
                       kSimpleModeSupported, description.subCategories, description.vendor, version,
                       kSdkVersion);
  }();
  return info;
}

}  // namespace

// Fills all 16 bytes: prefix at 0 to 7, maker at 8 to 11, plug-in at 12 to 15. Hosts find a class
// by this identifier, so a change to the prefix, the order or either code makes saved projects
// lose the plug-in.
void MakeVST3ClassId(int32_t makerCode, int32_t pluginCode, TUID cid) {
  for (int i = 0; i < 8; ++i) cid[i] = static_cast<char>(kClassIdPrefix[i]);
  PutCode(makerCode, cid + 8);
  PutCode(pluginCode, cid + 12);
}

// The factory's createInstance answers kOutOfMemory for an object that could not be made.
FUnknown* CreateVST3Instance(void*) try {
  static Mutex lock;
  IPluginVST3* plugin = nullptr;
  {
    MutexLock hold(&lock);
    plugin = MakeVST3PluginObject();
  }
  // The object reaches FUnknown by way of one chosen interface, since a class with several VST3
  // interfaces has more than one FUnknown base.
  return plugin ? static_cast<Vst::IAudioProcessor*>(plugin) : nullptr;
} catch (...) {
  return nullptr;
}

HINSTANCE GetVST3ModuleHandle() { return gModuleForEditor; }

}  // namespace plugfw

extern "C" {

// No factory (null) when it cannot be made.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() try {
  using namespace Steinberg;
  static plugfw::Mutex lock;
  plugfw::MutexLock hold(&lock);
  // Every successful call gives the caller a reference of its own, so the existing factory gains
  // one before it is returned.
  if (gPluginFactory) {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  // A factory whose class cannot be registered goes again.
  IPtr<CPluginFactory> factory = owned(new CPluginFactory(plugfw::FactoryInfo()));
  // Registered before the global is set, so an exception here leaves no half-made factory for the
  // next call to find.
  factory->registerClass(&plugfw::ClassInfo(), plugfw::CreateVST3Instance);
  gPluginFactory = factory;
  // Hands the reference held by the smart pointer to the caller; returning the plain pointer would
  // release it on the way out.
  return factory.take();
} catch (...) {
  return nullptr;
}

SMTG_EXPORT_SYMBOL bool InitDll() {
  plugfw::gModuleForEditor = plugfw::gModuleAtAttach;
#if defined(_WIN32)
  // ExitDll leaves the idle thread barred from starting. A module entered again must lift that, or
  // its objects would get no idle thread.
  plugfw::VST3HostLoop::AllowIdleThread();
#endif
  return true;
}

// On Windows the module's idle thread ends here, before the module unloads: the statics'
// destructors run under the loader lock, which an ending thread takes.
SMTG_EXPORT_SYMBOL bool ExitDll() {
#if defined(_WIN32)
  plugfw::VST3HostLoop::StopIdleThread();
#endif
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) { return InitDll(); }

// Outside Windows ExitDll does not stop the idle thread; it is joined when the module's statics
// are destroyed.
SMTG_EXPORT_SYMBOL bool ModuleExit() { return ExitDll(); }

// Windows calls this under the loader lock, so it only stores the handle and leaves the remaining
// setup to InitDll.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) plugfw::gModuleAtAttach = instance;
  return TRUE;
}

}  // extern "C"
