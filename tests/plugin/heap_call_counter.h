// Counts the heap calls of the threads that ask for it, through the replaced global operator
// new and delete on every system and, where the C library lets a program replace malloc and
// its family (glibc), the C heap calls too. Include it in exactly one source file of a test
// program. Under a sanitizer, which owns the allocator, nothing is replaced and
// EFFECT_TEST_SANITIZED is defined.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define EFFECT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define EFFECT_TEST_SANITIZED 1
#endif
#endif

namespace {

// Heap calls made by threads that are counting.
std::atomic<long> gHeapCalls{0};
thread_local bool tCounting = false;

inline void Note() {
  if (tCounting) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#ifndef EFFECT_TEST_SANITIZED

// Every C++ allocation is counted through the replaced global operator new and delete, on
// every system. Where the C library lets a program replace malloc and its family (glibc),
// the C heap calls are counted too: the framework's buffers use them.
#if defined(__GLIBC__)
#define EFFECT_TEST_COUNTS_C_HEAP 1
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  Note();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Note();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  Note();
  return __libc_realloc(block, size);
}
void free(void* block) {
  if (block) Note();
  __libc_free(block);
}
}
#endif

namespace {

// The C heap call behind operator new, counted here unless malloc counts it itself.
void* CountedMalloc(size_t size) {
#ifndef EFFECT_TEST_COUNTS_C_HEAP
  Note();
#endif
  return std::malloc(size ? size : 1);
}

void CountedFree(void* block) {
#ifndef EFFECT_TEST_COUNTS_C_HEAP
  if (block) Note();
#endif
  std::free(block);
}

void* NewOrThrow(size_t size) {
  void* block = CountedMalloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

// Over-aligned blocks: the system's aligned heap, released by the aligned deletes.
void* AlignedNewOrThrow(size_t size, std::align_val_t alignment) {
  Note();
  const size_t align = static_cast<size_t>(alignment);
#ifdef _WIN32
  void* block = _aligned_malloc(size ? size : 1, align);
#else
  void* block = std::aligned_alloc(align, ((size ? size : 1) + align - 1) / align * align);
#endif
  if (!block) throw std::bad_alloc();
  return block;
}

void AlignedFree(void* block) {
  if (block) Note();
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

}  // namespace

void* operator new(size_t size) { return NewOrThrow(size); }
void* operator new[](size_t size) { return NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new(size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, size_t) noexcept { CountedFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { AlignedFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { AlignedFree(block); }

#endif  // EFFECT_TEST_SANITIZED
