// The commands of ombrel-aax-host: each loads the bundle, runs its road against a host of
// ours and writes what the module did. The result is the process exit code, as the VST3
// tool's: 0 done, 1 failed (a module that cannot be loaded, a file, the effect), 2 bad
// arguments, 3 host references left unbalanced.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hosts/cli/CommandLine.h"

namespace aaxhost {

// The options of a command, read by the host tools' shared parser (hosts/cli): the bundle
// (folder or module file), the host script rules, the file arguments, a state chunk restored
// before the settings, --set and --auto, the processing rate and block, the channels of an
// instance made without an input file, and the editor's scale, DPI and input.
using CommandOptions = hostcli::CommandLine;

// The tool's commands, options and defaults (the bundle given) for the shared parser.
hostcli::ToolSyntax Syntax(const std::string& defaultBundle);

// start-up, registration, shutdown: the transcript, the traces and assertions the host
// received, the description the module gave, and the reference balance.
int RunRegisterCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
// Unload check, SDK version, start-up (twice), component and class-factory answers,
// shutdown and the unload check again.
int RunLifecycleCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);

// One effect instance: the parameters as the host sees them; a WAV file rendered through
// the process procedure; the state chunk saved to or loaded from a file; the latency.
int RunInfoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
int RunRenderCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
int RunSaveCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
int RunLoadCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
int RunLatencyCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
// The editor opened through the GUI face in a view container of the host's (a stand-in
// window at the DPI, which is 96 x the scale unless given), driven by the input options,
// written to a PNG file.
int RunEditorCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
// The VST3 demo's cases in a folder rendered again through the AAX bundle and compared.
int RunDemoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);

// Parses "ombrel-aax-host <command> [files] [options]" and runs it.
int RunCommandLine(const std::vector<std::string>& arguments, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& errors);

}  // namespace aaxhost
