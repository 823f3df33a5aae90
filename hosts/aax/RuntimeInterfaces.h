// The host's own declarations of the run-time interfaces an effect instance reaches, by
// position: the controller (versions 1 to 3 extend each other; 4 and 5 start again at 3
// and make page tables), the transport, the automation delegate, the page table and the
// view container. Positions the module forwards without a meaning of their own take one
// pointer argument. Never the module's headers.
#pragma once

#include <cstdint>

#include "hosts/aax/Interfaces.h"

namespace aaxhost {

// Covers 3 to 19. The number in each SlotN name is its position, and the host's overrides record
// that same number, so name, order and recorded number must change together.
class ControllerV1 : public Unknown {
 public:
  virtual Result Slot3(void* argument) = 0;                                          // 3
  // The value travels through the pointer and the Result is separate. The host fills it in
  // whenever the pointer is not null, whatever Result it then returns.
  virtual Result GetSampleRate(float* rate) = 0;                                     // 4
  virtual Result GetInputStemFormat(uint32_t* format) = 0;                           // 5
  virtual Result GetOutputStemFormat(uint32_t* format) = 0;                          // 6
  virtual Result Slot7(void* argument) = 0;                                          // 7
  virtual Result Slot8(void* argument) = 0;                                          // 8
  virtual Result Slot9(void* argument) = 0;                                          // 9
  // Goes from module to host. The host stores the number and runs its onReportLatency hook, if
  // set, before it answers, so the hook runs inside the module's call.
  virtual Result ReportLatency(int32_t samples) = 0;                                 // 10
  virtual Result Slot11(void* argument) = 0;                                         // 11
  // The size is in bytes. The host copies the data during the call and stores an empty packet when
  // data is null, even if size is not 0.
  virtual Result SendDataPacket(uint32_t field, const void* data, uint32_t size) = 0;  // 12
  virtual Result Slot13(void* argument) = 0;                                         // 13
  virtual Result Slot14(void* argument) = 0;
  virtual Result Slot15(void* argument) = 0;
  virtual Result Slot16(void* argument) = 0;
  virtual Result Slot17(void* argument) = 0;
  virtual Result Slot18(void* argument) = 0;
  virtual Result Slot19(void* argument) = 0;                                         // 19

 protected:
  ~ControllerV1() = default;
};

// Continues version 1 with 20 to 23.
class ControllerV2 : public ControllerV1 {
 public:
  // Three plain values instead of the usual pointer, so the host records them as numbers.
  virtual Result Slot20(uint32_t first, uint32_t second, uint32_t third) = 0;  // 20
  virtual Result Slot21(void* argument) = 0;                                   // 21
  // The host writes its slot22Answer here, 77 unless it is changed.
  virtual Result Slot22(uint64_t* out) = 0;                                    // 22
  virtual Result Slot23(void* argument) = 0;                                   // 23

 protected:
  ~ControllerV2() = default;
};

// Adds 24 and 25, so a version 3 pointer reaches everything from 3 to 25.
class ControllerV3 : public ControllerV2 {
 public:
  virtual Result Slot24(void* argument) = 0;  // 24
  virtual Result Slot25(void* argument) = 0;  // 25

 protected:
  ~ControllerV3() = default;
};

// Page-table creation: the module's values, then the new page-table object or null.
class ControllerV4 : public Unknown {
 public:
  // Slot3 differs from Slot4 by the extra value e before the table.
  virtual Result Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) = 0;  // 3
  virtual Result Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d, Unknown* table) = 0;             // 4

 protected:
  ~ControllerV4() = default;
};

// Not derived from version 4, though 3 and 4 have the same signatures. That match lets the one
// template PageTableMakerSlots override them for both, so a change to either must be made in both
// classes.
class ControllerV5 : public Unknown {
 public:
  virtual Result Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) = 0;  // 3
  virtual Result Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d, Unknown* table) = 0;             // 4
  // Under the x86-64 System V convention the object pointer and a to e fill the six integer
  // registers, and f, g and table go on the stack. A missing or extra argument would therefore
  // shift what the host reads.
  virtual Result Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                       Unknown* table) = 0;                                                             // 5
  // Takes the same arguments as Slot3; only the position tells the two apart.
  virtual Result Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) = 0;  // 6

 protected:
  ~ControllerV5() = default;
};

