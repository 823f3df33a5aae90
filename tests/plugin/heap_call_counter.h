// Counts the heap calls of the threads that ask for it, by interposing the allocator in
// this program. Include it in exactly one source file of a test program. Under a
// sanitizer, which owns the allocator, nothing is interposed and EFFECT_TEST_SANITIZED is
// defined.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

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

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);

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

namespace {
void* NewOrThrow(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
void* AlignedNewOrThrow(size_t size, std::align_val_t alignment) {
  Note();
  void* block = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
}  // namespace

void* operator new(size_t size) { return NewOrThrow(size); }
void* operator new[](size_t size) { return NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new(size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { std::free(block); }

#endif  // EFFECT_TEST_SANITIZED
