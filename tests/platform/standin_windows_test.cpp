// The stand-in's window system: message order, regions and blits, input conversions, the
// things a person answers, and failures for dead handles.
#include <cairo.h>
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/cairo_win32.h"
#include "platform/win32/standin_test.h"

namespace {

// Points at the `seen` list of the running fixture, because a window procedure is a plain function
// and cannot reach the fixture itself. While it is null, `Recording` still handles messages but
// notes nothing.
std::vector<std::string>* gSeen = nullptr;
// Only the address matters: `SetUp` passes it to `standin::ModuleOf` to get the module under which
// the class and the windows are registered.
int gAnchor = 0;

// Returns null for a message that is not listed, and `Recording` then leaves it out. The tests
// compare whole sequences, so a case added here can lengthen the lists they must expect.
const char* Name(UINT message) {
  switch (message) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_NCCALCSIZE: return "NCCALCSIZE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SETCURSOR: return "SETCURSOR";
    case WM_LBUTTONDOWN: return "LBUTTONDOWN";
    case WM_LBUTTONUP: return "LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
    case WM_CAPTURECHANGED: return "CAPTURECHANGED";
    case WM_PAINT: return "PAINT";
    case WM_ERASEBKGND: return "ERASEBKGND";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_CHAR: return "CHAR";
    case WM_MOUSELEAVE: return "MOUSELEAVE";
    case WM_MOUSEHOVER: return "MOUSEHOVER";
    default: return nullptr;
  }
}

// The name is noted before the default handling runs, so messages sent from inside
// `DefWindowProcA` come after the one that caused them. The window is not noted: the same name
// from parent and child looks alike.
LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gSeen && Name(message)) gSeen->push_back(Name(message));
  return DefWindowProcA(window, message, wParam, lParam);
}

class StandinWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    module = standin::ModuleOf(&gAnchor);
    WNDCLASSA c{};
    // Without this style the second press of a double click arrives as another WM_LBUTTONDOWN, and
    // `InputConversions` would not see LBUTTONDBLCLK.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = Recording;
    c.hInstance = module;
    c.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&c), 0);
    top = CreateWindowExA(0, "Recorder", "top", WS_VISIBLE, 10, 20, 400, 300, nullptr, nullptr, module, nullptr);
    ASSERT_NE(top, nullptr);
    // Set only after `top` exists, so its creation messages stay out of `seen` and each test
    // begins with an empty list.
    gSeen = &seen;
  }
  void TearDown() override {
    // Cleared before the reset, so nothing that happens during it is recorded, and no pointer to
    // `seen` outlives the fixture.
    gSeen = nullptr;
    standin::Reset();
  }
  HMODULE module = nullptr;
  HWND top = nullptr;
  std::vector<std::string> seen;
};

