/*
 * Edits one line of text in place over another control, with stb_textedit holding the cursor, the
 * selection and the undo history. Key, mouse and clipboard handlers run their change through Edit,
 * which asks for a redraw if the text or the state differs afterwards. stb_textedit calls back
 * into TextEntryEditing to read, measure and change mText, while mCharWidths caches one width per
 * unit for layout and drawing. CreateTextEntry opens an edit by setting area, style, text and
 * selection. CommitEdit hands the text over and DismissEdit does not; both clear mEditing, which
 * ends the drawing and the blink.
 */
#include "controls/ITextEntryControl.h"

#include <cmath>
#include <cstring>

#include "framework/IParam.h"
#include "graphics/IGfx.h"

// The text-editing state machine: one line of 16-bit characters.
#define STB_TEXTEDIT_CHARTYPE char16_t
#define STB_TEXTEDIT_POSITIONTYPE int
// These two sizes fix the undo arrays inside STB_TexteditState, so they must be set before the
// first include, which declares that type. When either store is full, stb_textedit drops its
// oldest undo records to make room.
#define STB_TEXTEDIT_UNDOSTATECOUNT 99
#define STB_TEXTEDIT_UNDOCHARCOUNT 999
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_textedit.h>
#pragma GCC diagnostic pop

namespace plugfw {
namespace gfx {

namespace {

// Key codes: a special key is its virtual-key code with bit 31 set; modifiers in 28..30.
constexpr uint32_t kSpecial = 0x80000000u;
constexpr uint32_t kShiftBit = 0x40000000u;
constexpr uint32_t kControlBit = 0x20000000u;
constexpr uint32_t kAltBit = 0x10000000u;
constexpr uint32_t kModifierMask = 0xF0000000u;

constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int kVkPageUp = 0x21, kVkDown = 0x28, kVkDelete = 0x2E;
constexpr int kVkNumpad0 = 0x60, kVkNumpad9 = 0x69;

// The first code point of UTF-8 text: 0 for none, the first byte of a malformed sequence,
// '_' for a well-formed five-byte form.
char32_t DecodeFirst(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (!s || !s[0]) return 0;
  const unsigned char b = s[0];
  if (b < 0x80) return b;
  int extra = 0;
  char32_t c = 0;
  if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
  else if ((b & 0xFC) == 0xF8) { extra = 4; }
  else return b;
  for (int i = 1; i <= extra; ++i) {
    // The terminating zero is not a continuation byte, so a sequence cut off by the end of the
    // text stops here before anything past it is read.
    if ((s[i] & 0xC0) != 0x80) return b;
    c = (c << 6) | (s[i] & 0x3F);
  }
  return extra == 4 ? U'_' : c;
}

// UTF-8 to 16-bit units; characters beyond 16 bits and malformed bytes are left out.
std::u16string ToUtf16(const char* text) {
  std::u16string out;
  if (!text) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    int length = 1;
    if ((*s & 0xE0) == 0xC0) length = 2;
    else if ((*s & 0xF0) == 0xE0) length = 3;
    else if ((*s & 0xF8) == 0xF0) length = 4;
    // Counted before the copy below, which takes length bytes at once and would run past the end
    // of a text that stops inside a character.
    int valid = 1;
    while (valid < length && (s[valid] & 0xC0) == 0x80) ++valid;
    if (valid < length) {  // a cut sequence: skip its lead byte
      ++s;
      continue;
    }
    char buffer[5] = {};
    std::memcpy(buffer, s, size_t(length));
    const char32_t c = DecodeFirst(buffer);
    // DecodeFirst returns a stray byte of 0x80 or more as itself, so the length test is what keeps
    // it out. E2 82 AC gives 0x20AC and is kept; a character above 0xFFFF would not fit in one
    // unit.
    if ((*s < 0x80 || length > 1) && c <= 0xFFFF) out.push_back(char16_t(c));
    s += length;
  }
  return out;
}

// Writes each unit by itself: 0x41 stays 41, 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC. The
// explicit length lets callers encode a slice of mText, such as a pair or the selection.
std::string ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = text[i];
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

// The edit state and the functions the state machine calls back.
struct TextEntryEditing {
  STB_TexteditState state;

