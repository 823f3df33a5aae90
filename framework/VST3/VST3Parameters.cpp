// Exported parameters and units, and the parameter traffic between editor, plug-in and host.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/Mutex.h"
#include "framework/VST3/IPluginVST3.h"
#include "framework/VST3/VST3HostBoundary.h"
#include "framework/VST3/VST3Strings.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int kString128Units = 128;
constexpr UnitID kNoParent = -1;

struct NamedController {
  int number;
  const char* name;
};

// Controllers with a name of their own; the others are "Contr. <number>".
constexpr NamedController kNamedControllers[] = {
    {0, "BankSel.MSB"}, {1, "Modulation"},  {2, "BreathCtrl"},  {4, "Foot Ctrl"},
    {5, "Porta.Time"},  {6, "DataEntMSB"},  {7, "MainVolume"},  {8, "Balance"},
    {10, "Pan"},        {11, "Expression"}, {12, "FXControl1"}, {13, "FXControl2"},
    {16, "Gen.Purp.1"}, {17, "Gen.Purp.2"}, {18, "Gen.Purp.3"}, {19, "Gen.Purp.4"},
    {32, "BankSel.LSB"}, {33, "Modul. LSB"}, {34, "BrthCt LSB"}, {36, "FootCt LSB"},
    {37, "Port.T LSB"}, {38, "DataEntLSB"}, {39, "MainVolLSB"}, {40, "BalanceLSB"},
    {42, "Pan LSB"},    {43, "Expr. LSB"},  {48, "Gen.P.1LSB"}, {49, "Gen.P.2LSB"},
    {50, "Gen.P.3LSB"}, {51, "Gen.P.4LSB"}, {64, "Damper Ped"}, {65, "Porta. Ped"},
    {66, "Sostenuto "}, {67, "Soft Pedal"}, {68, "Legato Sw"},  {69, "Hold 2"},
    {80, "Gen.Purp.5"}, {81, "Gen.Purp.6"}, {82, "Gen.Purp.7"}, {83, "Gen.Purp.8"},
    {84, "Portamento"}, {96, "Data Incr"},  {97, "Data Decr"},  {98, "Non-RegLSB"},
    {99, "Non-RegMSB"}, {100, "Reg LSB"},   {101, "Reg MSB"},   {121, "Reset Ctrl"},
    {122, "Local Ctrl"}, {123, "AllNoteOff"}, {124, "OmniModOff"}, {125, "OmniModeOn"},
    {126, "MonoModeOn"}, {127, "PolyModeOn"},
};

// Title of the MIDI controller parameter k (0..129).
void MidiControllerTitle(int k, char (&out)[32]) {
  for (const NamedController& named : kNamedControllers) {
    if (named.number == k) {
      std::snprintf(out, sizeof(out), "%s", named.name);
      return;
    }
  }
  if (k >= 70 && k <= 79) {
    std::snprintf(out, sizeof(out), "SoundCont %d", k - 69);
  } else if (k >= 91 && k <= 95) {
    std::snprintf(out, sizeof(out), "FX %d Depth", k - 90);
  } else if (k == IPluginVST3ControllerBase::kMidiChannelAftertouch) {
    std::snprintf(out, sizeof(out), "Channel Aftertouch");
  } else if (k == IPluginVST3ControllerBase::kMidiPitchBend) {
    std::snprintf(out, sizeof(out), "Pitch Bend");
  } else {
    std::snprintf(out, sizeof(out), "Contr. %d", k);
  }
}

bool HasUnit(EditControllerEx1& controller, UnitID id) {
  const int32 count = controller.getUnitCount();
  for (int32 i = 0; i < count; ++i) {
    UnitInfo info = {};
    if (controller.getUnitInfo(i, info) == kResultTrue && info.id == id) return true;
  }
  return false;
}

void AddUnit(EditControllerEx1& controller, const char* name, UnitID id, UnitID parent) {
  String128 title = {};
  WidenBytes(title, kString128Units, name);
  controller.addUnit(new Unit(title, id, parent));
}

}  // namespace

