// The VST3 module's one class: the tilt equaliser.
#include <new>

#include "framework/VST3/VST3Entry.h"
#include "plugin/OmbrelV2nogpu.h"

namespace plugfw {

namespace {

constexpr char kVendorUrl[] = "https://www.drovenic.com";
constexpr char kVendorEmail[] = "support@drovenic.com";
constexpr char kSubCategories[] = "Fx|EQ";

}  // namespace

const VST3ClassDescription& GetVST3ClassDescription() {
  // A separate static, declared first, so the configuration is complete before the description
  // below reads it. Both are built on the first call and live on.
  static const PluginConfig config = OmbrelV2nogpu::MakeConfig();
  static const VST3ClassDescription description{
      config.makerName, kVendorUrl,     kVendorEmail,   config.pluginName,
      config.makerId,   config.uniqueId, config.version, kSubCategories};
  return description;
}

// Returns null when memory runs out; exceptions from the constructor still pass through. The
// caller owns the object.
IPluginVST3* MakeVST3PluginObject() {
  return new (std::nothrow) OmbrelV2nogpu(OmbrelV2nogpu::InstanceInfo());
}

}  // namespace plugfw
