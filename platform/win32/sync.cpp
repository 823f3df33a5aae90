// Events, unnamed mutexes, waits and CloseHandle.
#include <chrono>

#include "errors.h"
#include "state.h"
#include "threads.h"

using namespace standin::detail;

namespace {

// Named objects and security descriptors are not available here.
bool Unsupported(void* security, LPCSTR name) {
  // Any non-null name counts, even an empty string; the error is set here, so callers just return
  // null.
  if (!security && !name) return false;
  SetLastError(ERROR_NOT_SUPPORTED);
  return true;
}

// Takes the state lock itself, and std::mutex is not recursive, so a caller must not already hold
// it.
HANDLE AddObject(std::shared_ptr<KernelObject> object) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.handles.Add(std::move(object));
}

// The change runs under the state lock, so it must not call anything that takes that lock again.
template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change) {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto event = state.handles.Find<EventObject>(handle);
  if (!event) return FailWith(ERROR_INVALID_HANDLE);
  change(*event);
  // One condition variable serves waiters on different objects, so waking a single thread could
  // pick one that waits for something else.
  state.changed.notify_all();
  return TRUE;
}

// Expects a successful take: kNotSignalled would come out as WAIT_OBJECT_0, so callers rule it out
// first.
DWORD ResultOf(Waitable::Take take) {
  return take == Waitable::Take::kAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

}  // namespace

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (Unsupported(security, name)) return nullptr;
  return AddObject(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  return ChangeEvent(event, [](EventObject& object) { object.Set(); });
}

BOOL ResetEvent(HANDLE event) {
  return ChangeEvent(event, [](EventObject& object) { object.Reset(); });
}

HANDLE CreateMutexA(void* security, BOOL initialOwner, LPCSTR name) {
  if (Unsupported(security, name)) return nullptr;
  DWORD error = 0;
  // Tested before the mutex is made, so an injected failure adds no handle.
  if (TakeFault("CreateMutexA", ERROR_NOT_ENOUGH_MEMORY, &error)) {
    SetLastError(error);
    return nullptr;
  }
  return AddObject(std::make_shared<MutexObject>(initialOwner ? CurrentThreadId() : 0));
}

BOOL ReleaseMutex(HANDLE mutex) {
  DWORD self = CurrentThreadId();
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto object = state.handles.Find<MutexObject>(mutex);
  if (!object) return FailWith(ERROR_INVALID_HANDLE);
  if (!object->Release(self)) return FailWith(ERROR_NOT_OWNER);
  state.changed.notify_all();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  DWORD self = CurrentThreadId();
  std::shared_ptr<Waitable> selfObject = CurrentThreadObject();
  // Fixed once, so wake-ups for other objects don't stretch the wait: with 50 ms, a wake at 30 ms
  // leaves 20.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  ProcessState& state = Process();
  std::unique_lock<std::mutex> hold(state.lock);
  // The shared pointer keeps the object alive if another thread closes the handle while the wait
  // has the lock released.
  std::shared_ptr<Waitable> object =
      handle == CurrentThreadPseudoHandle() ? selfObject : state.handles.Find<Waitable>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  for (;;) {
    Waitable::Take take = object->TryTake(self);
    if (take != Waitable::Take::kNotSignalled) return ResultOf(take);
    if (milliseconds == INFINITE) {
      state.changed.wait(hold);
    } else if (state.changed.wait_until(hold, deadline) == std::cv_status::timeout) {
      // The object may have been signalled before the lock was regained, so a timeout counts only
      // if this last try fails too. With 0 ms the call thus polls and returns without blocking for
      // a signal.
      take = object->TryTake(self);
      return take == Waitable::Take::kNotSignalled ? WAIT_TIMEOUT : ResultOf(take);
    }
  }
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == CurrentThreadPseudoHandle()) return TRUE;
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  auto object = state.handles.Find<KernelObject>(handle);
  if (!object || !object->ClosedByCloseHandle()) return FailWith(ERROR_INVALID_HANDLE);
  state.handles.Remove(handle);
  return TRUE;
}
