// Several editors of the host tool at once, each clicked twice (the plug-in menu opened, then
// a row of it), on a machine kept busy: each one ends. The editor's window tracks the hover
// on the tool's main thread while the plug-in's idle thread waits for its own timer; a wait
// that came back for the other thread's hover would keep the process lock from the threads
// that work. The time limit only catches a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "standin_test_support.h"

extern char** environ;

namespace {

constexpr int kEditors = 4;
constexpr auto kHangLimit = std::chrono::seconds(120);

// One thread per processor this process may run on spins until the scope ends.
class BusyLoops {
 public:
  BusyLoops() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 2;
    for (int i = 0; i < processors; ++i) {
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~BusyLoops() {
    stop_.store(true);
    for (std::thread& thread : threads_) thread.join();
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Starts the tool with its output thrown away; 0 when it could not be started.
pid_t StartTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
}

struct Ending {
  bool ended = false;
  int status = 0;
};

// Waits for every child up to the limit; those still running then are killed.
std::vector<Ending> WaitForAll(const std::vector<pid_t>& children) {
  std::vector<Ending> endings(children.size());
  const auto until = std::chrono::steady_clock::now() + kHangLimit;
  size_t left = children.size();
  while (left > 0 && std::chrono::steady_clock::now() < until) {
    for (size_t i = 0; i < children.size(); ++i) {
      if (endings[i].ended || waitpid(children[i], &endings[i].status, WNOHANG) != children[i]) continue;
      endings[i].ended = true;
      --left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    if (endings[i].ended) continue;
    kill(children[i], SIGKILL);
    waitpid(children[i], nullptr, 0);
  }
  return endings;
}

TEST(StandinBusyEditors, EveryEditorClickedOnABusyMachineEnds) {
  standin_test::TempFolder folder;
  std::vector<pid_t> children;
  {
    BusyLoops busy;
    for (int i = 0; i < kEditors; ++i) {
      const std::string png = folder / ("editor" + std::to_string(i) + ".png");
      const pid_t pid = StartTool({OMBREL_TEST_VST3_TOOL, "editor", png, "--click", "14,14", "--click", "85,282"});
      EXPECT_NE(pid, 0) << "editor " << i << " did not start";
      if (pid != 0) children.push_back(pid);
    }
    const std::vector<Ending> endings = WaitForAll(children);
    for (size_t i = 0; i < endings.size(); ++i) {
      EXPECT_TRUE(endings[i].ended) << "editor " << i << " still ran after the hang limit";
      if (!endings[i].ended) continue;
      EXPECT_TRUE(WIFEXITED(endings[i].status) && WEXITSTATUS(endings[i].status) == 0)
          << "editor " << i << " ended with status " << endings[i].status;
    }
  }
}

}  // namespace
