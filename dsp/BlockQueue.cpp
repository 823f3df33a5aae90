/*
 * Appends bytes to the newest block while it has room and reads them from the oldest, which leaves
 * the live list once its last used byte is consumed. mReadOffset is the consumed part of the first
 * live block, and mAvailable equals the used bytes of all live blocks minus that offset. Add,
 * Advance and Clear keep the two in step, while CopyOut and Peek only read them.
 */
#include "dsp/BlockQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/HeapAllocation.h"

BlockQueue::~BlockQueue() {
  mBlocks.Empty(true, &FreeBlock);
  mSpares.Empty(true, &FreeBlock);
}

void BlockQueue::FreeBlock(Block* block) { plugfw::heap::Free(block); }

// Tries only the newest spare: one too small for the request is freed, not put back, and a new
// block is allocated instead.
BlockQueue::Block* BlockQueue::TakeBlock(int bytes) {
  const int spareCount = mSpares.GetSize();
  if (spareCount > 0) {
    Block* spare = mSpares.Get(spareCount - 1);
    mSpares.Delete(spareCount - 1);
    if (spare->capacity >= bytes) {
      spare->used = 0;
      return spare;
    }
    FreeBlock(spare);
  }
  // A request above mBlockSize gets a block of its own size, so the bytes of one Add never span
  // two blocks.
  const int capacity = std::max(bytes, mBlockSize);
  void* memory = plugfw::heap::Allocate(sizeof(Block) + static_cast<size_t>(capacity));
  if (!memory) return nullptr;
  return new (memory) Block{capacity, 0};
}

void* BlockQueue::Add(const void* data, int bytes) {
  if (bytes <= 0) return nullptr;
  Block* block = mBlocks.Get(mBlocks.GetSize() - 1);
  if (!block || block->capacity - block->used < bytes) {
    block = TakeBlock(bytes);
    if (!block) return nullptr;
    // Until the list accepts the block nothing owns it, so a failed insert must hand it to Retire.
    if (!mBlocks.Add(block)) {
      Retire(block, mMaxSpares);
      return nullptr;
    }
  }
  unsigned char* target = block->Data() + block->used;
  if (data) {
    std::memcpy(target, data, static_cast<size_t>(bytes));
  } else {
    std::memset(target, 0, static_cast<size_t>(bytes));
  }
  block->used += bytes;
  mAvailable += bytes;
  return target;
}

int BlockQueue::CopyOut(int skip, void* destination, int bytes) const {
  if (bytes <= 0 || skip < 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(destination);
  int copied = 0;
  // With blocks of 10 and 20 used bytes, mReadOffset 4 and skip 8, the offset 12 passes the first
  // block and copying starts at byte 2 of the second.
  long long offset = static_cast<long long>(mReadOffset) + skip;
  const int count = mBlocks.GetSize();
  for (int i = 0; i < count && copied < bytes; ++i) {
    const Block* block = mBlocks.Get(i);
    if (offset >= block->used) {
      offset -= block->used;
      continue;
    }
    const int chunk = std::min(bytes - copied, block->used - static_cast<int>(offset));
    std::memcpy(out + copied, block->Data() + offset, static_cast<size_t>(chunk));
    copied += chunk;
    offset = 0;
  }
  return copied;
}

const void* BlockQueue::Peek(int bytes) const {
  if (bytes <= 0 || bytes > mAvailable) return nullptr;
  long long offset = mReadOffset;
  const int count = mBlocks.GetSize();
  for (int i = 0; i < count; ++i) {
    const Block* block = mBlocks.Get(i);
    if (offset >= block->used) {
      offset -= block->used;
      continue;
    }
    return offset + bytes <= block->used ? block->Data() + offset : nullptr;
  }
  return nullptr;
}

void BlockQueue::Retire(Block* block, int maxSpares) {
  // A failed insert into the spare list falls through to the free below, so the block is not
  // leaked.
  if ((maxSpares < 0 || mSpares.GetSize() < maxSpares) && mSpares.Add(block)) return;
  FreeBlock(block);
}

void BlockQueue::Advance(int bytes) {
  if (bytes <= 0) return;
  // Advancing past the end empties the queue, as reading to its end would.
  bytes = std::min(bytes, mAvailable);
  mReadOffset += bytes;
  mAvailable -= bytes;
  // With used sizes 100 and 50, advancing 120 from offset 0 retires the first block and leaves
  // offset 20 in the second.
  while (mBlocks.GetSize() > 0) {
    Block* first = mBlocks.Get(0);
    if (mReadOffset < first->used) break;
    mReadOffset -= first->used;
    mBlocks.Delete(0);
    Retire(first, mMaxSpares);
  }
  if (mBlocks.GetSize() == 0 || mReadOffset < 0) mReadOffset = 0;
}

void BlockQueue::Clear(int maxSpares) {
  const int limit = maxSpares == kUnlimitedSpares ? mMaxSpares : maxSpares;
  // Spares already held stay, even with a limit of 0, which frees just the live blocks.
  for (int i = mBlocks.GetSize() - 1; i >= 0; --i) {
    Block* block = mBlocks.Get(i);
    mBlocks.Delete(i);
    Retire(block, limit);
  }
  mReadOffset = 0;
  mAvailable = 0;
}
