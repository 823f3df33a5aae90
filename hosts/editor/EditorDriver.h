// What a host tool does around a plug-in's editor, whatever the plug-in format: a stand-in
// host window for the editor to open in, the UI thread's message loop run for a while, the
// injected input applied in order, the editor's pixels written to a PNG file, and a
// transcript of what the plug-in showed a person on the way (message boxes, menus, URLs,
// tooltips).
// The format's own host part opens and closes the editor in HostWindow().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hosts/editor/EditorInput.h"
#include "platform/win32.h"

namespace hosteditor {

class EditorDriver {
 public:
  // How the host hands a key to the editor (a plug-in format passes keys through its view);
  // true when the editor took it.
  using KeyHandler = std::function<bool(const EditorInput& key, bool release)>;
  // How the host tells the editor the modifier keys held (EditorInput::Modifier bits), for a
  // plug-in format whose host reports them itself: called with the keys of a press as they go
  // down, and with 0 once they are up again.
  using ModifierHandler = std::function<void(unsigned held)>;
  // The size (pixels) the editor asked its host for last; false while it has asked none.
  using AskedSize = std::function<bool(int* width, int* height)>;
  // The editor's scale as the plug-in told its host (its GUI Scale parameter); false when
  // there is none to read.
  using HeldScale = std::function<bool(double* scale)>;
  // The title of the parameter that holds the editor's scale.
  static constexpr const char* kScaleParameter = "GUI Scale";

  // The clock the editor's time follows: the machine's (the window system's clock runs on
  // in real time), or the editor's own, which moves only as the driver runs the UI loop. On
  // the editor's clock every pause, timer, animation, tooltip delay and double-click window
  // passes by the driver's steps, so the same input does the same whatever the machine's
  // load, and without real pauses. The display is then ticked by a timer of the UI thread,
  // as on a system without the vertical-blank function (Windows 7), so that the steps also
  // decide when a frame is drawn.
  enum class Clock { kMachine, kEditor };

  // A top-level host window of the size (pixels) at the DPI; on the editor's clock, held
  // from here until the driver is gone.
  EditorDriver(int width, int height, int dpi = 96, Clock clock = Clock::kMachine);
  ~EditorDriver();
  EditorDriver(const EditorDriver&) = delete;
  EditorDriver& operator=(const EditorDriver&) = delete;

  HWND HostWindow() const { return mHost; }
  // The editor's window: the host window's first child; null while none is open.
  HWND EditorWindow() const;
  // Resizes the host window's client area (the host's answer to a resize request).
  void ResizeHost(int width, int height);
  void SetKeyHandler(KeyHandler handler) { mKeyHandler = std::move(handler); }
  void SetModifierHandler(ModifierHandler handler) { mModifierHandler = std::move(handler); }
  void SetAskedSize(AskedSize asked) { mAskedSize = std::move(asked); }
  // After the editor has opened and taken its size: the host window's size is the editor's
  // at the scale held now, the measure of the size it is to have at any other scale.
  void TakeScaleReference(HeldScale scale);

  // Runs the UI thread's loop for the milliseconds: on the machine's clock in real time (the
  // window system's clock moves on at least as far), on the editor's by its steps.
  void Pump(unsigned milliseconds);
  // Runs the loop until `shown` holds: what a host waits to see (a value's idle tick and the
  // display frame after it) comes however late a busy machine lets it. False when it has not
  // come within `limitMs` of real time (a hang).
  bool PumpUntil(const std::function<bool()>& shown, unsigned limitMs = kHangLimitMs);
  static constexpr unsigned kHangLimitMs = 60000;
  // Applies one input and runs the loop for a person's pause after it (a wait: for its own
  // pause), then until the size the editor asked its host for last has reached the host
  // window and the editor's window (what the input did may have the editor ask for a new
  // size); false with a message when the editor window is missing, the window system refused
  // the input, the size never came, or the host window does not have the size an expected size
  // names (checked at once, nothing run).
  bool Apply(const EditorInput& input, std::string* error);
  // Runs the loop until the editor's asked size, as the host gave it, has reached both
  // windows, and the host window has the editor's size at the scale held, or the clock has
  // run kLongestResizeMs with that size not come (the editor takes no other size: it cannot
  // change any more); false with a message when the asked size has not come within the hang
  // limit.
  bool WaitForAskedSize(std::string* error);
  // The editor window's pixels as a PNG file, saved as every file the tools write; false with
  // a message. notice: as hostcli::SaveFile.
  bool WritePng(const std::string& path, std::string* error, std::string* notice = nullptr) const;
  // The 0xRRGGBB colour of a pixel of the editor window; 0xFFFFFFFF outside it.
  uint32_t EditorPixel(int x, int y) const;

  // What a person would have seen since the last call, one line each: message boxes, menus,
  // URLs and shell commands, and tooltips (a window of their own, not in the PNG file).
  std::vector<std::string> TakeTranscript();

  static constexpr unsigned kTickMs = 20;
  // How far the host window's size may lie from the editor's size at the scale held, at a
  // host factor of 1 and the scale of the reference: the editor rounds its size in its own
  // units, which the host factor then multiplies.
  static constexpr double kScaleSlackPixels = 1.5;
  // How long the size of the scale held may take after the asked size has come: longer than
  // the plug-in menu's collapse and the idle tick after it.
  static constexpr unsigned kLongestResizeMs = 1000;
  // The pause after each input, at a person's pace: what the input opened or closed is ready
  // for the next one (a menu drawn inside the editor fades in before it takes clicks, a
  // submenu in 200 ms; a chosen item's menu collapses in three fades of 100 ms before the
  // menu opens again), and two clicks at one place still make a double-click (within the
  // window system's 500 ms).
  static constexpr unsigned kInputPauseMs = 400;

 private:
  bool Mouse(int kind, int x, int y, int button, std::string* error);
  bool Key(const EditorInput& input, std::string* error);
  // The modifier keys go down (or up) on the keyboard, as a person holds them.
  void HoldModifiers(unsigned modifiers, bool down);
  bool HasAskedSize() const;
  // The host window has the size the input names; false with a message otherwise.
  bool HasExpectedSize(const EditorInput& input, std::string* error) const;
  // The host window has the editor's size at the scale held: a scale the plug-in has told
  // its host (chosen from its menu) and not yet asked the window for is still to come.
  bool HasSizeOfHeldScale() const;

  HWND mHost = nullptr;
  HMODULE mModule = nullptr;
  int mDpi = 96;
  bool mEditorClock = false;
  HeldScale mHeldScale;
  int mReferenceWidth = 0;
  int mReferenceHeight = 0;
  double mReferenceScale = 0.0;
  KeyHandler mKeyHandler;
  ModifierHandler mModifierHandler;
  AskedSize mAskedSize;
};

}  // namespace hosteditor