  static int Length(ITextEntryControl* c) { return int(c->mText.size()); }
  static char16_t Char(ITextEntryControl* c, int i) { return c->mText[size_t(i)]; }
  static float Width(ITextEntryControl* c, int i) {
    if (c->mCharWidths.empty()) c->FillCharWidths();
    return i < int(c->mCharWidths.size()) ? c->mCharWidths[size_t(i)] : 0.f;
  }
  static void Layout(StbTexteditRow* row, ITextEntryControl* c, int) {
    // The whole text is one row, so the start index from stb_textedit is ignored and num_chars is
    // the full length. x0 and x1 are in the coordinates of the control's rectangle, but ymin and
    // ymax count from its top, which is why Draw adds r.T.
    if (c->mCharWidths.empty()) c->FillCharWidths();
    float total = 0.f;
    for (float w : c->mCharWidths) total += w;
    const IRect& r = c->GetRECT();
    const ITextStyle& style = c->GetText();
    float x0 = r.L;
    // For a rectangle from 0 to 100 and text 30 wide, x0 is 35 when centred, 70 when far and 0
    // otherwise.
    if (style.mAlign == kAlignCenter) x0 = r.MW() - total / 2.f;
    else if (style.mAlign == kAlignFar) x0 = r.R - total;
    float ymin = 0.f;
    if (style.mVAlign == kVAlignMiddle) ymin = (r.H() - style.mSize) / 2.f;
    else if (style.mVAlign == kVAlignBottom) ymin = r.H() - style.mSize;
    row->x0 = x0;
    row->x1 = x0 + total;
    row->baseline_y_delta = 1.25f;
    row->ymin = ymin;
    row->ymax = ymin + style.mSize;
    row->num_chars = Length(c);
  }
  static int Delete(ITextEntryControl* c, int i, int n) {
    c->mText.erase(size_t(i), size_t(n));
    // All widths are measured again, not just the erased range: the character after the gap has a
    // new neighbour and so a new kerned width.
    c->mCharWidths.clear();
    c->FillCharWidths();
    return 1;
  }
  static int Insert(ITextEntryControl* c, int i, const char16_t* text, int n) {
    c->mText.insert(size_t(i), text, size_t(n));
    c->mCharWidths.clear();
    c->FillCharWidths();
    return 1;
  }
  static int KeyToText(int key) {
    const uint32_t k = uint32_t(key);
    // Special and control keys carry no text, and -1 keeps them from being inserted; shift and alt
    // are just masked off. 0x40000041, shift with 'A', yields 0x41, while 0x80000025 yields -1.
    if (k & (kSpecial | kControlBit)) return -1;
    const uint32_t c = k & ~kModifierMask;
    return c > 0 && c <= 0xFFFF ? int(c) : -1;
  }
};

}  // namespace gfx
}  // namespace plugfw