// ---- Building ----

void IPluginVST3ControllerBase::CreateParametersAndUnits(IPluginBase& plugin,
                                                         EditControllerEx1& controller,
                                                         bool isInstrument,
                                                         bool takesMidiInput) {
  mBypassParameter = nullptr;
  if (!mParameters) return;
  if (!isInstrument) {
    auto* bypass = new IPluginVST3BypassParameter();
    mParameters->addParameter(bypass);
    mBypassParameter = bypass;
  }
  AddUnit(controller, "Root", kRootUnitId, kNoParent);
  for (int i = 0; i < plugin.NParams(); ++i) {
    IParam* param = plugin.GetParam(i);
    const UnitID unit = UnitForGroup(plugin, controller, param->GetGroup());
    mParameters->addParameter(new IPluginVST3Parameter(param, static_cast<ParamID>(i), unit));
  }
  if (takesMidiInput) CreateMidiParametersAndUnits(controller);
}

// A group keeps its place in the plug-in's group list from one initialize to the next;
// its unit is made again whenever the controller lacks it.
UnitID IPluginVST3ControllerBase::UnitForGroup(IPluginBase& plugin, EditControllerEx1& controller,
                                               const char* group) {
  if (!group || group[0] == '\0') return kRootUnitId;
  PointerList<const char>& groups = plugin.GetParamGroupNames();
  int position = -1;
  for (int i = 0; i < groups.GetSize(); ++i) {
    if (std::strcmp(groups.Get(i), group) == 0) {
      position = i;
      break;
    }
  }
  if (position < 0) {
    if (!groups.Add(group)) return kRootUnitId;
    position = groups.GetSize() - 1;
  }
  const UnitID id = position + 1;
  if (!HasUnit(controller, id)) AddUnit(controller, group, id, kRootUnitId);
  return id;
}

void IPluginVST3ControllerBase::CreateMidiParametersAndUnits(EditControllerEx1& controller) {
  const UnitID ccUnit = controller.getUnitCount() + 1;
  AddUnit(controller, "MIDI CCs", ccUnit, kRootUnitId);
  const UnitID channelUnit = controller.getUnitCount() + 1;
  char channelName[32];
  std::snprintf(channelName, sizeof(channelName), "CH%i", 1);
  AddUnit(controller, channelName, channelUnit, ccUnit);

  for (int k = 0; k < kMidiParamsPerChannel; ++k) {
    char title[32];
    MidiControllerTitle(k, title);
    String128 title16 = {};
    WidenBytes(title16, kString128Units, title);
    const ParamValue defaultValue = k == kMidiPitchBend ? 0.5 : 0.0;
    mParameters->addParameter(new Parameter(title16, kMidiParamIdBase + static_cast<ParamID>(k),
                                            nullptr, defaultValue, 0, 0, channelUnit));
  }
}

bool IPluginVST3ControllerBase::SetExportedParamValue(ParamID id, double normalizedValue) {
  if (!mParameters || !std::isfinite(normalizedValue)) return false;
  Parameter* parameter = mParameters->getParameter(id);
  if (!parameter) return false;
  MutexLock lock(&mExportedValuesLock);
  parameter->setNormalized(normalizedValue);
  return true;
}

double IPluginVST3ControllerBase::GetExportedParamValue(ParamID id) const {
  Parameter* parameter = mParameters ? mParameters->getParameter(id) : nullptr;
  if (!parameter) return 0.0;
  MutexLock lock(&mExportedValuesLock);
  return parameter->getNormalized();
}

// ---- Host to plug-in ----

