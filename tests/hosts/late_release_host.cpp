// A host that keeps its plug-in until the process exits and releases it from an exit
// handler registered before the bundle was loaded: the module's own statics are destroyed
// by then. Everything the release touches must still be there. Run under AddressSanitizer
// this catches any use of a destroyed static; the exit code is 0 when all went well.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "hosts/audio/AudioBuffer.h"
#include "hosts/vst3/HostedPlugin.h"
#include "hosts/vst3/PluginModule.h"
#include "hosts/vst3/Renderer.h"

namespace {

// Released by the exit handler, never before.
std::shared_ptr<vst3host::PluginModule>* gModule = nullptr;
std::unique_ptr<vst3host::HostedPlugin>* gPlugin = nullptr;

void ReleaseAtExit() {
  if (gPlugin) {
    gPlugin->reset();
    delete gPlugin;
  }
  if (gModule) {
    gModule->reset();
    delete gModule;
  }
  std::puts("released after exit");
}

bool RunBriefly(vst3host::HostedPlugin& plugin, std::string* error) {
  vst3host::ProcessSettings settings;
  if (!plugin.Start(settings, 2, error)) return false;
  vst3host::Renderer renderer(plugin);
  vst3host::AudioBuffer input;
  input.sampleRate = settings.sampleRate;
  input.channels.assign(2, std::vector<double>(4096, 0.25));
  vst3host::AudioBuffer output;
  return renderer.Render(input, {}, &output, nullptr, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE\n", argv[0]);
    return 2;
  }
  // Registered first, so it runs after every static the module makes while it loads and runs.
  std::atexit(ReleaseAtExit);

  std::string error;
  gModule = new std::shared_ptr<vst3host::PluginModule>(vst3host::PluginModule::Load(argv[1], &error));
  if (!*gModule) {
    std::fprintf(stderr, "cannot load the bundle: %s\n", error.c_str());
    return 1;
  }
  gPlugin = new std::unique_ptr<vst3host::HostedPlugin>(
      vst3host::HostedPlugin::Create(*gModule, vst3host::HostedPlugin::Options(), &error));
  if (!*gPlugin || !RunBriefly(**gPlugin, &error)) {
    std::fprintf(stderr, "cannot run the plug-in: %s\n", error.c_str());
    return 1;
  }
  // The plug-in stays alive, processing and with its idle timer running, as the process ends.
  return 0;
}
