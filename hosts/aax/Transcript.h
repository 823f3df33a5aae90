// Every call that reached a host object, in order: the object's kind and instance, the
// position, the arguments as text and the answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aaxhost {

struct CallRecord {
  std::string kind;  // "R", "F", "C", "E", "K", "M", ...
  int instance = 0;  // 1 for the first object of the kind
  int position = 0;
  std::string arguments;
  int64_t result = 0;  // the answer (a new count for positions 1 and 2)

  // "K.13(6,4,0)".
  std::string Text() const;
};

class Transcript {
 public:
  void Record(CallRecord call) { mCalls.push_back(std::move(call)); }
  const std::vector<CallRecord>& Calls() const { return mCalls; }
  std::vector<std::string> Lines() const;
  // The calls of one kind (all instances), as text.
  std::vector<std::string> LinesOf(const std::string& kind) const;
  // Calls of kind.position.
  int Count(const std::string& kind, int position) const;
  void Clear() { mCalls.clear(); }

 private:
  std::vector<CallRecord> mCalls;
};

}  // namespace aaxhost
