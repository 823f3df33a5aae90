// The commands that drive one instance of the effect: info, render, save, load, latency,
// and the editor through the effect's GUI.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>

#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "hosts/aax/Module.h"
#include "hosts/aax/tool/Commands.h"
#include "hosts/audio/WavFile.h"
#include "hosts/cli/ReadStateFile.h"
#include "hosts/cli/SaveFile.h"
#include "hosts/editor/EditorDriver.h"
#include "hosts/editor/EditorInput.h"

namespace aaxhost {

namespace {

constexpr int kExitDone = 0;
// As the VST3 tool's: 1 a failure, 2 bad arguments.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnbalanced = 3;
constexpr int kDefaultBlock = 512;
constexpr double kDefaultSampleRate = 48000.0;
constexpr double kValueTolerance = 1e-9;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A number as the effect shows one ("100.00%", "-24.00dB"): its value, the digits after its
// point and the unit after it.
struct ShownNumber {
  double value = 0.0;
  int decimals = 0;
  std::string unit;
};

bool ReadShownNumber(const std::string& text, ShownNumber* out) {
  const std::string t = Trim(text);
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;
  const auto parsed = std::from_chars(begin, end, out->value);
  if (parsed.ec != std::errc()) return false;
  const std::string number(begin, parsed.ptr);
  const size_t point = number.find('.');
  out->decimals = 0;
  if (point != std::string::npos) {
    size_t digit = point + 1;
    while (digit < number.size() && std::isdigit(static_cast<unsigned char>(number[digit]))) ++digit;
    out->decimals = static_cast<int>(digit - point - 1);
  }
  out->unit = Trim(std::string(parsed.ptr, end));
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The rate an instance made without an input file runs at.
double ProcessingRate(const CommandOptions& options) { return options.sampleRate.value_or(kDefaultSampleRate); }

// One effect instance with the host around it, from start-up to shutdown.
class Session {
 public:
  Session(const CommandOptions& options, std::ostream& errors) : mOptions(options), mErrors(errors) {}
  ~Session() { Close(); }

  // The instance runs at the rate given (its host's processing rate); the --set values
  // reach it as `setValues` says.
  bool Open(int channels, double sampleRate, hostcli::SetValues setValues = hostcli::SetValues::kAsHostChanges) {
    mSetValues = setValues;
    for (const std::string& rule : mOptions.script) {
      if (!mHost.World().script.Add(rule)) return BadArgument("not a script rule: " + rule);
    }
    std::string error;
    if (!mModule.Load(mOptions.bundle, error)) return Fail(error);
    if (mModule.Entries().startup(mHost.Root()) != 0) return Fail("ACFStartup failed");
    // From here on the module is shut down again, whatever fails.
    mStarted = true;
    bool definition = false;
    const Result registered = mHost.Register(mModule, definition);
    if (registered != 0) return Fail("ACFRegisterPlugin answered " + ResultText(registered));
    mInstance = std::make_unique<EffectInstance>(mHost, channels);
    mInstance->SetSampleRate(static_cast<float>(sampleRate));
    if (!mInstance->Create(error)) return Fail(error);
    const Result initialized = mInstance->Initialize();
    if (initialized != 0) return Fail("Initialize answered " + ResultText(initialized));
    return RestoreState() && ApplySettings();
  }

  // Tears the instance down as a host does and shuts the module down when it was started;
  // false when something stayed alive or a host reference is left.
  bool Close() {
    if (!mStarted) return mBalanced;
    mStarted = false;
    mInstance.reset();
    const int live = mModule.Entries().canUnloadNow(nullptr);
    mModule.Entries().shutdown(nullptr);
    mUnbalanced = mHost.FinishAndCheckBalance();
    mBalanced = live == 0 && mUnbalanced.empty();
    mLiveAfterRelease = live;
    mShutDown = true;
    return mBalanced;
  }

  EffectInstance& Effect() { return *mInstance; }
  // Whether the module was started and shut down again.
  bool ShutDown() const { return mShutDown; }
  int LiveAfterRelease() const { return mLiveAfterRelease; }
  const std::vector<std::string>& Unbalanced() const { return mUnbalanced; }
  bool Fail(const std::string& message) {
    mErrors << "ombrel-aax-host: " << message << "\n";
    return false;
  }
  // The exit code of an Open that failed: bad arguments (a script rule, a --set value) or a
  // failure of the module, the effect or a file.
  int OpenFailure() const { return mBadArgument ? kExitUsage : kExitFailed; }

  // The parameter's identifier and the normalized value of a value as a person gives it:
  // a number within the parameter's range (with or without the unit the effect shows), or
  // one of its value texts (in any letter case); false with the reason otherwise. The plain
  // value goes to `plain` when asked for: the number, or the position of the value text in
  // a list (not a number: NaN).
  bool Resolve(const std::string& name, const std::string& value, std::string& id, double& normalized,
               std::string& reason, double* plain = nullptr) {
    id = mInstance->FindParameter(name);
    if (id.empty()) {
      reason = "no parameter " + Quoted(name);
      return false;
    }
    std::string text = value;
    double shownPlain = 0.0;
    if (!CheckValue(name, id, text, shownPlain, reason)) return false;
    if (plain) *plain = shownPlain;
    HostString valueText(text);
    if (mInstance->Face().ParameterTextToValue(id.c_str(), &normalized, &valueText) != 0) {
      reason = "the effect takes no value " + Quoted(value) + " for " + name;
      return false;
    }
    return true;
  }

 private:
  bool BadArgument(const std::string& message) {
    mBadArgument = true;
    return Fail(message);
  }

  // A list takes one of its value texts (in any letter case) or its step, a whole number
  // from 0; a number is always read as a step, as the VST3 tool reads it. The value becomes
  // the effect's own text of it.
  bool CheckListValue(const std::string& name, const std::string& id, int32_t steps, std::string& text,
                      double& plain, std::string& reason) {
    std::vector<std::string> shown;
    for (int32_t k = 0; k < steps; ++k) shown.push_back(mInstance->ValueText(id, static_cast<double>(k) / (steps - 1)));
    int step = 0;
    if (hostcli::ReadListStep(text, steps, &step)) {
      text = shown[static_cast<size_t>(step)];
      plain = step;
      return true;
    }
    double number = 0.0;
    const bool isNumber = hostcli::ParseNumber(text, &number);
    std::string choices;
    for (size_t k = 0; k < shown.size(); ++k) {
      if (!isNumber && Lower(shown[k]) == Lower(Trim(text))) {
        text = shown[k];
        plain = static_cast<double>(k);
        return true;
      }
      choices += (k ? ", " : "") + Quoted(shown[k]);
    }
    reason = name + " takes one of " + choices;
    if (isNumber) reason += " or a step from 0 to " + std::to_string(steps - 1);
    reason += ", not " + Quoted(text);
    return false;
  }

  // Refuses what lies outside the parameter's range as the effect shows it; a value text is
  // replaced by the effect's own spelling of it.
  bool CheckValue(const std::string& name, const std::string& id, std::string& text, double& plain,
                  std::string& reason) {
    int32_t type = -1;
    int32_t steps = 0;
    mInstance->Face().GetParameterType(id.c_str(), &type);
    mInstance->Face().GetParameterStepCount(id.c_str(), &steps);
    if (type == kDiscrete && steps > 1 && steps <= kLargestList) {
      return CheckListValue(name, id, steps, text, plain, reason);
    }
    ShownNumber given;
    const bool readable = ReadShownNumber(text, &given);
    plain = readable ? given.value : std::nan("");
    ShownNumber low;
    ShownNumber high;
    const std::string lowText = mInstance->ValueText(id, 0.0);
    const std::string highText = mInstance->ValueText(id, 1.0);
    if (type != kContinuous || !ReadShownNumber(lowText, &low) || !ReadShownNumber(highText, &high)) return true;
    const bool number = readable && (given.unit.empty() || Lower(given.unit) == Lower(low.unit));
    // The ends are known as the effect shows them: to their last digit shown.
    const double tolerance = 0.5 * std::pow(10.0, -std::max(low.decimals, high.decimals));
    if (!number || !std::isfinite(given.value) ||
        given.value < std::min(low.value, high.value) - tolerance ||
        given.value > std::max(low.value, high.value) + tolerance) {
      reason = name + " takes values from " + lowText + " to " + highText + ", not " + Quoted(text);
      return false;
    }
    return true;
  }

  bool RestoreState() {
    if (mOptions.stateFile.empty()) return true;
    std::vector<uint8_t> chunk;
    std::string error;
    if (!hostcli::ReadStateFile(mOptions.stateFile, &chunk, &error)) return Fail(error);
    const Result result = mInstance->LoadChunk(chunk);
    if (result != 0) return Fail("the effect refused the state " + mOptions.stateFile + ": " + ResultText(result));
    return true;
  }

  // Automatable values are applied as a host applies automation; the others reach the
  // effect as a restored project does: rewritten in its state chunk, which is loaded back
  // (the effect takes them from no host change). As a project load, every value but the
  // host's bypass (no value of the chunk) goes through the chunk. A parameter given twice
  // takes its last value.
  bool ApplySettings() {
    std::vector<hoststate::StateValue> throughState;
    std::vector<std::pair<std::string, double>> expected;  // identifier, normalized value
    HostString bypass;
    mInstance->Face().GetBypassParameterId(&bypass);
    const bool projectLoad = mSetValues == hostcli::SetValues::kAsProjectLoad;
    for (const std::string& text : mOptions.sets) {
      std::string name;
      std::string value;
      if (!hostcli::SplitSetting(text, &name, &value)) {
        return BadArgument("--set takes NAME=VALUE, not " + Quoted(text));
      }
      std::string id;
      double normalized = 0.0;
      double plain = 0.0;
      std::string reason;
      if (!Resolve(name, value, id, normalized, reason, &plain)) return BadArgument(reason);
      bool automatable = false;
      mInstance->Face().IsParameterAutomatable(id.c_str(), &automatable);
      const bool inChunk = id != bypass.Text() && std::isfinite(plain);
      if (automatable && !(projectLoad && inChunk)) {
        mInstance->Automate(id, normalized);
        continue;
      }
      if (!std::isfinite(plain)) return BadArgument(name + " takes no value " + Quoted(value) + " in a state");
      expected.erase(std::remove_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == id; }),
                     expected.end());
      expected.emplace_back(id, normalized);
      throughState.push_back(hoststate::StateValue{NameOf(id), plain});
    }
    if (throughState.empty()) return true;
    std::string error;
    if (!mInstance->SetThroughState(throughState, error)) return Fail(error);
    for (const auto& [id, normalized] : expected) {
      double held = -1.0;
      mInstance->Face().GetParameterValue(id.c_str(), &held);
      if (std::fabs(held - normalized) > kValueTolerance) {
        return Fail("the effect did not take " + NameOf(id) + " = " + mInstance->ValueText(id, normalized) +
                    " from its state");
      }
    }
    return true;
  }

