// A plug-in's editor view as the host holds it: made with createView("editor"), given the
// host's frame, sized, scaled and attached to a host window, and removed and released in
// that order when the host closes it.
#pragma once

#include <memory>
#include <string>

#include "hosts/vst3/PlugFrame.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace vst3host {

class EditorView {
 public:
  // The resize callback of the host's frame.
  using ResizeHost = PlugFrame::ResizeHost;

  // createView, setFrame and the platform check; null with a message.
  static std::unique_ptr<EditorView> Create(Steinberg::Vst::IEditController& controller,
                                            ResizeHost resizeHost, std::string* error);
  // Removes the view when attached, clears the frame and releases the view.
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // The content scale (when the view takes one), then attached to the window.
  bool Attach(void* parent, float contentScale, std::string* error);
  void Remove();
  bool Attached() const { return attached_; }

  // The view's size; {0,0,0,0} when it gives none.
  Steinberg::ViewRect Size() const;
  bool SetContentScale(float scale);
  // A key through the view (VST3 key code, character, modifiers); true when handled.
  bool Key(Steinberg::char16 character, Steinberg::int16 keyCode, Steinberg::int16 modifiers,
           bool release);

  Steinberg::IPlugView& View() const { return *view_; }
  PlugFrame& Frame() { return frame_; }

 private:
  EditorView(Steinberg::IPlugView* view, ResizeHost resizeHost);

  PlugFrame frame_;
  Steinberg::IPlugView* view_;
  bool attached_ = false;
};

}  // namespace vst3host
