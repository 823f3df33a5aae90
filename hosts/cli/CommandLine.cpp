/*
 * Turns a tool's arguments into a CommandLine, guided by a ToolSyntax that lists the commands,
 * options and defaults of that tool. ParseCommandLine walks the arguments once, passing option
 * values to ReadValue, and then checks the rules that need the whole line, such as which options
 * suit which command. Settings and automation points are kept as text here; SplitSetting and
 * ReadPoint take them apart later, and PointFrame places a point on a frame once the rate and
 * length are known. Failures return false, with a message where the function has an error
 * argument.
 */
#include "hosts/cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace hostcli {

namespace {

constexpr int kLargestBlock = 1 << 20;
// The messages in ReadValue spell out the scale and dpi limits as text, so a change here needs the
// same change there.
constexpr double kLowestScale = 0.5;
constexpr double kHighestScale = 4.0;
constexpr double kLowestDpi = 48;
constexpr double kHighestDpi = 480;

// The options that take no value; every other option takes the next argument.
bool IsFlag(const std::string& option) { return option == "--double" || option == "--help" || option == "-h"; }

// These inputs share one list together with their option names, which keeps their order on the
// command line across the different kinds.
bool IsEditorInput(const std::string& option) {
  return option == "--click" || option == "--drag" || option == "--key" || option == "--menu" || option == "--wait" ||
         option == "--expect-size";
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string FormatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The pointer leads into syntax.commands and holds only as long as that list is unchanged; null
// means no such command.
const CommandShape* FindCommand(const ToolSyntax& syntax, const std::string& name) {
  for (const CommandShape& shape : syntax.commands) {
    if (shape.name == name) return &shape;
  }
  return nullptr;
}

bool Takes(const ToolSyntax& syntax, const std::string& option) {
  return option == "--help" || option == "-h" ||
         std::find(syntax.options.begin(), syntax.options.end(), option) != syntax.options.end();
}

// Judges the value, not the spelling, so "2.0" and "1e3" pass as whole numbers. NaN fails the
// comparison with its own floor and infinity fails the range. The bounds must fit an int for the
// cast to hold; out is left alone on failure.
bool ReadWholeNumber(const std::string& value, double lowest, double highest, int* out) {
  double number = 0.0;
  if (!ParseNumber(value, &number) || number != std::floor(number) || number < lowest || number > highest) {
    return false;
  }
  *out = static_cast<int>(number);
  return true;
}

// Three names come out as "a, b or c", two as "a or b".
std::string Choices(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ");
    text += names[i];
  }
  return text;
}

// One option's value into the line; false with a message when the value is not one the
// option takes.
bool ReadValue(const ToolSyntax& syntax, const std::string& option, const std::string& value, CommandLine* out,
               std::string* error) {
  // An option given twice keeps its last value, while --set, --auto, --script and the editor
  // inputs pile up in the order given.
  if (option == "--bundle") out->bundle = value;
  if (option == "--host-name") out->hostName = value;
  if (option == "--state") out->stateFile = value;
  if (option == "--set") out->sets.push_back(value);
  if (option == "--auto") out->points.push_back(value);
  if (option == "--script") out->script.push_back(value);
  if (IsEditorInput(option)) out->editorInputs.emplace_back(option, value);
  if (option == "--host-loop") {
    const auto& modes = syntax.hostLoopModes;
    if (std::find(modes.begin(), modes.end(), value) == modes.end()) {
      *error = "--host-loop takes " + Choices(modes) + ", not " + value;
      return false;
    }
    out->hostLoopMode = value;
  }
  if (option == "--scale") {
    double scale = 0.0;
    // Written as a negated range so that NaN, which the number parser accepts, is refused too.
    if (!ParseNumber(value, &scale) || !(scale >= kLowestScale && scale <= kHighestScale)) {
      *error = "--scale takes a content scale from 0.5 to 4, not " + value;
      return false;
    }
    out->scale = static_cast<float>(scale);
  }
  if (option == "--dpi" && !ReadWholeNumber(value, kLowestDpi, kHighestDpi, &out->dpi)) {
    *error = "--dpi takes a whole number from 48 to 480, not " + value;
    return false;
  }
  if (option == "--rate") {
    double rate = 0.0;
    if (!ParseNumber(value, &rate) || !IsSupportedSampleRate(rate)) {
      *error = "--rate takes a sample rate in Hz from 8000 to 384000, not " + value;
      return false;
    }
    out->sampleRate = rate;
  }
  if (option == "--block" && !ReadWholeNumber(value, 1, kLargestBlock, &out->blockSize)) {
    *error = "--block takes a whole number of frames from 1 to " + std::to_string(kLargestBlock) + ", not " + value;
    return false;
  }
  if (option == "--channels" && !ReadWholeNumber(value, 1, 2, &out->channels)) {
    *error = "--channels takes 1 or 2, not " + value;
    return false;
  }
  return true;
}

bool CheckFileCount(const CommandShape& shape, const CommandLine& line, std::string* error) {
  if (line.files.size() >= shape.minFiles && line.files.size() <= shape.maxFiles) return true;
  *error = shape.name + " takes " + shape.files;
  return false;
}

}  // namespace

bool IsSupportedSampleRate(double hz) { return hz >= kLowestSampleRate && hz <= kHighestSampleRate; }

