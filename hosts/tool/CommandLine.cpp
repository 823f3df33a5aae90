#include "hosts/tool/CommandLine.h"

#include <cmath>
#include <map>

#include "hosts/vst3/HostContext.h"
#include "hosts/vst3/ParameterValues.h"

namespace vst3host::tool {

namespace {

constexpr int kLargestBlock = 1 << 20;
constexpr double kLowestScale = 0.5;
constexpr double kHighestScale = 4.0;
constexpr double kLowestDpi = 48;
constexpr double kHighestDpi = 480;

struct CommandShape {
  size_t minFiles;
  size_t maxFiles;
};

const std::map<std::string, CommandShape>& Commands() {
  static const std::map<std::string, CommandShape> commands = {
      {"info", {0, 0}}, {"render", {2, 2}}, {"save", {1, 1}}, {"load", {1, 1}}, {"latency", {0, 0}}, {"demo", {0, 1}},
      {"editor", {1, 1}},
  };
  return commands;
}

bool OptionValue(const std::vector<std::string>& args, size_t* i, std::string* value, std::string* error) {
  const std::string& option = args[*i];
  if (*i + 1 >= args.size()) {
    *error = option + " needs a value";
    return false;
  }
  *value = args[++*i];
  return true;
}

bool CheckFileCount(const CommandLine& line, std::string* error) {
  const CommandShape& shape = Commands().at(line.command);
  if (line.files.size() >= shape.minFiles && line.files.size() <= shape.maxFiles) return true;
  static const std::map<std::string, std::string> expected = {
      {"info", "no file"},        {"render", "an input and an output file"},
      {"save", "one state file"}, {"load", "one state file"},
      {"latency", "no file"},     {"demo", "at most an output folder"},
      {"editor", "one PNG file"},
  };
  *error = line.command + " takes " + expected.at(line.command);
  return false;
}

bool ParseOption(const std::vector<std::string>& args, size_t* i, CommandLine* out, std::string* error) {
  const std::string& option = args[*i];
  std::string value;
  if (option == "--double") {
    out->doublePrecision = true;
    return true;
  }
  if (option == "--help" || option == "-h") {
    out->help = true;
    return true;
  }
  static const char* const kValued[] = {"--bundle", "--host-name", "--state", "--set",   "--auto",
                                        "--rate",   "--block",     "--host-loop", "--scale", "--dpi",
                                        "--click",  "--drag",      "--key",   "--menu"};
  bool known = false;
  for (const char* name : kValued) known = known || option == name;
  if (!known) {
    *error = "unknown option " + option;
    return false;
  }
  if (!OptionValue(args, i, &value, error)) return false;
  if (option == "--bundle") out->bundle = value;
  if (option == "--host-name") out->hostName = value;
  if (option == "--state") out->stateFile = value;
  if (option == "--set") out->sets.push_back(value);
  if (option == "--auto") out->points.push_back(value);
  if (option == "--host-loop" && !ParseHostLoopMode(value, &out->hostLoop)) {
    *error = "--host-loop takes none, runloop or pump, not " + value;
    return false;
  }
  if (option == "--click" || option == "--drag" || option == "--key" || option == "--menu") {
    out->editorInputs.emplace_back(option, value);
  }
  if (option == "--scale") {
    double scale = 0.0;
    if (!ParseNumber(value, &scale) || !(scale >= kLowestScale && scale <= kHighestScale)) {
      *error = "--scale takes a content scale from 0.5 to 4, not " + value;
      return false;
    }
    out->scale = static_cast<float>(scale);
  }
  if (option == "--dpi") {
    double dpi = 0.0;
    if (!ParseNumber(value, &dpi) || dpi != std::floor(dpi) || dpi < kLowestDpi || dpi > kHighestDpi) {
      *error = "--dpi takes a whole number from 48 to 480, not " + value;
      return false;
    }
    out->dpi = static_cast<int>(dpi);
  }
  if (option == "--rate") {
    double rate = 0.0;
    if (!ParseNumber(value, &rate) || !IsSupportedSampleRate(rate)) {
      *error = "--rate takes a sample rate in Hz from 8000 to 384000, not " + value;
      return false;
    }
    out->sampleRate = rate;
  }
  if (option == "--block") {
    double block = 0.0;
    if (!ParseNumber(value, &block) || block != std::floor(block) || block < 1 || block > kLargestBlock) {
      *error = "--block takes a whole number of frames from 1 to " + std::to_string(kLargestBlock) + ", not " + value;
      return false;
    }
    out->blockSize = static_cast<int>(block);
  }
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  *out = CommandLine{};
  out->hostName = kDefaultHostName;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 1 && arg[0] == '-') {
      if (!ParseOption(args, &i, out, error)) return false;
    } else if (out->command.empty()) {
      if (!Commands().count(arg)) {
        *error = "unknown command " + arg;
        return false;
      }
      out->command = arg;
    } else {
      out->files.push_back(arg);
    }
  }
  if (out->help) return true;
  if (out->command.empty()) {
    *error = "no command given";
    return false;
  }
  const bool editorOptions = !out->editorInputs.empty() || out->scale != 1.f || out->dpi != 0;
  if (editorOptions && out->command != "editor") {
    *error = "--scale, --dpi, --click, --drag, --key and --menu are only for editor";
    return false;
  }
  if (!out->points.empty() && out->command != "render") {
    *error = "--auto is only for render";
    return false;
  }
  return CheckFileCount(*out, error);
}

