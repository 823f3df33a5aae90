// The host's own declarations of what the module hands it for one effect instance: the
// effect face (positions 0 to 50), the string objects the host passes, the chunk record,
// the render context's MIDI node and transport, and the process procedure. Never the
// module's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/aax/Interfaces.h"

namespace aaxhost {

// A text object as the module reads and writes it; the virtual destructor comes first.
class HostStringInterface {
 public:
  // The trailing numbers count declarations from the destructor at 0. Calls cross the module
  // boundary through the virtual table, so reordering or inserting a method here makes both sides
  // call the wrong entry.
  virtual ~HostStringInterface() = default;
  virtual uint32_t Length() const = 0;                                              // 1
  virtual uint32_t MaxLength() const = 0;                                           // 2
  virtual const char* Get() const = 0;                                              // 3
  virtual void Set(const char* text) = 0;                                           // 4
  virtual HostStringInterface& AssignText(const char* text) = 0;                    // 5
  virtual HostStringInterface& AssignString(const HostStringInterface& other) = 0;  // 6
};

// Keeps its own copy of the text. The interface has no operation that frees a string, so whoever
// made the object also destroys it.
class HostString final : public HostStringInterface {
 public:
  HostString() = default;
  explicit HostString(std::string text) : mText(std::move(text)) {}
  // Counts bytes without the terminator, so "Gain" gives 4 and multi-byte characters count more
  // than once.
  uint32_t Length() const override { return static_cast<uint32_t>(mText.size()); }
  // 4294967294, one below the largest 32-bit value. It is only reported: Set does not compare a
  // text's length with it.
  uint32_t MaxLength() const override { return 0xFFFFFFFEu; }
  // Points into mText, so the pointer is good only until the next Set or assignment, or until the
  // object is destroyed. A caller that needs the text longer has to copy it.
  const char* Get() const override { return mText.c_str(); }
  // Null is stored as empty text, because assigning a null pointer to std::string is undefined.
  // The copy stops at the first zero byte.
  void Set(const char* text) override { mText = text ? text : ""; }
  HostStringInterface& AssignText(const char* text) override {
    Set(text);
    return *this;
  }
  // Reads the other object only through its virtual Get, so it also works for an implementation of
  // the interface that is not a HostString.
  HostStringInterface& AssignString(const HostStringInterface& other) override {
    Set(other.Get());
    return *this;
  }
  // Not virtual, so it takes no position in the table the module sees.
  const std::string& Text() const { return mText; }

