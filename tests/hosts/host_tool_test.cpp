// The command-line tool end to end: its commands on the built bundle, its output files and
// its errors and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/audio/WavFile.h"
#include "hosts/tool/Commands.h"
#include "tests/hosts/host_plugin_support.h"
#include "tests/support/refused_records.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the tool's entry point inside the test process and captures both streams. The bundle option
// is appended here, so a test that needs another bundle has to call Run itself.
ToolRun RunTool(std::vector<std::string> args) {
  args.push_back("--bundle");
  args.push_back(host_test::BundlePath());
  std::ostringstream out, err;
  int code = vst3host::tool::Run(args, out, err);
  return ToolRun{code, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HostTool, InfoListsTheClassAndEveryParameter) {
  ToolRun run = RunTool({"info"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "OmbrelV2nogpu")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Parameters (16)")) << run.out;
  // Each text is searched for on its own, so the order and spacing between the entries of the
  // listing are free to change.
  for (const char* line : {"0x10000  Bypass", "Slope", "Center Frequency", "Low, Eco, Medium, High, Max", "LP, NP, ZD",
                           "Latency:  384 samples"}) {
    EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
  }
}

// A host that lists plug-ins by their class shows the class's vendor: it is the factory's, in
// both forms of the class information.
TEST(HostTool, TheClassCarriesTheFactorysVendor) {
  std::unique_ptr<vst3host::tool::Session> session = host_test::StartSession({}, 2);
  ASSERT_TRUE(session);
  // Copied: the information goes with the session.
  const std::string vendor = session->Plugin().Factory().vendor;
  const vst3host::ClassInfo& info = session->Plugin().Class();
  EXPECT_FALSE(vendor.empty());
  EXPECT_EQ(info.vendor, vendor);
  EXPECT_EQ(info.unicodeVendor, vendor);
  // Ends this session before the tool runs on the same bundle. From here on only the copied vendor
  // may be used, not info.
  session.reset();
  ToolRun run = RunTool({"info"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string line =
      "Vendor:   \"" + vendor + "\" in the class information, \"" + vendor + "\" in its Unicode form";
  EXPECT_TRUE(Contains(run.out, line)) << run.out;
}

TEST(HostTool, RendersAFileWithSettingsAndAutomation) {
  host_test::TempFolder folder;
  const std::string in = folder.File("in.wav");
  const std::string out = folder.File("out.wav");
  std::string error;
  // Half a second of noise: 24000 frames at 48000 Hz, so the automation point at 0.25 s falls in
  // the middle. The fixed seed makes each run compare the same samples.
  const vst3host::AudioBuffer input = host_test::MakeNoise(2, 24000, 48000.0, 0.25, 51);
  ASSERT_TRUE(vst3host::WriteWavFile(in, input, vst3host::SampleFormat::kFloat32, &error)) << error;
  ToolRun run = RunTool({"render", in, out, "--set", "Filter Mode=NP", "--set", "Slope=50", "--auto", "Gain@0.25=-6",
                         "--double", "--block", "100"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "Filter Mode = NP")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Latency:  256 samples")) << run.out;
  EXPECT_TRUE(Contains(run.out, "1 automation points")) << run.out;
  vst3host::AudioBuffer output;
  ASSERT_TRUE(vst3host::ReadAudioFile(out, &output, &error)) << error;
  // The output is as long as the input although it is delayed, so the last 256 input frames do not
  // appear in it.
  ASSERT_EQ(output.Frames(), input.Frames());
  EXPECT_EQ(output.sampleRate, 48000.0);
  // Flat: the input delayed by 256. The point at 0.25 s (frame 12000) falls into the block
  // starting at 12000.
  EXPECT_NEAR(output.channels[0][11999], input.channels[0][11999 - 256], 1e-6);
  // A gain of -6 dB is a factor of 10^(-6/20) = 0.501187. With blocks of 100 frames, block 120
  // starts at frame 12000, so the frame before it still has the old gain and this one has the new
  // gain in full. The tolerance of 1e-6 leaves room for the 32-bit samples in the input file and
  // for the rounded factor.
  EXPECT_NEAR(output.channels[1][12000], input.channels[1][12000 - 256] * 0.501187, 1e-6);
}

TEST(HostTool, SavesAndLoadsStateFiles) {
  host_test::TempFolder folder;
  const std::string state = folder.File("settings.state");
  ToolRun save = RunTool({"save", state, "--set", "Quality=Max", "--set", "Filter Mode=NP", "--set", "Mix=42"});
  ASSERT_EQ(save.code, 0) << save.err;
  EXPECT_TRUE(fs::exists(state));
  // A successful save must leave no partial file beside the finished one.
  EXPECT_FALSE(fs::exists(state + ".part"));
  ToolRun load = RunTool({"load", state});
  ASSERT_EQ(load.code, 0) << load.err;
  for (const char* line : {"Quality = Max", "Filter Mode = NP", "Mix = 42"}) {
    EXPECT_TRUE(Contains(load.out, line)) << line << "\n" << load.out;
  }
  // The latency depends on the settings in the file: NP at Max quality gives 4096 samples, the
  // same figure the demo test expects for that pair. The output must also say that loading the
  // state changed the latency.
  ToolRun latency = RunTool({"latency", "--state", state});
  ASSERT_EQ(latency.code, 0) << latency.err;
  EXPECT_TRUE(Contains(latency.out, "Latency:  4096 samples")) << latency.out;
  EXPECT_TRUE(Contains(latency.out, "latency changed")) << latency.out;
}

// A state file whose record holds no state of the effect, or a cut one, is refused: the tool
// says so and exits with 1, where the file it saved loads.
TEST(HostTool, LoadRefusesARecordThatHoldsNoState) {
  host_test::TempFolder folder;
  const std::string state = folder.File("saved.state");
  ASSERT_EQ(RunTool({"save", state, "--set", "Filter Mode=NP"}).code, 0);
  const std::vector<char> saved = host_test::ReadBytes(state);
  // Makes sure that there are enough bytes for the iterator arithmetic below, which takes four off
  // the end.
  ASSERT_GT(saved.size(), 40u);
  // The block is everything before the trailing four-byte bypass flag. The flag goes to Records
  // separately, as the little-endian bytes of 1, so that the records can be built from a block the
  // tool has just written itself.
  const std::vector<uint8_t> block(saved.begin(), saved.end() - 4);
  for (const refused_records::Record& record : refused_records::Records(block, {1, 0, 0, 0})) {
    SCOPED_TRACE(record.what);
    const std::string path = folder.File("refused.state");
    host_test::WriteBytes(path, std::vector<char>(record.bytes.begin(), record.bytes.end()));
    ToolRun run = RunTool({"load", path});
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_TRUE(Contains(run.err, "refused the state")) << run.err;
    EXPECT_FALSE(Contains(run.out, "Loaded the state")) << run.out;
  }
  // The untouched file still loads after all the refusals, which shows that they came from the
  // contents of the records and not from the way the test calls the tool.
  ToolRun load = RunTool({"load", state});
  EXPECT_EQ(load.code, 0) << load.err;
  EXPECT_TRUE(Contains(load.out, "Filter Mode = NP")) << load.out;
}

TEST(HostTool, ErrorsGiveAMessageAndAnExitCode) {
  host_test::TempFolder folder;
  const std::string in = folder.File("in.wav");
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, host_test::MakeNoise(2, 4800, 48000.0, 0.1, 52),
                                     vst3host::SampleFormat::kFloat32, &error));
  const std::string surround = folder.File("surround.wav");
  ASSERT_TRUE(vst3host::WriteWavFile(surround, host_test::MakeNoise(6, 4800, 48000.0, 0.1, 53),
                                     vst3host::SampleFormat::kFloat32, &error));
  host_test::WriteBytes(folder.File("junk.state"), {'j', 'u', 'n', 'k'});
  // The same file cut after 100 bytes (five frames of its data), one with no frames at all,
  // and one at a rate no plug-in runs at.
  std::vector<char> bytes = host_test::ReadBytes(in);
  // The header still announces 4800 frames, so the reader has to notice that the data ends early.
  bytes.resize(100);
  const std::string truncated = folder.File("truncated.wav");
  host_test::WriteBytes(truncated, bytes);
  const std::string empty = folder.File("empty.wav");
  ASSERT_TRUE(vst3host::WriteWavFile(empty, vst3host::AudioBuffer(2, 0, 48000.0), vst3host::SampleFormat::kFloat32,
                                     &error));
  const std::string slow = folder.File("slow.wav");
  ASSERT_TRUE(vst3host::WriteWavFile(slow, host_test::MakeNoise(2, 100, 1.0, 0.1, 54),
                                     vst3host::SampleFormat::kFloat32, &error));
  const std::string stateFolder = folder.File("state.d");
  // A folder at the path of a state file exists and can be found, but it has no contents to load.
  // It checks that the tool looks at the kind of file and not just at whether the path exists.
  fs::create_directory(stateFolder);
  const std::string out = folder.File("out.wav");

  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Exit code 2 stands for a request that is wrong in itself, such as an unknown name or a value
  // out of range, and 1 for a file, state or bundle that fails. The load case with both a junk
  // file and --set expects 2, so bad arguments win over bad contents. "bypass" in lower case fits
  // both "Bypass" and "ByPass" and is therefore ambiguous. The input lasts 4800 / 48000 = 0.1 s,
  // which puts Mix@5 after its end.
  const Case cases[] = {
      {{"render", in}, 2, "render takes an input and an output file"},
      {{"render", in, out, "--set", "Volume=3"}, 2, "no parameter \"Volume\""},
      {{"render", in, out, "--set", "Slope=150"}, 2, "Slope takes values from 0 to 100"},
      {{"render", in, out, "--set", "Filter Mode=XY"}, 2, "\"LP\", \"NP\", \"ZD\""},
      {{"render", in, out, "--set", "Quality=2.5"}, 2, "whole steps"},
      {{"render", in, out, "--set", "bypass=on"}, 2, "could be \"Bypass\", \"ByPass\""},
      {{"render", in, out, "--auto", "Quality@0.01=Max"}, 2, "Quality cannot be automated"},
      {{"render", in, out, "--auto", "Mix@5=10"}, 2, "after the end of the input"},
      {{"render", folder.File("missing.wav"), out}, 1, "missing.wav"},
      {{"render", surround, out}, 1, "only mono and stereo"},
      {{"render", in, folder.File("no/folder/out.wav")}, 1, "cannot write"},
      {{"load", folder.File("junk.state")}, 1, "refused the state"},
      {{"load", folder.File("missing.state")}, 1, "missing.state"},
      {{"load", folder.File("junk.state"), "--set", "Mix=3"}, 2, "load takes no --set"},
      {{"save", folder.File("no/folder/s.state")}, 1, "cannot write"},
      {{"latency", "--state", folder.File("junk.state")}, 1, "refused the state"},
      {{"render", truncated, out}, 1, "truncated.wav is cut short"},
      {{"render", empty, out}, 1, "empty.wav holds no audio frames"},
      {{"render", slow, out}, 1, "sample rate of 1 Hz"},
      {{"render", in, out, "--rate", "1"}, 2, "--rate takes a sample rate in Hz from 8000 to 384000"},
      {{"render", in, out, "--rate", "768000"}, 2, "--rate takes a sample rate in Hz from 8000 to 384000"},
      {{"load", stateFolder}, 1, "state.d: it is not a regular file"},
      {{"latency", "--state", stateFolder}, 1, "state.d: it is not a regular file"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.code, c.code) << c.message << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << "\n" << run.err;
    // For a folder the message must name the kind of file; it must not read as if the plug-in had
    // been offered a state and turned it down.
    EXPECT_FALSE(Contains(run.err, "refused the state") && Contains(c.message, "regular file")) << run.err;
  }
  // One check after the loop is enough, since none of the cases may write this file.
  EXPECT_FALSE(fs::exists(out));

  std::ostringstream o, e;
  // Calls Run directly because RunTool would add the real bundle as a second --bundle option.
  EXPECT_EQ(vst3host::tool::Run({"info", "--bundle", folder.File("none.vst3")}, o, e), 1);
  EXPECT_TRUE(Contains(e.str(), "no plug-in bundle at")) << e.str();
}

// The built tool with the arguments; its exit code and what it wrote to its error stream.
ToolRun RunExecutable(const std::vector<std::string>& args) {
  host_test::TempFolder folder;
  const std::string errors = folder.File("stderr.txt");
  std::string command = "'" + std::string(OMBREL_TEST_VST3_TOOL) + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " --bundle '" + host_test::BundlePath() + "' >/dev/null 2>'" + errors + "'";
  const int status = std::system(command.c_str());
  // The file has to be read before the function returns, because the local folder is deleted with
  // its contents at that point.
  const std::vector<char> bytes = host_test::ReadBytes(errors);
  // A run that did not exit normally gives -1, which matches none of the expected codes. The
  // output stream is discarded, so out stays empty.
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", std::string(bytes.begin(), bytes.end())};
}

// A WAV file whose header gives the rate, whatever rate its writer would accept.
void WriteWavAtRate(const std::string& path, double rate) {
  std::string error;
  // Written at a normal rate first, then patched. ASSERT_TRUE returns from the function on
  // failure, which is why this helper returns void.
  ASSERT_TRUE(vst3host::WriteWavFile(path, host_test::MakeNoise(2, 4800, 48000.0, 0.1, 56),
                                     vst3host::SampleFormat::kFloat32, &error))
      << error;
  std::vector<char> bytes = host_test::ReadBytes(path);
  // Built from iterators, the string keeps the zero bytes of the header, so the search does not
  // stop at the first of them.
  const std::string text(bytes.begin(), bytes.end());
  const size_t fmt = text.find("fmt ");
  ASSERT_NE(fmt, std::string::npos);
  const uint32_t hz = static_cast<uint32_t>(rate);
  const uint32_t bytesPerSecond = hz * 8u;  // two 32-bit channels (wraps, as a broken file may)
  for (int i = 0; i < 4; ++i) {
    // After the four-byte chunk name come the chunk size (4), the format tag (2) and the channel
    // count (2), so the sample rate is at offset 12 and the bytes per second at 16. Both are
    // little-endian: 7999 is 0x1F3F and is stored as 3F 1F 00 00, with 63992 bytes per second. For
    // 2147483647 the product wraps to 4294967288.
    bytes[fmt + 12 + i] = static_cast<char>((hz >> (8 * i)) & 0xFF);
    bytes[fmt + 16 + i] = static_cast<char>((bytesPerSecond >> (8 * i)) & 0xFF);
  }
  host_test::WriteBytes(path, bytes);
}

// Every automation point the tool cannot honour as written, and every rate it does not run
// at, is refused through the built tool with the usage code (a file's rate: the failure
// code) and a message that names the point or the file; nothing is rendered.
TEST(HostTool, TheExecutableRefusesPointsAndRatesItCannotHonour) {
  host_test::TempFolder folder;
  const std::string in = folder.File("in.wav");
  const std::string out = folder.File("out.wav");
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, host_test::MakeNoise(2, 4800, 48000.0, 0.1, 57),
                                     vst3host::SampleFormat::kFloat32, &error));
  struct Case {
    std::string input;
    std::string point;  // "" for none
    int code;
    std::string message;
  };
  std::vector<Case> cases;
  // Times that are no plain, finite, non-negative decimal number: not a number, infinite,
  // negative, left out, or written in hexadecimal.
  for (const char* point : {"Slope@nan=25", "Slope@inf=25", "Slope@-1=25", "Slope@=25", "Slope@0x10=25"}) {
    cases.push_back({in, point, 2, "--auto \"" + std::string(point) + "\": the time takes"});
  }
  // The input has 4800 frames at 48000 Hz, so 0.1 s would be frame 4800, one past the last frame
  // 4799. The end itself is therefore already refused, like the times far beyond it.
  for (const char* point : {"Slope@0.1=25", "Slope@5=25", "Slope@1e15=25"}) {
    cases.push_back({in, point, 2, "--auto \"" + std::string(point) + "\": it lies after the end"});
  }
  // The time 0.01 s is frame 480, well inside the input, so the refusal can only be about the
  // value or the parameter. The hexadecimal texts must not be read as numbers, and -1e308 checks
  // that an extreme but finite value still gets the message about the range.
  const std::pair<const char*, const char*> values[] = {
      {"Slope@0.01=150", "Slope takes values from 0 to 100"},
      {"Slope@0.01=150 %", "Slope takes a number"},
      {"Slope@0.01=-1e308", "Slope takes values from 0 to 100"},
      {"Slope@0.01=0x10", "Slope takes a number"},
      {"Center Frequency@0.01=0", "Center Frequency takes values from 10 to 22000"},
      {"Center Frequency@0.01=1e9", "Center Frequency takes values from 10 to 22000"},
      {"Mix@0.01=-1", "Mix takes values from 0 to 100"},
      {"Filter Mode@0.01=0x10", "Filter Mode takes one of"},
      {"Quality@0.01=Max", "Quality cannot be automated"},
  };
  for (const auto& [point, reason] : values) {
    cases.push_back({in, point, 2, "--auto \"" + std::string(point) + "\": " + reason});
  }
  cases.push_back({in, "Slope=25", 2, "--auto takes NAME@SECONDS=VALUE, not \"Slope=25\""});
  // 7999 and 384001 lie one step outside the range from 8000 to 384000 on either side; the others
  // lie far outside it. These cases expect code 1, since the fault is in the file and not in the
  // arguments.
  for (const double rate : {1.0, 100.0, 7999.0, 384001.0, 1e7, 2147483647.0}) {
    const std::string file = folder.File("rate" + std::to_string(static_cast<long long>(rate)) + ".wav");
    WriteWavAtRate(file, rate);
    cases.push_back({file, "", 1, file + " has a sample rate of "});
  }
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", c.input, out};
    if (!c.point.empty()) args.insert(args.end(), {"--auto", c.point});
    // Removed before each run, so that a file one case wrote by mistake is not blamed on the next.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(out);
    const ToolRun run = RunExecutable(args);
    EXPECT_EQ(run.code, c.code) << c.message << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.message << "\n" << run.err;
    EXPECT_FALSE(fs::exists(out)) << c.message;
  }
}

