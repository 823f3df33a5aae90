// Kernel objects behind HANDLE values: events, mutexes, threads and find searches.
// Every member is used with the process lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "windows.h"

namespace standin::detail {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Find searches are closed by FindClose, everything else by CloseHandle.
  virtual bool ClosedByCloseHandle() const { return true; }
};

// An object WaitForSingleObject can wait for.
class Waitable : public KernelObject {
 public:
  enum class Take { kNotSignalled, kTaken, kAbandoned };
  // Takes the object for the thread when it is signalled (auto-reset events reset,
  // mutexes change owner).
  virtual Take TryTake(DWORD threadId) = 0;
};

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool signalled)
      : manualReset_(manualReset), signalled_(signalled) {}
  Take TryTake(DWORD threadId) override;
  void Set() { signalled_ = true; }
  void Reset() { signalled_ = false; }

 private:
  bool manualReset_;
  bool signalled_;
};

class MutexObject final : public Waitable {
 public:
  explicit MutexObject(DWORD owner) : owner_(owner), recursion_(owner ? 1 : 0) {}
  Take TryTake(DWORD threadId) override;
  // FALSE when the thread does not own the mutex.
  bool Release(DWORD threadId);
  // The owner ended without releasing: the next taker is told the mutex was abandoned.
  void AbandonIfOwnedBy(DWORD threadId);

 private:
  DWORD owner_;
  DWORD recursion_;
  bool abandoned_ = false;
};

class ThreadObject final : public Waitable {
 public:
  explicit ThreadObject(DWORD id) : id_(id) {}
  Take TryTake(DWORD) override { return exited_ ? Take::kTaken : Take::kNotSignalled; }
  DWORD id() const { return id_; }
  void MarkExited() { exited_ = true; }
  int priority() const { return priority_; }
  void set_priority(int priority) { priority_ = priority; }

 private:
  DWORD id_;
  bool exited_ = false;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

// Handle values are never reused, so a stale handle fails instead of reaching another object.
class HandleTable {
 public:
  HANDLE Add(std::shared_ptr<KernelObject> object);
  template <class T>
  std::shared_ptr<T> Find(HANDLE handle) const {
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  void Remove(HANDLE handle) { objects_.erase(reinterpret_cast<uintptr_t>(handle)); }
  void ForEach(const std::function<void(KernelObject&)>& visit);

 private:
  uintptr_t next_ = 4;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects_;
};

}  // namespace standin::detail