std::string UnsupportedRateMessage(const std::string& file, double hz) {
  return file + " has a sample rate of " + FormatNumber(hz) +
         " Hz; the plug-in runs from 8000 to 384000 Hz (--rate chooses another)";
}

// The whole trimmed text must be a number, so "48k" fails. A leading plus is stepped over because
// from_chars does not take one. Use value only after true: "48k" still leaves 48 in it.
bool ParseNumber(const std::string& text, double* value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const char* begin = t.data();
  if (*begin == '+') ++begin;
  const auto result = std::from_chars(begin, t.data() + t.size(), *value);
  return result.ec == std::errc() && result.ptr == t.data() + t.size();
}

int ScaleDpi(double scale) { return static_cast<int>(std::lround(kBaseDpi * scale)); }

// A list of 3 takes steps 0, 1 and 2; a count of 0 leaves no step that passes.
bool ReadListStep(const std::string& text, int count, int* step) {
  return ReadWholeNumber(text, 0, count - 1, step);
}

// The first word that is neither an option nor an option's value is the command, and later ones
// are files. On failure out may be partly filled.
bool ParseCommandLine(const ToolSyntax& syntax, const std::vector<std::string>& args, CommandLine* out,
                      std::string* error) {
  *out = syntax.defaults;
  bool editorOption = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is not an option and counts as a command or file.
    if (arg.size() > 1 && arg[0] == '-') {
      if (!Takes(syntax, arg)) {
        *error = "unknown option " + arg;
        return false;
      }
      // Only noted here, because the command may come after the option; the check waits until the
      // loop is done.
      editorOption = editorOption || IsEditorInput(arg) || arg == "--scale" || arg == "--dpi";
      if (arg == "--double") out->doublePrecision = true;
      if (arg == "--help" || arg == "-h") out->help = true;
      if (IsFlag(arg)) continue;
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so a value may begin with a dash.
      if (!ReadValue(syntax, arg, args[++i], out, error)) return false;
    } else if (out->command.empty()) {
      if (!FindCommand(syntax, arg)) {
        *error = "unknown command " + arg;
        return false;
      }
      out->command = arg;
    } else {
      out->files.push_back(arg);
    }
  }
  // Help skips the checks on the whole line, so it works without a command or files, but an error
  // met in the loop still fails.
  if (out->help) return true;
  // A dpi of 0 means none was chosen, as --dpi takes nothing below 48; it then follows the scale,
  // wherever --scale stood.
  if (out->dpi == 0) out->dpi = ScaleDpi(out->scale);
  if (out->command.empty()) {
    *error = "no command given";
    return false;
  }
  if (editorOption && out->command != "editor") {
    *error = "--scale, --dpi, --click, --drag, --key, --menu, --wait and --expect-size are only for editor";
    return false;
  }
  if (!out->points.empty() && out->command != "render") {
    *error = "--auto is only for render";
    return false;
  }
  // The lookup succeeds for a command read above, which was checked there; one preset in the
  // defaults must be in the list as well.
  return CheckFileCount(*FindCommand(syntax, out->command), *out, error);
}

bool SplitSetting(const std::string& text, std::string* name, std::string* value) {
  // Splits at the first equals sign, so "a=b=c" gives "a" and "b=c". Neither side may be empty.
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return false;
  *name = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

// Fills the outputs only when the whole point reads well, and drops the message.
bool SplitPoint(const std::string& text, std::string* name, double* seconds, std::string* value) {
  Point point;
  std::string ignored;
  if (!ReadPoint(text, &point, &ignored)) return false;
  *name = point.name;
  *seconds = point.seconds;
  *value = point.value;
  return true;
}

std::string PointMessage(const std::string& text, const std::string& reason) {
  return "--auto \"" + text + "\": " + reason;
}

bool ReadPoint(const std::string& text, Point* point, std::string* error) {
  std::string left;
  point->text = text;
  const bool split = SplitSetting(text, &left, &point->value);
  const size_t at = left.rfind('@');
  if (!split || at == std::string::npos || at == 0) {
    *error = "--auto takes NAME@SECONDS=VALUE, not \"" + text + "\"";
    return false;
  }
  point->name = left.substr(0, at);
  const std::string time = left.substr(at + 1);
  // The number parser accepts "inf" and "nan", hence the separate test for a finite time.
  if (!ParseNumber(time, &point->seconds) || !std::isfinite(point->seconds) || point->seconds < 0.0) {
    *error = PointMessage(text, "the time takes a number of seconds from 0 on, not \"" + time + "\"");
    return false;
  }
  return true;
}

bool PointFrame(const Point& point, double sampleRate, int64_t frames, int64_t* frame, std::string* error) {
  // The frame is the time's nearest; one past the last frame is never reached. The time is
  // compared before it becomes a frame number, which a huge time would overflow.
  const double position = point.seconds * sampleRate;
  // With 48000 frames at 48000 Hz, 0.99998 s is position 47999.04 and rounds to the last frame,
  // 47999, while 1 s is refused.
  if (!(position < static_cast<double>(frames) - 0.5)) {
    *error = PointMessage(point.text, "it lies after the end of the input (" +
                                          FormatNumber(static_cast<double>(frames) / sampleRate) + " s)");
    return false;
  }
  *frame = std::llround(position);
  return true;
}

}  // namespace hostcli
