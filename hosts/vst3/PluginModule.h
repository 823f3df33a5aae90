// A VST3 bundle loaded as a host loads it: the shared object inside the bundle, its module
// entry and its plug-in factory. Unloading runs the module exit and closes the library.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace vst3host {

class PluginModule {
 public:
  // Loads <bundle>/Contents/x86_64-linux/<bundle name>.so (or the only .so there). Null with
  // a message in `error` when the bundle, an entry point or the factory is missing.
  static std::shared_ptr<PluginModule> Load(const std::string& bundlePath, std::string* error);

  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  Steinberg::IPluginFactory* Factory() const { return factory_; }
  const std::string& LibraryPath() const { return libraryPath_; }

 private:
  PluginModule() = default;
  bool Open(const std::string& libraryPath, std::string* error);

  using ExitFunction = bool (*)();

  void* library_ = nullptr;
  ExitFunction exit_ = nullptr;
  Steinberg::IPluginFactory* factory_ = nullptr;
  std::string libraryPath_;
};

// The shared object a bundle holds for this machine; empty with a message when there is none.
std::string FindBundleLibrary(const std::string& bundlePath, std::string* error);

}  // namespace vst3host