 private:
  std::string mText;
};

// The chunk record: a 56-byte header, then the data.
struct ChunkHeader {
  int32_t size;
  int32_t version;
  int32_t manufacturerId;
  int32_t productId;
  int32_t pluginId;
  uint32_t chunkId;
  // A fixed field inside the header: 31 characters fit if a terminator is wanted.
  char name[32];
};
// Six 4-byte fields make 24 bytes and the name adds 32. No member needs more than 4-byte
// alignment, so there is no hidden padding.
static_assert(sizeof(ChunkHeader) == 56, "the chunk data starts at offset 56");

class EffectFace : public Unknown {
 public:
  // Numbering starts at 3 because the root operations QueryInterface, AddRef and Release come
  // first, inherited from Unknown.
  virtual Result Initialize(Unknown* hostObject) = 0;                                          // 3
  virtual Result Uninitialize() = 0;                                                           // 4
  virtual Result OnHostNotification(int32_t type, void* data, uint32_t size) = 0;              // 5
  virtual Result GetParameterCount(int32_t* count) = 0;                                        // 6
  // Texts come back through a string object supplied by the caller, so no character buffer changes
  // owner between host and module.
  virtual Result GetBypassParameterId(HostStringInterface* id) = 0;                            // 7
  virtual Result IsParameterAutomatable(const char* id, bool* automatable) = 0;                // 8
  virtual Result GetParameterStepCount(const char* id, int32_t* steps) = 0;                    // 9
  virtual Result GetParameterName(const char* id, HostStringInterface* name) = 0;              // 10
  virtual Result GetParameterShortName(const char* id, HostStringInterface* name, int32_t length) = 0;  // 11
  virtual Result GetParameterDefaultValue(const char* id, double* normalized) = 0;             // 12
  virtual Result SetParameterDefaultValue(const char* id, double normalized) = 0;              // 13
  virtual Result GetParameterType(const char* id, int32_t* type) = 0;                          // 14
  virtual Result GetParameterOrientation(const char* id, int32_t* orientation) = 0;            // 15
  virtual Result FindParameter(const char* id, void** parameter) = 0;                          // 16
  virtual Result GetParameterIndex(const char* id, int32_t* index) = 0;                        // 17
  virtual Result GetParameterIdAt(int32_t index, HostStringInterface* id) = 0;                 // 18
  virtual Result GetParameterValueInfo(const char* id, int32_t selector, int32_t* value) = 0;  // 19
  // The output comes before the input text here, while position 21 takes its input value first and
  // the output text after it.
  virtual Result ParameterTextToValue(const char* id, double* normalized,
                                      const HostStringInterface* text) = 0;                    // 20
  virtual Result ParameterValueToText(const char* id, double normalized, HostStringInterface* text,
                                      int32_t maxChars) = 0;                                   // 21
  // Unlike position 21 it takes no value, so the caller cannot choose which value is turned into
  // text.
  virtual Result GetParameterValueText(const char* id, HostStringInterface* text, int32_t maxChars) = 0;  // 22
  virtual Result GetParameterValue(const char* id, double* normalized) = 0;                    // 23
  virtual Result SetParameterValue(const char* id, double normalized) = 0;                     // 24
  virtual Result SetParameterValueRelative(const char* id, double delta) = 0;                  // 25
  virtual Result BeginParameterTouch(const char* id) = 0;                                      // 26
  virtual Result EndParameterTouch(const char* id) = 0;                                        // 27
  // Holds position 28 so that ApplyHostParameterValue stays at 29. The other Reserved entries hold
  // their places in the same way and must not be removed.
  virtual Result Reserved28() = 0;                                                             // 28
  virtual Result ApplyHostParameterValue(const char* id, double normalized) = 0;               // 29
  virtual Result ApplyHostParameterValueRelative(const char* id, double delta) = 0;            // 30
  virtual Result PostDirtyPackets() = 0;                                                       // 31
  virtual Result FillPrivateField(uint32_t field, void* data, uint32_t size) = 0;              // 32
  virtual Result GetChunkCount(int32_t* count) = 0;                                            // 33
  virtual Result GetChunkIdAt(int32_t index, uint32_t* id) = 0;                                // 34
  // To be asked before GetChunk, which receives a bare pointer and no capacity and so cannot tell
  // how much room the caller has.
  virtual Result GetChunkSize(uint32_t id, uint32_t* size) = 0;                                // 35
  // The caller provides the memory. A plain ChunkHeader variable has room for the 56 header bytes
  // only, not for the data behind them.
  virtual Result GetChunk(uint32_t id, ChunkHeader* chunk) = 0;                                // 36
  virtual Result SetChunk(uint32_t id, const ChunkHeader* chunk) = 0;                          // 37
  // Takes no separate identifier, unlike GetChunk and SetChunk; the record carries its own in
  // chunkId.
  virtual Result CompareChunk(const ChunkHeader* chunk, bool* equal) = 0;                      // 38
  virtual Result GetChangeCount(int32_t* count) = 0;                                           // 39
  virtual Result OnHostIdle() = 0;                                                             // 40
  virtual Result Reserved41() = 0;                                                             // 41
  virtual Result Reserved42(void* first, void* second, void* third, int32_t* out) = 0;         // 42
  virtual Result Reserved43() = 0;                                                             // 43
  virtual Result Reserved44() = 0;                                                             // 44
  virtual Result Reserved45() = 0;                                                             // 45
  virtual Result Reserved46() = 0;                                                             // 46
  virtual Result Reserved47() = 0;                                                             // 47
  virtual Result Reserved48() = 0;                                                             // 48
  virtual Result Reserved49() = 0;                                                             // 49
  // The third argument has to stay in the signature even though it is ignored, since it keeps
  // pageTable in fourth place.
  virtual Result OnPageTableRequest(uint32_t type, uint32_t pageSize, Unknown* ignored,
                                    Unknown* pageTable) = 0;                                   // 50

