// An AAX module loaded as a host loads it: the shared library opened with dlopen and its
// seven entry points found by name.
#pragma once

#include <string>

#include "hosts/aax/Interfaces.h"

namespace aaxhost {

struct EntryPoints {
  RegisterPluginFn registerPlugin = nullptr;
  RegisterComponentFn registerComponent = nullptr;
  GetClassFactoryFn getClassFactory = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
  StartupFn startup = nullptr;
  ShutdownFn shutdown = nullptr;
  GetSDKVersionFn getSDKVersion = nullptr;
};

class Module {
 public:
  Module() = default;
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The module file itself, or a bundle folder (Contents/x86_64-linux/<name>.so inside).
  // False with a message when it cannot be opened or lacks an entry point.
  bool Load(const std::string& path, std::string& error);
  void Unload();
  bool IsLoaded() const { return mHandle != nullptr; }
  const EntryPoints& Entries() const { return mEntries; }

  // The module file of a bundle folder, or the path itself.
  static std::string ModuleFileOf(const std::string& path);

 private:
  void* mHandle = nullptr;
  EntryPoints mEntries;
};

}  // namespace aaxhost
