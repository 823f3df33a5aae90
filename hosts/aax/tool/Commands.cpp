/*
 * Parses the tool's command line, hands the command to its function, and carries out register and
 * lifecycle, which exercise the module's entry points. These two load the module through Prepare,
 * run the entry points one by one through a StepPrinter, and then write the traces, the assertions
 * and the reference balance. The host's transcript ties them together: calls are recorded while a
 * step runs, and the printer writes those added since the step before. The other commands are only
 * dispatched from here.
 */
#include "hosts/aax/tool/Commands.h"

#include <cinttypes>
#include <cstdio>
#include <functional>

#include "hosts/aax/Host.h"
#include "hosts/aax/Module.h"

namespace aaxhost {

namespace {

// Zero has to stay the code for success: the commands test Prepare's answer as a condition and go
// on only when it is 0.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnbalanced = 3;

// Nothing ties this text to the tables in Syntax, so a command or option added there has to be
// written here by hand.
const char kUsage[] =
    "usage: ombrel-aax-host <command> [files] [options]\n"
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
    "options: --bundle PATH, --script RULE (repeatable),\n"
    "  --set NAME=VALUE (repeatable; values as the effect shows them, within its range,\n"
    "  or a list's step from 0: Filter Mode=1 is NP; render restores them in the effect's\n"
    "  state first, as a project load, so it starts at each of them),\n"
    "  --auto NAME@SECONDS=VALUE (render; repeatable; a time within the input),\n"
    "  --rate HZ (8000 to 384000; default: the input file's, else 48000; not resampled),\n"
    "  --block N (1 to 1048576), --channels 1|2,\n"
    "  --state STATE.bin (a saved chunk restored first);\n"
    "  editor: --scale S (0.5 to 4), --dpi D (the host window's, 48 to 480; default 96 x S;\n"
    "  the editor takes its scale from it), then in order --click X,Y[,right],\n"
    "  --drag X,Y:DX,DY, --key K (a character, typed as a US keyboard types it, or a key\n"
    "  name), --menu N|Sub/Item|dismiss; no modifier key is held unless a click or drag\n"
    "  ends with ,shift ,ctrl or ,alt (any of them): --click 85,282,alt (an Alt-press resets\n"
    "  a control to its default), --drag 47,246:0,-40,shift, --wait MS (a pause, 0 to 60000),\n"
    "  --expect-size WxH (the host window is to be W x H pixels there, the size the clicks\n"
    "  after it were written for; when it is not, the tool stops, exit 1, no picture);\n"
    "  clicks and drags are in the host window's pixels (not editor units: what lies there\n"
    "  follows the window's size, which --scale, --dpi and the GUI Scale decide); the input\n"
    "  runs on the editor's own clock, not the machine's: after each input a person's pause\n"
    "  of 400 ms passes on it (two clicks at one place make a double-click; a menu has faded\n"
    "  in or collapsed; a tooltip shows where the pointer rests), then the loop runs until\n"
    "  the editor has the size it asked for; --wait adds a pause. It prints the tooltips\n"
    "  shown (a window of their own, not in the picture)\n"
    "script rules make host objects answer otherwise, e.g. K.13=-20004, M.4#13=-20001,\n"
    "E.4=throw, R.0(IID_Factory)=absent, R.0(IID_Factory)=null, F.3(CLS_Coll)=absent\n";

// Runs one entry point: its title, every host call it made (numbered from the first call
// of the session), then what it answered.
class StepPrinter {
 public:
  StepPrinter(const HostWorld& world, std::ostream& out) : mWorld(world), mOut(out) {}
  // The answer is held back until the calls are written, since they are complete only once run has
  // returned; it then closes the step's block.
  void Step(const std::string& title, const std::function<std::string()>& run) {
    mOut << "== " << title << "\n";
    const std::string answer = run();
    const auto& calls = mWorld.transcript.Calls();
    // mPrinted carries over from step to step, so the numbers run on: after a first step with 3
    // calls the next begins at 4. Clearing the transcript between steps would leave mPrinted too
    // high and hide the calls that follow.
    for (; mPrinted < calls.size(); ++mPrinted) {
      const CallRecord& call = calls[mPrinted];
      mOut << "  " << mPrinted + 1 << " " << call.Text() << " -> " << call.result << "\n";
    }
    mOut << "  " << answer << "\n";
  }

