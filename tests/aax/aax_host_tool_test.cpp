// ombrel-aax-host on the built bundle: its two commands, its script option, its failures
// for bad arguments, and the input it refuses as the VST3 tool does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "aax_bundle_support.h"
#include "hosts/audio/WavFile.h"

namespace {

using aax_test::RunCommand;

std::string Tool(const std::string& arguments) {
  return std::string("'") + aax_test::kToolPath + "' " + arguments + " 2>&1";
}

std::string Bundle() { return std::string(" --bundle '") + aax_test::kBundlePath + "'"; }

TEST(AaxHostTool, RegisterPrintsTranscriptDescriptionAndBalance) {
  int status = -1;
  const std::string output = RunCommand(Tool("register" + Bundle()), status);
  EXPECT_EQ(status, 0) << output;
  for (const char* expected :
       {"== ACFStartup", "== ACFRegisterPlugin", "F.3(CLS_Coll,0,IID_Coll) -> 0",
        "K.15(7,3,\"Transport\",65535) -> 0", "result 0, plug-in definition received",
        "effect \"com.Drovenic.aax.OmbrelV2nogpu\"", "host references: balanced", "a.2() -> 0"}) {
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

TEST(AaxHostTool, RegisterWithAScriptShowsTheFailure) {
  int status = -1;
  const std::string output =
      RunCommand(Tool("register" + Bundle() + " --script 'M.4#13=-20001'"), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("result -20001, plug-in definition none"), std::string::npos) << output;
  EXPECT_NE(output.find("AAXRegisterPlugin exception caught: AAX_ERROR_INVALID_PARAMETER_ID"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("host references: balanced"), std::string::npos) << output;
}

TEST(AaxHostTool, LifecycleShowsTheEntryPointAnswers) {
  int status = -1;
  const std::string output = RunCommand(Tool("lifecycle" + Bundle()), status);
  EXPECT_EQ(status, 0) << output;
  for (const char* expected :
       {"live objects 0", "version 0x0000020300D5E5B4", "== ACFStartup again",
        "result 0, component null", "result -20009, factory null", "host references: balanced"}) {
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

// Bad arguments give the usage code 2, a module that cannot be loaded the failure code 1, as
// the VST3 tool's codes.
TEST(AaxHostTool, BadArgumentsFailWithUsage) {
  int status = -1;
  EXPECT_NE(RunCommand(Tool(""), status).find("usage:"), std::string::npos);
  EXPECT_EQ(status, 2);
  EXPECT_NE(RunCommand(Tool("nonsense"), status).find("unknown command"), std::string::npos);
  EXPECT_EQ(status, 2);
  EXPECT_NE(RunCommand(Tool("register --script nonsense"), status).find("not a script rule"),
            std::string::npos);
  EXPECT_EQ(status, 2);
  EXPECT_NE(RunCommand(Tool("register --bundle /nonexistent"), status).find("cannot open"),
            std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(RunCommand(Tool("--help"), status).find("usage:"), 0u);
  EXPECT_EQ(status, 0);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder of its own for one test's files, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/aax_host_tool_XXXXXX";
    if (mkdtemp(pattern)) mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// Two channels of noise at the rate, as 32-bit floats.
void WriteNoise(const std::string& path, double rate, int64_t frames) {
  vst3host::AudioBuffer audio(2, frames, rate);
  std::mt19937 random(58);
  std::uniform_real_distribution<double> noise(-0.25, 0.25);
  for (auto& channel : audio.channels) {
    for (double& sample : channel) sample = noise(random);
  }
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(path, audio, vst3host::SampleFormat::kFloat32, &error)) << error;
}

// A WAV file whose header gives the rate, whatever rate its writer would accept.
void WriteNoiseAtAnyRate(const std::string& path, double rate) {
  WriteNoise(path, 48000.0, 4800);
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string text(bytes.begin(), bytes.end());
  const size_t fmt = text.find("fmt ");
  ASSERT_NE(fmt, std::string::npos);
  const uint32_t hz = static_cast<uint32_t>(rate);
  const uint32_t bytesPerSecond = hz * 8u;  // two 32-bit channels (wraps, as a broken file may)
  for (int i = 0; i < 4; ++i) {
    bytes[fmt + 12 + i] = static_cast<char>((hz >> (8 * i)) & 0xFF);
    bytes[fmt + 16 + i] = static_cast<char>((bytesPerSecond >> (8 * i)) & 0xFF);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every rate the effect does not run at, every automation point the tool cannot honour as
// written and every value outside a parameter's range is refused with the VST3 tool's code
// (a file at such a rate the failure code, the others the usage code) and a
// message naming the file, the point or the value; nothing is rendered or dropped silently.
TEST(AaxHostTool, RefusesRatesPointsAndValuesItCannotHonour) {
  TempFolder folder;
  const std::string in = folder.File("in.wav");
  const std::string out = folder.File("out.wav");
  WriteNoise(in, 48000.0, 4800);
  struct Case {
    std::string arguments;
    std::string message;
    int status = 2;  // the usage code; a file the effect cannot run at fails (1), as in the VST3 tool
  };
  std::vector<Case> cases;
  for (const double rate : {1.0, 100.0, 7999.0, 384001.0, 1e7, 2147483647.0}) {
    const std::string file = folder.File("rate" + std::to_string(static_cast<long long>(rate)) + ".wav");
    WriteNoiseAtAnyRate(file, rate);
    cases.push_back({"render " + Quoted(file) + " " + Quoted(out), file + " has a sample rate of ", 1});
  }
  for (const char* rate : {"1", "7999", "384001", "1e7", "fast"}) {
    cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --rate " + rate,
                     "--rate takes a sample rate in Hz from 8000 to 384000"});
  }
  for (const char* point : {"Slope@nan=25", "Slope@inf=25", "Slope@-1=25", "Slope@=25", "Slope@0x10=25"}) {
    cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --auto " + Quoted(point),
                     "--auto \"" + std::string(point) + "\": the time takes"});
  }
  for (const char* point : {"Slope@0.1=25", "Slope@5=25", "Slope@1e15=25"}) {
    cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --auto " + Quoted(point),
                     "--auto \"" + std::string(point) + "\": it lies after the end of the input (0.1 s)"});
  }
  const std::pair<const char*, const char*> values[] = {
      {"Slope@0.01=150", "Slope takes values from 0.00% to 100.00%, not \"150\""},
      {"Slope@0.01=150 %", "Slope takes values from 0.00% to 100.00%, not \"150 %\""},
      {"Slope@0.01=-1e308", "Slope takes values from 0.00% to 100.00%"},
      {"Slope@0.01=0x10", "Slope takes values from 0.00% to 100.00%, not \"0x10\""},
      {"Center Frequency@0.01=0", "Center Frequency takes values from 10.00Hz to 22000.00Hz"},
      {"Center Frequency@0.01=1e9", "Center Frequency takes values from 10.00Hz to 22000.00Hz"},
      {"Center Frequency@0.01=22 kHz", "Center Frequency takes values from 10.00Hz to 22000.00Hz"},
      {"Mix@0.01=-1", "Mix takes values from 0.00% to 100.00%"},
      {"Gain@0.01=nan", "Gain takes values from -24.00dB to 24.00dB"},
      {"Filter Mode@0.01=0x10", "Filter Mode takes one of \"LP\", \"NP\", \"ZD\", not \"0x10\""},
      {"Quality@0.01=Max", "Quality cannot be automated; give it with --set"},
      {"Volume@0.01=3", "no parameter \"Volume\""},
  };
  for (const auto& [point, reason] : values) {
    cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --auto " + Quoted(point),
                     "--auto \"" + std::string(point) + "\": " + reason});
  }
  cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --auto 'Slope=25'",
                   "--auto takes NAME@SECONDS=VALUE, not \"Slope=25\""});
  // The values of --set are checked alike.
  cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --set 'Slope=150'",
                   "Slope takes values from 0.00% to 100.00%, not \"150\""});
  cases.push_back({"render " + Quoted(in) + " " + Quoted(out) + " --set 'Quality=7'",
                   "Quality takes one of \"Low\", \"Eco\", \"Medium\", \"High\", \"Max\" or a step from 0 to 4, "
                   "not \"7\""});
  for (const Case& c : cases) {
    std::filesystem::remove(out);
    int status = -1;
    const std::string output = RunCommand(Tool(c.arguments + Bundle()), status);
    EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
    EXPECT_TRUE(Contains(output, c.message)) << c.message << "\n" << output;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}

