#include "graphics/IGEditorDelegate.h"

#include <cstring>

#include "framework/IParam.h"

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

}  // namespace

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

// The graphics object is always null while no back end can make one.
IGEditorDelegate::~IGEditorDelegate() = default;

IGfx* IGEditorDelegate::CreateGraphics() {
  if (!mMakeGraphicsFunc) return nullptr;
  return mMakeGraphicsFunc();
}

void IGEditorDelegate::LayoutUI(IGfx* graphics) {
  if (mLayoutFunc) mLayoutFunc(graphics);
}

void* IGEditorDelegate::OpenWindow(void*) {
  if (mGraphics) CloseWindow();
  // No back end exists to open a window on, so nothing a make-graphics function could
  // return is kept and the editor stays closed.
  CreateGraphics();
  return nullptr;
}

void IGEditorDelegate::CloseWindow() {
  if (mClosing) return;
  mClosing = true;
  OnUIClose();
  mClosing = false;
}

bool IGEditorDelegate::OnKeyDown(const IKeyPress&) {
  // Keys reach the editor only once its window has opened with a graphics object.
  return false;
}

bool IGEditorDelegate::OnKeyUp(const IKeyPress&) { return false; }

void IGEditorDelegate::PushControlValueToEditor(int, double) {
  // No graphics object, so no control carries the tag.
}

void IGEditorDelegate::PushControlMessageToEditor(int, int, int, const void*) {
  // No graphics object, so no control carries the tag.
}

void IGEditorDelegate::PushMidiToEditor(const MidiMessage& message) {
  IEditorDelegate::PushMidiToEditor(message);
}

void IGEditorDelegate::PushParamValueToEditor(int paramIdx, double value, bool normalized) {
  const IParam* param = GetParam(paramIdx);
  if (param && !normalized) value = param->ToNormalized(value);
  // The controls bound to the parameter would take `value` here; none exist yet.
  static_cast<void>(value);
  OnParamChangeInEditor(paramIdx, kParamChangeEditorDelegate);
}

bool IGEditorDelegate::SerializeEditorState(StateChunk& chunk) const {
  const EditorStateRecord record{mRememberedWidth, mRememberedHeight, mRememberedScale};
  return chunk.PutBytes(&record, kEditorStateSize) > 0;
}

int IGEditorDelegate::UnserializeEditorState(const StateChunk& chunk, int startPos) {
  EditorStateRecord record{};
  if (startPos < 0 || startPos > chunk.Size() - kEditorStateSize) return -1;
  std::memcpy(&record, chunk.GetData() + startPos, kEditorStateSize);
  mRememberedWidth = record.width;
  mRememberedHeight = record.height;
  mRememberedScale = record.scale;
  return startPos + kEditorStateSize;
}

void IGEditorDelegate::SetScreenScale(float) {
  // Reaches the graphics object only once its window has opened.
}

}  // namespace gfx
}  // namespace plugfw
