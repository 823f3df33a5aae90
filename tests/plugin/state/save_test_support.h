// Helpers of the save tests: saves that fail while the old file stays, and on POSIX
// systems a file-size limit that makes writes fail as on a full disk and work run in a
// child process as an ordinary user.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "plugin/state/PluginFileAccess.h"

#ifndef _WIN32
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

namespace state_test {

// The user id of an account with no rights of its own ("nobody").
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// For the scope, no write of this process goes past the given size: the write fails
// (the signal the system sends for it is ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    mHadLimit = getrlimit(RLIMIT_FSIZE, &mOld) == 0;
    mOldAction = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    if (mHadLimit) setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    if (mHadLimit) setrlimit(RLIMIT_FSIZE, &mOld);
    signal(SIGXFSZ, mOldAction);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit mOld{};
  bool mHadLimit = false;
  void (*mOldAction)(int) = SIG_DFL;
};

// The exit code of work run in a child process; 128 + the signal when it was killed, -1
// when no child could be made.
inline int ExitCodeOf(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Work run as a user who is not the system's administrator, in the given folder: as
// "nobody" in a child process (the folder is theirs for the time) when the tests run as
// root, otherwise in this process as the user the tests run as.
class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(std::string folder) : mFolder(std::move(folder)) {
    mRoot = geteuid() == 0;
    if (mRoot) mPossible = chown(mFolder.c_str(), kOrdinaryUser, kOrdinaryGroup) == 0;
  }
  ~AsOrdinaryUser() {
    if (mRoot && mPossible && chown(mFolder.c_str(), 0, 0) != 0) mPossible = false;
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  bool Possible() const { return !mRoot || mPossible; }

  // The work's answer (0 to 127); -1 when it could not run.
  int Run(const std::function<int()>& work) const {
    if (!mRoot) return work();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kOrdinaryGroup) != 0 || setuid(kOrdinaryUser) != 0) {
        _exit(100);
      }
      _exit(work());
    }
    return ExitCodeOf(child);
  }

 private:
  std::string mFolder;
  bool mRoot = false;
  bool mPossible = false;
};

}  // namespace state_test
#endif

namespace state_test {

// The paths of the temporary files of saves in the folder.
inline std::vector<std::string> PartialFilesIn(const std::string& folder) {
  const std::string suffix = kPartialFileSuffix;
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      paths.push_back(entry.path().string());
    }
  }
  return paths;
}

// For the scope, a save of the existing file at the path fails and leaves it as it is:
// on POSIX systems every write of the process fails past its first byte (as on a full
// disk, whoever runs the tests); on Windows the file is read-only.
class FailingSaves {
 public:
  explicit FailingSaves(std::string path) : mPath(std::move(path)) {
#ifdef _WIN32
    std::filesystem::permissions(mPath, std::filesystem::perms(0444), mError);
#endif
  }
  ~FailingSaves() {
#ifdef _WIN32
    std::filesystem::permissions(mPath, std::filesystem::perms(0644), mError);
#endif
  }
  FailingSaves(const FailingSaves&) = delete;
  FailingSaves& operator=(const FailingSaves&) = delete;

 private:
  std::string mPath;
  std::error_code mError;
#ifndef _WIN32
  FileSizeLimit mLimit{1};
#endif
};

}  // namespace state_test
