// What every command of the tool does first: load the bundle, create the plug-in with the
// host's name, restore a state file, take the --set values, and start processing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/tool/CommandLine.h"
#include "hosts/vst3/HostedPlugin.h"
#include "hosts/vst3/ParameterValues.h"
#include "hosts/vst3/PluginModule.h"
#include "hosts/vst3/Renderer.h"

namespace vst3host::tool {

// The bundle built with this tool.
std::string DefaultBundlePath();

class Session {
 public:
  // Loads the module (or shares `module`), creates the plug-in, restores --state and
  // applies the --set values that go through the state: those a host cannot automate, or
  // as a project load every one but the host's bypass.
  bool Open(const CommandLine& line, std::string* error, std::shared_ptr<PluginModule> module = nullptr,
            hostcli::SetValues setValues = hostcli::SetValues::kAsHostChanges);
  // Starts processing, hands the remaining --set values to the plug-in (and, after a
  // restored state, its bypass value, which only processing carries to the processor)
  // and lets the host's idle work run, so a changed latency has been reported.
  bool Start(const ProcessSettings& settings, int channels, std::string* error);
  void Stop();

  HostedPlugin& Plugin() { return *plugin_; }
  Renderer& AudioEngine() { return *renderer_; }
  const std::shared_ptr<PluginModule>& Module() const { return module_; }
  // The --set values, each parameter's last, in the order of those.
  const std::vector<ResolvedValue>& Values() const { return values_; }
  // True when Open failed on a --set argument rather than on the plug-in or a file.
  bool BadArgument() const { return badArgument_; }

 private:
  bool RestoreStateFile(const std::string& path, std::string* error);
  bool ResolveSettings(const std::vector<std::string>& sets, std::string* error);
  bool ApplyThroughState(std::string* error);
  // Whether a --set value reaches the plug-in through its state rather than as a parameter
  // change.
  bool ThroughState(const ParameterInfo& parameter) const;

  std::shared_ptr<PluginModule> module_;
  std::unique_ptr<HostedPlugin> plugin_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<ResolvedValue> values_;
  bool badArgument_ = false;
  bool stateRestored_ = false;
  hostcli::SetValues setValues_ = hostcli::SetValues::kAsHostChanges;
};

// "  Title = text" lines for the values.
std::string DescribeValues(const std::vector<ResolvedValue>& values);

}  // namespace vst3host::tool