bool IsSupportedSampleRate(double hz) { return hz >= kLowestSampleRate && hz <= kHighestSampleRate; }

bool SplitSetting(const std::string& text, std::string* name, std::string* value) {
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return false;
  *name = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

bool SplitPoint(const std::string& text, std::string* name, double* seconds, std::string* value) {
  std::string left;
  if (!SplitSetting(text, &left, value)) return false;
  size_t at = left.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  *name = left.substr(0, at);
  return ParseNumber(left.substr(at + 1), seconds) && std::isfinite(*seconds) && *seconds >= 0.0;
}

std::string UsageText() {
  return R"(usage: ombrel-vst3-host COMMAND [FILES] [OPTIONS]

A VST3 host on the command line: it loads the OmbrelV2nogpu.vst3 bundle as a host does.

commands:
  info                    factory, class, buses and every parameter with its values
  render IN.wav OUT.wav   run an audio file (mono or stereo) through the effect
  save STATE              save the plug-in's state (after --state and --set) to a file
  load STATE              load a saved state and show the values it holds
  latency                 the latency the plug-in reports, and the restarts the host saw
  demo [FOLDER]           render a generated test signal with several settings into
                          FOLDER (default out/demo) and measure the tilt of each
  editor OUT.png          open the editor in a host window, apply the input options in
                          order and write what the editor shows to OUT.png; prints what
                          the plug-in asked of the host (resizes, context menus, message
                          boxes, menus, URLs opened)

options:
  --bundle PATH           the plug-in bundle (default: the one built with this tool)
  --host-name NAME        the name the host gives itself (default "OmbrelHost"); with ""
                          the host does not answer as a host application
  --state FILE            start from a saved state (render, save, latency, editor)
  --set "NAME=VALUE"      set a parameter before processing, by its title, to a plain
                          value ("Slope=75") or one of its value texts ("Filter Mode=NP");
                          parameters a host cannot automate (e.g. "Quality") are set
                          through the plug-in's state; repeatable
  --auto "NAME@SECONDS=VALUE"
                          an automation point at a time in the input (render); repeatable
  --rate HZ               processing sample rate, 8000 to 384000 (default: the input
                          file's, else 48000); the input is not resampled
  --block FRAMES          block size (default 512)
  --double                64-bit processing (default 32-bit)
  --scale S               editor: the host's content scale, 0.5 to 4 (default 1)
  --dpi D                 editor: the DPI of the host window (default 96 x the scale)
  --click X,Y[,right]     editor: a left (or right) click at an editor pixel; repeatable
  --drag X,Y:DX,DY        editor: press at X,Y, move by DX,DY, release; repeatable
  --key K                 editor: a key through the view: one character or a key name
                          (space, return, escape, tab, left, ..., F1 to F12); repeatable
  --menu N                editor: the answer to the next platform menu (a host's context
                          menu): an item id, a label path ("Sub/Item") or dismiss; the
                          editor's own menus are drawn inside it: --click their items;
                          repeatable
  --host-loop MODE        what the host's UI thread runs between its calls: "pump" the
                          Win32 message loop, as Windows hosts do (default); "runloop" a
                          Linux run loop offered to the plug-in; "none", as Linux hosts
                          without an open editor

exit codes: 0 done, 1 the plug-in or a file failed, 2 bad arguments
)";
}

}  // namespace vst3host::tool