// A parameter set twice takes its last value, whether it reaches the plug-in as automation
// or through its state (the tool used to insist on the first one).
TEST(HostTool, ASettingGivenTwiceTakesItsLastValue) {
  host_test::TempFolder folder;
  const std::string state = folder.File("twice.state");
  // The two Quality settings are kept apart by one for Slope, so the last value has to win even
  // when the repeated names are not next to each other.
  ToolRun save = RunTool({"save", state, "--set", "Quality=High", "--set", "Slope=10", "--set", "Quality=Low",
                          "--set", "Slope=90"});
  ASSERT_EQ(save.code, 0) << save.err;
  EXPECT_TRUE(Contains(save.out, "Quality = Low")) << save.out;
  EXPECT_FALSE(Contains(save.out, "Quality = High")) << save.out;
  // Loading shows that the file itself holds the last values, not just the report printed while
  // saving.
  ToolRun load = RunTool({"load", state});
  ASSERT_EQ(load.code, 0) << load.err;
  EXPECT_TRUE(Contains(load.out, "Quality = Low")) << load.out;
  EXPECT_TRUE(Contains(load.out, "Slope = 90")) << load.out;
}

// The ends of the supported range render.
TEST(HostTool, RendersAtTheLowestAndHighestSampleRate) {
  host_test::TempFolder folder;
  // Both passes use the same file names, and the second overwrites the first. The 4096 frames last
  // 512 ms at 8000 Hz but less than 11 ms at 384000 Hz.
  for (double rate : {8000.0, 384000.0}) {
    const std::string in = folder.File("in.wav");
    const std::string out = folder.File("out.wav");
    std::string error;
    ASSERT_TRUE(vst3host::WriteWavFile(in, host_test::MakeNoise(2, 4096, rate, 0.25, 55),
                                       vst3host::SampleFormat::kFloat32, &error));
    ToolRun run = RunTool({"render", in, out, "--set", "Filter Mode=ZD"});
    ASSERT_EQ(run.code, 0) << rate << "\n" << run.err;
    vst3host::AudioBuffer output;
    ASSERT_TRUE(vst3host::ReadAudioFile(out, &output, &error)) << error;
    EXPECT_EQ(output.sampleRate, rate);
    EXPECT_EQ(output.Frames(), 4096);
  }
}

