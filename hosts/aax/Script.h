// What the host objects answer instead of success: per kind and position (optionally only
// the n-th such call, counted over every object of the kind) a result, an exception of
// the host's, or for queries and creations an absent interface or a success without one.
// Written as text: "K.13=-20004", "M.4#13=-20001", "E.4=throw", "F.3=throw-int",
// "R.0(IID_Factory)=absent", "R.0(IID_Factory)=null", "F.3(CLS_Coll)=absent".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aaxhost {

enum class Answer {
  kResult,    // return the value
  kAbsent,    // a query or creation answers no interface (0x80000004, null)
  kNull,      // a query or creation answers success with a null pointer
  kThrow,     // the host object throws a standard exception
  kThrowInt,  // the host object throws a bare int32
};

struct ScriptRule {
  std::string kind;
  int position = 0;
  std::string label;   // identifier label of a query or class of a creation; "" for any
  int occurrence = 0;  // 0: every call
  Answer answer = Answer::kResult;
  int32_t value = 0;
};

class Script {
 public:
  // False (nothing added) for text that is no rule.
  bool Add(const std::string& text);
  void Add(const ScriptRule& rule) { mRules.push_back(rule); }
  // The rule for a call of kind.position with that label, or null. A rule with a label
  // counts the calls with that label (labelOccurrence), one without counts them all
  // (occurrence); both 1-based.
  const ScriptRule* Match(const std::string& kind, int position, const std::string& label,
                          int occurrence, int labelOccurrence) const;
  void Clear() { mRules.clear(); }

 private:
  std::vector<ScriptRule> mRules;
};

}  // namespace aaxhost
