/*
 * Keeps a block's events in a vector, in the order added, for the plug-in to read by index. Clear
 * empties the list for reuse.
 */
#include "hosts/vst3/EventList.h"

namespace vst3host {

namespace {
constexpr size_t kEventsPerBlock = 128;
}  // namespace

// Room for 128 events up front lets addEvent append that many without allocating; more still fit,
// but the vector then grows.
EventList::EventList() { events_.reserve(kEventsPerBlock); }

Steinberg::tresult PLUGIN_API EventList::getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) {
  if (index < 0 || index >= getEventCount()) return Steinberg::kInvalidArgument;
  e = events_[index];
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EventList::addEvent(Steinberg::Vst::Event& e) {
  events_.push_back(e);
  return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EventList::queryInterface(const Steinberg::TUID iid, void** obj) {
  QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IEventList)
  QUERY_INTERFACE(iid, obj, Steinberg::Vst::IEventList::iid, Steinberg::Vst::IEventList)
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

}  // namespace vst3host
