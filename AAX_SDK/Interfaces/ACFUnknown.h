// The root of every interface exchanged with an AAX host: 16-byte interface identifiers
// and the three root operations (query, add reference, release) that open every
// interface in both directions.
#pragma once

#include <cstdint>
#include <cstring>

#include "AAX_SDK/Interfaces/AAX_Result.h"

// A 16-byte identifier, written {D1-D2-D3-D4a-D4b}: D1 to D3 little-endian words, D4
// the last eight bytes in text order.
struct ACFGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// Identifiers compare equal only when all 16 bytes are equal.
inline bool operator==(const ACFGuid& a, const ACFGuid& b) {
  return std::memcmp(&a, &b, sizeof(ACFGuid)) == 0;
}
inline bool operator!=(const ACFGuid& a, const ACFGuid& b) { return !(a == b); }

// Positions 0, 1, 2 of every interface. No virtual destructor: the host lays out every
// interface as these three operations followed by its own, in order.
class IACFUnknown {
 public:
  virtual AAX_Result QueryInterface(const ACFGuid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IACFUnknown() = default;
};

// {00000000-0000-0000-C000-000000000046}
constexpr ACFGuid IID_IACFUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
