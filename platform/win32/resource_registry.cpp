/*
 * Keeps every module's resource tables in one flat list and answers lookups by walking it in
 * registration order, skipping tables of other modules. Entries are not copied: the list points
 * into the caller's arrays, which must stay in memory until Unregister drops them. A failed lookup
 * is narrowed in steps, from a module without tables, to a missing type, to a missing name.
 */
#include "resource_registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace standin::detail {
namespace {

bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    // The casts are needed because toupper is undefined for negative char values.
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  // True only when both strings ended together: for "ab" and "abc" this compares the terminator
  // with 'c'.
  return *a == *b;
}

// An integer name is a small number held in a pointer, so it must be ruled out before SameText
// reads through it.
bool IsIntegerName(const char* name) { return IS_INTRESOURCE(name); }

bool ListedBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) <
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

void ResourceRegistry::Register(HMODULE module, const ResourceEntry* entries, size_t count) {
  if (!module || (!entries && count > 0)) return;
  for (Table& table : tables_) {
    // Updating the count in place keeps NamesOfType from listing the same entries twice.
    if (table.module == module && table.entries == entries) {
      table.count = count;
      return;
    }
  }
  tables_.push_back(Table{module, entries, count});
}

void ResourceRegistry::Unregister(HMODULE module) {
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                               [module](const Table& table) { return table.module == module; }),
                tables_.end());
}

bool ResourceRegistry::HasModule(HMODULE module) const {
  return std::any_of(tables_.begin(), tables_.end(),
                     [module](const Table& table) { return table.module == module; });
}

ResourceRegistry::Lookup ResourceRegistry::NamesOfType(HMODULE module, const char* type,
                                                       std::vector<std::string>* names) const {
  if (!HasModule(module)) return Lookup::kNoResources;
  if (IsIntegerName(type)) return Lookup::kNoType;
  for (const Table& table : tables_) {
    if (table.module != module) continue;
    for (size_t i = 0; i < table.count; ++i) {
      if (SameText(table.entries[i].type, type)) names->push_back(table.entries[i].name);
    }
  }
  // The test relies on the caller passing an empty vector, since names are appended.
  if (names->empty()) return Lookup::kNoType;
  std::sort(names->begin(), names->end(), ListedBefore);
  return Lookup::kFound;
}

ResourceRegistry::Lookup ResourceRegistry::Find(HMODULE module, const char* name, const char* type,
                                                const ResourceEntry** found) const {
  if (!HasModule(module)) return Lookup::kNoResources;
  if (IsIntegerName(type)) return Lookup::kNoType;
  bool typeSeen = false;
  for (const Table& table : tables_) {
    if (table.module != module) continue;
    for (size_t i = 0; i < table.count; ++i) {
      const ResourceEntry& entry = table.entries[i];
      if (!SameText(entry.type, type)) continue;
      typeSeen = true;
      // A name mismatch goes on searching, as a later entry or table may still match.
      if (!IsIntegerName(name) && SameText(entry.name, name)) {
        *found = &entry;
        return Lookup::kFound;
      }
    }
  }
  return typeSeen ? Lookup::kNoName : Lookup::kNoType;
}

const ResourceEntry* ResourceRegistry::Validate(HMODULE module, const void* handle) const {
  for (const Table& table : tables_) {
    if (table.module != module) continue;
    for (size_t i = 0; i < table.count; ++i) {
      // Only addresses are compared; the handle itself is never read through, so a stale one just
      // fails to match.
      if (&table.entries[i] == handle) return &table.entries[i];
    }
  }
  return nullptr;
}

}  // namespace standin::detail
