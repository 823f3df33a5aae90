/*
 * Finds the shared object in a plug-in bundle, opens it with dlopen and obtains its factory. Load
 * creates the module object and Open takes the steps in order: library, symbols, entry function,
 * factory. When a step fails, a message is written and Load returns null; dropping the shared_ptr
 * then runs the destructor on whatever was already obtained. Objects made by the factory run code
 * from the library, so they must be gone before the last reference to the module is.
 */
#include "hosts/vst3/PluginModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vst3host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchitectureFolder = "x86_64-linux";

using ModuleEntryFunction = bool (*)(void*);
using InitDllFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

// dlerror returns null when no error is pending, and a std::string must not be built from null.
std::string DlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

}  // namespace

std::string FindBundleLibrary(const std::string& bundlePath, std::string* error) {
  std::error_code ec;
  fs::path bundle(bundlePath);
  if (!fs::is_directory(bundle, ec)) {
    *error = "no plug-in bundle at " + bundlePath;
    return {};
  }
  fs::path folder = bundle / "Contents" / kArchitectureFolder;
  if (!fs::is_directory(folder, ec)) {
    *error = "the bundle has no folder Contents/" + std::string(kArchitectureFolder) + ": " + bundlePath;
    return {};
  }
  // The expected name swaps the bundle's extension: Gain.vst3 holds Gain.so.
  fs::path named = folder / bundle.filename().replace_extension(".so");
  if (fs::is_regular_file(named, ec)) return named.string();
  // Some bundles name their module differently; take the one shared object that is not a
  // library shipped beside it.
  fs::path found;
  // With the error code, a folder that cannot be opened gives an empty loop and ends in the "no
  // module" message.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".so" || p.filename().string().rfind("lib", 0) == 0) continue;
    // Directory order is unspecified, so a second candidate is an error rather than a pick that
    // could differ between machines.
    if (!found.empty()) {
      *error = "the bundle holds more than one module: " + folder.string();
      return {};
    }
    found = p;
  }
  if (found.empty()) *error = "the bundle holds no module: " + folder.string();
  return found.string();
}

std::shared_ptr<PluginModule> PluginModule::Load(const std::string& bundlePath, std::string* error) {
  std::string library = FindBundleLibrary(bundlePath, error);
  if (library.empty()) return nullptr;
  std::shared_ptr<PluginModule> module(new PluginModule());
  if (!module->Open(library, error)) return nullptr;
  return module;
}

bool PluginModule::Open(const std::string& libraryPath, std::string* error) {
  libraryPath_ = libraryPath;
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps this
  // module's symbols from satisfying those of libraries loaded afterwards.
  library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    *error = "cannot load " + libraryPath + ": " + DlError();
    return false;
  }
  auto entry = reinterpret_cast<ModuleEntryFunction>(dlsym(library_, "ModuleEntry"));
  auto initDll = reinterpret_cast<InitDllFunction>(dlsym(library_, "InitDll"));
  auto getFactory = reinterpret_cast<GetFactoryFunction>(dlsym(library_, "GetPluginFactory"));
  exit_ = reinterpret_cast<ExitFunction>(dlsym(library_, "ModuleExit"));
  if (!exit_) exit_ = reinterpret_cast<ExitFunction>(dlsym(library_, "ExitDll"));
  if (!getFactory) {
    *error = "the module exports no GetPluginFactory: " + libraryPath;
    return false;
  }
  if (!entry && !initDll) {
    *error = "the module exports no ModuleEntry: " + libraryPath;
    return false;
  }
  // ModuleEntry is preferred and receives the dlopen handle; InitDll takes no argument and is used
  // when ModuleEntry is absent. The factory is requested after this has succeeded.
  bool entered = entry ? entry(library_) : initDll();
  if (!entered) {
    exit_ = nullptr;  // a module that refused to start is not asked to stop
    *error = "the module's entry function failed: " + libraryPath;
    return false;
  }
  factory_ = getFactory();
  if (!factory_) {
    *error = "the module gave no plug-in factory: " + libraryPath;
    return false;
  }
  return true;
}

// The order matters: release and the exit function both run code inside the library, so dlclose,
// which may unmap that code, comes last.
PluginModule::~PluginModule() {
  if (factory_) factory_->release();
  if (exit_) exit_();
  if (library_) dlclose(library_);
}

}  // namespace vst3host
