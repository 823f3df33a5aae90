/*
 * Hands transport questions to the host's own object and answers with a fixed error code where the
 * host has no interface of the needed version. The constructor queries the host object once per
 * version and keeps the two references for the life of the proxy. A method then makes one
 * forwarded call through the reference of its version, naming the code to return when that
 * reference is empty. The proxy holds no transport state of its own, so results come from the host
 * at the time of the call.
 */
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VTransport.h"

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_ForwardCall.h"

AAX_VTransport::AAX_VTransport(IACFUnknown* hostObject) {
  if (!hostObject) return;
  // The two versions are queried independently, so a host that gives only the first still answers
  // the version-1 calls while the version-2 ones return -20009.
  mTransport.QueryFrom(hostObject, IID_AAX_Transport_V1);
  mTransportV2.QueryFrom(hostObject, IID_AAX_Transport_V2);
}

// Releases every held host interface; defined here so that only the library calls the host.
AAX_VTransport::~AAX_VTransport() = default;

// Version 1: -20004 when missing.
AAX_Result AAX_VTransport::ReadTempo(double* beatsPerMinute) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, GetTempo(beatsPerMinute));
}
AAX_Result AAX_VTransport::ReadMeter(int32_t* numerator, int32_t* denominator) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, GetMeter(numerator, denominator));
}
AAX_Result AAX_VTransport::ReadIsPlaying(bool* playing) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, IsPlaying(playing));
}
AAX_Result AAX_VTransport::ReadTickPosition(int64_t* ticks) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, GetTickPosition(ticks));
}
// The output pointers go straight to the host and no defaults are set here, so the caller must
// check the result before reading them.
AAX_Result AAX_VTransport::ReadLoop(bool* looping, int64_t* startTick, int64_t* endTick) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, GetLoop(looping, startTick, endTick));
}
AAX_Result AAX_VTransport::ReadSamplePosition(int64_t* samples) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, GetSamplePosition(samples));
}
AAX_Result AAX_VTransport::ForwardV1Slot9(void* argument) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, Slot9(argument));
}
AAX_Result AAX_VTransport::ForwardV1Slot10(void* argument) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, Slot10(argument));
}
AAX_Result AAX_VTransport::ForwardV1Slot11(void* argument) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, Slot11(argument));
}
AAX_Result AAX_VTransport::ForwardV1Slot12(void* argument) const {
  AAX_FORWARD(mTransport, AAX_ERROR_NULL_OBJECT, Slot12(argument));
}

// Version 2: -20009 when missing.
AAX_Result AAX_VTransport::ForwardV2Slot13(void* argument) {
  // This goes through the second reference even when the first is present, because the slot
  // belongs to the later interface.
  AAX_FORWARD(mTransportV2, AAX_ERROR_UNIMPLEMENTED, Slot13(argument));
}
AAX_Result AAX_VTransport::ForwardV2Slot14(void* argument) {
  AAX_FORWARD(mTransportV2, AAX_ERROR_UNIMPLEMENTED, Slot14(argument));
}
AAX_Result AAX_VTransport::ForwardV2Slot15(void* argument) {
  AAX_FORWARD(mTransportV2, AAX_ERROR_UNIMPLEMENTED, Slot15(argument));
}
AAX_Result AAX_VTransport::ForwardV2Slot16(void* argument) {
  AAX_FORWARD(mTransportV2, AAX_ERROR_UNIMPLEMENTED, Slot16(argument));
}
