// Appends a unit text (no separator) to the wrapped delegate's text, and accepts typed
// texts with or without it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "AAX_SDK/Interfaces/AAX_IDisplayDelegateDecorator.h"

// Works on the text side of a conversion in both directions: the wrapped delegate, reached through
// the base class, handles the number, and this layer puts mUnitString behind its text or cuts it
// off before parsing. The wrapped delegate's result is returned unchanged, so a unit can follow
// the text of a failed conversion too.
template <typename T>
class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegateDecorator<T> {
 public:
  AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, const AAX_CString& unitString)
      : AAX_IDisplayDelegateDecorator<T>(inner), mUnitString(unitString) {}

  AAX_CUnitDisplayDelegateDecorator* Clone() const override {
    return new AAX_CUnitDisplayDelegateDecorator(*this);
  }

  bool ValueToText(T value, AAX_CString& valueString) const override {
    const bool converted = Decorator::ValueToText(value, valueString);
    valueString.AppendText(mUnitString);
    return converted;
  }

  // The unit is added only when it fits whole in the room the number leaves.
  bool ValueToTextOfLength(T value, int32_t maxChars, AAX_CString& valueString) const override {
    const int64_t room = maxChars > 0 ? maxChars : 0;
    const bool converted = Decorator::ValueToTextOfLength(value, static_cast<int32_t>(room), valueString);
    const int64_t used = valueString.Length();
    // With maxChars 6 and the 3-byte unit " dB", "-12" leaves 3 bytes and gets the unit, while
    // "-12.5" leaves 1 and stays bare.
    if (used < room && room - used >= static_cast<int64_t>(mUnitString.Length())) {
      valueString.AppendText(mUnitString);
    }
    return converted;
  }

  bool TextToValue(const AAX_CString& valueString, T& value) const override {
    const uint32_t length = valueString.Length();
    const uint32_t unitLength = mUnitString.Length();
    // The strict comparison keeps the subtraction from wrapping and passes a text that is only the
    // unit on whole. With the unit "dB", "12dB" becomes "12".
    if (length > unitLength &&
        std::memcmp(valueString.Get() + length - unitLength, mUnitString.Get(), unitLength) == 0) {
      const AAX_CString number(std::string(valueString.Get(), length - unitLength));
      return Decorator::TextToValue(number, value);
    }
    return Decorator::TextToValue(valueString, value);
  }

 private:
  using Decorator = AAX_IDisplayDelegateDecorator<T>;
  AAX_CString mUnitString;
};
