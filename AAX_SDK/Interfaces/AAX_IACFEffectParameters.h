// The effect-parameters interface the host drives an effect through, in its four versions.
// The host calls by position: the order of the operations below is the layout it relies
// on (three root operations, 42 effect operations, then 3, 2 and 1 more per version).
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_ChunkBlock.h"
#include "AAX_SDK/Interfaces/AAX_IParameter.h"
#include "AAX_SDK/Interfaces/AAX_IString.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"

// Defines the table through which the host reads and changes an effect's parameters, saves and
// restores its state as chunks, and delivers notifications and idle time. Parameters are addressed
// by string identifier: GetParameterCount and GetParameterIdAt let a caller walk the list, and
// FindParameter turns an identifier into the parameter object. Answers come back through out
// parameters, while the return value carries the status. The later versions only append entries,
// so a V4 object can also serve a caller that knows an older version.
class AAX_IACFEffectParameters : public IACFUnknown {
 public:
  // The controller arrives as a root interface, so the implementation has to query it for the
  // interface it needs before it can call more than the root operations.
  virtual AAX_Result Initialize(IACFUnknown* hostController) = 0;                           // 3
  virtual AAX_Result Uninitialize() = 0;                                                    // 4
  // data is untyped: type decides what it points to and size gives its length, so both matter
  // before a cast.
  virtual AAX_Result OnHostNotification(int32_t type, void* data, uint32_t size) = 0;       // 5
  virtual AAX_Result GetParameterCount(int32_t* count) const = 0;                           // 6
  virtual AAX_Result GetBypassParameterId(AAX_IString* identifier) const = 0;               // 7
  virtual AAX_Result IsParameterAutomatable(const char* id, bool* automatable) const = 0;   // 8
  virtual AAX_Result GetParameterStepCount(const char* id, int32_t* steps) const = 0;       // 9
  virtual AAX_Result GetParameterName(const char* id, AAX_IString* name) const = 0;         // 10
  virtual AAX_Result GetParameterShortName(const char* id, AAX_IString* name,
                                           int32_t length) const = 0;                      // 11
  // Normalized values run from 0 to 1 and are not in the parameter's own unit. For a linear range
  // of -20 to +20, 0.75 stands for 0.75 * 40 - 20 = +10.
  virtual AAX_Result GetParameterDefaultValue(const char* id, double* normalized) const = 0;  // 12
  virtual AAX_Result SetParameterDefaultValue(const char* id, double normalized) = 0;       // 13
  virtual AAX_Result GetParameterType(const char* id, int32_t* type) const = 0;             // 14
  virtual AAX_Result GetParameterOrientation(const char* id, int32_t* orientation) const = 0;  // 15
  virtual AAX_Result FindParameter(const char* id, AAX_IParameter** parameter) = 0;         // 16
  virtual AAX_Result GetParameterIndex(const char* id, int32_t* index) const = 0;           // 17
  virtual AAX_Result GetParameterIdAt(int32_t index, AAX_IString* id) const = 0;            // 18
  virtual AAX_Result GetParameterValueInfo(const char* id, int32_t selector,
                                           int32_t* value) const = 0;                      // 19
  // The output comes before the text it is parsed from, the reverse of ParameterValueToText, where
  // the value goes in and the text comes out.
  virtual AAX_Result ParameterTextToValue(const char* id, double* normalized,
                                          const AAX_IString* text) const = 0;              // 20
  virtual AAX_Result ParameterValueToText(const char* id, double normalized, AAX_IString* text,
                                          int32_t maxChars) const = 0;                     // 21
  // Takes no value because it formats the parameter's current one; ParameterValueToText formats
  // whatever value it is given and need not touch the parameter.
  virtual AAX_Result GetParameterValueText(const char* id, AAX_IString* text,
                                           int32_t maxChars) const = 0;                    // 22
  virtual AAX_Result GetParameterValue(const char* id, double* normalized) const = 0;       // 23
  virtual AAX_Result SetParameterValue(const char* id, double normalized) = 0;              // 24
  // delta is a change, not a target: 0.5 with a delta of 0.25 leads to 0.75. From 0.9 the same
  // delta gives 1.15, so the implementation has to decide what happens outside 0 to 1.
  virtual AAX_Result SetParameterValueRelative(const char* id, double delta) = 0;           // 25
  // Opens a gesture that EndParameterTouch closes for the same identifier. An unmatched begin
  // leaves the parameter touched.
  virtual AAX_Result BeginParameterTouch(const char* id) = 0;                               // 26
  virtual AAX_Result EndParameterTouch(const char* id) = 0;                                 // 27
  virtual AAX_Result ReservedSlot28() = 0;                                                  // 28
  // Same signature as SetParameterValue at 24, so exchanging the two lines would compile and hand
  // the host the wrong operation.
  virtual AAX_Result ApplyHostParameterValue(const char* id, double normalized) = 0;        // 29
  virtual AAX_Result ApplyHostParameterValueRelative(const char* id, double delta) = 0;     // 30
  virtual AAX_Result PostDirtyPackets() = 0;                                                // 31
  // fieldIndex is a field declared with DeclarePrivateDataField, and data is a block of size bytes
  // to fill; writing more would overrun it.
  virtual AAX_Result FillPrivateField(uint32_t fieldIndex, void* data, uint32_t size) = 0;  // 32
  virtual AAX_Result GetChunkCount(int32_t* count) const = 0;                               // 33
  virtual AAX_Result GetChunkIdAt(int32_t index, uint32_t* chunkId) const = 0;              // 34
  // Asked before GetChunk, because the caller needs the size to provide the block that GetChunk
  // fills. The two have to agree for the same chunk id.
  virtual AAX_Result GetChunkSize(uint32_t chunkId, uint32_t* size) = 0;                    // 35
  virtual AAX_Result GetChunk(uint32_t chunkId, AAX_ChunkBlock* chunk) = 0;                 // 36
  virtual AAX_Result SetChunk(uint32_t chunkId, const AAX_ChunkBlock* chunk) = 0;           // 37
  // The verdict is in equal, not in the return value: a successful call can still report a
  // difference.
  virtual AAX_Result CompareChunk(const AAX_ChunkBlock* chunk, bool* equal) = 0;            // 38
  virtual AAX_Result GetChangeCount(int32_t* count) const = 0;                              // 39
  virtual AAX_Result OnHostIdle() = 0;                                                      // 40
  virtual AAX_Result ReservedSlot41() = 0;                                                  // 41
  // An override has to repeat this argument list exactly; otherwise it adds a new entry and leaves
  // this one pure.
  virtual AAX_Result ReservedSlot42(void* first, void* second, void* third,
                                    int32_t* out) = 0;                                     // 42
  virtual AAX_Result ReservedSlot43() = 0;                                                  // 43
  virtual AAX_Result ReservedSlot44() = 0;                                                  // 44

