// Critical-section wrapper and the scoped lock that holds it.
#pragma once

#include "platform/win32.h"

namespace plugfw {

class Mutex {
 public:
  Mutex() { InitializeCriticalSection(&mSection); }
  ~Mutex() { DeleteCriticalSection(&mSection); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Enter() { EnterCriticalSection(&mSection); }
  void Leave() { LeaveCriticalSection(&mSection); }
  // Enters only when no other thread holds the mutex; true when entered.
  bool TryEnter() { return TryEnterCriticalSection(&mSection) != FALSE; }

 private:
  CRITICAL_SECTION mSection;
};

// Holds the mutex for its scope; a null mutex locks nothing.
class MutexLock {
 public:
  explicit MutexLock(Mutex* mutex) : mMutex(mutex) {
    if (mMutex) mMutex->Enter();
  }
  ~MutexLock() {
    if (mMutex) mMutex->Leave();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex* mMutex;
};

}  // namespace plugfw
