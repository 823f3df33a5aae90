/*
 * Turns the text of command line input options into EditorInput values, and such a value back into
 * text for messages. ParseInputs takes the options in order and hands each value to the parser of
 * its option. A parser resets its output, sets the kind and fills the fields of that kind, through
 * shared helpers for whole numbers, pairs and trailing modifier names. On false the output may be
 * partly filled, so it is of use only after true. Nothing is kept between calls but constant
 * tables.
 */
#include "hosts/editor/EditorInput.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace hosteditor {

namespace {

// The largest window side --expect-size takes.
constexpr int kLargestWindow = 100000;

// Whole numbers only, at most six digits and a sign.
bool ParseInt(const std::string& text, int* out) {
  // Seven characters make at most 9999999, so atoi below cannot overflow an int. On any refusal
  // *out keeps its old value.
  if (text.empty() || text.size() > 7) return false;
  size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign with no digit after it ends here.
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    // The cast is needed because isdigit is undefined for a negative char, which a byte above 127
    // can be.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *out = std::atoi(text.c_str());
  return true;
}

// Splits at the first comma. In "10,20,30" the second part is "20,30", which ParseInt refuses, so
// callers must take off any suffix first. *a may be set even when the result is false.
bool ParsePair(const std::string& text, int* a, int* b) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseInt(text.substr(0, comma), a) && ParseInt(text.substr(comma + 1), b);
}

// The names are lower case, so a lookup needs its text through Lower first.
const std::map<std::string, unsigned>& NamedKeys() {
  static const std::map<std::string, unsigned> keys = {
      {"space", 0x20},    {"return", 0x0D}, {"enter", 0x0D}, {"escape", 0x1B}, {"tab", 0x09},
      {"backspace", 0x08}, {"delete", 0x2E}, {"left", 0x25},  {"up", 0x26},     {"right", 0x27},
      {"down", 0x28},     {"home", 0x24},   {"end", 0x23},   {"pageup", 0x21}, {"pagedown", 0x22},
  };
  return keys;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}


// The modifier names a click or a drag may end with: ",shift", ",ctrl", ",alt", each at most
// once, in any order. They are taken off `text`; false for one named twice.
bool TakeModifiers(std::string* text, unsigned* modifiers) {
  static const std::pair<const char*, unsigned> kNames[] = {
      {",shift", EditorInput::kShift}, {",ctrl", EditorInput::kControl}, {",alt", EditorInput::kAlt}};
  // Names come off the end, so one pass can miss some: "10,20,shift,ctrl" loses ",ctrl" in the
  // first pass and ",shift" in the second. The loop ends after a pass that takes nothing.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [name, bit] : kNames) {
      const size_t length = std::char_traits<char>::length(name);
      // The length test comes first: it keeps the subtraction from wrapping below zero, and text
      // that is nothing but a modifier name stays as it is.
      if (text->size() <= length || text->compare(text->size() - length, length, name) != 0) continue;
      if (*modifiers & bit) return false;
      *modifiers |= bit;
      text->resize(text->size() - length);
      found = true;
    }
  }
  return true;
}

// The keys of a US keyboard that type punctuation: the virtual key, its character, and the
// one it types with Shift.
struct PunctuationKey {
  unsigned virtualKey;
  char plain, shifted;
};
const PunctuationKey kPunctuationKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
// Indexed by the digit: position 0 is ')', typed with Shift and 0, and position 1 is '!'.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The key a US keyboard types the character with, and Shift when it needs it; false for a
// character no key types.
bool TypedBy(char c, EditorInput* out) {
  // Expects the state ParseKey sets up, kind kKey and no modifiers, and writes only the key, the
  // character and Shift.
  const unsigned char u = static_cast<unsigned char>(c);
  out->character = c;
  // The virtual key of a letter or digit is its upper-case ASCII code, so 'a' gives 0x41; toupper
  // leaves digits and the space as they are.
  if (std::islower(u) || std::isdigit(u) || c == ' ') {
    out->virtualKey = static_cast<unsigned>(std::toupper(u));
    return true;
  }
  // What is left is taken to need Shift; the punctuation table below takes it back for a plain
  // character.
  out->modifiers = EditorInput::kShift;
  if (std::isupper(u)) {
    out->virtualKey = u;
    return true;
  }
  for (unsigned digit = 0; digit < 10; ++digit) {
    if (kShiftedDigits[digit] != c) continue;
    out->virtualKey = '0' + digit;
    return true;
  }
  for (const PunctuationKey& key : kPunctuationKeys) {
    if (key.plain != c && key.shifted != c) continue;
    out->virtualKey = key.virtualKey;
    // '>' gives 0xBE with Shift, '.' the same key without.
    out->modifiers = key.shifted == c ? unsigned{EditorInput::kShift} : 0u;
    return true;
  }
  *out = EditorInput{};
  // The reset above made the kind kClick again, and ParseKey goes on with this value to try the
  // text as a key name.
  out->kind = EditorInput::kKey;
  return false;
}

}  // namespace

bool ParseClick(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kClick;
  std::string point = text;
  // The modifiers must come off before ",right" is looked for, as they stand last:
  // "10,20,right,shift" becomes "10,20,right", then "10,20". The other order, "10,20,shift,right",
  // is refused.
  const bool held = TakeModifiers(&point, &out->modifiers);
  const std::string rightSuffix = ",right";
  if (point.size() > rightSuffix.size() &&
      point.compare(point.size() - rightSuffix.size(), rightSuffix.size(), rightSuffix) == 0) {
    out->kind = EditorInput::kRightClick;
    point.resize(point.size() - rightSuffix.size());
  }
  if (held && ParsePair(point, &out->x, &out->y)) return true;
  *error = "--click takes X,Y or X,Y,right in the host window's pixels, then any of ,shift ,ctrl ,alt for the keys "
           "held, not " + text;
  return false;
}

