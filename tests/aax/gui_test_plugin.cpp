/*
 * Builds a three-parameter plug-in with its own editor and records what reaches it. The
 * constructor hands the base two callbacks: one creates the graphics object, the other attaches a
 * background and one probe per parameter. A drag on a probe becomes a parameter value, while
 * presses and the Alt state stay on the probe for a test to read. Parameter changes and values
 * queued for the editor are appended under one mutex with the calling thread's id, and readers get
 * copies taken under that mutex.
 */
#include "gui_test_plugin.h"

#include <algorithm>

#include "controls/IControlBases.h"
#include "graphics/IGfx.h"
#include "platform/win32/standin_test.h"

namespace aax_test {

namespace {

using plugfw::gfx::IColor;
using plugfw::gfx::IRect;

// Only its address matters: ModuleOf receives it in place of a module handle.
const int gAnchor = 0;

plugfw::PluginConfig GuiTestConfig(bool hasUI) {
  plugfw::PluginConfig config;
  config.nParams = GuiTestPlugin::kParams;
  config.nPresets = 1;
  config.channelIOString = "1-1 2-2";
  config.pluginName = "GuiTest";
  config.productName = "GuiTest";
  config.makerName = "TestMaker";
  config.version = 0x00010000;
  config.uniqueId = plugfw::FourCharCode("Qx72");
  config.makerId = plugfw::FourCharCode("QxDn");
  config.doesChunks = true;
  config.hasUI = hasUI;
  config.editorWidth = GuiTestPlugin::kWidth;
  config.editorHeight = GuiTestPlugin::kHeight;
  config.minWidth = 210;
  config.maxWidth = 840;
  config.minHeight = 200;
  config.maxHeight = 800;
  config.bundleId = "com.example.guitest";
  return config;
}

// Fills the editor with one colour.
class Background : public plugfw::gfx::IControl {
 public:
  explicit Background(const IRect& bounds) : IControl(bounds) {}
  void Draw(plugfw::gfx::IGfx& graphics) override { graphics.FillRect(IColor(255, 40, 40, 40), GetRECT()); }
};

const IColor kProbeColors[GuiTestPlugin::kParams] = {IColor(255, 200, 0, 0), IColor(255, 0, 0, 200),
                                                     IColor(255, 0, 160, 0)};

}  // namespace

void ProbeControl::Draw(plugfw::gfx::IGfx& graphics) {
  graphics.FillRect(mColor, GetRECT());
  // The value as a bar across the bottom.
  const IRect& r = GetRECT();
  // The bar's width follows the value: at 0.5 a probe 110 units wide gets a bar 55 wide and 6
  // high.
  graphics.FillRect(IColor(255, 255, 255, 255),
                    IRect(r.L, r.B - 6.f, r.L + static_cast<float>(GetValue()) * r.W(), r.B));
  if (GetHostHighlight()) graphics.DrawRect(GetHostHighlightColor(), r.GetPadded(-1.f));
}

void ProbeControl::OnMouseDown(float, float, const plugfw::gfx::IMouseModifiers& mod) {
  ++presses;
  lastAlt = mod.A;
}

void ProbeControl::OnMouseDrag(float, float, float, float dY, const plugfw::gfx::IMouseModifiers&) {
  // A drag of 100 units spans the whole range and a negative dY raises the value: from 0.5, a dY
  // of -20 gives 0.7. The clamp holds longer drags within 0 to 1.
  SetValueFromUserInput(std::min(1.0, std::max(0.0, GetValue() - dY / 100.0)));
}

IRect GuiTestPlugin::ProbeBounds(int paramIdx) {
  // The probes start at 20, 150 and 280; the last ends at 390, inside the editor's 420.
  const float left = 20.f + 130.f * static_cast<float>(paramIdx);
  return IRect(left, 100.f, left + 110.f, 200.f);
}

GuiTestPlugin::GuiTestPlugin(bool hasUI) : IPluginAAX(InstanceInfo(), GuiTestConfig(hasUI)) {
  GetParam(0)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
  GetParam(1)->InitDouble("Mix", 50.0, 0.0, 100.0, 1.0, "%");
  GetParam(2)->InitBool("Active", true);
  SetMakeGraphicsFunc([this]() -> plugfw::gfx::IGfx* {
    auto* graphics = new EditorGraphics(*this, kWidth, kHeight, 60, 1.f);
    graphics->SetPlatformModule(standin::ModuleOf(&gAnchor));
    return graphics;
  });
  SetLayoutFunc([](plugfw::gfx::IGfx* graphics) {
    // A repeated layout call must not attach a second set of controls.
    if (!graphics || graphics->NControls() > 0) return;
    // Attached first to take index 0, so the probe of parameter i sits at i + 1, where Probe()
    // looks for it.
    graphics->AttachControl(new Background(IRect(0.f, 0.f, kWidth, kHeight)));
    for (int i = 0; i < kParams; ++i) graphics->AttachControl(new ProbeControl(ProbeBounds(i), i, kProbeColors[i]));
  });
}

void GuiTestPlugin::OnParamChange(int paramIdx, plugfw::ParamChangeSource source, int sampleOffset) {
  std::lock_guard<std::mutex> lock(mRecordLock);
  mChanges.push_back({paramIdx, static_cast<int>(source), std::this_thread::get_id(), sampleOffset});
}

void GuiTestPlugin::QueueParamValueForUI(int paramIdx, double value, bool normalized) {
  {
    std::lock_guard<std::mutex> lock(mRecordLock);
    const plugfw::IParam* param = GetParam(paramIdx);
    // Records hold normalized values; with no parameter to convert by, the value is kept as it
    // came.
    const double shown = normalized || !param ? value : param->ToNormalized(value);
    mQueued.push_back({paramIdx, shown, std::this_thread::get_id()});
  }
  // Called once the inner scope has released the lock, so the base runs without the recorder's
  // mutex held.
  IPluginAAX::QueueParamValueForUI(paramIdx, value, normalized);
}

bool GuiTestPlugin::SerializeState(plugfw::StateChunk& chunk) const {
  // The flag is tested first, so a refusal returns before the base can touch the chunk.
  return !refuseState.load() && IPluginAAX::SerializeState(chunk);
}

std::vector<GuiTestPlugin::Change> GuiTestPlugin::Changes() const {
  std::lock_guard<std::mutex> lock(mRecordLock);
  return mChanges;
}

std::vector<GuiTestPlugin::Queued> GuiTestPlugin::QueuedValues() const {
  std::lock_guard<std::mutex> lock(mRecordLock);
  return mQueued;
}

void GuiTestPlugin::ClearRecords() {
  std::lock_guard<std::mutex> lock(mRecordLock);
  mChanges.clear();
  mQueued.clear();
}

ProbeControl* GuiTestPlugin::Probe(int paramIdx) const {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics) return nullptr;
  return dynamic_cast<ProbeControl*>(graphics->GetControl(paramIdx + 1));
}

}  // namespace aax_test
