// The host's controller interfaces, as the controller proxy calls them by slot. Versions
// 1 to 3 extend each other (slots 3-19, 20-23, 24-25); versions 4 and 5 start again at
// slot 3 and serve only the page-table creation. Slots whose meaning this program does not
// use take one pointer-sized argument.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Describes the host controller's function tables to the compiler. A slot number is the position
// in declaration order, counted from 0 with the first three taken by IACFUnknown, so methods may
// not be reordered, removed or inserted. A V3 pointer also serves as V2 and V1 through
// inheritance, while V4 and V5 derive straight from IACFUnknown and each has its own interface
// identifier.
class AAX_IACFController : public IACFUnknown {
 public:
  // A placeholder that holds the position: without it GetSampleRate would move from slot 4 to slot
  // 3 and the calls after it would reach the wrong functions.
  virtual AAX_Result Slot3(void* argument) = 0;
  virtual AAX_Result GetSampleRate(float* sampleRate) = 0;                           // 4
  virtual AAX_Result GetInputStemFormat(uint32_t* stemFormat) = 0;                   // 5
  virtual AAX_Result GetOutputStemFormat(uint32_t* stemFormat) = 0;                  // 6
  virtual AAX_Result Slot7(void* argument) = 0;
  virtual AAX_Result Slot8(void* argument) = 0;
  virtual AAX_Result Slot9(void* argument) = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;                          // 10
  virtual AAX_Result Slot11(void* argument) = 0;
  virtual AAX_Result PostPacket(uint32_t fieldIndex, const void* data, uint32_t size) = 0;  // 12
  virtual AAX_Result Slot13(void* argument) = 0;
  virtual AAX_Result Slot14(void* argument) = 0;
  virtual AAX_Result Slot15(void* argument) = 0;
  virtual AAX_Result Slot16(void* argument) = 0;
  virtual AAX_Result Slot17(void* argument) = 0;
  virtual AAX_Result Slot18(void* argument) = 0;
  virtual AAX_Result Slot19(void* argument) = 0;

 protected:
  ~AAX_IACFController() = default;
};

// Its first method lands on slot 20 only because the base ends at slot 19, so a method added to
// the base would shift this table as well.
class AAX_IACFController_V2 : public AAX_IACFController {
 public:
  // The argument list must match the host's function, which the compiler cannot check.
  virtual AAX_Result Slot20(uint32_t first, uint32_t second, uint32_t third) = 0;
  virtual AAX_Result Slot21(void* argument) = 0;
  virtual AAX_Result Slot22(uint64_t* out) = 0;
  virtual AAX_Result Slot23(void* argument) = 0;

 protected:
  ~AAX_IACFController_V2() = default;
};

class AAX_IACFController_V3 : public AAX_IACFController_V2 {
 public:
  virtual AAX_Result Slot24(void* argument) = 0;
  virtual AAX_Result Slot25(void* argument) = 0;

 protected:
  ~AAX_IACFController_V3() = default;
};

// Page-table creation: each slot receives the caller's values and then the new host
// page-table object (null when none could be made).
class AAX_IACFController_V4 : public IACFUnknown {
 public:
  // Shares only its name with Slot3 of AAX_IACFController. The two classes have no common base but
  // IACFUnknown, so a pointer to one must not be cast to the other.
  virtual AAX_Result Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e,
                           IACFUnknown* pageTable) = 0;
  virtual AAX_Result Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d, IACFUnknown* pageTable) = 0;

 protected:
  ~AAX_IACFController_V4() = default;
};

// Repeats the two V4 methods with the same signatures and adds slots 5 and 6, yet does not derive
// from V4, so a V5 pointer does not convert to a V4 one.
class AAX_IACFController_V5 : public IACFUnknown {
 public:
  virtual AAX_Result Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e,
                           IACFUnknown* pageTable) = 0;
  virtual AAX_Result Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d, IACFUnknown* pageTable) = 0;
  virtual AAX_Result Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, int32_t f,
                           int32_t g, IACFUnknown* pageTable) = 0;
  // Takes the same argument types as Slot3, so calling one in place of the other compiles without
  // complaint.
  virtual AAX_Result Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e,
                           IACFUnknown* pageTable) = 0;

 protected:
  ~AAX_IACFController_V5() = default;
};

// {9D5E3E3D-52DC-5EFB-2018-DE1DE2E63F4E}
constexpr ACFGuid IID_AAX_Controller_V1 = {0x9D5E3E3D, 0x52DC, 0x5EFB,
                                           {0x20, 0x18, 0xDE, 0x1D, 0xE2, 0xE6, 0x3F, 0x4E}};
// {4C59AA0E-D7C0-4205-8B6C-32468D42D202}
constexpr ACFGuid IID_AAX_Controller_V2 = {0x4C59AA0E, 0xD7C0, 0x4205,
                                           {0x8B, 0x6C, 0x32, 0x46, 0x8D, 0x42, 0xD2, 0x02}};
// {DD6F168C-DA86-44F8-B864-D6CD221926E7}
constexpr ACFGuid IID_AAX_Controller_V3 = {0xDD6F168C, 0xDA86, 0x44F8,
                                           {0xB8, 0x64, 0xD6, 0xCD, 0x22, 0x19, 0x26, 0xE7}};
// {2E9D35FB-BACC-4B2C-B5D7-C6E851F569BD}
constexpr ACFGuid IID_AAX_Controller_V4 = {0x2E9D35FB, 0xBACC, 0x4B2C,
                                           {0xB5, 0xD7, 0xC6, 0xE8, 0x51, 0xF5, 0x69, 0xBD}};
// {06C6B83E-9D87-4938-8A38-F8E45B10A24A}
constexpr ACFGuid IID_AAX_Controller_V5 = {0x06C6B83E, 0x9D87, 0x4938,
                                           {0x8A, 0x38, 0xF8, 0xE4, 0x5B, 0x10, 0xA2, 0x4A}};
