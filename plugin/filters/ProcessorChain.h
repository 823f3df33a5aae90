// A list of processing elements run one after the other over multichannel blocks.
#pragma once

// One element of a ProcessorChain.
class ChainElement {
 public:
  virtual ~ChainElement() = default;
  virtual void Process(double** inputs, double** outputs, int frames) = 0;
  virtual void SetChannelCount(int channels) = 0;
  virtual void SetIntSetting(int value) = 0;
  virtual void SetRealSetting(double value) = 0;
  // 1 when the element should process.
  virtual int IsActive() = 0;

 protected:
  ChainElement() = default;
  ChainElement(const ChainElement&) = default;
  ChainElement& operator=(const ChainElement&) = default;
};

// Deletes an element through its virtual destructor; the chain's release function.
void ReleaseChainElement(ChainElement* element);

class ProcessorChain {
 public:
  ProcessorChain() = default;
  ProcessorChain(const ProcessorChain&) = delete;
  ProcessorChain& operator=(const ProcessorChain&) = delete;
  ~ProcessorChain();

  // Takes ownership and appends; the cursor moves to the new element. False (element not
  // taken) for a null element or when the node cannot be allocated.
  bool Add(ChainElement* element);
  // Walks the cursor to the index; null for an empty list or an index out of range.
  ChainElement* Get(int index);
  int GetSize() const { return mCount; }

  // Stores the settings and hands them to every element in list order.
  void Configure(int channels, int intSetting, double realSetting);
  // Runs the active elements in order, each on the previous one's result. The output keeps
  // the last active element's result, a copy of the input with no element, and is left as
  // it was when no element is active or the scratch buffers cannot be allocated.
  void Process(double** inputs, double** outputs, int frames);

  int GetChannelCount() const { return mChannels; }
  int GetIntSetting() const { return mIntSetting; }
  double GetRealSetting() const { return mRealSetting; }

 private:
  struct Node {
    ChainElement* item;
    Node* next;
    Node* previous;
  };
  using Release = void (*)(ChainElement*);

  int mChannels = 0;
  int mIntSetting = 0;
  double mRealSetting = 0.0;

  Node* mHead = nullptr;
  Node* mTail = nullptr;
  Node* mCursor = nullptr;
  int mCursorIndex = -1;
  int mCount = 0;
  Release mRelease = ReleaseChainElement;
};
