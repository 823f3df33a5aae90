// Two texts for a two-state value, with optional shorter pairs for narrow displays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IDisplayDelegate.h"

// Turns a two-state value into one of two texts and back. When the longer full text does not fit
// the room asked for, the text comes from the short pairs, chosen by room alone so that both
// states use the same pair. Reading back knows only the full texts.
template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T> {
 public:
  AAX_CBinaryDisplayDelegate(const char* falseString, const char* trueString)
      : mFalseString(falseString), mTrueString(trueString),
        mMaxStrLength(std::max(mFalseString.Length(), mTrueString.Length())) {}

  AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate(*this); }

  bool ValueToText(T value, AAX_CString& valueString) const override {
    valueString = value ? mTrueString : mFalseString;
    return true;
  }

  bool ValueToTextOfLength(T value, int32_t maxChars, AAX_CString& valueString) const override {
    if (mShortStrings.empty()) return ValueToText(value, valueString);
    const int64_t room = std::max<int32_t>(maxChars, 0);
    if (room >= static_cast<int64_t>(mMaxStrLength)) return ValueToText(value, valueString);
    // The narrowest pair is the fallback, so the result may exceed the room. With pairs for 3 and
    // 6 characters, a room of 5 picks 3, and a room of 2 also ends at 3.
    const ShortPair* chosen = &mShortStrings.front();
    for (auto pair = mShortStrings.rbegin(); pair != mShortStrings.rend(); ++pair) {
      if (pair->maxChars <= room) {
        chosen = &*pair;
        break;
      }
    }
    valueString = value ? chosen->trueString : chosen->falseString;
    return true;
  }

  // The true text gives true; every other text gives false, successfully only for the
  // false text.
  bool TextToValue(const AAX_CString& valueString, T& value) const override {
    if (valueString == mTrueString) {
      value = true;
      return true;
    }
    value = false;
    return valueString == mFalseString;
  }

  void AddShortTexts(const char* falseString, const char* trueString, int32_t maxChars) {
    mShortStrings.push_back(ShortPair{maxChars, AAX_CString(falseString), AAX_CString(trueString)});
    // The reverse scan in ValueToTextOfLength relies on this order; of two pairs with equal
    // maxChars it meets the later added one first.
    std::stable_sort(mShortStrings.begin(), mShortStrings.end(),
                     [](const ShortPair& a, const ShortPair& b) { return a.maxChars < b.maxChars; });
  }

 private:
  struct ShortPair {
    int32_t maxChars;
    AAX_CString falseString;
    AAX_CString trueString;
  };

  AAX_CString mFalseString;
  AAX_CString mTrueString;
  // Must stay declared after both texts, because the constructor computes it from them.
  uint32_t mMaxStrLength;
  std::vector<ShortPair> mShortStrings;  // ascending maxChars
};
