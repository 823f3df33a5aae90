// Renders of the built VST3 module that the Linux and the Windows builds must agree on: the
// same test signal through the effect at a few settings, driven through the factory as a
// host drives it. The Linux tests write them into the build folder; the Windows loader test
// renders again under Wine and compares.
#pragma once

#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace reference_render {

// A host application that answers its name and nothing else.
class NamedHost : public Steinberg::Vst::IHostApplication {
 public:
  explicit NamedHost(const char* name) : name_(name) {}
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  const char* name_;
};

struct Render {
  std::string name;       // the setting, e.g. "NP slope 90 at 48000 Hz"
  int channels = 0;
  std::vector<double> samples;  // interleaved by frame
};

// Every setting rendered through the module's first audio effect class; empty when the
// factory offers none or a step of the host protocol fails (the message says which).
std::vector<Render> RenderAll(Steinberg::IPluginFactory* factory, std::string& message);

// The file format both builds share: a count, then per render its name, channel count,
// sample count and samples (host byte order; both builds are x86-64).
bool Write(const std::string& path, const std::vector<Render>& renders);
bool Read(const std::string& path, std::vector<Render>& renders);

// The largest absolute difference between two render sets of equal shape, or a negative
// value (and a message) when their shapes differ.
double LargestDifference(const std::vector<Render>& a, const std::vector<Render>& b,
                         std::string& message);

}  // namespace reference_render
