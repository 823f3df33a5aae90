// A parameter of type bool, int or double. A value the plug-in sets travels to the host
// as a request through the automation delegate and comes back through ApplyHostValue;
// without a delegate it is applied at once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <type_traits>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CParameterValue.h"
#include "AAX_SDK/Interfaces/AAX_IParameter.h"

// Keeps one typed value and converts it between real, normalized, stepped and text form, using a
// taper for the numbers and a display for the texts. The typed, text, step and normalized setters
// all end in SetValue, which either sends a request to the automation delegate or calls
// ApplyHostValue itself. ApplyHostValue is the one place that stores a new current value, after
// passing it through the taper. The delegate is borrowed, while the taper and display are owned
// clones that can be swapped later.
template <typename T>
class AAX_CParameter : public AAX_IParameter {
 public:
  // Both delegates are cloned; the ones passed in may be temporaries.
  AAX_CParameter(const char* identifier, const AAX_CString& name, T defaultValue,
                 const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                 bool automatable)
      : mName(name), mAutomatable(automatable), mTaper(taper.Clone()), mDisplay(display.Clone()),
        mValue(identifier, defaultValue), mDefaultValue(defaultValue) {
    mStepCount = kDefaultStepCount;
    // No delegate is attached yet, so this stores the default at once, after a round trip through
    // the taper. The taper must therefore already be cloned.
    SetValue(mDefaultValue);
  }
  // A copy would share the owned taper and display pointers, and both would be deleted twice.
  AAX_CParameter(const AAX_CParameter&) = delete;
  AAX_CParameter& operator=(const AAX_CParameter&) = delete;

  ~AAX_CParameter() override {
    // The delegate must still be alive here, unless it was detached earlier with
    // SetAutomationDelegate(nullptr).
    if (mAutomationDelegate) mAutomationDelegate->RemoveAutomatedParameter(GetIdentifier());
    delete mTaper;
    delete mDisplay;
  }

  AAX_IParameterValue* CloneValue() const override { return mValue.Clone(); }
  const char* GetIdentifier() const override { return mValue.GetIdentifier(); }
  void SetName(const AAX_CString& name) override { mName = name; }
  const AAX_CString& GetName() const override { return mName; }

  // Names are keyed by length, so a second short name of the same length replaces the first.
  void AddShortName(const AAX_CString& name) override { mShortNames[name.Length()] = name; }

  // The full name when it fits, when there are no short names, or for a negative length;
  // else the longest short name that fits, or the shortest one when none does.
  const AAX_CString& GetShortName(int32_t length) const override {
    if (length < 0 || mShortNames.empty() || static_cast<uint32_t>(length) >= mName.Length()) return mName;
    // Finds the first name longer than the limit; the one before it is the longest that fits. With
    // names of 4 and 8 characters, a length of 6 gives the 4-character one, and so does a length
    // of 3, through the begin() case.
    auto fitting = mShortNames.upper_bound(static_cast<uint32_t>(length));
    if (fitting == mShortNames.begin()) return fitting->second;
    return std::prev(fitting)->second;
  }
  void ClearShortNames() override { mShortNames.clear(); }

  bool Automatable() const override { return mAutomatable; }

  void SetAutomationDelegate(AAX_IAutomationDelegate* automationDelegate) override {
    // The old delegate is told to drop the identifier before the pointer changes, so the parameter
    // stays registered with one delegate at most.
    if (mAutomationDelegate) mAutomationDelegate->RemoveAutomatedParameter(GetIdentifier());
    mAutomationDelegate = automationDelegate;
    if (mAutomationDelegate) mAutomationDelegate->AddAutomatedParameter(GetIdentifier());
  }

  void BeginTouch() override {
    if (mAutomationDelegate) mAutomationDelegate->RequestTouch(GetIdentifier());
  }
  void EndTouch() override {
    if (mAutomationDelegate) mAutomationDelegate->RequestRelease(GetIdentifier());
  }

  void SetNormalizedValue(double normalized) override { SetValue(mTaper->NormalizedToReal(normalized)); }
  double GetNormalizedValue() const override { return mTaper->RealToNormalized(mValue.Get()); }
  void SetNormalizedDefaultValue(double normalized) override {
    // Changes only the default; the current value stays until ResetToDefault.
    mDefaultValue = mTaper->Constrain(mTaper->NormalizedToReal(normalized));
  }
  double GetNormalizedDefaultValue() const override { return mTaper->RealToNormalized(mDefaultValue); }
  void ResetToDefault() override { SetValue(mDefaultValue); }

  // A count of 0 is refused (reported); the count stays as it was.
  void SetStepCount(uint32_t numSteps) override {
    AAX_ASSERT(0 < numSteps);
    // AAX_ASSERT only reports and execution goes on, so the zero must be kept out here as well.
    if (numSteps > 0) mStepCount = numSteps;
  }
  uint32_t GetStepCount() const override { return mStepCount; }
  uint32_t GetCurrentStep() const override { return NormalizedToStep(GetNormalizedValue()); }

