/*
 * Decides when an event or mutex can be taken, and gives objects their HANDLE values. TryTake
 * tests and takes in one step, which is atomic only because callers hold the process lock. A mutex
 * counts nested takes by its owner and becomes free when as many releases have followed.
 */
#include "kernel_objects.h"

namespace standin::detail {

Waitable::Take EventObject::TryTake(DWORD) {
  if (!signalled_) return Take::kNotSignalled;
  if (!manualReset_) signalled_ = false;
  return Take::kTaken;
}

Waitable::Take MutexObject::TryTake(DWORD threadId) {
  if (owner_ == threadId) {
    ++recursion_;
    return Take::kTaken;
  }
  if (owner_ != 0) return Take::kNotSignalled;
  owner_ = threadId;
  recursion_ = 1;
  // Only the first taker after an abandoned owner is told; it owns the mutex all the same.
  if (!abandoned_) return Take::kTaken;
  abandoned_ = false;
  return Take::kAbandoned;
}

bool MutexObject::Release(DWORD threadId) {
  if (owner_ != threadId || owner_ == 0) return false;
  if (--recursion_ == 0) owner_ = 0;
  return true;
}

void MutexObject::AbandonIfOwnedBy(DWORD threadId) {
  if (owner_ != threadId || owner_ == 0) return;
  owner_ = 0;
  recursion_ = 0;
  abandoned_ = true;
}

HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object) {
  uintptr_t value = next_;
  next_ += 4;
  objects_.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

void HandleTable::ForEach(const std::function<void(KernelObject&)>& visit) {
  for (auto& entry : objects_) visit(*entry.second);
}

}  // namespace standin::detail
