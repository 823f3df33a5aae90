#include "plugin/state/IMPlugPaths.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "framework/Folders.h"
#include "platform/win32.h"
#include "plugin/state/PluginFileAccess.h"

namespace {

constexpr int kMaxPathAppend = 256;

bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the last line of the text that reads key=integer, else value. Each '\n'
// of the text (length bytes and a NUL) is overwritten with a NUL, so a line is one line
// whatever its length, and only the start of a line is matched against the key.
int LastIniValue(char* text, int length, const char* key, int value) {
  for (int start = 0; start < length;) {
    const void* newline = std::memchr(text + start, '\n', static_cast<size_t>(length - start));
    const int end = newline ? static_cast<int>(static_cast<const char*>(newline) - text) : length;
    text[end] = '\0';
    int number = 0;
    if (IMPlugPaths::ScanIniLine(text + start, key, &number)) value = number;
    start = end + 1;
  }
  return value;
}

// Appends a separator and the name.
void AppendComponent(plugfw::TextBuffer& path, const char* name) {
  path.AppendFormatted(kMaxPathAppend, "%c%s", platform::kPathSeparator, name);
}

}  // namespace

const char* IMPlugPaths::SettingsFolderName(plugfw::PluginApiKind api) {
  return api == plugfw::kApiAAX ? "AAX" : "VST3";
}

void IMPlugPaths::Init() {
  if (!FindFolders(false)) return;
  EnsureFolder(&mDataFolder);
  EnsureFolder(&mSettingsFolder);
}

bool IMPlugPaths::MakeSettingsFolder(FileSaveDetail* detail) {
  if (mDataFolder.GetLength() == 0 && !FindFolders(true)) {
    if (detail) WhyNoDataFolder(*detail);
    return false;
  }
  return CreateFolderPath(mSettingsFolder.Get(), detail);
}

void IMPlugPaths::WhyNoDataFolder(FileSaveDetail& detail) {
  detail.result = FileSaveResult::kFailed;
#ifndef _WIN32
  // The local application-data folder was asked for and could not be made: where it would
  // be, walked as it was walked to be made, tells whether a link stopped it.
  plugfw::TextBuffer appData;
  plugfw::GetShellFolderPath(appData, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_DONT_VERIFY, SHGFP_TYPE_CURRENT);
  if (appData.GetLength() > 0) CreateFolderPath(appData.Get(), &detail);
#endif
}

bool IMPlugPaths::FindFolders(bool create) {
  mDataFolder.Set("");
  mSettingsFolder.Set("");
  plugfw::TextBuffer appData;
  plugfw::GetShellFolderPath(appData, CSIDL_LOCAL_APPDATA | (create ? CSIDL_FLAG_CREATE : 0),
                             SHGFP_TYPE_CURRENT);
  // Without a user folder the paths would name the file system's root.
  if (appData.GetLength() == 0) return false;
  mDataFolder.Set(appData.Get());
  AppendComponent(mDataFolder, kDataFolderName);
  mSettingsFolder.Set(mDataFolder.Get());
  const plugfw::PluginApiKind api = mPlugin ? mPlugin->GetApiKind() : plugfw::kApiVST3;
  AppendComponent(mSettingsFolder, SettingsFolderName(api));
  return true;
}

void IMPlugPaths::EnsureFolder(const plugfw::TextBuffer* path) {
  if (!path || path->GetLength() == 0) return;
  if (PathExists(path->Get())) return;
  CreateFolder(path->Get());
}

bool IMPlugPaths::ScanIniLine(const char* line, const char* key, int* value) {
  if (!line || !key || !value) return false;
  const size_t keyLength = std::strlen(key);
  if (std::strncmp(line, key, keyLength) != 0 || line[keyLength] != '=') return false;
  const char* p = line + keyLength + 1;
  while (IsScanSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (!IsDigit(*p)) return false;
  const char* end = p;
  while (IsDigit(*end)) ++end;
  // A run of digits too long for 64 bits is out of range as well.
  long long magnitude = 0;
  const auto result = std::from_chars(p, end, magnitude);
  if (result.ec != std::errc() || result.ptr != end) return false;
  const long long number = negative ? -magnitude : magnitude;
  if (number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

int IMPlugPaths::ReadIniInt(const char*, const char* key, int defaultValue) const {
  if (mDataFolder.GetLength() == 0 || !key) return defaultValue;
  plugfw::TextBuffer path(mDataFolder.Get());
  AppendComponent(path, kSettingsFileName);
  plugfw::HeapBuffer bytes;
  if (!ReadRegularFile(path.Get(), kMaxSettingsFileBytes, bytes)) return defaultValue;
  return LastIniValue(static_cast<char*>(bytes.Get()), bytes.GetSize() - 1, key, defaultValue);
}
