// Embedded resource tables, keyed by module. Every member is used with the process lock held.
#pragma once

#include <string>
#include <vector>

#include "standin_test.h"

namespace standin::detail {

class ResourceRegistry {
 public:
  enum class Lookup { kFound, kNoResources, kNoType, kNoName };

  // A table registered again replaces itself; a module may hold several tables.
  void Register(HMODULE module, const ResourceEntry* entries, size_t count);
  void Unregister(HMODULE module);

  // Names of the type (compared without case) as stored, sorted without case.
  Lookup NamesOfType(HMODULE module, const char* type, std::vector<std::string>* names) const;
  // Name and type compared without case; integer names (IS_INTRESOURCE) match no entry.
  Lookup Find(HMODULE module, const char* name, const char* type,
              const ResourceEntry** found) const;
  // The entry when it belongs to one of the module's tables.
  const ResourceEntry* Validate(HMODULE module, const void* handle) const;

 private:
  struct Table {
    HMODULE module;
    const ResourceEntry* entries;
    size_t count;
  };
  bool HasModule(HMODULE module) const;

  std::vector<Table> tables_;
};

}  // namespace standin::detail