TEST(HostTool, DemoRendersEverySettingAndMeasuresItsTilt) {
  host_test::TempFolder folder;
  ToolRun run = RunTool({"demo", folder.Path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  // The input and eight renders, one for each row of the table counted below.
  for (const char* file : {"input.wav", "lp_low_flat.wav", "lp_low_up3.wav", "lp_max_up3.wav", "lp_max_down3.wav",
                           "np_max_up3.wav", "np_max_down3.wav", "zd_up3.wav", "zd_down3.wav"}) {
    EXPECT_TRUE(fs::exists(folder.Path() / file)) << file;
  }
  // Each row: mode, quality, tilt set, latency, tilt measured; the long filters within
  // 0.1 dB per octave, the shortest within 0.2.
  std::istringstream lines(run.out);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    std::string mode, quality, set, unit, latency, samples, measured;
    // Reads seven fields separated by spaces and skips every line that has fewer or whose fourth
    // field is not the unit, such as headings and other messages. The mode and the quality are
    // separate fields, so ZD, which has no quality, must show a "-" in that place.
    if (!(row >> mode >> quality >> set >> unit >> latency >> samples >> measured) || unit != "dB/oct") continue;
    ++rows;
    EXPECT_NEAR(std::stod(measured), std::stod(set), quality == "Low" ? 0.2 : 0.1) << line;
    const std::map<std::string, std::string> latencies = {
        {"LP Low", "384"}, {"LP Max", "6144"}, {"NP Max", "4096"}, {"ZD -", "0"}};
    // A mode and quality missing from the map make at() throw, which fails the test instead of
    // letting an unknown row pass.
    EXPECT_EQ(latency, latencies.at(mode + " " + quality)) << line;
  }
  // Without this count, a change in the table's format could make the loop skip every line, and
  // the test would pass without checking anything.
  EXPECT_EQ(rows, 8) << run.out;
}

// The editor's own menus are drawn inside the editor: a click opens the plug-in menu and a
// click on its "About ..." row (editor units) answers it; the about box reaches the host.
TEST(HostTool, EditorMenuItemsAreAnsweredByClicks) {
  host_test::TempFolder folder;
  const std::string png = folder.File("menu.png");
  // The clicks are given in order, as the second one needs the menu that the first one opens. Its
  // position depends on the layout of the menu and has to be changed along with it.
  ToolRun run = RunTool({"editor", png, "--click", "18,18", "--click", "60,69"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "Manufacturer: Drovenic")) << run.out;
}

TEST(HostTool, TheExecutableExitsWithTheUsageCodeOnBadArguments) {
  const std::string tool = OMBREL_TEST_VST3_TOOL;
  // Runs the built program through the shell, so the exit code that scripts get is checked and not
  // just the value Run returns. No command, and a command without its files, are usage errors;
  // asking for help is a success.
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " render >/dev/null 2>&1").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((tool + " --help >/dev/null 2>&1").c_str())), 0);
}

}  // namespace
