// The commands that drive one instance of the effect: info, render, save, load, latency,
// and the editor through the effect's GUI.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <sstream>

#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "hosts/aax/Module.h"
#include "hosts/aax/tool/Commands.h"
#include "hosts/audio/WavFile.h"
#include "hosts/editor/EditorDriver.h"
#include "hosts/editor/EditorInput.h"

namespace aaxhost {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFailed = 2;
constexpr int kExitUnbalanced = 3;
constexpr int kDefaultBlock = 512;
constexpr double kValueTolerance = 1e-9;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// One effect instance with the host around it, from start-up to shutdown.
class Session {
 public:
  Session(const CommandOptions& options, std::ostream& errors) : mOptions(options), mErrors(errors) {}
  ~Session() { Close(); }

  bool Open(int channels) {
    for (const std::string& rule : mOptions.script) {
      if (!mHost.World().script.Add(rule)) return Fail("not a script rule: " + rule);
    }
    std::string error;
    if (!mModule.Load(mOptions.bundle, error)) return Fail(error);
    if (mModule.Entries().startup(mHost.Root()) != 0) return Fail("ACFStartup failed");
    bool definition = false;
    const Result registered = mHost.Register(mModule, definition);
    if (registered != 0) return Fail("ACFRegisterPlugin answered " + ResultText(registered));
    mInstance = std::make_unique<EffectInstance>(mHost, channels);
    if (!mInstance->Create(error)) return Fail(error);
    const Result initialized = mInstance->Initialize();
    if (initialized != 0) return Fail("Initialize answered " + ResultText(initialized));
    return RestoreState() && ApplySettings();
  }

  // Tears the instance down as a host does; false when something stayed alive or a host
  // reference is left.
  bool Close() {
    if (!mInstance) return mBalanced;
    mInstance.reset();
    const int live = mModule.Entries().canUnloadNow(nullptr);
    mModule.Entries().shutdown(nullptr);
    mUnbalanced = mHost.FinishAndCheckBalance();
    mBalanced = live == 0 && mUnbalanced.empty();
    mLiveAfterRelease = live;
    return mBalanced;
  }

  EffectInstance& Effect() { return *mInstance; }
  int LiveAfterRelease() const { return mLiveAfterRelease; }
  const std::vector<std::string>& Unbalanced() const { return mUnbalanced; }
  bool Fail(const std::string& message) {
    mErrors << "ombrel-aax-host: " << message << "\n";
    return false;
  }
  bool Resolve(const std::string& text, std::string& id, double& normalized) {
    std::string name;
    std::string value;
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) return Fail("not NAME=VALUE: " + text);
    name = text.substr(0, equals);
    value = text.substr(equals + 1);
    id = mInstance->FindParameter(name);
    if (id.empty()) return Fail("no parameter " + name);
    HostString valueText(value);
    if (mInstance->Face().ParameterTextToValue(id.c_str(), &normalized, &valueText) != 0) {
      return Fail("the effect takes no value \"" + value + "\" for " + name);
    }
    return true;
  }

 private:
  bool RestoreState() {
    if (mOptions.stateFile.empty()) return true;
    std::vector<uint8_t> chunk;
    if (!ReadFile(mOptions.stateFile, chunk)) return Fail("cannot read " + mOptions.stateFile);
    const Result result = mInstance->LoadChunk(chunk);
    if (result != 0) return Fail("the effect refused the state " + mOptions.stateFile + ": " + ResultText(result));
    return true;
  }

  // Automatable values are applied as a host applies automation; the others reach the
  // effect as a restored project does: through its state chunk.
  bool ApplySettings() {
    bool throughState = false;
    for (const std::string& text : mOptions.sets) {
      std::string id;
      double normalized = 0.0;
      if (!Resolve(text, id, normalized)) return false;
      bool automatable = false;
      mInstance->Face().IsParameterAutomatable(id.c_str(), &automatable);
      mInstance->Automate(id, normalized);
      throughState = throughState || !automatable;
    }
    if (!throughState) return true;
    std::vector<uint8_t> chunk;
    std::string error;
    if (mInstance->SaveChunk(chunk, error) != 0) return Fail(error);
    if (mInstance->LoadChunk(chunk) != 0) return Fail("the effect refused its own state");
    return true;
  }

  const CommandOptions& mOptions;
  std::ostream& mErrors;
  Module mModule;
  Host mHost;
  std::unique_ptr<EffectInstance> mInstance;
  std::vector<std::string> mUnbalanced;
  bool mBalanced = false;
  int mLiveAfterRelease = -1;
};

