// The editor command: the plug-in's editor on a stand-in host window, driven by the input
// options, written to a PNG file.
#include <ostream>

#include "hosts/tool/Commands.h"
#include "hosts/tool/Session.h"

#include "hosts/editor/EditorInput.h"
#include "hosts/tool/EditorHost.h"

namespace vst3host::tool {


namespace {

constexpr double kSampleRate = 48000.0;
// After the input: the idle work and the last paint.
constexpr unsigned kSettleMilliseconds = 3 * hosteditor::EditorDriver::kTickMs;

// A setting is a value for "Filter Mode"; WritePicture adds Slope=75 along with it.
struct EditorPicture {
  const char* file;
  const char* setting;  // null: the defaults
  float scale;
};

const EditorPicture kPictures[] = {
    {"editor_default_1x.png", nullptr, 1.f},
    {"editor_default_2x.png", nullptr, 2.f},
    {"editor_np_up3_1x.png", "NP", 1.f},
    {"editor_np_up3_2x.png", "NP", 2.f},
};

// One picture of the editor of a fresh plug-in; false with a message.
bool WritePicture(const CommandLine& line, const std::shared_ptr<PluginModule>& module,
                  const EditorPicture& picture, const std::string& path, std::string* error,
                  std::string* notice) {
  // Works on a copy, so the settings added for one picture do not reach the next. They come after
  // the user's own --set values and therefore replace those for the same parameters.
  CommandLine pictureLine = line;
  if (picture.setting) {
    pictureLine.sets.push_back("Filter Mode=" + std::string(picture.setting));
    pictureLine.sets.push_back("Slope=75");
  }
  Session session;
  // Without the project-load argument, values a host can automate are not applied here. Start
  // sends them as parameter changes, so it has to come before the editor is opened for the picture
  // to show them.
  if (!session.Open(pictureLine, error, module)) return false;
  ProcessSettings settings;
  settings.sampleRate = line.sampleRate.value_or(kSampleRate);
  settings.maxBlockSize = line.blockSize;
  settings.processMode = Steinberg::Vst::kRealtime;
  if (!session.Start(settings, 2, error)) return false;
  bool ok = false;
  {
    // The host keeps a reference to the session's plug-in and uses it again in its destructor, so
    // it lives in a block that ends before the session does. The window's DPI is derived from the
    // picture's scale.
    EditorHost host(session.Plugin(), hostcli::ScaleDpi(picture.scale), hosteditor::EditorDriver::Clock::kEditor);
    ok = host.Open(picture.scale, error);
    if (ok) {
      host.Pump(kSettleMilliseconds);
      ok = host.WritePng(path, error, notice);
    }
    // Also reached when Open failed; with no view there is nothing to close.
    host.Close();
  }
  session.Stop();
  return ok;
}

// The transcript yields only lines not handed out before, so printing it after each input puts the
// plug-in's requests under the input that led to them.
void PrintTranscript(EditorHost& host, std::ostream& out) {
  for (const std::string& line : host.TakeTranscript()) out << "  " << line << "\n";
}

}  // namespace

int RunEditor(const CommandLine& line, std::ostream& out, std::ostream& err) {
  std::vector<hosteditor::EditorInput> inputs;
  std::string error;
  // Parsed before the plug-in is loaded, so a mistyped input ends with the usage code at once.
  if (!hosteditor::ParseInputs(line.editorInputs, &inputs, &error)) {
    err << "ombrel-vst3-host: " << error << "\n";
    return kExitUsage;
  }
  Session session;
  if (!session.Open(line, &error)) return FailOpen(session, err, error);
  ProcessSettings settings;
  settings.sampleRate = line.sampleRate.value_or(kSampleRate);
  settings.maxBlockSize = line.blockSize;
  settings.processMode = Steinberg::Vst::kRealtime;
  if (!session.Start(settings, 2, &error)) return Fail(err, error);
  out << DescribeValues(session.Values());
  int code = kExitOk;
  {
    // The parser gave the host window's DPI: the one given, else the scale's.
    EditorHost host(session.Plugin(), line.dpi, hosteditor::EditorDriver::Clock::kEditor);
    if (!host.Open(line.scale, &error)) {
      session.Stop();
      return Fail(err, error);
    }
    out << "Editor opened at scale " << line.scale << ", " << line.dpi << " dpi\n";
    PrintTranscript(host, out);
    // A failed input ends the loop but not the command: the window is still pumped, the remaining
    // transcript printed and the editor closed in order.
    for (const hosteditor::EditorInput& input : inputs) {
      out << hosteditor::DescribeInput(input) << "\n";
      if (!host.Apply(input, &error)) {
        code = Fail(err, error);
        break;
      }
      PrintTranscript(host, out);
    }
    host.Pump(kSettleMilliseconds);
    PrintTranscript(host, out);
    std::string notice;
    // Skipped after a failed input, so no picture shows a half-played sequence and the first
    // failure's code is kept.
    if (code == kExitOk && !host.WritePng(line.files[0], &error, &notice)) code = Fail(err, error);
    // Printed apart from the error, as a write that succeeded can leave a notice too.
    if (!notice.empty()) err << "ombrel-vst3-host: " << notice << "\n";
    if (code == kExitOk) out << "Wrote " << line.files[0] << "\n";
    // The view is released while the plug-in is still started; Stop follows once the host is gone.
    host.Close();
  }
  session.Stop();
  return code;
}

// Every picture gets a fresh plug-in from the shared module. A failure becomes a line in the
// output and the loop goes on, so the result is kExitOk even when no picture was written.
int WriteEditorPictures(const CommandLine& line, const std::shared_ptr<PluginModule>& module,
                        const std::string& folder, std::ostream& out, std::ostream& err) {
  for (const EditorPicture& picture : kPictures) {
    const std::string path = folder + "/" + picture.file;
    // Declared inside the loop so that one picture's message cannot show up under the next.
    std::string error;
    std::string notice;
    const bool written = WritePicture(line, module, picture, path, &error, &notice);
    if (!notice.empty()) err << "ombrel-vst3-host: " << notice << "\n";
    if (!written) {
      // A plug-in without an editor still has its audio demo.
      out << "  " << picture.file << ": not written (" << error << ")\n";
      continue;
    }
    out << "  " << (picture.setting ? "Filter Mode=NP, Slope=75" : "default settings") << ", scale "
        << picture.scale << ": " << path << "\n";
  }
  return kExitOk;
}

}  // namespace vst3host::tool