TEST_F(StandinWindows, CreationFocusAndDestructionOrder) {
  // The class was registered as "Recorder"; the lower-case name finds it because class names
  // ignore case.
  HWND child = CreateWindowExA(0, "recorder", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, top, nullptr, module, nullptr);
  ASSERT_NE(child, nullptr);
  SetFocus(top);
  SetFocus(child);
  DestroyWindow(top);
  // Five messages come from creating the child. The first SETFOCUS has no KILLFOCUS before it, as
  // no window had the focus; moving the focus to the child gives the pair. On destruction the
  // parent gets DESTROY before its child, but NCDESTROY only after it.
  EXPECT_EQ(seen, (std::vector<std::string>{"NCCREATE", "NCCALCSIZE", "CREATE", "SIZE", "MOVE", "SETFOCUS",
                                            "KILLFOCUS", "SETFOCUS", "DESTROY", "DESTROY", "NCDESTROY", "NCDESTROY"}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(StandinWindows, FailuresAsWindowsReportsThem) {
  struct Case {
    const char* name;
    bool ok;
    DWORD error;
  };
  // Created and destroyed at once to obtain a handle that was valid and no longer is, for the post
  // below.
  HWND dead = CreateWindowExA(0, "Recorder", "", 0, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
  DestroyWindow(dead);
  // Clears any code left by the setup. From here each `GetLastError` is read directly after its
  // call, before the next call can replace the code.
  SetLastError(0);
  const bool noClass = CreateWindowExA(0, "Nope", "", 0, 0, 0, 1, 1, nullptr, nullptr, module, nullptr) == nullptr;
  const DWORD noClassError = GetLastError();
  const bool orphan = CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, module, nullptr) == nullptr;
  const DWORD orphanError = GetLastError();
  const bool post = PostMessageA(dead, WM_USER, 0, 0) == FALSE;
  const DWORD postError = GetLastError();
  // Refused because `top` is still a window of this class.
  const bool unregister = UnregisterClassA("Recorder", module) == FALSE;
  const DWORD unregisterError = GetLastError();
  for (Case c : {Case{"no class", noClass, noClassError}, Case{"child without parent", orphan, orphanError},
                 Case{"post to a dead window", post, postError}, Case{"class with windows", unregister, unregisterError}}) {
    EXPECT_TRUE(c.ok) << c.name;
  }
  EXPECT_EQ(noClassError, DWORD(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(orphanError, DWORD(ERROR_TLW_WITH_WSCHILD));
  EXPECT_EQ(postError, DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(unregisterError, DWORD(ERROR_CLASS_HAS_WINDOWS));
}

TEST_F(StandinWindows, ManySmallInvalidationsMakeALargeRegion) {
  // Drops what creation left invalid, so the update region consists of the 70 rectangles alone.
  ValidateRect(top, nullptr);
  for (int i = 0; i < 70; ++i) {
    // Each rectangle is 3 wide and 2 high, and the next starts 5 to the right and 4 down. The gaps
    // keep them from merging: 0..3 by 0..2, then 5..8 by 4..6. The last, 345..348 by 276..278,
    // still lies within the 400 by 300 window.
    RECT r{i * 5, i * 4, i * 5 + 3, i * 4 + 2};
    InvalidateRect(top, &r, FALSE);
  }
  // `GetUpdateRgn` fills an existing region instead of making one, so an empty one is created
  // first and deleted at the end.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(top, region, FALSE), COMPLEXREGION);
  // With a null buffer the call returns the size needed: a 32-byte header and 16 bytes for each
  // rectangle, 1152 in all. That is more than the 1024 bytes offered next, which therefore yields
  // 0.
  EXPECT_EQ(GetRegionData(region, 0, nullptr), DWORD(32 + 70 * 16));
  char buffer[1024];
  EXPECT_EQ(GetRegionData(region, sizeof(buffer), reinterpret_cast<RGNDATA*>(buffer)), 0u) << "does not fit";
  RECT box;
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, 69 * 5 + 3);
  DeleteObject(region);
}

// A source bitmap whose every pixel says where it is, with alpha 0 (the window shows it opaque).
class NumberedSource {
 public:
  NumberedSource(int width, int height)
      : surface_(cairo_win32_surface_create_with_ddb(nullptr, CAIRO_FORMAT_ARGB32, width, height)) {
    // Cairo requires a flush before its pixels are touched directly and `cairo_surface_mark_dirty`
    // afterwards; otherwise pending drawing or cached contents could disagree with what is written
    // here.
    cairo_surface_flush(surface_);
    auto* rows = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height; ++y) {
      // The stride counts bytes and may exceed four times the width, so the row is found in bytes
      // and only then treated as 32-bit pixels.
      auto* line = reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(stride));
      for (int x = 0; x < width; ++x) line[x] = Numbered(x, y);
    }
    cairo_surface_mark_dirty(surface_);
  }
  ~NumberedSource() { cairo_surface_destroy(surface_); }
  NumberedSource(const NumberedSource&) = delete;
  NumberedSource& operator=(const NumberedSource&) = delete;
  // The column takes the low 12 bits and the row those above, so values are unique for widths up
  // to 4096. Below row 4096 the top byte, alpha, stays 0. Column 7 of row 2 gives 0x2007.
  static uint32_t Numbered(int x, int y) { return uint32_t(y) << 12 | uint32_t(x); }
  // The surface keeps ownership of the context, so it must not be used after this object is gone.
  HDC dc() const { return cairo_win32_surface_get_dc(surface_); }

 private:
  cairo_surface_t* surface_;
};

// Right and bottom are excluded, as in Windows: {10, 20, 30, 25} holds 20 by 5, or 100 pixels.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A blit lands where the source is, within the client area and, from a paint context, only in
// the update region; nothing else of the window changes, and only what lands is copied: the
// count of copied pixels follows the region, not the window or the size asked for.
TEST_F(StandinWindows, ABlitCopiesOnlyWhatLandsInTheWindowAndItsUpdateRegion) {
  struct Case {
    const char* name;
    bool paint;                    // a BeginPaint context, else the window's own
    std::vector<RECT> invalid;     // the update region for the paint
    int x, y, width, height, sourceX, sourceY;
  };
  // Pixels that land, in order: 100 (the second rectangle lies below the 80 source rows), 100 (10
  // by 10 before the source ends), 1750 (50 columns by the 35 rows below the window's top), 2000
  // (100 by 20), 200 (20 by 10), and 0 for the negative source point.
  const Case cases[] = {
      {"paint of two small rectangles, the whole window asked", true, {{10, 20, 30, 25}, {100, 100, 104, 110}},
       0, 0, 400, 300, 0, 0},
      {"paint where the source ends", true, {{110, 70, 140, 90}}, 0, 0, 400, 300, 0, 0},
      {"paint of a shifted source", true, {{0, 0, 400, 300}}, 30, -5, 50, 40, 7, 2},
      {"own context, source partly left of and below the window", false, {}, -20, 280, 400, 300, 0, 0},
      {"own context, offset into the source", false, {}, 5, 6, 400, 300, 100, 70},
      {"own context, a source point left of the bitmap", false, {}, 0, 0, 400, 300, -1, 0},
  };
  const int sourceWidth = 120, sourceHeight = 80;
  NumberedSource source(sourceWidth, sourceHeight);
  ASSERT_NE(source.dc(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindowExA(0, "Recorder", "w", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, module, nullptr);
    ASSERT_NE(window, nullptr);
    const standin::Pixels before = standin::ReadPixels(window);
    const uint64_t copiedBefore = standin::PixelsBlitted(window);
    // A new visible window may already be invalid; validating it first makes the update region
    // exactly the rectangles of the case.
    ValidateRect(window, nullptr);
    for (const RECT& r : c.invalid) InvalidateRect(window, &r, FALSE);
    PAINTSTRUCT paint{};
    HDC dc = c.paint ? BeginPaint(window, &paint) : GetDC(window);
    ASSERT_NE(dc, nullptr);
    // Success is expected even where nothing lands, as in the last case.
    EXPECT_TRUE(BitBlt(dc, c.x, c.y, c.width, c.height, source.dc(), c.sourceX, c.sourceY, SRCCOPY));
    if (c.paint) EndPaint(window, &paint);
    const standin::Pixels after = standin::ReadPixels(window);
    ASSERT_EQ(after.argb.size(), size_t(400 * 300));
    uint64_t landed = 0;
    int wrong = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        // Maps a window pixel back to its source pixel. In the shifted case, window pixel 30,0
        // comes from 30-30+7 = 7 and 0+5+2 = 7.
        const int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
        // A negative source origin rules out every pixel, rather than only the columns or rows
        // before the bitmap's edge.
        bool lands = c.sourceX >= 0 && c.sourceY >= 0 && x >= c.x && y >= c.y && x - c.x < c.width &&
                     y - c.y < c.height && sx < sourceWidth && sy < sourceHeight;
        if (c.paint) {
          bool invalid = false;
          for (const RECT& r : c.invalid) invalid = invalid || Inside(r, x, y);
          lands = lands && invalid;
        }
        const size_t i = size_t(y) * 400 + size_t(x);
        const uint32_t expected = lands ? NumberedSource::Numbered(sx, sy) | 0xFF000000u : before.argb[i];
        landed += lands ? 1 : 0;
        // `wrong` grows on each mismatch, but only the first three are printed, so a broken blit
        // does not flood the output.
        if (after.argb[i] != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(standin::PixelsBlitted(window) - copiedBefore, landed);
    DestroyWindow(window);
  }
  EXPECT_EQ(standin::PixelsBlitted(nullptr), 0u);
}

TEST_F(StandinWindows, InputConversions) {
  // Delivers what creation left waiting, then empties the list, so the sequence below starts with
  // the first press.
  standin::Pump(0);
  seen.clear();
  standin::InputEvent press{};
  press.kind = standin::InputEvent::Press;
  press.window = top;
  press.x = 10, press.y = 10;
  standin::InputEvent release = press;
  release.kind = standin::InputEvent::Release;
  // Pumping after each event keeps the order plain. The second press follows at the same point
  // with the clock not advanced, so it becomes LBUTTONDBLCLK in place of LBUTTONDOWN.
  for (const auto& e : {press, release, press, release}) {
    standin::Input(e);
    standin::Pump(0);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"SETCURSOR", "LBUTTONDOWN", "SETCURSOR", "LBUTTONUP", "SETCURSOR",
                                            "LBUTTONDBLCLK", "SETCURSOR", "LBUTTONUP"}));
  seen.clear();
  // The key event names no window; it goes to the one with the focus.
  SetFocus(top);
  standin::InputEvent key{};
  key.kind = standin::InputEvent::KeyDown;
  key.key = 'Q';
  standin::Input(key);
  standin::Pump(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"SETFOCUS", "KEYDOWN", "CHAR"}));
}

TEST_F(StandinWindows, UnscriptedPersonFailsAndScriptsAreLogged) {
  EXPECT_EQ(MessageBoxA(top, "Sure?", "t", MB_YESNO), 0);
  // A yes/no box has no OK button, so this answer does not fit it.
  standin::ScriptAnswer(standin::Script::MessageBox, IDOK);
  EXPECT_EQ(MessageBoxA(top, "Sure?", "t", MB_YESNO), 0) << "an answer the box cannot give is refused";
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 1, "Grey");
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, top, nullptr));
  standin::ScriptAnswer(standin::Script::Menu, 1);
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, top, nullptr)) << "a greyed item cannot be chosen";
  DestroyMenu(menu);
  // `ShellExecuteW` reports success with values above 32, so 31 is a failure.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(top, L"open", L"https://x", nullptr, nullptr, 1)), 31);
  // Failed requests are logged too: two message boxes, two menus and one shell call.
  EXPECT_EQ(standin::TakeLog().size(), 5u);
}