// The second include below compiles the stb_textedit functions, and these macros bind them to the
// control. They must be defined before it, with full names, because that include stands outside
// the namespaces.
#define STB_TEXTEDIT_STRING plugfw::gfx::ITextEntryControl
#define STB_TEXTEDIT_STRINGLEN(obj) plugfw::gfx::TextEntryEditing::Length(obj)
#define STB_TEXTEDIT_LAYOUTROW(r, obj, n) plugfw::gfx::TextEntryEditing::Layout(r, obj, n)
// Here n is the row's first character and i the offset from it. The single row starts at 0, so i
// alone is the index into the text.
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) plugfw::gfx::TextEntryEditing::Width(obj, i)
#define STB_TEXTEDIT_KEYTOTEXT(k) plugfw::gfx::TextEntryEditing::KeyToText(k)
#define STB_TEXTEDIT_GETCHAR(obj, i) plugfw::gfx::TextEntryEditing::Char(obj, i)
#define STB_TEXTEDIT_NEWLINE u'\n'
#define STB_TEXTEDIT_IS_SPACE(ch) ((ch) == u' ' || (ch) == u'\t')
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) plugfw::gfx::TextEntryEditing::Delete(obj, i, n)
#define STB_TEXTEDIT_INSERTCHARS(obj, i, c, n) plugfw::gfx::TextEntryEditing::Insert(obj, i, c, n)
// The key constants must match the codes OnKeyDown builds: the special bit plus a virtual-key
// code, with the control bit for word and whole-text moves. stb_textedit adds this shift bit
// itself to form the variants that extend the selection.
#define STB_TEXTEDIT_K_SHIFT int(0x40000000u)
#define STB_TEXTEDIT_K_LEFT int(0x80000025u)
#define STB_TEXTEDIT_K_RIGHT int(0x80000027u)
#define STB_TEXTEDIT_K_UP int(0x80000026u)
#define STB_TEXTEDIT_K_DOWN int(0x80000028u)
#define STB_TEXTEDIT_K_LINESTART int(0x80000024u)
#define STB_TEXTEDIT_K_LINEEND int(0x80000023u)
#define STB_TEXTEDIT_K_TEXTSTART int(0xA0000024u)
#define STB_TEXTEDIT_K_TEXTEND int(0xA0000023u)
#define STB_TEXTEDIT_K_DELETE int(0x8000002Eu)
#define STB_TEXTEDIT_K_BACKSPACE int(0x80000008u)
#define STB_TEXTEDIT_K_UNDO int(0x2000007Au)
#define STB_TEXTEDIT_K_REDO int(0x6000007Au)
#define STB_TEXTEDIT_K_INSERT int(0x8000002Du)
#define STB_TEXTEDIT_K_WORDLEFT int(0xA0000025u)
#define STB_TEXTEDIT_K_WORDRIGHT int(0xA0000027u)
#define STB_TEXTEDIT_K_PGUP int(0x80000021u)
#define STB_TEXTEDIT_K_PGDOWN int(0x80000022u)
#define STB_TEXTEDIT_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_textedit.h>
#pragma GCC diagnostic pop

