// Plug-ins built from different versions of this code, loaded into one host process, each
// reach the Win32 stand-in of their own bundle; a module built from the host's own sources
// shares the host's stand-in, one window system for the process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// The functions a probe module exports (tests/platform/standin_bundle_probe.cpp).
struct Probe {
  void* handle = nullptr;
  const char* (*standinFile)() = nullptr;
  void (*setLastError)(DWORD) = nullptr;
  DWORD (*getLastError)() = nullptr;
};

Probe LoadProbe(const char* path, int mode) {
  Probe probe;
  probe.handle = dlopen(path, mode);
  if (!probe.handle) {
    ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
    return probe;
  }
  probe.standinFile = reinterpret_cast<const char* (*)()>(dlsym(probe.handle, "ProbeStandinFile"));
  probe.setLastError = reinterpret_cast<void (*)(DWORD)>(dlsym(probe.handle, "ProbeSetLastError"));
  probe.getLastError = reinterpret_cast<DWORD (*)()>(dlsym(probe.handle, "ProbeGetLastError"));
  return probe;
}

bool Complete(const Probe& probe) {
  return probe.standinFile && probe.setLastError && probe.getLastError;
}

// The file of the stand-in the calls made here (the host's) reach.
std::string HostStandinFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&GetTickCount), &info) == 0) return {};
  return info.dli_fname;
}

// Every shared object loaded in the process, by path.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name) {
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        }
        return 0;
      },
      &paths);
  return paths;
}

fs::path Folder(const std::string& file) { return fs::canonical(fs::path(file)).parent_path(); }

TEST(StandinBundles, EachModuleReachesTheStandInOfItsOwnBundle) {
  // B joins the process's global scope, as some hosts load plug-ins; A, loaded after it,
  // finds the host's stand-in and B's before its own, and must pass over both, as B must
  // pass over the host's.
  const Probe b = LoadProbe(STANDIN_PROBE_B, RTLD_NOW | RTLD_GLOBAL);
  const Probe a = LoadProbe(STANDIN_PROBE_A, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(Complete(a) && Complete(b));
  const std::string aFile = a.standinFile() ? a.standinFile() : "";
  const std::string bFile = b.standinFile() ? b.standinFile() : "";
  const std::string hostFile = HostStandinFile();
  ASSERT_FALSE(aFile.empty() || bFile.empty() || hostFile.empty());

  EXPECT_EQ(Folder(aFile), Folder(STANDIN_PROBE_A)) << aFile;
  EXPECT_EQ(Folder(bFile), Folder(STANDIN_PROBE_B)) << bFile;
  EXPECT_NE(fs::path(aFile).filename(), fs::path(bFile).filename());
  EXPECT_EQ(fs::path(hostFile).filename(), STANDIN_FILE_NAME) << hostFile;
  EXPECT_NE(Folder(hostFile), Folder(STANDIN_PROBE_A)) << hostFile;
  EXPECT_NE(Folder(hostFile), Folder(STANDIN_PROBE_B)) << hostFile;

  // Three stand-ins, three states: each keeps its own last error.
  SetLastError(7);
  a.setLastError(1111);
  b.setLastError(2222);
  EXPECT_EQ(7u, GetLastError());
  EXPECT_EQ(1111u, a.getLastError());
  EXPECT_EQ(2222u, b.getLastError());
}

TEST(StandinBundles, OurModuleSharesTheHostsStandIn) {
  // The VST3 module was built with the host's stand-in: the copy already loaded serves it,
  // and the one in its bundle is never loaded.
  void* module = dlopen(STANDIN_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const fs::path bundleFolder = Folder(STANDIN_VST3_MODULE);
  int ours = 0;
  for (const std::string& path : LoadedObjects()) {
    const std::string name = fs::path(path).filename().string();
    if (name.rfind("libwin32standin", 0) != 0) continue;
    EXPECT_NE(Folder(path), bundleFolder) << path;
    if (name == STANDIN_FILE_NAME) ++ours;
  }
  EXPECT_EQ(1, ours);
  dlclose(module);
}

}  // namespace
