/*
 * Registers the effect with the AAX host. AAXRegisterPlugin wraps the host's root object in a
 * collection, DescribeEffects fills that collection from the module's constants and the parsed
 * channel I/O string, and the finished definition goes back through outDefinition. The
 * effect-level calls OR their results into one value, which turns into an exception once
 * AAXRegisterPlugin wraps it in a checked result. Exceptions end inside this code, as error codes
 * from registration and as null from the two create functions, which the host receives as pointers
 * and calls later.
 */
#include "framework/AAX/IPluginAAX_Describe.h"

#include "framework/AAX/IPluginAAX.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CheckedResult.h"
#include "AAX_SDK/Interfaces/AAX_Exception.h"
#include "AAX_SDK/Interfaces/AAX_IACFDescription.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VCollection.h"
#include "framework/AAX/AAX_CEffectGUI_IPLUGIN.h"
#include "framework/AAX/AAX_CIPluginParameters.h"
#include "framework/AAX/AAX_SIPluginComponentSetup.h"
#include "framework/PointerList.h"

namespace plugfw {

namespace {

constexpr int32_t kProcedureEffectParameters = 0;
constexpr int32_t kProcedureEffectGUI = 1;
constexpr uint32_t kInputMidiChannelMask = 1;
constexpr uint32_t kOutputMidiChannelMask = 1;

// The stem format of a channel count: 0, negative ("*") or more than 8 give none.
uint32_t StemFormatOfCount(int nChannels) {
  // Indexed by count minus one: a stereo bus (2) reads entry 1, 0x00010002. The low 16 bits of
  // each entry repeat the channel count, which is a quick check when editing the table.
  static constexpr uint32_t kFormats[] = {0x00000001, 0x00010002, 0x00020003, 0x00040004,
                                          0x00050005, 0x00060006, 0x00080007, 0x000C0008};
  if (nChannels < 1 || nChannels > 8) return AAX_eStemFormat_None;
  return kFormats[nChannels - 1];
}

// The lines of the plug-in name; an empty line ends the list.
std::vector<std::string> NameLines(const char* name) {
  // "Long Name\nShort" gives two lines. "Long Name\n\nShort" gives only the first, because the
  // empty second line stops the loop before "Short" is reached.
  std::vector<std::string> lines;
  std::string rest = name ? name : "";
  while (true) {
    const size_t lineBreak = rest.find('\n');
    const std::string line = rest.substr(0, lineBreak);
    if (line.empty()) break;
    lines.push_back(line);
    if (lineBreak == std::string::npos) break;
    rest.erase(0, lineBreak + 1);
  }
  return lines;
}

// Fills the setup from the first bus in each direction; a second input bus shows up only through
// the side chain flag the caller sets. idIndex counts described components, not parsed
// configurations, and from kPluginIdCount on both ids become kAAXNoPluginId instead of reading
// past the lists.
AAX_SIPluginComponentSetup ComponentSetup(const AAXEffectDescription& description,
                                          const ChannelIOConfig& config, int idIndex,
                                          const char* midiNodeName) {
  AAX_SIPluginComponentSetup setup;
  setup.mInputStemFormat = StemFormatForChannels(config, kInputDirection, 0);
  setup.mOutputStemFormat = StemFormatForChannels(config, kOutputDirection, 0);
  setup.mNumAuxOutputStems = 0;
  setup.mManufacturerId = description.config.makerId;
  setup.mProductId = description.config.uniqueId;
  const bool listed = idIndex < AAXEffectDescription::kPluginIdCount;
  setup.mFirstPluginId = listed ? description.firstPluginIds[idIndex] : kAAXNoPluginId;
  setup.mSecondPluginId = listed ? description.secondPluginIds[idIndex] : kAAXNoPluginId;
  setup.mProperty60Value = true;
  setup.mWantsInputMIDINode = false;
  setup.mInputMIDINodeName = midiNodeName;
  setup.mInputMIDIChannelMask = kInputMidiChannelMask;
  setup.mWantsOutputMIDINode = false;
  setup.mOutputMIDINodeName = midiNodeName;
  setup.mOutputMIDIChannelMask = kOutputMidiChannelMask;
  setup.mWantsTransport = true;
  setup.mLatency = 0;
  return setup;
}

// Parsed configurations, deleted however the description ends.
struct OwnedConfigs {
  PointerList<ChannelIOConfig> list;
  ~OwnedConfigs() { list.Empty(true); }
};

// One component per configuration: all of them when no configuration has more than one
// input bus, otherwise only those with exactly two (the second one a side chain). Each
// result joins err, which is reported after every component while it is not 0.
void DescribeComponents(AAX_IEffectDescriptor& descriptor, const AAXEffectDescription& description,
                        AAX_Result& err) {
  OwnedConfigs owned;
  PointerList<ChannelIOConfig>& configs = owned.list;
  int maxInputChannels = 0, maxOutputChannels = 0, maxInputBuses = 0, maxOutputBuses = 0;
  ParseChannelIOString(description.config.channelIOString, configs, maxInputChannels,
                       maxOutputChannels, maxInputBuses, maxOutputBuses);
  // Built once outside the loop, so the pointer handed to each setup stays valid through every
  // DescribeComponent call.
  const std::string midiNodeName = std::string(description.config.pluginName) + " Midi";
  // One configuration with a second input bus changes the rule for the whole list: "1-1 2-2"
  // describes both entries, but "1-1 1.1-1" describes only the second.
  const bool sideChain = maxInputBuses > 1;
  int described = 0;
  for (int i = 0; i < configs.GetSize(); ++i) {
    const ChannelIOConfig& config = *configs.Get(i);
    // Skipping comes before described++ below, so a skipped entry uses up no plug-in id: in "1-1
    // 1.1-1" the entry "1.1-1" gets the ids at index 0.
    if (sideChain && config.NBuses(kInputDirection) != 2) continue;
    AAX_SIPluginComponentSetup setup =
        ComponentSetup(description, config, described++, midiNodeName.c_str());
    setup.mWantsSideChainInput = sideChain;
    // err may already hold a failure from the names or the category, and OR never clears it, so
    // the assertion below can fire for an earlier call too.
    err |= AAX_CIPluginParameters::DescribeComponent(descriptor, setup);
    AAX_ASSERT(err == AAX_SUCCESS);
  }
}

void TraceRegistrationFailure(const char* message) {
  AAXHostServices::Trace(AAXHostServices::kPriorityRegistration,
                         "AAXRegisterPlugin exception caught: %s", message);
}

}  // namespace

uint32_t StemFormatForChannels(const ChannelIOConfig& config, ChannelDirection direction,
                               int busIndex) {
  const BusInfo* bus = config.GetBus(direction, busIndex);
  // A direction without buses has a null bus 0. For "0-2" the parser drops the input bus, so the
  // input format is none while the output format is that of 2 channels.
  return bus ? StemFormatOfCount(bus->nChannels) : AAX_eStemFormat_None;
}

AAX_Result DescribeEffects(AAX_ICollection& collection) {
  const AAXEffectDescription& description = GetAAXEffectDescription();
  AAX_IEffectDescriptor* descriptor = collection.CreateEffectDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;
  AAX_Result err = AAX_SUCCESS;
  // Each line of the name is registered twice, as a name of the effect and as a name of the
  // package.
  for (const std::string& line : NameLines(description.config.pluginName)) {
    err |= descriptor->AddName(line.c_str());
    collection.AddPackageName(line.c_str());
  }
  err |= descriptor->AddCategory(description.category);
  DescribeComponents(*descriptor, description, err);
  // Both functions are passed as untyped pointers, so the kind beside each is what tells them
  // apart. The compiler can't check the pairing or the signatures here.
  err |= descriptor->AddProcedure(reinterpret_cast<void*>(&CreateEffectParameters),
                                  kProcedureEffectParameters);
  err |= descriptor->AddProcedure(reinterpret_cast<void*>(&CreateEffectGUI), kProcedureEffectGUI);
  // The effect joins the collection only if every call so far returned 0; the manufacturer name
  // and version below are set either way.
  if (err == AAX_SUCCESS) err = collection.AddEffect(description.effectId, descriptor);
  AAX_ASSERT(err == AAX_SUCCESS);
  collection.SetManufacturerName(description.config.makerName);
  collection.SetPackageVersion(static_cast<uint32_t>(description.config.version));
  return err;
}

// Being noexcept, an escaping exception would end the host process, so a failed creation is
// reported as null instead.
IACFUnknown* CreateEffectParameters() noexcept {
  try {
    IPluginAAX* plugin = CreateAAXPlugin();
    return plugin ? plugin->HostFace() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

IACFUnknown* CreateEffectGUI() noexcept {
  try {
    return (new AAX_CEffectGUI_IPLUGIN())->GUIFace();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace plugfw

AAX_Result AAXRegisterPlugin(IACFUnknown* hostRoot, IACFUnknown** outDefinition) {
  if (!outDefinition) return AAX_ERROR_NULL_ARGUMENT;
  try {
    std::unique_ptr<AAX_VCollection> collection(new AAX_VCollection(hostRoot));
    // Throws when the description failed, so the definition is queried only from a fully described
    // collection.
    AAX_CheckedResult result(plugfw::DescribeEffects(*collection));
    *outDefinition = nullptr;
    IACFUnknown* hostCollection = collection->HostInterface();
    const AAX_Result query =
        hostCollection ? hostCollection->QueryInterface(IID_AAX_PluginDefinition,
                                                        reinterpret_cast<void**>(outDefinition))
                       : AAX_ERROR_NULL_OBJECT;
    if (query != AAX_SUCCESS) {
      *outDefinition = nullptr;
      // The assignment throws as well, which takes control to the ResultError handler; the success
      // return below is reached only with a valid definition.
      result = AAX_ERROR_NULL_OBJECT;
    }
    // The wrapper is destroyed on return. By the COM rule, QueryInterface gave the host a
    // reference of its own to the definition.
    return AAX_SUCCESS;
  } catch (const AAX::Exception::ResultError& error) {
    // ResultError is caught ahead of its base class Any because it alone carries a result code to
    // hand back to the host.
    plugfw::TraceRegistrationFailure(error.Message().c_str());
    return error.Result();
  } catch (const AAX::Exception::Any& error) {
    plugfw::TraceRegistrationFailure(error.Message().c_str());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  } catch (const std::exception& error) {
    plugfw::TraceRegistrationFailure(error.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  } catch (...) {
    plugfw::TraceRegistrationFailure("unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}
