// System-call filters of a test process (and of the programs it starts), from the call on,
// for what a test cannot make by other means on any file system. Linux only.
#pragma once

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace syscall_filters {

#if defined(__x86_64__)
constexpr unsigned kThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kThisArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "syscall_filters.h: no architecture number for this system"
#endif

// The newest mode change, which older headers do not name; its number is the same on every
// architecture.
constexpr unsigned kChangeModeAtWithFlags = 452;

inline bool Install(sock_filter* program, unsigned short length) {
  sock_fprog filter = {length, program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// A volume that keeps no permissions: every change of a file's mode fails with the error,
// as FAT volumes answer one (EPERM from the kernel's driver, ENOSYS through FUSE). False
// when the filter could not be put in place.
inline bool RefuseModeChanges(int error) {
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_chmod
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_chmod, 3, 0),
#else
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 3, 0),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kChangeModeAtWithFlags, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return Install(program, sizeof(program) / sizeof(program[0]));
}

// A volume that keeps no access lists: every setting of a file's extended attribute fails
// with EOPNOTSUPP, as on a file system without them. False when the filter could not be put
// in place.
inline bool RefuseAccessLists() {
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(EOPNOTSUPP) & SECCOMP_RET_DATA);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setxattr, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_lsetxattr, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsetxattr, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, refuse),
  };
  return Install(program, sizeof(program) / sizeof(program[0]));
}

// A trapped call (SIGSYS) stops the process (SIGSTOP) before the call is made, and it ends
// when it is let go on; its parent sees it stopped with waitpid(WUNTRACED).
inline bool StopOnTrappedCall() {
  struct sigaction action = {};
  action.sa_handler = [](int) {
    kill(getpid(), SIGSTOP);
    _exit(0);
  };
  return sigaction(SIGSYS, &action, nullptr) == 0;
}

// The process stops at its first fsync (StopOnTrappedCall). A save syncs its temporary file
// once the file is whole, just before renaming it into place, so the process stops in the
// middle of that save. False when the filter could not be put in place.
inline bool StopAtFileSync() {
  if (!StopOnTrappedCall()) return false;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return Install(program, sizeof(program) / sizeof(program[0]));
}

// The process stops at its first write to a file, a descriptor past the standard streams,
// at its position or at one given (StopOnTrappedCall): a save stops once it has made its
// temporary file and before it has written a byte. False when the filter could not be put
// in place.
inline bool StopAtFileWrite() {
  if (!StopOnTrappedCall()) return false;
  constexpr unsigned kFirstFile = 3;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 3),
      // The descriptor's low word (both architectures are little-endian).
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kFirstFile, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return Install(program, sizeof(program) / sizeof(program[0]));
}

}  // namespace syscall_filters
#endif
