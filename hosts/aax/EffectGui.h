// The GUI of one effect instance driven as an AAX host drives it, on the host's UI thread:
// made by the effect's GUI create procedure, initialised with the instance's host object,
// given a view container (a window of the host's) to open the editor in, asked for the
// editor's size, told about parameter changes and highlights, detached and released.
#pragma once

#include <string>

#include "hosts/aax/EffectInstance.h"
#include "hosts/aax/EffectInterfaces.h"
#include "hosts/aax/RuntimeObjects.h"
#include "platform/win32.h"

namespace aaxhost {

// A top-level window of the host's that holds an editor.
class HostWindow {
 public:
  HostWindow(int width, int height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND Handle() const { return mWindow; }

 private:
  HWND mWindow = nullptr;
};

class EffectGui {
 public:
  explicit EffectGui(EffectInstance& effect);
  // Detaches, uninitialises and releases what is still held, in that order.
  ~EffectGui();
  EffectGui(const EffectGui&) = delete;
  EffectGui& operator=(const EffectGui&) = delete;

  // The GUI object of the effect's create procedure; false with a message when there is
  // none or it offers no GUI face.
  bool Create(std::string& error);
  // With the effect instance's host object (the default) or the given one.
  Result Initialize();
  Result Initialize(Unknown* hostObject);
  Result Uninitialize();
  // A new view container "V" of the world whose native view is the window (or null).
  HostViewContainer& MakeContainer(HWND window, Offer offer = Offer::kEvery);
  Result Attach(HostViewContainer* container);
  Result Detach() { return Attach(nullptr); }
  Result ViewSize(GuiPoint& size);
  Result ParameterChanged(const char* id);
  Result Highlight(const char* id, bool highlighted, int32_t colour);
  // The host's last reference; the GUI is gone afterwards.
  void Release();

  GuiFace& Face() { return *mFace; }
  bool Attached() const { return mAttached; }

 private:
  EffectInstance& mEffect;
  GuiFace* mFace = nullptr;
  bool mInitialized = false;
  bool mAttached = false;
};

}  // namespace aaxhost
