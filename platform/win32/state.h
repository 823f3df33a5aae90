// The stand-in's process-wide state: one instance, behind one lock, never destroyed, so that
// static initialisers and unload-time destructors of any module may call in at any time.
// The lock is never held while the stand-in calls back into its caller.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "faults.h"
#include "kernel_objects.h"
#include "message_queue.h"
#include "resource_registry.h"

namespace standin::detail {

struct ProcessState {
  std::mutex lock;
  // Notified whenever a kernel object is signalled, a message is posted, a timer changes or the
  // clock moves, so that waiting threads look again.
  std::condition_variable changed;
  // Notified whenever a thread comes back to wait in GetMessageA (for standin::Settle).
  std::condition_variable settled;
  HandleTable handles;
  FaultTable faults;
  ResourceRegistry resources;
  MessageQueues queues;
  // Every thread's kernel object while the thread runs, by id (OpenThread).
  std::unordered_map<DWORD, std::weak_ptr<ThreadObject>> threads;
};

ProcessState& Process();

}  // namespace standin::detail
