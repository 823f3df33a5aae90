// Tables that pick the parameters a preset load or save may touch.
#pragma once

#include <cstdint>

#include "framework/IParam.h"

// One row: enumerator name, parameter id, type code, value format. Only the id is read.
struct PresetParamEntry {
  const char* enumName;
  int32_t id;
  int32_t typeCode;
  const char* format;
};

// The id of the row that ends a table.
constexpr int32_t kPresetTableEnd = -1;
// A first id that stands for every parameter whose preset flag is set.
constexpr int32_t kPresetTableAllFlagged = -2;

// The effect's table: "Quality" to "Filter Mode" (ids 3 to 13).
extern const PresetParamEntry kPluginPresetParamTable[];

// Selection of the readers: with a first id of kPresetTableAllFlagged, every parameter
// whose preset flag is set; otherwise the parameters whose index is an id of the table.
// A null table selects nothing.
bool IsParamSelectedByTable(const PresetParamEntry* table, int paramIdx,
                            const plugfw::IParam& param);

// Selection of the file writer: the parameters whose index is an id of the table.
bool IsParamListedInTable(const PresetParamEntry* table, int paramIdx);
