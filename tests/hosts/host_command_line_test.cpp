/*
 * Checks how the host tools turn argument lists into settings, and which message each bad argument
 * brings. The shared parser takes a syntax table naming the commands, options and defaults of a
 * tool; the VST3 tool's parser takes only the arguments, and its results are checked against that
 * tool's own defaults. Helpers that split settings, read list steps and turn a point's time into a
 * frame are called directly with edge values. Accepted input is compared field by field, while
 * refused input must return false and leave a text in the error string that contains the expected
 * words.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/cli/CommandLine.h"
#include "hosts/tool/CommandLine.h"

namespace {

using vst3host::tool::CommandLine;
using vst3host::tool::ParseCommandLine;

// Files and options are mixed on purpose: bare words after the command are collected in order,
// wherever they stand between options. A repeated --set adds to its list instead of replacing the
// earlier value.
TEST(HostCommandLine, ReadsCommandsFilesAndOptions) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"render", "in.wav",  "--set",    "Slope=75", "out.wav",  "--auto",      "Mix@1.5=50",
                                "--rate", "96000",   "--block",  "64",       "--double", "--host-name", "Fruity",
                                "--set",  "Gain=-3", "--bundle", "/b.vst3",  "--state",  "s.bin"},
                               &line, &error))
      << error;
  EXPECT_EQ(line.command, "render");
  // "in.wav" and "out.wav" stand on either side of a --set pair, so the value after an option must
  // not be counted as a file.
  EXPECT_EQ(line.files, (std::vector<std::string>{"in.wav", "out.wav"}));
  EXPECT_EQ(line.sets, (std::vector<std::string>{"Slope=75", "Gain=-3"}));
  EXPECT_EQ(line.points, (std::vector<std::string>{"Mix@1.5=50"}));
  EXPECT_EQ(line.sampleRate.value_or(0.0), 96000.0);
  EXPECT_EQ(line.blockSize, 64);
  EXPECT_TRUE(line.doublePrecision);
  EXPECT_EQ(line.hostName, "Fruity");
  EXPECT_EQ(line.bundle, "/b.vst3");
  EXPECT_EQ(line.stateFile, "s.bin");

  // The same line object is parsed into again, so every parse has to start from the defaults.
  // Without that reset "Fruity", 64, the rate and double precision would survive from the call
  // above.
  ASSERT_TRUE(ParseCommandLine({"info"}, &line, &error)) << error;
  EXPECT_EQ(line.hostName, "OmbrelHost");
  EXPECT_EQ(line.blockSize, 512);
  EXPECT_FALSE(line.sampleRate);
  EXPECT_FALSE(line.doublePrecision);
  // The folder of demo is optional: both zero and one file must pass, and two are refused in the
  // next test.
  ASSERT_TRUE(ParseCommandLine({"demo"}, &line, &error)) << error;
  ASSERT_TRUE(ParseCommandLine({"demo", "folder"}, &line, &error)) << error;
  // Help needs no command, although an empty argument list is an error.
  ASSERT_TRUE(ParseCommandLine({"--help"}, &line, &error)) << error;
  EXPECT_TRUE(line.help);
  // The ends of the sample rates a plug-in is run at.
  for (const char* rate : {"8000", "384000"}) {
    ASSERT_TRUE(ParseCommandLine({"latency", "--rate", rate}, &line, &error)) << error;
    EXPECT_EQ(line.sampleRate.value_or(0.0), std::stod(rate));
  }
}

TEST(HostCommandLine, RefusesBadArgumentsWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is searched for as a part of the error, so a short one such as "--rate takes"
  // pins only the start of the text. 7999 and 384001 lie one step outside the accepted ends. NaN
  // needs its own care in a range check, because every ordering comparison with it is false.
  const Case cases[] = {
      {{}, "no command"},
      {{"play"}, "unknown command play"},
      {{"info", "--verbose"}, "unknown option --verbose"},
      {{"info", "--bundle"}, "--bundle needs a value"},
      {{"render", "in.wav"}, "render takes an input and an output file"},
      {{"render", "a", "b", "c"}, "render takes an input and an output file"},
      {{"info", "x"}, "info takes no file"},
      {{"save"}, "save takes one state file"},
      {{"demo", "a", "b"}, "demo takes at most an output folder"},
      {{"latency", "--rate", "0"}, "--rate takes"},
      {{"latency", "--rate", "7999"}, "--rate takes a sample rate in Hz from 8000 to 384000"},
      {{"latency", "--rate", "384001"}, "--rate takes a sample rate in Hz from 8000 to 384000"},
      {{"latency", "--rate", "fast"}, "--rate takes"},
      {{"latency", "--rate", "nan"}, "--rate takes"},
      {{"latency", "--block", "0"}, "--block takes"},
      {{"latency", "--block", "12.5"}, "--block takes"},
      {{"latency", "--block", "99999999"}, "--block takes"},
      {{"save", "s", "--auto", "Mix@1=5"}, "--auto is only for render"},
  };
  for (const Case& c : cases) {
    // Both are new for each case, so no message from an earlier refusal can satisfy the search.
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, &line, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(HostCommandLine, SplitsSettingsAndPoints) {
  std::string name, value;
  // Starts at a value that no accepted point can have, since times below 0 are refused.
  double seconds = -1.0;
  EXPECT_TRUE(vst3host::tool::SplitSetting("Filter Mode=NP", &name, &value));
  EXPECT_EQ(name, "Filter Mode");
  EXPECT_EQ(value, "NP");
  // The first equals sign divides name from value, so later ones stay in the value: "Gain=-3=4"
  // gives "-3=4".
  EXPECT_TRUE(vst3host::tool::SplitSetting("Gain=-3=4", &name, &value));
  EXPECT_EQ(value, "-3=4");
  // Both sides of the equals sign must hold text, and the sign itself must be there.
  for (const char* bad : {"Slope", "=5", "Slope="})
    EXPECT_FALSE(vst3host::tool::SplitSetting(bad, &name, &value)) << bad;

  EXPECT_TRUE(vst3host::tool::SplitPoint("Mix@1.5=50", &name, &seconds, &value));
  EXPECT_EQ(name, "Mix");
  EXPECT_EQ(seconds, 1.5);
  EXPECT_EQ(value, "50");
  // The last @ before the value divides name from time, so a name may contain one itself:
  // "a@b@0=on" gives "a@b", 0 and "on".
  EXPECT_TRUE(vst3host::tool::SplitPoint("a@b@0=on", &name, &seconds, &value));
  EXPECT_EQ(name, "a@b");
  EXPECT_EQ(seconds, 0.0);
  // Refused here are a lacking time, name or value, and times that are negative, not numeric or
  // not finite.
  for (const char* bad : {"Mix=50", "Mix@=50", "@1=50", "Mix@-1=50", "Mix@x=50", "Mix@inf=50", "Mix@1"}) {
    EXPECT_FALSE(vst3host::tool::SplitPoint(bad, &name, &seconds, &value)) << bad;
  }
}

// The parser both tools share: each tool names its commands, options and defaults; what a
// tool does not take is refused, and every value is checked as for the other tool.
TEST(HostCommandLine, TheSharedParserTakesWhatTheToolDeclares) {
  hostcli::ToolSyntax syntax;
  // The two numbers are the fewest and most files a command takes. The text completes the refusal,
  // as in "render takes IN.wav OUT.wav".
  syntax.commands = {{"render", 2, 2, "IN.wav OUT.wav"}, {"info", 0, 0, "no file"}};
  // An option left out of this list is unknown to the tool even if the other tool has it, as
  // --double shows below.
  syntax.options = {"--set", "--auto", "--rate", "--block", "--channels", "--script", "--state"};
  // Defaults set here must come out unchanged when the arguments do not mention them; dpi and
  // bundle are checked for that.
  syntax.defaults.dpi = 96;
  syntax.defaults.bundle = "default.bundle";
  hostcli::CommandLine line;
  std::string error;
  // An option comes before the command here, so the command is the first bare word and not simply
  // the first argument. The minus sign inside "K.13=-20004" must not make that value look like an
  // option.
  ASSERT_TRUE(hostcli::ParseCommandLine(syntax,
                                        {"--script", "K.13=-20004", "render", "a.wav", "--channels", "1", "b.wav",
                                         "--rate", "44100", "--script", "E.4=throw"},
                                        &line, &error))
      << error;
  EXPECT_EQ(line.command, "render");
  EXPECT_EQ(line.files, (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_EQ(line.script, (std::vector<std::string>{"K.13=-20004", "E.4=throw"}));
  EXPECT_EQ(line.channels, 1);
  EXPECT_EQ(line.sampleRate.value_or(0.0), 44100.0);
  EXPECT_EQ(line.dpi, 96);
  EXPECT_EQ(line.bundle, "default.bundle");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Being declared is not enough for --auto: it is in the syntax, yet info must refuse it because
  // it belongs to render.
  const Case cases[] = {
      {{"info", "--double"}, "unknown option --double"},
      {{"info", "--host-loop", "none"}, "unknown option --host-loop"},
      {{"info", "--channels", "3"}, "--channels takes 1 or 2, not 3"},
      {{"info", "--channels", "two"}, "--channels takes 1 or 2"},
      {{"info", "--block", "abc"}, "--block takes"},
      {{"info", "--rate", "1"}, "--rate takes a sample rate in Hz from 8000 to 384000"},
      {{"info", "--script"}, "--script needs a value"},
      {{"info", "--auto", "Mix@0=5"}, "--auto is only for render"},
      {{"render", "a.wav"}, "render takes IN.wav OUT.wav"},
      {{}, "no command given"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(hostcli::ParseCommandLine(syntax, c.args, &line, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The VST3 tool's host loop: a name the parser checked, then the mode.
TEST(HostCommandLine, TheHostLoopIsOneOfTheModes) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"info"}, &line, &error)) << error;
  // With no --host-loop given, the mode is kPump.
  EXPECT_EQ(line.hostLoop, vst3host::HostLoopMode::kPump);
  ASSERT_TRUE(ParseCommandLine({"info", "--host-loop", "none"}, &line, &error)) << error;
  EXPECT_EQ(line.hostLoop, vst3host::HostLoopMode::kNone);
  ASSERT_TRUE(ParseCommandLine({"latency", "--host-loop", "runloop"}, &line, &error)) << error;
  EXPECT_EQ(line.hostLoop, vst3host::HostLoopMode::kRunLoop);
  // The refusal lists the accepted names and repeats the one given, so the user can see which word
  // was wrong.
  EXPECT_FALSE(ParseCommandLine({"info", "--host-loop", "busy"}, &line, &error));
  EXPECT_NE(error.find("--host-loop takes none, runloop or pump, not busy"), std::string::npos) << error;
  ASSERT_TRUE(ParseCommandLine({"editor", "o.png", "--scale", "2", "--dpi", "240", "--click", "1,2"}, &line, &error))
      << error;
  EXPECT_EQ(line.scale, 2.f);
  EXPECT_EQ(line.dpi, 240);
  EXPECT_EQ(line.editorInputs.size(), 1u);
  // --scale was accepted with editor just above, so this refusal depends on the command, while
  // --channels below is not an option of this tool at all.
  EXPECT_FALSE(ParseCommandLine({"info", "--scale", "2"}, &line, &error));
  EXPECT_FALSE(ParseCommandLine({"info", "--channels", "2"}, &line, &error));
  EXPECT_NE(error.find("unknown option --channels"), std::string::npos) << error;
}

// The editor's host window has the DPI given, else 96 x the content scale; a given DPI is
// never multiplied by the scale. Both tools' syntaxes read it so.
TEST(HostCommandLine, TheWindowDpiIsTheOneGivenElseTheScales) {
  hostcli::ToolSyntax syntax;
  syntax.commands = {{"editor", 1, 1, "one file: OUT.png"}};
  syntax.options = {"--scale", "--dpi"};
  // Without --dpi the result is 96 times the scale, so 0.75 gives 72. With it the number stands as
  // given: scale 4 and DPI 480 stay 480, not 1920. The last row puts --dpi first to show that the
  // order of the two does not matter.
  const struct {
    std::vector<std::string> options;
    float scale;
    int dpi;
  } cases[] = {
      {{}, 1.f, 96},
      {{"--scale", "2"}, 2.f, 192},
      {{"--scale", "0.75"}, 0.75f, 72},
      {{"--dpi", "120"}, 1.f, 120},
      {{"--scale", "4", "--dpi", "480"}, 4.f, 480},
      {{"--scale", "0.5", "--dpi", "94"}, 0.5f, 94},
      {{"--dpi", "48", "--scale", "4"}, 4.f, 48},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"editor", "o.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string error;
    hostcli::CommandLine shared;
    ASSERT_TRUE(hostcli::ParseCommandLine(syntax, args, &shared, &error)) << error;
    // The scales used are exact in binary, so plain equality is enough.
    EXPECT_EQ(shared.scale, c.scale) << args.back();
    EXPECT_EQ(shared.dpi, c.dpi) << args.back();
    CommandLine vst3;
    ASSERT_TRUE(ParseCommandLine(args, &vst3, &error)) << error;
    EXPECT_EQ(vst3.dpi, c.dpi) << args.back();
  }
}

// A list's step: a whole number from 0 to the count less one, in the numbers' format.
TEST(HostCommandLine, ListStepsAreWholeNumbersWithinTheList) {
  // The list has three entries, so 2 is the last step and 3 is already outside. The text is read
  // as a number and then tested for being whole: "2.0" and "1e0" pass, "1.5" does not, and
  // hexadecimal is refused.
  const struct {
    const char* text;
    int step;  // -1: not a step
  } cases[] = {
      {"0", 0}, {"2", 2}, {" 1 ", 1}, {"+1", 1}, {"2.0", 2}, {"1e0", 1}, {"-0", 0},
      {"3", -1}, {"-1", -1}, {"1.5", -1}, {"nan", -1}, {"inf", -1}, {"0x1", -1}, {"NP", -1}, {"", -1},
  };
  for (const auto& c : cases) {
    int step = -1;
    EXPECT_EQ(hostcli::ReadListStep(c.text, 3, &step), c.step >= 0) << c.text;
    // The output is compared only after success; nothing is expected of it for a refused text.
    if (c.step >= 0) {
      EXPECT_EQ(step, c.step) << c.text;
    }
  }
}

// A point's time is a number of seconds from 0 on, and the point lies before the end of the
// input: every refusal names the point.
TEST(HostCommandLine, PointsAreRefusedNamingThem) {
  struct Case {
    const char* text;
    const char* message;  // null: taken
  };
  // The input is 48000 frames at 48000 Hz, so 1 s is frame 48000, one past the last. 1e15 s would
  // be 4.8e19 frames, more than an int64_t holds, so such times must be refused before they are
  // converted to an integer.
  const Case cases[] = {
      {"Mix@nan=5", "--auto \"Mix@nan=5\": the time takes a number of seconds from 0 on, not \"nan\""},
      {"Mix@inf=5", "--auto \"Mix@inf=5\": the time takes"},
      {"Mix@-1=5", "--auto \"Mix@-1=5\": the time takes"},
      {"Mix@=5", "--auto \"Mix@=5\": the time takes"},
      {"Mix@1s=5", "--auto \"Mix@1s=5\": the time takes"},
      {"Mix=5", "--auto takes NAME@SECONDS=VALUE, not \"Mix=5\""},
      {"Mix@1=5", "--auto \"Mix@1=5\": it lies after the end of the input (1 s)"},
      {"Mix@1e15=5", "--auto \"Mix@1e15=5\": it lies after the end of the input"},
      {"Mix@1e300=5", "--auto \"Mix@1e300=5\": it lies after the end of the input"},
      {"Mix@0.99998=5", nullptr},  // frame 47999, the last
      {"Mix@0=5", nullptr},
  };
  for (const Case& c : cases) {
    hostcli::Point point;
    std::string error;
    // Starts below the valid range, so an accepted point that never wrote its frame fails the
    // check against 0.
    int64_t frame = -1;
    // PointFrame runs only if ReadPoint took the text. Both write to the same error, so a case
    // need not say which of the two refuses it.
    const bool taken = hostcli::ReadPoint(c.text, &point, &error) && hostcli::PointFrame(point, 48000.0, 48000, &frame, &error);
    if (c.message == nullptr) {
      EXPECT_TRUE(taken) << c.text << ": " << error;
      EXPECT_GE(frame, 0);
      EXPECT_LT(frame, 48000);
    } else {
      EXPECT_FALSE(taken) << c.text;
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

}  // namespace