  double StepToNormalized(uint32_t step) const override {
    if (mStepCount < 2) return 0.0;
    // Steps spread evenly over 0 to 1 with both ends included: of 5 steps, step 2 gives 2/4 = 0.5,
    // and step 9 is clamped to 1.0.
    return std::clamp(static_cast<double>(step) / (mStepCount - 1), 0.0, 1.0);
  }
  uint32_t NormalizedToStep(double normalized) const override {
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (mStepCount < 2 || std::isnan(normalized)) return 0;
    // Adding 0.5 before the truncating cast rounds to the nearest step: with 5 steps, 0.7 gives
    // 2.8 + 0.5 = 3.3, so step 3. The clamp comes before the cast because a negative double does
    // not convert to an unsigned type.
    const double step = std::clamp(normalized * (mStepCount - 1) + 0.5, 0.0, static_cast<double>(mStepCount - 1));
    return static_cast<uint32_t>(step);
  }
  void SetStep(uint32_t step) override {
    if (mStepCount >= 2) SetNormalizedValue(StepToNormalized(step));
  }

  bool GetValueTextOfLength(int32_t maxChars, AAX_CString& text) const override {
    return mDisplay->ValueToTextOfLength(mValue.Get(), maxChars, text);
  }
  bool GetValueText(AAX_CString& text) const override { return mDisplay->ValueToText(mValue.Get(), text); }

  bool BoolToNormalized(bool value, double* normalized) const override { return ToNormalized(value, normalized); }
  bool Int32ToNormalized(int32_t value, double* normalized) const override { return ToNormalized(value, normalized); }
  bool FloatToNormalized(float value, double* normalized) const override { return ToNormalized(value, normalized); }
  bool DoubleToNormalized(double value, double* normalized) const override {
    return ToNormalized(value, normalized);
  }

  bool TextToNormalized(const AAX_CString& text, double* normalized) const override {
    T value{};
    if (!normalized || !mDisplay->TextToValue(text, value)) return false;
    *normalized = mTaper->RealToNormalized(value);
    return true;
  }

  bool NormalizedToBool(double normalized, bool* value) const override { return FromNormalized(normalized, value); }
  bool NormalizedToInt32(double normalized, int32_t* value) const override {
    return FromNormalized(normalized, value);
  }
  bool NormalizedToFloat(double normalized, float* value) const override { return FromNormalized(normalized, value); }
  bool NormalizedToDouble(double normalized, double* value) const override {
    return FromNormalized(normalized, value);
  }

  // True only when the text was made and the value lies inside the taper's range.
  bool NormalizedToTextOfLength(double normalized, int32_t maxChars, AAX_CString& text) const override {
    const T value = mTaper->NormalizedToReal(normalized);
    // The text may already be filled in when the range check makes the result false.
    return mDisplay->ValueToTextOfLength(value, maxChars, text) && InTaperRange(value);
  }
  bool NormalizedToText(double normalized, AAX_CString& text) const override {
    const T value = mTaper->NormalizedToReal(normalized);
    return mDisplay->ValueToText(value, text) && InTaperRange(value);
  }

  bool SetValueFromText(const AAX_CString& text) override {
    T value{};
    if (!mDisplay->TextToValue(text, value)) return false;
    SetValue(value);
    return true;
  }

  bool GetValueAsBool(bool* value) const override { return mValue.GetValueAsBool(value); }
  bool GetValueAsInt32(int32_t* value) const override { return mValue.GetValueAsInt32(value); }
  bool GetValueAsFloat(float* value) const override { return mValue.GetValueAsFloat(value); }
  bool GetValueAsDouble(double* value) const override { return mValue.GetValueAsDouble(value); }

  bool GetValueAsText(AAX_IString* text) const override {
    if (!text) return false;
    AAX_CString valueText;
    const bool converted = GetValueText(valueText);
    if (converted) text->AssignString(valueText);
    return converted;
  }

  bool SetValueFromBool(bool value) override { return SetFrom(value); }
  bool SetValueFromInt32(int32_t value) override { return SetFrom(value); }
  bool SetValueFromFloat(float value) override { return SetFrom(value); }
  bool SetValueFromDouble(double value) override { return SetFrom(value); }
  bool SetValueFromString(const AAX_IString& text) override { return SetValueFromText(AAX_CString(text)); }

  void SetType(int32_t type) override { mType = type; }
  int32_t GetType() const override { return mType; }
  void SetOrientation(int32_t orientation) override { mOrientation = orientation; }
  int32_t GetOrientation() const override { return mOrientation; }