 protected:
  ~AAX_IACFEffectParameters() = default;
};

class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters {
 public:
  virtual AAX_Result ReservedSlot45() = 0;  // 45
  virtual AAX_Result ReservedSlot46() = 0;  // 46
  virtual AAX_Result ReservedSlot47() = 0;  // 47

 protected:
  ~AAX_IACFEffectParameters_V2() = default;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2 {
 public:
  virtual AAX_Result ReservedSlot48() = 0;  // 48
  virtual AAX_Result ReservedSlot49() = 0;  // 49

 protected:
  ~AAX_IACFEffectParameters_V3() = default;
};

class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3 {
 public:
  // The table holds 3 + 42 + 3 + 2 = 50 entries before this one, numbered 0 to 49, which puts it
  // at 50. hostObject and pageTable have the same type, so the compiler does not catch them
  // reversed.
  virtual AAX_Result OnPageTableRequest(uint32_t tableType, uint32_t pageSize,
                                        IACFUnknown* hostObject, IACFUnknown* pageTable) = 0;  // 50

 protected:
  ~AAX_IACFEffectParameters_V4() = default;
};

// {964E333D-334C-533F-C2C7-3834C3C23E3E}
constexpr ACFGuid IID_AAX_EffectParameters_V1 = {
    0x964E333D, 0x334C, 0x533F, {0xC2, 0xC7, 0x38, 0x34, 0xC3, 0xC2, 0x3E, 0x3E}};
// {F1F47D06-308F-4CC5-9C7C-50A83F8AB813}
constexpr ACFGuid IID_AAX_EffectParameters_V2 = {
    0xF1F47D06, 0x308F, 0x4CC5, {0x9C, 0x7C, 0x50, 0xA8, 0x3F, 0x8A, 0xB8, 0x13}};
// {D2540E9D-9163-42BB-A6FD-81E10EA32498}
constexpr ACFGuid IID_AAX_EffectParameters_V3 = {
    0xD2540E9D, 0x9163, 0x42BB, {0xA6, 0xFD, 0x81, 0xE1, 0x0E, 0xA3, 0x24, 0x98}};
// {2E485536-31A3-4697-9C16-E59BF6B28A41}
constexpr ACFGuid IID_AAX_EffectParameters_V4 = {
    0x2E485536, 0x31A3, 0x4697, {0x9C, 0x16, 0xE5, 0x9B, 0xF6, 0xB2, 0x8A, 0x41}};
