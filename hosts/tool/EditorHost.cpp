/*
 * Joins a plug-in's editor view to the window of an editor driver and carries requests both ways.
 * The constructor gives the driver callbacks for keys and for the size last asked for; Open
 * creates the view with a callback that resizes the window, then attaches it and runs the UI loop.
 * Resize requests and context menus pile up in the view's frame and the plug-in's handler, and
 * TakeTranscript reads them from where it last stopped. The plug-in is held by reference and has
 * to outlive the host.
 */
#include "hosts/tool/EditorHost.h"

#include <map>

namespace vst3host::tool {

namespace {

// The host window before the view's size is known.
constexpr int kInitialWidth = 200;
constexpr int kInitialHeight = 100;
// Ticks of the UI loop after opening: the first paint and the idle work.
constexpr unsigned kOpenMilliseconds = 3 * hosteditor::EditorDriver::kTickMs;

// "Automate" stands first without a tag, as it is the host's own entry; the plug-in's entries
// follow. A negative chosenTag means none of those was picked. One entry "Reset" with tag 1,
// picked, ends the line with ": Automate, Reset (tag 1); chose tag 1".
std::string MenuLine(const ContextMenuRecord& menu) {
  std::string line = "context menu for parameter " +
                     (menu.hasParameter ? std::to_string(menu.parameter) : std::string("(none)")) +
                     " at " + std::to_string(menu.x) + "," + std::to_string(menu.y) + ": Automate";
  for (const ContextMenuRecord::Entry& entry : menu.entries) {
    line += ", " + entry.name + " (tag " + std::to_string(entry.tag) +
            ((entry.flags & Steinberg::Vst::IContextMenuItem::kIsDisabled) ? ", disabled)" : ")");
  }
  if (menu.chosenTag >= 0) line += "; chose tag " + std::to_string(menu.chosenTag);
  if (menu.chosenHostEntry) line += "; chose Automate";
  return line;
}

}  // namespace

Steinberg::int16 VST3KeyCode(unsigned virtualKey) {
  static const std::map<unsigned, Steinberg::int16> codes = {
      {0x08, 1},  {0x09, 2},  {0x0D, 4},  {0x1B, 6},  {0x20, 7},  {0x22, 16}, {0x23, 9},
      {0x24, 10}, {0x25, 11}, {0x26, 12}, {0x27, 13}, {0x28, 14}, {0x21, 15}, {0x2E, 22},
  };
  // The function keys F1 to F12 are consecutive in both numberings, so 0x72 (F3) becomes 40 + 2 =
  // 42 without a table entry.
  if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
    return static_cast<Steinberg::int16>(40 + (virtualKey - 0x70));
  }
  auto found = codes.find(virtualKey);
  return found == codes.end() ? 0 : found->second;
}

EditorHost::EditorHost(HostedPlugin& plugin, int dpi, hosteditor::EditorDriver::Clock clock)
    : plugin_(plugin), driver_(kInitialWidth, kInitialHeight, dpi, clock) {
  plugin_.Handler().SetMenuOwner(driver_.HostWindow());
  // Returns false while no view is open, so the key counts as not taken. Otherwise the view gets
  // either a code or a character, not both: Return (0x0D) is sent as code 4 with character 0, the
  // letter A (0x41) as code 0 with its character.
  driver_.SetKeyHandler([this](const hosteditor::EditorInput& key, bool release) {
    if (!view_) return false;
    const Steinberg::int16 code = VST3KeyCode(key.virtualKey);
    const Steinberg::char16 character =
        code == 0 ? static_cast<Steinberg::char16>(key.character) : 0;
    // The Shift a character needs, as the view's modifier bit.
    const Steinberg::int16 modifiers = (key.modifiers & hosteditor::EditorInput::kShift) ? 1 : 0;
    return view_->Key(character, code, modifiers, release);
  });
  // Reports no size until the editor has made a request; the size Open gives the window from the
  // view itself does not count as one.
  driver_.SetAskedSize([this](int* width, int* height) {
    *width = askedWidth_;
    *height = askedHeight_;
    return askedWidth_ > 0 && askedHeight_ > 0;
  });
}

// The view goes first, then the handler forgets the window, because the driver that owns it is
// destroyed only after this body.
EditorHost::~EditorHost() {
  Close();
  plugin_.Handler().SetMenuOwner(nullptr);
}

bool EditorHost::Open(float contentScale, std::string* error) {
  if (view_) return true;
  // The host window takes the size the editor asks for (within its limits).
  auto resizeHost = [this](int width, int height) {
    askedWidth_ = width;
    askedHeight_ = height;
    driver_.ResizeHost(width, height);
  };
  view_ = EditorView::Create(*plugin_.Controller(), resizeHost, error);
  if (!view_) return false;
  // The count is a position in the request list of this view's frame. Kept from an earlier view,
  // it would make TakeTranscript skip the new one's first requests.
  resizesReported_ = 0;
  const Steinberg::ViewRect size = view_->Size();
  // A view that reports an empty size leaves the window at its initial 200 by 100.
  if (size.getWidth() > 0 && size.getHeight() > 0) {
    driver_.ResizeHost(size.getWidth(), size.getHeight());
  }
  if (!view_->Attach(driver_.HostWindow(), contentScale, error)) {
    view_.reset();
    return false;
  }
  driver_.Pump(kOpenMilliseconds);
  if (const ParameterInfo* scale = plugin_.FindParameter(hosteditor::EditorDriver::kScaleParameter)) {
    // The id is copied so that the callback, which the driver keeps, does not depend on the
    // ParameterInfo pointer.
    const Steinberg::Vst::ParamID id = scale->id;
    driver_.TakeScaleReference([this, id](double* held) {
      *held = plugin_.NormalizedToPlain(id, plugin_.CurrentNormalized(id));
      return true;
    });
  }
  return true;
}

void EditorHost::Close() {
  if (!view_) return;
  view_.reset();
  driver_.Pump(0);
}

bool EditorHost::Apply(const hosteditor::EditorInput& input, std::string* error) {
  return driver_.Apply(input, error);
}

// Lines are grouped by source, not by time: resizes, then menus, then the driver's own. With three
// requests of which two were reported, only the third is added. Resize requests go away with the
// view, so they have to be taken before Close.
std::vector<std::string> EditorHost::TakeTranscript() {
  std::vector<std::string> lines;
  if (view_) {
    const std::vector<Steinberg::ViewRect>& requests = view_->Frame().Requests();
    for (; resizesReported_ < requests.size(); ++resizesReported_) {
      const Steinberg::ViewRect& r = requests[resizesReported_];
      lines.push_back("resize requested: " + std::to_string(r.getWidth()) + "x" +
                      std::to_string(r.getHeight()));
    }
  }
  const std::vector<ContextMenuRecord> menus = plugin_.Handler().ContextMenus();
  for (; menusReported_ < menus.size(); ++menusReported_) {
    lines.push_back(MenuLine(menus[menusReported_]));
  }
  for (std::string& line : driver_.TakeTranscript()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace vst3host::tool
