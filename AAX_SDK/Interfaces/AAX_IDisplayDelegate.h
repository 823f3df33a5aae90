// Display delegates turn a parameter's typed value into text and text back into a value.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_CString.h"

class AAX_IDisplayDelegateBase {
 public:
  virtual ~AAX_IDisplayDelegateBase() = default;
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase {
 public:
  // A new heap copy, owned by the caller.
  virtual AAX_IDisplayDelegate* Clone() const = 0;
  // The text of the value within maxChars characters; true on success.
  virtual bool ValueToTextOfLength(T value, int32_t maxChars, AAX_CString& valueString) const = 0;
  virtual bool ValueToText(T value, AAX_CString& valueString) const = 0;
  virtual bool TextToValue(const AAX_CString& valueString, T& value) const = 0;
};
