// The VST3 tool's command line: its commands and options, read by the host tools' shared
// parser (hosts/cli), and its usage text.
#pragma once

#include <string>
#include <vector>

#include "hosts/cli/CommandLine.h"
#include "hosts/vst3/HostLoop.h"

namespace vst3host::tool {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

using hostcli::IsSupportedSampleRate;
using hostcli::kHighestSampleRate;
using hostcli::kLowestSampleRate;
using hostcli::SplitPoint;
using hostcli::SplitSetting;

// The shared command line, with the host loop the --host-loop option names.
struct CommandLine : hostcli::CommandLine {
  HostLoopMode hostLoop = HostLoopMode::kPump;
};

// The tool's commands, options and defaults for the shared parser.
const hostcli::ToolSyntax& Syntax();

// False with a message for an unknown option, a missing or malformed value, or a wrong
// number of file arguments for the command.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

std::string UsageText();

}  // namespace vst3host::tool
