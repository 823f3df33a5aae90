/*
 * Converts between UTF-8 strings and the fixed-size, zero-terminated UTF-16 buffers of the plug-in
 * interfaces. Both directions go through whole code points, and what cannot be decoded becomes
 * U+FFFD instead of failing.
 */
#include "hosts/vst3/Utf16.h"

namespace vst3host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point that is not a surrogate. U+20AC, for example, takes the three-byte branch
// and gives E2 82 AC.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one character at `i`, moving `i` past it; malformed bytes give U+FFFD.
char32_t DecodeUtf8(const std::string& text, size_t* i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(*i);
  // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
  // character.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  ++*i;
  if (extra < 0) return kReplacement;
  // The mask keeps the lead's payload: 5 bits with one byte following, 4 with two, 3 with three.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k, ++*i) {
    // The offending byte is not consumed, so it is decoded next: E2 41 gives U+FFFD and then "A".
    if (*i >= text.size() || (byte(*i) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (byte(*i) & 0x3F);
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  return c;
}

}  // namespace

std::string Utf8FromUtf16(const Steinberg::char16* text, size_t capacity) {
  std::string out;
  for (size_t i = 0; i < capacity && text[i]; ++i) {
    char32_t unit = static_cast<char16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < capacity) {
      char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra increment skips the low
        // half.
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
        ++i;
        continue;
      }
    }
    // A surrogate without its partner, including a high one in the buffer's last place, is
    // replaced.
    AppendUtf8(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit, &out);
  }
  return out;
}

void Utf16FromUtf8(const std::string& text, Steinberg::char16* out, size_t capacity) {
  if (capacity == 0) return;
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, &i);
    size_t units = c >= 0x10000 ? 2 : 1;
    // Using >= keeps a place for the terminator, and counting both units first means a pair is
    // never split. With capacity 4 and 2 units used, a pair no longer fits and the text ends
    // there.
    if (used + units >= capacity) break;
    if (units == 2) {
      out[used++] = static_cast<Steinberg::char16>(0xD800 + ((c - 0x10000) >> 10));
      out[used++] = static_cast<Steinberg::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[used++] = static_cast<Steinberg::char16>(c);
    }
  }
  out[used] = 0;
}

}  // namespace vst3host
