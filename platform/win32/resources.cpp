// Module resources from the tables each module registers at load.
#include <string>
#include <vector>

#include "errors.h"
#include "state.h"

using namespace standin::detail;

namespace {

using Lookup = ResourceRegistry::Lookup;

// dladdr takes the loader's lock, and module initialisers call in under it: resolve before
// taking the process lock.
HMODULE Resolve(HMODULE module) { return module ? module : GetModuleHandleA(nullptr); }

DWORD ErrorOf(Lookup lookup) {
  switch (lookup) {
    case Lookup::kNoResources:
      return ERROR_RESOURCE_DATA_NOT_FOUND;
    case Lookup::kNoType:
      return ERROR_RESOURCE_TYPE_NOT_FOUND;
    default:
      return ERROR_RESOURCE_NAME_NOT_FOUND;
  }
}

const standin::ResourceEntry* ValidEntry(HMODULE module, const void* handle) {
  module = Resolve(module);
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.resources.Validate(module, handle);
}

}  // namespace

void standin::RegisterResources(HMODULE module, const ResourceEntry* entries, size_t count) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.resources.Register(module, entries, count);
}

void standin::UnregisterResources(HMODULE module) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.resources.Unregister(module);
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!proc) return FailWith(ERROR_INVALID_PARAMETER);
  module = Resolve(module);
  std::vector<std::string> names;
  {
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    Lookup lookup = state.resources.NamesOfType(module, type, &names);
    if (lookup != Lookup::kFound) return FailWith(ErrorOf(lookup));
  }
  // The callback gets its own copy of each name and runs without the lock.
  for (std::string& name : names) {
    if (!proc(module, type, name.data(), param)) return FailWith(ERROR_RESOURCE_ENUM_USER_STOP);
  }
  return TRUE;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  const standin::ResourceEntry* entry = nullptr;
  module = Resolve(module);
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  Lookup lookup = state.resources.Find(module, name, type, &entry);
  if (lookup != Lookup::kFound) {
    SetLastError(ErrorOf(lookup));
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<standin::ResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const standin::ResourceEntry* entry = ValidEntry(module, resource);
  if (!entry || !entry->data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(entry->data);
}

// The loaded handle is the address of the bytes, which stay valid while the module is loaded.
LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const standin::ResourceEntry* entry = ValidEntry(module, resource);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(entry->size);
}
