// Files named by UTF-8 paths: what the plug-in reads from its data folder, and the saves of
// the plug-in and of the host tools. Windows takes the wide-character calls; other systems
// take the UTF-8 path as it is.
#pragma once

#include <cstddef>

#include "framework/HeapBuffer.h"

// Largest preset file read; the plug-in writes about 1.2 KB.
constexpr int kMaxPresetFileBytes = 256 * 1024;
// Largest settings file read.
constexpr int kMaxSettingsFileBytes = 64 * 1024;
// Added to a saved file's path for the temporary file written beside it.
constexpr const char* kPartialFileSuffix = ".part";

// True when something (file or folder) exists at the path.
bool PathExists(const char* utf8Path);

// Why ReadRegularFile read nothing.
enum class FileReadFailure { kNone, kMissing, kNotRegularFile, kTooLarge, kUnreadable };

// The content of the regular file at the path (a symbolic link to one is followed),
// followed by one NUL byte. False, bytes emptied, when nothing is there, when it is not a
// regular file (a folder, a FIFO, a device: the open never waits on one), when it holds
// more than limit bytes (refused whole, not cut), or when it cannot be read. failure, when
// given, receives which (kNone for a file read).
bool ReadRegularFile(const char* utf8Path, int limit, plugfw::HeapBuffer& bytes,
                     FileReadFailure* failure = nullptr);

enum class FileSaveResult { kSaved, kNotRegularFile, kFailed };

// Makes the bytes the whole content of the file at the path. A symbolic link is followed
// to its final target, and that file is written (on Windows the path is taken as it is).
// The bytes go to a temporary file beside the target (its path and kPartialFileSuffix),
// which then takes the target's place and its permissions: a failed save leaves the old
// file as it was, and no temporary file. An existing target that is not a regular file (a
// folder, a device, a FIFO) is neither replaced nor written: kNotRegularFile.
FileSaveResult SaveWholeFile(const char* utf8Path, const void* bytes, size_t size);

// Makes every missing folder of the path, from the top down, each the owner's only (0700)
// where the system has modes (on Windows a new folder takes its parent's access rules);
// folders already there are left as they are. True when a folder is at the path in the end.
bool CreateFolderPath(const char* utf8Path);
