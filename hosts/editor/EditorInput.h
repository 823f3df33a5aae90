// The injected input a host tool applies to an open editor, in the order given on its
// command line: left or right clicks, drags, keys and the answer to the next menu.
#pragma once

#include <string>

namespace hosteditor {

struct EditorInput {
  enum Kind { kClick, kRightClick, kDrag, kKey, kMenu };
  Kind kind = kClick;
  // Client pixels of the editor window; the drag's distance.
  int x = 0, y = 0, dx = 0, dy = 0;
  // kKey: the Windows virtual key and, for a printable key, its character (0: none).
  unsigned virtualKey = 0;
  char character = 0;
  // kMenu: an item id, or a label path ("Sub/Item"), or dismissed.
  int menuItem = 0;
  std::string menuPath;
  bool menuDismissed = false;
};

// "X,Y" (left) or "X,Y,right"; false with a message when malformed.
bool ParseClick(const std::string& text, EditorInput* out, std::string* error);
// "X,Y:DX,DY": press at X,Y, move by DX,DY in steps, release.
bool ParseDrag(const std::string& text, EditorInput* out, std::string* error);
// One character ("a", "7") or a key name ("space", "return", "escape", "tab", "left",
// "right", "up", "down", "delete", "backspace", "home", "end", "F1".."F12").
bool ParseKey(const std::string& text, EditorInput* out, std::string* error);
// An item id ("3"), a label path ("Sub/Item") or "dismiss".
bool ParseMenuAnswer(const std::string& text, EditorInput* out, std::string* error);

// How the input is written on the command line, for messages.
std::string DescribeInput(const EditorInput& input);

}  // namespace hosteditor
