// refuse_mode_changes EPERM|ENOSYS PROGRAM [ARGUMENT...]: runs the program on a "volume that
// keeps no permissions": each change of a file's mode it makes fails with that error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "syscall_filters.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: refuse_mode_changes EPERM|ENOSYS PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  int error = 0;
  if (std::strcmp(argv[1], "EPERM") == 0) error = EPERM;
  if (std::strcmp(argv[1], "ENOSYS") == 0) error = ENOSYS;
  if (error == 0 || !syscall_filters::RefuseModeChanges(error)) {
    std::fprintf(stderr, "refuse_mode_changes: cannot refuse mode changes with %s\n", argv[1]);
    return 125;
  }
  execvp(argv[2], argv + 2);
  std::fprintf(stderr, "refuse_mode_changes: cannot run %s\n", argv[2]);
  return 127;
}
