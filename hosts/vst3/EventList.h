// The event list a host hands to `process` (notes and other timed events of a block).
#pragma once

#include <vector>

#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace vst3host {

class EventList : public Steinberg::Vst::IEventList {
 public:
  EventList();

  void Clear() { events_.clear(); }

  // IEventList
  Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events_.size()); }
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

 private:
  std::vector<Steinberg::Vst::Event> events_;
  HostReferences references_;
};

}  // namespace vst3host
