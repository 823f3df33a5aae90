// The host's component handler: records the restarts and parameter edits a plug-in reports.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/vst3/HostContextMenu.h"
#include "hosts/vst3/HostReferences.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vst3host {

struct ParameterEdit {
  enum Kind { kBegin, kPerform, kEnd };
  Kind kind;
  Steinberg::Vst::ParamID id;
  double value;  // normalized; 0 for begin and end
};

// One restart as the host received it: on which thread, and whether that thread was then
// inside the plug-in's process call.
struct RestartRecord {
  Steinberg::int32 flags = 0;
  std::thread::id thread;
  bool duringProcess = false;
};

class ComponentHandler : public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2,
                         public Steinberg::Vst::IComponentHandler3 {
 public:
  // IComponentHandler
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

  // IComponentHandler2
  Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
  Steinberg::tresult PLUGIN_API startGroupEdit() override;
  Steinberg::tresult PLUGIN_API finishGroupEdit() override;

  // IComponentHandler3: a menu for the parameter (or none), shown in the editor's host window.
  Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(
      Steinberg::IPlugView* plugView, const Steinberg::Vst::ParamID* paramID) override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return references_.Add(); }
  Steinberg::uint32 PLUGIN_API release() override { return references_.Drop(); }

  // Called with each restart on the thread that reports it, after it is recorded.
  void OnRestart(std::function<void(const RestartRecord&)> reaction) { reaction_ = std::move(reaction); }
  // Called with each performed edit on the thread that reports it, after it is recorded.
  void OnPerformEdit(std::function<void(const ParameterEdit&)> reaction) { editReaction_ = std::move(reaction); }
  // Whether the calling thread is now inside a process call; set by the host around it.
  void SetProcessThread(std::thread::id thread, bool inside);

  // What was reported so far, in order.
  std::vector<Steinberg::int32> Restarts() const;
  std::vector<RestartRecord> RestartRecords() const;
  std::vector<ParameterEdit> Edits() const;
  // True when any restart carried all of `flags`.
  bool SawRestart(Steinberg::int32 flags) const;
  // As a DAW marks a loaded preset changed: the host clears the mark as a state load returns,
  // and every edit after that counts as the user's.
  void ClearPresetMark();
  int EditsSinceLastPreset() const;
  void Clear();

  // Whether the host answers as IComponentHandler3 (default yes).
  void SetOffersContextMenus(bool offers) { offersContextMenus_ = offers; }
  // The window context menus are shown in; none: menus are only recorded.
  void SetMenuOwner(HWND owner) { menuOwner_ = owner; }
  // The menus popped up so far, in order, and the number of menus made.
  std::vector<ContextMenuRecord> ContextMenus() const;
  int ContextMenusCreated() const;

 private:
  void Record(ParameterEdit::Kind kind, Steinberg::Vst::ParamID id, double value);

  mutable std::mutex lock_;
  std::vector<RestartRecord> restarts_;
  std::function<void(const RestartRecord&)> reaction_;
  std::function<void(const ParameterEdit&)> editReaction_;
  std::thread::id processThread_;
  bool inProcess_ = false;
  std::vector<ParameterEdit> edits_;
  int editsSinceLastPreset_ = 0;
  std::vector<ContextMenuRecord> contextMenus_;
  int contextMenusCreated_ = 0;
  bool offersContextMenus_ = true;
  HWND menuOwner_ = nullptr;
  HostReferences references_;
};

}  // namespace vst3host
