// A non-recursive mutex over a Windows mutex object that remembers its owning thread, and
// the scoped guard that holds it. The mutex lives on the heap and is reached through a
// pointer; a null pointer means "no mutex" and every operation then locks nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32.h"

struct AAX_CWin32Mutex {
  // Thread that holds the mutex, 0 when none. Written only by the holder; other threads
  // read it to compare with their own identifier.
  std::atomic<uint32_t> mOwner{0};
  HANDLE mHandle = nullptr;

  // Each operation takes the address of the mutex pointer.
  // Makes the mutex; when the Windows mutex cannot be made the pointer stays null.
  static void Create(AAX_CWin32Mutex** mutex);
  // Closes and frees the mutex; the pointer becomes null.
  static void Destroy(AAX_CWin32Mutex** mutex);
  // Waits for the mutex. False for no mutex and for a thread that already owns it (no
  // recursion count: that caller must not unlock).
  static bool Lock(AAX_CWin32Mutex** mutex);
  // Releases the mutex when the calling thread owns it; otherwise nothing.
  static void Unlock(AAX_CWin32Mutex** mutex);
  // Takes the mutex without waiting: true when taken or already owned by the caller.
  static bool TryLock(AAX_CWin32Mutex** mutex);

  bool OwnedByCallingThread() const { return mOwner.load() == GetCurrentThreadId(); }
};

// Holds the mutex for its scope. A thread that already owns the mutex passes through
// without waiting and without releasing at the end.
class AAX_CWin32MutexGuard {
 public:
  explicit AAX_CWin32MutexGuard(AAX_CWin32Mutex** mutex);
  ~AAX_CWin32MutexGuard();
  AAX_CWin32MutexGuard(const AAX_CWin32MutexGuard&) = delete;
  AAX_CWin32MutexGuard& operator=(const AAX_CWin32MutexGuard&) = delete;

  bool Locked() const { return mLocked; }

 private:
  AAX_CWin32Mutex** mMutex;
  bool mLocked = false;
};
