// FIFO of bytes held in separately allocated blocks; consumed blocks go to a spare list
// and are reused, so a queue drained at a steady rate stops allocating. Used by the
// convolution engine for pending input.
#pragma once

#include "framework/PointerList.h"

class BlockQueue {
 public:
  static constexpr int kDefaultBlockSize = 65472;
  static constexpr int kUnlimitedSpares = -1;

  BlockQueue() = default;
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;
  ~BlockQueue();

  // Appends `bytes` bytes copied from data, or zeros when data is null. Returns the
  // written bytes, or null when nothing was added (bytes <= 0 or no block to be had).
  void* Add(const void* data, int bytes);

  // Copies up to `bytes` bytes that start `skip` bytes behind the read offset; returns
  // the number of bytes copied.
  int CopyOut(int skip, void* destination, int bytes) const;

  // The first `bytes` unread bytes where they lie in one block (readable until the next
  // Add, Advance or Clear), else null: CopyOut is then needed.
  const void* Peek(int bytes) const;

  // Drops `bytes` bytes from the front; blocks read to their end go to the spare list
  // (or are freed once the list holds the maximum).
  void Advance(int bytes);

  // Removes every block with the same keep-or-free rule; maxSpares -1 uses the queue's own.
  void Clear(int maxSpares = kUnlimitedSpares);

  int GetAvailable() const { return mAvailable; }

 private:
  struct Block {
    int capacity;
    int used;
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
  };

  Block* TakeBlock(int bytes);
  void Retire(Block* block, int maxSpares);
  static void FreeBlock(Block* block);

  plugfw::PointerList<Block> mBlocks;
  plugfw::PointerList<Block> mSpares;
  int mReadOffset = 0;
  int mAvailable = 0;
  int mBlockSize = kDefaultBlockSize;
  int mMaxSpares = kUnlimitedSpares;
};
