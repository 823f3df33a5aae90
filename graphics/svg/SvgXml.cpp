/*
 * Walks the text once from front to back, turning tags into StartElement and EndElement calls on
 * the handler and stepping over the rest. Read finds the next '<', ReadMarkup picks a routine by
 * the characters there, and that routine moves the shared position past what it consumed. A stack
 * of open element names checks the nesting, and a flag remembers that a root was seen. A false
 * result from a routine or the handler ends the reading, by which time earlier elements have
 * already been reported.
 */
#include "graphics/svg/SvgXml.h"

#include <cstdint>

namespace plugsvg {
namespace {

// Limits how many elements may be open at once: with 64 open, a further start tag is refused
// unless it closes itself.
constexpr size_t kMaxDepth = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up count as name characters, so UTF-8 names pass whole; the cast is needed
// because char may be signed.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '-' || c == '.' || (static_cast<unsigned char>(c) >= 0x80);
}

// Writes one to four bytes by the size of the code: 0x20AC falls in the three-byte range and
// becomes E2 82 AC. The caller has already ruled out surrogates and codes above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The text comes without '&' and ';' but with its '#', so the digits start at index 1, or at 2
// after an x. For "#xE9" the loop gives 14 * 16 + 9 = 233, appended as C3 A9.
bool DecodeCharacterReference(std::string_view entity, std::string& out) {
  const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
  size_t i = hex ? 2 : 1;
  if (i >= entity.size()) return false;
  uint32_t code = 0;
  for (; i < entity.size(); ++i) {
    const char c = entity[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint32_t(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = uint32_t(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = uint32_t(c - 'A' + 10);
    } else {
      return false;
    }
    code = code * (hex ? 16 : 10) + digit;
    // Checking after each digit also keeps the next multiplication well inside 32 bits, however
    // long the reference is.
    if (code > 0x10FFFF) return false;
  }
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  AppendUtf8(out, code);
  return true;
}

// Works in a single pass, so decoded text is not decoded again: "&amp;lt;" yields "&lt;". On
// failure out may hold a partial result.
bool DecodeEntities(std::string_view raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const size_t end = raw.find(';', i);
    if (end == std::string_view::npos) return false;
    const std::string_view entity = raw.substr(i + 1, end - i - 1);
    if (entity == "amp") {
      out += '&';
    } else if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity.empty() || entity[0] != '#' || !DecodeCharacterReference(entity, out)) {
      return false;
    }
    i = end;
  }
  return true;
}

class Reader {
 public:
  Reader(std::string_view text, XmlHandler& handler) : text_(text), handler_(handler) {}

  bool Read() {
    while (pos_ < text_.size()) {
      const size_t open = text_.find('<', pos_);
      if (open == std::string_view::npos) break;
      pos_ = open;
      if (!ReadMarkup()) return false;
    }
    return open_.empty() && sawRoot_;
  }

 private:
  bool StartsWith(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

  bool SkipPast(std::string_view terminator) {
    const size_t end = text_.find(terminator, pos_);
    if (end == std::string_view::npos) return false;
    pos_ = end + terminator.size();
    return true;
  }

  bool ReadMarkup() {
    // The special prefixes are tested before ReadStartTag, which would fail on them because '!',
    // '?' and '/' are not name characters.
    if (StartsWith("<!--")) return SkipPast("-->");
    if (StartsWith("<![CDATA[")) return !open_.empty() && SkipPast("]]>");
    if (StartsWith("<?")) return SkipPast("?>");
    if (StartsWith("<!DOCTYPE")) return ReadDoctype();
    if (StartsWith("</")) return ReadEndTag();
    return ReadStartTag();
  }

  // A document type with an internal subset could declare entities: refused.
  bool ReadDoctype() {
    if (sawRoot_) return false;
    const size_t end = text_.find('>', pos_);
    if (end == std::string_view::npos) return false;
    if (text_.substr(pos_, end - pos_).find('[') != std::string_view::npos) return false;
    pos_ = end + 1;
    return true;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  bool ReadName(std::string& name) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    name.assign(text_.substr(start, pos_ - start));
    return !name.empty();
  }

  bool ReadEndTag() {
    pos_ += 2;
    std::string name;
    if (!ReadName(name)) return false;
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '>') return false;
    ++pos_;
    if (open_.empty() || open_.back() != name) return false;
    open_.pop_back();
    return handler_.EndElement(name);
  }

  bool ReadAttribute(Attributes& attributes) {
    std::string name;
    if (!ReadName(name)) return false;
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '=') return false;
    ++pos_;
    SkipSpace();
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const char quote = text_[pos_++];
    const size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view raw = text_.substr(pos_, end - pos_);
    // Only a literal '<' is refused; "&lt;" passes, since decoding comes later.
    if (raw.find('<') != std::string_view::npos) return false;
    pos_ = end + 1;
    for (const auto& attribute : attributes) {
      if (attribute.first == name) return false;
    }
    std::string value;
    if (!DecodeEntities(raw, value)) return false;
    attributes.emplace_back(std::move(name), std::move(value));
    return true;
  }

  bool ReadStartTag() {
    ++pos_;
    std::string name;
    if (!ReadName(name)) return false;
    if (open_.empty() && sawRoot_) return false;
    Attributes attributes;
    for (;;) {
      const size_t before = pos_;
      SkipSpace();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_] == '>' || text_.substr(pos_, 2) == "/>") break;
      if (pos_ == before) return false;  // attributes must be separated by white space
      if (!ReadAttribute(attributes)) return false;
    }
    const bool empty = text_[pos_] == '/';
    pos_ += empty ? 2 : 1;
    sawRoot_ = true;
    if (!handler_.StartElement(name, attributes)) return false;
    // A self-closing element gets both calls at once and never enters the stack, so it does not
    // count towards the depth limit.
    if (empty) return handler_.EndElement(name);
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(std::move(name));
    return true;
  }

  std::string_view text_;
  XmlHandler& handler_;
  // Index of the next unread byte. StartsWith needs it to be no larger than the text size, since
  // substr throws beyond that.
  size_t pos_ = 0;
  std::vector<std::string> open_;
  bool sawRoot_ = false;
};

}  // namespace

bool ReadXml(std::string_view text, XmlHandler& handler) {
  Reader reader(text, handler);
  return reader.Read();
}

}  // namespace plugsvg
