// The lock a host may hold around every call it makes into a plug-in (a DAW's process lock)
// and take again when the plug-in calls it back. It is not recursive: a thread that takes it
// while it holds it waits, as such a host would for ever; here the wait is bounded, so a
// plug-in that calls the host back from inside one of its calls is seen instead of hanging.
// Standard library only, so any test host can hold one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vst3host {

class HostLock {
 public:
  // Longer than any call the host makes under it.
  static constexpr std::chrono::seconds kLongestWait{5};

  // False when the lock was not had within the wait.
  bool Take() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!freed_.wait_for(hold, kLongestWait, [this] { return !held_; })) return false;
    held_ = true;
    owner_ = std::this_thread::get_id();
    return true;
  }

  void Give() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      held_ = false;
      owner_ = std::thread::id();
    }
    freed_.notify_all();
  }

  bool HeldByThisThread() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return held_ && owner_ == std::this_thread::get_id();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
  std::thread::id owner_;
};

// One of the host's calls into the plug-in, under the lock when the host locks its calls.
// A call the host makes while it already holds the lock on this thread (from inside a
// restart it is serving) takes nothing more. A lock the host's own calls cannot take means
// the host is stuck: the call goes ahead as a hung host's would not, and the restart that
// kept it counts as locked out.
class LockedHostCall {
 public:
  explicit LockedHostCall(HostLock* lock) {
    if (!lock || lock->HeldByThisThread()) return;
    if (lock->Take()) taken_ = lock;
  }
  ~LockedHostCall() {
    if (taken_) taken_->Give();
  }
  LockedHostCall(const LockedHostCall&) = delete;
  LockedHostCall& operator=(const LockedHostCall&) = delete;

 private:
  HostLock* taken_ = nullptr;
};

}  // namespace vst3host
