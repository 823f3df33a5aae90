// The host's transport interfaces, as the transport proxy calls them by slot: version 1
// slots 3-12, version 2 adds 13-16. Slots without a use here take one pointer argument.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Lets a caller read the host's tempo, meter, play state, loop range and position. The typed
// queries write into the caller's variables and return a status, so check the status before using
// the outputs. Tick positions are musical and GetSamplePosition counts samples, so the two cannot
// be compared without a conversion.
class AAX_IACFTransport : public IACFUnknown {
 public:
  virtual AAX_Result GetTempo(double* beatsPerMinute) = 0;                                    // 3
  virtual AAX_Result GetMeter(int32_t* numerator, int32_t* denominator) = 0;                  // 4
  virtual AAX_Result IsPlaying(bool* playing) = 0;                                            // 5
  virtual AAX_Result GetTickPosition(int64_t* ticks) = 0;                                     // 6
  // Returns the flag and both ends together, so they describe one loop state rather than three
  // separate readings.
  virtual AAX_Result GetLoop(bool* looping, int64_t* startTick, int64_t* endTick) = 0;        // 7
  virtual AAX_Result GetSamplePosition(int64_t* samples) = 0;                                 // 8
  virtual AAX_Result Slot9(void* argument) = 0;
  virtual AAX_Result Slot10(void* argument) = 0;
  virtual AAX_Result Slot11(void* argument) = 0;
  virtual AAX_Result Slot12(void* argument) = 0;

 protected:
  ~AAX_IACFTransport() = default;
};

// Version 1 ends at position 12, so these entries need an object that has answered for
// IID_AAX_Transport_V2.
class AAX_IACFTransport_V2 : public AAX_IACFTransport {
 public:
  virtual AAX_Result Slot13(void* argument) = 0;
  virtual AAX_Result Slot14(void* argument) = 0;
  virtual AAX_Result Slot15(void* argument) = 0;
  virtual AAX_Result Slot16(void* argument) = 0;

 protected:
  ~AAX_IACFTransport_V2() = default;
};

// {5CEE4EF4-6337-4359-B63B-FE58DC36543A}
constexpr ACFGuid IID_AAX_Transport_V1 = {0x5CEE4EF4, 0x6337, 0x4359,
                                          {0xB6, 0x3B, 0xFE, 0x58, 0xDC, 0x36, 0x54, 0x3A}};
// {203CBD9F-982C-4FE6-A827-07480257AEC3}
constexpr ACFGuid IID_AAX_Transport_V2 = {0x203CBD9F, 0x982C, 0x4FE6,
                                          {0xA8, 0x27, 0x07, 0x48, 0x02, 0x57, 0xAE, 0xC3}};