bool ParseDrag(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kDrag;
  std::string shape = text;
  const bool held = TakeModifiers(&shape, &out->modifiers);
  const size_t colon = shape.find(':');
  // "100,50:0,-30" presses at 100,50 and moves 30 pixels up. A second colon would be left in a
  // number and refused by ParseInt.
  if (held && colon != std::string::npos && ParsePair(shape.substr(0, colon), &out->x, &out->y) &&
      ParsePair(shape.substr(colon + 1), &out->dx, &out->dy)) {
    return true;
  }
  *error = "--drag takes X,Y:DX,DY in the host window's pixels, then any of ,shift ,ctrl ,alt for the keys "
           "held, not " + text;
  return false;
}

bool ParseKey(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kKey;
  // A single character is tried first and keeps its case, so "F" is the letter with Shift. Names
  // of more than one character are matched in either case.
  if (text.size() == 1 && TypedBy(text[0], out)) return true;
  const std::string name = Lower(text);
  auto found = NamedKeys().find(name);
  if (found != NamedKeys().end()) {
    out->virtualKey = found->second;
    // Makes "space" the same input as " ": of the named keys, this one also types a character.
    if (found->second == 0x20) out->character = ' ';
    return true;
  }
  int number = 0;
  if (name.size() >= 2 && name[0] == 'f' && ParseInt(name.substr(1), &number) && number >= 1 &&
      number <= 12) {
    // The function keys have consecutive codes: F12 gives 0x70 + 11 = 0x7B.
    out->virtualKey = 0x70 + static_cast<unsigned>(number - 1);
    return true;
  }
  *error = "--key takes one character or a key name (space, return, escape, tab, backspace, "
           "delete, left, up, right, down, home, end, pageup, pagedown, F1 to F12), not " +
           text;
  return false;
}

bool ParseMenuAnswer(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kMenu;
  if (text.empty()) {
    *error = "--menu takes an item id, a label path or dismiss";
    return false;
  }
  if (text == "dismiss") {
    out->menuDismissed = true;
    return true;
  }
  // Text that reads as a number is an item id, never a label path, so "0" and "-3" are errors and
  // not labels.
  if (ParseInt(text, &out->menuItem)) {
    if (out->menuItem > 0) return true;
    *error = "--menu takes an item id from 1, not " + text;
    return false;
  }
  out->menuPath = text;
  return true;
}

bool ParseWait(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kWait;
  int milliseconds = 0;
  // Compared as signed numbers, so that a negative wait is refused before the cast to unsigned.
  if (ParseInt(text, &milliseconds) && milliseconds >= 0 && milliseconds <= static_cast<int>(kLongestWaitMs)) {
    out->waitMs = static_cast<unsigned>(milliseconds);
    return true;
  }
  *error = "--wait takes a whole number of milliseconds from 0 to " + std::to_string(kLongestWaitMs) + ", not " + text;
  return false;
}

bool ParseExpectSize(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kExpectSize;
  const size_t cross = text.find('x');
  if (cross != std::string::npos && ParseInt(text.substr(0, cross), &out->width) &&
      ParseInt(text.substr(cross + 1), &out->height) && out->width >= 1 && out->height >= 1 &&
      out->width <= kLargestWindow && out->height <= kLargestWindow) {
    return true;
  }
  *error = "--expect-size takes WxH, the host window's width and height in pixels from 1 to " +
           std::to_string(kLargestWindow) + ", not " + text;
  return false;
}

bool ParseInputs(const std::vector<std::pair<std::string, std::string>>& given,
                 std::vector<EditorInput>* inputs, std::string* error) {
  for (const auto& [option, value] : given) {
    EditorInput input;
    // Stays false for an option outside these six, which ends the parse with *error as the caller
    // left it.
    bool ok = false;
    if (option == "--click") ok = ParseClick(value, &input, error);
    if (option == "--drag") ok = ParseDrag(value, &input, error);
    if (option == "--key") ok = ParseKey(value, &input, error);
    if (option == "--menu") ok = ParseMenuAnswer(value, &input, error);
    if (option == "--wait") ok = ParseWait(value, &input, error);
    if (option == "--expect-size") ok = ParseExpectSize(value, &input, error);
    // The inputs before the malformed one stay in *inputs.
    if (!ok) return false;
    inputs->push_back(input);
  }
  return true;
}

std::string DescribeInput(const EditorInput& input) {
  const std::string point = std::to_string(input.x) + "," + std::to_string(input.y);
  std::string held;
  if (input.modifiers & EditorInput::kShift) held += ",shift";
  if (input.modifiers & EditorInput::kControl) held += ",ctrl";
  if (input.modifiers & EditorInput::kAlt) held += ",alt";
  switch (input.kind) {
    case EditorInput::kClick:
      return "click " + point + held;
    case EditorInput::kRightClick:
      return "right click " + point + held;
    case EditorInput::kDrag:
      return "drag " + point + ":" + std::to_string(input.dx) + "," + std::to_string(input.dy) + held;
    case EditorInput::kKey:
      // The virtual key in decimal, without its modifiers: both 'a' and 'A' give "key 65".
      return "key " + std::to_string(input.virtualKey);
    case EditorInput::kMenu:
      if (input.menuDismissed) return "menu dismiss";
      return "menu " + (input.menuPath.empty() ? std::to_string(input.menuItem) : input.menuPath);
    case EditorInput::kWait:
      return "wait " + std::to_string(input.waitMs) + " ms";
    case EditorInput::kExpectSize:
      return "expect size " + std::to_string(input.width) + "x" + std::to_string(input.height);
  }
  // Reached only with a kind outside the enum.
  return "";
}

}  // namespace hosteditor
