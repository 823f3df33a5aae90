// The snapshot of a bool, int32 or double parameter. The value is atomic: the audio thread
// reads it while a host thread applies new values.
#pragma once

#include <atomic>
#include <cstring>
#include <type_traits>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_IParameterValue.h"

// Holds one value of type T beside a fixed identifier buffer and answers the typed getters of the
// interface. Each getter that yields a number or bool forwards to GetAs, which settles at compile
// time whether the asked type is exactly T: a double value answers GetValueAsDouble and refuses
// GetValueAsFloat, with no conversion. Only the value is atomic. The identifier is plain bytes, so
// SetIdentifier must not run while another thread reads the name.
template <typename T>
class AAX_CParameterValue : public AAX_IParameterValue {
 public:
  AAX_CParameterValue(const char* identifier, T value) : mValue(value) { SetIdentifier(identifier); }
  // An atomic cannot be copied, so the other value is loaded once and the new atomic starts from
  // it.
  AAX_CParameterValue(const AAX_CParameterValue& other) : AAX_IParameterValue(other), mValue(other.Get()) {
    std::memcpy(mIdentifier, other.mIdentifier, sizeof(mIdentifier));
  }
  AAX_CParameterValue& operator=(const AAX_CParameterValue&) = delete;

  AAX_CParameterValue* Clone() const override { return new AAX_CParameterValue(*this); }
  const char* GetIdentifier() const override { return mIdentifier; }

  bool GetValueAsBool(bool* value) const override { return GetAs(value); }
  bool GetValueAsInt32(int32_t* value) const override { return GetAs(value); }
  bool GetValueAsFloat(float* value) const override { return GetAs(value); }
  bool GetValueAsDouble(double* value) const override { return GetAs(value); }
  bool GetValueAsText(AAX_IString*) const override { return false; }

  T Get() const { return mValue.load(); }
  void Set(T value) { mValue.store(value); }

  // Identifiers of 32 bytes or more are reported and cut to their first 31 bytes.
  void SetIdentifier(const char* identifier) {
    if (!identifier) identifier = "";
    const size_t len = std::strlen(identifier);
    AAX_ASSERT(len < eParemeterDefaultMaxIdentifierSize);
    const size_t kept = len < eParemeterDefaultMaxIdentifierSize ? len : eParemeterDefaultMaxIdentifierSize - 1;
    std::memcpy(mIdentifier, identifier, kept);
    mIdentifier[kept] = '\0';
  }

 private:
  template <typename Out>
  bool GetAs(Out* value) const {
    if constexpr (std::is_same<Out, T>::value) {
      if (!value) return false;
      *value = Get();
      return true;
    } else {
      // A refusal leaves the caller's variable untouched, so the result must be checked before it
      // is read.
      return false;
    }
  }

  char mIdentifier[eParemeterDefaultMaxIdentifierSize] = {};
  std::atomic<T> mValue;
};
