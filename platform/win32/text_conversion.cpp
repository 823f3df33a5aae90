// MultiByteToWideChar and WideCharToMultiByte for UTF-8 (the system code page here) and
// UTF-32 wchar_t, with Windows' size protocol: a size of 0 asks for the units needed; a
// length of -1 includes the terminator; a buffer too small gives 0 and
// ERROR_INSUFFICIENT_BUFFER.
#include <cstring>
#include <vector>

#include "utf8.h"
#include "windows.h"

using namespace standin::detail;

namespace {

bool IsUtf8CodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Arguments both directions check the same way; 0 when they are usable.
DWORD CheckArguments(UINT codePage, DWORD flags, DWORD allowedFlags, const void* text,
                     int textLength, const void* out, int outLength) {
  if (!IsUtf8CodePage(codePage)) return ERROR_INVALID_PARAMETER;
  if ((flags & ~allowedFlags) != 0) return ERROR_INVALID_FLAGS;
  if (!text || textLength == 0 || textLength < -1 || outLength < 0) return ERROR_INVALID_PARAMETER;
  if ((!out && outLength > 0) || (out && out == text)) return ERROR_INVALID_PARAMETER;
  return 0;
}

template <class Unit>
int Deliver(const std::vector<Unit>& units, Unit* out, int outLength) {
  if (outLength == 0) return static_cast<int>(units.size());
  if (units.size() > static_cast<size_t>(outLength)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, units.data(), units.size() * sizeof(Unit));
  return static_cast<int>(units.size());
}

}  // namespace

UINT GetACP(void) { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength, LPWSTR out,
                        int outLength) {
  DWORD error =
      CheckArguments(codePage, flags, MB_ERR_INVALID_CHARS, text, textLength, out, outLength);
  if (error != 0) return Fail(error);
  size_t length = textLength == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::vector<wchar_t> units;
  units.reserve(length);
  for (size_t position = 0; position < length;) {
    char32_t value = 0;
    position += DecodeUtf8(bytes + position, length - position, &value);
    if (value == kInvalidSequence) {
      if (flags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      value = kReplacementCharacter;
    }
    units.push_back(static_cast<wchar_t>(value));
  }
  return Deliver(units, out, outLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength, LPSTR out,
                        int outLength, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  DWORD error =
      CheckArguments(codePage, flags, WC_ERR_INVALID_CHARS, text, textLength, out, outLength);
  if (error != 0) return Fail(error);
  // UTF-8 represents every character, so a default character makes no sense (as on Windows).
  if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
  size_t length = textLength == -1 ? std::wcslen(text) + 1 : static_cast<size_t>(textLength);
  std::vector<char> units;
  units.reserve(length);
  char bytes[4];
  for (size_t i = 0; i < length; ++i) {
    char32_t value = static_cast<char32_t>(text[i]);
    if (!IsScalarValue(value)) {
      if (flags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      value = kReplacementCharacter;
    }
    units.insert(units.end(), bytes, bytes + EncodeUtf8(value, bytes));
  }
  return Deliver(units, out, outLength);
}
