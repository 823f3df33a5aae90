// The C-heap calls behind the framework's growable buffers, with a per-thread fault
// switch so tests can make allocations fail on demand.
#pragma once

#include <cstddef>

namespace plugfw {
namespace heap {

void* Allocate(size_t size);
void* Reallocate(void* block, size_t size);
void Free(void* block);

// The next `count` calls of Allocate or Reallocate on the calling thread fail and
// return null; 0 switches the failures off again.
void FailNextAllocations(int count);
// Failures still pending on the calling thread.
int PendingAllocationFailures();

}  // namespace heap
}  // namespace plugfw
