/*
 * Runs the tool's commands: Run parses the arguments, answers a request for help and hands the
 * parsed line to one command. The commands here each open a Session of their own, which gives them
 * the hosted plug-in, and those that need processing go on to Start, any rendering, then Stop.
 * Results go to `out`, failures and notices to `err`, and the exit code tells bad arguments (2)
 * from a plug-in or file that failed (1).
 */
#include "hosts/tool/Commands.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

#include "hosts/audio/WavFile.h"
#include "hosts/cli/SaveFile.h"
#include "hosts/tool/Progress.h"
#include "hosts/tool/Session.h"

namespace vst3host::tool {

namespace {

// Used by save and latency when no --rate is given; render falls back on the input file's rate
// instead.
constexpr double kDefaultSampleRate = 48000.0;
constexpr double kLatencyRunSeconds = 0.1;
// How long info and latency let the plug-in's loop run before they first ask for the latency.
constexpr unsigned kIdleMilliseconds = 60;

// Two digits for each of the 16 bytes, in stored order. The mask matters where char is signed:
// without it a byte such as 0x9A would print as FFFFFF9A. The width is set anew for each byte
// because a stream drops it after one output.
std::string Hex(const Steinberg::TUID id) {
  std::ostringstream text;
  for (int i = 0; i < 16; ++i)
    text << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << (id[i] & 0xFF);
  return text.str();
}

// Small ids read best in decimal and large ones in hex: 65535 prints as 65535, 65536 as 0x10000.
std::string IdText(Steinberg::Vst::ParamID id) {
  std::ostringstream text;
  if (id >= 0x10000)
    text << "0x" << std::hex << std::uppercase << id;
  else
    text << id;
  return text.str();
}

std::string FlagsText(const ParameterInfo& p) {
  std::string text = p.CanAutomate() ? "automatable" : "not automatable";
  if (p.IsList()) text += ", list";
  if (p.IsBypass()) text += ", bypass";
  if (!p.IsSettable()) text += ", read-only";
  return text;
}

// Each entry is a set of flag bits, and only a latency change on its own gets words.
// kLatencyChanged is 8, so a restart that also carries the bit 4 prints as "flags 12".
std::string RestartsText(const std::vector<Steinberg::int32>& restarts) {
  if (restarts.empty()) return "none";
  std::string text;
  for (Steinberg::int32 flags : restarts) {
    if (!text.empty()) text += ", ";
    text += flags == Steinberg::Vst::kLatencyChanged ? "latency changed" : "flags " + std::to_string(flags);
  }
  return text;
}

// The rate is passed in because each command settles it in its own way, while block size and
// precision come straight from the line.
ProcessSettings SettingsFrom(const CommandLine& line, double sampleRate) {
  ProcessSettings settings;
  settings.sampleRate = sampleRate;
  settings.maxBlockSize = line.blockSize;
  settings.doublePrecision = line.doublePrecision;
  return settings;
}

void PrintParameters(HostedPlugin& plugin, std::ostream& out) {
  out << "Parameters (" << plugin.Parameters().size() << "):\n";
  // The widths here must match those of the rows below. They pad but do not cut, so a longer title
  // pushes the rest of its row to the right.
  out << "  " << std::left << std::setw(9) << "id" << std::setw(22) << "title" << std::setw(7) << "units"
      << std::setw(12) << "default" << std::setw(12) << "value"
      << "flags\n";
  for (const ParameterInfo& p : plugin.Parameters()) {
    out << "  " << std::left << std::setw(9) << IdText(p.id) << std::setw(22) << p.title << std::setw(7) << p.units
        << std::setw(12) << plugin.ValueText(p.id, p.defaultNormalized) << std::setw(12)
        << plugin.ValueText(p.id, plugin.CurrentNormalized(p.id)) << FlagsText(p) << "\n";
    if (p.IsList()) {
      std::string texts;
      for (const std::string& t : StepTexts(plugin, p)) texts += (texts.empty() ? "" : ", ") + t;
      out << "  " << std::setw(9) << ""
          << "values: " << texts << "\n";
    } else if (p.stepCount == 0) {
      // With no steps the parameter is continuous, and the texts at normalized 0 and 1 are the
      // ends of its range. A stepped parameter that is not a list gets neither line.
      out << "  " << std::setw(9) << ""
          << "range: " << plugin.ValueText(p.id, 0.0) << " to " << plugin.ValueText(p.id, 1.0) << "\n";
    }
  }
}

// Each point names a parameter a host automates, a value in its range and a time within the
// input; false with a message naming the first point that does not.
bool ResolvePoints(const CommandLine& line, HostedPlugin& plugin, double sampleRate, int64_t frames,
                   std::vector<AutomationPoint>* points, std::string* error) {
  for (const std::string& text : line.points) {
    hostcli::Point point;
    if (!hostcli::ReadPoint(text, &point, error)) return false;
    const ParameterInfo* parameter = nullptr;
    ResolvedValue resolved;
    std::string reason;
    // The order matters: ResolveValue needs the parameter that ResolveParameter has just found,
    // and is skipped when none was.
    if (!ResolveParameter(plugin, point.name, &parameter, &reason) ||
        !ResolveValue(plugin, *parameter, point.value, &resolved, &reason)) {
      *error = hostcli::PointMessage(text, reason);
      return false;
    }
    if (!parameter->CanAutomate()) {
      *error = hostcli::PointMessage(text, parameter->title + " cannot be automated; give it with --set");
      return false;
    }
    int64_t frame = 0;
    if (!hostcli::PointFrame(point, sampleRate, frames, &frame, error)) return false;
    // Points keep the order of the command line and carry the normalized value, not the plain one
    // the user typed.
    points->push_back(AutomationPoint{parameter->id, frame, resolved.normalized});
  }
  return true;
}

// The whole state is gathered in memory first, so a plug-in that fails to give it leaves the file
// untouched. `notice` is a message that can come with success, so callers print it and still
// return 0.
bool WriteState(HostedPlugin& plugin, const std::string& path, std::string* error, std::string* notice) {
  std::vector<char> bytes;
  if (!plugin.SaveState(&bytes, error)) return false;
  return hostcli::SaveFile(path, bytes.data(), bytes.size(), error, notice);
}

// The input file's blocks in, the output file's blocks out.
BlockStream FileStream(AudioFileReader& reader, WavFileWriter& writer) {
  // The callbacks hold references to the reader and the writer, so both must outlive the stream.
  // Neither passes on its first argument: Read and Write are given only a frame count, so the
  // blocks have to be asked for in order.
  BlockStream stream;
  stream.channels = reader.ChannelCount();
  stream.frames = reader.Frames();
  stream.read = [&reader](int64_t, int32_t frames, AudioBuffer& block, std::string* error) {
    return reader.Read(frames, [&block](int c, int64_t f, double value) { block.channels[c][f] = value; }, error);
  };
  stream.write = [&writer](int64_t, int32_t frames, const AudioBuffer& block, std::string* error) {
    return writer.Write(frames, [&block](int c, int64_t f) { return block.channels[c][f]; }, error);
  };
  return stream;
}

}  // namespace

int Fail(std::ostream& err, const std::string& message) {
  err << "ombrel-vst3-host: " << message << "\n";
  return kExitFailure;
}

int FailOpen(const Session& session, std::ostream& err, const std::string& message) {
  err << "ombrel-vst3-host: " << message << "\n";
  return session.BadArgument() ? kExitUsage : kExitFailure;
}

int RunInfo(const CommandLine& line, std::ostream& out, std::ostream& err) {
  Session session;
  std::string error;
  if (!session.Open(line, &error)) return FailOpen(session, err, error);
  HostedPlugin& plugin = session.Plugin();
  const FactoryInfo& factory = plugin.Factory();
  const ClassInfo& info = plugin.Class();
  out << "Module:   " << session.Module()->LibraryPath() << "\n";
  out << "Factory:  " << factory.vendor << " (" << factory.url << ", " << factory.email << "), flags " << factory.flags
      << "\n";
  out << "Class:    " << info.name << ", \"" << info.category << "\", \"" << info.subCategories << "\", version "
      << info.version << ", " << info.sdkVersion << "\n";
  out << "Vendor:   \"" << info.vendor << "\" in the class information, \"" << info.unicodeVendor
      << "\" in its Unicode form\n";
  out << "Class id: " << Hex(info.cid) << "\n";
  out << "Host:     \"" << plugin.HostName() << "\"\n";
  out << "Buses:    " << plugin.MainInputChannels() << " input channels, " << plugin.MainOutputChannels()
      << " output channels\n";
  // The plug-in reports its latency from its idle work.
  plugin.Loop().Wait(kIdleMilliseconds);
  out << "Latency:  " << plugin.LatencySamples() << " samples; tail " << plugin.TailSamples() << " samples\n";
  PrintParameters(plugin, out);
  return kExitOk;
}

// Reads the input and writes the output block by block: the output goes into its save's
// temporary file as it is made and takes the old file's place only once whole.
int RunRender(const CommandLine& line, std::ostream& out, std::ostream& err) {
  AudioFileReader input;
  std::string error;
  if (!input.Open(line.files[0], &error)) return Fail(err, error);
  // --rate relabels the samples instead of resampling them: 441000 frames last 10 s at 44100 Hz,
  // but 9.1875 s when processed and written at 48000 Hz.
  const double sampleRate = line.sampleRate ? *line.sampleRate : input.SampleRate();
  // Checked here as well because the rate may come from the input file and not from an option.
  if (!IsSupportedSampleRate(sampleRate)) {
    return Fail(err, hostcli::UnsupportedRateMessage(line.files[0], sampleRate));
  }
  Session session;
  // A render starts at every value given, as after a host's project load.
  if (!session.Open(line, &error, nullptr, hostcli::SetValues::kAsProjectLoad)) return FailOpen(session, err, error);
  std::vector<AutomationPoint> points;
  // Names and value texts can be resolved only against an open plug-in, yet this has to come
  // before the output is begun. A bad point counts as a bad argument, hence the usage code instead
  // of Fail.
  if (!ResolvePoints(line, session.Plugin(), sampleRate, input.Frames(), &points, &error)) {
    err << "ombrel-vst3-host: " << error << "\n";
    return kExitUsage;
  }
  if (!session.Start(SettingsFrom(line, sampleRate), input.ChannelCount(), &error)) return Fail(err, error);
  // The file keeps the precision of the processing, so a 64-bit render is not narrowed when
  // written.
  const SampleFormat format = line.doublePrecision ? SampleFormat::kFloat64 : SampleFormat::kFloat32;
  WavFileWriter output;
  if (!output.Begin(line.files[1], input.ChannelCount(), sampleRate, format, &error)) return Fail(err, error);
  {
    // The progress line lives only in this inner block, so it is gone before the results are
    // printed.
    ProgressLine progress("rendering " + line.files[1]);
    auto report = [&progress](int64_t done, int64_t total) { progress.Update(done, total); };
    if (!session.AudioEngine().Render(FileStream(input, output), points, report, &error)) {
      return Fail(err, error);
    }
  }
  // Read before Stop, while the plug-in is still set up as it was for the render.
  const Steinberg::uint32 latency = session.Plugin().LatencySamples();
  session.Stop();
  std::string notice;
  // Every failure above returns before this call, so the new file takes its place only after a
  // full render.
  if (!output.Commit(&error, &notice)) return Fail(err, error);
  if (!notice.empty()) err << "ombrel-vst3-host: " << notice << "\n";
  out << DescribeValues(session.Values());
  out << "Rendered " << input.Frames() << " frames, " << input.ChannelCount() << " channels at " << sampleRate
      << " Hz, " << (line.doublePrecision ? 64 : 32) << "-bit, blocks of " << line.blockSize << ", " << points.size()
      << " automation points\n";
  out << "Latency:  " << latency << " samples\n";
  out << "Wrote     " << line.files[1] << "\n";
  return kExitOk;
}

int RunSave(const CommandLine& line, std::ostream& out, std::ostream& err) {
  Session session;
  std::string error;
  if (!session.Open(line, &error)) return FailOpen(session, err, error);
  // Automatable values reach the plug-in only through processing.
  if (!session.Start(SettingsFrom(line, line.sampleRate.value_or(kDefaultSampleRate)), 2, &error)) {
    return Fail(err, error);
  }
  session.Stop();
  std::string notice;
  // Has to stay after Start: written earlier, the state would lack the automatable values given
  // with --set.
  if (!WriteState(session.Plugin(), line.files[0], &error, &notice)) return Fail(err, error);
  if (!notice.empty()) err << "ombrel-vst3-host: " << notice << "\n";
  out << DescribeValues(session.Values());
  out << "Saved the state to " << line.files[0] << "\n";
  return kExitOk;
}

int RunLoad(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // The file argument takes the place of --state below, and a --set would change the values that
  // this command is meant to show as saved.
  if (!line.sets.empty() || !line.stateFile.empty()) {
    err << "ombrel-vst3-host: load takes no --set or --state\n";
    return kExitUsage;
  }
  // `line` is const, so a copy carries the file as its stateFile and Session::Open loads it just
  // as it does for --state.
  CommandLine loading = line;
  loading.stateFile = line.files[0];
  Session session;
  std::string error;
  if (!session.Open(loading, &error)) return FailOpen(session, err, error);
  out << "Loaded the state from " << line.files[0] << "\n";
  for (const ParameterInfo& p : session.Plugin().Parameters()) {
    out << "  " << p.title << " = " << session.Plugin().ValueText(p.id, session.Plugin().CurrentNormalized(p.id))
        << (p.units.empty() ? "" : " " + p.units) << "\n";
  }
  return kExitOk;
}

int RunLatency(const CommandLine& line, std::ostream& out, std::ostream& err) {
  Session session;
  std::string error;
  if (!session.Open(line, &error)) return FailOpen(session, err, error);
  // The same wait as in RunInfo, so that `before` is a latency the plug-in has had time to report.
  session.Plugin().Loop().Wait(kIdleMilliseconds);
  const Steinberg::uint32 before = session.Plugin().LatencySamples();
  const ProcessSettings settings = SettingsFrom(line, line.sampleRate.value_or(kDefaultSampleRate));
  // There is no input file to take a channel count from, so two channels are asked for.
  if (!session.Start(settings, 2, &error)) return Fail(err, error);
  // A tenth of a second, 4800 frames at 48000 Hz, is processed so that the second reading comes
  // after the settings have gone through the plug-in.
  const int64_t frames = static_cast<int64_t>(kLatencyRunSeconds * settings.sampleRate);
  if (!session.AudioEngine().RenderSilence(frames, &error)) return Fail(err, error);
  const Steinberg::uint32 latency = session.Plugin().LatencySamples();
  session.Stop();
  out << DescribeValues(session.Values());
  // Multiplying by 1000.0 first keeps the division in floating point: 480 samples at 48000 Hz
  // print as 10.00 ms. The second setprecision drops the decimals again for the rate.
  out << "Latency:  " << latency << " samples (" << std::fixed << std::setprecision(2)
      << 1000.0 * latency / settings.sampleRate << " ms at " << std::setprecision(0) << settings.sampleRate << " Hz); "
      << before << " before the settings\n";
  out << "Restarts: " << RestartsText(session.Plugin().Handler().Restarts()) << "\n";
  return kExitOk;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, &line, &error)) {
    err << "ombrel-vst3-host: " << error << "\n\n" << UsageText();
    return kExitUsage;
  }
  // Answered before any command runs, so help works without a plug-in bundle.
  if (line.help) {
    out << UsageText();
    return kExitOk;
  }
  if (line.command == "info") return RunInfo(line, out, err);
  if (line.command == "render") return RunRender(line, out, err);
  if (line.command == "save") return RunSave(line, out, err);
  if (line.command == "load") return RunLoad(line, out, err);
  if (line.command == "latency") return RunLatency(line, out, err);
  if (line.command == "editor") return RunEditor(line, out, err);
  // Syntax lists seven commands and six are tested above, which leaves demo. A command added there
  // without a test here would run the demo.
  return RunDemo(line, out, err);
}

}  // namespace vst3host::tool