  std::string NameOf(const std::string& id) {
    for (const HostParameter& parameter : mInstance->Parameters()) {
      if (parameter.id == id) return parameter.name;
    }
    return id;
  }

  static constexpr int32_t kDiscrete = 0;
  static constexpr int32_t kContinuous = 1;
  static constexpr int32_t kLargestList = 16;  // longer stepped parameters are numbers

  const CommandOptions& mOptions;
  std::ostream& mErrors;
  Module mModule;
  Host mHost;
  std::unique_ptr<EffectInstance> mInstance;
  std::vector<std::string> mUnbalanced;
  hostcli::SetValues mSetValues = hostcli::SetValues::kAsHostChanges;
  bool mStarted = false;
  bool mBadArgument = false;
  bool mShutDown = false;
  bool mBalanced = false;
  int mLiveAfterRelease = -1;
};

// Shuts the session down and prints what the teardown left (when the module was started);
// the exit code: `result`, or unbalanced references after a command that succeeded.
int Finish(Session& session, std::ostream& out, int result) {
  const bool balanced = session.Close();
  if (!session.ShutDown()) return result;
  out << "teardown: live objects " << session.LiveAfterRelease() << ", host references "
      << (session.Unbalanced().empty() ? "balanced" : "unbalanced") << "\n";
  for (const std::string& line : session.Unbalanced()) out << "  " << line << "\n";
  return result != kExitDone ? result : (balanced ? kExitDone : kExitUnbalanced);
}

std::string TypeText(int32_t type) { return type == 0 ? "discrete" : type == 1 ? "continuous" : "?"; }

void PrintParameters(EffectInstance& effect, std::ostream& out) {
  HostString bypass;
  effect.Face().GetBypassParameterId(&bypass);
  out << "bypass parameter: \"" << bypass.Text() << "\"\n";
  const std::vector<HostParameter> parameters = effect.Parameters();
  out << "parameters (" << parameters.size() << "):\n";
  out << "  " << std::left << std::setw(5) << "pos" << std::setw(16) << "id" << std::setw(22) << "name"
      << std::setw(12) << "type" << std::setw(7) << "steps" << std::setw(8) << "auto" << std::setw(14)
      << "default" << "value\n";
  for (size_t i = 0; i < parameters.size(); ++i) {
    const HostParameter& p = parameters[i];
    double value = 0.0;
    effect.Face().GetParameterValue(p.id.c_str(), &value);
    out << "  " << std::left << std::setw(5) << i << std::setw(16) << p.id << std::setw(22) << p.name
        << std::setw(12) << TypeText(p.type) << std::setw(7) << p.steps << std::setw(8)
        << (p.automatable ? "yes" : "no") << std::setw(14) << p.defaultText << effect.ValueText(p.id, value)
        << "\n";
    if (p.type == 0 && p.steps > 1 && p.steps <= 16) {
      std::string texts;
      for (int32_t k = 0; k < p.steps; ++k) {
        texts += (k ? ", " : "") + effect.ValueText(p.id, static_cast<double>(k) / (p.steps - 1));
      }
      out << "       values: " << texts << "\n";
    }
  }
}

void PrintLatency(EffectInstance& effect, std::ostream& out) {
  out << "latency: declared " << effect.DeclaredLatency() << ", reported " << effect.ReportedLatency()
      << " samples\n";
}

struct AutomationPoint {
  std::string id;
  int64_t frame;
  double normalized;
};

// Each point names a parameter a host automates, a value in its range and a time within the
// input; false with a message naming the first point that does not. The points in time order.
bool ResolvePoints(Session& session, const CommandOptions& options, double sampleRate, int64_t frames,
                   std::vector<AutomationPoint>& points) {
  for (const std::string& text : options.points) {
    hostcli::Point given;
    std::string error;
    if (!hostcli::ReadPoint(text, &given, &error)) return session.Fail(error);
    AutomationPoint point;
    if (!session.Resolve(given.name, given.value, point.id, point.normalized, error)) {
      return session.Fail(hostcli::PointMessage(text, error));
    }
    bool automatable = false;
    session.Effect().Face().IsParameterAutomatable(point.id.c_str(), &automatable);
    if (!automatable) {
      return session.Fail(hostcli::PointMessage(text, given.name + " cannot be automated; give it with --set"));
    }
    if (!hostcli::PointFrame(given, sampleRate, frames, &point.frame, &error)) return session.Fail(error);
    points.push_back(point);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const AutomationPoint& a, const AutomationPoint& b) { return a.frame < b.frame; });
  return true;
}

}  // namespace

int RunInfoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Session session(options, errors);
  if (!session.Open(options.channels, ProcessingRate(options))) return Finish(session, out, session.OpenFailure());
  EffectInstance& effect = session.Effect();
  PrintParameters(effect, out);
  int32_t chunks = 0;
  effect.Face().GetChunkCount(&chunks);
  out << "state chunks: " << chunks << ", id " << HexText(effect.ChunkId()) << "\n";
  PrintLatency(effect, out);
  return Finish(session, out, kExitDone);
}

int RunRenderCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  if (options.files.size() != 2) {
    errors << "ombrel-aax-host: render takes IN.wav OUT.wav\n";
    return kExitUsage;
  }
  vst3host::AudioFileReader input;
  std::string error;
  if (!input.Open(options.files[0], &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return kExitFailed;
  }
  // The file is processed at its own rate, or at the one given; it is not resampled.
  const double sampleRate = options.sampleRate ? *options.sampleRate : input.SampleRate();
  if (!hostcli::IsSupportedSampleRate(sampleRate)) {
    errors << "ombrel-aax-host: " << hostcli::UnsupportedRateMessage(options.files[0], sampleRate) << "\n";
    return kExitFailed;
  }
  Session session(options, errors);
  // A render starts at every value given, as after a host's project load.
  if (!session.Open(input.ChannelCount(), sampleRate, hostcli::SetValues::kAsProjectLoad)) {
    return Finish(session, out, session.OpenFailure());
  }
  EffectInstance& effect = session.Effect();
  std::vector<AutomationPoint> points;
  if (!ResolvePoints(session, options, sampleRate, input.Frames(), points)) {
    return Finish(session, out, kExitUsage);
  }
  // The output goes into its save's temporary file block by block, in place once whole.
  vst3host::WavFileWriter output;
  if (!output.Begin(options.files[1], effect.Channels(), sampleRate, vst3host::SampleFormat::kFloat32, &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return Finish(session, out, kExitFailed);
  }
  size_t next = 0;
  const int block = options.blockSize > 0 ? options.blockSize : kDefaultBlock;
  const auto read = [&](int64_t, int32_t frames, float* const* inputs) {
    const int channels = effect.Channels();
    const auto store = [&](int c, int64_t f, double value) {
      if (c < channels) inputs[c][f] = static_cast<float>(value);
    };
    return input.Read(frames, store, &error);
  };
  const auto write = [&](int64_t, int32_t frames, const float* const* outputs) {
    // Nothing of the blocks done is kept: the render holds one block, whatever its length.
    effect.ForgetRecords();
    return output.Write(frames, [&](int c, int64_t f) { return static_cast<double>(outputs[c][f]); }, &error);
  };
  const bool rendered = effect.RenderBlocks(input.Frames(), block, read, write, [&](int64_t frame) {
    for (; next < points.size() && points[next].frame < frame + block; ++next) {
      effect.Automate(points[next].id, points[next].normalized);
    }
  });
  std::string notice;
  if (!rendered || !output.Commit(&error, &notice)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return Finish(session, out, kExitFailed);
  }
  if (!notice.empty()) errors << "ombrel-aax-host: " << notice << "\n";
  out << "rendered " << input.Frames() << " frames of " << input.ChannelCount() << " channels at "
      << sampleRate << " Hz in " << effect.RenderCount() << " blocks of " << block << " with "
      << points.size() << " automation points\n";
  PrintLatency(effect, out);
  return Finish(session, out, kExitDone);
}

int RunSaveCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  if (options.files.size() != 1) {
    errors << "ombrel-aax-host: save takes STATE.bin\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(options.channels, ProcessingRate(options))) return Finish(session, out, session.OpenFailure());
  std::vector<uint8_t> chunk;
  std::string error;
  if (session.Effect().SaveChunk(chunk, error) != 0) {
    session.Fail(error);
    return Finish(session, out, kExitFailed);
  }
  std::string notice;
  if (!hostcli::SaveFile(options.files[0], chunk.data(), chunk.size(), &error, &notice)) {
    session.Fail(error);
    return Finish(session, out, kExitFailed);
  }
  if (!notice.empty()) errors << "ombrel-aax-host: " << notice << "\n";
  out << "saved " << chunk.size() << " bytes of chunk " << HexText(session.Effect().ChunkId()) << " to "
      << options.files[0] << "\n";
  return Finish(session, out, kExitDone);
}

int RunLoadCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  if (options.files.size() != 1) {
    errors << "ombrel-aax-host: load takes STATE.bin\n";
    return kExitUsage;
  }
  std::vector<uint8_t> chunk;
  std::string error;
  if (!hostcli::ReadStateFile(options.files[0], &chunk, &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return kExitFailed;
  }
  Session session(options, errors);
  if (!session.Open(options.channels, ProcessingRate(options))) return Finish(session, out, session.OpenFailure());
  EffectInstance& effect = session.Effect();
  const Result result = effect.LoadChunk(chunk);
  out << "SetChunk: " << ResultText(result) << ", " << effect.LastRequestsApplied()
      << " value requests applied\n";
  if (result != 0) {
    errors << "ombrel-aax-host: the effect refused the state " << options.files[0] << ": " << ResultText(result)
           << "\n";
  }
  bool equal = false;
  effect.CompareChunk(chunk, equal);
  out << "CompareChunk: " << (equal ? "equal" : "different") << "\n";
  std::vector<uint8_t> again;
  effect.SaveChunk(again, error);
  out << "saved again: " << (again == chunk ? "identical" : "different") << "\n";
  PrintParameters(effect, out);
  return Finish(session, out, result == 0 ? kExitDone : kExitFailed);
}

int RunLatencyCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Session session(options, errors);
  if (!session.Open(options.channels, ProcessingRate(options))) return Finish(session, out, session.OpenFailure());
  EffectInstance& effect = session.Effect();
  const int block = options.blockSize > 0 ? options.blockSize : kDefaultBlock;
  std::vector<std::vector<float>> silence(static_cast<size_t>(effect.Channels()),
                                          std::vector<float>(static_cast<size_t>(block) * 4, 0.0f));
  std::vector<std::vector<float>> output;
  effect.Render(silence, output, block);
  PrintLatency(effect, out);
  (void)kValueTolerance;
  return Finish(session, out, kExitDone);
}

