// A parameter as the host sees it: identifier, names, a typed value and default, the
// mapping to the normalized range 0..1, text conversions, steps, type and orientation, and
// the link to the host's automation delegate.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_CString.h"
#include "AAX_SDK/Interfaces/AAX_IAutomationDelegate.h"
#include "AAX_SDK/Interfaces/AAX_IDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_IParameterValue.h"
#include "AAX_SDK/Interfaces/AAX_ITaperDelegate.h"

// Lets callers work with a parameter without knowing its value type: the normalized double is the
// common form, and bool, int32, float, double and text each have their own conversions to and from
// it. A taper delegate supplies the mapping to that form and a display delegate the text. Callers
// reach the operations by position, so the declaration order, counted in the margin, is part of
// the contract. An operation inserted in the middle would make callers built against the old order
// run the wrong one.
class AAX_IParameter {
 public:
  virtual ~AAX_IParameter() = default;
  virtual AAX_IParameterValue* CloneValue() const = 0;                                   // 1
  virtual const char* GetIdentifier() const = 0;
  virtual void SetName(const AAX_CString& name) = 0;
  // Returns a reference, so the implementation has to keep the text stored beyond the call; a
  // local string would dangle.
  virtual const AAX_CString& GetName() const = 0;
  virtual void AddShortName(const AAX_CString& name) = 0;                                // 5
  // There is no way to answer "none": an implementation must have some stored text to refer to
  // even when no short name was added.
  virtual const AAX_CString& GetShortName(int32_t length) const = 0;
  virtual void ClearShortNames() = 0;
  virtual bool Automatable() const = 0;
  virtual void SetAutomationDelegate(AAX_IAutomationDelegate* automationDelegate) = 0;
  virtual void BeginTouch() = 0;                                                         // 10
  virtual void EndTouch() = 0;
  virtual void SetNormalizedValue(double normalized) = 0;
  virtual double GetNormalizedValue() const = 0;
  virtual void SetNormalizedDefaultValue(double normalized) = 0;
  virtual double GetNormalizedDefaultValue() const = 0;                                  // 15
  virtual void ResetToDefault() = 0;
  virtual void SetStepCount(uint32_t steps) = 0;
  virtual uint32_t GetStepCount() const = 0;
  virtual uint32_t GetCurrentStep() const = 0;
  virtual double StepToNormalized(uint32_t step) const = 0;                              // 20
  virtual uint32_t NormalizedToStep(double normalized) const = 0;
  virtual void SetStep(uint32_t step) = 0;
  virtual bool GetValueTextOfLength(int32_t maxChars, AAX_CString& text) const = 0;
  virtual bool GetValueText(AAX_CString& text) const = 0;
  // Virtual functions cannot be templates, hence one operation for each value type. The bool
  // result lets an implementation refuse a type it cannot convert.
  virtual bool BoolToNormalized(bool value, double* normalized) const = 0;               // 25
  virtual bool Int32ToNormalized(int32_t value, double* normalized) const = 0;
  virtual bool FloatToNormalized(float value, double* normalized) const = 0;
  virtual bool DoubleToNormalized(double value, double* normalized) const = 0;
  virtual bool TextToNormalized(const AAX_CString& text, double* normalized) const = 0;
  virtual bool NormalizedToBool(double normalized, bool* value) const = 0;               // 30
  virtual bool NormalizedToInt32(double normalized, int32_t* value) const = 0;
  virtual bool NormalizedToFloat(double normalized, float* value) const = 0;
  virtual bool NormalizedToDouble(double normalized, double* value) const = 0;
  virtual bool NormalizedToTextOfLength(double normalized, int32_t maxChars, AAX_CString& text) const = 0;
  virtual bool NormalizedToText(double normalized, AAX_CString& text) const = 0;         // 35
  virtual bool SetValueFromText(const AAX_CString& text) = 0;
  virtual bool GetValueAsBool(bool* value) const = 0;
  virtual bool GetValueAsInt32(int32_t* value) const = 0;
  virtual bool GetValueAsFloat(float* value) const = 0;
  virtual bool GetValueAsDouble(double* value) const = 0;                                // 40
  // Takes AAX_IString, the string type that crosses the host boundary, whereas GetValueText fills
  // an AAX_CString.
  virtual bool GetValueAsText(AAX_IString* text) const = 0;
  virtual bool SetValueFromBool(bool value) = 0;
  virtual bool SetValueFromInt32(int32_t value) = 0;
  virtual bool SetValueFromFloat(float value) = 0;
  virtual bool SetValueFromDouble(double value) = 0;                                     // 45
  virtual bool SetValueFromString(const AAX_IString& text) = 0;
  virtual void SetType(int32_t type) = 0;
  virtual int32_t GetType() const = 0;
  virtual void SetOrientation(int32_t orientation) = 0;
  virtual int32_t GetOrientation() const = 0;                                            // 50
  // The base class has no conversions, so an implementation must recover the AAX_ITaperDelegate of
  // its own value type. A new taper can preserve the real value or the normalized one, rarely
  // both: going from a linear 0..10 to 0..20, real 5 moves from 0.5 to 0.25, or 0.5 comes to mean
  // 10.
  virtual void SetTaperDelegate(AAX_ITaperDelegateBase& taper, bool keepRealValue) = 0;
  virtual void SetDisplayDelegate(AAX_IDisplayDelegateBase& display) = 0;
  virtual void ApplyHostValue(double normalized) = 0;                                    // 53
};
