// hold_at_late_write BYTES PROGRAM [ARGUMENT...]: runs the program and holds it at its first
// write into a file at or past byte BYTES (a positioned write, as a save writes its temporary
// file): the call waits, never made, and this program prints "held PID" on its standard
// output. It then waits for the program to end (killed by the test) and exits with its exit
// code, or 128 + the signal that ended it; 125 when the program cannot be held this way.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "syscall_filters.h"

namespace {

// The filter: a positioned write at or past the byte waits for this program's answer.
int HoldLateWrites(uint64_t bytes) {
  const unsigned low = static_cast<unsigned>(bytes & 0xFFFFFFFFu);
  const unsigned high = static_cast<unsigned>(bytes >> 32);
  // The offset is the fourth argument; its high word follows its low word (little-endian).
  constexpr unsigned kOffsetLow = offsetof(seccomp_data, args) + 3 * sizeof(uint64_t);
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, syscall_filters::kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow + 4),
      BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, high, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kOffsetLow),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, low, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  sock_fprog filter = {static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: hold_at_late_write BYTES PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  const int listener = HoldLateWrites(std::strtoull(argv[1], nullptr, 10));
  if (listener < 0) {
    std::fprintf(stderr, "hold_at_late_write: this system cannot hold a program's calls\n");
    return 125;
  }
  const pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    close(listener);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  // The listener is readable when a call waits; the program's descriptor once it has ended
  // without one (this program keeps the filter, so the listener never hangs up).
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd waiting[2] = {{listener, POLLIN, 0}, {ended, POLLIN, 0}};
  while (poll(waiting, ended >= 0 ? 2 : 1, -1) < 0) {
  }
  if (waiting[0].revents & POLLIN) {
    seccomp_notif call = {};
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0) {
      std::printf("held %d\n", static_cast<int>(call.pid));
      std::fflush(stdout);
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