namespace {

// After opening and after the input: the first paint and the idle work.
constexpr unsigned kSettleMilliseconds = 3 * hosteditor::EditorDriver::kTickMs;

// The editor in a view container of the host's: the GUI made, initialised and attached,
// the host window sized as the GUI answers; detached, uninitialised and released again.
class EditorSession {
 public:
  EditorSession(EffectInstance& effect, int dpi)
      : mEffect(effect),
        mDriver(kInitialWidth, kInitialHeight, dpi, hosteditor::EditorDriver::Clock::kEditor),
        mGui(effect) {}
  ~EditorSession() { Close(); }

  bool Open(std::string& error, std::ostream& out) {
    if (!mGui.Create(error)) return false;
    const Result initialized = mGui.Initialize();
    if (initialized != 0) {
      error = "the GUI's Initialize answered " + ResultText(initialized);
      return false;
    }
    mContainer = &mGui.MakeContainer(mDriver.HostWindow());
    FollowTheEditor();
    const Result attached = mGui.Attach(mContainer);
    if (attached != 0) {
      error = "AttachViewContainer answered " + ResultText(attached);
      return false;
    }
    GuiPoint size{0.f, 0.f};
    const Result sized = mGui.ViewSize(size);
    out << "GetViewSize: " << ResultText(sized) << ", " << size.horizontal << " x " << size.vertical << "\n";
    if (sized == 0 && size.horizontal > 0.f && size.vertical > 0.f) {
      mDriver.ResizeHost(static_cast<int>(size.horizontal), static_cast<int>(size.vertical));
    }
    mDriver.Pump(kSettleMilliseconds);
    if (!mDriver.EditorWindow()) {
      error = "the effect opened no editor in the host's window";
      return false;
    }
    const std::string scale = mEffect.FindParameter(hosteditor::EditorDriver::kScaleParameter);
    double lowest = 0.0;
    double highest = 0.0;
    if (!scale.empty() && ShownNumber(scale, 0.0, lowest) && ShownNumber(scale, 1.0, highest)) {
      // The scale the plug-in asked the host for last (the host applies none of its requests
      // here), else the parameter's value; normalized in full, on its linear range.
      mDriver.TakeScaleReference([this, scale, lowest, highest](double* held) {
        double normalized = 0.0;
        if (mEffect.Face().GetParameterValue(scale.c_str(), &normalized) != 0) return false;
        const std::vector<std::pair<std::string, double>>& asked = mEffect.Automation().requests;
        for (auto request = asked.rbegin(); request != asked.rend(); ++request) {
          if (request->first != scale) continue;
          normalized = request->second;
          break;
        }
        *held = lowest + normalized * (highest - lowest);
        return true;
      });
    }
    return true;
  }

