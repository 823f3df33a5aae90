// The single-line text entry the graphics draws itself over a control whose value is being
// typed: editing keys, selection, undo, a cut/copy/paste menu and a blinking cursor. The
// text is held as 16-bit code units; strings pass in and out as UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/IControl.h"
#include "graphics/IPopupMenu.h"

namespace plugfw {
namespace gfx {

struct TextEntryEditing;

class ITextEntryControl : public IControl {
 public:
  ITextEntryControl();
  ~ITextEntryControl() override;

  void OnMouseDown(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseUp(float x, float y, const IMouseModifiers& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseModifiers& mod) override;
  void OnMouseDoubleClick(float x, float y, const IMouseModifiers& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  void Draw(IGfx& graphics) override;
  // Dirty only when something drawn changed: the blink's animation redraws the entry when the
  // cursor shows or hides, not at every frame in between.
  bool IsDirty() override;
  // Starts the next blink while an edit is in progress; ends the blink once it has closed.
  void OnAnimationEnd() override;
  // The choice of the cut, copy and paste menu.
  void OnPopupMenuSelection(IPopupMenu* selectedMenu, int valIdx) override;

  virtual bool EditInProgress() const { return mEditing; }
  // Opens the entry over the bounds with the text selected; the length limits pastes.
  virtual void CreateTextEntry(int paramIdx, const ITextStyle& text, const IRect& bounds, int length,
                               const char* str);
  void CommitEdit();
  void DismissEdit();

  void CutSelection();
  void CopySelection();
  void Paste();
  void SelectAll();

  // The text as UTF-8, the cursor and the selection (character indexes).
  std::string GetTextUtf8() const;
  int GetCursor() const;
  int GetSelectionStart() const;
  int GetSelectionEnd() const;
  bool GetCursorVisible() const { return mCursorVisible; }
  // The second half of each blink cycle.
  void SetCursorHiddenForBlink();
  // The action: shows the cursor and restarts the one-second blink.
  static void BlinkAction(IControl* control);

 private:
  friend struct TextEntryEditing;

  // Applies an edit-state operation; redraws and reports true when anything changed.
  template <class Operation>
  bool Edit(Operation operation);
  void FillCharWidths();
  // Whether the edited control's parameter accepts the character.
  bool Accepts(char32_t c, int vk, bool shift) const;
  void CloseRectangles();

  bool mCursorVisible = false;
  bool mEditing = false;
  std::unique_ptr<TextEntryEditing> mEdit;
  std::vector<float> mCharWidths;
  std::u16string mText;
  int mMaxLength = 0;
  IPopupMenu mClipboardMenu{"", {"Cut", "Copy", "Paste"}};
};

}  // namespace gfx
}  // namespace plugfw
