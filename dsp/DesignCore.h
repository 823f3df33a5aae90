// What every design type shares: its section chain, its digital layout, its analog
// prototype and the fixed storage behind them.
#pragma once

#include <vector>

#include "dsp/AnalogPrototype.h"
#include "dsp/Sections.h"

namespace Dsp {

// The fixed arrays of one design, supplied by its owner.
struct DesignStorageRefs {
  int maxOrder = 0;
  Section* sections = nullptr;
  int sectionCapacity = 0;
  SectionRoots* analogEntries = nullptr;
  int analogCapacity = 0;  // in poles
  SectionRoots* digitalEntries = nullptr;
  int digitalCapacity = 0;  // in poles
};

// An order parameter truncated toward zero; NaN gives 0 and huge values stay in int range.
int OrderFromParam(double value);
// The order limited to 1 .. limit (1 when the limit itself is below 1).
int LimitOrder(int order, int limit);

class DesignCore {
 public:
  const SectionChain& Chain() const { return chain_; }
  const RootLayout& DigitalLayout() const { return digital_; }
  int MaxOrder() const { return maxOrder_; }

  // Copies of the digital layout's entries in use.
  std::vector<SectionRoots> PoleZeroPairs() const;
  // The order limited to 1 .. MaxOrder, the capacity of the fixed storage.
  int ClampOrder(int order) const;

 protected:
  DesignCore() = default;
  DesignCore(const DesignCore&) = delete;
  DesignCore& operator=(const DesignCore&) = delete;

  void Connect(const DesignStorageRefs& storage, AnalogPrototype& analog);

  SectionChain chain_;
  RootLayout digital_;
  int maxOrder_ = 0;
};

template <class Prototype>
class PrototypeDesign : public DesignCore {
 public:
  const Prototype& Analog() const { return analog_; }

 protected:
  void ConnectStorage(const DesignStorageRefs& storage) { Connect(storage, analog_); }
  // Maps the built prototype into the digital layout and makes the sections from it.
  template <class Mapping>
  void MapPrototype(const Mapping& mapping) {
    mapping.Map(analog_, digital_);
    chain_.SetLayout(digital_);
  }

  Prototype analog_;
};

// A design core with fixed storage for the given maximum order. Core names how many digital
// poles each order gives (kDigitalPolesPerOrder: 1, or 2 for the band designs).
template <class Core, int MaxOrder>
class DesignWithStorage : public Core {
 public:
  static_assert(MaxOrder >= 1, "a design needs a maximum order of at least 1");
  static constexpr int kMaxOrder = MaxOrder;
  static constexpr int kAnalogCapacity = MaxOrder;
  static constexpr int kDigitalCapacity = MaxOrder * Core::kDigitalPolesPerOrder;
  static constexpr int kSectionCapacity = (kDigitalCapacity + 1) / 2;

  DesignWithStorage() {
    DesignStorageRefs refs;
    refs.maxOrder = MaxOrder;
    refs.sections = sections_;
    refs.sectionCapacity = kSectionCapacity;
    refs.analogEntries = analogEntries_;
    refs.analogCapacity = kAnalogCapacity;
    refs.digitalEntries = digitalEntries_;
    refs.digitalCapacity = kDigitalCapacity;
    this->ConnectStorage(refs);
  }

 private:
  Section sections_[kSectionCapacity] = {};
  SectionRoots analogEntries_[(kAnalogCapacity + 1) / 2] = {};
  SectionRoots digitalEntries_[kSectionCapacity] = {};
};

}  // namespace Dsp