  void Close() {
    if (mContainer) mContainer->FollowSizeRequests(nullptr);
    if (mGui.Attached()) mGui.Detach();
    mGui.Uninitialize();
    mGui.Release();
    mDriver.Pump(0);
  }

  // What the plug-in asked of the host since the last call: size requests through the
  // view container, then what a person would have seen.
  void PrintTranscript(std::ostream& out) {
    if (mContainer) {
      const std::vector<CallRecord>& calls = mContainer->World().transcript.Calls();
      for (; mCallsReported < calls.size(); ++mCallsReported) {
        const std::string text = calls[mCallsReported].Text();
        if (text.rfind("View1.6(", 0) == 0) out << "  size requested (height,width): " << text.substr(7) << "\n";
      }
    }
    for (const std::string& line : mDriver.TakeTranscript()) out << "  " << line << "\n";
  }

  hosteditor::EditorDriver& Driver() { return mDriver; }

 private:
  // The number a parameter shows for a normalized value.
  bool ShownNumber(const std::string& id, double normalized, double& number) {
    HostString text;
    if (mEffect.Face().ParameterValueToText(id.c_str(), normalized, &text, 32) != 0) return false;
    const std::string shown = text.Text();
    char* end = nullptr;
    number = std::strtod(shown.c_str(), &end);
    return end != shown.c_str();
  }

