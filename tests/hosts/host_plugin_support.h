// The built VST3 bundle as the host tests load it: one module per test process, and
// sessions of the tool's host on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/tool/Session.h"
#include "hosts/vst3/PluginModule.h"
#include "tests/hosts/host_test_support.h"

namespace host_test {

std::string BundlePath();
// Loaded on first use, unloaded when the test process ends its tests.
std::shared_ptr<vst3host::PluginModule> SharedModule();

struct RenderOptions {
  double sampleRate = 48000.0;
  int blockSize = 512;
  bool doublePrecision = false;
  std::string hostName = vst3host::kDefaultHostName;  // empty: an anonymous host
  vst3host::HostLoopMode hostLoop = vst3host::HostLoopMode::kPump;
};

// A session on the shared module with the values ("Slope=75") and started for `channels`;
// fails the current test when it cannot start.
std::unique_ptr<vst3host::tool::Session> StartSession(const std::vector<std::string>& sets, int channels,
                                                      const RenderOptions& options = RenderOptions(),
                                                      const std::string& stateFile = "");

// Renders through a fresh session; the reported latency after the render goes to `latency`.
vst3host::AudioBuffer RenderThrough(const std::vector<std::string>& sets, const vst3host::AudioBuffer& input,
                                    const RenderOptions& options, Steinberg::uint32* latency = nullptr,
                                    std::vector<vst3host::AutomationPoint> points = {});

// The state of a session of its own with the values: that session is gone before the session
// under test starts, so its host's idle time cannot serve the other's plug-in on the thread.
std::vector<char> SavedStateWith(const std::vector<std::string>& sets, const RenderOptions& options = RenderOptions());

// The delay of an impulse through the session's plug-in, found by its peak (for a flat tilt).
int64_t MeasuredDelay(vst3host::tool::Session& session);

// Lets the host idle until `done` holds: a few idle periods for a host that serves the
// plug-in's idle work itself; for one that does not, until the plug-in's own thread has done
// its part (bounded in real time). False when it does not come to hold.
bool IdleUntil(vst3host::HostedPlugin& plugin, const std::function<bool()>& done);

// Lets the host idle until it holds `expected`: a few idle periods for a host that serves
// the plug-in's idle work itself; for one that does not, until the plug-in's own thread has
// told it (bounded in real time). False when it does not come to hold it.
bool HostComesToHold(vst3host::tool::Session& session, Steinberg::uint32 expected);
bool HostComesToHold(vst3host::HostedPlugin& plugin, Steinberg::uint32 expected);

// While it lives (and holds), the stand-in's clock moves only as the host lets time pass
// (its loop's waits), not with real time: the host takes no time while it works between its
// idle calls, so when an idle call comes due does not depend on how fast the machine is.
class HeldClock {
 public:
  explicit HeldClock(bool hold = true);
  ~HeldClock();
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;

 private:
  bool held_;
};

// A host that serves the plug-in's idle work from its loop (pumped or run) runs that loop
// from the start: its tests hold the clock, so whether the plug-in's idle thread steps in
// for it does not depend on the machine. A host without a loop keeps real time.
bool LoopServesIdle(vst3host::HostLoopMode loop);

// The input as a 32-bit host hands it over: every sample rounded to float.
vst3host::AudioBuffer RoundedToFloat(const vst3host::AudioBuffer& audio);

}  // namespace host_test
