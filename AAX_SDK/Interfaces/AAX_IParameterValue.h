// A typed snapshot of a parameter: its identifier and one value.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_IString.h"

// Identifiers hold at most this many bytes with their NUL.
enum { eParemeterDefaultMaxIdentifierSize = 32 };

class AAX_IParameterValue {
 public:
  virtual ~AAX_IParameterValue() = default;
  // A new snapshot with the same identifier and value, owned by the caller.
  virtual AAX_IParameterValue* Clone() const = 0;
  virtual const char* GetIdentifier() const = 0;
  // Each typed getter writes the value and answers true only for the snapshot's own type.
  virtual bool GetValueAsBool(bool* value) const = 0;
  virtual bool GetValueAsInt32(int32_t* value) const = 0;
  virtual bool GetValueAsFloat(float* value) const = 0;
  virtual bool GetValueAsDouble(double* value) const = 0;
  virtual bool GetValueAsText(AAX_IString* value) const = 0;
};
