/*
 * Opens an AAX module's shared library and resolves its entry points, all or none: after a failed
 * Load the library is closed and every pointer is null again. Load first drops whatever was open,
 * so function pointers taken from Entries() hold only until the next Load, Unload or destruction.
 */
#include "hosts/aax/Module.h"

#include <dlfcn.h>

#include <filesystem>

namespace aaxhost {

namespace {

template <typename Function>
bool Find(void* handle, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out) error = std::string("the module lacks the entry point ") + name;
  return out != nullptr;
}

}  // namespace

Module::~Module() { Unload(); }

std::string Module::ModuleFileOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // A path that does not exist also comes back unchanged, leaving dlopen to report the error.
  if (!fs::is_directory(path, ignored)) return path;
  const fs::path bundle(path);
  // For example, /p/Foo.aaxplugin gives /p/Foo.aaxplugin/Contents/x86_64-linux/Foo.so.
  return (bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so")).string();
}

bool Module::Load(const std::string& path, std::string& error) {
  Unload();
  const std::string file = ModuleFileOf(path);
  mHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mHandle) {
    const char* reason = dlerror();
    error = "cannot open " + file + ": " + (reason ? reason : "unknown reason");
    return false;
  }
  // The chain stops at the first missing name, so error names that one.
  const bool found = Find(mHandle, "ACFRegisterPlugin", mEntries.registerPlugin, error) &&
                     Find(mHandle, "ACFRegisterComponent", mEntries.registerComponent, error) &&
                     Find(mHandle, "ACFGetClassFactory", mEntries.getClassFactory, error) &&
                     Find(mHandle, "ACFCanUnloadNow", mEntries.canUnloadNow, error) &&
                     Find(mHandle, "ACFStartup", mEntries.startup, error) &&
                     Find(mHandle, "ACFShutdown", mEntries.shutdown, error) &&
                     Find(mHandle, "ACFGetSDKVersion", mEntries.getSDKVersion, error);
  if (!found) Unload();
  return found;
}

void Module::Unload() {
  if (mHandle) dlclose(mHandle);
  mHandle = nullptr;
  mEntries = EntryPoints();
}

}  // namespace aaxhost
