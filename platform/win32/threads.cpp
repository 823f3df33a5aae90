// CreateThread, thread ids and priorities, and what a thread leaves behind when it ends.
#include "threads.h"

#include <unistd.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "errors.h"
#include "state.h"

namespace standin::detail {
namespace {

// Ids start at 1 because ThreadContext uses 0 for "no id yet". CreateThread and CurrentThreadId
// both draw from this counter, so started and adopted threads share one sequence.
std::atomic<DWORD> nextThreadId{1};

// A thread's queue and timers go with it; mutexes it still owns become abandoned; its object
// is signalled.
void ReleaseThreadState(DWORD threadId, const std::shared_ptr<ThreadObject>& object) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  if (object) object->MarkExited();
  // The map entry goes even while open handles keep the object alive, so OpenThread no longer
  // finds an ended thread by its id.
  state.threads.erase(threadId);
  state.queues.Remove(threadId);
  // The walk covers the whole handle table, and the cast picks out the mutexes among the other
  // kinds of object.
  state.handles.ForEach([threadId](KernelObject& object) {
    if (auto* mutex = dynamic_cast<MutexObject*>(&object)) mutex->AbandonIfOwnedBy(threadId);
  });
  state.changed.notify_all();
  state.settled.notify_all();
}

// Per-thread identity whose destructor runs at thread exit. That is how a thread not started by
// CreateThread gets released; one that never asked for an id has nothing to release. For a
// CreateThread thread this is a second pass after the one in RunThread.
struct ThreadContext {
  DWORD id = 0;
  std::shared_ptr<ThreadObject> object;

  ~ThreadContext() {
    if (id != 0) ReleaseThreadState(id, object);
  }
};

thread_local ThreadContext currentThread;

void RunThread(std::shared_ptr<ThreadObject> object, LPTHREAD_START_ROUTINE start,
               LPVOID parameter) {
  // This must precede the start routine, or CurrentThreadId would draw a second id that differs
  // from the one CreateThread reported.
  currentThread.id = object->id();
  currentThread.object = object;
  start(parameter);
  // Releasing here signals the object as soon as the routine returns, before the thread's
  // thread-local destructors run.
  ReleaseThreadState(object->id(), object);
}

bool IsPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Under the process lock.
std::shared_ptr<ThreadObject> ThreadOf(ProcessState& state, HANDLE handle,
                                       const std::shared_ptr<ThreadObject>& self) {
  // The pseudo handle is resolved to the caller's own object without a table lookup. Callers
  // obtain `self` before locking, because CurrentThreadObject may take the same lock.
  if (handle == CurrentThreadPseudoHandle()) return self;
  return state.handles.Find<ThreadObject>(handle);
}

}  // namespace

DWORD CurrentThreadId() {
  // No lock is needed: the context is thread-local and the counter is atomic. SetTimer relies on
  // neither and simply calls this before locking.
  if (currentThread.id == 0) currentThread.id = nextThreadId.fetch_add(1);
  return currentThread.id;
}

// Takes the process lock on first use, so it must not be called with that lock held; std::mutex is
// not recursive.
std::shared_ptr<ThreadObject> CurrentThreadObject() {
  if (!currentThread.object) {
    auto object = std::make_shared<ThreadObject>(CurrentThreadId());
    ProcessState& state = Process();
    std::lock_guard<std::mutex> hold(state.lock);
    // The map holds only a weak reference; the thread-local context and any handles keep the
    // object alive.
    state.threads[object->id()] = object;
    currentThread.object = object;
  }
  return currentThread.object;
}

}  // namespace standin::detail

using namespace standin::detail;

HANDLE CreateThread(void* security, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Security descriptors and suspended starts are not available here.
  if (security || (flags & ~static_cast<DWORD>(STACK_SIZE_PARAM_IS_A_RESERVATION)) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  DWORD error = 0;
  // The injected fault is checked before anything is registered, so this failure has nothing to
  // undo.
  if (TakeFault("CreateThread", ERROR_NOT_ENOUGH_MEMORY, &error)) {
    SetLastError(error);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>(nextThreadId.fetch_add(1));
  ProcessState& state = Process();
  HANDLE handle;
  {
    // Registration comes before the thread starts. Otherwise a short thread could finish and erase
    // its entry first, and the entry added afterwards would stay behind. The block ends the lock
    // before the start.
    std::lock_guard<std::mutex> hold(state.lock);
    handle = state.handles.Add(object);
    state.threads[object->id()] = object;
  }
  try {
    std::thread(RunThread, object, start, parameter).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> hold(state.lock);
    // No thread ran, so ReleaseThreadState will not be called for this id; both registrations are
    // undone here.
    state.handles.Remove(handle);
    state.threads.erase(object->id());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = object->id();
  return handle;
}

HANDLE GetCurrentThread(void) { return CurrentThreadPseudoHandle(); }

HANDLE OpenThread(DWORD access, BOOL inheritHandle, DWORD threadId) {
  constexpr DWORD kOffered = SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION;
  // Rights are checked before the lookup, so an unsupported request gives ERROR_ACCESS_DENIED even
  // for an unknown id.
  if (inheritHandle || (access & ~kOffered) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The calling thread gets its object here if it has none yet.
  if (threadId == CurrentThreadId()) CurrentThreadObject();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.threads.find(threadId);
  // An unknown id and an entry whose object has already gone both end as null here.
  std::shared_ptr<ThreadObject> object = found == state.threads.end() ? nullptr : found->second.lock();
  if (!object) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return state.handles.Add(object);
}

DWORD GetCurrentThreadId(void) { return CurrentThreadId(); }

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

// The priority is recorded; scheduling stays as it is.
BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (!IsPriority(priority)) return FailWith(ERROR_INVALID_PARAMETER);
  // Fetched before the lock below, since it may lock the process state itself.
  auto self = CurrentThreadObject();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto object = ThreadOf(state, thread, self);
  if (!object) return FailWith(ERROR_INVALID_HANDLE);
  object->set_priority(priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto self = CurrentThreadObject();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto object = ThreadOf(state, thread, self);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    // Zero is THREAD_PRIORITY_NORMAL, so failure needs a value of its own.
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return object->priority();
}
