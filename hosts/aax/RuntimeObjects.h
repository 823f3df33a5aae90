// The host objects an effect instance reaches at run time: the instance host object "H"
// (answering the controller versions, the component factory, the automation delegate and
// the transport versions), the controller ("Ctl1" to "Ctl5", one object per version so the
// transcript tells which version a call went through), the automation delegate "A", the
// transport ("Tr1", "Tr2"), page tables ("PT" answering "PT1", "PT2") and view containers
// ("V" answering "View1", "View2"). Every call is recorded with its arguments and answered
// by the script; out values are the fields below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/aax/HostObject.h"
#include "hosts/aax/RuntimeInterfaces.h"

namespace aaxhost {

// Which versions of its interfaces a host object offers.
enum class Offer { kEvery, kFirst, kNone };

// A host face whose slots record one pointer argument: the host object it is, "0" or "ptr".
template <class Interface>
class RecordingFace : public HostFace<Interface> {
 public:
  RecordingFace(HostWorld& world, std::string kind) : HostFace<Interface>(world, std::move(kind)) {}

 protected:
  Result Pointer(int position, const void* argument) { return this->CallWith(position, argument); }
};

template <class Interface>
class ControllerSlots1 : public RecordingFace<Interface> {
 public:
  ControllerSlots1(HostWorld& world, std::string kind) : RecordingFace<Interface>(world, std::move(kind)) {}
  Result Slot3(void* argument) override { return this->Pointer(3, argument); }
  Result GetSampleRate(float* rate) override {
    if (rate) *rate = sampleRate;
    return this->Pointer(4, rate);
  }
  Result GetInputStemFormat(uint32_t* format) override {
    if (format) *format = inputStemFormat;
    return this->Pointer(5, format);
  }
  Result GetOutputStemFormat(uint32_t* format) override {
    if (format) *format = outputStemFormat;
    return this->Pointer(6, format);
  }
  Result Slot7(void* argument) override { return this->Pointer(7, argument); }
  Result Slot8(void* argument) override { return this->Pointer(8, argument); }
  Result Slot9(void* argument) override { return this->Pointer(9, argument); }
  Result ReportLatency(int32_t samples) override {
    reportedLatency = samples;
    if (onReportLatency) onReportLatency(samples);
    return this->CallWith(10, samples);
  }
  Result Slot11(void* argument) override { return this->Pointer(11, argument); }
  Result SendDataPacket(uint32_t field, const void* data, uint32_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    packets.emplace_back(bytes, bytes + (data ? size : 0));
    return this->CallWith(12, field, data, size);
  }
  Result Slot13(void* argument) override { return this->Pointer(13, argument); }
  Result Slot14(void* argument) override { return this->Pointer(14, argument); }
  Result Slot15(void* argument) override { return this->Pointer(15, argument); }
  Result Slot16(void* argument) override { return this->Pointer(16, argument); }
  Result Slot17(void* argument) override { return this->Pointer(17, argument); }
  Result Slot18(void* argument) override { return this->Pointer(18, argument); }
  Result Slot19(void* argument) override { return this->Pointer(19, argument); }

  float sampleRate = 48000.0f;
  uint32_t inputStemFormat = 0x00010002;
  uint32_t outputStemFormat = 0x00010002;
  std::vector<std::vector<uint8_t>> packets;  // the data of every packet sent
  int32_t reportedLatency = -1;               // the last latency reported; -1: none
  // Tests: what the host does inside a latency report, on the thread that reports.
  std::function<void(int32_t)> onReportLatency;
};

template <class Interface>
class ControllerSlots2 : public ControllerSlots1<Interface> {
 public:
  using ControllerSlots1<Interface>::ControllerSlots1;
  Result Slot20(uint32_t first, uint32_t second, uint32_t third) override {
    return this->CallWith(20, first, second, third);
  }
  Result Slot21(void* argument) override { return this->Pointer(21, argument); }
  Result Slot22(uint64_t* out) override {
    if (out) *out = slot22Answer;
    return this->Pointer(22, out);
  }
  Result Slot23(void* argument) override { return this->Pointer(23, argument); }

