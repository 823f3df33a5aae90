// A value as a fixed-point number with Precision decimals.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "AAX_SDK/Interfaces/AAX_IDisplayDelegate.h"

template <typename T, int32_t Precision = 2, int32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T> {
 public:
  AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }

  bool ValueToText(T value, AAX_CString& valueString) const override {
    valueString.MakeEmpty();
    valueString.AppendFixed(static_cast<double>(value), Precision);
    return true;
  }

  // The text cut to maxChars characters; a cut that ends in the decimal point drops it.
  bool ValueToTextOfLength(T value, int32_t maxChars, AAX_CString& valueString) const override {
    ValueToText(value, valueString);
    const uint32_t room = maxChars > 0 ? static_cast<uint32_t>(maxChars) : 0;
    std::string& text = valueString.Storage();
    if (text.size() > room) text.resize(room);
    if (room > 0 && text.size() == room && text.back() == '.') text.pop_back();
    return true;
  }

  // The number at the start of the text; whole-number types truncate toward zero.
  bool TextToValue(const AAX_CString& valueString, T& value) const override {
    double parsed = 0.0;
    if (!valueString.ParseDouble(&parsed) || !Representable(parsed)) {
      value = 0;
      return false;
    }
    value = static_cast<T>(parsed);
    return true;
  }

 private:
  // A typed number must fit the value type; a far too large one is refused, not wrapped.
  static bool Representable(double parsed) {
    if constexpr (std::is_integral<T>::value) {
      return parsed > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
             parsed < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    } else {
      return true;
    }
  }
};
