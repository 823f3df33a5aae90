/*
 * Defines the interface identifier that the header only declares.
 */
#include "vst3sdk_extras/GainReductionInfo.h"

namespace Presonus {

DEF_CLASS_IID(IGainReductionInfo)

}  // namespace Presonus
