// Container interfaces of the support library: a clearable container and a queue of
// pointers.
#pragma once

#include <cstdint>

class AAX_IContainer {
 public:
  enum EStatus : int32_t {
    eStatus_Success = 0,
    eStatus_Overflow = 1,  // the container is full
    eStatus_Unsupported = 4,  // the item cannot be held (a null pointer)
  };

  virtual ~AAX_IContainer() = default;
  virtual void Clear() = 0;
};

template <typename T>
class AAX_IPointerQueue : public AAX_IContainer {
 public:
  virtual EStatus Push(T* item) = 0;
  virtual T* Pop() = 0;
  virtual T* Peek() const = 0;
};
