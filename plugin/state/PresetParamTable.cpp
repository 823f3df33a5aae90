/*
 * Decides which parameters a preset read or write covers, by a linear scan of a table that its end
 * row closes. The reader's test adds two cases ahead of the shared scan: a null table and a
 * leading marker row.
 */
#include "plugin/state/PresetParamTable.h"

const PresetParamEntry kPluginPresetParamTable[] = {
    {"kQuality", 3, 3, "%d"},       {"kSlope", 4, 4, "%.1lf"},
    {"kCFrequency", 5, 4, "%.1lf"}, {"kCProtection", 6, 2, "%d"},
    {"kAutoGain", 7, 2, "%d"},      {"kLimitFreq", 8, 2, "%d"},
    {"kChanMode", 9, 2, "%d"},      {"kChanMonitor", 10, 2, "%d"},
    {"kMix", 11, 4, "%.1lf"},       {"kGain", 12, 4, "%.1lf"},
    {"kDAMode", 13, 2, "%d"},       {nullptr, kPresetTableEnd, 0, nullptr},
};

bool IsParamListedInTable(const PresetParamEntry* table, int paramIdx) {
  // The end test comes before the id comparison, so kPresetTableEnd itself is never found.
  for (const PresetParamEntry* row = table; row && row->id != kPresetTableEnd; ++row) {
    if (row->id == paramIdx) return true;
  }
  return false;
}

bool IsParamSelectedByTable(const PresetParamEntry* table, int paramIdx,
                            const plugfw::IParam& param) {
  if (!table) return false;
  // Only the first row is tested for the marker, and the parameter's own flag then decides without
  // a scan.
  if (table->id == kPresetTableAllFlagged) return param.GetPresetFlag();
  return IsParamListedInTable(table, paramIdx);
}
