// The plug-in's per-user folders and its settings file: the data folder (the user's
// local application-data folder and the plug-in's folder name), the settings folder
// below it per plug-in format, and the integers of "plugin.ini".
#pragma once

#include "framework/IPluginBase.h"
#include "framework/TextBuffer.h"
#include "plugin/state/PluginFileAccess.h"

class IMPlugPaths {
 public:
  static constexpr const char* kDataFolderName = "OmbrelV2nogpu";
  static constexpr const char* kSettingsFileName = "plugin.ini";

  // The plug-in this base belongs to; set before Init.
  void SetPlugin(plugfw::IPluginBase* plugin) { mPlugin = plugin; }
  plugfw::IPluginBase* GetPlugin() const { return mPlugin; }

  // Fills both paths and creates the folders that are missing, the owner's only (as every
  // folder the plug-in makes: PluginFileAccess.h). Without a local application-data folder
  // both paths stay empty and nothing is created.
  void Init();
  // Before a save into the settings folder, on the UI thread: without paths (Init found no
  // local application-data folder) asks for that folder to be made and fills both paths as
  // Init does; then makes every missing folder of the settings folder, the owner's only.
  // False when there is still no settings folder; detail, when given, receives what stopped
  // it (a link of the path the save rule refuses among it, for a data folder that could not
  // be had as for the settings folder).
  bool MakeSettingsFolder(FileSaveDetail* detail = nullptr);
  // Creates the folder (its last component only, the owner's only) when nothing exists at
  // the path; an empty or null path is left alone.
  static void EnsureFolder(const plugfw::TextBuffer* path);
  // The value of the last line of the settings file that reads key=integer, or the
  // default. The section is not consulted. A line ends at its newline whatever its length;
  // a settings file that is not a regular file, or is larger than kMaxSettingsFileBytes,
  // reads as missing.
  int ReadIniInt(const char* section, const char* key, int defaultValue) const;

  const plugfw::TextBuffer& GetDataFolder() const { return mDataFolder; }
  const plugfw::TextBuffer& GetSettingsFolder() const { return mSettingsFolder; }

  // "AAX" for the AAX deliverable, "VST3" for every other.
  static const char* SettingsFolderName(plugfw::PluginApiKind api);
  // The number a settings line gives for the key, as "key=%d" scans it; false when the
  // line does not start with the key and '=', has no number there, or the number does
  // not fit an int.
  static bool ScanIniLine(const char* line, const char* key, int* value);

 protected:
  // Fills both paths below the local application-data folder, asking for that folder to be
  // made when create is set; false, both paths empty, without one.
  bool FindFolders(bool create);
  // Why the local application-data folder could not be had (FindFolders(true) failed).
  static void WhyNoDataFolder(FileSaveDetail& detail);

  plugfw::IPluginBase* mPlugin = nullptr;
  plugfw::TextBuffer mDataFolder;
  plugfw::TextBuffer mSettingsFolder;
};
