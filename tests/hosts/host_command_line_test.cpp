#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/tool/CommandLine.h"

namespace {

using vst3host::tool::CommandLine;
using vst3host::tool::ParseCommandLine;

TEST(HostCommandLine, ReadsCommandsFilesAndOptions) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"render", "in.wav",  "--set",    "Slope=75", "out.wav",  "--auto",      "Mix@1.5=50",
                                "--rate", "96000",   "--block",  "64",       "--double", "--host-name", "Fruity",
                                "--set",  "Gain=-3", "--bundle", "/b.vst3",  "--state",  "s.bin"},
                               &line, &error))
      << error;
  EXPECT_EQ(line.command, "render");
  EXPECT_EQ(line.files, (std::vector<std::string>{"in.wav", "out.wav"}));
  EXPECT_EQ(line.sets, (std::vector<std::string>{"Slope=75", "Gain=-3"}));
  EXPECT_EQ(line.points, (std::vector<std::string>{"Mix@1.5=50"}));
  EXPECT_EQ(line.sampleRate.value_or(0.0), 96000.0);
  EXPECT_EQ(line.blockSize, 64);
  EXPECT_TRUE(line.doublePrecision);
  EXPECT_EQ(line.hostName, "Fruity");
  EXPECT_EQ(line.bundle, "/b.vst3");
  EXPECT_EQ(line.stateFile, "s.bin");

  ASSERT_TRUE(ParseCommandLine({"info"}, &line, &error)) << error;
  EXPECT_EQ(line.hostName, "OmbrelHost");
  EXPECT_EQ(line.blockSize, 512);
  EXPECT_FALSE(line.sampleRate);
  EXPECT_FALSE(line.doublePrecision);
  ASSERT_TRUE(ParseCommandLine({"demo"}, &line, &error)) << error;
  ASSERT_TRUE(ParseCommandLine({"demo", "folder"}, &line, &error)) << error;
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
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, &line, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(HostCommandLine, SplitsSettingsAndPoints) {
  std::string name, value;
  double seconds = -1.0;
  EXPECT_TRUE(vst3host::tool::SplitSetting("Filter Mode=NP", &name, &value));
  EXPECT_EQ(name, "Filter Mode");
  EXPECT_EQ(value, "NP");
  EXPECT_TRUE(vst3host::tool::SplitSetting("Gain=-3=4", &name, &value));
  EXPECT_EQ(value, "-3=4");
  for (const char* bad : {"Slope", "=5", "Slope="})
    EXPECT_FALSE(vst3host::tool::SplitSetting(bad, &name, &value)) << bad;

  EXPECT_TRUE(vst3host::tool::SplitPoint("Mix@1.5=50", &name, &seconds, &value));
  EXPECT_EQ(name, "Mix");
  EXPECT_EQ(seconds, 1.5);
  EXPECT_EQ(value, "50");
  EXPECT_TRUE(vst3host::tool::SplitPoint("a@b@0=on", &name, &seconds, &value));
  EXPECT_EQ(name, "a@b");
  EXPECT_EQ(seconds, 0.0);
  for (const char* bad : {"Mix=50", "Mix@=50", "@1=50", "Mix@-1=50", "Mix@x=50", "Mix@inf=50", "Mix@1"}) {
    EXPECT_FALSE(vst3host::tool::SplitPoint(bad, &name, &seconds, &value)) << bad;
  }
}

}  // namespace
