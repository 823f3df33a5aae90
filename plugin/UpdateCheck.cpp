/*
 * Cuts a plug-in name down to a product key and prints that key and the version into a caller's
 * URL format.
 */
#include "plugin/UpdateCheck.h"

#include <cstring>

namespace {

constexpr int kProductNameSize = 256;
constexpr const char* kNoGpuSuffix = "nogpu";

}  // namespace

void VersionCheckProductKey(const char* productName, plugfw::TextBuffer& key) {
  char name[kProductNameSize] = {};
  if (productName) std::strncpy(name, productName, sizeof(name) - 1);
  const size_t length = std::strlen(name);
  const size_t suffixLength = std::strlen(kNoGpuSuffix);
  // The length test comes first so that the compare cannot start before the buffer. "Foonogpu"
  // becomes "Foo", and a name equal to the suffix leaves an empty key.
  if (length >= suffixLength && std::strcmp(name + length - suffixLength, kNoGpuSuffix) == 0) {
    name[length - suffixLength] = '\0';
  }
  key.Set(name);
}

bool FormatVersionCheckUrl(const char* productName, const char* version, const char* urlFormat,
                           plugfw::TextBuffer& url) {
  if (!urlFormat) return false;
  plugfw::TextBuffer key;
  VersionCheckProductKey(productName, key);
  return url.SetFormatted(kMaxVersionCheckUrlLength, urlFormat, key.Get(), version ? version : "");
}
