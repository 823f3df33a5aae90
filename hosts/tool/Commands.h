// The tool's commands. Each prints its results to `out` and its failures to `err`, and
// returns an exit code.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "hosts/tool/CommandLine.h"
#include "hosts/vst3/PluginModule.h"

namespace vst3host::tool {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int RunInfo(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunRender(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunSave(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunLoad(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunLatency(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunDemo(const CommandLine& line, std::ostream& out, std::ostream& err);
int RunEditor(const CommandLine& line, std::ostream& out, std::ostream& err);
// The demo's pictures of the editor: the default and one other setting at scales 1 and 2,
// into the folder, each file named as it is written.
int WriteEditorPictures(const CommandLine& line, const std::shared_ptr<PluginModule>& module,
                        const std::string& folder, std::ostream& out, std::ostream& err);

// Prints a failure and gives the failure exit code.
int Fail(std::ostream& err, const std::string& message);

class Session;
// The same for a session that could not open: bad --set arguments give the usage code.
int FailOpen(const Session& session, std::ostream& err, const std::string& message);

}  // namespace vst3host::tool