TEST_F(StandinWindows, LookupsAndVersion) {
  HMODULE user32 = LoadLibraryA("USER32.DLL");
  ASSERT_NE(user32, nullptr);
  // The step through `void (*)()` avoids the compiler's warning about casting between unlike
  // function types.
  auto dpi = reinterpret_cast<UINT (*)(HWND)>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
  ASSERT_NE(dpi, nullptr);
  standin::Set(standin::Setting::WindowDpi, 144, top);
  EXPECT_EQ(dpi(top), 144u);
  standin::Set(standin::Setting::D3DKMT, 0);
  EXPECT_EQ(GetProcAddress(LoadLibraryA("gdi32.dll"), "D3DKMTCloseAdapter"), nullptr);
  OSVERSIONINFOEXW v{};
  v.dwMajorVersion = 6;
  v.dwMinorVersion = 2;
  EXPECT_TRUE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, 0));
  // The same request for 6.2 that just passed must now fail, which shows that the check follows
  // the setting.
  standin::Set(standin::Setting::OsVersion, 601);
  EXPECT_FALSE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_OLD_WIN_VERSION));
}

// The CPU time the calling thread has used, in seconds.
double ThreadCpuSeconds() {
  // This clock covers the calling thread only and stands still while it sleeps, so both readings
  // of a difference must be taken on the thread being measured.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Only the thread of a tracked window takes its hover. Another thread waiting for its own
// timer sleeps through that hover while the window's thread is busy elsewhere, rather than
// looking again and again with the process lock held.
TEST_F(StandinWindows, AnotherThreadsDueHoverLeavesAWaitAsleep) {
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER, top, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  standin::AdvanceClock(1000);  // the hover is due at once
  constexpr int kTicks = 20;    // of 50 ms: about a second of waiting
  int ticks = 0;
  double cpuSeconds = 0;
  std::thread waiter([&] {
    // Without a window the timer belongs to this thread's queue, and the returned id, not the one
    // passed in, is what `KillTimer` needs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    const double before = ThreadCpuSeconds();
    MSG msg;
    while (ticks < kTicks && GetMessageA(&msg, nullptr, 0, 0) > 0) ticks += msg.message == WM_TIMER ? 1 : 0;
    cpuSeconds = ThreadCpuSeconds() - before;
    KillTimer(nullptr, timer);
  });
  // The join also makes `ticks` and `cpuSeconds`, written by the other thread, ready to read here.
  waiter.join();  // meanwhile this thread, the window's, retrieves nothing
  EXPECT_EQ(ticks, kTicks);
  // Twenty ticks of 50 ms take about a second; a thread that kept polling would use much of that
  // as CPU time.
  EXPECT_LT(cpuSeconds, 0.2) << "CPU time of a thread that waited about a second";
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, top, WM_MOUSEHOVER, WM_MOUSEHOVER, PM_REMOVE))
      << "the hover stays for the window's thread";
}

