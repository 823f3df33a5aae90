// The AAX module's one effect: the tilt equaliser, described to the host under its
// bundle identifier with one component per channel configuration.
#include "framework/AAX/IPluginAAX_Describe.h"
#include "plugin/OmbrelV2nogpu.h"

namespace plugfw {

namespace {

constexpr char kEffectId[] = "com.Drovenic.aax.OmbrelV2nogpu";
constexpr uint32_t kCategory = 1;

}  // namespace

const AAXEffectDescription& GetAAXEffectDescription() {
  static const AAXEffectDescription description{OmbrelV2nogpu::MakeConfig(),
                                                kEffectId,
                                                kCategory,
                                                {FourCharCode("IEF1"), FourCharCode("IEF2")},
                                                {FourCharCode("IEA1"), FourCharCode("IEA2")}};
  return description;
}

}  // namespace plugfw
