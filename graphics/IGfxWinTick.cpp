// The display tick: a vertical-blank thread (Windows 8 and later) or a window timer drives
// drawing; each tick applies a pending end of the native text entry, follows the window's
// DPI, invalidates the dirty rectangles and paints them at once.
#include <thread>

#include "framework/TextConversion.h"
#include "graphics/IGfxWin.h"

namespace plugfw {
namespace gfx {
namespace {

// Roughly 60 ticks a second while no vertical blank can be waited for.
constexpr DWORD kFallbackSleepMs = 16;
constexpr DWORD kStopWaitMs = 10000;
constexpr DWORD kReopenDelayMs = 1000;
// Counted in UTF-16 units with the terminating zero, so at most 2047 units of typed text are taken
// over.
constexpr int kEntryTextUnits = 2048;

// The records of the gdi32 vertical-blank functions, in their published layouts.
struct OpenAdapterFromHdcRecord {
  // The caller sets only this field; the open call fills in the others.
  HDC hDc;
  UINT hAdapter;
  struct {
    DWORD LowPart;
    LONG HighPart;
  } AdapterLuid;
  UINT VidPnSourceId;
};
struct WaitForVerticalBlankEventRecord {
  UINT hAdapter;
  UINT hDevice;
  UINT VidPnSourceId;
};
struct CloseAdapterRecord {
  UINT hAdapter;
};
using OpenAdapterFunc = LONG(WINAPI*)(OpenAdapterFromHdcRecord*);
using WaitFunc = LONG(WINAPI*)(const WaitForVerticalBlankEventRecord*);
using CloseAdapterFunc = LONG(WINAPI*)(const CloseAdapterRecord*);

}  // namespace

UINT IGfxWin::TimerPeriod(int fps) {
  // Zero or negative rates fall through to the 15 ms floor. 60 fps gives 16, which becomes 15; 50
  // fps stays at 20 and 30 fps at 33.
  const UINT period = fps > 0 ? UINT(1000 / fps) : 0;
  return period < 20 ? 15 : period;
}

void IGfxWin::StartDisplayTick(HWND window) {
  if (mVBlankMode) {
    StartVBlankThread(window);
  } else {
    SetTimer(window, kTimerID, TimerPeriod(FPS()), nullptr);
  }
}

void IGfxWin::StopDisplayTick() {
  if (mVBlankMode) {
    StopVBlankThread();
  } else if (mWindow) {
    KillTimer(mWindow, kTimerID);
  }
}

void IGfxWin::StartVBlankThread(HWND window) {
  if (mVBlankThread) return;
  mVBlank = std::make_shared<VBlankShared>();
  mVBlank->window = window;
  // The thread owns its own reference to what it reads.
  auto* threadShare = new std::shared_ptr<VBlankShared>(mVBlank);
  mVBlankThread = CreateThread(nullptr, 0, VBlankThreadEntry, threadShare, 0, nullptr);
  if (!mVBlankThread) delete threadShare;
}

void IGfxWin::StopVBlankThread() {
  if (!mVBlankThread) return;
  mVBlank->stop = true;
  // The flag is read only between waits, so the thread needs up to one more period to end.
  WaitForSingleObject(mVBlankThread, kStopWaitMs);
  // A thread that has not ended keeps its share of the state and finds the stop flag set.
  CloseHandle(mVBlankThread);
  mVBlankThread = nullptr;
  // From here on PostVBlankTick returns early and no longer counts or posts.
  mVBlank->window = nullptr;
}

DWORD WINAPI IGfxWin::VBlankThreadEntry(LPVOID shared) {
  std::unique_ptr<std::shared_ptr<VBlankShared>> share(static_cast<std::shared_ptr<VBlankShared>*>(shared));
  VBlankThreadProc(**share);
  return 0;
}

void IGfxWin::PostVBlankTick() {
  if (mVBlank) PostVBlankTick(*mVBlank);
}

void IGfxWin::PostVBlankTick(VBlankShared& shared) {
  HWND window = shared.window.load();
  if (!window) return;
  // Counting before posting gives the newest message the counter's own value, which OnDisplayTimer
  // relies on to recognise outdated ones.
  const int32_t tick = ++shared.counter;
  PostMessageA(window, kVBlankMessage, WPARAM(tick), 0);
}

void IGfxWin::VBlankThreadProc(VBlankShared& shared) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  // The thread posts through the shared state only: it never touches the graphics object.
  auto post = [&shared] { PostVBlankTick(shared); };
  HMODULE gdi32 = LoadLibraryA("gdi32.dll");
  auto open = gdi32 ? LookUpFunction<OpenAdapterFunc>(gdi32, "D3DKMTOpenAdapterFromHdc") : nullptr;
  auto close = gdi32 ? LookUpFunction<CloseAdapterFunc>(gdi32, "D3DKMTCloseAdapter") : nullptr;
  auto wait = gdi32 ? LookUpFunction<WaitFunc>(gdi32, "D3DKMTWaitForVerticalBlankEvent") : nullptr;
  // Without all three functions the ticks are paced by sleeping alone until the stop flag is set.
  if (!open || !close || !wait) {
    while (!shared.stop) {
      Sleep(kFallbackSleepMs);
      post();
    }
    if (gdi32) FreeLibrary(gdi32);
    return;
  }
  WaitForVerticalBlankEventRecord waitRecord{};
  bool adapterOpen = false;
  DWORD failedOpenTime = 0;
  while (!shared.stop) {
    if (!adapterOpen) {
      // After a failed open, ticks go on by sleeping and the next try comes about a second later.
      // With a failure at 49500, a clock of 50000 still waits (49500 >= 49000) and 50501 tries
      // again. Zero means no failure is pending.
      if (failedOpenTime != 0 && failedOpenTime >= GetTickCount() - kReopenDelayMs) {
        Sleep(kFallbackSleepMs);
        post();
        continue;
      }
      HWND window = shared.window.load();
      HDC dc = GetDC(window);
      OpenAdapterFromHdcRecord openRecord{};
      openRecord.hDc = dc;
      // These calls return zero on success.
      if (!dc || open(&openRecord) != 0) {
        failedOpenTime = GetTickCount();
        if (dc) ReleaseDC(window, dc);
        Sleep(kFallbackSleepMs);
        post();
        continue;
      }
      waitRecord.hAdapter = openRecord.hAdapter;
      waitRecord.hDevice = 0;
      waitRecord.VidPnSourceId = openRecord.VidPnSourceId;
      failedOpenTime = 0;
      adapterOpen = true;
      // The device context only serves to find the adapter, so it is not held during the waits.
      ReleaseDC(window, dc);
    }
    // A failed wait gives the adapter up, and the next pass opens it anew without the one-second
    // delay, as no open has failed. The tick is still posted, after the sleep.
    if (wait(&waitRecord) != 0) {
      CloseAdapterRecord closeRecord{waitRecord.hAdapter};
      close(&closeRecord);
      adapterOpen = false;
      Sleep(kFallbackSleepMs);
    }
    post();
  }
  if (adapterOpen) {
    CloseAdapterRecord closeRecord{waitRecord.hAdapter};
    close(&closeRecord);
  }
  FreeLibrary(gdi32);
}

void IGfxWin::ApplyEntryState() {
  switch (mEntryState) {
    case TextEntryState::Cancel:
      DestroyEditWindow();
      break;
    case TextEntryState::Commit: {
      wchar_t text[kEntryTextUnits] = {};
      // The text must be read before DestroyEditWindow removes the window that holds it.
      SendMessageW(mEntryWindow, WM_GETTEXT, kEntryTextUnits, reinterpret_cast<LPARAM>(text));
      TextBuffer utf8;
      WideToUtf8(utf8, text);
      SetControlValueAfterTextEdit(utf8.Get());
      DestroyEditWindow();
      break;
    }
    default:
      break;
  }
  // Resetting the state makes a cancel or commit take effect once.
  mEntryState = TextEntryState::Idle;
}

void IGfxWin::OnDisplayTimer(int32_t tick) {
  if (mVBlankMode) {
    const int32_t counter = mVBlank ? mVBlank->counter.load() : 0;
    // While the counter has not reached the mark set after a slow frame, messages are dropped
    // unseen.
    if (mSkipUntilTick != 0 && mSkipUntilTick > counter) return;
    mSkipUntilTick = 0;
    // Only the newest tick is handled: with the counter at 7, messages 5 and 6 return here and 7
    // goes on.
    if (tick != counter) return;
  }
  // The Drawn state also lands here, so the tick after a frame painted with the entry open just
  // returns the state to Idle.
  if (mEntryWindow && mEntryState != TextEntryState::Idle) {
    ApplyEntryState();
    if (mTickHook) mTickHook(tick, false);
    return;
  }
  if (!mWindow) return;
  const int scale = GetWindowDpiScale(mWindow);
  if (float(scale) != GetScreenScale()) SetScreenScale(float(scale));
  IRectList rects;
  if (!IsDirty(rects)) {
    if (mTickHook) mTickHook(tick, false);
    return;
  }
  // The rectangles are already collected. Cleaning before the paint keeps a control that turns
  // dirty while drawing for the next tick.
  ForAllControls([](IControl& control) { control.SetClean(); });
  for (int i = 0; i < rects.Size(); ++i) {
    const RECT r = ToPixels(rects.Get(i));
    InvalidateRect(mWindow, &r, FALSE);
  }
  if (mEntryWindow) {
    const RECT entry = ToPixels(mEntryBounds);
    // Taking the entry's rectangle out of the update region keeps the frame from being painted
    // over the native edit window.
    ValidateRect(mWindow, &entry);
    UpdateWindow(mWindow);
    mEntryState = TextEntryState::Drawn;
  } else {
    UpdateWindow(mWindow);
    // Ticks that queued up while this frame was drawn are dropped.
    const int32_t counter = mVBlank ? mVBlank->counter.load() : 0;
    // If tick 10 was drawn while the counter ran to 13, the mark is 14: messages 11 to 13 are
    // dropped and drawing resumes with tick 14.
    if (mVBlankMode && counter > tick) mSkipUntilTick = counter + 1;
  }
  if (mTickHook) mTickHook(tick, true);
}

}  // namespace gfx
}  // namespace plugfw
