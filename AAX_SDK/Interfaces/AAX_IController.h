// The effect's view of the host controller: sample rate, stem formats, latency, data
// packets and page tables. Operations without a use in this program keep their position
// and forward one pointer argument.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_Result.h"

// Gives an effect typed calls to ask the host about its setup, report latency, send data packets
// and create page tables. The queries write through out parameters and return a status, while the
// page-table calls return the object itself. AAX_IPageTable is only declared because pointers are
// enough here; code that deletes a returned page table needs its full definition, since deleting
// an incomplete type may skip the destructor.
class AAX_IPageTable;

class AAX_IController {
 public:
  // Virtual, unlike the destructors of the host interfaces, so an implementation can be deleted
  // through this type.
  virtual ~AAX_IController() = default;
  virtual AAX_Result ForwardV1Slot3(void* argument) = 0;                                   // 1
  virtual AAX_Result QuerySampleRate(float* sampleRate) const = 0;                          // 2
  virtual AAX_Result QueryInputStemFormat(uint32_t* stemFormat) const = 0;                  // 3
  virtual AAX_Result QueryOutputStemFormat(uint32_t* stemFormat) const = 0;                 // 4
  virtual AAX_Result ForwardV1Slot7(void* argument) = 0;                                   // 5
  virtual AAX_Result ForwardV1Slot8(void* argument) = 0;                                   // 6
  virtual AAX_Result ForwardV1Slot9(void* argument) = 0;                                   // 7
  virtual AAX_Result ReportLatency(int32_t samples) = 0;                                    // 8
  virtual AAX_Result ForwardV1Slot11(void* argument) = 0;                                  // 9
  // fieldIndex is a field declared with DeclareDataInPortField, and size is the packet's length in
  // bytes, which has to agree with the size declared there.
  virtual AAX_Result SendDataPacket(uint32_t fieldIndex, const void* data, uint32_t size) = 0;  // 10
  virtual AAX_Result ForwardV2Slot20FirstOnly(uint32_t first) = 0;                         // 11
  // Kept under a different name from the one-argument form. As overloads, the two would be laid
  // out in reverse order by the Microsoft compiler, exchanging positions 11 and 12.
  virtual AAX_Result ForwardV2Slot20(uint32_t first, uint32_t second, uint32_t third) = 0;  // 12
  virtual AAX_Result ForwardV1Slot13(void* argument) = 0;                                  // 13
  virtual AAX_Result ForwardV1Slot14(void* argument) = 0;                                  // 14
  virtual AAX_Result ForwardV1Slot15(void* argument) = 0;                                  // 15
  // The number in the name is not the position here: ForwardV1Slot18 sits at 16, ahead of
  // ForwardV1Slot16 at 17. Sorting these lines by name would change the layout.
  virtual AAX_Result ForwardV1Slot18(void* argument) = 0;                                  // 16
  virtual AAX_Result ForwardV1Slot16(void* argument) = 0;                                  // 17
  virtual AAX_Result ForwardV1Slot17(void* argument) = 0;                                  // 18
  virtual AAX_Result ForwardV1Slot19(void* argument) = 0;                                  // 19
  virtual AAX_Result ForwardV2Slot21(void* argument) = 0;                                  // 20
  virtual AAX_Result ForwardV2Slot22(uint64_t* out) = 0;                                   // 21
  virtual AAX_Result ForwardV2Slot23(void* argument) = 0;                                  // 22
  virtual AAX_Result ForwardV3Slot24(void* argument) = 0;                                  // 23
  virtual AAX_Result ForwardV3Slot25(void* argument) = 0;                                  // 24
  // Page tables made by the host; each returns a new proxy owned by the caller, or null.
  virtual AAX_IPageTable* CreatePageTableThroughV4Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                        int32_t e) = 0;                    // 25
  virtual AAX_IPageTable* CreatePageTableThroughV4Slot4(uint32_t a, uint32_t b, uint32_t c,
                                                        int32_t d) = 0;                    // 26
  // Three unsigned values come first, then four signed ones. Integers convert silently between the
  // two, so the compiler may not notice arguments in the wrong order.
  virtual AAX_IPageTable* CreatePageTableThroughV5Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                        int32_t e, int32_t f, int32_t g) = 0;  // 27
  virtual AAX_IPageTable* CreatePageTableThroughV5Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                                        int32_t e) = 0;                    // 28
};
