// The Windows graphics object: the cairo back end plus the platform's fonts, the editor's
// child window and its messages, the display tick and the platform services (text entry,
// menus, dialogs, clipboard, cursor, tooltips, URLs, message boxes).
#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>

#include "graphics/IGfxCairo.h"
#include "platform/win32.h"

namespace plugfw {
namespace gfx {

class IGfxWin : public IGfxCairo {
 public:
  // A Windows font handle (deleted with it) and, for fonts made by name, the style name.
  class Font : public PlatformFont {
   public:
    Font(HFONT font, const char* styleName, bool system)
        : PlatformFont(system), mFont(font), mStyleName(styleName) {}
    ~Font() override {
      if (mFont) DeleteObject(mFont);
    }
    void* GetDescriptor() override { return mFont; }
    std::unique_ptr<IFontData> GetFontData() override;

   private:
    HFONT mFont;
    TextBuffer mStyleName;
  };

  // A font installed privately from memory; removed with it.
  class InstalledFont {
   public:
    explicit InstalledFont(HANDLE handle) : mHandle(handle) {}
    InstalledFont(const InstalledFont&) = delete;
    InstalledFont& operator=(const InstalledFont&) = delete;
    ~InstalledFont() {
      if (mHandle) RemoveFontMemResourceEx(mHandle);
    }
    HANDLE GetHandle() const { return mHandle; }

   private:
    HANDLE mHandle;
  };

  // A copy of a platform font's handle, kept for the platform text entry.
  class FontHandle {
   public:
    explicit FontHandle(HFONT font) : mFont(font) {}
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
    ~FontHandle() {
      if (mFont) DeleteObject(mFont);
    }
    HFONT Get() const { return mFont; }

   private:
    HFONT mFont;
  };

  IGfxWin(IGEditorDelegate& delegate, int width, int height, int fps = kDefaultFPS, float scale = 1.f);
  ~IGfxWin() override;

  PlatformFont* LoadPlatformFont(const char* fontID, const char* fileNameOrResID) override;
  PlatformFont* LoadPlatformFontFromData(const char* fontID, const void* data, int size) override;
  PlatformFont* LoadPlatformFontByName(const char* fontID, const char* faceName, int style) override;
  void CachePlatformFont(const char* fontID, PlatformFont& font) override;
  // A logical font whose face Windows reports under exactly the requested name, or null.
  static HFONT CreateWinFont(const char* faceName, int weight, bool italic, bool underline, int quality,
                             bool checkInstalled);

  void SetPlatformModule(void* module) override { mModule = module; }
  void* GetPlatformModule() override { return mModule; }

  static ResourceCache<InstalledFont>& InstalledFontCache();
  static ResourceCache<FontHandle>& FontHandleCache();

  // ---- The window (IGfxWin.cpp) ----
  enum class TextEntryState : int32_t { Idle = 0, Focused = 1, Drawn = 2, Cancel = 3, Commit = 4 };
  static constexpr const char* kWindowClassName = "IPluginWndClass";
  static constexpr UINT kVBlankMessage = WM_USER + 1;
  static constexpr UINT_PTR kTimerID = 2;

  void* OpenWindow(void* parentWindow) override;
  void CloseWindow() override;
  void* GetWindow() override { return mWindow; }
  bool WindowIsOpen() override { return mWindow != nullptr; }
  const char* GetPlatformName() const override { return "win32"; }
  float GetPlatformWindowScale() const override { return GetScreenScale(); }
  bool PlatformSupportsMultiTouch() const override;
  void PlatformResize(bool parentHasResized) override;
  void GetMouseLocation(float& x, float& y) const override;
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // A function of a system library found by name, or null.
  template <typename T>
  static T LookUpFunction(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }
  // The integer screen scale of a window from its DPI (1 without GetDpiForWindow).
  static int GetWindowDpiScale(HWND window);
  // The number of open editor windows of the process.
  static int WindowClassUseCount();

  // ---- The display tick (IGfxWinTick.cpp) ----
  void OnDisplayTimer(int32_t tick);
  bool InVBlankMode() const { return mVBlankMode; }
  // The period of the window timer at the frame rate.
  static UINT TimerPeriod(int fps);
  // Hands each served tick to the function (tests and benchmarks watch the tick).
  using TickHook = std::function<void(int32_t tick, bool drew)>;
  void SetTickHook(TickHook hook) { mTickHook = std::move(hook); }
  // The number of ticks the vertical-blank thread has posted.
  int32_t VBlankTickCount() const { return mVBlank ? mVBlank->counter.load() : 0; }
  // Counts one more tick and posts it to the window the vertical-blank thread serves, as the
  // thread does for each of its ticks; nothing while no thread serves a window.
  void PostVBlankTick();

