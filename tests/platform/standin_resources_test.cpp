// Module handles, module file names and embedded resources.
#include <dlfcn.h>
#include <limits.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standin_test_support.h"

namespace {

std::string ReadDataFile(const char* name) {
  std::ifstream file(std::string(STANDIN_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes of a resource, or nothing with the last error set.
bool ReadResource(HMODULE module, LPCSTR name, LPCSTR type, std::string* bytes) {
  HRSRC resource = FindResourceA(module, name, type);
  if (!resource) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = LockResource(loaded);
  // A null pointer counts as failure, so a resource of zero length must still lock to a non-null
  // pointer; the "empty file" case relies on this.
  if (!data) return false;
  // The length comes from SizeofResource and not from a terminator, so zero bytes inside the data
  // are kept.
  bytes->assign(static_cast<const char*>(data), SizeofResource(module, resource));
  return true;
}

TEST(standin_Resources, LookupsCompareWithoutCaseAndKeepQuotes) {
  const struct {
    const char* label;
    LPCSTR name;
    LPCSTR type;
    const char* file;  // nullptr: not found with `error`
    DWORD error;
  } cases[] = {
      {"as stored", "\"BACKGROUND@2X.PNG\"", "PNG", "background@2x.png", 0},
      {"lower case", "\"background@2x.png\"", "png", "background@2x.png", 0},
      {"under eight bytes", "\"tiny.bin\"", "Bin", "tiny.bin", 0},
      {"every byte value", "\"BYTES.BIN\"", "BIN", "bytes.bin", 0},
      {"renamed file", "\"verdana.ttf\"", "TTF", "bytes.bin", 0},
      {"empty file", "\"EMPTY.TXT\"", "TXT", "empty.txt", 0},
      {"name without its quotes", "background@2x.png", "PNG", nullptr,
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"unknown name", "\"MISSING.PNG\"", "PNG", nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"name of another type", "\"TINY.BIN\"", "PNG", nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"unknown type", "\"TINY.BIN\"", "GIF", nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"integer name", MAKEINTRESOURCEA(1), "PNG", nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"integer type", "\"TINY.BIN\"", MAKEINTRESOURCEA(10), nullptr,
       ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes;
    SetLastError(0);
    bool found = ReadResource(nullptr, c.name, c.type, &bytes);
    // Stops the test on a mismatch, because the branches below rely on found agreeing with the
    // table.
    ASSERT_EQ(c.file != nullptr, found);
    if (found) {
      EXPECT_EQ(ReadDataFile(c.file), bytes);
    } else {
      EXPECT_EQ(c.error, GetLastError());
    }
  }
}

TEST(standin_Resources, ExplicitModuleHandleEqualsNull) {
  std::string viaNull, viaHandle;
  ASSERT_TRUE(ReadResource(nullptr, "\"TINY.BIN\"", "BIN", &viaNull));
  // A null module means the executable, so its explicit handle must lead to the same table.
  ASSERT_TRUE(ReadResource(GetModuleHandleA(nullptr), "\"TINY.BIN\"", "BIN", &viaHandle));
  EXPECT_EQ(viaNull, viaHandle);
}

TEST(standin_Resources, BadResourceHandlesFail) {
  HRSRC resource = FindResourceA(nullptr, "\"TINY.BIN\"", "BIN");
  ASSERT_NE(nullptr, resource);
  int notAResource = 0;
  // A non-null pointer to something that is no resource entry: it has to be refused with an error,
  // and its size reported as 0.
  HRSRC forged = reinterpret_cast<HRSRC>(&notAResource);
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadResource(nullptr, forged));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_EQ(0u, SizeofResource(nullptr, forged));
  HMODULE standinModule = standin::ModuleOf(reinterpret_cast<const void*>(&GetTickCount));
  // The resource is genuine but the module is not its owner, so the pair must be refused even
  // though each half is valid alone.
  EXPECT_EQ(nullptr, LoadResource(standinModule, resource))
      << "the resource belongs to the executable";
  EXPECT_EQ(nullptr, LockResource(nullptr));
}

struct Enumeration {
  std::vector<std::string> names;
  HMODULE module = nullptr;
  size_t stopAfter = 0;  // 0: never stop
  // Starts true and is only ever cleared, so one failed lookup in any callback is still visible
  // after the enumeration.
  bool nestedLookupsWork = true;
};

// The enumeration calls this once for each name and goes on while it returns non-zero. The
// parameter carries the address of the caller's Enumeration, which must outlive the call.
BOOL CALLBACK CollectName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* enumeration = reinterpret_cast<Enumeration*>(param);
  enumeration->names.push_back(name);
  enumeration->module = module;
  // The stand-in's lock is not held here: a lookup from the callback works.
  if (!FindResourceA(module, name, type)) enumeration->nestedLookupsWork = false;
  // The name has just been added, so the size is at least 1 and a stopAfter of 0 can't match. With
  // stopAfter 1 the first name already gives FALSE.
  return enumeration->names.size() != enumeration->stopAfter;
}

TEST(standin_Resources, EnumerationListsQuotedNamesAndStops) {
  Enumeration all;
  EXPECT_TRUE(EnumResourceNamesA(nullptr, "bin", CollectName, reinterpret_cast<LONG_PTR>(&all)));
  // The vectors are compared element by element, so the order counts as well as the quotes and the
  // upper case, although the type was asked for in lower case.
  EXPECT_EQ((std::vector<std::string>{"\"BYTES.BIN\"", "\"TINY.BIN\""}), all.names);
  EXPECT_EQ(GetModuleHandleA(nullptr), all.module);
  EXPECT_TRUE(all.nestedLookupsWork);

  Enumeration stopped;
  stopped.stopAfter = 1;
  SetLastError(0);
  // Stopping from the callback makes the call return FALSE as a failure would; only the last error
  // tells the two apart.
  EXPECT_FALSE(
      EnumResourceNamesA(nullptr, "BIN", CollectName, reinterpret_cast<LONG_PTR>(&stopped)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP), GetLastError());
  EXPECT_EQ(1u, stopped.names.size());

  Enumeration none;
  EXPECT_FALSE(EnumResourceNamesA(nullptr, "GIF", CollectName, reinterpret_cast<LONG_PTR>(&none)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
  EXPECT_TRUE(none.names.empty());
}

std::string ExecutablePath() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length; a failure
  // gives -1 and so an empty string.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  return length > 0 ? std::string(path, length) : "";
}

TEST(standin_Modules, ModuleOfGivesTheContainingModule) {
  HMODULE executable = GetModuleHandleA(nullptr);
  ASSERT_NE(nullptr, executable);
  // ExecutablePath is compiled into this test program, so its address must lead to the
  // executable's handle.
  EXPECT_EQ(executable, standin::ModuleOf(reinterpret_cast<const void*>(&ExecutablePath)));
  HMODULE standinModule = standin::ModuleOf(reinterpret_cast<const void*>(&GetTickCount));
  EXPECT_NE(nullptr, standinModule);
  EXPECT_NE(executable, standinModule);
  // A stack address lies in no loaded module, so the answer has to be null and not the nearest
  // module.
  int onTheStack = 0;
  EXPECT_EQ(nullptr, standin::ModuleOf(&onTheStack));
  SetLastError(0);
  EXPECT_EQ(nullptr, GetModuleHandleA("user32.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST(standin_Modules, FileNamesOfExecutableAndSharedObject) {
  char path[PATH_MAX];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  // Building the string from the returned length checks that the length leaves out the terminator.
  EXPECT_EQ(ExecutablePath(), std::string(path, length));
  EXPECT_EQ(length, GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof(path)));

  HMODULE standinModule = standin::ModuleOf(reinterpret_cast<const void*>(&GetTickCount));
  length = GetModuleFileNameA(standinModule, path, sizeof(path));
  ASSERT_GT(length, 0u);
  EXPECT_NE(nullptr, std::strstr(path, "/libwin32standin-")) << path;

  // An address within the executable's image but 16 bytes past its base. Unlike ModuleOf,
  // GetModuleFileNameA accepts just the base itself.
  auto* inside = reinterpret_cast<HMODULE>(reinterpret_cast<char*>(GetModuleHandleA(nullptr)) + 16);
  SetLastError(0);
  EXPECT_EQ(0u, GetModuleFileNameA(inside, path, sizeof(path))) << "not a module base";
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST(standin_Modules, LongFileNamesAreTruncated) {
  const std::string full = ExecutablePath();
  const DWORD size = static_cast<DWORD>(full.size());
  // For a path of 20 characters, a buffer of 21 returns 20 without an error. A buffer of 20 also
  // returns 20, but holds 19 characters and a terminator and sets the error. A buffer of 5 returns
  // 5 and holds 4 characters.
  const struct {
    const char* label;
    DWORD buffer;
    DWORD result;
    DWORD error;
  } cases[] = {
      {"room for the terminator", size + 1, size, 0},
      {"no room for the terminator", size, size, ERROR_INSUFFICIENT_BUFFER},
      {"five bytes", 5, 5, ERROR_INSUFFICIENT_BUFFER},
      {"no buffer", 0, 0, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // One byte more than the call is told about, as a guard that must still be '#' afterwards. It
    // also gives the zero-length case a real pointer.
    std::vector<char> buffer(c.buffer + 1, '#');
    SetLastError(0);
    EXPECT_EQ(c.result, GetModuleFileNameA(nullptr, buffer.data(), c.buffer));
    EXPECT_EQ(c.error, GetLastError());
    // With a length of 0 there is no terminator to read up to, and c.buffer - 1 would wrap round.
    if (c.buffer > 0) {
      EXPECT_EQ(full.substr(0, c.buffer - 1), std::string(buffer.data()));
    }
    EXPECT_EQ('#', buffer[c.buffer]) << "nothing written past the buffer";
  }
}

// The loadable module has its own table: same resource name, its own bytes; unloading it
// takes its table away.
TEST(standin_Modules, EachModuleKeepsItsOwnResources) {
  // RTLD_LOCAL keeps the module's symbols out of the global scope, so the anchor is fetched
  // through dlsym on this handle.
  void* library = dlopen(STANDIN_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  auto anchor = reinterpret_cast<const void* (*)()>(dlsym(library, "StandinTestModuleAnchor"));
  ASSERT_NE(nullptr, anchor);
  // The anchor function returns an address that ModuleOf can trace back to the loaded module.
  HMODULE module = standin::ModuleOf(anchor());
  ASSERT_NE(nullptr, module);
  EXPECT_NE(GetModuleHandleA(nullptr), module);

  char path[PATH_MAX];
  DWORD length = GetModuleFileNameA(module, path, sizeof(path));
  EXPECT_EQ(std::string(STANDIN_TEST_MODULE), std::string(path, length));

  std::string fromModule, fromExecutable;
  ASSERT_TRUE(ReadResource(module, "\"shared.txt\"", "TXT", &fromModule));
  ASSERT_TRUE(ReadResource(nullptr, "\"shared.txt\"", "TXT", &fromExecutable));
  EXPECT_EQ(ReadDataFile("module_shared.txt"), fromModule);
  EXPECT_EQ(ReadDataFile("shared.txt"), fromExecutable);
  EXPECT_EQ(nullptr, FindResourceA(module, "\"TINY.BIN\"", "BIN")) << "the executable's own";

  // From here on module is a stale value, used only as a key for the lookup. The expected error
  // differs from those for an unknown type or name, since the whole table is gone.
  ASSERT_EQ(0, dlclose(library));
  SetLastError(0);
  EXPECT_EQ(nullptr, FindResourceA(module, "\"shared.txt\"", "TXT"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND), GetLastError());
}

}  // namespace
