#include "hosts/vst3/HostLock.h"

namespace vst3host {

bool HostLock::Take() {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!freed_.wait_for(hold, kLongestWait, [this] { return !held_; })) return false;
  held_ = true;
  owner_ = std::this_thread::get_id();
  return true;
}

void HostLock::Give() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    held_ = false;
    owner_ = std::thread::id();
  }
  freed_.notify_all();
}

bool HostLock::HeldByThisThread() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return held_ && owner_ == std::this_thread::get_id();
}

LockedHostCall::LockedHostCall(HostLock* lock) {
  if (!lock || lock->HeldByThisThread()) return;
  // A lock the host's own calls cannot take means the host is stuck: the call goes ahead
  // as a hung host's would not, and the restart that kept it counts as locked out.
  if (lock->Take()) taken_ = lock;
}

LockedHostCall::~LockedHostCall() {
  if (taken_) taken_->Give();
}

}  // namespace vst3host
