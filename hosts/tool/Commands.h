// The tool's commands. Each prints its results to `out` and its failures to `err`, and
// returns an exit code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "hosts/tool/CommandLine.h"

namespace vst3host::tool {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int RunInfo(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunRender(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunSave(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunLoad(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunLatency(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunDemo(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunEditor(const CommandLine& line, std::ostream& out, std::ostream& err);

// Prints a failure and gives the failure exit code.
int Fail(std::ostream& err, const std::string& message);

class Session;
// The same for a session that could not open: bad --set arguments give the usage code.
int FailOpen(const Session& session, std::ostream& err, const std::string& message);

}  // namespace vst3host::tool
