/*
 * Turns rule text into stored rules and finds the one that applies to a host call. Add cuts the
 * text at its marks and stores a rule only when each part could be read; Match walks the stored
 * rules in the order they were added.
 */
#include "hosts/aax/Script.h"

#include <cstdlib>

namespace aaxhost {

namespace {

bool ParseInteger(const std::string& text, long long& out) {
  // On an empty text strtoll would stop at its end at once, and the text would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 reads prefixes too: 0x10 gives 16 and 010 gives 8.
  out = std::strtoll(text.c_str(), &end, 0);
  return end && *end == '\0';
}

bool ParseAnswer(const std::string& text, ScriptRule& rule) {
  if (text == "absent")
    rule.answer = Answer::kAbsent;
  else if (text == "null")
    rule.answer = Answer::kNull;
  else if (text == "throw")
    rule.answer = Answer::kThrow;
  else if (text == "throw-int")
    rule.answer = Answer::kThrowInt;
  else {
    long long value = 0;
    if (!ParseInteger(text, value)) return false;
    rule.answer = Answer::kResult;
    rule.value = static_cast<int32_t>(value);
  }
  return true;
}

}  // namespace

bool Script::Add(const std::string& text) {
  const size_t equals = text.find('=');
  const size_t dot = text.find('.');
  if (equals == std::string::npos || dot == std::string::npos || dot == 0 || dot > equals) {
    return false;
  }
  ScriptRule rule;
  rule.kind = text.substr(0, dot);
  std::string target = text.substr(dot + 1, equals - dot - 1);
  // The '#' part comes off first, so that a label's ')' is then the last character:
  // "0(IID_Factory)#2" becomes "0(IID_Factory)".
  const size_t hash = target.find('#');
  if (hash != std::string::npos) {
    long long occurrence = 0;
    if (!ParseInteger(target.substr(hash + 1), occurrence) || occurrence < 1) return false;
    rule.occurrence = static_cast<int>(occurrence);
    target.erase(hash);
  }
  const size_t open = target.find('(');
  if (open != std::string::npos) {
    if (target.back() != ')') return false;
    rule.label = target.substr(open + 1, target.size() - open - 2);
    target.erase(open);
  }
  long long position = 0;
  if (!ParseInteger(target, position) || position < 0) return false;
  rule.position = static_cast<int>(position);
  if (!ParseAnswer(text.substr(equals + 1), rule)) return false;
  mRules.push_back(rule);
  return true;
}

// The first rule that fits wins, so a rule for one occurrence must be added before one for every
// call. The pointer leads into mRules and holds only until the next Add or Clear.
const ScriptRule* Script::Match(const std::string& kind, int position, const std::string& label,
                                int occurrence, int labelOccurrence) const {
  for (const ScriptRule& rule : mRules) {
    if (rule.kind != kind || rule.position != position) continue;
    if (!rule.label.empty() && rule.label != label) continue;
    const int counted = rule.label.empty() ? occurrence : labelOccurrence;
    if (rule.occurrence != 0 && rule.occurrence != counted) continue;
    return &rule;
  }
  return nullptr;
}

}  // namespace aaxhost
