// The editor command: the plug-in's editor on a stand-in host window, driven by the input
// options, written to a PNG file.
#include <ostream>

#include "hosts/tool/Commands.h"
#include "hosts/tool/Session.h"

#if !defined(_WIN32)
#include "hosts/editor/EditorInput.h"
#include "hosts/tool/EditorHost.h"
#endif

namespace vst3host::tool {

#if defined(_WIN32)

int RunEditor(const CommandLine&, std::ostream&, std::ostream& err) {
  return Fail(err, "the editor command needs the stand-in window system of the Linux build");
}

#else

namespace {

constexpr double kSampleRate = 48000.0;
// After the input: the idle work and the last paint.
constexpr unsigned kSettleMilliseconds = 3 * hosteditor::EditorDriver::kTickMs;

bool ParseInputs(const CommandLine& line, std::vector<hosteditor::EditorInput>* inputs,
                 std::string* error) {
  for (const auto& [option, value] : line.editorInputs) {
    hosteditor::EditorInput input;
    bool ok = false;
    if (option == "--click") ok = hosteditor::ParseClick(value, &input, error);
    if (option == "--drag") ok = hosteditor::ParseDrag(value, &input, error);
    if (option == "--key") ok = hosteditor::ParseKey(value, &input, error);
    if (option == "--menu") ok = hosteditor::ParseMenuAnswer(value, &input, error);
    if (!ok) return false;
    inputs->push_back(input);
  }
  return true;
}

void PrintTranscript(EditorHost& host, std::ostream& out) {
  for (const std::string& line : host.TakeTranscript()) out << "  " << line << "\n";
}

}  // namespace

int RunEditor(const CommandLine& line, std::ostream& out, std::ostream& err) {
  std::vector<hosteditor::EditorInput> inputs;
  std::string error;
  if (!ParseInputs(line, &inputs, &error)) {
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
    EditorHost host(session.Plugin(), line.dpi);
    if (!host.Open(line.scale, &error)) {
      session.Stop();
      return Fail(err, error);
    }
    out << "Editor opened at scale " << line.scale << ", " << line.dpi << " dpi\n";
    PrintTranscript(host, out);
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
    if (code == kExitOk && !host.WritePng(line.files[0], &error)) code = Fail(err, error);
    if (code == kExitOk) out << "Wrote " << line.files[0] << "\n";
    host.Close();
  }
  session.Stop();
  return code;
}

#endif

}  // namespace vst3host::tool