  static constexpr int kInitialWidth = 200;
  static constexpr int kInitialHeight = 100;
  // The host's modifier word as the container reports it.
  static constexpr int32_t kHostShift = 1;
  static constexpr int32_t kHostControl = 2;
  static constexpr int32_t kHostAlt = 4;

  // As a host does: the container reports the modifier keys of the input held then (none
  // otherwise), and the host window takes the size the editor asks for.
  void FollowTheEditor() {
    mDriver.SetModifierHandler([this](unsigned held) {
      int32_t word = 0;
      if (held & hosteditor::EditorInput::kShift) word |= kHostShift;
      if (held & hosteditor::EditorInput::kControl) word |= kHostControl;
      if (held & hosteditor::EditorInput::kAlt) word |= kHostAlt;
      mContainer->SetModifiers(word);
    });
    mContainer->FollowSizeRequests([this](float width, float height) {
      mAskedWidth = static_cast<int>(std::lround(width));
      mAskedHeight = static_cast<int>(std::lround(height));
      mDriver.ResizeHost(mAskedWidth, mAskedHeight);
    });
    mDriver.SetAskedSize([this](int* width, int* height) {
      *width = mAskedWidth;
      *height = mAskedHeight;
      return mAskedWidth > 0 && mAskedHeight > 0;
    });
  }