  // A taper of another value type is ignored.
  void SetTaperDelegate(AAX_ITaperDelegateBase& taper, bool keepRealValue) override {
    auto* typed = dynamic_cast<AAX_ITaperDelegate<T>*>(&taper);
    if (!typed) return;
    // Read before the old taper is deleted, because the conversion needs it.
    const double normalized = GetNormalizedValue();
    delete mTaper;
    mTaper = typed->Clone();
    // The same real value may now have another normalized position, so the next ApplyHostValue
    // must store and report even if the value compares equal.
    mForceUpdate = true;
    if (keepRealValue) {
      // An int 5 on a linear 0 to 10 taper sits at 0.5. On a 0 to 20 taper, keeping the real value
      // leaves 5, now at 0.25; otherwise 0.5 is kept and the value becomes 10.
      SetValue(mValue.Get());
    } else {
      ApplyHostValue(normalized);
    }
  }

  // A display of another value type is ignored.
  void SetDisplayDelegate(AAX_IDisplayDelegateBase& display) override {
    auto* typed = dynamic_cast<AAX_IDisplayDelegate<T>*>(&display);
    if (!typed) return;
    delete mDisplay;
    mDisplay = typed->Clone();
    // The value is unchanged but its text may differ, so it is reported again.
    if (mAutomationDelegate) mAutomationDelegate->ReportCurrentValue(GetIdentifier(), GetNormalizedValue());
  }

  // The host applies a value: stored and reported back as current when it changed (or an
  // update is forced), never sent again as a request.
  void ApplyHostValue(double normalized) override {
    const T value = mTaper->NormalizedToReal(normalized);
    // The exchange must stay on the left of the || so that the flag is consumed on each call;
    // being atomic, it lets one thread alone take a forced update.
    if (mForceUpdate.exchange(false) || !(value == mValue.Get())) {
      mValue.Set(value);
      // Reports the position as received, not the one the stored value maps to: on a linear int
      // taper from 0 to 10, 0.52 stores 5 and reports 0.52.
      if (mAutomationDelegate) mAutomationDelegate->ReportCurrentValue(GetIdentifier(), normalized);
    }
  }

  // A plug-in-side change: asked of the host, or applied at once without a delegate.
  void SetValue(T value) {
    const double normalized = mTaper->RealToNormalized(value);
    if (mAutomationDelegate) {
      BeginTouch();
      // Nothing is stored on this path, so GetValue may still return the old value until the host
      // calls ApplyHostValue. The touch and release around the request mark it as one complete
      // gesture.
      mAutomationDelegate->RequestValueChange(GetIdentifier(), normalized);
      EndTouch();
      return;
    }
    // Without a delegate the value still makes the round trip through the taper: on a linear 0 to
    // 10 taper, 15 becomes 1.0 and is stored as 10.
    mForceUpdate = true;
    ApplyHostValue(normalized);
  }
  T GetValue() const { return mValue.Get(); }
  void SetDefaultValue(T value) { mDefaultValue = mTaper->Constrain(value); }

 private:
  static constexpr uint32_t kDefaultStepCount = 128;

  // Only a value of exactly type T is accepted, with no numeric conversion: on an int parameter
  // DoubleToNormalized returns false and leaves the output untouched. FromNormalized and SetFrom
  // follow the same rule.
  template <typename V>
  bool ToNormalized(V value, double* normalized) const {
    if constexpr (std::is_same<V, T>::value) {
      if (!normalized) return false;
      *normalized = mTaper->RealToNormalized(value);
      return true;
    } else {
      return false;
    }
  }

  template <typename V>
  bool FromNormalized(double normalized, V* value) const {
    if constexpr (std::is_same<V, T>::value) {
      if (!value) return false;
      *value = mTaper->NormalizedToReal(normalized);
      return true;
    } else {
      return false;
    }
  }

  template <typename V>
  bool SetFrom(V value) {
    if constexpr (std::is_same<V, T>::value) {
      SetValue(value);
      return true;
    } else {
      return false;
    }
  }

  bool InTaperRange(T value) const { return mTaper->GetMinValue() <= value && value <= mTaper->GetMaxValue(); }

  AAX_CString mName;
  // Keyed by name length; GetShortName depends on the ascending order.
  std::map<uint32_t, AAX_CString> mShortNames;
  bool mAutomatable;
  uint32_t mStepCount = 0;
  int32_t mType = 1;
  int32_t mOrientation = 0;
  // Owned, like the display: freed by the destructor and whenever a replacement is cloned.
  AAX_ITaperDelegate<T>* mTaper;
  AAX_IDisplayDelegate<T>* mDisplay;
  // Not owned. While null, touches do nothing and SetValue applies values directly.
  AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
  // Set and taken by host value changes, which may come from any of the host's threads.
  std::atomic<bool> mForceUpdate{true};
  // Also holds the identifier that is handed to the delegate.
  AAX_CParameterValue<T> mValue;
  T mDefaultValue;
};