// What the tool takes: a point at the last frame, a value with the unit the effect shows, a
// value text in any letter case; the file at its own rate or at the one given.
TEST(AaxHostTool, RendersAtTheFilesRateWithTheValuesItTakes) {
  TempFolder folder;
  const std::string in = folder.File("in.wav");
  const std::string out = folder.File("out.wav");
  WriteNoise(in, 44100.0, 4410);
  int status = -1;
  std::string output = RunCommand(Tool("render " + Quoted(in) + " " + Quoted(out) + Bundle() +
                                       " --auto 'Slope@0.09998=25 %' --auto 'Filter Mode@0=np'" +
                                       " --auto 'Center Frequency@0.05=22000.00Hz' --set 'Quality=high'"),
                                  status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(Contains(output, "at 44100 Hz")) << output;
  EXPECT_TRUE(Contains(output, "with 3 automation points")) << output;
  vst3host::AudioBuffer written;
  std::string error;
  ASSERT_TRUE(vst3host::ReadAudioFile(out, &written, &error)) << error;
  EXPECT_EQ(written.sampleRate, 44100.0);
  output = RunCommand(Tool("render " + Quoted(in) + " " + Quoted(out) + Bundle() + " --rate 96000"), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(Contains(output, "at 96000 Hz")) << output;
  ASSERT_TRUE(vst3host::ReadAudioFile(out, &written, &error)) << error;
  EXPECT_EQ(written.sampleRate, 96000.0);
}

// A parameter set twice takes its last value, through automation or through the state.
TEST(AaxHostTool, ASettingGivenTwiceTakesItsLastValue) {
  int status = -1;
  const std::string output = RunCommand(
      Tool("info" + Bundle() + " --set Quality=High --set Slope=10 --set Quality=Low --set Slope=90"), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(Contains(output, "Quality               discrete    5      no      Low           Low")) << output;
  EXPECT_TRUE(Contains(output, "50.00%        90.00%")) << output;
}

// A registration that fails after a successful start-up still shuts the module down: its
// start-up objects are released (the sanitizer build reports any leak) and the host's
// references balance.
TEST(AaxHostTool, ShutsTheModuleDownAfterAFailedRegistration) {
  for (const char* rule : {"R.0=-20001", "M.4#13=-20001"}) {
    SCOPED_TRACE(rule);
    int status = -1;
    const std::string output = RunCommand(Tool(std::string("info") + Bundle() + " --script '" + rule + "'"), status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_TRUE(Contains(output, "ombrel-aax-host: ACFRegisterPlugin answered")) << output;
    EXPECT_TRUE(Contains(output, "teardown: live objects 0, host references balanced")) << output;
    EXPECT_FALSE(Contains(output, "LeakSanitizer")) << output;
  }
}

// The options both tools share are read by one parser: the same refusals as the VST3 tool's.
TEST(AaxHostTool, OptionsAreCheckedAsTheVst3ToolChecksThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"info --block abc", "--block takes a whole number of frames from 1 to 1048576, not abc"},
      {"info --block 0", "--block takes"},
      {"info --channels 3", "--channels takes 1 or 2, not 3"},
      {"info --double", "unknown option --double"},
      {"info --host-loop none", "unknown option --host-loop"},
      {"info x", "info takes no file"},
      {"render a.wav", "render takes IN.wav OUT.wav"},
      {"info --scale 2", "are only for editor"},
      {"editor o.png --scale 9", "--scale takes a content scale from 0.5 to 4, not 9"},
      {"editor o.png --dpi 1000", "--dpi takes a whole number from 48 to 480, not 1000"},
      {"info --set", "--set needs a value"},
      {"latency --auto Slope@0=5", "--auto is only for render"},
  };
  for (const auto& [arguments, message] : cases) {
    int status = -1;
    const std::string output = RunCommand(Tool(arguments), status);
    EXPECT_EQ(status, 2) << arguments << "\n" << output;
    EXPECT_TRUE(Contains(output, message)) << message << "\n" << output;
  }
}

}  // namespace
