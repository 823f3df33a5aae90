// The host transport as the effect reads it: tempo, meter, play state and positions
// (960000 ticks per quarter note). The transport object a render context carries has the
// same operation order. Operations 7 to 14 have no use here; each keeps its position and
// takes one pointer argument.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_ITransport {
 public:
  virtual ~AAX_ITransport() = default;
  virtual AAX_Result ReadTempo(double* beatsPerMinute) const = 0;                           // 1
  virtual AAX_Result ReadMeter(int32_t* numerator, int32_t* denominator) const = 0;          // 2
  virtual AAX_Result ReadIsPlaying(bool* playing) const = 0;                                 // 3
  virtual AAX_Result ReadTickPosition(int64_t* ticks) const = 0;                             // 4
  virtual AAX_Result ReadLoop(bool* looping, int64_t* startTick, int64_t* endTick) const = 0;  // 5
  virtual AAX_Result ReadSamplePosition(int64_t* samples) const = 0;                         // 6
  virtual AAX_Result ForwardV1Slot9(void* argument) const = 0;                               // 7
  virtual AAX_Result ForwardV1Slot10(void* argument) const = 0;
  virtual AAX_Result ForwardV1Slot11(void* argument) const = 0;
  virtual AAX_Result ForwardV1Slot12(void* argument) const = 0;                              // 10
  virtual AAX_Result ForwardV2Slot13(void* argument) = 0;                                    // 11
  virtual AAX_Result ForwardV2Slot14(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot15(void* argument) = 0;
  virtual AAX_Result ForwardV2Slot16(void* argument) = 0;                                    // 14
};
