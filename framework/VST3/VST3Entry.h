// The module entry of a VST3 plug-in: the exported functions a host calls, the factory with
// the module's one class, and the create function of that class.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace plugfw {

class IPluginVST3;

// What the factory tells the host about the module and its class.
struct VST3ClassDescription {
  const char* vendor;  // in the factory's information and in the class's alike
  const char* url;
  const char* email;
  const char* pluginName;
  int32_t makerCode;   // four-character code, first character in the top byte
  int32_t pluginCode;  // four-character code
  int32_t version;     // version word (major << 16 | minor << 8 | patch)
  const char* subCategories;
};

// Supplied by the module that links the entry: its class and a new object of it.
const VST3ClassDescription& GetVST3ClassDescription();
IPluginVST3* MakeVST3PluginObject();

// The class identifier: eight fixed bytes, then the maker and the plug-in code, each in
// reading order.
void MakeVST3ClassId(int32_t makerCode, int32_t pluginCode, Steinberg::TUID cid);

// The class's create function: a new plug-in object as its audio processor face, made
// under a lock shared by all threads; the context is not used.
Steinberg::FUnknown* CreateVST3Instance(void* context);

// The module handle InitDll made available to the editor; null before InitDll.
HINSTANCE GetVST3ModuleHandle();

}  // namespace plugfw

extern "C" {
SMTG_EXPORT_SYMBOL bool InitDll();
SMTG_EXPORT_SYMBOL bool ExitDll();
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
// The library entry: keeps the module handle at process attach.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