namespace plugfw {
namespace gfx {

namespace {

// The blink: the cursor shows for the first half of each second.
void BlinkStep(IControl* control) {
  const double progress = control->GetAnimationProgress();
  if (progress > 0.5) {
    static_cast<ITextEntryControl*>(control)->SetCursorHiddenForBlink();
  }
  if (progress > 1.0) control->OnAnimationEnd();
}

}  // namespace

void ITextEntryControl::SetCursorHiddenForBlink() {
  if (!mCursorVisible) return;
  mCursorVisible = false;
  SetDirty(false, -1);
}

void ITextEntryControl::BlinkAction(IControl* control) {
  auto* entry = static_cast<ITextEntryControl*>(control);
  entry->mCursorVisible = true;
  entry->SetAnimationFunction(BlinkStep);
  entry->StartAnimation(1000, true);
}

ITextEntryControl::ITextEntryControl() : IControl(IRect(), -1, BlinkAction), mEdit(new TextEntryEditing) {
  // The 1 selects single-line mode, in which stb_textedit refuses a typed newline and treats up
  // and down as left and right.
  stb_textedit_initialize_state(&mEdit->state, 1);
}

// Defined here, where TextEntryEditing is complete; the unique_ptr could not delete it from the
// header, which has just a forward declaration.
ITextEntryControl::~ITextEntryControl() = default;

int ITextEntryControl::GetCursor() const { return mEdit->state.cursor; }
int ITextEntryControl::GetSelectionStart() const { return mEdit->state.select_start; }
int ITextEntryControl::GetSelectionEnd() const { return mEdit->state.select_end; }
std::string ITextEntryControl::GetTextUtf8() const { return ToUtf8(mText.data(), mText.size()); }

template <class Operation>
bool ITextEntryControl::Edit(Operation operation) {
  // A reference, so after the operation it shows the new state, which is compared with the copies
  // below. Moving left at position 0 with nothing selected changes nothing and returns false.
  const STB_TexteditState& s = mEdit->state;
  const int cursor = s.cursor, start = s.select_start, end = s.select_end;
  const unsigned char insertMode = s.insert_mode;
  const std::u16string text = mText;
  operation(mEdit->state);
  const bool changed = cursor != s.cursor || start != s.select_start || end != s.select_end ||
                       insertMode != s.insert_mode || text != mText;
  if (changed) SetDirty(false, -1);
  return changed;
}

void ITextEntryControl::FillCharWidths() {
  mCharWidths.clear();
  IGfx* graphics = GetUI();
  for (size_t i = 0; i < mText.size(); ++i) {
    if (!graphics) {
      mCharWidths.push_back(0.f);
      continue;
    }
    IRect bounds;
    const std::string one = ToUtf8(&mText[i], 1);
    if (i == 0) {
      mCharWidths.push_back(graphics->MeasureText(GetText(), one.c_str(), bounds));
      continue;
    }
    // The pair with the previous character, so that kerning between them counts.
    const std::string pair = ToUtf8(&mText[i - 1], 2);
    const std::string previous = ToUtf8(&mText[i - 1], 1);
    const float pairWidth = graphics->MeasureText(GetText(), pair.c_str(), bounds);
    const float previousWidth = graphics->MeasureText(GetText(), previous.c_str(), bounds);
    // If 'A' measures 10 and the pair 'AV' 18, then 'V' is stored as 8 even if it measures 9
    // alone, so the widths add up to that of the pair.
    mCharWidths.push_back(pairWidth - previousWidth);
  }
}

void ITextEntryControl::CreateTextEntry(int, const ITextStyle& text, const IRect& bounds, int length,
                                        const char* str) {
  SetTargetAndDrawRECTs(bounds);
  OnResize();
  ITextStyle style = text;
  style.mFGColor = style.mTextEntryFGColor;
  SetText(style);
  mMaxLength = length;
  mText = ToUtf16(str);
  mCharWidths.clear();
  stb_textedit_initialize_state(&mEdit->state, 1);
  // Set after the initialisation, which resets the selection and the undo history. With everything
  // selected, the first typed character replaces the old text.
  mEdit->state.select_start = 0;
  mEdit->state.select_end = int(mText.size());
  mEdit->state.cursor = 0;
  FillCharWidths();
  SetDirty(true, -1);
  mEditing = true;
}

void ITextEntryControl::CloseRectangles() {
  SetTargetAndDrawRECTs(IRect());
  OnResize();
}

void ITextEntryControl::CommitEdit() {
  // Cleared first, so that a blink cycle ending from here on is not started again by
  // OnAnimationEnd.
  mEditing = false;
  const std::string text = GetTextUtf8();
  if (GetUI()) GetUI()->SetControlValueAfterTextEdit(text.c_str());
  CloseRectangles();
  if (GetUI()) GetUI()->SetAllControlsDirty();
}

void ITextEntryControl::DismissEdit() {
  mEditing = false;
  CloseRectangles();
  if (GetUI()) {
    GetUI()->ClearControlInTextEntry();
    GetUI()->SetAllControlsDirty();
  }
}

bool ITextEntryControl::Accepts(char32_t c, int vk, bool shift) const {
  // The filter comes from the control under the entry, not from the entry itself. With no such
  // control, or none of its own parameter, every character passes.
  const IControl* edited = GetUI() ? GetUI()->GetControlInTextEntry() : nullptr;
  const IParam* param = edited ? edited->GetParam(0) : nullptr;
  if (!param) return true;
  // Typed keys are judged by key code, pasted characters, which come with vk -1, by the character.
  // Shift with '1' does not count as a digit, so the '!' it types is refused.
  const bool digitKey = (vk >= '0' && vk <= '9' && !shift) || (vk >= kVkNumpad0 && vk <= kVkNumpad9);
  const bool digitChar = vk < 0 && c >= U'0' && c <= U'9';
  if (digitKey || digitChar || c == U'+' || c == U'-') return true;
  switch (param->Type()) {
    case kTypeDouble: return c == U'.';
    default: return false;
  }
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key) {
  if (key.control) {
    switch (key.vk) {
      case 'A': SelectAll(); return true;
      case 'C': CopySelection(); return true;
      case 'V': Paste(); return true;
      case 'X': CutSelection(); return true;
      case 'Z':
        Edit([&](STB_TexteditState& s) {
          stb_textedit_key(this, &s, key.shift ? STB_TEXTEDIT_K_REDO : STB_TEXTEDIT_K_UNDO);
        });
        return true;
      default: break;
    }
  }
  const char32_t decoded = DecodeFirst(key.utf8);
  uint32_t code = 0;
  switch (key.vk) {
    case kVkTab: return false;
    case kVkReturn: CommitEdit(); code = decoded; break;
    case kVkEscape: DismissEdit(); code = decoded; break;
    case kVkSpace: code = 32; break;
    case kVkBack:
    case kVkDelete: code = kSpecial | uint32_t(key.vk); break;
    default:
      if (key.vk >= kVkPageUp && key.vk <= kVkDown) {
        code = kSpecial | uint32_t(key.vk);
        break;
      }
      if (!GetUI() || !GetUI()->GetControlInTextEntry()) return false;
      // A refused character is sent as a special code, which KeyToText turns into -1, so nothing
      // is inserted. Keys without text go the same way, which is how Insert (0x2D) arrives as
      // STB_TEXTEDIT_K_INSERT.
      if (Accepts(decoded, key.vk, key.shift) && decoded != 0) code = decoded;
      else code = kSpecial | uint32_t(key.vk);
      break;
  }
  // Control with left becomes 0xA0000025, a move by a word, and shift with left 0xC0000025, a move
  // that selects. Control with a letter not handled above is stopped by KeyToText.
  if (key.control) code |= kControlBit;
  if (key.alt) code |= kAltBit;
  if (key.shift) code |= kShiftBit;
  return Edit([&](STB_TexteditState& s) { stb_textedit_key(this, &s, int(code)); });
}

void ITextEntryControl::OnMouseDown(float x, float y, const IMouseModifiers& mod) {
  const IRect& r = GetRECT();
  const bool inside = !r.Empty() && x >= r.L && y >= r.T && x < r.R && y < r.B;
  if (!inside) {
    CommitEdit();
    return;
  }
  if (mod.L) {
    Edit([&](STB_TexteditState& s) {
      StbTexteditRow row;
      TextEntryEditing::Layout(&row, this, 0);
      // y is the row's own top instead of the pointer's, so a press at any height in the entry
      // lands in the single row and x alone picks the character.
      stb_textedit_click(this, &s, x, row.ymin);
    });
    return;
  }
  if (mod.R && GetUI()) GetUI()->CreatePopupMenu(*this, mClipboardMenu, IRect(x, y, x, y), 0);
}

void ITextEntryControl::OnMouseDrag(float x, float, float, float, const IMouseModifiers& mod) {
  if (!mod.L) return;
  Edit([&](STB_TexteditState& s) {
    // With nothing selected, the drag is anchored at the cursor the press has placed;
    // stb_textedit_drag then moves the other end.
    if (s.select_start == s.select_end) s.select_start = s.cursor;
    StbTexteditRow row;
    TextEntryEditing::Layout(&row, this, 0);
    stb_textedit_drag(this, &s, x, row.ymin);
  });
}

void ITextEntryControl::OnMouseUp(float x, float y, const IMouseModifiers& mod) {
  if (!mod.L) return;
  OnMouseDrag(x, y, 0.f, 0.f, mod);
  SetDirty(true, -1);
}

void ITextEntryControl::OnMouseDoubleClick(float, float, const IMouseModifiers&) { SelectAll(); }

void ITextEntryControl::OnPopupMenuSelection(IPopupMenu* selectedMenu, int) {
  if (!selectedMenu) return;
  switch (selectedMenu->GetChosenItemIdx()) {
    case 0: CutSelection(); break;
    case 1: CopySelection(); break;
    case 2: Paste(); break;
    default: break;
  }
}

void ITextEntryControl::CopySelection() {
  const STB_TexteditState& s = mEdit->state;
  if (s.select_start == s.select_end || !GetUI()) return;
  // A drag to the left leaves the start after the end: 5 and 2 give lo 2 and hi 5, three units.
  // The clamps keep both inside the text.
  const int lo = std::max(0, std::min(s.select_start, s.select_end));
  const int hi = std::min(int(mText.size()), std::max(s.select_start, s.select_end));
  if (hi <= lo) return;
  GetUI()->SetTextInClipboard(ToUtf8(mText.data() + lo, size_t(hi - lo)).c_str());
}

void ITextEntryControl::CutSelection() {
  CopySelection();
  Edit([&](STB_TexteditState& s) { stb_textedit_cut(this, &s); });
}

void ITextEntryControl::Paste() {
  if (!GetUI()) return;
  TextBuffer clipboard;
  if (!GetUI()->GetTextFromClipboard(clipboard)) return;
  // Pasted text passes the same filter as typed keys and fits the entry's length.
  std::u16string text;
  for (char16_t c : ToUtf16(clipboard.Get())) {
    if (c >= 0x20 && Accepts(char32_t(c), -1, false)) text.push_back(c);
  }
  const STB_TexteditState& s = mEdit->state;
  const int selected = std::abs(s.select_end - s.select_start);
  // Counts the characters that stay once the selection is replaced. With a limit of 10, 8
  // characters and 3 selected, 5 stay and at most 5 are pasted; a limit of 0 or less cuts nothing.
  const int kept = std::max(0, int(mText.size()) - std::min(selected, int(mText.size())));
  if (mMaxLength > 0) text.resize(size_t(std::max(0, std::min(int(text.size()), mMaxLength - kept))));
  if (text.empty()) return;
  Edit([&](STB_TexteditState& state) { stb_textedit_paste(this, &state, text.data(), int(text.size())); });
}

void ITextEntryControl::SelectAll() {
  Edit([&](STB_TexteditState& s) {
    s.select_start = 0;
    s.select_end = int(mText.size());
  });
}

bool ITextEntryControl::IsDirty() { return DirtyFlag(); }

void ITextEntryControl::OnAnimationEnd() {
  if (mEditing) {
    SetDirty(true, -1);
    return;
  }
  IControl::OnAnimationEnd();
}

// Only an edit in progress is drawn: once it has ended the control has no area, and its
// caret, blinking until the cycle ends, would be drawn at the editor's corner.
void ITextEntryControl::Draw(IGfx& graphics) {
  if (!mEditing) return;
  const IRect& r = GetRECT();
  const ITextStyle& style = GetText();
  graphics.FillRect(style.mTextEntryBGColor, r);
  StbTexteditRow row;
  TextEntryEditing::Layout(&row, this, 0);
  if (mCharWidths.size() != mText.size()) FillCharWidths();
  auto widthBefore = [&](int index) {
    float w = 0.f;
    for (int i = 0; i < index && i < int(mCharWidths.size()); ++i) w += mCharWidths[size_t(i)];
    return w;
  };
  const STB_TexteditState& s = mEdit->state;
  // A tenth of the text size is taken off at top and bottom, so a size of 20 gives a band and a
  // cursor 16 high.
  const float top = r.T + row.ymin + 0.1f * style.mSize;
  const float bottom = r.T + row.ymax - 0.1f * style.mSize;
  if (s.select_start != s.select_end) {
    const int lo = std::min(s.select_start, s.select_end);
    const int hi = std::max(s.select_start, s.select_end);
    const IBlend band(kBlendDefault, 0.2f);
    graphics.FillRect(style.mTextEntryFGColor, IRect(row.x0 + widthBefore(lo), top, row.x0 + widthBefore(hi), bottom),
                      &band);
  }
  graphics.DrawText(style, GetTextUtf8().c_str(), r);
  if (mCursorVisible && s.select_start == s.select_end) {
    const float x = row.x0 + widthBefore(s.cursor);
    // Both edges are rounded to whole coordinates, for a cursor one unit wide: x = 35.4 gives 34
    // to 35.
    graphics.FillRect(style.mTextEntryFGColor, IRect(std::round(x - 1.f), top, std::round(x), bottom));
  }
}

}  // namespace gfx
}  // namespace plugfw
