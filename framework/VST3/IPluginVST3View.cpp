/*
 * Shows the plug-in's editor inside a window the host supplies and passes the host's key, size and
 * scale calls on to the plug-in. attached() takes the editor, and removed() or destruction gives
 * it back. mHoldsEditor ties these together: once EditorTaken() clears it, this view no longer
 * closes or scales the editor or sends it keys. Calls that act on the plug-in open a VST3HostCall
 * and turn exceptions into a result code, while the plain queries read the plug-in directly.
 */
#include "framework/VST3/IPluginVST3View.h"

#include <cmath>
#include <cstring>

#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "platform/win32.h"

namespace plugfw {

using namespace Steinberg;

namespace {

constexpr const char* kPlatformTypeHWND = "HWND";
// The host that routes keys itself ("reaper").
constexpr HostId kHostReaperId = 1;
// The VST3 key code of the space bar; the one key a host that routes keys itself passes on.
constexpr int kVST3KeySpace = 7;
constexpr int kVirtualKeySpace = 32;
constexpr int kFirstVirtualCharacterCode = 128;
constexpr int kVirtualCharacterOffset = 80;

// Windows virtual keys of the VST3 key codes 1 to 56.
constexpr int kVirtualKeys[] = {
    8,   9,   12,  13,  19,  27,  32,  34,  35,  36,  37,  38,  39,  40,  33,  34,  41,  42,  13,
    44,  45,  46,  47,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
    111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 144, 145, 16,  17,  18};
constexpr int kNumMappedKeys = static_cast<int>(sizeof(kVirtualKeys) / sizeof(kVirtualKeys[0]));

bool IsHWND(FIDString type) { return type && std::strcmp(type, kPlatformTypeHWND) == 0; }

// The bits combine: modifiers of 5 set shift and control and leave alt off. Bits above these three
// are dropped.
void SetModifiers(IKeyPress& key, int16 modifiers) {
  key.shift = (modifiers & 1) != 0;
  key.alt = (modifiers & 2) != 0;
  key.control = (modifiers & 4) != 0;
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

int MapVST3KeyCodeToVirtualKey(int keyCode, char character) {
  if (keyCode == 0 || keyCode == 57) {
    const HKL layout = GetKeyboardLayout(GetCurrentThreadId());
    // VkKeyScanExA returns -1 when the layout has no key for the character; the cast to short
    // keeps that negative.
    return static_cast<int>(static_cast<short>(VkKeyScanExA(character, layout)));
  }
  if (keyCode >= 1 && keyCode <= kNumMappedKeys) return kVirtualKeys[keyCode - 1];
  // Code 128 becomes 48, the virtual key of '0', and 145 becomes 65, that of 'A'.
  if (keyCode >= kFirstVirtualCharacterCode) return keyCode - kVirtualCharacterOffset;
  return 0;
}

IKeyPress MakeKeyPressFromVST3Key(char16 character, int16 keyCode, int16 modifiers) {
  int code = static_cast<int>(static_cast<uint16>(character));
  // Without a character, the text is derived from the key code: 145 gives 65, so the text is "A",
  // and 7 gives a space. Other codes leave the text empty, and the key press carries only its
  // virtual key.
  if (code == 0) {
    const int lowByte = keyCode & 0xFF;
    if (lowByte >= kFirstVirtualCharacterCode) {
      code = lowByte - kVirtualCharacterOffset;
    } else if (lowByte == kVST3KeySpace) {
      code = kVirtualKeySpace;
    }
  }
  // Only a character that is one byte of UTF-8 is kept as text.
  char text[2] = {};
  if (code > 0 && code < 0x80) text[0] = static_cast<char>(code);
  IKeyPress key(text, MapVST3KeyCodeToVirtualKey(keyCode, text[0]));
  SetModifiers(key, modifiers);
  return key;
}

// ---- The view ----

IPluginVST3View<IPluginVST3>::IPluginVST3View(IPluginVST3& plugin) : mPlugin(plugin) {
  // Paired with the release() in the destructor, so the plug-in outlives its view.
  mPlugin.addRef();
}

IPluginVST3View<IPluginVST3>::~IPluginVST3View() {
  {
    // The inner block ends this call before release() below, which may drop the last reference to
    // the plug-in the call was built on.
    VST3HostCall call(mPlugin);
    // A host that releases the view while it is attached: the editor goes with it.
    if (mHoldsEditor) CloseEditor();
    mPlugin.ForgetView(this);
  }
  mPlugin.release();
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::isPlatformTypeSupported(FIDString type) {
  if (!mPlugin.HasUI()) return kResultFalse;
  return IsHWND(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::attached(void* parent, FIDString type) try {
  VST3HostCall call(mPlugin);
  if (!mPlugin.HasUI() || !IsHWND(type) || !parent) return kResultFalse;
  // Attached twice without a removal: the editor stays where it is.
  if (mHoldsEditor || systemWindow) return kResultFalse;
  mPlugin.TakeEditor(this);
  // Set before the window opens, so that the handler below knows there is an editor to close if
  // OpenWindow raises.
  mHoldsEditor = true;
  systemWindow = parent;
#if defined(__linux__)
  mPlugin.SetViewFrame(plugFrame);
#endif
  if (mPlugin.OpenWindow(parent)) return kResultOk;
  // No editor could be made: nothing is attached.
  CloseEditor();
  systemWindow = nullptr;
  return kResultFalse;
} catch (...) {
  // What raised while the editor opened leaves no editor attached.
  const tresult result = VST3HostEntryResult();
  if (mHoldsEditor) {
    // The locals of a function try block are gone when its handler runs, so the call opened above
    // no longer covers this cleanup.
    VST3ContainHostCall(false, [&] {
      CloseEditor();
      return true;
    });
  }
  systemWindow = nullptr;
  return result;
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::removed() try {
  VST3HostCall call(mPlugin);
  // If the editor was taken from this view in the meantime, only the parent window is forgotten
  // and the editor is left alone.
  if (mPlugin.HasUI() && mHoldsEditor) CloseEditor();
  systemWindow = nullptr;
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

void IPluginVST3View<IPluginVST3>::CloseEditor() {
  // Cleared first, so that a close that raises partway is not tried again by removed() or the
  // destructor.
  mHoldsEditor = false;
  mPlugin.CloseWindow();
  mPlugin.GiveUpEditor(this);
#if defined(__linux__)
  mPlugin.SetViewFrame(nullptr);
#endif
}

void IPluginVST3View<IPluginVST3>::EditorTaken() { mHoldsEditor = false; }

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::onKeyDown(char16 key, int16 keyCode,
                                                           int16 modifiers) {
  return ForwardKey(key, keyCode, modifiers, false);
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::onKeyUp(char16 key, int16 keyCode,
                                                         int16 modifiers) {
  return ForwardKey(key, keyCode, modifiers, true);
}

tresult IPluginVST3View<IPluginVST3>::ForwardKey(char16 character, int16 keyCode, int16 modifiers,
                                                 bool isRelease) try {
  VST3HostCall call(mPlugin);
  IKeyPress key;
  if (mPlugin.GetHostId() == kHostReaperId) {
    // Such a host gets every other key back as not handled. The space is built from constants, so
    // the character it sent plays no part.
    if (keyCode != kVST3KeySpace) return kResultFalse;
    key = IKeyPress(" ", kVirtualKeySpace);
    SetModifiers(key, modifiers);
  } else {
    key = MakeKeyPressFromVST3Key(character, keyCode, modifiers);
  }
  if (!mHoldsEditor) return kResultFalse;
  const bool handled = isRelease ? mPlugin.OnKeyUp(key) : mPlugin.OnKeyDown(key);
  // kResultFalse tells the host that the key was not used, which leaves it free to act on the key
  // itself.
  return handled ? kResultOk : kResultFalse;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::getSize(ViewRect* size) {
  if (!mPlugin.HasUI()) return kResultFalse;
  if (!size) return kInvalidArgument;
  *size = ViewRect(0, 0, mPlugin.GetEditorWidth(), mPlugin.GetEditorHeight());
  return kResultOk;
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::onSize(ViewRect* newSize) try {
  VST3HostCall call(mPlugin);
  if (newSize) {
    rect = *newSize;
    mPlugin.OnParentWindowResize(newSize->getWidth(), newSize->getHeight());
  }
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::setFrame(IPlugFrame* frame) try {
  VST3HostCall call(mPlugin);
  plugFrame = frame;
#if defined(__linux__)
  if (mHoldsEditor) mPlugin.SetViewFrame(frame);
#endif
  return kResultTrue;
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::canResize() {
  return mPlugin.HasUI() && mPlugin.HostMayResize() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::checkSizeConstraint(ViewRect* size) {
  if (!size) return kInvalidArgument;
  const int width = size->getWidth();
  const int height = size->getHeight();
  const bool widthFits = width >= mPlugin.GetMinWidth() && width <= mPlugin.GetMaxWidth();
  const bool heightFits = height >= mPlugin.GetMinHeight() && height <= mPlugin.GetMaxHeight();
  if (widthFits && heightFits) return kResultTrue;
  // The left and top edges stay put and only the far edges move. With widths limited to 400..800,
  // a rect from 10 to 910 is 900 wide and gets its right edge at 810. A dimension already within
  // its limits keeps its value.
  size->right = size->left + Clamp(width, mPlugin.GetMinWidth(), mPlugin.GetMaxWidth());
  size->bottom = size->top + Clamp(height, mPlugin.GetMinHeight(), mPlugin.GetMaxHeight());
  return kResultTrue;
}

tresult PLUGIN_API IPluginVST3View<IPluginVST3>::setContentScaleFactor(ScaleFactor factor) try {
  VST3HostCall call(mPlugin);
  // NaN fails the comparison with 0, so it needs the separate finite check to be refused.
  if (!std::isfinite(factor) || factor <= 0.f) return kInvalidArgument;
  if (mHoldsEditor) mPlugin.SetScreenScale(factor);
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

}  // namespace plugfw
