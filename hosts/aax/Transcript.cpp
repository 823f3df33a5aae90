/*
 * Turns the recorded calls into text lines in their order and counts them; the answer and the
 * instance stay out of the text, so a caller that needs them reads the records.
 */
#include "hosts/aax/Transcript.h"

namespace aaxhost {

std::string CallRecord::Text() const {
  return kind + "." + std::to_string(position) + "(" + arguments + ")";
}

std::vector<std::string> Transcript::Lines() const {
  std::vector<std::string> lines;
  for (const CallRecord& call : mCalls) lines.push_back(call.Text());
  return lines;
}

std::vector<std::string> Transcript::LinesOf(const std::string& kind) const {
  std::vector<std::string> lines;
  for (const CallRecord& call : mCalls) {
    if (call.kind == kind) lines.push_back(call.Text());
  }
  return lines;
}

int Transcript::Count(const std::string& kind, int position) const {
  int count = 0;
  for (const CallRecord& call : mCalls) {
    if (call.kind == kind && call.position == position) ++count;
  }
  return count;
}

}  // namespace aaxhost
