// Paths of the user's shell folders and of the module's own folder, as UTF-8 text.
// A folder that cannot be found leaves the output empty.
#pragma once

#include "framework/TextBuffer.h"
#include "platform/win32.h"

namespace plugfw {

// The common application-data folder when common is set, else the user's local one.
void GetAppDataPath(TextBuffer& out, bool common);
void GetLocalAppDataPath(TextBuffer& out);
// The local application-data folder followed by a separator and the name.
void GetLocalAppDataSubfolder(TextBuffer& out, const char* name);
void GetDesktopPath(TextBuffer& out);
void GetUserProfilePath(TextBuffer& out);
// Any shell folder; flags are the folder-path flags of the query.
void GetShellFolderPath(TextBuffer& out, int csidl, int flags);
// The common application-data folder (or the user's documents) followed by
// "VST3 Presets", the maker and the plug-in name.
void GetVST3PresetsPath(TextBuffer& out, const char* makerName, const char* pluginName,
                        bool common);

// The folder of the module's file, with a trailing separator; empty when unknown.
void GetModuleFolder(HMODULE module, TextBuffer& out);
// The folder of the host executable.
void GetHostFolder(TextBuffer& out);
void GetPluginFolder(TextBuffer& out, HMODULE module);

// The part of a file name up to and including its last separator; empty when there is
// none or it is the last character.
void GetFolderOfFileName(const char* fileName, TextBuffer& out);

}  // namespace plugfw