 protected:
  // Protected, so a face cannot be deleted through this type and is given up with Release. It is
  // also not virtual, as a virtual destructor would add an entry to the table.
  ~EffectFace() = default;
};

// The GUI face: the module's editor object (identifier IID_GUI). Its sizes are points of
// the host's view container declarations.
struct GuiPoint {
  // Vertical comes first, the reverse of the usual x, y order: a view 600 wide and 400 high is
  // {400, 600}.
  float vertical;
  float horizontal;
};

class GuiFace : public Unknown {
 public:
  // Positions 3 to 5 match those of EffectFace, but from 6 on the two tables differ, so a pointer
  // to one face must not be used as the other.
  virtual Result Initialize(Unknown* hostObject) = 0;                                   // 3
  virtual Result Uninitialize() = 0;                                                    // 4
  virtual Result OnHostNotification(int32_t type, void* data, uint32_t size) = 0;       // 5
  virtual Result AttachViewContainer(Unknown* viewContainer) = 0;                       // 6
  virtual Result GetViewSize(GuiPoint* size) = 0;                                       // 7
  virtual Result Reserved8() = 0;                                                       // 8
  virtual Result Reserved9() = 0;                                                       // 9
  virtual Result OnParameterChanged(const char* id) = 0;                                // 10
  virtual Result Reserved11() = 0;                                                      // 11
  virtual Result SetParameterHighlight(const char* id, bool highlighted, int32_t colour) = 0;  // 12

 protected:
  ~GuiFace() = default;
};

// The render transport; the virtual destructor comes first.
class RenderTransport {
 public:
  // Each reader returns a status and delivers its values through pointers, so a result of 0 from
  // the status is not itself a tempo or position.
  virtual ~RenderTransport() = default;
  virtual Result ReadTempo(double* bpm) const = 0;                                // 1
  virtual Result ReadMeter(int32_t* numerator, int32_t* denominator) const = 0;   // 2
  virtual Result ReadIsPlaying(bool* playing) const = 0;                          // 3
  virtual Result ReadTickPosition(int64_t* ticks) const = 0;                      // 4
  virtual Result ReadLoop(bool* on, int64_t* startTick, int64_t* endTick) const = 0;  // 5
  virtual Result ReadSamplePosition(int64_t* samples) const = 0;                  // 6
  // Positions 7 to 14 have bodies, so an implementation need only supply the six readers above.
  // These defaults return 0 and leave the argument untouched, so a caller expecting an output
  // still sees its old contents.
  virtual Result Other7(void*) const { return 0; }
  virtual Result Other8(void*) const { return 0; }
  virtual Result Other9(void*) const { return 0; }
  virtual Result Other10(void*) const { return 0; }
  virtual Result Other11(void*) { return 0; }
  virtual Result Other12(void*) { return 0; }
  virtual Result Other13(void*) { return 0; }
  virtual Result Other14(void*) { return 0; }
};

// 4 + 4 + 4 + 1 + 3 makes 16 bytes, which is also the distance between packets in an array.
struct MidiPacket {
  uint32_t timestamp;
  uint32_t length;
  uint8_t data[4];
  uint8_t immediate;
  // Spells out the bytes that round 13 up to a multiple of 4, as the compiler would otherwise add
  // them unseen.
  uint8_t padding[3];
};
struct MidiPacketBuffer {
  // The number of packets that can be read from the pointer below. With 8-byte pointers, 4 bytes
  // of padding follow and packets sits at offset 8.
  uint32_t count;
  MidiPacket* packets;
};

// A MIDI node of the render context; the virtual destructor comes first.
class MidiNode {
 public:
  virtual ~MidiNode() = default;
  virtual MidiPacketBuffer* GetBuffer() = 0;                    // 1
  virtual Result PostPacket(const MidiPacket* packet) = 0;      // 2
  // The transport is reached through a node, so code that wants the tempo needs a valid node
  // first.
  virtual RenderTransport* GetTransport() = 0;                  // 3
};

using ProcessProcedureFn = void (*)(void* const* first, void* const* end);

// Context fields of the components this module describes.
enum RenderField : uint32_t {
  // Each value is the index of a pointer-sized slot in the context. With 8-byte slots
  // kFieldTransport, 7, lies at byte 56 and kFieldPrivateData, 23, at byte 184.
  kFieldAudioIn = 0,
  kFieldAudioOut = 1,
  kFieldBufferLength = 2,
  kFieldSampleRate = 3,
  kFieldTransport = 7,
  kFieldPrivateData = 23,
  kFieldStateNumber = 25,
  // One more than the highest index, 25, so an array of this length also has room for the indexes
  // that have no name here.
  kRenderFieldCount = 26,
};

}  // namespace aaxhost