int Finish(Session& session, std::ostream& out, int result) {
  const bool balanced = session.Close();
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

std::vector<std::vector<float>> ToFloat(const vst3host::AudioBuffer& audio) {
  std::vector<std::vector<float>> channels;
  for (const auto& channel : audio.channels) channels.emplace_back(channel.begin(), channel.end());
  return channels;
}

struct AutomationPoint {
  std::string id;
  int64_t frame;
  double normalized;
};

bool ResolvePoints(Session& session, const CommandOptions& options, double rate,
                   std::vector<AutomationPoint>& points) {
  for (const std::string& text : options.points) {
    const size_t at = text.rfind('@', text.find('='));
    const size_t equals = text.find('=');
    if (at == std::string::npos || equals == std::string::npos || at > equals) {
      return session.Fail("--auto takes NAME@SECONDS=VALUE, not \"" + text + "\"");
    }
    const double seconds = std::atof(text.substr(at + 1, equals - at - 1).c_str());
    AutomationPoint point;
    if (!session.Resolve(text.substr(0, at) + text.substr(equals), point.id, point.normalized)) return false;
    bool automatable = false;
    session.Effect().Face().IsParameterAutomatable(point.id.c_str(), &automatable);
    if (!automatable) return session.Fail(text.substr(0, at) + " cannot be automated; give it with --set");
    point.frame = std::llround(seconds * rate);
    points.push_back(point);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const AutomationPoint& a, const AutomationPoint& b) { return a.frame < b.frame; });
  return true;
}

}  // namespace

int RunInfoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Session session(options, errors);
  if (!session.Open(options.channels)) return kExitUsage;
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
  vst3host::AudioBuffer input;
  std::string error;
  if (!vst3host::ReadAudioFile(options.files[0], &input, &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(input.ChannelCount())) return kExitUsage;
  EffectInstance& effect = session.Effect();
  std::vector<AutomationPoint> points;
  if (!ResolvePoints(session, options, input.sampleRate, points)) return Finish(session, out, kExitUsage);
  size_t next = 0;
  std::vector<std::vector<float>> output;
  const int block = options.blockSize > 0 ? options.blockSize : kDefaultBlock;
  effect.Render(ToFloat(input), output, block, [&](int64_t frame) {
    for (; next < points.size() && points[next].frame < frame + block; ++next) {
      effect.Automate(points[next].id, points[next].normalized);
    }
  });
  vst3host::AudioBuffer written(static_cast<int>(output.size()), input.Frames(), input.sampleRate);
  for (size_t c = 0; c < output.size(); ++c) {
    std::copy(output[c].begin(), output[c].end(), written.channels[c].begin());
  }
  if (!vst3host::WriteWavFile(options.files[1], written, vst3host::SampleFormat::kFloat32, &error)) {
    errors << "ombrel-aax-host: " << error << "\n";
    return Finish(session, out, kExitFailed);
  }
  out << "rendered " << input.Frames() << " frames of " << input.ChannelCount() << " channels in "
      << effect.RenderCount() << " blocks of " << block << " with " << points.size() << " automation points\n";
  PrintLatency(effect, out);
  return Finish(session, out, kExitDone);
}

int RunSaveCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  if (options.files.size() != 1) {
    errors << "ombrel-aax-host: save takes STATE.bin\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(options.channels)) return kExitUsage;
  std::vector<uint8_t> chunk;
  std::string error;
  if (session.Effect().SaveChunk(chunk, error) != 0) {
    session.Fail(error);
    return Finish(session, out, kExitFailed);
  }
  if (!WriteFile(options.files[0], chunk)) {
    session.Fail("cannot write " + options.files[0]);
    return Finish(session, out, kExitFailed);
  }
  out << "saved " << chunk.size() << " bytes of chunk " << HexText(session.Effect().ChunkId()) << " to "
      << options.files[0] << "\n";
  return Finish(session, out, kExitDone);
}

int RunLoadCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  std::vector<uint8_t> chunk;
  if (options.files.size() != 1 || !ReadFile(options.files[0], chunk)) {
    errors << "ombrel-aax-host: load takes a readable STATE.bin\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(options.channels)) return kExitUsage;
  EffectInstance& effect = session.Effect();
  const Result result = effect.LoadChunk(chunk);
  out << "SetChunk: " << ResultText(result) << ", " << effect.LastRequestsApplied()
      << " value requests applied\n";
  bool equal = false;
  effect.CompareChunk(chunk, equal);
  out << "CompareChunk: " << (equal ? "equal" : "different") << "\n";
  std::vector<uint8_t> again;
  std::string error;
  effect.SaveChunk(again, error);
  out << "saved again: " << (again == chunk ? "identical" : "different") << "\n";
  PrintParameters(effect, out);
  return Finish(session, out, result == 0 ? kExitDone : kExitFailed);
}

int RunLatencyCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Session session(options, errors);
  if (!session.Open(options.channels)) return kExitUsage;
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

// The editor command's limits, as the VST3 host's.
constexpr float kLowestScale = 0.5f;
constexpr float kHighestScale = 4.f;
constexpr int kLowestDpi = 48;
constexpr int kHighestDpi = 480;
constexpr int kBaseDpi = 96;
// After opening and after the input: the first paint and the idle work.
constexpr unsigned kSettleMilliseconds = 3 * hosteditor::EditorDriver::kTickMs;

bool ParseEditorInputs(const CommandOptions& options, std::vector<hosteditor::EditorInput>& inputs,
                       std::string& error) {
  for (const auto& [option, value] : options.editorInputs) {
    hosteditor::EditorInput input;
    bool ok = false;
    if (option == "--click") ok = hosteditor::ParseClick(value, &input, &error);
    if (option == "--drag") ok = hosteditor::ParseDrag(value, &input, &error);
    if (option == "--key") ok = hosteditor::ParseKey(value, &input, &error);
    if (option == "--menu") ok = hosteditor::ParseMenuAnswer(value, &input, &error);
    if (!ok) return false;
    inputs.push_back(input);
  }
  return true;
}

// The editor in a view container of the host's: the GUI made, initialised and attached,
// the host window sized as the GUI answers; detached, uninitialised and released again.
class EditorSession {
 public:
  EditorSession(EffectInstance& effect, int dpi) : mDriver(kInitialWidth, kInitialHeight, dpi), mGui(effect) {}
  ~EditorSession() { Close(); }

  bool Open(std::string& error, std::ostream& out) {
    if (!mGui.Create(error)) return false;
    const Result initialized = mGui.Initialize();
    if (initialized != 0) {
      error = "the GUI's Initialize answered " + ResultText(initialized);
      return false;
    }
    mContainer = &mGui.MakeContainer(mDriver.HostWindow());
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
    return true;
  }

  void Close() {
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
  static constexpr int kInitialWidth = 200;
  static constexpr int kInitialHeight = 100;

  hosteditor::EditorDriver mDriver;
  EffectGui mGui;
  HostViewContainer* mContainer = nullptr;
  size_t mCallsReported = 0;
};

// The input in order, then the pixels; the exit code, error set on failure.
int DriveEditor(EditorSession& editor, const std::vector<hosteditor::EditorInput>& inputs,
                const std::string& png, std::ostream& out, std::string& error) {
  editor.PrintTranscript(out);
  for (const hosteditor::EditorInput& input : inputs) {
    out << hosteditor::DescribeInput(input) << "\n";
    if (!editor.Driver().Apply(input, &error)) return kExitFailed;
    editor.PrintTranscript(out);
  }
  editor.Driver().Pump(kSettleMilliseconds);
  editor.PrintTranscript(out);
  if (!editor.Driver().WritePng(png, &error)) return kExitFailed;
  out << "Wrote " << png << "\n";
  return kExitDone;
}

}  // namespace

int RunEditorCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  std::string error;
  std::vector<hosteditor::EditorInput> inputs;
  if (options.files.size() != 1) error = "editor takes one file: OUT.png";
  if (error.empty() && !(options.scale >= kLowestScale && options.scale <= kHighestScale)) {
    error = "--scale takes a scale from 0.5 to 4";
  }
  if (error.empty() && (options.dpi < kLowestDpi || options.dpi > kHighestDpi)) {
    error = "--dpi takes a whole number from 48 to 480";
  }
  if (error.empty()) ParseEditorInputs(options, inputs, error);
  if (!error.empty()) {
    errors << "ombrel-aax-host: " << error << "\n";
    return kExitUsage;
  }
  Session session(options, errors);
  if (!session.Open(options.channels)) return kExitUsage;
  int code = kExitDone;
  {
    // The GUI face has no scale of its own: the host window's DPI gives the editor its scale.
    const int dpi = static_cast<int>(static_cast<float>(options.dpi) * options.scale + 0.5f);
    EditorSession editor(session.Effect(), dpi);
    if (editor.Open(error, out)) {
      out << "Editor opened at scale " << options.scale << ", " << options.dpi << " dpi (host window " << dpi
          << " dpi)\n";
      code = DriveEditor(editor, inputs, options.files[0], out, error);
    } else {
      code = kExitFailed;
    }
    if (code != kExitDone) session.Fail(error);
  }
  return Finish(session, out, code);
}

}  // namespace aaxhost
