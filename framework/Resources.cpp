/*
 * Finds an embedded resource by name, falling back to a file path, and separately hands out a
 * resource's bytes. LocateResource and its enumeration callback share one text buffer: it carries
 * the wanted name in and is rewritten with a prefix on a match, so its final content tells whether
 * the search succeeded. LoadModuleResource passes its name on unchanged and therefore expects the
 * quoted form that LocateResource returns.
 */
#include "framework/Resources.h"

#include <climits>
#include <cstring>

#include "framework/AsciiCase.h"

namespace plugfw {

namespace {
constexpr char kFoundPrefix[] = "found: ";
constexpr int kFoundPrefixLength = sizeof(kFoundPrefix) - 1;
constexpr int kMinimumResourceSize = 8;
constexpr int kMaxResultLength = 260;
}  // namespace

BOOL CALLBACK FindResourceByNameProc(HMODULE, LPCSTR, LPSTR resourceName, LONG_PTR param) {
  TextBuffer* searchText = reinterpret_cast<TextBuffer*>(param);
  // An integer id is not a pointer and must not reach strlen. Returning TRUE moves on to the next
  // name, FALSE ends the enumeration.
  if (IS_INTRESOURCE(resourceName) || !searchText) return TRUE;

  // The stored name without its surrounding quotes.
  const int nameLength = static_cast<int>(std::strlen(resourceName));
  TextBuffer candidate;
  // An 8-character stored name gives the 6 characters between its ends; one of 2 or fewer leaves
  // the candidate empty.
  if (nameLength > 2 && !candidate.InsertAt(0, resourceName + 1, nameLength - 2, 0)) return TRUE;
  AsciiLowerInPlace(candidate.Get());

  AsciiLowerInPlace(searchText->Get());
  if (std::strcmp(searchText->Get(), candidate.Get()) != 0) return TRUE;
  searchText->SetFormatted(kFoundPrefixLength + candidate.GetLength(), "found: %s",
                           candidate.Get());
  return FALSE;
}

ResourceLocation LocateResource(const char* name, const char* type, TextBuffer& result, const char*,
                                HMODULE module, const char*) {
  if (!name || !name[0]) return kResourceNotFound;

  TextBuffer searchText(name);
  const int nameLength = searchText.GetLength();
  // The type must be real text here because its first character is read, whereas
  // LoadModuleResource also takes integer types.
  if (type && type[0]) {
    TextBuffer upperType(type);
    AsciiUpperInPlace(upperType.Get());
    EnumResourceNamesA(module, upperType.Get(), FindResourceByNameProc,
                       reinterpret_cast<LONG_PTR>(&searchText));
  }

  // A match is "found: " followed by the whole lower-cased name, so a name that itself
  // begins with those characters is not mistaken for one.
  const char* text = searchText.Get();
  // For a name of 8 characters a match has 7 + 8 = 15, while an unmatched text still has 8.
  if (searchText.GetLength() == kFoundPrefixLength + nameLength &&
      std::strncmp(text, kFoundPrefix, kFoundPrefixLength) == 0) {
    result.SetFormatted(kMaxResultLength, "\"%s\"", text + kFoundPrefixLength);
    return kResourceInModule;
  }
  // The file test uses the caller's spelling, since the callback may have lower-cased searchText.
  if (PathFileExistsA(name)) {
    result.Set(name);
    return kResourceFile;
  }
  return kResourceNotFound;
}

const void* LoadModuleResource(const char* name, const char* type, int* sizeOut, HMODULE module) {
  if (!name || !type) return nullptr;
  // Declared outside the branch because type points into it until FindResourceA has run.
  TextBuffer upperType;
  if (!IS_INTRESOURCE(type)) {
    upperType.Set(type);
    AsciiUpperInPlace(upperType.Get());
    type = upperType.Get();
  }
  HRSRC resource = FindResourceA(module, name, type);
  if (!resource) return nullptr;
  const DWORD size = SizeofResource(module, resource);
  if (size < static_cast<DWORD>(kMinimumResourceSize) || size > static_cast<DWORD>(INT_MAX)) {
    return nullptr;
  }

  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  // The earlier null returns leave sizeOut untouched, so the returned pointer has to be tested
  // first.
  if (sizeOut) *sizeOut = data ? static_cast<int>(size) : 0;
  return data;
}

}  // namespace plugfw
