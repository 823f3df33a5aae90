/*
 * Wraps a Windows mutex and keeps its owner's thread id beside it, so a repeated acquire by one
 * thread is spotted before any wait. Lock, TryLock and the guard take it through Acquire; Unlock
 * and the guard's destructor give it back through Release.
 */
#include "AAX_SDK/Interfaces/AAX_CWin32Mutex.h"

namespace {

bool WaitTaken(DWORD waitResult) {
  // An abandoned mutex still passes to the waiter, so it counts as taken.
  return waitResult == WAIT_OBJECT_0 || waitResult == WAIT_ABANDONED;
}

// Waits for the Windows mutex and records the calling thread as owner.
bool Acquire(AAX_CWin32Mutex* mutex, DWORD milliseconds) {
  if (!WaitTaken(WaitForSingleObject(mutex->mHandle, milliseconds))) return false;
  mutex->mOwner.store(GetCurrentThreadId());
  return true;
}

void Release(AAX_CWin32Mutex* mutex) {
  // Cleared while the mutex is still held: after ReleaseMutex another thread may have stored its
  // own id, which a late 0 would wipe.
  mutex->mOwner.store(0);
  ReleaseMutex(mutex->mHandle);
}

}  // namespace

void AAX_CWin32Mutex::Create(AAX_CWin32Mutex** mutex) {
  if (!mutex) return;
  auto* made = new AAX_CWin32Mutex;
  made->mHandle = CreateMutexA(nullptr, FALSE, nullptr);
  if (!made->mHandle) {
    delete made;
    *mutex = nullptr;
    return;
  }
  *mutex = made;
}

void AAX_CWin32Mutex::Destroy(AAX_CWin32Mutex** mutex) {
  if (!mutex || !*mutex) return;
  CloseHandle((*mutex)->mHandle);
  delete *mutex;
  *mutex = nullptr;
}

bool AAX_CWin32Mutex::Lock(AAX_CWin32Mutex** mutex) {
  if (!mutex || !*mutex) return false;
  if ((*mutex)->OwnedByCallingThread()) return false;
  return Acquire(*mutex, INFINITE);
}

void AAX_CWin32Mutex::Unlock(AAX_CWin32Mutex** mutex) {
  if (!mutex || !*mutex || !(*mutex)->OwnedByCallingThread()) return;
  Release(*mutex);
}

bool AAX_CWin32Mutex::TryLock(AAX_CWin32Mutex** mutex) {
  if (!mutex || !*mutex) return false;
  // Re-entry is not counted, so one Unlock ends the hold.
  if ((*mutex)->OwnedByCallingThread()) return true;
  return Acquire(*mutex, 0);
}

AAX_CWin32MutexGuard::AAX_CWin32MutexGuard(AAX_CWin32Mutex** mutex) : mMutex(mutex) {
  if (!mMutex || !*mMutex || (*mMutex)->OwnedByCallingThread()) return;
  mLocked = Acquire(*mMutex, INFINITE);
}

AAX_CWin32MutexGuard::~AAX_CWin32MutexGuard() {
  if (!mLocked || !mMutex || !*mMutex || !(*mMutex)->OwnedByCallingThread()) return;
  Release(*mMutex);
}
