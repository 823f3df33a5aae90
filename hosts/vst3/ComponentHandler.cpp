/*
 * Receives a plug-in's calls to its host and keeps them for later questions: parameter edits,
 * restart requests and finished context menus. Calls can come from different threads, so the
 * records are guarded by one mutex and the getters hand out copies. The reactions set by the host
 * run after that mutex is released, so they may call the getters themselves.
 */
#include "hosts/vst3/ComponentHandler.h"

namespace vst3host {

using Steinberg::kResultOk;
using Steinberg::tresult;

tresult PLUGIN_API ComponentHandler::beginEdit(Steinberg::Vst::ParamID id) {
  Record(ParameterEdit::kBegin, id, 0.0);
  return kResultOk;
}

// Takes no lock of the host's: a plug-in may send edits from inside any of its calls.
tresult PLUGIN_API ComponentHandler::performEdit(Steinberg::Vst::ParamID id,
                                                 Steinberg::Vst::ParamValue valueNormalized) {
  // Record takes the lock itself and std::mutex is not recursive, so this call stays outside the
  // block below.
  Record(ParameterEdit::kPerform, id, valueNormalized);
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Counts performed values only; the begin and end of a gesture do not add to it.
    ++editsSinceLastPreset_;
  }
  if (editReaction_) editReaction_(ParameterEdit{ParameterEdit::kPerform, id, valueNormalized});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Steinberg::Vst::ParamID id) {
  Record(ParameterEdit::kEnd, id, 0.0);
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(Steinberg::int32 flags) {
  RestartRecord record;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const std::thread::id self = std::this_thread::get_id();
    // Both conditions are needed: the processing thread may also ask for a restart between two
    // process calls, and that is not marked as inside one.
    record = RestartRecord{flags, self, inProcess_ && self == processThread_};
    restarts_.push_back(record);
  }
  if (reaction_) reaction_(record);
  return kResultOk;
}

// Thread and flag change under one lock, so restartComponent cannot pair a new thread with an old
// flag.
void ComponentHandler::SetProcessThread(std::thread::id thread, bool inside) {
  std::lock_guard<std::mutex> hold(lock_);
  processThread_ = thread;
  inProcess_ = inside;
}

tresult PLUGIN_API ComponentHandler::setDirty(Steinberg::TBool) { return kResultOk; }

// This host opens no editor on request.
tresult PLUGIN_API ComponentHandler::requestOpenEditor(Steinberg::FIDString) { return Steinberg::kResultFalse; }

tresult PLUGIN_API ComponentHandler::startGroupEdit() { return kResultOk; }

tresult PLUGIN_API ComponentHandler::finishGroupEdit() { return kResultOk; }

tresult PLUGIN_API ComponentHandler::queryInterface(const Steinberg::TUID iid, void** obj) {
  // FUnknown is a base of several interfaces here, so the cast goes through IComponentHandler to
  // pick one of them. The macro returns on a match.
  QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
  QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
  QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler2::iid, Steinberg::Vst::IComponentHandler2)
  if (offersContextMenus_) {
    // With menus switched off, the plug-in is told that the interface does not exist, as by a host
    // without context menus.
    QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler3::iid, Steinberg::Vst::IComponentHandler3)
  }
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

Steinberg::Vst::IContextMenu* PLUGIN_API ComponentHandler::createContextMenu(
    Steinberg::IPlugView*, const Steinberg::Vst::ParamID* paramID) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Counts menus as they are created, while contextMenus_ grows only when a menu calls done. A
    // menu that was created but has not called it shows up as a difference between the two.
    ++contextMenusCreated_;
  }
  // Captures nothing and gets the handler back through the context pointer, so the handler has to
  // exist for as long as a menu may still call it. It takes the lock anew on each call.
  auto done = [](void* context, const ContextMenuRecord& record) {
    auto* self = static_cast<ComponentHandler*>(context);
    std::lock_guard<std::mutex> hold(self->lock_);
    self->contextMenus_.push_back(record);
  };
  return new HostContextMenu(paramID, menuOwner_, done, this);
}

std::vector<ContextMenuRecord> ComponentHandler::ContextMenus() const {
  std::lock_guard<std::mutex> hold(lock_);
  return contextMenus_;
}

int ComponentHandler::ContextMenusCreated() const {
  std::lock_guard<std::mutex> hold(lock_);
  return contextMenusCreated_;
}

std::vector<Steinberg::int32> ComponentHandler::Restarts() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<Steinberg::int32> flags;
  for (const RestartRecord& r : restarts_) flags.push_back(r.flags);
  return flags;
}

std::vector<RestartRecord> ComponentHandler::RestartRecords() const {
  std::lock_guard<std::mutex> hold(lock_);
  return restarts_;
}

std::vector<ParameterEdit> ComponentHandler::Edits() const {
  std::lock_guard<std::mutex> hold(lock_);
  return edits_;
}

// All the bits asked for have to come from a single call: a restart with flags 12 answers for 4,
// but separate restarts with 4 and 8 do not answer for 12.
bool ComponentHandler::SawRestart(Steinberg::int32 flags) const {
  std::lock_guard<std::mutex> hold(lock_);
  for (const RestartRecord& seen : restarts_) {
    if ((seen.flags & flags) == flags) return true;
  }
  return false;
}

void ComponentHandler::ClearPresetMark() {
  std::lock_guard<std::mutex> hold(lock_);
  editsSinceLastPreset_ = 0;
}

int ComponentHandler::EditsSinceLastPreset() const {
  std::lock_guard<std::mutex> hold(lock_);
  return editsSinceLastPreset_;
}

// Leaves the count of edits since the last preset alone; ClearPresetMark resets that.
void ComponentHandler::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  restarts_.clear();
  edits_.clear();
  contextMenus_.clear();
  contextMenusCreated_ = 0;
}

// Locks on its own, so a caller must not already hold lock_.
void ComponentHandler::Record(ParameterEdit::Kind kind, Steinberg::Vst::ParamID id, double value) {
  std::lock_guard<std::mutex> hold(lock_);
  edits_.push_back(ParameterEdit{kind, id, value});
}

}  // namespace vst3host
