#include "graphics/IGEditorDelegate.h"

#include <cmath>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// The editor-size record as it is stored, in native byte order.
struct EditorStateRecord {
  int32_t width;
  int32_t height;
  float scale;
};
static_assert(sizeof(EditorStateRecord) == IGEditorDelegate::kEditorStateSize,
              "editor-size record is 12 bytes");

bool RecordIsEmpty(const EditorStateRecord& record) {
  return record.width == 0 || record.height == 0 || record.scale == 0.f;
}

bool RecordIsSound(const EditorStateRecord& record) {
  return record.width > 0 && record.height > 0 &&
         record.width <= IGEditorDelegate::kMaxEditorStateSize &&
         record.height <= IGEditorDelegate::kMaxEditorStateSize && std::isfinite(record.scale) &&
         record.scale > 0.f;
}

}  // namespace

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() {
  IGfx* graphics = mGraphics;
  mGraphics = nullptr;
  if (graphics) {
    // The plug-in parts of this object are gone: presses still held cannot be reported.
    graphics->AbandonOpenGestures();
    delete graphics;
  }
  mLayoutFunc = nullptr;
  mMakeGraphicsFunc = nullptr;
}

IGfx* IGEditorDelegate::CreateGraphics() {
  if (!mMakeGraphicsFunc) return nullptr;
  return mMakeGraphicsFunc();
}

void IGEditorDelegate::LayoutUI(IGfx* graphics) {
  if (mLayoutFunc) mLayoutFunc(graphics);
}

void* IGEditorDelegate::OpenWindow(void* parentWindow) {
  // Entered from inside a close, the old graphics is still held: it is closed below once
  // the running close has finished with it; here only a fresh object is refused.
  if (mClosing) return nullptr;
  if (mGraphics) CloseWindow();
  IGfx* graphics = CreateGraphics();
  delete mGraphics;  // an object the make-graphics function stored itself
  mGraphics = graphics;
  if (!mGraphics) return nullptr;
  if (mSizeRemembered) {
    mGraphics->Resize(mRememberedWidth, mRememberedHeight, mRememberedScale, true);
  }
  return mGraphics->OpenWindow(parentWindow);
}

void IGEditorDelegate::CloseWindow() {
  if (mClosing) return;
  mClosing = true;
  OnUIClose();
  CloseGraphics();
  mClosing = false;
}

void IGEditorDelegate::CloseGraphics() {
  IGfx* graphics = mGraphics;
  if (!graphics) return;
  mSizeRemembered = true;
  mRememberedWidth = graphics->Width();
  mRememberedHeight = graphics->Height();
  mRememberedScale = graphics->GetDrawScale();
  graphics->CloseWindow();
  mGraphics = nullptr;
  delete graphics;
}

void IGEditorDelegate::UpdateRememberedSize(int width, int height, float scale) {
  if (!mSizeRemembered) return;
  const EditorStateRecord record{width, height, scale};
  if (!RecordIsSound(record)) return;
  mRememberedWidth = width;
  mRememberedHeight = height;
  mRememberedScale = scale;
}

bool IGEditorDelegate::OnKeyDown(const IKeyPress& key) { return ForwardKey(key, false); }

bool IGEditorDelegate::OnKeyUp(const IKeyPress& key) { return ForwardKey(key, true); }

bool IGEditorDelegate::ForwardKey(const IKeyPress& key, bool isRelease) {
  if (!mWindowOpened || !mGraphics) return false;
  float x = 0.f;
  float y = 0.f;
  mGraphics->GetMouseLocation(x, y);
  return isRelease ? mGraphics->OnKeyUp(x, y, key) : mGraphics->OnKeyDown(x, y, key);
}

void IGEditorDelegate::PushControlValueToEditor(int ctrlTag, double normalizedValue) {
  if (!mGraphics) return;
  if (IControl* control = mGraphics->GetControlWithTag(ctrlTag)) {
    control->SetValueFromPlugin(normalizedValue, 0);
  }
}

void IGEditorDelegate::PushControlMessageToEditor(int ctrlTag, int msgTag, int dataSize,
                                                  const void* data) {
  if (!mGraphics) return;
  if (IControl* control = mGraphics->GetControlWithTag(ctrlTag)) {
    control->OnMessageFromPlugin(msgTag, dataSize, data);
  }
}

void IGEditorDelegate::PushMidiToEditor(const MidiMessage& message) {
  if (mGraphics) {
    mGraphics->ForOrdinaryControls([&](IControl& control) {
      if (control.GetWantsMidi()) control.OnMidi(message);
    });
  }
  IEditorDelegate::PushMidiToEditor(message);
}

void IGEditorDelegate::PushParamValueToEditor(int paramIdx, double value, bool normalized) {
  if (mGraphics) {
    const IParam* param = GetParam(paramIdx);
    if (param && !normalized) value = param->ToNormalized(value);
    mGraphics->ForOrdinaryControls([&](IControl& control) {
      for (int valIdx = 0; valIdx < control.NVals(); ++valIdx) {
        if (control.GetParamIdx(valIdx) == paramIdx) control.SetValueFromPlugin(value, valIdx);
      }
    });
  }
  OnParamChangeInEditor(paramIdx, kParamChangeEditorDelegate);
}

bool IGEditorDelegate::SerializeEditorState(StateChunk& chunk) const {
  EditorStateRecord record{mRememberedWidth, mRememberedHeight, mRememberedScale};
  if (mGraphics) {
    record = {mGraphics->Width(), mGraphics->Height(), mGraphics->GetDrawScale()};
  }
  return chunk.PutBytes(&record, kEditorStateSize) > 0;
}

// A short record, or one whose values no editor can have (negative or huge sizes, a scale
// that is not a positive number), is refused with -1 and changes nothing. A record with a
// zero field (what a never-opened editor writes) is read but changes nothing either.
int IGEditorDelegate::UnserializeEditorState(const StateChunk& chunk, int startPos) {
  EditorStateRecord record{};
  int pos = chunk.Get(&record.width, startPos);
  pos = pos < 0 ? -1 : chunk.Get(&record.height, pos);
  pos = pos < 0 ? -1 : chunk.Get(&record.scale, pos);
  if (pos < 0) return -1;
  if (RecordIsEmpty(record)) return pos;
  if (!RecordIsSound(record)) return -1;
  if (mWindowOpened && mGraphics) {
    mGraphics->Resize(record.width, record.height, record.scale, true);
    return pos;
  }
  mRememberedWidth = record.width;
  mRememberedHeight = record.height;
  mRememberedScale = record.scale;
  return pos;
}

void IGEditorDelegate::SetScreenScale(float scale) {
  if (mWindowOpened && mGraphics) mGraphics->SetScreenScale(scale);
}

bool IGEditorDelegate::PopupHostContextMenu(IPopupMenu&, IControl*, int, float, float) {
  return false;
}

}  // namespace gfx
}  // namespace plugfw
