/*
 * Holds the order limits and the storage wiring that designs share. Connect has to run before a
 * Setup, since clamping and both root layouts depend on the storage it hands out.
 */
#include "dsp/DesignCore.h"

#include <cmath>

namespace Dsp {

namespace {
constexpr double kOrderLimit = 1 << 30;
}

int OrderFromParam(double value) {
  // The range checks come before the cast because converting NaN or an out-of-range double to int
  // is undefined.
  if (std::isnan(value)) return 0;
  if (value >= kOrderLimit) return static_cast<int>(kOrderLimit);
  if (value <= -kOrderLimit) return -static_cast<int>(kOrderLimit);
  return static_cast<int>(value);
}

int LimitOrder(int order, int limit) {
  if (order > limit) order = limit;
  return order < 1 ? 1 : order;
}

std::vector<SectionRoots> DesignCore::PoleZeroPairs() const {
  // An entry holds up to two poles, so 5 poles take 3 entries.
  const int count = digital_.poleCount > 0 ? (digital_.poleCount + 1) / 2 : 0;
  return std::vector<SectionRoots>(digital_.entries, digital_.entries + count);
}

int DesignCore::ClampOrder(int order) const {
  if (order < 1) return 1;
  return order > maxOrder_ ? maxOrder_ : order;
}

void DesignCore::Connect(const DesignStorageRefs& storage, AnalogPrototype& analog) {
  maxOrder_ = storage.maxOrder;
  chain_.SetStorage(storage.sectionCapacity, storage.sections);
  digital_.SetStorage(storage.digitalCapacity, storage.digitalEntries);
  digital_.SetNormal(0.0, 0.0);
  analog.SetStorage(storage.analogCapacity, storage.analogEntries);
}

}  // namespace Dsp
