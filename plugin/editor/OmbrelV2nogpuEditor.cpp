// The effect's editor: a Windows graphics object of 420 x 400 units at the stored GUI
// scale, laid out once per window with the skin's bitmaps and the effect's controls, the
// state that follows the parameters, and the about box.
#include <algorithm>
#include <vector>

#include "graphics/EditorGraphicsOf.h"
#include "graphics/IGfxWin.h"
#include "plugin/HostDisplayNames.h"
#include "plugin/OmbrelV2nogpu.h"
#include "plugin/editor/EditorServices.h"
#include "plugin/editor/IBInfoMenuQx.h"
#include "plugin/editor/OmbrelControls.h"

#ifdef OMBREL_MODULE_HANDLE_HEADER
#include OMBREL_MODULE_HANDLE_HEADER
#endif

namespace {

using plugfw::gfx::IBitmap;
using plugfw::gfx::IColor;
using plugfw::gfx::IGfx;
using plugfw::gfx::IRect;
using plugfw::gfx::ITextStyle;

constexpr int kEditorFps = 60;
constexpr int kChangelogUrlLength = 1024;
constexpr const char* kMakerSite = "https://www.drovenic.com";
// The %s takes kChangelogProductKey, so the part appended to kMakerSite has "ombrel" as its
// product segment.
constexpr const char* kChangelogFormat = "/products/%s#Changelog";
constexpr const char* kChangelogProductKey = "ombrel";
constexpr const char* kPluginMenuTooltip = "Plugin info and options";

// Tags of the controls the plug-in finds again.
constexpr int kHiddenStripTag = 0;
// AttachControls() gives this tag to the clip LED and also returns its index, so the LED can be
// reached either way. Controls attached with -1 share that value and cannot be told apart by tag.
constexpr int kClipLedTag = 5;

// Commands of the controls that are not plug-in commands elsewhere.
constexpr int kHiddenStripId = 18;

// The controls that act only on the FIR filter modes.
constexpr int kFirOnlyParams[] = {OmbrelV2nogpu::kQuality, OmbrelV2nogpu::kUnitGain,
                                  OmbrelV2nogpu::kLimitSpectrum};

// The skin's bitmaps in the order they are loaded. Their names start with "kSkin" so that
// none of them reads like one of the parameters ("Gain", "Mix").
enum SkinBitmap {
  // These values index both kSkin and the bitmap array in BuildEditor(), so a new entry needs its
  // row at the same position in kSkin.
  kSkinBackground = 0,
  kSkinLedActive,
  kSkinClipProtection,
  kSkinAutoGain,
  kSkinLedLimit,
  kSkinFilterModeButton,
  kSkinQualitySelector,
  kSkinChannelSelector,
  kSkinFrequencyField,
  kSkinSlopeKnob,
  kSkinMixKnob,
  kSkinGainKnob,
  kSkinClipLed,
  kSkinResizeHandle,
  // Must stay last: it sizes kSkin and the loaded array, and ends the loading loop.
  kNumSkinBitmaps
};

// One row of the loading table: the resource name and the number of frames the image is split
// into, both handed to LoadBitmap().
struct SkinEntry {
  const char* name;
  int frames;
};

// Rows pair with SkinBitmap by position only, and the file names do not help to spot a slip:
// kSkinSlopeKnob is 9, which picks "balance_gain.png" with 31 frames, and the quality selector
// uses "selector_filtermode.png". A row too many fails to compile, but a row too few compiles and
// leaves a null name with 0 frames at the end.
constexpr SkinEntry kSkin[kNumSkinBitmaps] = {
    {"background.png", 1},      {"led_active.png", 2},       {"clip_protection.png", 2},
    {"auto_gain.png", 2},       {"led_limit.png", 2},        {"DA_button.png", 3},
    {"selector_filtermode.png", 5}, {"selector_chanmode.png", 5}, {"simple_parameter.png", 1},
    {"balance_gain.png", 31},   {"mix.png", 21},             {"gain.png", 49},
    {"led_clip.png", 11},       {"button_resize.png", 2}};

// The module whose resources the editor loads: the one the library entry kept, or the
// running program when the build names none.
void* EditorModule() {
#ifdef OMBREL_MODULE_HANDLE_FUNCTION
  // The build supplies both the function name and the header that declares it. A DLL needs them,
  // because the running program of the fallback is then the host and not the plug-in's own module.
  return reinterpret_cast<void*>(OMBREL_MODULE_HANDLE_FUNCTION());
#else
  return nullptr;
#endif
}

// Shared by the three knobs and the frequency field. The font name must match the one
// BuildEditor() registers with LoadFont(), so renaming it in one place means renaming it in both.
ITextStyle ValueTextStyle() {
  return ITextStyle(14.f, plugfw::gfx::ColorWhite, "Verdana Normal", plugfw::gfx::kAlignCenter,
                    plugfw::gfx::kVAlignMiddle, 0.f, plugfw::gfx::ColorWhite, plugfw::gfx::ColorBlack);
}

// Gives the slope, mix and gain knobs the same behaviour, so that only position, parameter and
// bitmap differ. Showing on hover and showing always are both off, which makes ShowsValue() false
// even under the mouse.
IBKnobMultiControlQx* MakeKnob(float x, float y, int paramIdx, const IBitmap& bitmap) {
  constexpr int kValueTextLength = 4;
  constexpr double kGearing = 4.0;
  return new IBKnobMultiControlQx(x, y, paramIdx, bitmap, ValueTextStyle(), IColor(192, 0, 0, 0),
                                  kValueTextLength, plugfw::gfx::kVertical, kGearing,
                                  /*promptingDisabled*/ true, /*showValueOnHover*/ false,
                                  /*showLabel*/ true, IBKnobMultiControlQx::kValueBoxMiddle,
                                  /*alwaysShowValue*/ false, /*fillValueBox*/ true,
                                  /*rightAlignOffset*/ 0.f);
}

// What the plug-in menu offers.
IBInfoMenuQx::Config PluginMenuConfig(const OmbrelV2nogpu& plugin, const plugfw::TextBuffer& changelogUrl) {
  using P = OmbrelV2nogpu;
  IBInfoMenuQx::Config config;
  config.aboutId = P::kCmdAbout;
  config.updateCheckId = P::kCmdUpdateCheck;
  config.dataFolder = plugin.GetDataFolder().Get();
  config.changelogUrl = changelogUrl.Get();
  config.pluginName = plugin.GetPluginName();
  config.tooltipsParamIdx = P::kTooltips;
  config.resetGuiScaleId = P::kCmdResetGuiScale;
  config.minimumGuiScaleId = P::kCmdMinimumGuiScale;
  // The two lists are matched by position: a command added here needs its text at the same place
  // in the next one.
  config.commandIds = {P::kCmdSaveDefaultPreset};
  config.commandTexts = {"Save to default"};
  // Extra parameters are fetched by consecutive index from kFixedGuiScale, so they must stay
  // contiguous and start with that one. Entry i has the id firstExtraId + i, since firstExtraId is
  // set to the same base.
  for (int i = 0; i < plugin.NExtraParams(); ++i) {
    config.extraParams.push_back(plugin.GetExtraParam(P::kFixedGuiScale + i));
  }
  config.firstExtraId = P::kFixedGuiScale;
  return config;
}


// The controls in attach order; the indexes of the update icon and the clip LED come back.
void AttachControls(OmbrelV2nogpu& plugin, IGfx& g, const IBitmap* skin, int& updateIconIndex,
                    int& clipLedIndex) {
  using P = OmbrelV2nogpu;
  plugfw::TextBuffer changelogUrl;
  changelogUrl.Set(kMakerSite);
  changelogUrl.AppendFormatted(kChangelogUrlLength, kChangelogFormat, kChangelogProductKey);
  // No drawn control in this layout is bound to these three parameters, so each gets a hidden one
  // that can receive its value.
  for (int paramIdx : {P::kGuiScale, P::kTooltips, P::kUpdateCheck}) {
    g.AttachControl(new IVParameterControlHiddenQx(paramIdx), -1, "");
  }
  // Placed at the origin, so the coordinates of the controls below can be read directly as
  // positions on the background image.
  g.AttachControl(new IBBitmapControlQx(0, 0, skin[kSkinBackground]), -1, "");

  // The menu and update icons are loaded by name here and not through kSkin, so changing either
  // needs no change to the SkinBitmap order.
  g.AttachControl(new IBInfoMenuQx(&plugin, 7, 7, g.LoadBitmap("pluginmenu.png", 2, false, 0),
                                   PluginMenuConfig(plugin, changelogUrl)),
                  P::kPluginMenuTag, "");
  // A newly attached control is the last one, so NControls() - 1 finds the menu only while this
  // line directly follows its AttachControl() call. The two index captures below depend on the
  // same adjacency.
  g.GetControl(g.NControls() - 1)->SetTooltip(kPluginMenuTooltip);

  g.AttachControl(new IBUpdateControlQx(406, 8, g.LoadBitmap("iconupdateavailable.png", 2, false, 0),
                                        P::kCmdUpdateCheck),
                  -1, "");
  updateIconIndex = g.NControls() - 1;
  // The rectangle is left, top, right, bottom: 130 units wide and 25 high. Its right edge at 408
  // lies 2 units past the update icon's left edge at 406.
  g.AttachControl(new IVClickControlHiddenQx(IRect(278, 7, 408, 32), kHiddenStripId), kHiddenStripTag, "");

  g.AttachControl(new plugfw::gfx::IBSwitchControl(26, 129, skin[kSkinLedActive], P::kBypass), -1, "");
  g.AttachControl(new plugfw::gfx::IBSwitchControl(215, 57, skin[kSkinClipProtection], P::kClipProtection), -1, "");
  g.AttachControl(new plugfw::gfx::IBSwitchControl(151, 57, skin[kSkinAutoGain], P::kUnitGain), -1, "");
  g.AttachControl(new plugfw::gfx::IBSwitchControl(348, 129, skin[kSkinLedLimit], P::kLimitSpectrum), -1, "");
  g.AttachControl(new plugfw::gfx::IBSwitchControl(8, 368, skin[kSkinFilterModeButton], P::kFilterMode), -1, "");

  // The three selectors keep the constructor's defaults: no wheel, no extra action, no hidden
  // drawing and no hover frames. The channel and monitor selectors also share one bitmap.
  g.AttachControl(new IBPopupMenuQx(15, 57, P::kQuality, skin[kSkinQualitySelector]), -1, "");
  g.AttachControl(new IBPopupMenuQx(279, 57, P::kChannelMode, skin[kSkinChannelSelector]), -1, "");
  g.AttachControl(new IBPopupMenuQx(343, 57, P::kMonitorMode, skin[kSkinChannelSelector]), -1, "");

  g.AttachControl(new IBParameterControlQx(82, 57, P::kCenterFrequency, skin[kSkinFrequencyField], ValueTextStyle()),
                  -1, "");
  g.AttachControl(MakeKnob(83, 131, P::kSlope, skin[kSkinSlopeKnob]), -1, "");
  g.AttachControl(MakeKnob(348, 219, P::kMix, skin[kSkinMixKnob]), -1, "");
  g.AttachControl(MakeKnob(20, 219, P::kGain, skin[kSkinGainKnob]), -1, "");

  // Built without a parameter index, unlike the switches and knobs above, so the value that picks
  // its frame has to be pushed to it through the tag or the index.
  g.AttachControl(new IBBitmapControlQx(164, 100, skin[kSkinClipLed]), kClipLedTag, "");
  clipLedIndex = g.NControls() - 1;
}

}  // namespace

