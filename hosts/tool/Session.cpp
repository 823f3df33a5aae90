/*
 * Takes a command from its parsed options to a plug-in that is ready to render. Open has to
 * succeed before Start, and Start before the renderer is used. The --set values are resolved once
 * into values_ and then split by ThroughState: Open writes one part into the plug-in's saved
 * state, and Start flushes the rest as parameter changes. Stop undoes Start but keeps the plug-in
 * and its module.
 */
#include "hosts/tool/Session.h"

#include <algorithm>
#include <cmath>

#include "hosts/cli/ReadStateFile.h"
#include "hosts/state/StateValues.h"

#ifndef OMBREL_VST3_BUNDLE
// Used only when the build does not define the path itself.
#define OMBREL_VST3_BUNDLE "OmbrelV2nogpu.vst3"
#endif

namespace vst3host::tool {

using hoststate::SetValuesInState;
using hoststate::StateValue;

namespace {
// Enough for the plug-in's 20 ms idle timer to run a few times.
constexpr unsigned kSettleMilliseconds = 60;
constexpr double kValueTolerance = 1e-6;
}  // namespace

std::string DefaultBundlePath() { return OMBREL_VST3_BUNDLE; }

std::string DescribeValues(const std::vector<ResolvedValue>& values) {
  std::string text;
  for (const ResolvedValue& v : values) {
    const std::string& units = v.parameter->units;
    text += "  " + v.parameter->title + " = " + v.text + (units.empty() ? "" : " " + units) + "\n";
  }
  return text;
}

// The state file is restored before the --set values are applied, so a value given on the command
// line replaces the one in the file. Names and values are resolved against the plug-in's own
// parameters, which is why the plug-in has to exist before a bad argument can be found.
bool Session::Open(const CommandLine& line, std::string* error, std::shared_ptr<PluginModule> module,
                   hostcli::SetValues setValues) {
  setValues_ = setValues;
  module_ =
      module ? std::move(module) : PluginModule::Load(line.bundle.empty() ? DefaultBundlePath() : line.bundle, error);
  if (!module_) return false;
  HostedPlugin::Options options;
  options.hostName = line.hostName;
  options.loop = line.hostLoop;
  options.anonymous = line.hostName.empty();
  plugin_ = HostedPlugin::Create(module_, options, error);
  if (!plugin_) return false;
  // A host's UI loop runs from the start: the plug-in sees it serve before the project comes.
  plugin_->Loop().Wait(kSettleMilliseconds);
  if (!line.stateFile.empty() && !RestoreStateFile(line.stateFile, error)) return false;
  if (!ResolveSettings(line.sets, error)) {
    badArgument_ = true;
    return false;
  }
  return ApplyThroughState(error);
}

bool Session::RestoreStateFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!hostcli::ReadStateFile(path, &bytes, error)) return false;
  if (!plugin_->LoadState(std::vector<char>(bytes.begin(), bytes.end()), error)) {
    *error += " in " + path;
    return false;
  }
  // Tells Start to send the bypass value as well.
  stateRestored_ = true;
  return true;
}

// Slope=50, Quality=Max, Slope=75 leaves Quality and then Slope at 75, since a repeated parameter
// moves to the end. The earlier value is still checked: an unusable Slope fails even when a good
// one follows.
bool Session::ResolveSettings(const std::vector<std::string>& sets, std::string* error) {
  values_.clear();
  for (const std::string& set : sets) {
    std::string name, value;
    if (!SplitSetting(set, &name, &value)) {
      *error = "--set takes NAME=VALUE, not \"" + set + "\"";
      return false;
    }
    const ParameterInfo* parameter = nullptr;
    ResolvedValue resolved;
    if (!ResolveParameter(*plugin_, name, &parameter, error) ||
        !ResolveValue(*plugin_, *parameter, value, &resolved, error)) {
      return false;
    }
    if (!parameter->IsSettable()) {
      *error = parameter->title + " cannot be set by a host";
      return false;
    }
    // A parameter given again takes its last value.
    values_.erase(std::remove_if(values_.begin(), values_.end(),
                                 [parameter](const ResolvedValue& v) { return v.parameter == parameter; }),
                  values_.end());
    values_.push_back(resolved);
  }
  return true;
}

// Saves the whole state, replaces the chosen values in it and loads it back, so everything else
// the plug-in holds is carried along. With nothing to set, the state is not touched.
bool Session::ApplyThroughState(std::string* error) {
  std::vector<StateValue> stateValues;
  for (const ResolvedValue& v : values_) {
    if (ThroughState(*v.parameter)) stateValues.push_back(StateValue{v.parameter->title, v.plain});
  }
  if (stateValues.empty()) return true;
  std::vector<char> state;
  if (!plugin_->SaveState(&state, error) || !SetValuesInState(&state, stateValues, error) ||
      !plugin_->LoadState(state, error)) {
    return false;
  }
  // A successful load does not show that a value was taken, so each one is read back and compared
  // in normalized form.
  for (const ResolvedValue& v : values_) {
    if (!ThroughState(*v.parameter)) continue;
    if (std::fabs(plugin_->CurrentNormalized(v.parameter->id) - v.normalized) > kValueTolerance) {
      *error = "the plug-in did not take " + v.parameter->title + " = " + v.text + " from its state";
      return false;
    }
  }
  return true;
}

// The host's bypass is no value of the plug-in's state: it reaches the plug-in through
// processing either way.
bool Session::ThroughState(const ParameterInfo& parameter) const {
  if (parameter.IsBypass()) return false;
  // As a project load, everything that gets this far goes through the state; as host changes, only
  // what a host cannot automate.
  return setValues_ == hostcli::SetValues::kAsProjectLoad || !parameter.CanAutomate();
}

bool Session::Start(const ProcessSettings& settings, int channels, std::string* error) {
  if (!plugin_->Start(settings, channels, error)) return false;
  renderer_ = std::make_unique<Renderer>(*plugin_);
  std::vector<ParameterChange> changes;
  const ParameterInfo* bypass = plugin_->BypassParameter();
  // The restored bypass goes first, so a bypass given with --set follows it in the same flush.
  if (stateRestored_ && bypass) changes.push_back(ParameterChange{bypass->id, plugin_->CurrentNormalized(bypass->id)});
  for (const ResolvedValue& v : values_) {
    if (!ThroughState(*v.parameter)) changes.push_back(ParameterChange{v.parameter->id, v.normalized});
  }
  if (!changes.empty() && !renderer_->Flush(changes, error)) return false;
  // Runs even when there were no changes to flush.
  plugin_->Loop().Wait(kSettleMilliseconds);
  return true;
}

void Session::Stop() {
  // The renderer was built on the plug-in, so it is dropped before the plug-in stops.
  renderer_.reset();
  if (plugin_) plugin_->Stop();
}

}  // namespace vst3host::tool
