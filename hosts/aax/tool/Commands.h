// The commands of ombrel-aax-host: each loads the bundle, runs its road against a host of
// ours and writes what the module did. The result is the process exit code: 0 done,
// 1 bad arguments or a module that cannot be loaded, 3 host references left unbalanced.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace aaxhost {

struct CommandOptions {
  std::string bundle;               // bundle folder or module file
  std::vector<std::string> script;  // host script rules ("K.13=-20004")
};

// start-up, registration, shutdown: the transcript, the traces and assertions the host
// received, the description the module gave, and the reference balance.
int RunRegisterCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);
// Unload check, SDK version, start-up (twice), component and class-factory answers,
// shutdown and the unload check again.
int RunLifecycleCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors);

// Parses "ombrel-aax-host <command> [--bundle path] [--script rule]..." and runs it.
int RunCommandLine(const std::vector<std::string>& arguments, const std::string& defaultBundle,
                   std::ostream& out, std::ostream& errors);

}  // namespace aaxhost