  uint64_t slot22Answer = 77;
};

template <class Interface>
class ControllerSlots3 : public ControllerSlots2<Interface> {
 public:
  using ControllerSlots2<Interface>::ControllerSlots2;
  Result Slot24(void* argument) override { return this->Pointer(24, argument); }
  Result Slot25(void* argument) override { return this->Pointer(25, argument); }
};

using HostControllerV1 = ControllerSlots1<ControllerV1>;
using HostControllerV2 = ControllerSlots2<ControllerV2>;
using HostControllerV3 = ControllerSlots3<ControllerV3>;

// The page-table slots of versions 4 and 5 record the module's values and the table.
template <class Interface>
class PageTableMakerSlots : public HostFace<Interface> {
 public:
  PageTableMakerSlots(HostWorld& world, std::string kind) : HostFace<Interface>(world, std::move(kind)) {}
  Result Slot3(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) override {
    return this->CallWith(3, a, b, c, d, e, static_cast<const void*>(table));
  }
  Result Slot4(uint32_t a, uint32_t b, uint32_t c, int32_t d, Unknown* table) override {
    return this->CallWith(4, a, b, c, d, static_cast<const void*>(table));
  }
};

using HostControllerV4 = PageTableMakerSlots<ControllerV4>;

class HostControllerV5 : public PageTableMakerSlots<ControllerV5> {
 public:
  explicit HostControllerV5(HostWorld& world) : PageTableMakerSlots(world, "Ctl5") {}
  Result Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
               Unknown* table) override;
  Result Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) override;
};

template <class Interface>
class TransportSlots1 : public RecordingFace<Interface> {
 public:
  TransportSlots1(HostWorld& world, std::string kind) : RecordingFace<Interface>(world, std::move(kind)) {}
  Result GetTempo(double* bpm) override {
    if (bpm) *bpm = tempo;
    return this->Pointer(3, bpm);
  }
  Result GetMeter(int32_t* numerator, int32_t* denominator) override {
    if (numerator) *numerator = meterNumerator;
    if (denominator) *denominator = meterDenominator;
    return this->CallWith(4, static_cast<const void*>(numerator), static_cast<const void*>(denominator));
  }
  Result IsPlaying(bool* isPlaying) override {
    if (isPlaying) *isPlaying = playing;
    return this->Pointer(5, isPlaying);
  }
  Result GetTickPosition(int64_t* ticks) override {
    if (ticks) *ticks = tickPosition;
    return this->Pointer(6, ticks);
  }
  Result GetLoop(bool* looping, int64_t* start, int64_t* end) override {
    if (looping) *looping = loopOn;
    if (start) *start = loopStart;
    if (end) *end = loopEnd;
    return this->CallWith(7, static_cast<const void*>(looping), static_cast<const void*>(start),
                          static_cast<const void*>(end));
  }
  Result GetSamplePosition(int64_t* samples) override {
    if (samples) *samples = samplePosition;
    return this->Pointer(8, samples);
  }
  Result Slot9(void* argument) override { return this->Pointer(9, argument); }
  Result Slot10(void* argument) override { return this->Pointer(10, argument); }
  Result Slot11(void* argument) override { return this->Pointer(11, argument); }
  Result Slot12(void* argument) override { return this->Pointer(12, argument); }

  double tempo = 120.0;
  int32_t meterNumerator = 4;
  int32_t meterDenominator = 4;
  bool playing = false;
  int64_t tickPosition = 0;
  bool loopOn = false;
  int64_t loopStart = 0;
  int64_t loopEnd = 0;
  int64_t samplePosition = 0;
};

using HostTransportV1 = TransportSlots1<TransportV1>;

class HostTransportV2 : public TransportSlots1<TransportV2> {
 public:
  explicit HostTransportV2(HostWorld& world) : TransportSlots1(world, "Tr2") {}
  Result Slot13(void* argument) override { return this->Pointer(13, argument); }
  Result Slot14(void* argument) override { return this->Pointer(14, argument); }
  Result Slot15(void* argument) override { return this->Pointer(15, argument); }
  Result Slot16(void* argument) override { return this->Pointer(16, argument); }
};

class HostAutomationDelegate : public HostFace<AutomationDelegate> {
 public:
  explicit HostAutomationDelegate(HostWorld& world);
  Result AddAutomatedParameter(const char* id) override;
  Result RemoveAutomatedParameter(const char* id) override;
  Result RequestValueChange(const char* id, double normalized) override;
  Result ReportCurrentValue(const char* id, double normalized) override;
  Result RequestTouch(const char* id) override;
  Result RequestRelease(const char* id) override;
  Result QueryTouchState(const char* id, bool* touched) override;

  bool touched = true;  // what QueryTouchState answers
  // Value changes the module asked for, in order, until the host applies them.
  std::vector<std::pair<std::string, double>> requests;
};

template <class Interface>
class PageTableSlots1 : public RecordingFace<Interface> {
 public:
  PageTableSlots1(HostWorld& world, std::string kind) : RecordingFace<Interface>(world, std::move(kind)) {}
  Result Slot3(void* argument) override { return this->Pointer(3, argument); }
  Result Slot4(void* argument) override { return this->Pointer(4, argument); }
  Result Slot5(void* argument) override { return this->Pointer(5, argument); }
  Result Slot6(void* argument) override { return this->Pointer(6, argument); }
  Result Slot7(void* argument) override { return this->Pointer(7, argument); }
  Result Slot8(void* argument) override { return this->Pointer(8, argument); }
  Result Slot9(void* argument) override { return this->Pointer(9, argument); }
  Result Slot10(void* argument) override { return this->Pointer(10, argument); }
  Result Slot11(void* argument) override { return this->Pointer(11, argument); }
};