// Each query writes through its pointers, and the host skips those that are null.
class TransportV1 : public Unknown {
 public:
  virtual Result GetTempo(double* bpm) = 0;                                   // 3
  // The two pointers are checked separately, so a caller may ask for just one half of the meter.
  virtual Result GetMeter(int32_t* numerator, int32_t* denominator) = 0;      // 4
  virtual Result IsPlaying(bool* playing) = 0;                                // 5
  virtual Result GetTickPosition(int64_t* ticks) = 0;                         // 6
  virtual Result GetLoop(bool* looping, int64_t* start, int64_t* end) = 0;    // 7
  virtual Result GetSamplePosition(int64_t* samples) = 0;                     // 8
  virtual Result Slot9(void* argument) = 0;                                   // 9
  virtual Result Slot10(void* argument) = 0;
  virtual Result Slot11(void* argument) = 0;
  virtual Result Slot12(void* argument) = 0;                                  // 12

 protected:
  ~TransportV1() = default;
};

// Continues version 1 with 13 to 16.
class TransportV2 : public TransportV1 {
 public:
  virtual Result Slot13(void* argument) = 0;  // 13
  virtual Result Slot14(void* argument) = 0;
  virtual Result Slot15(void* argument) = 0;
  virtual Result Slot16(void* argument) = 0;  // 16

 protected:
  ~TransportV2() = default;
};

// Parameters are named by their id string in every operation; no index or handle is involved.
class AutomationDelegate : public Unknown {
 public:
  virtual Result AddAutomatedParameter(const char* id) = 0;                // 3
  virtual Result RemoveAutomatedParameter(const char* id) = 0;             // 4
  // The host does not apply the value during this call. It queues the id and value in order, to be
  // applied later.
  virtual Result RequestValueChange(const char* id, double normalized) = 0;  // 5
  // Unlike RequestValueChange, this only records the call and adds nothing to the queue.
  virtual Result ReportCurrentValue(const char* id, double normalized) = 0;  // 6
  virtual Result RequestTouch(const char* id) = 0;                         // 7
  virtual Result RequestRelease(const char* id) = 0;                       // 8
  virtual Result QueryTouchState(const char* id, bool* touched) = 0;       // 9

 protected:
  ~AutomationDelegate() = default;
};

// All nine operations, 3 to 11, have the same shape, so the compiler cannot notice a change of
// order.
class PageTableV1 : public Unknown {
 public:
  virtual Result Slot3(void* argument) = 0;  // 3
  virtual Result Slot4(void* argument) = 0;
  virtual Result Slot5(void* argument) = 0;
  virtual Result Slot6(void* argument) = 0;
  virtual Result Slot7(void* argument) = 0;
  virtual Result Slot8(void* argument) = 0;
  virtual Result Slot9(void* argument) = 0;
  virtual Result Slot10(void* argument) = 0;
  virtual Result Slot11(void* argument) = 0;  // 11

 protected:
  ~PageTableV1() = default;
};

// Continues version 1 with 12 to 19.
class PageTableV2 : public PageTableV1 {
 public:
  virtual Result Slot12(void* argument) = 0;  // 12
  virtual Result Slot13(void* argument) = 0;
  virtual Result Slot14(void* argument) = 0;
  virtual Result Slot15(void* argument) = 0;
  virtual Result Slot16(void* argument) = 0;
  virtual Result Slot17(void* argument) = 0;
  virtual Result Slot18(void* argument) = 0;
  virtual Result Slot19(void* argument) = 0;  // 19

 protected:
  ~PageTableV2() = default;
};

// A size: vertical (height) first, then horizontal (width).
struct Point {
  // Height comes first in memory, while the host's size callback takes width first. A Point of
  // 300, 400 is therefore followed as width 400, height 300.
  float vertical;
  float horizontal;
};

class ViewContainerV1 : public Unknown {
 public:
  // The return value is the answer itself, not a status.
  virtual int32_t QueryType() = 0;                        // 3
  // Null until the host has set a native view.
  virtual void* QueryNativeView() = 0;                    // 4
  // The host's bits add up: shift 1 and alt 4 held together give 5.
  virtual Result QueryModifiers(int32_t* modifiers) = 0;  // 5
  // On null the host records the call but does not run its size callback.
  virtual Result RequestViewSize(const Point* size) = 0;  // 6
  virtual Result Slot7(void* argument) = 0;               // 7
  virtual Result Slot8(void* argument) = 0;
  virtual Result Slot9(void* argument) = 0;               // 9

 protected:
  ~ViewContainerV1() = default;
};

// Continues version 1 with 10 to 12.
class ViewContainerV2 : public ViewContainerV1 {
 public:
  virtual Result Slot10(void* argument) = 0;  // 10
  virtual Result Slot11(void* argument) = 0;
  virtual Result Slot12(void* argument) = 0;  // 12

 protected:
  ~ViewContainerV2() = default;
};

}  // namespace aaxhost
