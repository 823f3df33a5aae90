// The demo: a generated signal rendered with a few tilt settings in each filter mode,
// with the latency the plug-in reports and the tilt measured from each output.
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "hosts/audio/DemoSignals.h"
#include "hosts/audio/TiltMeasurement.h"
#include "hosts/audio/WavFile.h"
#include "hosts/cli/SaveFile.h"
#include "hosts/tool/Commands.h"
#include "hosts/tool/Progress.h"
#include "hosts/tool/Session.h"

namespace vst3host::tool {

namespace {

constexpr const char* kDefaultFolder = "out/demo";
constexpr double kDefaultSampleRate = 48000.0;
// Left out of the measurement: the mix glides in from dry over 50 ms after the plug-in is
// created, and the zero-latency filters fade in over one second after a reset.
constexpr double kSettleSeconds = 1.0;

// Mode and quality are spliced into "Filter Mode=" and "Quality=" settings, so their spelling has
// to be one the plug-in's parameters accept.
struct DemoCase {
  const char* file;
  const char* mode;
  const char* quality;  // the FIR length; "ZD" has none
  // In percent of the parameter's range, not in dB: 75 gives -6 + 12 * 75 / 100 = +3 dB per
  // octave, 50 is flat and 25 gives -3.
  double slopePercent;
};

// "Slope" maps 0..100 % onto -6..+6 dB per octave.
double TiltOf(double slopePercent) { return -6.0 + 12.0 * slopePercent / 100.0; }

// The default quality first, then the longest filters, which follow the tilt down to
// the lowest band.
const DemoCase kCases[] = {
    {"lp_low_flat.wav", "LP", "Low", 50.0}, {"lp_low_up3.wav", "LP", "Low", 75.0},
    {"lp_max_up3.wav", "LP", "Max", 75.0},  {"lp_max_down3.wav", "LP", "Max", 25.0},
    {"np_max_up3.wav", "NP", "Max", 75.0},  {"np_max_down3.wav", "NP", "Max", 25.0},
    {"zd_up3.wav", "ZD", nullptr, 75.0},    {"zd_down3.wav", "ZD", nullptr, 25.0},
};

// Fixed decimals with the sign written even for a positive number, so Signed(3.0, 1) is "+3.0" and
// a flat tilt reads "+0.0".
std::string Signed(double value, int decimals) {
  std::ostringstream text;
  text << std::showpos << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

struct CaseResult {
  Steinberg::uint32 latency = 0;
  TiltMeasurement tilt;
};

// Each case opens its own session on the shared module, so no plug-in instance carries settings or
// filter tails into the next case. On false the message is in error. badArgument is written only
// when Open fails, so the caller sets it to false beforehand.
bool RenderCase(const CommandLine& line, const std::shared_ptr<PluginModule>& module, const DemoCase& demoCase,
                const AudioBuffer& input, const std::string& path, CaseResult* result, std::string* error,
                std::string* notice, bool* badArgument) {
  CommandLine caseLine = line;
  // Appended to a copy of the command line, after the user's own --set values. Session keeps the
  // last value given for a parameter, so the case wins over a user's Slope while the user's other
  // settings stay in force. A "ZD" case adds no Quality, so one given by the user remains.
  caseLine.sets.push_back("Filter Mode=" + std::string(demoCase.mode));
  if (demoCase.quality) caseLine.sets.push_back("Quality=" + std::string(demoCase.quality));
  caseLine.sets.push_back("Slope=" + std::to_string(demoCase.slopePercent));
  Session session;
  // As a project load, these values are in the plug-in's state before processing starts, instead
  // of arriving as parameter changes afterwards.
  if (!session.Open(caseLine, error, module, hostcli::SetValues::kAsProjectLoad)) {
    *badArgument = session.BadArgument();
    return false;
  }
  ProcessSettings settings;
  settings.sampleRate = input.sampleRate;
  settings.maxBlockSize = line.blockSize;
  settings.doublePrecision = line.doublePrecision;
  if (!session.Start(settings, input.ChannelCount(), error)) return false;
  AudioBuffer output;
  {
    // The inner block ends the progress line's life right after the render, which wipes it from
    // the terminal before the caller prints the result row.
    ProgressLine progress("rendering " + path);
    auto report = [&progress](int64_t done, int64_t total) { progress.Update(done, total); };
    if (!session.AudioEngine().Render(input, {}, &output, report, error)) return false;
  }
  // Read while the session is still started. The same number lines the output up with the input
  // for the measurement and goes into the table and latencies.txt.
  result->latency = session.Plugin().LatencySamples();
  session.Stop();
  // In frames: 1.0 s at 48000 Hz skips 48000 of them.
  const int64_t skip = static_cast<int64_t>(kSettleSeconds * input.sampleRate);
  result->tilt = MeasureTilt(input, output, result->latency, skip);
  // The file's sample type follows the processing precision, so a 64-bit render is not rounded to
  // 32 bits on its way to disk.
  const SampleFormat format = line.doublePrecision ? SampleFormat::kFloat64 : SampleFormat::kFloat32;
  return WriteWavFile(path, output, format, error, notice);
}

}  // namespace

// Stops at the first folder, module or render failure and leaves the files written up to then in
// place. The pictures at the end cannot change the exit code, since WriteEditorPictures reports
// its failures as text and returns kExitOk.
int RunDemo(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::filesystem::path folder = line.files.empty() ? kDefaultFolder : line.files[0];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the folder already exists.
  if (ec) return Fail(err, "cannot make the folder " + folder.string() + ": " + ec.message());

  std::string error;
  const std::string bundle = line.bundle.empty() ? DefaultBundlePath() : line.bundle;
  // Loaded once; every session below shares this module instead of loading the bundle again.
  std::shared_ptr<PluginModule> module = PluginModule::Load(bundle, &error);
  if (!module) return Fail(err, error);

  const AudioBuffer input = MakeDemoSignal(line.sampleRate.value_or(kDefaultSampleRate));
  const std::string inputPath = (folder / "input.wav").string();
  std::string notice;
  const auto tell = [&err, &notice] {
    if (!notice.empty()) err << "ombrel-vst3-host: " << notice << "\n";
  };
  if (!WriteWavFile(inputPath, input, SampleFormat::kFloat32, &error, &notice)) return Fail(err, error);
  tell();

  out << "Input: 3 s of stereo pink noise, then a 3 s sine sweep from 20 Hz up, at " << input.sampleRate
      << " Hz: " << inputPath << "\n";
  out << "Through " << bundle << " as host \"" << line.hostName << "\", " << (line.doublePrecision ? 64 : 32)
      << "-bit, blocks of " << line.blockSize << "\n";
  for (const std::string& set : line.sets) out << "  with " << set << " (the settings below come after it)\n";
  out << "Tilt measured from output over input in third octaves, 100 Hz to 10 kHz, aligned by the reported "
         "latency\n\n";
  // The widths 6, 9, 14, 16 and 16 are repeated in the rows below and have to change together with
  // them. A width applies to one insertion only, which is why a row joins a number and its unit
  // into one string first.
  out << std::left << std::setw(6) << "mode" << std::setw(9) << "quality" << std::setw(14) << "tilt set"
      << std::setw(16) << "latency" << std::setw(16) << "tilt measured"
      << "file\n";

  // Each output's settings and latency, for tools that compare other renders with these;
  // saved as every file once all are rendered.
  std::ostringstream latencies;
  for (const DemoCase& demoCase : kCases) {
    const std::string path = (folder / demoCase.file).string();
    CaseResult result;
    bool badArgument = false;
    if (!RenderCase(line, module, demoCase, input, path, &result, &error, &notice, &badArgument)) {
      err << "ombrel-vst3-host: " << error << "\n";
      // A --set value that the plug-in's parameters reject shows up only when the first case
      // opens, and it exits as a usage error instead of a failed render.
      return badArgument ? kExitUsage : kExitFailure;
    }
    tell();
    const std::string measured =
        result.tilt.valid ? Signed(result.tilt.slopeDbPerOctave, 2) + " dB/oct" : "not measurable";
    out << std::left << std::setw(6) << demoCase.mode << std::setw(9) << (demoCase.quality ? demoCase.quality : "-")
        << std::setw(14) << (Signed(TiltOf(demoCase.slopePercent), 1) + " dB/oct") << std::setw(16)
        << (std::to_string(result.latency) + " samples") << std::setw(16) << measured << path << "\n";
    // Five fields separated by spaces, with "-" holding the place of a missing quality so that the
    // count stays the same. The last one is the slope in percent, printed as 75, not as the tilt
    // in dB.
    latencies << demoCase.file << " " << result.latency << " " << demoCase.mode << " "
              << (demoCase.quality ? demoCase.quality : "-") << " " << demoCase.slopePercent << "\n";
  }
  const std::string text = latencies.str();
  if (!hostcli::SaveFile((folder / "latencies.txt").string(), text.data(), text.size(), &error, &notice)) {
    return Fail(err, error);
  }
  tell();
  out << "\nThe editor:\n";
  return WriteEditorPictures(line, module, folder.string(), out, err);
}

}  // namespace vst3host::tool
