// The injected input a host tool applies to an open editor, in the order given on its
// command line: left or right clicks, drags, keys, the answer to the next menu, pauses, and
// checks of the host window's size. Clicks and drags are in the host window's pixels, so
// they land where meant only at the size they were written for.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hosteditor {

struct EditorInput {
  enum Kind { kClick, kRightClick, kDrag, kKey, kMenu, kWait, kExpectSize };
  // The modifier keys held down through an input (bits).
  enum Modifier : unsigned { kShift = 1, kControl = 2, kAlt = 4 };
  Kind kind = kClick;
  // Client pixels of the host window (the editor's window fills it); the drag's distance.
  int x = 0, y = 0, dx = 0, dy = 0;
  // kClick, kRightClick, kDrag: the modifier keys held from before the press until after the
  // release; kKey: the ones the character needs (Shift for 'A', '>', '_').
  unsigned modifiers = 0;
  // kKey: the Windows virtual key of the key pressed (a US keyboard's: '.' is VK_OEM_PERIOD)
  // and, for a printable key, the character it types (0: none).
  unsigned virtualKey = 0;
  char character = 0;
  // kMenu: an item id, or a label path ("Sub/Item"), or dismissed.
  int menuItem = 0;
  std::string menuPath;
  bool menuDismissed = false;
  // kWait: the pause, in milliseconds of the editor's clock.
  unsigned waitMs = 0;
  // kExpectSize: the host window's client size (pixels) the input after it was written for.
  int width = 0, height = 0;
};

// The longest pause --wait takes (a minute).
constexpr unsigned kLongestWaitMs = 60000;

// "X,Y" (left) or "X,Y,right", then any of ",shift", ",ctrl", ",alt" for the keys held
// through the click; false with a message when malformed.
bool ParseClick(const std::string& text, EditorInput* out, std::string* error);
// "X,Y:DX,DY": press at X,Y, move by DX,DY in steps, release; then any of ",shift",
// ",ctrl", ",alt" for the keys held through the drag.
bool ParseDrag(const std::string& text, EditorInput* out, std::string* error);
// One printable character ("a", "7", ".", "-") typed as a US keyboard types it, or a key
// name ("space", "return", "escape", "tab", "left", "right", "up", "down", "delete",
// "backspace", "home", "end", "F1".."F12").
bool ParseKey(const std::string& text, EditorInput* out, std::string* error);
// An item id ("3"), a label path ("Sub/Item") or "dismiss".
bool ParseMenuAnswer(const std::string& text, EditorInput* out, std::string* error);

// "MS": a pause of that many milliseconds, 0 to kLongestWaitMs.
bool ParseWait(const std::string& text, EditorInput* out, std::string* error);

// "WxH": the host window's size in pixels, each from 1 to 100000.
bool ParseExpectSize(const std::string& text, EditorInput* out, std::string* error);

// The input options as the command line gave them (option, value), in order: "--click",
// "--drag", "--key", "--menu", "--wait", "--expect-size". False with the message of the first
// one malformed.
bool ParseInputs(const std::vector<std::pair<std::string, std::string>>& given,
                 std::vector<EditorInput>* inputs, std::string* error);

// How the input is written on the command line, for messages.
std::string DescribeInput(const EditorInput& input);

}  // namespace hosteditor