using HostPageTableV1 = PageTableSlots1<PageTableV1>;

class HostPageTableV2 : public PageTableSlots1<PageTableV2> {
 public:
  explicit HostPageTableV2(HostWorld& world) : PageTableSlots1(world, "PT2") {}
  Result Slot12(void* argument) override { return this->Pointer(12, argument); }
  Result Slot13(void* argument) override { return this->Pointer(13, argument); }
  Result Slot14(void* argument) override { return this->Pointer(14, argument); }
  Result Slot15(void* argument) override { return this->Pointer(15, argument); }
  Result Slot16(void* argument) override { return this->Pointer(16, argument); }
  Result Slot17(void* argument) override { return this->Pointer(17, argument); }
  Result Slot18(void* argument) override { return this->Pointer(18, argument); }
  Result Slot19(void* argument) override { return this->Pointer(19, argument); }
};

// A host page table "PT": it and its version objects answer every identifier it offers.
class HostPageTable : public HostFace<Unknown> {
 public:
  HostPageTable(HostWorld& world, Offer offer);
  HostPageTableV1* v1 = nullptr;
  HostPageTableV2* v2 = nullptr;
};

template <class Interface>
class ViewContainerSlots1 : public RecordingFace<Interface> {
 public:
  ViewContainerSlots1(HostWorld& world, std::string kind) : RecordingFace<Interface>(world, std::move(kind)) {}
  int32_t QueryType() override { return this->Call(3, ""); }
  void* QueryNativeView() override {
    this->Call(4, "");
    return nativeView;
  }
  Result QueryModifiers(int32_t* out) override {
    if (out) *out = modifiers;
    return this->Pointer(5, out);
  }
  Result RequestViewSize(const Point* size) override {
    if (!size) return this->Pointer(6, size);
    const Result result =
        this->CallWith(6, static_cast<double>(size->vertical), static_cast<double>(size->horizontal));
    if (sizeRequested) sizeRequested(size->horizontal, size->vertical);
    return result;
  }
  Result Slot7(void* argument) override { return this->Pointer(7, argument); }
  Result Slot8(void* argument) override { return this->Pointer(8, argument); }
  Result Slot9(void* argument) override { return this->Pointer(9, argument); }

  void* nativeView = nullptr;
  // The modifier keys the host reports held (shift 1, control 2, alt 4): none unless a test
  // or the host's input holds them.
  int32_t modifiers = 0;
  // The host's answer to a size request (width, height), when it follows the editor's size.
  std::function<void(float width, float height)> sizeRequested;
};

using HostViewContainerV1 = ViewContainerSlots1<ViewContainerV1>;

class HostViewContainerV2 : public ViewContainerSlots1<ViewContainerV2> {
 public:
  explicit HostViewContainerV2(HostWorld& world) : ViewContainerSlots1(world, "View2") {}
  Result Slot10(void* argument) override { return this->Pointer(10, argument); }
  Result Slot11(void* argument) override { return this->Pointer(11, argument); }
  Result Slot12(void* argument) override { return this->Pointer(12, argument); }
};

// A host view container "V": the window the editor opens in.
class HostViewContainer : public HostFace<Unknown> {
 public:
  HostViewContainer(HostWorld& world, Offer offer);
  // Both versions answer the same native view, the same modifier keys and follow size
  // requests alike.
  void SetNativeView(void* view);
  void SetModifiers(int32_t modifiers);
  void FollowSizeRequests(const std::function<void(float width, float height)>& follow);
  HostViewContainerV1* v1 = nullptr;
  HostViewContainerV2* v2 = nullptr;
};

// The instance host object "H" handed to the effect's and the GUI's Initialize. With
// kEvery it answers controller versions 1 to 5, the component factory, the automation
// delegate and both transport versions; with kFirst the first version of each, the
// factory and the automation delegate; with kNone nothing. Its factory makes page tables
// that offer every version.
class HostInstance : public HostFace<Unknown> {
 public:
  HostInstance(HostWorld& world, Offer offer);

  HostControllerV1* controller1 = nullptr;
  HostControllerV2* controller2 = nullptr;
  HostControllerV3* controller3 = nullptr;
  HostControllerV4* controller4 = nullptr;
  HostControllerV5* controller5 = nullptr;
  HostObject* factory = nullptr;
  HostAutomationDelegate* automation = nullptr;
  HostTransportV1* transport1 = nullptr;
  HostTransportV2* transport2 = nullptr;
};

// Registers the page-table class with the world's factory.
void RegisterRuntimeClasses(HostWorld& world);

}  // namespace aaxhost
