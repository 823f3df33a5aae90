// The tool's command line: a command, its file arguments and options.
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "hosts/vst3/HostLoop.h"

namespace vst3host::tool {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// The processing sample rates the tool hands to a plug-in.
constexpr double kLowestSampleRate = 8000.0;
constexpr double kHighestSampleRate = 384000.0;
bool IsSupportedSampleRate(double hz);

struct CommandLine {
  std::string command;
  std::vector<std::string> files;
  std::string bundle;
  std::string hostName;
  std::string stateFile;
  std::vector<std::string> sets;    // "NAME=VALUE"
  std::vector<std::string> points;  // "NAME@SECONDS=VALUE"
  std::optional<double> sampleRate;
  int blockSize = 512;
  bool doublePrecision = false;
  bool help = false;
  HostLoopMode hostLoop = HostLoopMode::kPump;
  // editor: the content scale, the host window's DPI and the input in the order given
  // (option, value: "--click", "--drag", "--key", "--menu").
  float scale = 1.f;
  int dpi = 96;
  std::vector<std::pair<std::string, std::string>> editorInputs;
};

// False with a message for an unknown option, a missing or malformed value, or a wrong
// number of file arguments for the command.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

std::string UsageText();

// "NAME=VALUE" and "NAME@SECONDS=VALUE" split into their parts; false when malformed.
bool SplitSetting(const std::string& text, std::string* name, std::string* value);
bool SplitPoint(const std::string& text, std::string* name, double* seconds, std::string* value);

}  // namespace vst3host::tool
