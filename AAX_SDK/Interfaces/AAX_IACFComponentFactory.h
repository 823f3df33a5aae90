// The host's component factory: makes host objects by class identifier and answers the
// asked interface of the new object.
#pragma once

#include "AAX_SDK/Interfaces/ACFUnknown.h"

class AAX_IACFComponentFactory : public IACFUnknown {
 public:
  // Position 3: a new object of the class, aggregated by outer when not null, queried for
  // iid into out (the caller owns that reference).
  virtual AAX_Result CreateInstance(const ACFGuid& classId, IACFUnknown* outer, const ACFGuid& iid,
                                    void** out) = 0;

 protected:
  ~AAX_IACFComponentFactory() = default;
};

// {382B6A96-7FD0-11D6-BCFE-00306542A024}
constexpr ACFGuid IID_AAX_ComponentFactory = {
    0x382B6A96, 0x7FD0, 0x11D6, {0xBC, 0xFE, 0x00, 0x30, 0x65, 0x42, 0xA0, 0x24}};