 private:
  // The world is only referred to, so the host must outlive the printer.
  const HostWorld& mWorld;
  std::ostream& mOut;
  size_t mPrinted = 0;
};

std::string Answered(Result result) { return "result " + ResultText(result); }

// The script rules taken and the module loaded: kExitDone, else the exit code (a rule that is
// none is a bad argument, a module that cannot be loaded a failure).
int Prepare(const CommandOptions& options, Module& module, Host& host, std::ostream& errors) {
  // The rules go in before the module is loaded, so the script is complete before the first entry
  // point is called, and a wrong rule ends the command without a load.
  for (const std::string& rule : options.script) {
    if (!host.World().script.Add(rule)) {
      errors << "not a script rule: " << rule << "\n";
      return kExitUsage;
    }
  }
  std::string error;
  if (!module.Load(options.bundle, error)) {
    errors << error << "\n";
    return kExitFailed;
  }
  return kExitDone;
}

void WriteMessages(const HostWorld& world, std::ostream& out) {
  out << "traces received: " << world.traces.size() << "\n";
  for (const auto& trace : world.traces) {
    // Room for "0x", 8 digits and the end mark, 11 characters. The cast prints a negative priority
    // by its bits: -1 gives 0xFFFFFFFF.
    char priority[16];
    std::snprintf(priority, sizeof(priority), "0x%08" PRIX32,
                  static_cast<uint32_t>(trace.priority));
    out << "  [" << priority << "] " << trace.text << "\n";
  }
  out << "assertions received: " << world.assertions.size() << "\n";
  for (const std::string& assertion : world.assertions) out << "  " << assertion << "\n";
}

// Called last, after the module's shutdown, so that references the module lets go there do not
// count as left over. An empty list means balanced, and the exit code follows from that alone.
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

// A failing result of a step is written and the next step still runs; once the module is loaded,
// only the balance decides the exit code.
int RunRegisterCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  // Destruction runs in reverse order: the host goes first, while the module object still exists.
  Module module;
  Host host;
  if (const int prepared = Prepare(options, module, host, errors)) return prepared;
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

// The unload check runs before start-up, after it and after shutdown, so the three counts can be
// compared. Start-up is called twice but shutdown once, which shows how the module takes a
// repeated start-up.
int RunLifecycleCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  Module module;
  Host host;
  if (const int prepared = Prepare(options, module, host, errors)) return prepared;
  const EntryPoints& entries = module.Entries();
  StepPrinter printer(host.World(), out);
  const auto liveObjects = [&] {
    return "live objects " + std::to_string(entries.canUnloadNow(nullptr));
  };
  printer.Step("ACFCanUnloadNow", liveObjects);
  printer.Step("ACFGetSDKVersion", [&] {
    // Starts at 0, so a call that leaves it alone shows as 16 zeros after "0x".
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
    // Set to the host's root beforehand, as for the component: only then does "null" show that the
    // module wrote the answer. "given" also appears when the pointer was left as it was.
    Unknown* factory = host.Root();
    const Result result = entries.getClassFactory(nullptr, nullptr, nullptr, &factory);
    return Answered(result) + ", factory " + (factory ? "given" : "null");
  });
  printer.Step("ACFShutdown", [&] { return Answered(entries.shutdown(nullptr)); });
  printer.Step("ACFCanUnloadNow", liveObjects);
  WriteMessages(host.World(), out);
  return WriteBalance(host, out);
}

hostcli::ToolSyntax Syntax(const std::string& defaultBundle) {
  hostcli::ToolSyntax syntax;
  // An entry holds the command's name, the least and the most file arguments, and the words for
  // what it takes: render needs exactly 2, demo takes 0 or 1.
  syntax.commands = {
      {"register", 0, 0, "no file"},
      {"lifecycle", 0, 0, "no file"},
      {"info", 0, 0, "no file"},
      {"render", 2, 2, "IN.wav OUT.wav"},
      {"save", 1, 1, "STATE.bin"},
      {"load", 1, 1, "STATE.bin"},
      {"latency", 0, 0, "no file"},
      {"demo", 0, 1, "at most a folder"},
      {"editor", 1, 1, "one file: OUT.png"},
  };
  syntax.options = {"--bundle", "--script", "--state", "--set",   "--auto", "--rate", "--block",
                    "--channels", "--scale", "--dpi",  "--click", "--drag", "--key",  "--menu", "--wait",
                    "--expect-size"};
  syntax.defaults.bundle = defaultBundle;
  return syntax;
}

int RunCommandLine(const std::vector<std::string>& arguments, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& errors) {
  CommandOptions options;
  std::string error;
  // Bad arguments send the error and the usage to errors with code 2; a request for help sends the
  // usage to out with code 0, before any bundle is loaded.
  if (!hostcli::ParseCommandLine(Syntax(defaultBundle), arguments, &options, &error)) {
    errors << "ombrel-aax-host: " << error << "\n\n" << kUsage;
    return kExitUsage;
  }
  if (options.help) {
    out << kUsage;
    return kExitDone;
  }
  if (options.command == "register") return RunRegisterCommand(options, out, errors);
  if (options.command == "lifecycle") return RunLifecycleCommand(options, out, errors);
  if (options.command == "info") return RunInfoCommand(options, out, errors);
  if (options.command == "render") return RunRenderCommand(options, out, errors);
  if (options.command == "save") return RunSaveCommand(options, out, errors);
  if (options.command == "load") return RunLoadCommand(options, out, errors);
  if (options.command == "latency") return RunLatencyCommand(options, out, errors);
  if (options.command == "demo") return RunDemoCommand(options, out, errors);
  // Takes whatever command is not tested above, so a name added to Syntax without its own test
  // here would open the editor.
  return RunEditorCommand(options, out, errors);
}

}  // namespace aaxhost
