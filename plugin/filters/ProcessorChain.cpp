/*
 * Passes a block of audio through a doubly linked list of elements that the chain owns, with one
 * scratch copy carrying each result to the next element. Configure has to come before Process,
 * since the channel count starts at 0 and sets how many channels are copied.
 */
#include "plugin/filters/ProcessorChain.h"

#include <new>

#include "plugin/filters/SignalToolkit.h"

void ReleaseChainElement(ChainElement* element) { delete element; }

ProcessorChain::~ProcessorChain() {
  Node* node = mHead;
  while (node) {
    Node* next = node->next;
    if (node->item && mRelease) mRelease(node->item);
    delete node;
    node = next;
  }
}

bool ProcessorChain::Add(ChainElement* element) {
  if (!element) return false;
  Node* node = new (std::nothrow) Node{element, nullptr, mTail};
  if (!node) return false;
  if (mTail) {
    mTail->next = node;
  } else {
    mHead = node;
  }
  mTail = node;
  mCursor = node;
  mCursorIndex = mCount;
  ++mCount;
  return true;
}

ChainElement* ProcessorChain::Get(int index) {
  if (mCount == 0 || index < 0 || index >= mCount || !mCursor) return nullptr;
  // The walk starts where the last call stopped, so reading the list in order follows one link per
  // call. After three Adds the cursor is at 2, and Get(0) steps back twice.
  while (mCursorIndex < index) {
    mCursor = mCursor->next;
    ++mCursorIndex;
  }
  while (mCursorIndex > index) {
    mCursor = mCursor->previous;
    --mCursorIndex;
  }
  return mCursor->item;
}

void ProcessorChain::Configure(int channels, int intSetting, double realSetting) {
  mChannels = channels;
  mIntSetting = intSetting;
  mRealSetting = realSetting;
  for (Node* node = mHead; node; node = node->next) {
    node->item->SetChannelCount(channels);
    node->item->SetIntSetting(intSetting);
    node->item->SetRealSetting(realSetting);
  }
}

void ProcessorChain::Process(double** inputs, double** outputs, int frames) {
  if (frames < 0 || mChannels < 0) return;
  if (!mHead) {
    CopyChannelBuffers(inputs, outputs, frames, mChannels, 0);
    return;
  }
  double** scratch = AllocChannelBuffers(frames, mChannels);
  if (!scratch) return;
  // The input is copied before an element writes, so inputs and outputs may be the same buffers.
  CopyChannelBuffers(inputs, scratch, frames, mChannels, 0);
  for (Node* node = mHead; node; node = node->next) {
    // A skipped element leaves the scratch alone, so the next active one gets the last active
    // result.
    if (node->item->IsActive() != 1) continue;
    node->item->Process(scratch, outputs, frames);
    CopyChannelBuffers(outputs, scratch, frames, mChannels, 0);
  }
  FreeChannelBuffers(scratch, mChannels);
}
