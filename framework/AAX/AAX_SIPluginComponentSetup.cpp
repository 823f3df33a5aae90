/*
 * Starts every auxiliary output stem unnamed and mono.
 */
#include "framework/AAX/AAX_SIPluginComponentSetup.h"

namespace plugfw {

AAX_SIPluginComponentSetup::AAX_SIPluginComponentSetup() {
  // Unlike the other members, these arrays have no default initialisers.
  for (int32_t i = 0; i < kMaxAuxOutputStems; ++i) {
    mAuxOutputStemNames[i] = nullptr;
    mAuxOutputStemFormats[i] = AAX_eStemFormat_Mono;
  }
}

}  // namespace plugfw
