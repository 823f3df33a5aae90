/*
 * Finds Windows shell folders and the folder a module was loaded from. Each lookup empties out
 * first, so an empty text means that the folder was not found, and the functions that append a
 * subfolder check for that. Shell paths arrive as wide text and are converted to UTF-8.
 */
#include "framework/Folders.h"

#include <cstring>

#include "framework/TextConversion.h"

namespace plugfw {

namespace {
constexpr int kShellPathCapacity = MAX_PATH;
constexpr int kModuleNameCapacity = 256;
constexpr int kMaxAppendedLength = 256;

const char* OrEmpty(const char* text) { return text ? text : ""; }
}  // namespace

void GetShellFolderPath(TextBuffer& out, int csidl, int flags) {
  out.Set("");
  wchar_t path[kShellPathCapacity] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, static_cast<DWORD>(flags), path))) return;
  WideToUtf8(out, path);
}

void GetAppDataPath(TextBuffer& out, bool common) {
  GetShellFolderPath(out, common ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA, SHGFP_TYPE_CURRENT);
}

void GetLocalAppDataPath(TextBuffer& out) {
  GetShellFolderPath(out, CSIDL_LOCAL_APPDATA, SHGFP_TYPE_CURRENT);
}

void GetLocalAppDataSubfolder(TextBuffer& out, const char* name) {
  GetLocalAppDataPath(out);
  // Without this check a failed lookup would leave "\name", a path from the root of the current
  // drive.
  if (out.GetLength() == 0) return;
  out.AppendFormatted(kMaxAppendedLength, "%c%s", platform::kPathSeparator, OrEmpty(name));
}

void GetDesktopPath(TextBuffer& out) { GetShellFolderPath(out, CSIDL_DESKTOP, SHGFP_TYPE_CURRENT); }

void GetUserProfilePath(TextBuffer& out) {
  GetShellFolderPath(out, CSIDL_PROFILE, SHGFP_TYPE_CURRENT);
}

void GetVST3PresetsPath(TextBuffer& out, const char* makerName, const char* pluginName,
                        bool common) {
  GetShellFolderPath(out, common ? CSIDL_COMMON_APPDATA : CSIDL_PERSONAL, SHGFP_TYPE_CURRENT);
  if (out.GetLength() == 0) return;
  const char separator = platform::kPathSeparator;
  out.AppendFormatted(kMaxAppendedLength, "%cVST3 Presets%c%s%c%s", separator, separator,
                      OrEmpty(makerName), separator, OrEmpty(pluginName));
}

// Keeps the final separator: "C:\Host\app.exe" gives "C:\Host\". A text ending in a separator
// names no file and gives an empty result. fileName must not point into out, which is cleared
// first.
void GetFolderOfFileName(const char* fileName, TextBuffer& out) {
  out.Set("");
  if (!fileName) return;
  const char* separator = std::strrchr(fileName, platform::kPathSeparator);
  if (!separator || separator[1] == 0) return;
  out.InsertAt(0, fileName, static_cast<int>(separator - fileName) + 1, 0);
}

void GetModuleFolder(HMODULE module, TextBuffer& out) {
  out.Set("");
  char fileName[kModuleNameCapacity] = {};
  const DWORD length = GetModuleFileNameA(module, fileName, kModuleNameCapacity);
  // A name cut to the buffer would give a wrong folder.
  if (length == 0 || length >= static_cast<DWORD>(kModuleNameCapacity)) return;
  GetFolderOfFileName(fileName, out);
}

// A null module stands for the executable of the running process, so GetPluginFolder needs the
// plug-in's own handle to give a different folder.
void GetHostFolder(TextBuffer& out) { GetModuleFolder(nullptr, out); }

void GetPluginFolder(TextBuffer& out, HMODULE module) { GetModuleFolder(module, out); }

}  // namespace plugfw
