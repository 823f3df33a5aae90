/*
 * Drives a plug-in editor as a user would: it makes a host window, sends mouse, key and menu input
 * to the editor inside it, and reads back pixels, a PNG picture and a transcript of what was
 * shown. Apply is the centre: it sends one input, lets the message loop run, then waits until the
 * host window has the size the editor asked for, so the next input's coordinates meet a settled
 * layout. Pump moves time on for all of this, either in real time or on a held clock that only
 * pumping advances.
 */
#include "hosts/editor/EditorDriver.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hosts/cli/SaveFile.h"
#include "platform/win32/standin_test.h"

namespace hosteditor {

namespace {

constexpr const char* kHostClass = "OmbrelEditorHost";
constexpr int kDragSteps = 4;
constexpr unsigned kPumpSliceMs = 2;
// Where the host window sits on the screen.
constexpr int kHostX = 40;
constexpr int kHostY = 40;
// A system whose editors tick their display with a timer of the UI thread (6.1).
constexpr int kTimerTickedSystem = 601;

// Only its address is used, to find the module this code is in; the window class is registered
// under that module.
int gAnchor = 0;

// The keyboard's key of each modifier, in the order they go down.
struct ModifierKey {
  unsigned modifier;
  UINT key;
};
const ModifierKey kModifierKeys[] = {
    {EditorInput::kShift, VK_SHIFT}, {EditorInput::kControl, VK_CONTROL}, {EditorInput::kAlt, VK_MENU}};

bool ClientSize(HWND window, int width, int height) {
  RECT r{};
  return window && GetClientRect(window, &r) && r.right - r.left == width && r.bottom - r.top == height;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returning FALSE ends the enumeration at the first child, which is the window EditorWindow takes
// for the editor.
BOOL CALLBACK TakeFirst(HWND window, LPARAM param) {
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

// An empty result means the event has no line of its own, and TakeTranscript leaves it out. A
// value of 0 stands for a message box without an answer or a menu without a choice.
std::string TranscriptLine(const standin::Event& event) {
  if (event.kind == "MessageBox") {
    return "message box \"" + event.detail + "\": " + event.text +
           (event.value ? " (answer " + std::to_string(event.value) + ")" : " (unanswered)");
  }
  if (event.kind == "Menu") {
    return "menu at " + event.detail + ": " + event.text +
           (event.value ? " (chose #" + std::to_string(event.value) + ")" : " (nothing chosen)");
  }
  if (event.kind == "Tooltip") return event.text.empty() ? "tooltip hidden" : "tooltip: " + event.text;
  if (event.kind == "ShellExecute") {
    const bool url = event.text.rfind("http", 0) == 0;
    return std::string(url ? "URL opened: " : "shell: ") + event.text;
  }
  return "";
}

}  // namespace

EditorDriver::EditorDriver(int width, int height, int dpi, Clock clock)
    : mDpi(dpi), mEditorClock(clock == Clock::kEditor) {
  // A display paced by the vertical blank would run in real time and drift from a held clock. The
  // system version is therefore set to one whose editors tick with a timer, and both settings are
  // made before the host window exists.
  if (mEditorClock) {
    standin::Set(standin::Setting::OsVersion, kTimerTickedSystem);
    standin::HoldClock(true);
  }
  mModule = standin::ModuleOf(&gAnchor);
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProc;
  hostClass.hInstance = mModule;
  hostClass.lpszClassName = kHostClass;
  RegisterClassA(&hostClass);
  mHost = CreateWindowExA(0, kHostClass, "Host", WS_VISIBLE, kHostX, kHostY, width, height, nullptr,
                          nullptr, mModule, nullptr);
  standin::Set(standin::Setting::WindowDpi, dpi, mHost);
}

EditorDriver::~EditorDriver() {
  // The window goes before its class, since a class cannot be unregistered while a window of it
  // exists. The clock is let go last, after the window's own teardown.
  if (mHost) DestroyWindow(mHost);
  UnregisterClassA(kHostClass, mModule);
  if (mEditorClock) standin::HoldClock(false);
}

HWND EditorDriver::EditorWindow() const {
  HWND child = nullptr;
  if (mHost) EnumChildWindows(mHost, TakeFirst, reinterpret_cast<LPARAM>(&child));
  return child;
}

void EditorDriver::ResizeHost(int width, int height) {
  SetWindowPos(mHost, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

// The display may be paced by the screen's vertical blank (real time), the timers by the
// window system's clock: both move on while the loop runs. On the editor's clock the loop
// moves the clock itself, a millisecond at a time.
void EditorDriver::Pump(unsigned milliseconds) {
  if (mEditorClock) {
    standin::Pump(milliseconds);
    return;
  }
  // Real time passes in whole slices, so 5 ms takes three of them, 6 ms. The last call after the
  // loop handles what fell due during the final sleep; with 0 ms it is the only one, and nothing
  // sleeps.
  for (unsigned elapsed = 0; elapsed < milliseconds; elapsed += kPumpSliceMs) {
    standin::Pump(kPumpSliceMs);
    Sleep(kPumpSliceMs);
  }
  standin::Pump(0);
}

// The condition is tested before any pumping, so one that already holds costs no time, and once
// more after the last slice before giving up. The limit is real time even on the editor's clock,
// so a held clock cannot make the wait endless.
bool EditorDriver::PumpUntil(const std::function<bool()>& shown, unsigned limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!shown()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    Pump(kPumpSliceMs);
  }
  return true;
}

bool EditorDriver::Mouse(int kind, int x, int y, int button, std::string* error) {
  standin::InputEvent event{};
  event.kind = static_cast<standin::InputEvent::Kind>(kind);
  event.window = EditorWindow();
  event.x = x;
  event.y = y;
  event.button = button;
  if (!event.window) {
    *error = "no editor window is open";
    return false;
  }
  if (standin::Input(event)) return true;
  *error = "the window system took no input at " + std::to_string(x) + "," + std::to_string(y);
  return false;
}

// As a keyboard sends a key: the key down, the character TranslateMessage makes of it with
// the keys held then, the key up; Shift held around it for a character that needs it.
bool EditorDriver::Key(const EditorInput& input, std::string* error) {
  // A key handler takes the place of the window system: it gets the input twice, with false and
  // then true, and no modifier keys are pressed here because the input carries them.
  if (mKeyHandler) {
    mKeyHandler(input, false);
    mKeyHandler(input, true);
    return true;
  }
  HoldModifiers(input.modifiers, true);
  bool ok = true;
  for (auto kind : {standin::InputEvent::KeyDown, standin::InputEvent::KeyUp}) {
    standin::InputEvent event{};
    event.kind = kind;
    event.key = input.virtualKey;
    if (!standin::Input(event)) {
      *error = "the window system took no key " + DescribeInput(input);
      ok = false;
      // Leaves the loop rather than the method, so the modifiers are still released; a Shift left
      // down would change every later input.
      break;
    }
    Pump(0);
  }
  HoldModifiers(input.modifiers, false);
  return ok;
}

// The keys change the keyboard's state wherever the focus is, as on Windows, whether or not
// a window takes their messages.
void EditorDriver::HoldModifiers(unsigned modifiers, bool down) {
  if (modifiers == 0) return;
  const size_t count = sizeof(kModifierKeys) / sizeof(kModifierKeys[0]);
  for (size_t i = 0; i < count; ++i) {
    // Keys come up in the reverse of the order they went down: Shift and Alt go down as Shift, Alt
    // and come up as Alt, Shift.
    const ModifierKey& held = kModifierKeys[down ? i : count - 1 - i];
    if (!(modifiers & held.modifier)) continue;
    standin::InputEvent event{};
    event.kind = down ? standin::InputEvent::KeyDown : standin::InputEvent::KeyUp;
    event.key = held.key;
    standin::Input(event);
  }
  // The handler gets the whole set once, after the single keys: the modifiers now held, or 0 after
  // a release.
  if (mModifierHandler) mModifierHandler(down ? modifiers : 0);
}

bool EditorDriver::HasAskedSize() const {
  int width = 0;
  int height = 0;
  // With nobody to ask, or no size asked for, there is nothing to wait for, so the size counts as
  // reached. A closed editor likewise leaves only the host window to compare.
  if (!mAskedSize || !mAskedSize(&width, &height)) return true;
  const HWND editor = EditorWindow();
  return ClientSize(mHost, width, height) && (!editor || ClientSize(editor, width, height));
}

// Records the host's client size together with the scale held at this moment; HasSizeOfHeldScale
// measures later sizes against the pair. Without a usable scale the callback is dropped, which
// turns that check off. The scale must be above 0 because it is divided by later.
void EditorDriver::TakeScaleReference(HeldScale scale) {
  mHeldScale = std::move(scale);
  RECT client{};
  double held = 0.0;
  if (!mHeldScale || !mHeldScale(&held) || held <= 0.0 || !GetClientRect(mHost, &client)) {
    mHeldScale = nullptr;
    return;
  }
  mReferenceWidth = client.right - client.left;
  mReferenceHeight = client.bottom - client.top;
  mReferenceScale = held;
}

bool EditorDriver::HasSizeOfHeldScale() const {
  double held = 0.0;
  RECT client{};
  if (!mHeldScale || !mHeldScale(&held) || held <= 0.0 || !GetClientRect(mHost, &client)) return true;
  // Within the unit the editor's rounding of its size may take, at the host's factor and
  // grown with the scale as the reference's rounding is.
  const double ratio = held / mReferenceScale;
  // Neither factor goes below 1, so a smaller scale or DPI never tightens the tolerance. From a
  // reference of 800 pixels at scale 1, a held scale of 1.5 expects 1200; at 192 DPI the slack is
  // then 2 x 1.5 = 3 times kScaleSlackPixels.
  const double slack = kScaleSlackPixels * std::max(1.0, mDpi / 96.0) * std::max(1.0, ratio);
  return std::fabs((client.right - client.left) - mReferenceWidth * ratio) <= slack &&
         std::fabs((client.bottom - client.top) - mReferenceHeight * ratio) <= slack;
}

// Done at once when the asked size is there and fits the held scale. A size that is there but does
// not fit may be an intermediate one, so it is accepted only after it has stood for
// kLongestResizeMs; losing the asked size in between starts that count again. The unsigned
// subtraction stays right when the tick count wraps.
bool EditorDriver::WaitForAskedSize(std::string* error) {
  DWORD sizeCameAt = 0;
  bool sizeCame = false;
  const bool settled = PumpUntil([this, &sizeCameAt, &sizeCame] {
    if (!HasAskedSize()) {
      sizeCame = false;
      return false;
    }
    if (HasSizeOfHeldScale()) return true;
    if (!sizeCame) {
      sizeCame = true;
      sizeCameAt = GetTickCount();
    }
    return GetTickCount() - sizeCameAt >= kLongestResizeMs;
  });
  if (settled) return true;
  *error = "the size the editor asked for never reached the host window";
  return false;
}

bool EditorDriver::Apply(const EditorInput& input, std::string* error) {
  using Kind = standin::InputEvent::Kind;
  bool ok = true;
  switch (input.kind) {
    case EditorInput::kClick:
    case EditorInput::kRightClick: {
      const int button = input.kind == EditorInput::kRightClick ? 1 : 0;
      HoldModifiers(input.modifiers, true);
      // The pointer moves there first, as a real mouse would, so the editor sees it arrive before
      // the press. A failed step skips the ones after it, but the modifiers are released either
      // way.
      ok = Mouse(Kind::Move, input.x, input.y, 0, error) &&
           Mouse(Kind::Press, input.x, input.y, button, error);
      Pump(0);
      ok = ok && Mouse(Kind::Release, input.x, input.y, button, error);
      Pump(0);
      HoldModifiers(input.modifiers, false);
      break;
    }
    case EditorInput::kDrag: {
      HoldModifiers(input.modifiers, true);
      ok = Mouse(Kind::Move, input.x, input.y, 0, error) &&
           Mouse(Kind::Press, input.x, input.y, 0, error);
      for (int step = 1; ok && step <= kDragSteps; ++step) {
        Pump(0);
        // Multiplying before dividing makes the last step land exactly on the end: a dx of 10
        // gives offsets 2, 5, 7 and 10.
        ok = Mouse(Kind::Move, input.x + input.dx * step / kDragSteps,
                   input.y + input.dy * step / kDragSteps, 0, error);
      }
      Pump(0);
      ok = ok && Mouse(Kind::Release, input.x + input.dx, input.y + input.dy, 0, error);
      Pump(0);
      HoldModifiers(input.modifiers, false);
      break;
    }
    case EditorInput::kKey:
      ok = Key(input, error);
      break;
    case EditorInput::kMenu:
      // Only prepares the answer, so this input has to come before the one that opens the menu.
      standin::ScriptAnswer(standin::Script::Menu, input.menuItem,
                            input.menuPath.empty() ? nullptr : input.menuPath.c_str(),
                            input.menuDismissed);
      break;
    case EditorInput::kWait:
      Pump(input.waitMs);
      return WaitForAskedSize(error);
    case EditorInput::kExpectSize:
      // Checks the size as it stands, without pumping; the inputs before it have already waited
      // for theirs.
      return HasExpectedSize(input, error);
  }
  Pump(kInputPauseMs);
  // A failed input skips the wait, so its own message is not replaced by one about the size.
  return ok && WaitForAskedSize(error);
}

bool EditorDriver::HasExpectedSize(const EditorInput& input, std::string* error) const {
  RECT client{};
  // The rectangle starts as zeros, so a failed call reads as 0x0.
  GetClientRect(mHost, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width == input.width && height == input.height) return true;
  const std::string expected = std::to_string(input.width) + "x" + std::to_string(input.height);
  *error = "--expect-size " + expected + ": the host window is " + std::to_string(width) + "x" +
           std::to_string(height) + " pixels, where input written for " + expected +
           " lands elsewhere; stopped there, nothing after it applied";
  return false;
}

uint32_t EditorDriver::EditorPixel(int x, int y) const {
  const standin::Pixels pixels = standin::ReadPixels(EditorWindow());
  // The answer for a point outside the picture cannot be mistaken for a colour, since pixels are
  // returned with their top byte masked off; white is 0xFFFFFF.
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return 0xFFFFFFFF;
  return pixels.argb[static_cast<size_t>(y) * static_cast<size_t>(pixels.width) +
                     static_cast<size_t>(x)] &
         0xFFFFFF;
}

namespace {

// Cairo's PNG stream into memory, saved whole afterwards as every file the tools write.
cairo_status_t AppendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                             data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool EditorDriver::WritePng(const std::string& path, std::string* error, std::string* notice) const {
  standin::Pixels pixels = standin::ReadPixels(EditorWindow());
  if (pixels.width <= 0 || pixels.height <= 0) {
    *error = "no editor window to write";
    return false;
  }
  // The surface uses the pixel memory without copying it, so the pixels must outlive it. Each
  // pixel is one 32-bit value, which makes a row width x 4 bytes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.argb.data()), CAIRO_FORMAT_ARGB32, pixels.width,
      pixels.height, pixels.width * 4);
  std::vector<unsigned char> png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &AppendPngBytes, &png);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return hostcli::SaveFile(path, png.data(), png.size(), error, notice);
  *error = "cannot write " + path + ": " + cairo_status_to_string(status);
  return false;
}

std::vector<std::string> EditorDriver::TakeTranscript() {
  std::vector<std::string> lines;
  for (const standin::Event& event : standin::TakeLog()) {
    std::string line = TranscriptLine(event);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace hosteditor
