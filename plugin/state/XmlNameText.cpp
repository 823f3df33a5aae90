#include "plugin/state/XmlNameText.h"

#include <cstring>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr int kReplacementSize = 3;

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// The UTF-8 sequence at p: its length when it is one, else minus the length of its longest
// start that could begin one (at least one byte).
int SequenceAt(const unsigned char* p) {
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return -1;
  }
  if (!IsContinuation(p[1], low, high)) return -1;
  for (int i = 2; i < length; ++i) {
    if (!IsContinuation(p[i])) return -i;
  }
  return length;
}

// Bytes the valid form of the text takes, terminator excluded.
int ValidUtf8Size(const unsigned char* text) {
  int size = 0;
  while (*text) {
    const int sequence = SequenceAt(text);
    size += sequence > 0 ? sequence : kReplacementSize;
    text += sequence > 0 ? sequence : -sequence;
  }
  return size;
}

}  // namespace

bool SetValidUtf8(plugfw::TextBuffer& out, const char* text) {
  if (!text) text = "";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  plugfw::TextBuffer valid;
  char* write = valid.Resize(ValidUtf8Size(bytes) + 1);
  if (!write) return false;
  while (*bytes) {
    const int sequence = SequenceAt(bytes);
    if (sequence > 0) {
      std::memcpy(write, bytes, static_cast<size_t>(sequence));
      write += sequence;
      bytes += sequence;
    } else {
      std::memcpy(write, kReplacement, kReplacementSize);
      write += kReplacementSize;
      bytes += -sequence;
    }
  }
  *write = '\0';
  out = valid;
  return out.GetSize() == valid.GetSize();
}