  // ---- Platform services (IGfxWinServices.cpp) ----
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  ECursorShape SetMouseCursor(ECursorShape cursorType = kArrowCursor) override;
  void ForceEndUserEdit() override { mEntryState = TextEntryState::Cancel; }
  bool GetTextFromClipboard(TextBuffer& text) override;
  bool SetTextInClipboard(const char* text) override;
  void UpdateTooltips() override;
  int ShowMessageBox(const char* text, const char* caption, int buttons,
                     IMsgBoxCompletionHandlerFunc completion = nullptr) override;
  void PromptForFile(TextBuffer& fileName, TextBuffer& path, int action, const char* extensions) override;
  void PromptForDirectory(TextBuffer& path) override;
  bool PromptForColor(IColor& color, const char* title, IColorPickerHandlerFunc completion = nullptr) override;
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmText = nullptr,
               const char* errorText = nullptr) override;
  bool RevealPathInExplorer(const char* path, bool select) override;
  void CreatePlatformTextEntry(int paramIdx, const ITextStyle& text, const IRect& bounds, int length,
                               const char* str) override;
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRect& bounds, bool& isAsync) override;
  static LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void DestroyEditWindow();
  static HMENU BuildMenu(IPopupMenu& menu, int& nextID);
  static IPopupMenu* FindMenuById(int id, int& itemIndex, int& offset, IPopupMenu& menu);
  void ShowTooltip(const char* text);
  void HideTooltip();
  HWND GetEntryWindow() const { return mEntryWindow; }
  TextEntryState GetEntryState() const { return mEntryState; }
  bool IsCursorLocked() const { return mCursorLocked; }
  // Shows the tooltip of the control the tooltip window tracks (an empty text when it has
  // none), as a hover over it does.
  void ShowHoveredControlTooltip();
  // The editor window's title; nothing without a window.
  void SetWindowTitle(const char* title);
  // For a mouse message, notes whether the input came from a pen or touch (which unlocks the
  // cursor); true unless it did.
  bool IsMouseMessageFromMouse(UINT message);
  // The editor window's screen rectangle less 6 pixels on the right and 23 at the bottom;
  // empty without a window.
  RECT GetReducedWindowRect() const;
  // The host's top-level window: the top of the parent window's chain, or else the first
  // top-level window of this process with the class name found before; null when unknown.
  HWND FindMainWindow();

 protected:
  void PresentFrame(void* surfaceContext, int width, int height) override;

 private:
  // What the vertical-blank thread reads and writes: owned jointly by the thread and this
  // object, so a thread that outlives the stop wait never reads freed memory.
  struct VBlankShared {
    std::atomic<bool> stop{false};
    std::atomic<int32_t> counter{0};
    std::atomic<HWND> window{nullptr};
  };

  void InitWindowState();
  void CloseForDestruction();
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate(HWND window);
  void OnPaint();
  LRESULT OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnTouch(WPARAM wParam, LPARAM lParam);
  void OnDropFiles(WPARAM wParam);
  LRESULT OnColorEdit(WPARAM wParam);
  IMouseInfo GetMouseInfo(LPARAM lParam, WPARAM wParam);
  bool IsPenInput(UINT message);
  void StartDisplayTick(HWND window);
  void StopDisplayTick();
  void StartVBlankThread(HWND window);
  void StopVBlankThread();
  static DWORD WINAPI VBlankThreadEntry(LPVOID shared);
  static void VBlankThreadProc(VBlankShared& shared);
  static void PostVBlankTick(VBlankShared& shared);
  void ApplyEntryState();
  RECT ToPixels(const IRect& r) const;
  void DestroyTooltipWindow();

  void* mModule = nullptr;
  HWND mWindow = nullptr;
  HWND mEntryWindow = nullptr;
  HWND mTooltipWindow = nullptr;
  HWND mParentWindow = nullptr;
  HWND mMainWindow = nullptr;
  WNDPROC mEntryProc = nullptr;
  HFONT mEntryFont = nullptr;
  DWORD mProcessID = 0;
  HANDLE mVBlankThread = nullptr;
  std::shared_ptr<VBlankShared> mVBlank;
  int32_t mSkipUntilTick = 0;
  bool mVBlankMode = false;
  bool mShrinking = false;
  IParam* mEntryParam = nullptr;
  ITextStyle mEntryStyle{14.f, ColorBlack, "Roboto-Regular", kAlignCenter, kVAlignMiddle, 0.f, ColorWhite, ColorBlack};
  IRect mEntryBounds;
  TextEntryState mEntryState = TextEntryState::Idle;
  bool mTooltipShown = false;
  float mHiddenCursorX = 0.f, mHiddenCursorY = 0.f;
  int mTooltipControl = -1;
  TextBuffer mMainWindowClass;
  float mLastMouseX = 0.f, mLastMouseY = 0.f;
  bool mCursorLocked = false;
  bool mPenInput = false;
  std::unordered_map<int64_t, IMouseInfo> mTouchMap;
  TickHook mTickHook;
};

}  // namespace gfx
}  // namespace plugfw