// A thread waiting for messages wakes for the hover of its own window once it is due.
TEST_F(StandinWindows, AWaitEndsWithTheHoverOfTheThreadsOwnWindow) {
  std::promise<DWORD> started;
  std::promise<UINT> taken;
  std::thread owner([&] {
    // Created on this thread because a window, and so its hover, belongs to the thread that
    // creates it.
    HWND own = CreateWindowExA(0, "Recorder", "own", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, module, nullptr);
    TRACKMOUSEEVENT track{sizeof(track), TME_HOVER, own, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    started.set_value(GetCurrentThreadId());
    // The range lets WM_QUIT through as well, which ends a wait that would never end.
    MSG msg{};
    // On WM_QUIT the call returns 0 but still fills `msg`, so the promise is always met and the
    // test fails on the value instead of hanging.
    GetMessageA(&msg, nullptr, WM_MOUSEHOVER, WM_MOUSEHOVER);
    taken.set_value(msg.message);
    DestroyWindow(own);
  });
  const DWORD ownerId = started.get_future().get();
  std::future<UINT> message = taken.get_future();
  // The id arrives only after the thread has made its window and thus its message queue, without
  // which a posted thread message would be lost.
  if (message.wait_for(std::chrono::seconds(10)) != std::future_status::ready) PostThreadMessageA(ownerId, WM_QUIT, 0, 0);
  EXPECT_EQ(message.get(), static_cast<UINT>(WM_MOUSEHOVER));
  owner.join();
}

}  // namespace
