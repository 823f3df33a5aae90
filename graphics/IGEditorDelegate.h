// The editor delegate of the graphics layer: holds the plug-in's two editor functions,
// the graphics object while the editor is open, and the editor size remembered from one
// opening to the next. Values, messages, MIDI and keys for the controls pass through it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "framework/IEditorDelegate.h"

namespace plugfw {
namespace gfx {

// The editor's drawing and window object.
class IGfx;
class IControl;
class IPopupMenu;

class IGEditorDelegate : public IEditorDelegate {
 public:
  // Returns a new graphics object owned by the delegate, or null.
  using MakeGraphicsFunc = std::function<IGfx*()>;
  // Attaches the controls to a fresh graphics object.
  using LayoutFunc = std::function<void(IGfx* graphics)>;

  // Size of the editor-size record: int32 width, int32 height, float32 draw scale.
  static constexpr int kEditorStateSize = 12;
  // The largest width or height a record may carry (far beyond any screen).
  static constexpr int kMaxEditorStateSize = 1 << 16;

  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  void* OpenWindow(void* parentWindow) override;
  void CloseWindow() override;
  bool OnKeyDown(const IKeyPress& key) override;
  bool OnKeyUp(const IKeyPress& key) override;
  void PushControlValueToEditor(int ctrlTag, double normalizedValue) override;
  void PushControlMessageToEditor(int ctrlTag, int msgTag, int dataSize,
                                  const void* data) override;
  void PushMidiToEditor(const MidiMessage& message) override;
  void PushParamValueToEditor(int paramIdx, double value, bool normalized) override;
  bool SerializeEditorState(StateChunk& chunk) const override;
  int UnserializeEditorState(const StateChunk& chunk, int startPos) override;
  void SetScreenScale(float scale) override;

  // A right click on a control bound to a parameter: a host that shows its own menu for the
  // parameter (with the menu's items added, at the point in window pixels) answers true;
  // false lets the editor show the menu itself when it has items.
  virtual bool PopupHostContextMenu(IPopupMenu& menu, IControl* control, int paramIdx, float x,
                                    float y);

  // Runs the make-graphics function; null when it is empty.
  virtual IGfx* CreateGraphics();
  // Runs the layout function with the graphics when it is set.
  virtual void LayoutUI(IGfx* graphics);

  void SetMakeGraphicsFunc(MakeGraphicsFunc func) { mMakeGraphicsFunc = std::move(func); }
  void SetLayoutFunc(LayoutFunc func) { mLayoutFunc = std::move(func); }

  // The graphics object while the editor is open, else null.
  IGfx* GetGraphics() const { return mGraphics; }
  // Set once an editor window has been opened; never cleared.
  bool WindowOpened() const { return mWindowOpened; }
  // Called by the graphics each time it opens its window.
  void SetWindowOpened() { mWindowOpened = true; }

  // The size the next opening applies, when a close remembered one.
  bool SizeRemembered() const { return mSizeRemembered; }
  int RememberedWidth() const { return mRememberedWidth; }
  int RememberedHeight() const { return mRememberedHeight; }
  float RememberedScale() const { return mRememberedScale; }
  // Replaces a remembered size, so the next opening applies this one; nothing when none
  // is remembered (the make-graphics function's size then holds).
  void UpdateRememberedSize(int width, int height, float scale);

 private:
  // Closes the editor, remembering its size; the graphics is deleted.
  void CloseGraphics();
  // A key with the current mouse position to the open editor.
  bool ForwardKey(const IKeyPress& key, bool isRelease);

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;
  IGfx* mGraphics = nullptr;
  int32_t mRememberedWidth = 0;
  int32_t mRememberedHeight = 0;
  float mRememberedScale = 0.f;
  bool mSizeRemembered = false;
  bool mClosing = false;
  bool mWindowOpened = false;
};

}  // namespace gfx
}  // namespace plugfw
