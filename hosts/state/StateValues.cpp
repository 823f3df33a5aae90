/*
 * Finds, reads and rewrites parameter values inside a saved plug-in state held in memory, by plain
 * text search. Both entry points first let FindBlock check the binary header and locate the text,
 * then let FindParamValue find where a value lies in it. Setting edits a copy of the text, builds
 * the whole state anew with matching sizes and swaps it in last, so a failure leaves the caller's
 * bytes alone.
 */
#include "hosts/state/StateValues.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "hosts/cli/CommandLine.h"

namespace hoststate {

using hostcli::ParseNumber;

namespace {

constexpr size_t kHeaderSize = 32;  // tags, sizes, versions and the text length

struct Block {
  size_t textStart = 0;
  size_t textLength = 0;
  size_t end = 0;  // first byte after the block and its pad bytes
};

// Least significant byte first, whatever the machine's own order: the hex bytes 20 00 00 00 give
// 32. The caller must already know that four bytes lie at `at`.
int32_t ReadInt32(const std::vector<char>& bytes, size_t at) {
  uint32_t v = 0;
  // The cast keeps a byte above 0x7F from being sign-extended over the bytes already gathered.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<int32_t>(v);
}

void AppendInt32(std::vector<char>* bytes, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool TagAt(const std::vector<char>& bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

bool FindBlock(const std::vector<char>& state, Block* block, std::string* error) {
  if (state.size() < kHeaderSize || !TagAt(state, 0, "RIFF") || !TagAt(state, 12, "TPCM") ||
      !TagAt(state, 16, "TPCS")) {
    *error = "the state is not a saved state of this effect";
    return false;
  }
  const int32_t outerSize = ReadInt32(state, 4);
  const int32_t length = ReadInt32(state, 28);
  // The 24 is what the outer size counts besides the text: the 32 header bytes less the first tag
  // and the size field itself.
  if (ReadInt32(state, 8) != 1 || ReadInt32(state, 24) != 1 || length <= 0 || outerSize < 24 + length ||
      kHeaderSize + static_cast<size_t>(length) > state.size()) {
    *error = "the saved state is damaged";
    return false;
  }
  block->textStart = kHeaderSize;
  block->textLength = static_cast<size_t>(length);
  // The pad byte may be counted in the outer size or not: for 101 bytes of text, 125 and 126 both
  // give an end of 134.
  block->end = 8 + static_cast<size_t>(outerSize) + (outerSize % 2);
  if (block->end > state.size()) {
    *error = "the saved state is cut short";
    return false;
  }
  return true;
}

// Titles are searched for in escaped form, so the XML itself need not be unescaped.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Six decimals, as the effect writes its values, unless that loses the value.
std::string FormatValue(double value) {
  // Room for the longest fixed form: a sign, 309 digits, the point and six decimals make 317
  // characters.
  char buffer[400];
  auto fixed = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  std::string text(buffer, fixed.ptr);
  double back = 0.0;
  if (ParseNumber(text, &back) && back == value) return text;
  // 0.0000001 would be written as 0.000000 and read back as 0, so it becomes 1e-07 here.
  auto shortest = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, shortest.ptr);
}

// The position of the value of attribute `attribute` inside the element that carries
// name="<title>", and its length; npos when there is no such element.
struct ValueSpan {
  size_t elementEnd = std::string::npos;  // position of the element's closing "/>" or ">"
  size_t valueStart = std::string::npos;  // npos when the element has no such attribute
  size_t valueLength = 0;
};

ValueSpan FindParamValue(const std::string& xml, const std::string& title) {
  const std::string nameAttribute = "name=\"" + Escape(title) + "\"";
  for (size_t tag = xml.find("<Param"); tag != std::string::npos; tag = xml.find("<Param", tag + 1)) {
    size_t close = xml.find('>', tag);
    if (close == std::string::npos) break;
    const char after = tag + 6 < xml.size() ? xml[tag + 6] : '\0';
    if (after != ' ' && after != '\t' && after != '\n' && after != '\r') continue;  // not <Parameter>
    const std::string element = xml.substr(tag, close - tag);
    size_t name = element.find(nameAttribute);
    // The element starts with "<Param", so name - 1 stays inside it. The blank asked for there
    // keeps out an attribute whose own name merely ends in "name".
    if (name == std::string::npos || (element[name - 1] != ' ' && element[name - 1] != '\t')) continue;
    ValueSpan span;
    span.elementEnd = (close > tag && xml[close - 1] == '/') ? close - 1 : close;
    size_t val = element.find(" val=\"");
    if (val != std::string::npos) {
      span.valueStart = tag + val + 6;
      size_t quote = xml.find('"', span.valueStart);
      if (quote == std::string::npos || quote > close) return ValueSpan{};
      span.valueLength = quote - span.valueStart;
    }
    return span;
  }
  return ValueSpan{};
}

}  // namespace

bool SetValuesInState(std::vector<char>* state, const std::vector<StateValue>& values, std::string* error) {
  Block block;
  if (!FindBlock(*state, &block, error)) return false;
  std::string xml(state->data() + block.textStart, block.textLength);
  for (const StateValue& v : values) {
    // Looked up afresh for each value, since the edit before it may have shifted every later
    // position.
    ValueSpan span = FindParamValue(xml, v.title);
    if (span.elementEnd == std::string::npos) {
      *error = "the saved state has no value for " + v.title;
      return false;
    }
    const std::string text = FormatValue(v.plain);
    if (span.valueStart == std::string::npos) {
      // Stepping back over blanks turns <Param name="Slope" /> into <Param name="Slope"
      // val="75.000000" />.
      size_t at = span.elementEnd;
      while (xml[at - 1] == ' ' || xml[at - 1] == '\t') --at;
      xml.insert(at, " val=\"" + text + "\"");
    } else {
      xml.replace(span.valueStart, span.valueLength, text);
    }
  }
  const int32_t length = static_cast<int32_t>(xml.size());
  const int32_t pad = length % 2;
  std::vector<char> rebuilt;
  rebuilt.reserve(kHeaderSize + xml.size() + 1 + (state->size() - block.end));
  rebuilt.insert(rebuilt.end(), {'R', 'I', 'F', 'F'});
  // A text of 101 bytes gets one pad byte, an outer size of 126 and an inner size of 109, which
  // leaves the pad out.
  AppendInt32(&rebuilt, 24 + length + pad);
  AppendInt32(&rebuilt, 1);
  rebuilt.insert(rebuilt.end(), {'T', 'P', 'C', 'M', 'T', 'P', 'C', 'S'});
  AppendInt32(&rebuilt, 8 + length);
  AppendInt32(&rebuilt, 1);
  AppendInt32(&rebuilt, length);
  rebuilt.insert(rebuilt.end(), xml.begin(), xml.end());
  if (pad) rebuilt.push_back('\0');
  rebuilt.insert(rebuilt.end(), state->begin() + static_cast<std::ptrdiff_t>(block.end), state->end());
  state->swap(rebuilt);
  return true;
}

bool ReadValueFromState(const std::vector<char>& state, const std::string& title, double* plain, std::string* error) {
  Block block;
  if (!FindBlock(state, &block, error)) return false;
  std::string xml(state.data() + block.textStart, block.textLength);
  ValueSpan span = FindParamValue(xml, title);
  // A missing element, an element without val and a text that is no number all give the same
  // message.
  if (span.elementEnd == std::string::npos || span.valueStart == std::string::npos ||
      !ParseNumber(xml.substr(span.valueStart, span.valueLength), plain)) {
    *error = "the saved state has no value for " + title;
    return false;
  }
  return true;
}

}  // namespace hoststate
