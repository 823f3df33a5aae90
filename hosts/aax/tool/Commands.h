// The commands of ombrel-aax-host: each loads the bundle, runs its road against a host of
// ours and writes what the module did. The result is the process exit code: 0 done,
// 1 bad arguments or a module that cannot be loaded, 3 host references left unbalanced.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace aaxhost {

struct CommandOptions {
  std::string bundle;               // bundle folder or module file
  std::vector<std::string> script;  // host script rules ("K.13=-20004")
  std::vector<std::string> files;   // the command's file arguments
  std::string stateFile;            // a state chunk restored before the settings
  std::vector<std::string> sets;    // "NAME=VALUE"
  std::vector<std::string> points;  // "NAME@SECONDS=VALUE"
  int blockSize = 512;
  int channels = 2;
  // editor: the scale, the host window's DPI and the input in the order given (option,
  // value: "--click", "--drag", "--key", "--menu").
  float scale = 1.f;
  int dpi = 96;
  std::vector<std::pair<std::string, std::string>> editorInputs;
};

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
// window at the DPI, times the scale), driven by the input options, written to a PNG file.
int RunEditorCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
// The VST3 demo's cases in a folder rendered again through the AAX bundle and compared.
int RunDemoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);

// Parses "ombrel-aax-host <command> [--bundle path] [--script rule]..." and runs it.
int RunCommandLine(const std::vector<std::string>& arguments, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& errors);

}  // namespace aaxhost