plugfw::gfx::IGfx* OmbrelV2nogpu::MakeGraphicsLambda() {
  const float scale = static_cast<float>(GetGuiScale());
  // The wrapper's graphics class: in the AAX deliverable it carries the host's view interface.
  using Graphics = plugfw::gfx::EditorGraphicsOf<Wrapper>::type;
  auto* graphics = new Graphics(*this, kEditorWidth, kEditorHeight, kEditorFps, scale);
  // Has to be set before the layout runs, because BuildEditor() loads the fonts and bitmaps
  // through this graphics object.
  graphics->SetPlatformModule(EditorModule());
  // The GUI scale decides the size of every window, also after a state restored while the
  // editor was closed changed it: the size the last window left behind must not win.
  UpdateRememberedSize(kEditorWidth, kEditorHeight, scale);
  return graphics;
}

void OmbrelV2nogpu::LayoutLambda(plugfw::gfx::IGfx* graphics) { BuildEditor(graphics); }

// Loads the resources first, since the controls take their bitmaps on construction, then sets up
// text entry, menus and the corner handle, attaches the controls and finally applies the state
// that depends on parameters.
void OmbrelV2nogpu::BuildEditor(plugfw::gfx::IGfx* graphics) {
  if (!graphics) return;
  IGfx& g = *graphics;
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.LoadFont("Verdana Normal", "verdana.ttf");
  g.LoadFont("Verdana Bold", "verdanab.ttf");
  IBitmap skin[kNumSkinBitmaps];
  for (int i = 0; i < kNumSkinBitmaps; ++i) skin[i] = g.LoadBitmap(kSkin[i].name, kSkin[i].frames, false, 0);

  g.AttachTextEntryControl(new plugfw::gfx::ITextEntryControl());
  // Menus (the selectors' value lists, the plug-in menu) are drawn inside the editor,
  // sized to their content.
  g.AttachPopupMenuControl(plugfw::gfx::DefaultLabelTextStyle, IRect());
  g.EnableMouseOver(true);
  g.EnableMultiTouch(false);

  // An id of -1 sends nothing. The handle is fixed to kAlwaysScale, so only the two scale commands
  // are given real ids and the size pair is left empty.
  constexpr int kNoId = -1;
  g.AttachCornerResizer(new IBCornerResizerControlQx(IRect(0, 0, float(g.Width()), float(g.Height())),
                                                     skin[kSkinResizeHandle], kNoId, kNoId,
                                                     kCmdTakeEditorScale, kCmdResetGuiScale,
                                                     IBCornerResizerControlQx::kAlwaysScale),
                        IGfx::kResizerModeScale, false);

  const plugfw::IParam* guiScale = GetParam(kGuiScale);
  // Sorting the two ends keeps the limits ascending even for a parameter declared backwards: a
  // range from 2 to 0.5 still gives 0.5 as the lower and 2 as the upper limit.
  g.SetScaleLimits(static_cast<float>(std::min(guiScale->GetMin(), guiScale->GetMax())),
                   static_cast<float>(std::max(guiScale->GetMin(), guiScale->GetMax())));

  AttachControls(*this, g, skin, mUpdateIconIndex, mClipLedIndex);
  // Comes after AttachControls(), because the controls that are to get parameter names as tooltips
  // must exist by then.
  g.AssignParamNameTooltips();
  // Must be set before the next call: UpdateEditorState() returns at once while it is false, and
  // the first window would keep the controls' initial enabled state and tooltips.
  mEditorBuilt = true;
  UpdateEditorState();
}

