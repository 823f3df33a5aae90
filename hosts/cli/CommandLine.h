// The command line of the host tools (ombrel-vst3-host, ombrel-aax-host): one parser for
// both, so an option means and checks the same in each. A tool declares its commands, the
// options it takes and its defaults; the parser checks every value it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hostcli {

// The processing sample rates the tools hand to a plug-in.
constexpr double kLowestSampleRate = 8000.0;
constexpr double kHighestSampleRate = 384000.0;
bool IsSupportedSampleRate(double hz);
// Why a file at `hz` is not processed: "IN.wav has a sample rate of 1 Hz; ...".
std::string UnsupportedRateMessage(const std::string& file, double hz);

// A number in the "C" format, the whole text (spaces around it allowed); false for anything
// else, hexadecimal numbers among it.
bool ParseNumber(const std::string& text, double* value);

// The DPI of a host window at a content scale, as Windows gives it: 96 x the scale.
constexpr int kBaseDpi = 96;
int ScaleDpi(double scale);

// A list parameter's value is one of its value texts or its step: a whole number from 0 (the
// first text) to count - 1, in the format of ParseNumber. Reads the step `text` names; false
// when it is no number or not such a step.
bool ReadListStep(const std::string& text, int count, int* step);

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
  std::string hostLoopMode;  // one of the tool's host-loop modes
  // editor: the host's content scale, the host window's DPI and the input in the order given
  // (option, value: "--click", "--drag", "--key", "--menu", "--wait", "--expect-size"). The DPI
  // is the one given, else
  // the scale's (96 x the scale), as a Windows host's window has; 0 in a tool's defaults
  // stands for that.
  float scale = 1.f;
  int dpi = 0;
  std::vector<std::pair<std::string, std::string>> editorInputs;
  std::vector<std::string> script;  // host script rules ("K.13=-20004")
  int channels = 2;                 // the channels of an instance made without an input file
};

// How a command hands its --set values to the plug-in.
enum class SetValues {
  // As a host sets them: the values a host cannot automate through the plug-in's state, the
  // others as the host's parameter changes.
  kAsHostChanges,
  // As a host's project load gives them: every one in the plug-in's state, restored before
  // processing, so processing starts settled at each of them.
  kAsProjectLoad,
};

struct CommandShape {
  std::string name;
  size_t minFiles = 0;
  size_t maxFiles = 0;
  std::string files;  // what it takes, for the message: "an input and an output file"
};

struct ToolSyntax {
  std::vector<CommandShape> commands;
  std::vector<std::string> options;        // the options the tool takes: "--bundle", ...
  std::vector<std::string> hostLoopModes;  // the values --host-loop takes
  CommandLine defaults;                    // a line before its arguments
};

// False with a message for an unknown command or option, an option the tool does not take,
// a missing or malformed value, an option for another command, or a wrong number of file
// arguments for the command. --help anywhere asks for the usage text.
bool ParseCommandLine(const ToolSyntax& syntax, const std::vector<std::string>& args, CommandLine* out,
                      std::string* error);

// "NAME=VALUE" split into its parts; false when malformed.
bool SplitSetting(const std::string& text, std::string* name, std::string* value);
// "NAME@SECONDS=VALUE" split into its parts, with a time in seconds from 0 on; false when
// malformed or the time is not such a number.
bool SplitPoint(const std::string& text, std::string* name, double* seconds, std::string* value);

// An automation point as given: its text, the parameter's name, its time and its value.
struct Point {
  std::string text;
  std::string name;
  double seconds = 0.0;
  std::string value;
};

// The message about a point: --auto "Slope@nan=25": <reason>.
std::string PointMessage(const std::string& text, const std::string& reason);
// Reads a point; false with a message naming it when it is malformed or its time is not a
// number of seconds from 0 on.
bool ReadPoint(const std::string& text, Point* point, std::string* error);
// The frame of the point in an input of `frames` at `sampleRate`; false with a message naming
// the point when it lies at or after the end of the input (the point would never be reached).
bool PointFrame(const Point& point, double sampleRate, int64_t frames, int64_t* frame, std::string* error);

}  // namespace hostcli
