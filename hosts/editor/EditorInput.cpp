#include "hosts/editor/EditorInput.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace hosteditor {

namespace {

// Whole numbers only, at most six digits and a sign.
bool ParseInt(const std::string& text, int* out) {
  if (text.empty() || text.size() > 7) return false;
  size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *out = std::atoi(text.c_str());
  return true;
}

bool ParsePair(const std::string& text, int* a, int* b) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseInt(text.substr(0, comma), a) && ParseInt(text.substr(comma + 1), b);
}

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

}  // namespace

bool ParseClick(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  std::string point = text;
  out->kind = EditorInput::kClick;
  const std::string rightSuffix = ",right";
  if (point.size() > rightSuffix.size() &&
      point.compare(point.size() - rightSuffix.size(), rightSuffix.size(), rightSuffix) == 0) {
    out->kind = EditorInput::kRightClick;
    point.resize(point.size() - rightSuffix.size());
  }
  if (ParsePair(point, &out->x, &out->y)) return true;
  *error = "--click takes X,Y or X,Y,right in editor pixels, not " + text;
  return false;
}

bool ParseDrag(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kDrag;
  const size_t colon = text.find(':');
  if (colon != std::string::npos && ParsePair(text.substr(0, colon), &out->x, &out->y) &&
      ParsePair(text.substr(colon + 1), &out->dx, &out->dy)) {
    return true;
  }
  *error = "--drag takes X,Y:DX,DY in editor pixels, not " + text;
  return false;
}

bool ParseKey(const std::string& text, EditorInput* out, std::string* error) {
  *out = EditorInput{};
  out->kind = EditorInput::kKey;
  if (text.size() == 1 && std::isprint(static_cast<unsigned char>(text[0]))) {
    const char c = text[0];
    out->character = c;
    out->virtualKey = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(c)));
    if (!std::isalnum(static_cast<unsigned char>(c))) out->virtualKey = 0;
    return true;
  }
  const std::string name = Lower(text);
  auto found = NamedKeys().find(name);
  if (found != NamedKeys().end()) {
    out->virtualKey = found->second;
    if (found->second == 0x20) out->character = ' ';
    return true;
  }
  int number = 0;
  if (name.size() >= 2 && name[0] == 'f' && ParseInt(name.substr(1), &number) && number >= 1 &&
      number <= 12) {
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
  if (ParseInt(text, &out->menuItem)) {
    if (out->menuItem > 0) return true;
    *error = "--menu takes an item id from 1, not " + text;
    return false;
  }
  out->menuPath = text;
  return true;
}

std::string DescribeInput(const EditorInput& input) {
  const std::string point = std::to_string(input.x) + "," + std::to_string(input.y);
  switch (input.kind) {
    case EditorInput::kClick:
      return "click " + point;
    case EditorInput::kRightClick:
      return "right click " + point;
    case EditorInput::kDrag:
      return "drag " + point + ":" + std::to_string(input.dx) + "," + std::to_string(input.dy);
    case EditorInput::kKey:
      return "key " + std::to_string(input.virtualKey);
    case EditorInput::kMenu:
      if (input.menuDismissed) return "menu dismiss";
      return "menu " + (input.menuPath.empty() ? std::to_string(input.menuItem) : input.menuPath);
  }
  return "";
}

}  // namespace hosteditor