  EffectInstance& mEffect;
  hosteditor::EditorDriver mDriver;
  EffectGui mGui;
  HostViewContainer* mContainer = nullptr;
  size_t mCallsReported = 0;
  int mAskedWidth = 0;
  int mAskedHeight = 0;
};

// The input in order, then the pixels; the exit code, error set on failure, and notice to
// what the picture's file could not keep of the old one's access.
int DriveEditor(EditorSession& editor, const std::vector<hosteditor::EditorInput>& inputs,
                const std::string& png, std::ostream& out, std::string& error, std::string& notice) {
  editor.PrintTranscript(out);
  for (const hosteditor::EditorInput& input : inputs) {
    out << hosteditor::DescribeInput(input) << "\n";
    if (!editor.Driver().Apply(input, &error)) return kExitFailed;
    editor.PrintTranscript(out);
  }
  editor.Driver().Pump(kSettleMilliseconds);
  editor.PrintTranscript(out);
  if (!editor.Driver().WritePng(png, &error, &notice)) return kExitFailed;
  out << "Wrote " << png << "\n";
  return kExitDone;
}

}  // namespace

int RunEditorCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::vector<hosteditor::EditorInput> inputs;
  // The command line's parser checked the file, the scale and the DPI.
  if (!hosteditor::ParseInputs(options.editorInputs, &inputs, &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(options.channels, ProcessingRate(options))) return Finish(session, out, session.OpenFailure());
  int code = kExitDone;
  {
    // The GUI face has no content scale: the editor takes its scale from the host window's
    // DPI, which the parser gave (the one given, else 96 x the scale), as the VST3 tool's.
    EditorSession editor(session.Effect(), options.dpi);
    if (editor.Open(error, out)) {
      out << "Editor opened at scale " << options.scale << ", " << options.dpi << " dpi\n";
      std::string notice;
      code = DriveEditor(editor, inputs, options.files[0], out, error, notice);
      if (!notice.empty()) errors << "ombrel-aax-host: " << notice << "\n";
    } else {
      code = kExitFailed;
    }
    if (code != kExitDone) session.Fail(error);
  }
  return Finish(session, out, code);
}

}  // namespace aaxhost
