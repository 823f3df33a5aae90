// The limits of the files the plug-in reads from its data folder. Reading, saving and
// making folders: framework/files/FileAccess.h.
#pragma once

#include "framework/files/FileAccess.h"

// Largest preset file read; the plug-in writes about 1.2 KB.
constexpr int kMaxPresetFileBytes = 256 * 1024;
// Largest settings file read.
constexpr int kMaxSettingsFileBytes = 64 * 1024;
