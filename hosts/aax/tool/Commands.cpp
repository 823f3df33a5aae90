#include "hosts/aax/tool/Commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "hosts/aax/Host.h"
#include "hosts/aax/Module.h"

namespace aaxhost {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitUnbalanced = 3;

const char kUsage[] =
    "usage: ombrel-aax-host <command> [--bundle <path>] [--script <rule>]...\n"
    "commands:\n"
    "  register   start-up, registration and shutdown: transcript, description, balance\n"
    "  lifecycle  unload check, SDK version, start-up, component and factory answers,\n"
    "             shutdown\n"
    "  info       one instance: its parameters as the host sees them, chunk and latency\n"
    "  render IN.wav OUT.wav   the file through the process procedure\n"
    "  save STATE.bin          the plug-in state chunk into a file\n"
    "  load STATE.bin          a state chunk from a file, then the parameters\n"
    "  latency    the latency the effect reports\n"
    "  demo [FOLDER]           the VST3 demo's cases through the AAX bundle, compared\n"
    "  editor OUT.png          the editor in a host window, driven by the input, as a PNG\n"
    "options: --set NAME=VALUE (repeatable; values as the effect shows them),\n"
    "  --auto NAME@SECONDS=VALUE (render; repeatable), --block N, --channels 1|2,\n"
    "  --state STATE.bin (a saved chunk restored first);\n"
    "  editor: --scale S, --dpi D, then in order --click X,Y[,right], --drag X,Y:DX,DY,\n"
    "  --key K, --menu N|Sub/Item|dismiss\n"
    "script rules make host objects answer otherwise, e.g. K.13=-20004, M.4#13=-20001,\n"
    "E.4=throw, R.0(IID_Factory)=absent, R.0(IID_Factory)=null, F.3(CLS_Coll)=absent\n";

// Runs one entry point: its title, every host call it made (numbered from the first call
// of the session), then what it answered.
class StepPrinter {
 public:
  StepPrinter(const HostWorld& world, std::ostream& out) : mWorld(world), mOut(out) {}
  void Step(const std::string& title, const std::function<std::string()>& run) {
    mOut << "== " << title << "\n";
    const std::string answer = run();
    const auto& calls = mWorld.transcript.Calls();
    for (; mPrinted < calls.size(); ++mPrinted) {
      const CallRecord& call = calls[mPrinted];
      mOut << "  " << mPrinted + 1 << " " << call.Text() << " -> " << call.result << "\n";
    }
    mOut << "  " << answer << "\n";
  }

 private:
  const HostWorld& mWorld;
  std::ostream& mOut;
  size_t mPrinted = 0;
};

std::string Answered(Result result) { return "result " + ResultText(result); }

bool Prepare(const CommandOptions& options, Module& module, Host& host, std::ostream& errors) {
  for (const std::string& rule : options.script) {
    if (!host.World().script.Add(rule)) {
      errors << "not a script rule: " << rule << "\n";
      return false;
    }
  }
  std::string error;
  if (!module.Load(options.bundle, error)) {
    errors << error << "\n";
    return false;
  }
  return true;
}

void WriteMessages(const HostWorld& world, std::ostream& out) {
  out << "traces received: " << world.traces.size() << "\n";
  for (const auto& trace : world.traces) {
    char priority[16];
    std::snprintf(priority, sizeof(priority), "0x%08" PRIX32,
                  static_cast<uint32_t>(trace.priority));
    out << "  [" << priority << "] " << trace.text << "\n";
  }
  out << "assertions received: " << world.assertions.size() << "\n";
  for (const std::string& assertion : world.assertions) out << "  " << assertion << "\n";
}

int WriteBalance(Host& host, std::ostream& out) {
  const std::vector<std::string> unbalanced = host.FinishAndCheckBalance();
  if (unbalanced.empty()) {
    out << "host references: balanced\n";
    return kExitDone;
  }
  out << "host references: unbalanced\n";
  for (const std::string& line : unbalanced) out << "  " << line << "\n";
  return kExitUnbalanced;
}

}  // namespace

int RunRegisterCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Module module;
  Host host;
  if (!Prepare(options, module, host, errors)) return kExitUsage;
  const EntryPoints& entries = module.Entries();
  StepPrinter printer(host.World(), out);
  printer.Step("ACFStartup", [&] { return Answered(entries.startup(host.Root())); });
  printer.Step("ACFRegisterPlugin", [&] {
    bool definition = false;
    const Result result = host.Register(module, definition);
    return Answered(result) + ", plug-in definition " + (definition ? "received" : "none");
  });
  printer.Step("ACFShutdown", [&] { return Answered(entries.shutdown(nullptr)); });
  WriteMessages(host.World(), out);
  out << "description:\n" << host.DescriptionText();
  return WriteBalance(host, out);
}

int RunLifecycleCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Module module;
  Host host;
  if (!Prepare(options, module, host, errors)) return kExitUsage;
  const EntryPoints& entries = module.Entries();
  StepPrinter printer(host.World(), out);
  const auto liveObjects = [&] {
    return "live objects " + std::to_string(entries.canUnloadNow(nullptr));
  };
  printer.Step("ACFCanUnloadNow", liveObjects);
  printer.Step("ACFGetSDKVersion", [&] {
    uint64_t version = 0;
    const Result result = entries.getSDKVersion(&version);
    char text[32];
    std::snprintf(text, sizeof(text), "0x%016" PRIX64, version);
    return Answered(result) + ", version " + text;
  });
  printer.Step("ACFStartup", [&] { return Answered(entries.startup(host.Root())); });
  printer.Step("ACFStartup again", [&] { return Answered(entries.startup(host.Root())); });
  printer.Step("ACFCanUnloadNow", liveObjects);
  printer.Step("ACFRegisterComponent", [&] {
    Unknown* component = host.Root();  // the module must overwrite it with null
    const Result result = entries.registerComponent(host.Root(), 0, &component);
    return Answered(result) + ", component " + (component ? "given" : "null");
  });
  printer.Step("ACFGetClassFactory", [&] {
    Unknown* factory = host.Root();
    const Result result = entries.getClassFactory(nullptr, nullptr, nullptr, &factory);
    return Answered(result) + ", factory " + (factory ? "given" : "null");
  });
  printer.Step("ACFShutdown", [&] { return Answered(entries.shutdown(nullptr)); });
  printer.Step("ACFCanUnloadNow", liveObjects);
  WriteMessages(host.World(), out);
  return WriteBalance(host, out);
}

int RunCommandLine(const std::vector<std::string>& arguments, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& errors) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    (arguments.empty() ? errors : out) << kUsage;
    return arguments.empty() ? kExitUsage : kExitDone;
  }
  CommandOptions options;
  options.bundle = defaultBundle;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const bool hasValue = i + 1 < arguments.size();
    if (arguments[i] == "--bundle" && hasValue) {
      options.bundle = arguments[++i];
    } else if (arguments[i] == "--script" && hasValue) {
      options.script.push_back(arguments[++i]);
    } else if (arguments[i] == "--set" && hasValue) {
      options.sets.push_back(arguments[++i]);
    } else if (arguments[i] == "--auto" && hasValue) {
      options.points.push_back(arguments[++i]);
    } else if (arguments[i] == "--state" && hasValue) {
      options.stateFile = arguments[++i];
    } else if (arguments[i] == "--block" && hasValue) {
      options.blockSize = std::atoi(arguments[++i].c_str());
    } else if (arguments[i] == "--channels" && hasValue) {
      options.channels = std::atoi(arguments[++i].c_str());
    } else if (arguments[i] == "--scale" && hasValue) {
      options.scale = static_cast<float>(std::atof(arguments[++i].c_str()));
    } else if (arguments[i] == "--dpi" && hasValue) {
      options.dpi = std::atoi(arguments[++i].c_str());
    } else if ((arguments[i] == "--click" || arguments[i] == "--drag" || arguments[i] == "--key" ||
                arguments[i] == "--menu") && hasValue) {
      options.editorInputs.emplace_back(arguments[i], arguments[i + 1]);
      ++i;
    } else if (arguments[i].rfind("--", 0) != 0) {
      options.files.push_back(arguments[i]);
    } else {
      errors << "unknown argument: " << arguments[i] << "\n" << kUsage;
      return kExitUsage;
    }
  }
  if (arguments[0] == "register") return RunRegisterCommand(options, out, errors);
  if (arguments[0] == "lifecycle") return RunLifecycleCommand(options, out, errors);
  if (arguments[0] == "info") return RunInfoCommand(options, out, errors);
  if (arguments[0] == "render") return RunRenderCommand(options, out, errors);
  if (arguments[0] == "save") return RunSaveCommand(options, out, errors);
  if (arguments[0] == "load") return RunLoadCommand(options, out, errors);
  if (arguments[0] == "latency") return RunLatencyCommand(options, out, errors);
  if (arguments[0] == "demo") return RunDemoCommand(options, out, errors);
  if (arguments[0] == "editor") return RunEditorCommand(options, out, errors);
  errors << "unknown command: " << arguments[0] << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace aaxhost
