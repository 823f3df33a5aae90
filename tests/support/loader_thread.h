// A host's loader thread that goes on living: it runs what it is given, one thing at a time,
// while the caller waits, and pumps no messages. Shared by the host tests of the Linux bundle
// and of the Windows one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace loader_thread {

class LoaderThread {
 public:
  LoaderThread() : thread_([this] { Run(); }) {}
  ~LoaderThread() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  LoaderThread(const LoaderThread&) = delete;
  LoaderThread& operator=(const LoaderThread&) = delete;

  void RunAndWait(std::function<void()> work) {
    std::unique_lock<std::mutex> hold(lock_);
    work_ = std::move(work);
    changed_.notify_all();
    changed_.wait(hold, [this] { return !work_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [this] { return stop_ || work_; });
      if (!work_) return;
      hold.unlock();
      work_();
      hold.lock();
      work_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace loader_thread