// Can be called at any point in the editor's life: without a graphics object, before the layout
// has finished or with no controls attached, it does nothing. Each atomic is read on its own and
// orders no other data, so relaxed loads are enough.
void OmbrelV2nogpu::UpdateEditorState() {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics || !mEditorBuilt || graphics->NControls() == 0) return;
  ombrel_editor::EnableTooltips(*graphics, mTooltips.load(std::memory_order_relaxed) > 0);
  // Disables the FIR-only controls first and enables them again only if the mode is at most
  // kModeMinimumPhase. The test relies on the order of the mode values: a new FIR mode has to be
  // numbered up to that one, any other mode above it.
  for (int paramIdx : kFirOnlyParams) ombrel_editor::SetParamControlsEnabled(*graphics, paramIdx, false);
  if (mFilterMode.load(std::memory_order_relaxed) > kModeMinimumPhase) return;
  for (int paramIdx : kFirOnlyParams) ombrel_editor::SetParamControlsEnabled(*graphics, paramIdx, true);
}

void OmbrelV2nogpu::BuildAboutText(plugfw::TextBuffer& out) const {
  constexpr int kLine = 256;
  plugfw::TextBuffer host;
  GetHostDisplayName(GetHostId(), host);
  const double sampleRate = GetSampleRate();
  const int latency = GetLatency();
  // Converts samples to milliseconds: 512 samples at 48000 Hz give 512 * 1000 / 48000 = 10.67,
  // printed as 10.7. A sample rate of zero gives 0.0 instead of a division by zero.
  const double delayMs = sampleRate > 0.0 ? latency * 1000.0 / sampleRate : 0.0;
  // Clears whatever the caller's buffer held, so building the text twice into the same buffer does
  // not repeat it.
  out.Set("");
  out.AppendFormatted(kLine, "Manufacturer: %s\n", GetMakerName());
  out.AppendFormatted(kLine, "Plugin name: %s\n", GetPluginName());
  out.AppendFormatted(kLine, "Version: %s\n", kVersionText);
  // The compiler fills in the date and time when it compiles this source file, so an incremental
  // build that leaves this file alone keeps the older stamp.
  out.AppendFormatted(kLine, "Build date: %s\n", __DATE__);
  out.AppendFormatted(kLine, "Build time: %s\n", __TIME__);
  out.Append("\n");
  out.AppendFormatted(kLine, "Format: %s %s (INTEL, CAIRO, CPU)\n", GetAPIString(), GetArchString());
  out.AppendFormatted(kLine, "Host: %s\n", host.Get());
  // The connected input and output counts come first, with the NChannels() figures in brackets
  // after them.
  out.AppendFormatted(kLine, "Channels: %d-%d (%d-%d)\n", CountConnectedChannels(plugfw::kInputDirection),
                      CountConnectedChannels(plugfw::kOutputDirection), NChannels(plugfw::kInputDirection),
                      NChannels(plugfw::kOutputDirection));
  out.AppendFormatted(kLine, "Plugin delay: %d smp (%.1lf ms)\n", latency, delayMs);
  out.AppendFormatted(kLine, "Sample Rate: %.2lf Hz\n", sampleRate);
  out.AppendFormatted(kLine, "Block Size: %d smp\n", GetBlockSize());
  out.Append("\n");
  out.Append("Trademarks:\n");
  out.Append("VST/VST3: Steinberg Media Technologies GmbH\n");
  out.Append("AAX: trademark of its owner\n");
  out.Append("AU: Apple Inc.\n");
}

// Reacts only to the plug-in menu's tag and ignores other controls. The text is rebuilt on each
// call, so latency, sample rate and block size are those at the moment of opening.
void OmbrelV2nogpu::ShowAboutBox(int menuControlTag) {
  plugfw::gfx::IGfx* graphics = GetGraphics();
  if (!graphics || menuControlTag != kPluginMenuTag) return;
  plugfw::TextBuffer text;
  BuildAboutText(text);
  ombrel_editor::ShowMessageBox(*graphics, text.Get(), "About");
}