tresult PLUGIN_API IPluginVST3::setParamNormalized(ParamID id, ParamValue value) try {
  VST3HostCall call(*this);
  const int paramIdx = static_cast<int>(id);
  IParam* param = id < kBypassParamId ? GetParam(paramIdx) : nullptr;
  // A change the plug-in does not take leaves the parameter, and what the host reads back,
  // at the value it holds: only that value lands. The host set it anew, so it hears that.
  if (param && !TakesHostParamChange(paramIdx)) {
    if (!std::isfinite(value)) return kResultFalse;
    bool refused = false;
    {
      MutexLock lock(ParamLock());
      ForgetRefusedHostValue(paramIdx);
      refused = RefuseHostParamValue(paramIdx, value);
    }
    if (!refused) SetExportedParamValue(id, value);
    return kResultOk;
  }
  if (!SetExportedParamValue(id, value)) return kResultFalse;
  // The value it stands for is held, under the parameter lock (the audio thread's values of
  // a block land wholly before or after it): the sound takes it with the next block. The
  // value in effect sent back, exactly or as a float, changes nothing.
  bool held = false;
  if (param) {
    MutexLock lock(ParamLock());
    held = param->SetFromHost(value);
  }
  if (held) {
    OnParamChangeInEditor(paramIdx, kParamChangeHost);
    PushParamValueToEditor(paramIdx, value, true);
  }
  return kResultOk;
} catch (...) {
  return VST3HostEntryResult();
}

ParamValue PLUGIN_API IPluginVST3::getParamNormalized(ParamID id) {
  return GetExportedParamValue(id);
}

tresult PLUGIN_API IPluginVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) try {
  return SingleComponentEffect::getParamStringByValue(id, valueNormalized, string);
} catch (...) {
  return VST3HostEntryResult();
}

tresult PLUGIN_API IPluginVST3::getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) try {
  return SingleComponentEffect::getParamValueByString(id, string, valueNormalized);
} catch (...) {
  return VST3HostEntryResult();
}

// ---- Editor and plug-in to host ----

// The editor and the idle work call these outside any host call: a component handler
// that throws has failed to take the edit, and the editor goes on.
void IPluginVST3::BeginHostParamGesture(int paramIdx) {
  VST3ContainHostCall(kInternalError, [&] { return beginEdit(static_cast<ParamID>(paramIdx)); });
}

void IPluginVST3::EndHostParamGesture(int paramIdx) {
  VST3ContainHostCall(kInternalError, [&] { return endEdit(static_cast<ParamID>(paramIdx)); });
}

// What the host reads back is the value it is told, whichever side of the plug-in set it.
void IPluginVST3::NotifyHostParamValue(int paramIdx, double normalizedValue) {
  SetExportedParamValue(static_cast<ParamID>(paramIdx), normalizedValue);
  VST3ContainHostCall(kInternalError,
                      [&] { return performEdit(static_cast<ParamID>(paramIdx), normalizedValue); });
}

void IPluginVST3::NotifyHostAllParams() {
  for (int i = 0; i < NParams(); ++i) NotifyHostParamValue(i, HeldValueToTell(i));
}

void IPluginVST3::NotifyHostRestoredParams(const TypedBuffer<double>& told) {
  for (int i = 0; i < NParams(); ++i) NotifyHostParamValue(i, ValueToTell(told, i));
}

void IPluginVST3::NotifyHostAllParamsFromEditor() {
  VST3ContainHostCall(kInternalError, [&] { return startGroupEdit(); });
  NotifyHostAllParams();
  VST3ContainHostCall(kInternalError, [&] { return finishGroupEdit(); });
}

// A host reads every value again at a values-changed restart: one restart restates them all.
void IPluginVST3::RestateHostParamValues() {
  bool restate = false;
  for (int i = 0; i < NParams(); ++i) restate = TakeRestateMark(i) || restate;
  if (restate) RestartComponent(kParamValuesChanged);
}

void IPluginVST3::SetParamValueFromEditor(int paramIdx, double normalizedValue,
                                          bool notifyPlugin) {
  if (!GetParam(paramIdx)) return;
  SetExportedParamValue(static_cast<ParamID>(paramIdx), normalizedValue);
  IPluginAPIBase::SetParamValueFromEditor(paramIdx, normalizedValue, notifyPlugin);
  // The edit has left every lock: a host told at once hears of a latency it changed.
  TellHostAtOnce();
}

}  // namespace plugfw
