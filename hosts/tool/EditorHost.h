// The host's side of a plug-in editor: the plug-in's view attached to a stand-in host
// window at a content scale, the frame's resize requests answered by resizing that window,
// keys passed through the view, context menus shown in the host window, and a transcript
// of everything the plug-in asked of the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/editor/EditorDriver.h"
#include "hosts/vst3/EditorView.h"
#include "hosts/vst3/HostedPlugin.h"

namespace vst3host::tool {

// The VST3 key code (0 for none) of a Windows virtual key.
Steinberg::int16 VST3KeyCode(unsigned virtualKey);

class EditorHost {
 public:
  explicit EditorHost(HostedPlugin& plugin, int dpi = 96,
                      hosteditor::EditorDriver::Clock clock = hosteditor::EditorDriver::Clock::kMachine);
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // createView, the host window sized to the view, attached and scaled, then a few ticks of
  // the UI loop. False with a message (nothing left open).
  bool Open(float contentScale, std::string* error);
  // removed, then the view released.
  void Close();
  bool IsOpen() const { return view_ != nullptr; }

  // Runs the UI loop for the milliseconds.
  void Pump(unsigned milliseconds) { driver_.Pump(milliseconds); }
  bool PumpUntil(const std::function<bool()>& shown) { return driver_.PumpUntil(shown); }
  bool Apply(const hosteditor::EditorInput& input, std::string* error);
  bool WritePng(const std::string& path, std::string* error, std::string* notice = nullptr) const {
    return driver_.WritePng(path, error, notice);
  }

  // What the plug-in asked of the host since the last call, one line each: resize
  // requests, context menus, message boxes, menus and URLs.
  std::vector<std::string> TakeTranscript();

  hosteditor::EditorDriver& Driver() { return driver_; }
  EditorView* View() { return view_.get(); }

 private:
  HostedPlugin& plugin_;
  hosteditor::EditorDriver driver_;
  std::unique_ptr<EditorView> view_;
  size_t resizesReported_ = 0;
  size_t menusReported_ = 0;
  // The size the host gave the window at the editor's last request; 0 before any.
  int askedWidth_ = 0;
  int askedHeight_ = 0;
};

}  // namespace vst3host::tool
