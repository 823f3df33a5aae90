// The AAX description of the effect: what the module tells the host at registration
// (names, category, one component per channel configuration, the create procedures, the
// bundle identifier, manufacturer and version), without creating a plug-in object.
#pragma once

#include <cstdint>

#include "AAX_SDK/Interfaces/AAX_IDescription.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"
#include "framework/ChannelIO.h"
#include "framework/PluginConfig.h"

namespace plugfw {

// The constants of the effect's description, supplied by the module.
struct AAXEffectDescription {
  static constexpr int kPluginIdCount = 2;

  PluginConfig config;   // names (lines of the plug-in name), I/O string, codes, version
  const char* effectId;  // the bundle identifier
  uint32_t category;
  // Plug-in ids of the described components, in the order they are described; the
  // components beyond these lists get 'none'.
  int32_t firstPluginIds[kPluginIdCount];
  int32_t secondPluginIds[kPluginIdCount];
};

// Supplied by the module that links the AAX glue.
const AAXEffectDescription& GetAAXEffectDescription();

// Describes the effect into the collection: 0, or the OR of the failing results of the
// effect-level calls; a failure inside a component's description is thrown as a
// ResultError instead.
AAX_Result DescribeEffects(AAX_ICollection& collection);

// The stem format of one bus of a parsed configuration, by its channel count.
uint32_t StemFormatForChannels(const ChannelIOConfig& config, ChannelDirection direction,
                               int busIndex);

// The create procedures registered on the effect (kinds 0 and 1).
IACFUnknown* CreateEffectParameters() noexcept;
IACFUnknown* CreateEffectGUI() noexcept;

}  // namespace plugfw
