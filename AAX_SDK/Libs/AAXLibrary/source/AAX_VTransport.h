// Proxy of the host transport: -20004 for every version-1 operation and -20009 for every
// version-2 operation whose interface the host did not give.
#pragma once

#include "AAX_SDK/Interfaces/AAX_IACFTransport.h"
#include "AAX_SDK/Interfaces/AAX_ITransport.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"

class AAX_VTransport : public AAX_ITransport {
 public:
  // A null host object leaves both interfaces absent.
  explicit AAX_VTransport(IACFUnknown* hostObject);
  ~AAX_VTransport() override;
  AAX_VTransport(const AAX_VTransport&) = delete;
  AAX_VTransport& operator=(const AAX_VTransport&) = delete;

  AAX_Result ReadTempo(double* beatsPerMinute) const override;
  AAX_Result ReadMeter(int32_t* numerator, int32_t* denominator) const override;
  AAX_Result ReadIsPlaying(bool* playing) const override;
  AAX_Result ReadTickPosition(int64_t* ticks) const override;
  AAX_Result ReadLoop(bool* looping, int64_t* startTick, int64_t* endTick) const override;
  AAX_Result ReadSamplePosition(int64_t* samples) const override;
  AAX_Result ForwardV1Slot9(void* argument) const override;
  AAX_Result ForwardV1Slot10(void* argument) const override;
  AAX_Result ForwardV1Slot11(void* argument) const override;
  AAX_Result ForwardV1Slot12(void* argument) const override;
  AAX_Result ForwardV2Slot13(void* argument) override;
  AAX_Result ForwardV2Slot14(void* argument) override;
  AAX_Result ForwardV2Slot15(void* argument) override;
  AAX_Result ForwardV2Slot16(void* argument) override;

 private:
  AAX_InterfaceRef<AAX_IACFTransport> mTransport;
  AAX_InterfaceRef<AAX_IACFTransport_V2> mTransportV2;
};
