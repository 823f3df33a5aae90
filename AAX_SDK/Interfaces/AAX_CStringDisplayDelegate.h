// A fixed text per value, looked up exactly in both directions.
#pragma once

#include <cstdint>
#include <map>

#include "AAX_SDK/Interfaces/AAX_IDisplayDelegate.h"

template <typename T>
class AAX_CStringDisplayDelegate : public AAX_IDisplayDelegate<T> {
 public:
  // A text given for several values maps back to the smallest of them.
  explicit AAX_CStringDisplayDelegate(const std::map<T, AAX_CString>& valueToStringMap)
      : mValueToString(valueToStringMap) {
    for (const auto& entry : mValueToString) mStringToValue.emplace(entry.second, entry.first);
  }

  AAX_CStringDisplayDelegate* Clone() const override { return new AAX_CStringDisplayDelegate(*this); }

  bool ValueToText(T value, AAX_CString& valueString) const override {
    const auto found = mValueToString.find(value);
    if (found == mValueToString.end()) {
      valueString = AAX_CString("String Not Found");
      return false;
    }
    valueString = found->second;
    return true;
  }

  // The texts are fixed: no shorter form is made.
  bool ValueToTextOfLength(T value, int32_t, AAX_CString& valueString) const override {
    return ValueToText(value, valueString);
  }

  bool TextToValue(const AAX_CString& valueString, T& value) const override {
    const auto found = mStringToValue.find(valueString);
    if (found == mStringToValue.end()) {
      value = 0;
      return false;
    }
    value = found->second;
    return true;
  }

 private:
  std::map<T, AAX_CString> mValueToString;
  std::map<AAX_CString, T> mStringToValue;
};
