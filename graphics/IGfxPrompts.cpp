// Value prompts: menus of display texts, text entries, parameter context menus, and the
// host's highlights of a parameter's controls.
#include <cmath>
#include <cstring>

#include "framework/IParam.h"
#include "graphics/IGEditorDelegate.h"
#include "graphics/IGfx.h"

namespace plugfw {
namespace gfx {

namespace {

// Looks for ASCII digits and expects a non-null string. "-6 dB" passes, while "inf" does not.
bool ContainsDigit(const char* text) {
  for (; *text; ++text) {
    if (*text >= '0' && *text <= '9') return true;
  }
  return false;
}

// One menu object serves both the value prompts and the context menus, so the entries and settings
// of its last use must be cleared first.
void ResetPromptMenu(IPopupMenu& menu) {
  menu.SetPrefix(IPopupMenu::kNoPrefix);
  menu.SetMultiCheck(false);
  menu.Clear(true);
}

}  // namespace

// Enums, and switches that have display texts, get a menu; other parameters, including a switch
// without texts, get a text entry. A value with no parameter prompts for nothing.
void IGfx::PromptUserInput(IControl& control, const IRect& bounds, int valIdx) {
  const IParam* param = control.GetParam(valIdx);
  if (!param) return;
  const bool menu = param->Type() == kTypeEnum ||
                    (param->Type() == kTypeBool && param->CountDisplayTexts() > 0);
  if (menu) {
    TextBuffer current;
    param->GetDisplay(param->Value(), false, current, true);
    ResetPromptMenu(mPromptPopupMenu);
    for (int i = 0; i < param->CountDisplayTexts(); ++i) {
      const char* text = param->GetDisplayTextForValue(static_cast<double>(i));
      // The check mark goes by text rather than by index, so entries with the same text as the
      // current value are all checked.
      const int flags = std::strcmp(text, current.Get()) == 0 ? IPopupMenu::Item::kChecked
                                                               : IPopupMenu::Item::kNoFlags;
      mPromptPopupMenu.AddItem(text, IPopupMenu::kAppend, flags);
    }
    mPromptPopupMenu.SetRootTitle(param->GetName());
    OpenPopupMenu(control, mPromptPopupMenu, bounds, valIdx, false);
    return;
  }
  TextBuffer text;
  param->GetDisplay(param->Value(), false, text, false);
  // A display of "-6" with the label "dB" is offered as "-6 dB".
  if (control.GetLabelInTextEntry() && *param->GetLabel()) {
    text.Append(" ");
    text.Append(param->GetLabel());
  }
  CreateTextEntry(control, control.GetText(), bounds, text.Get(), valIdx);
}

void IGfx::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRect& bounds, int valIdx) {
  OpenPopupMenu(control, menu, bounds, valIdx, false);
}

void IGfx::ShowHostParamContextMenu(IControl* control, int paramIdx, float x, float y) {
  ResetPromptMenu(mPromptPopupMenu);
  if (control) control->CreateContextMenu(mPromptPopupMenu);
  // The host gets the menu first, with the control's own items already in it and the position
  // multiplied by the draw scale. Our own menu opens only if the host declines.
  if (mDelegate.PopupHostContextMenu(mPromptPopupMenu, control, paramIdx, x * mDrawScale,
                                     y * mDrawScale)) {
    return;
  }
  if (!control || mPromptPopupMenu.NItems() == 0) return;
  // The menu is anchored to an empty rectangle at the click, and -1 stands for no particular
  // value.
  OpenPopupMenu(*control, mPromptPopupMenu, IRect(x, y, x, y), -1, true);
}

void IGfx::OpenPopupMenu(IControl& control, IPopupMenu& menu, const IRect& bounds, int valIdx,
                         bool isContext) {
  // The gestures of the press that opened the menu stay open until the menu completes.
  ReleaseCaptures(&control);
  // These three fields must be set before the menu opens: a platform menu that is not asynchronous
  // completes within this call, and SetControlValueAfterPopupMenu reads them.
  mPopupMenuValIdx = valIdx;
  mIsContextMenu = isContext;
  mInPopupMenu = &control;
  if (mPopupControl) {
    mPopupControl->CreatePopupMenu(menu, bounds);
    return;
  }
  bool isAsync = false;
  IPopupMenu* chosen = CreatePlatformPopupMenu(menu, bounds, isAsync);
  // The choice comes later, so mInPopupMenu stays set until SetControlValueAfterPopupMenu is
  // called.
  if (isAsync) return;
  SetControlValueAfterPopupMenu(chosen);
}

// A null menu or a chosen index of -1 means nothing was picked. The control is told all the same:
// a context menu gets -1, a value menu gets null.
void IGfx::SetControlValueAfterPopupMenu(IPopupMenu* menu) {
  IControl* control = mInPopupMenu;
  if (!control) return;
  if (mIsContextMenu) {
    control->OnContextMenuSelection(menu ? menu->GetChosenItemIdx() : -1);
  } else {
    IPopupMenu* chosen = (menu && menu->GetChosenItemIdx() != -1) ? menu : nullptr;
    control->OnPopupMenuSelection(chosen, mPopupMenuValIdx);
  }
  // The selection may have removed the control (which clears the reference).
  if (mInPopupMenu == control) EndAllGestures(*control);
  mInPopupMenu = nullptr;
}

void IGfx::CreateTextEntry(IControl& control, const ITextStyle& text, const IRect& bounds,
                           const char* str, int valIdx) {
  mInTextEntry = &control;
  mTextEntryValIdx = valIdx;
  // With two values, indices 0 and 1 are looked up; -1 or 2 gives -1, an entry tied to no
  // parameter.
  const int paramIdx = valIdx < 0 || valIdx >= control.NVals() ? -1 : control.GetParamIdx(valIdx);
  if (mTextEntryControl) {
    mTextEntryControl->CreateTextEntry(paramIdx, text, bounds, control.GetTextEntryLength(), str);
  } else {
    CreatePlatformTextEntry(paramIdx, text, bounds, control.GetTextEntryLength(), str);
  }
  control.SetDirty(false);
}

void IGfx::SetControlValueAfterTextEdit(const char* str) {
  IControl* control = mInTextEntry;
  if (!control) return;
  // Cleared before the control is called, so a second completion of the same entry finds no
  // control and does nothing.
  mInTextEntry = nullptr;
  const int valIdx = mTextEntryValIdx;
  const IParam* param = control->GetParam(valIdx);
  if (!param) {
    // Without a parameter the control gets the string as it came, null included.
    control->OnTextEntryCompletion(str, valIdx);
    return;
  }
  const char* text = str ? str : "";
  // Text that is neither a number nor one of the parameter's display texts, NaN and the
  // infinities leave the value as it was; numbers are clamped to the parameter's range.
  double mapped = 0.0;
  // "Off" has no digit and passes only if it is a display text. The mapped number itself is not
  // used; StringToValue reads the text again below.
  if (!ContainsDigit(text) && !param->MapDisplayText(text, &mapped)) return;
  const double value = param->StringToValue(text);
  if (!std::isfinite(value)) return;
  control->SetValueFromUserInput(param->ToNormalized(value), valIdx);
}

void IGfx::SetHostParameterHighlight(int paramIdx, bool highlighted, int colorIndex) {
  ForMatchingControls(paramIdx, [=](IControl& control) {
    control.SetHostHighlight(highlighted, colorIndex);
  });
}

}  // namespace gfx
}  // namespace plugfw
