// Critical sections: a recursive pthread mutex placed in the CRITICAL_SECTION's storage.
// Leaving a section the thread does not own is a caller bug: debug builds stop there.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "windows.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION), "mutex fits the section");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "mutex alignment");

namespace {

pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) {
  return reinterpret_cast<pthread_mutex_t*>(section->Opaque);
}

void ReportLeaveWithoutOwnership() {
#ifndef NDEBUG
  std::fputs("LeaveCriticalSection: the calling thread does not own the section\n", stderr);
  std::abort();
#endif
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (section->Opaque) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(MutexOf(section)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return pthread_mutex_trylock(MutexOf(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // A recursive mutex refuses (EPERM) to be unlocked by a thread that does not hold it,
  // so the section stays intact.
  if (pthread_mutex_unlock(MutexOf(section)) != 0) ReportLeaveWithoutOwnership();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(MutexOf(section)); }
