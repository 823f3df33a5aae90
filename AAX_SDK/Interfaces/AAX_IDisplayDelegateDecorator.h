// A display delegate that wraps another one (owned) and forwards to it; decorators change
// part of the conversion.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_IDisplayDelegate.h"

// Clones the delegate it is given, so the caller keeps its own object and each decorator deletes
// just its private copy. Cloning a decorator clones the chain of delegates beneath it as well.
template <typename T>
class AAX_IDisplayDelegateDecorator : public AAX_IDisplayDelegate<T> {
 public:
  explicit AAX_IDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner) : mInner(inner.Clone()) {}
  // Sharing the pointer instead would make two destructors delete the same delegate.
  AAX_IDisplayDelegateDecorator(const AAX_IDisplayDelegateDecorator& other)
      : AAX_IDisplayDelegate<T>(other), mInner(other.mInner->Clone()) {}
  AAX_IDisplayDelegateDecorator& operator=(const AAX_IDisplayDelegateDecorator&) = delete;
  ~AAX_IDisplayDelegateDecorator() override { delete mInner; }

  // A derived decorator has to override this too, or its clone is a plain forwarder without the
  // changed conversion.
  AAX_IDisplayDelegateDecorator* Clone() const override { return new AAX_IDisplayDelegateDecorator(*this); }

  bool ValueToTextOfLength(T value, int32_t maxChars, AAX_CString& valueString) const override {
    return mInner->ValueToTextOfLength(value, maxChars, valueString);
  }
  bool ValueToText(T value, AAX_CString& valueString) const override {
    return mInner->ValueToText(value, valueString);
  }
  bool TextToValue(const AAX_CString& valueString, T& value) const override {
    return mInner->TextToValue(valueString, value);
  }

 private:
  AAX_IDisplayDelegate<T>* mInner;
};
