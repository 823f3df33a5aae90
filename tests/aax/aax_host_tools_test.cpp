// The AAX host tool against the VST3 host tool on the same input: at the lowest and highest
// sample rates the effect runs at, both process a file at its rate and write the same
// output, sample for sample once each is aligned by the latency its wrapper reported; a
// render starts at every value given, as a host's project load gives; both take and refuse
// the same parameter values, save alike and open the editor's window at the same DPI.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aax_bundle_support.h"
#include "hosts/audio/WavFile.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/wav_files.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

constexpr double kTwoPi = 6.283185307179586;

// The number after `label` in the output; -1 when it is not there.
int64_t NumberAfter(const std::string& output, const std::string& label) {
  const size_t at = output.find(label);
  return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + label.size());
}

struct RenderCase {
  const char* name;
  double rate;
  std::vector<std::string> sets;
  double seconds = 0.25;  // long enough for every filter's latency
};

void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

// A folder of the test's own, which is also the plug-ins' data folder.
class ToolsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/aax_host_tools_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
};

// One tool: its name, and the label its render output puts before the latency it reported.
struct Tool {
  std::string path;
  std::string latencyLabel;
};

const Tool kVst3Tool{OMBREL_TEST_VST3_TOOL, "Latency:  "};
const Tool kAaxTool{OMBREL_TEST_AAX_TOOL, "reported "};

struct Rendered {
  vst3host::AudioBuffer audio;
  int64_t latency = -1;
};

class AaxAndVst3Tools : public ToolsFolder, public ::testing::WithParamInterface<RenderCase> {
 protected:
  // A tone with noise in both channels at the case's rate, written to in.wav.
  void WriteInput() {
    const RenderCase& c = GetParam();
    in = folder + "/in.wav";
    frames = static_cast<int64_t>(c.rate * c.seconds);
    vst3host::AudioBuffer input(2, frames, c.rate);
    std::mt19937 random(59);
    std::uniform_real_distribution<double> noise(-0.15, 0.15);
    for (auto& channel : input.channels) {
      for (size_t i = 0; i < channel.size(); ++i) {
        const double tone = 0.3 * std::sin(kTwoPi * 440.0 * static_cast<double>(i) / c.rate);
        channel[i] = static_cast<float>(tone + noise(random));
      }
    }
    std::string error;
    ASSERT_TRUE(vst3host::WriteWavFile(in, input, vst3host::SampleFormat::kFloat32, &error)) << error;
  }

  // Renders the input through a tool with the arguments after the file names.
  Rendered Render(const Tool& tool, const std::string& out, const std::string& arguments) {
    Rendered rendered;
    const std::string command = Quoted(tool.path) + " render " + Quoted(in) + " " + Quoted(out) + arguments;
    int status = -1;
    const std::string output = aax_test::RunCommand(command + " 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    if (status != 0) return rendered;
    rendered.latency = NumberAfter(output, tool.latencyLabel);
    std::string error;
    EXPECT_TRUE(vst3host::ReadAudioFile(out, &rendered.audio, &error)) << error;
    EXPECT_EQ(rendered.audio.sampleRate, GetParam().rate);
    EXPECT_EQ(rendered.audio.Frames(), frames);
    return rendered;
  }

  std::string SetArguments() const {
    std::string arguments;
    for (const std::string& set : GetParam().sets) arguments += " --set " + Quoted(set);
    return arguments;
  }

  // The two renders, each aligned by the latency it reported, must be equal sample for sample.
  void ExpectTheSame(const Rendered& a, const Rendered& b) {
    ASSERT_GE(a.latency, 0);
    ASSERT_GE(b.latency, 0);
    EXPECT_EQ(a.latency, b.latency);
    ASSERT_EQ(a.audio.ChannelCount(), b.audio.ChannelCount());
    const int64_t compared = frames - std::max(a.latency, b.latency);
    ASSERT_GT(compared, frames / 2);
    int64_t differing = 0;
    int64_t first = -1;
    double largest = 0.0;
    for (int ch = 0; ch < a.audio.ChannelCount(); ++ch) {
      for (int64_t i = 0; i < compared; ++i) {
        const double x = a.audio.channels[ch][static_cast<size_t>(i + a.latency)];
        const double y = b.audio.channels[ch][static_cast<size_t>(i + b.latency)];
        if (x == y) continue;
        ++differing;
        if (first < 0 || i < first) first = i;
        largest = std::max(largest, std::fabs(x - y));
      }
    }
    EXPECT_EQ(differing, 0) << "from frame " << first << ", largest difference " << largest;
  }

  std::string in;
  int64_t frames = 0;
};

TEST_P(AaxAndVst3Tools, RenderTheSameAtTheFilesRate) {
  WriteInput();
  ExpectTheSame(Render(kVst3Tool, folder + "/vst3.wav", SetArguments()),
                Render(kAaxTool, folder + "/aax.wav", SetArguments()));
}

// Each tool's render with the values starts where a render of a project holding them does:
// the state the same tool saved with those values, restored.
TEST_P(AaxAndVst3Tools, ARenderStartsAtTheValuesGivenAsAProjectLoadDoes) {
  WriteInput();
  for (const Tool& tool : {kVst3Tool, kAaxTool}) {
    SCOPED_TRACE(tool.path);
    const std::string project = folder + "/project.state";
    int status = -1;
    const std::string saved = aax_test::RunCommand(
        Quoted(tool.path) + " save " + Quoted(project) + SetArguments() + " --rate " +
            std::to_string(static_cast<int>(GetParam().rate)) + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << saved;
    ExpectTheSame(Render(tool, folder + "/given.wav", SetArguments()),
                  Render(tool, folder + "/project.wav", " --state " + Quoted(project)));
  }
}

// Every case tilts: a flat setting passes the input through unchanged at any rate. One
// gives its list values by their steps. The one-second cases set "Quality", which goes
// through the plug-in's state, beside "Mix" and other values a host automates.
INSTANTIATE_TEST_SUITE_P(
    Rates, AaxAndVst3Tools,
    ::testing::Values(RenderCase{"lp_8000", 8000.0, {"Slope=75"}}, RenderCase{"lp_384000", 384000.0, {"Slope=75"}},
                      RenderCase{"zd_8000", 8000.0, {"Filter Mode=ZD", "Slope=75", "Center Frequency=3000"}},
                      RenderCase{"np_384000", 384000.0, {"Filter Mode=NP", "Quality=Medium", "Slope=20"}},
                      RenderCase{"np_by_steps_48000", 48000.0, {"Filter Mode=1", "Quality=2", "Slope=20"}},
                      RenderCase{"zd_low_mix_48000", 48000.0, {"Filter Mode=ZD", "Quality=Low", "Mix=60"}, 1.0},
                      RenderCase{"zd_eco_mix_gain_48000", 48000.0,
                                 {"Filter Mode=ZD", "Quality=Eco", "Mix=40", "Gain=-3"}, 1.0},
                      RenderCase{"np_high_mix_48000", 48000.0,
                                 {"Filter Mode=NP", "Quality=High", "Slope=20", "Mix=70"}, 1.0},
                      RenderCase{"lp_max_mix_48000", 48000.0,
                                 {"Filter Mode=LP", "Quality=Max", "Slope=75", "Mix=30"}, 1.0},
                      RenderCase{"zd_mix_48000", 48000.0, {"Filter Mode=ZD", "Slope=100", "Mix=60"}, 1.0},
                      RenderCase{"lp_mix_bypass_48000", 48000.0,
                                 {"Slope=33.3333333", "Mix=12.345678912", "ByPass=On", "Center Frequency=440"}, 1.0}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and errors
};

// The tool's run with the arguments; a prefix goes before it on its command line.
ToolRun RunTool(const std::string& tool, const std::string& arguments, const std::string& prefix = "") {
  ToolRun run;
  run.output = aax_test::RunCommand(prefix + Quoted(tool) + " " + arguments + " 2>&1", run.status);
  return run;
}

// A parameter's row in the AAX tool's listing from its name on, with a space at its end;
// empty when it is not there.
std::string ParameterRow(const std::string& output, const std::string& name) {
  const size_t at = output.find(" " + name + " ");
  if (at == std::string::npos) return {};
  return output.substr(at, output.find('\n', at) - at) + " ";
}

// A list parameter takes one of its value texts or its step from 0, in both tools alike (a
// number is always read as a step): each tool saves the plug-in's state with the value and
// shows it loaded again. Anything else is refused by both, naming the value.
TEST_F(ToolsFolder, BothToolsTakeAndRefuseTheSameListValues) {
  const struct {
    const char* setting;
    const char* name;
    const char* shown;  // null: refused
  } cases[] = {
      {"Filter Mode=2", "Filter Mode", "ZD"},
      {"Filter Mode=1.0", "Filter Mode", "NP"},
      {"Filter Mode=zd", "Filter Mode", "ZD"},
      {"Channel Mode=+4", "Channel Mode", "Side"},
      {"Clip Protection=0", "Clip Protection", "Off"},
      {"Quality= 3 ", "Quality", "High"},  // through the state: not automatable
      {"Filter Mode=3", "Filter Mode", nullptr},
      {"Filter Mode=1.5", "Filter Mode", nullptr},
      {"Filter Mode=-1", "Filter Mode", nullptr},
      {"Filter Mode=nan", "Filter Mode", nullptr},
      {"Filter Mode=0x1", "Filter Mode", nullptr},
      {"Quality=5", "Quality", nullptr},
  };
  const std::string vst3State = Quoted(folder + "/vst3.state");
  const std::string aaxState = Quoted(folder + "/aax.bin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string setting = " --set " + Quoted(c.setting);
    const ToolRun vst3 = RunTool(OMBREL_TEST_VST3_TOOL, "save " + vst3State + setting);
    const ToolRun aax = RunTool(OMBREL_TEST_AAX_TOOL, "save " + aaxState + setting);
    if (c.shown) {
      ASSERT_EQ(vst3.status, 0) << vst3.output;
      ASSERT_EQ(aax.status, 0) << aax.output;
      const ToolRun vst3Loaded = RunTool(OMBREL_TEST_VST3_TOOL, "load " + vst3State);
      const ToolRun aaxLoaded = RunTool(OMBREL_TEST_AAX_TOOL, "load " + aaxState);
      const std::string vst3Line = "  " + std::string(c.name) + " = " + c.shown + "\n";
      EXPECT_NE(vst3Loaded.output.find(vst3Line), std::string::npos) << vst3Loaded.output;
      // The value column follows the default one.
      const std::string row = ParameterRow(aaxLoaded.output, c.name);
      EXPECT_NE(row.find(std::string(" ") + c.shown + " "), std::string::npos) << row << "\n" << aaxLoaded.output;
      continue;
    }
    // The usage code of both.
    EXPECT_EQ(vst3.status, 2) << vst3.output;
    EXPECT_EQ(aax.status, 2) << aax.output;
    const std::string value = std::string(c.setting).substr(std::string(c.setting).find('=') + 1);
    for (const ToolRun* run : {&vst3, &aax}) {
      EXPECT_NE(run->output.find(std::string(c.name) + " takes"), std::string::npos) << run->output;
      EXPECT_NE(run->output.find(value), std::string::npos) << run->output;
    }
  }
}

// Runs a command line as "nobody" (a user with no rights of their own) when the tests run
// as root, else as it is; the folder becomes theirs. Empty as root when that user cannot
// run both tools (a build in a folder only root may enter).
std::string AsOrdinaryUser(const std::string& folder) {
  if (geteuid() != 0) return "";
  if (chown(folder.c_str(), 65534, 65534) != 0) return "";
  const std::string prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    int status = -1;
    aax_test::RunCommand(prefix + Quoted(tool) + " --help 2>&1", status);
    if (status != 0) return "";
  }
  return prefix;
}

// Before a tool on its command line: every write of the tool to a file fails, as on a full
// disk (the signal for it is ignored, so the tool sees the failed write).
const char* const kFailingWrites = "trap '' XFSZ; prlimit --fsize=0 ";

// Each tool saves its state as the plug-in saves its files: through a link to its target
// (the link kept), never onto what is not a regular file nor onto a read-only file, nor
// through a link another user planted in a shared folder (the file's or a folder's); and a
// failed save keeps the old file; each says why with its failure code, naming the file.
TEST_F(ToolsFolder, BothToolsSaveThroughLinksAndKeepTheOldFileOnFailure) {
  const std::string synced = folder + "/synced";
  std::filesystem::create_directory(synced);
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string prefix;   // before the tool on its command line
    const char* refusal;  // null: saved
  };
  const std::string shared = folder + "/shared";
  std::filesystem::create_directory(shared);
  chmod(shared.c_str(), 01777);
  std::vector<Case> cases = {
      {"through a link",
       [&](const std::string& path) {
         const std::string target = synced + path.substr(path.rfind('/'));
         ASSERT_TRUE(WriteText(target, "old"));
         std::filesystem::create_symlink(target, path);
       },
       "", nullptr},
      {"onto a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "",
       "it is not a regular file"},
      {"with writes that fail", [](const std::string& path) { ASSERT_TRUE(WriteText(path, "old")); },
       kFailingWrites, "a file there is kept as it was"},
  };
  if (root) {
    cases.push_back({"through a link another user planted in a shared folder",
                     [&](const std::string& path) {
                       ASSERT_TRUE(WriteText(path, "old"));
                       const std::string link = shared + path.substr(path.rfind('/'));
                       std::filesystem::create_symlink(path, link);
                       ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
                     },
                     "", "it goes through a link that another user made in a shared folder"});
    cases.push_back({"through a folder link another user planted in a shared folder",
                     [&](const std::string& path) {
                       ASSERT_TRUE(WriteText(path, "old"));
                       const std::string link = shared + path.substr(path.rfind('/')) + "-folder";
                       std::filesystem::create_symlink(folder, link);
                       ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
                     },
                     "", "it goes through a link that another user made in a shared folder"});
  }
  const struct {
    const char* tool;
    int failure;
  } tools[] = {{OMBREL_TEST_VST3_TOOL, 1}, {OMBREL_TEST_AAX_TOOL, 1}};
  int index = 0;
  for (const auto& tool : tools) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool.tool) + " " + c.name);
      const std::string path = folder + "/state" + std::to_string(++index);
      c.make(path);
      const bool planted = std::string(c.name).find("planted") != std::string::npos;
      const bool folderLink = std::string(c.name).find("folder link") != std::string::npos;
      const std::string name = path.substr(path.rfind('/'));
      std::string saved = path;
      if (planted) saved = shared + name + (folderLink ? "-folder" + name : "");
      // A reader, so that a tool that opened the FIFO would not wait, and its bytes would show.
      const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      const ToolRun run = RunTool(tool.tool, "save " + Quoted(saved) + " --set 'Mix=42'", c.prefix);
      const bool fifo = std::filesystem::is_fifo(std::filesystem::symlink_status(path));
      if (fifo) {
        char byte = 0;
        EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO";
      }
      if (reader >= 0) close(reader);
      if (!c.refusal) {
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_NE(ReadText(path), "old");
        const ToolRun loaded = RunTool(tool.tool, "load " + Quoted(path));
        EXPECT_EQ(loaded.status, 0) << loaded.output;
        EXPECT_NE(ParameterRow(loaded.output, "Mix").find("42"), std::string::npos) << loaded.output;
        continue;
      }
      EXPECT_EQ(run.status, tool.failure) << run.output;
      EXPECT_NE(run.output.find("cannot write " + saved), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
      if (fifo) continue;
      EXPECT_EQ(ReadText(path), "old");
      if (planted) {
        EXPECT_TRUE(std::filesystem::is_symlink(folderLink ? saved.substr(0, saved.rfind('/')) : saved));
      }
    }
    const std::string missing = folder + "/missing/state";
    const ToolRun run = RunTool(tool.tool, "save " + Quoted(missing));
    EXPECT_EQ(run.status, tool.failure) << run.output;
    EXPECT_NE(run.output.find("cannot write " + missing), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".part") == std::string::npos || entry.is_directory()) << name;
  }
}

// Each tool takes the path of a state file as the system takes it: one that ends in "/" or
// "/.", itself or through a link's text, names a folder, and no file is saved there. Each
// says so with its failure code and a message that names the path; a file there keeps its
// bytes, a missing name gets no file, and a folder stays empty.
TEST_F(ToolsFolder, BothToolsSaveNoFileWhereThePathNamesAFolder) {
  const std::string file = folder + "/file.state";
  const std::string dir = folder + "/dir";
  std::filesystem::create_directory(dir);
  const struct {
    const char* link;
    const char* text;
  } links[] = {{"to-file-slash", "file.state/"}, {"to-file-slash-dot", "file.state/."}, {"to-new-slash", "new/"}};
  for (const auto& link : links) std::filesystem::create_symlink(link.text, folder + "/" + link.link);
  const struct {
    const char* saved;  // in the folder
    const char* refusal;
  } cases[] = {
      {"file.state/.", "no file is made"},
      {"file.state/", "no file is made"},
      {"new/", "no file is made"},
      {"new/.", "no file is made"},
      {"dir/", "it is not a regular file"},
      {"dir/.", "it is not a regular file"},
      {"to-file-slash", "no file is made"},
      {"to-file-slash-dot", "no file is made"},
      {"to-new-slash", "no file is made"},
  };
  const struct {
    const char* tool;
    int failure;
  } tools[] = {{OMBREL_TEST_VST3_TOOL, 1}, {OMBREL_TEST_AAX_TOOL, 1}};
  for (const auto& tool : tools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool.tool) + " " + c.saved);
      ASSERT_TRUE(WriteText(file, "old"));
      const std::string saved = folder + "/" + c.saved;
      const ToolRun run = RunTool(tool.tool, "save " + Quoted(saved) + " --set 'Mix=42'");
      EXPECT_EQ(run.status, tool.failure) << run.output;
      EXPECT_NE(run.output.find("cannot write " + saved), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
      EXPECT_EQ(ReadText(file), "old");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "/new")));
      EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
  }
}

// Every file a tool writes is written as a save: a render's output and a state file alike.
// Over an existing file whose new bytes cannot be written, the file stays as it was and no
// temporary file is left, and the tool says so with the system's reason; where there was no
// file, none is made and the message says that instead; the owner and
// group of a file replaced stay (for the administrator); a link another user planted in a
// shared folder, and /proc/self/fd/0 of a file given as the tool's input, are refused with a
// message that names the link; a path the system refuses by its length is refused with the
// system's message. Each refusal has the tool's failure code and leaves everything as it was.
TEST_F(ToolsFolder, BothToolsWriteRendersAndStatesAsEverySaveIs) {
  const bool root = geteuid() == 0;
  const std::string in = folder + "/in.wav";
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, vst3host::AudioBuffer(2, 4800, 48000.0), vst3host::SampleFormat::kFloat32,
                                     &error))
      << error;
  const std::string shared = folder + "/shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string longPath = folder + "/" + std::string(250, 'd') + "/" + std::string(250, 'd');
  std::string deepest = longPath;
  while (deepest.size() + 251 < PATH_MAX) deepest += "/" + std::string(250, 'd');
  std::filesystem::create_directories(deepest);
  const std::string tooLong = deepest + "/" + std::string(PATH_MAX - deepest.size() - 1, 'f');
  ASSERT_EQ(tooLong.size(), static_cast<size_t>(PATH_MAX));
  struct Row {
    const char* name;
    bool needsRoot;
    std::string saved;     // the path given to the tool
    std::string file;      // the file the bytes go to, or that must stay as it is
    std::string prefix;    // before the tool on its command line
    std::string suffix;    // after its arguments
    const char* refusal;   // null: saved
    std::string named;     // what the message names besides the path
  };
  const std::string target = folder + "/target";
  const std::vector<Row> rows = {
      {"over a file, with writes that fail", false, target, target, kFailingWrites, "",
       "a file there is kept as it was", "File too large"},
      {"over another user's file", true, target, target, "", "", nullptr, ""},
      {"through a link another user planted in a shared folder", true, shared + "/planted", target, "", "",
       "it goes through a link that another user made in a shared folder", shared + "/planted"},
      {"to /proc/self/fd/0 of a file given as input", false, "/proc/self/fd/0", target, "",
       " < " + Quoted(target), "it goes through a link of the system's to something a process holds open",
       "/fd/0"},
      {"a new file, with writes that fail", false, folder + "/new", folder + "/new", kFailingWrites, "",
       "no file is made", "File too large"},
      {"to a path of PATH_MAX bytes", false, tooLong, deepest + "/f", "", "", "no file is made",
       "File name too long"},
  };
  const struct {
    const char* tool;
    int failure;
  } tools[] = {{OMBREL_TEST_VST3_TOOL, 1}, {OMBREL_TEST_AAX_TOOL, 1}};
  for (const auto& tool : tools) {
    for (const char* command : {"render", "save"}) {
      for (const Row& row : rows) {
        SCOPED_TRACE(std::string(tool.tool) + " " + command + " " + row.name);
        if (row.needsRoot && !root) {
          std::printf("skipped (files and links of other users need the administrator): %s\n", row.name);
          continue;
        }
        std::filesystem::remove(target);
        std::filesystem::remove(shared + "/planted");
        ASSERT_TRUE(WriteText(target, "old"));
        if (root) {
          ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
        }
        if (row.saved == shared + "/planted") {
          std::filesystem::create_symlink(target, row.saved);
          ASSERT_EQ(lchown(row.saved.c_str(), 65534, 65534), 0);
        }
        const std::string arguments = std::string(command) + " " +
                                      (std::string(command) == "render" ? Quoted(in) + " " : std::string()) +
                                      Quoted(row.saved) + " --set 'Mix=42'" + row.suffix;
        const ToolRun run = RunTool(tool.tool, arguments, row.prefix);
        if (!row.refusal) {
          ASSERT_EQ(run.status, 0) << run.output;
          EXPECT_NE(ReadText(row.file), "old");
          struct stat info;
          ASSERT_EQ(stat(row.file.c_str(), &info), 0);
          EXPECT_EQ(info.st_uid, 65534u);
          EXPECT_EQ(info.st_gid, 65534u);
        } else {
          EXPECT_EQ(run.status, tool.failure) << run.output;
          EXPECT_NE(run.output.find("cannot write " + row.saved), std::string::npos) << run.output;
          EXPECT_NE(run.output.find(row.refusal), std::string::npos) << run.output;
          EXPECT_NE(run.output.find(row.named), std::string::npos) << run.output;
          EXPECT_EQ(ReadText(target), "old");
          EXPECT_FALSE(std::filesystem::exists(row.file) && row.file != target) << row.file;
        }
        for (const std::string& place : {folder, shared, deepest}) {
          for (const auto& entry : std::filesystem::directory_iterator(place)) {
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
          }
        }
      }
    }
  }
}

// Where "Save to default", the plug-in menu's last item, is clicked once the menu is open (at
// 18,18), in editor units.
constexpr const char* kSaveToDefaultRow = "60,282";

// With a data home whose path goes through a link another user planted in a shared folder
// (world-writable and sticky, as /tmp), neither tool makes a folder through it: not a new
// instance's data folders (the data home there through the link), nor "Save to default"
// chosen in the editor (the data home not there yet), which says in a message box that the
// default preset could not be saved, and names the link refused.
TEST_F(ToolsFolder, BothToolsMakeNoFolderThroughALinkAnotherUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by the administrator";
  const std::string shared = folder + "/shared";
  const std::string target = folder + "/target";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_directory(target);
  std::filesystem::create_symlink(target, shared + "/planted");
  ASSERT_EQ(lchown((shared + "/planted").c_str(), 65534, 65534), 0);
  const std::string dataHome = "XDG_DATA_HOME=" + Quoted(shared + "/planted/share") + " ";
  // The plug-in menu, then its last item.
  const std::string saveToDefault = " --click 18,18 --click " + std::string(kSaveToDefaultRow);
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    SCOPED_TRACE(tool);
    std::filesystem::remove_all(target + "/share");
    const ToolRun editor = RunTool(tool, "editor " + Quoted(folder + "/editor.png") + saveToDefault, dataHome);
    EXPECT_EQ(editor.status, 0) << editor.output;
    EXPECT_NE(editor.output.find("The default preset could not be saved"), std::string::npos) << editor.output;
    EXPECT_NE(editor.output.find("a link that another user made in a shared folder"), std::string::npos)
        << editor.output;
    EXPECT_NE(editor.output.find(std::filesystem::canonical(shared).string() + "/planted"), std::string::npos)
        << editor.output;
    EXPECT_TRUE(std::filesystem::is_empty(target)) << "a folder was made through the link";

    std::filesystem::create_directory(target + "/share");
    const ToolRun save = RunTool(tool, "save " + Quoted(folder + "/saved.state"), dataHome);
    EXPECT_EQ(save.status, 0) << save.output;
    EXPECT_TRUE(std::filesystem::is_empty(target + "/share")) << "a folder was made through the link";
  }
}

// A file its user made read-only is not replaced by either tool, which says so; the file
// stays as it was.
TEST_F(ToolsFolder, BothToolsLeaveAReadOnlyFile) {
  const std::string user = AsOrdinaryUser(folder);
  if (geteuid() == 0 && user.empty()) GTEST_SKIP() << "no ordinary user who can run the tools to save as";
  const struct {
    const char* tool;
    int failure;
  } tools[] = {{OMBREL_TEST_VST3_TOOL, 1}, {OMBREL_TEST_AAX_TOOL, 1}};
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.tool);
    const std::string path = folder + "/read-only.state";
    std::filesystem::remove(path);
    ASSERT_TRUE(WriteText(path, "old"));
    if (!user.empty()) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    const ToolRun run = RunTool(tool.tool, "save " + Quoted(path) + " --set 'Mix=42'", user);
    EXPECT_EQ(run.status, tool.failure) << run.output;
    EXPECT_NE(run.output.find("cannot write " + path + ": it is read-only"), std::string::npos) << run.output;
    EXPECT_EQ(ReadText(path), "old");
  }
}

// On a volume that keeps no permissions (each change of a mode fails, with the error FAT
// answers through the kernel or through FUSE), each tool saves a new file and over an
// existing one; the file is left as it was created, its owner's only.
TEST_F(ToolsFolder, BothToolsSaveOnAVolumeThatKeepsNoPermissions) {
  const struct {
    const char* tool;
    const char* name;
  } tools[] = {{OMBREL_TEST_VST3_TOOL, "vst3"}, {OMBREL_TEST_AAX_TOOL, "aax"}};
  for (const auto& tool : tools) {
    for (const char* error : {"EPERM", "ENOSYS"}) {
      for (const bool existing : {false, true}) {
        SCOPED_TRACE(std::string(tool.name) + ", " + error + (existing ? ", over a file" : ", a new file"));
        const std::string path = folder + "/" + tool.name + "-" + error + (existing ? "-old" : "-new") + ".state";
        if (existing) {
          ASSERT_TRUE(WriteText(path, "old"));
          ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        }
        const std::string prefix = Quoted(OMBREL_TEST_REFUSE_MODE_CHANGES) + " " + error + " ";
        const ToolRun run = RunTool(tool.tool, "save " + Quoted(path) + " --set 'Mix=42'", prefix);
        ASSERT_EQ(run.status, 0) << run.output;
        const ToolRun loaded = RunTool(tool.tool, "load " + Quoted(path));
        EXPECT_EQ(loaded.status, 0) << loaded.output;
        EXPECT_NE(ParameterRow(loaded.output, "Mix").find("42"), std::string::npos) << loaded.output;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
      }
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  }
}

// Two runs of a tool save one file at once, round after round: both healthy, or one whose
// writes fail. A run that says it saved has its values in the file, which loads; one that
// failed says so, and never is the file.
TEST_F(ToolsFolder, TwoToolRunsSavingOneFileAtOnceEachTellTheTruth) {
  const std::string path = folder + "/shared.state";
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    for (int round = 0; round < 6; ++round) {
      const bool oneFails = round % 2 == 1;
      SCOPED_TRACE(std::string(tool) + (oneFails ? ", one failing" : ", both healthy") + ", round " +
                   std::to_string(round));
      std::filesystem::remove(path);
      // One run in the background: its exit code and output go to files named by the label.
      const auto run = [&](const std::string& label, const std::string& mix, bool failing) {
        const std::string base = Quoted(folder + "/" + label);
        return "( { " + std::string(failing ? kFailingWrites : "") + Quoted(tool) + " save " + Quoted(path) +
               " --set Mix=" + mix + " 2>&1; echo $? >" + base + ".code; } | cat >" + base + ".out ) & ";
      };
      int status = -1;
      aax_test::RunCommand(run("a", "11", false) + run("b", "22", oneFails) + "wait", status);
      ASSERT_EQ(status, 0);
      const int first = std::stoi(ReadText(folder + "/a.code"));
      const int second = std::stoi(ReadText(folder + "/b.code"));
      EXPECT_EQ(first, 0) << ReadText(folder + "/a.out");
      EXPECT_EQ(second == 0, !oneFails) << ReadText(folder + "/b.out");
      const ToolRun loaded = RunTool(tool, "load " + Quoted(path));
      ASSERT_EQ(loaded.status, 0) << loaded.output;
      const std::string mix = ParameterRow(loaded.output, "Mix");
      const bool firsts = mix.find("11") != std::string::npos;
      const bool seconds = mix.find("22") != std::string::npos;
      EXPECT_TRUE(oneFails ? firsts : firsts != seconds) << loaded.output;
    }
  }
}

// Runs the tool as RunTool does, within the bounded wait: a tool that has not returned by then
// is let out of a FIFO it waits on, then stopped (its process id is in pidFile), and the run
// fails the test.
ToolRun RunToolBounded(const std::string& tool, const std::string& arguments, const std::string& fifo,
                       const std::string& pidFile) {
  ToolRun run;
  const std::string command = "echo $$ >" + Quoted(pidFile) + "; exec " + Quoted(tool) + " " + arguments + " 2>&1";
  const bool returned = bounded_wait::ReturnsInTime(
      [&] { run.output = aax_test::RunCommand(command, run.status); },
      [&] {
        bounded_wait::ReleaseFifoReader(fifo);
        const pid_t tool = static_cast<pid_t>(std::atol(ReadText(pidFile).c_str()));
        if (tool > 0) kill(tool, SIGKILL);
      });
  EXPECT_TRUE(returned) << "the tool had not returned: " << arguments;
  return run;
}

// Each tool reads a state file (load, and --state before info and render) as the plug-in reads
// its own files: a link to a saved state is followed, and a FIFO, a device, a folder or a
// file larger than any state of the plug-in is refused at once (never waited on, never read
// on) with the failure code and a message that names the file and says why.
TEST_F(ToolsFolder, BothToolsReadOnlyARegularStateFileWithinTheLimit) {
  const std::string in = folder + "/in.wav";
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, vst3host::AudioBuffer(2, 4800, 48000.0), vst3host::SampleFormat::kFloat32,
                                     &error))
      << error;
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string stateFolder = folder + "/state.d";
  std::filesystem::create_directory(stateFolder);
  const std::string large = folder + "/large.state";
  ASSERT_TRUE(WriteText(large, std::string(512 * 1024 + 1, 'x')));
  const std::string link = folder + "/link.state";
  const std::string pidFile = folder + "/tool.pid";
  const struct {
    std::string path;
    const char* reason;  // null: read
  } cases[] = {
      {fifo, "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {stateFolder, "it is not a regular file"},
      {large, "it is larger than any state of the plug-in"},
      {link, nullptr},
  };
  const std::string out = folder + "/out.wav";
  const std::string commands[] = {"load", "info --state", "render " + Quoted(in) + " " + Quoted(out) + " --state"};
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    const std::string saved = folder + "/saved.state";
    std::filesystem::remove(link);
    ASSERT_EQ(RunTool(tool, "save " + Quoted(saved) + " --set 'Mix=42'").status, 0);
    std::filesystem::create_symlink(saved, link);
    for (const std::string& command : commands) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(tool) + " " + command + " " + c.path);
        std::filesystem::remove(out);
        const ToolRun run = RunToolBounded(tool, command + " " + Quoted(c.path), fifo, pidFile);
        if (!c.reason) {
          EXPECT_EQ(run.status, 0) << run.output;
          if (command != "load" && command != "info --state") continue;
          EXPECT_NE(ParameterRow(run.output, "Mix").find("42"), std::string::npos) << run.output;
          continue;
        }
        EXPECT_GT(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("cannot read " + c.path + ": " + c.reason), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(out));
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// The values of the default preset "Save to default" wrote into a data home, by name
// ("Slope" -> "75.000000"); empty when none was written.
std::map<std::string, std::string> SavedDefaults(const std::string& dataHome) {
  std::map<std::string, std::string> values;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataHome, ignored)) {
    if (entry.path().filename() != "default.tps") continue;
    std::istringstream text(ReadText(entry.path().string()));
    for (std::string line; std::getline(text, line);) {
      const size_t name = line.find("<Param name=\"");
      const size_t value = line.find("\" val=\"");
      if (name == std::string::npos || value == std::string::npos) continue;
      const size_t nameAt = name + 13;
      values[line.substr(nameAt, value - nameAt)] = line.substr(value + 7, line.find('"', value + 7) - value - 7);
    }
  }
  return values;
}

// The width and height a PNG file's header gives; 0 x 0 when it is no PNG file.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  const std::string bytes = ReadText(png);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto word = [&bytes](size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
  };
  return {word(16), word(20)};
}

// One input through an editor, then "Save to default" from the plug-in menu: the values it
// is to save, and the picture's size.
struct EditorInputCase {
  const char* name;
  std::string options;
  std::vector<std::pair<std::string, double>> expected;
  // Host window pixels per editor unit once the input is done, where the menu is clicked:
  // the GUI Scale times the host's factor, which the window system takes whole (2 at 144
  // dpi).
  double pixelsPerUnit = 1.0;
  // The picture's size; 0 x 0: the editor's own at the scale.
  std::pair<uint32_t, uint32_t> size = {420, 400};
};

// The case's input through both tools' editors, each twice: every run saves the same values
// and writes the same picture, and the values are the case's.
void CheckBothToolsAlike(const std::string& folder, const EditorInputCase& c) {
  SCOPED_TRACE(c.name);
  const char* tools[] = {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL};
  constexpr int kRuns = 2;
  // The plug-in menu, then its last item.
  const auto at = [&c](int x, int y) {
    return std::to_string(static_cast<int>(x * c.pixelsPerUnit)) + "," +
           std::to_string(static_cast<int>(y * c.pixelsPerUnit));
  };
  const std::string saveToDefault = " --click " + at(18, 18) + " --click " + at(60, 282);
  std::map<std::string, std::string> saved[2][kRuns];
  std::string pictures[2][kRuns];
  for (int t = 0; t < 2; ++t) {
    for (int r = 0; r < kRuns; ++r) {
      const std::string run = std::to_string(t) + "-" + std::to_string(r);
      const std::string dataHome = folder + "/" + run + "-" + c.name;
      const std::string png = folder + "/editor-" + run + ".png";
      std::filesystem::create_directories(dataHome);
      const ToolRun done = RunTool(tools[t], "editor " + Quoted(png) + " " + c.options + saveToDefault,
                                   "XDG_DATA_HOME=" + Quoted(dataHome) + " ");
      EXPECT_EQ(done.status, 0) << done.output;
      saved[t][r] = SavedDefaults(dataHome);
      EXPECT_FALSE(saved[t][r].empty()) << "no default preset saved\n" << done.output;
      pictures[t][r] = ReadText(png);
      EXPECT_FALSE(pictures[t][r].empty()) << "no picture\n" << done.output;
      if (c.size.first > 0) {
        EXPECT_EQ(PngSize(png), c.size) << tools[t];
      }
    }
  }
  for (int t = 0; t < 2; ++t) {
    for (int r = 0; r < kRuns; ++r) {
      EXPECT_EQ(saved[t][r], saved[0][0]) << tools[t] << " run " << r + 1 << " saved other values";
      EXPECT_TRUE(pictures[t][r] == pictures[0][0]) << tools[t] << " run " << r + 1 << " drew another picture";
    }
  }
  for (const auto& [name, value] : c.expected) {
    for (int t = 0; t < 2; ++t) {
      const auto found = saved[t][0].find(name);
      EXPECT_NE(found, saved[t][0].end()) << name << " not saved through " << tools[t];
      if (found == saved[t][0].end()) continue;
      EXPECT_NEAR(std::stod(found->second), value, 1e-9) << name << " through " << tools[t];
    }
  }
}

// A person's input: knobs, switches, selectors, typed text, a pause, modifier keys. A press
// holds no modifier key unless the input names one; a key types its character. The input
// runs on the editor's own clock: the same on a quiet or a busy machine.
TEST_F(ToolsFolder, BothToolsSaveTheSameValuesAfterTheSameInput) {
  const EditorInputCase cases[] = {
      {"knob presses", "--set Slope=75 --set Gain=6 --click 210,260 --click 46,244",
       {{"Slope", 75}, {"Gain", 6}}},
      {"switch presses", "--click 20,380 --click 50,153 --click 247,73",
       {{"Filter Mode", 1}, {"ByPass", 1}, {"Clip Protection", 0}}},
      // The value list closes unseen before the menu opens again: the switch presses come
      // between.
      {"selector item, then switches", "--set Quality=Eco --click 47,73 --click 45,166 --click 20,380 "
       "--click 50,153 --click 247,73",
       {{"Quality", 3}, {"Filter Mode", 1}}},
      {"knob drags", "--set Slope=75 --drag 211,259:0,-40 --drag 47,246:0,-30",
       {{"Slope", 84.765625}, {"Gain", 16.444444444444443}}},
      {"fine drag with ctrl", "--drag 47,246:0,-30,ctrl", {{"Gain", 1.6444444444444422}}},
      {"typed 1234.5", "--click 114,73 --click 114,73 --key 1 --key 2 --key 3 --key 4 --key . --key 5 --key return",
       {{"Center Frequency", 1234.5}}},
      {"typed 9.99", "--click 114,73 --click 114,73 --key 9 --key . --key 9 --key 9 --key return",
       {{"Center Frequency", 10}}},
      {"typed -250", "--click 114,73 --click 114,73 --key - --key 2 --key 5 --key 0 --key return",
       {{"Center Frequency", 10}}},
      {"typed 2,000.5", "--click 114,73 --click 114,73 --key 2 --key , --key 0 --key 0 --key 0 --key . --key 5 "
       "--key return",
       {{"Center Frequency", 2000.5}}},
      {"typed 500-1", "--click 114,73 --click 114,73 --key 5 --key 0 --key 0 --key - --key 1 --key return",
       {{"Center Frequency", 500}}},
      // A pause on the editor's clock: the second click comes after the double-click time and
      // opens no entry.
      {"two clicks a wait apart, then keys", "--click 114,73 --wait 200 --click 114,73 --key 5 --key 0 --key return",
       {{"Center Frequency", 1000}}},
      {"typed 500, then Escape", "--click 116,72 --click 116,72 --key 5 --key 0 --key 0 --key escape",
       {{"Center Frequency", 1000}}},
      {"alt-press resets", "--set Slope=75 --set Gain=6 --click 210,260,alt --click 46,244",
       {{"Slope", 50}, {"Gain", 6}}},
  };
  for (const EditorInputCase& c : cases) CheckBothToolsAlike(folder, c);
}

// Every host scale and GUI Scale gives a picture, the editor at the size it asked for as the
// host's frame gave it (a corner drag at a whole host factor among them); a plug-in menu item
// taken, the menu opens again at once and takes a scale; a typed frequency is taken at
// Return, and the entry leaves no mark (the pictures of both tools alike).
TEST_F(ToolsFolder, BothToolsDrawAndSaveAlikeAtEveryScale) {
  const EditorInputCase cases[] = {
      {"typed 10, then Return", "--click 116,72 --click 116,72 --key 1 --key 0 --key return",
       {{"Center Frequency", 10}}},
      {"host scale 3", "--scale 3 --key escape", {{"GUI Scale", 1}}, 3.0, {1260, 1200}},
      // The editor holds its scale as a float.
      {"GUI Scale 2.1", "--set 'GUI Scale=2.1'", {{"GUI Scale", static_cast<double>(2.1f)}}, 2.1, {0, 0}},
      {"GUI Scale 3 at host scale 2", "--scale 2 --set 'GUI Scale=3'", {{"GUI Scale", 3}}, 6.0, {2520, 2400}},
      {"GUI Scale 1.3 at host scale 1.5", "--scale 1.5 --set 'GUI Scale=1.3'",
       {{"GUI Scale", static_cast<double>(1.3f)}}, 2.6, {1092, 1040}},
      {"GUI Scale 1.7 at host scale 2", "--scale 2 --set 'GUI Scale=1.7'",
       {{"GUI Scale", static_cast<double>(1.7f)}}, 3.4, {0, 0}},
      {"Fixed GUI Scale 250 % from the menu", "--click 18,18 --click 60,257 --click 220,333", {{"GUI Scale", 2.5}},
       2.5, {1050, 1000}},
      {"corner drag at host scale 2", "--scale 2 --drag 834,794:-2,0", {{"GUI Scale", 0.9976019263267517}}, 2.0,
       {836, 798}},
      {"Toggle Tooltips, the menu again, a scale item",
       "--click 18,18 --click 60,186 --click 18,18 --click 60,257 --click 220,333",
       {{"Toggle Tooltips", 0}, {"GUI Scale", 2.5}}, 2.5, {1050, 1000}},
      {"Reset GUI scale, the menu again, a scale item",
       "--set 'GUI Scale=1.5' --click 27,27 --click 90,316 --click 18,18 --click 60,257 --click 220,333",
       {{"GUI Scale", 2.5}}, 2.5, {1050, 1000}},
  };
  for (const EditorInputCase& c : cases) CheckBothToolsAlike(folder, c);
}

// Input options either tool cannot take are refused by both alike: the usage code and the
// same message.
TEST_F(ToolsFolder, BothToolsRefuseTheSameInputOptions) {
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"--key nokey", "--key takes one character or a key name"},
      {"--key ''", "--key takes one character or a key name"},
      {"--click 10", "--click takes X,Y or X,Y,right"},
      {"--click 10,20,alt,alt", "--click takes X,Y or X,Y,right"},
      {"--click 10,20,meta", "--click takes X,Y or X,Y,right"},
      {"--click 10,20,shift,right", "--click takes X,Y or X,Y,right"},
      {"--drag 10,20:5", "--drag takes X,Y:DX,DY"},
      {"--drag 10,20:5,5,right", "--drag takes X,Y:DX,DY"},
      {"--menu 0", "--menu takes an item id from 1, not 0"},
      {"--wait -1", "--wait takes a whole number of milliseconds from 0 to 60000, not -1"},
      {"--wait 60001", "--wait takes a whole number of milliseconds from 0 to 60000, not 60001"},
      {"--wait 0.5", "--wait takes a whole number of milliseconds from 0 to 60000, not 0.5"},
      {"--expect-size 420", "--expect-size takes WxH, the host window's width and height in pixels"},
      {"--expect-size 0x400", "--expect-size takes WxH, the host window's width and height in pixels"},
      {"--expect-size 420x400x2", "--expect-size takes WxH, the host window's width and height in pixels"},
      {"--expect-size -420x400", "--expect-size takes WxH, the host window's width and height in pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::string messages[2];
    const char* tools[] = {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL};
    for (int t = 0; t < 2; ++t) {
      const ToolRun run = RunTool(tools[t], "editor " + Quoted(folder + "/editor.png") + " " + c.option);
      EXPECT_EQ(run.status, 2) << run.output;
      const size_t at = run.output.find(c.message);
      ASSERT_NE(at, std::string::npos) << run.output;
      messages[t] = run.output.substr(at, run.output.find('\n', at) - at);
    }
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_FALSE(std::filesystem::exists(folder + "/editor.png"));
  }
}

// Clicks and drags are the host window's pixels, not the editor's units: both tools' help and
// their messages about a malformed click or drag say so, and neither calls them editor pixels.
TEST_F(ToolsFolder, BothToolsSayClicksAreTheHostWindowsPixels) {
  const struct {
    const char* arguments;
    int status;
    const char* says;
  } cases[] = {
      {"--help", 0, "host window"},
      {"editor out.png --click 10", 2, "--click takes X,Y or X,Y,right in the host window's pixels"},
      {"editor out.png --drag 10,20:5", 2, "--drag takes X,Y:DX,DY in the host window's pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
      const ToolRun run = RunTool(tool, c.arguments);
      EXPECT_EQ(run.status, c.status) << tool;
      EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("editor pixel"), std::string::npos) << run.output;
    }
  }
}

// --expect-size names the host window's size the input after it was written for: where the
// window has another (a GUI Scale, a host scale or a DPI that doubles it), both tools stop
// there alike, with exit code 1 and a message naming both sizes, and apply nothing after it:
// no default preset saved, no picture. At that size, or after input that made it, the input
// runs on.
TEST_F(ToolsFolder, BothToolsStopWhereTheHostWindowHasAnotherSize) {
  const std::string saveToDefault = " --click 18,18 --click " + std::string(kSaveToDefaultRow);
  const struct {
    const char* name;
    std::string options;
    const char* stopped;  // null: the default preset saved
  } cases[] = {
      {"the size written for", "--expect-size 420x400" + saveToDefault, nullptr},
      {"GUI Scale 2", "--set 'GUI Scale=2' --expect-size 420x400" + saveToDefault,
       "--expect-size 420x400: the host window is 840x800 pixels"},
      {"host scale 2", "--scale 2 --expect-size 420x400" + saveToDefault,
       "--expect-size 420x400: the host window is 840x800 pixels"},
      {"192 dpi", "--dpi 192 --expect-size 420x400" + saveToDefault,
       "--expect-size 420x400: the host window is 840x800 pixels"},
      {"after the input that made the size", "--click 18,18 --click 60,257 --click 220,333 --expect-size 1050x1000"
       " --click 45,45 --click 150,705", nullptr},
      {"before the input that made the size", "--expect-size 1050x1000 --click 18,18 --click 60,257 --click 220,333",
       "--expect-size 1050x1000: the host window is 420x400 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string messages[2];
    const char* tools[] = {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL};
    for (int t = 0; t < 2; ++t) {
      const std::string dataHome = folder + "/" + std::to_string(t) + "-" + c.name;
      const std::string png = folder + "/editor.png";
      std::filesystem::create_directories(dataHome);
      std::filesystem::remove(png);
      const ToolRun run =
          RunTool(tools[t], "editor " + Quoted(png) + " " + c.options, "XDG_DATA_HOME=" + Quoted(dataHome) + " ");
      if (!c.stopped) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(SavedDefaults(dataHome).empty()) << "no default preset saved\n" << run.output;
        continue;
      }
      EXPECT_EQ(run.status, 1) << run.output;
      const size_t at = run.output.find(c.stopped);
      ASSERT_NE(at, std::string::npos) << run.output;
      messages[t] = run.output.substr(at, run.output.find('\n', at) - at);
      EXPECT_NE(messages[t].find("nothing after it applied"), std::string::npos) << messages[t];
      EXPECT_TRUE(SavedDefaults(dataHome).empty()) << tools[t] << " saved a default preset";
      EXPECT_FALSE(std::filesystem::exists(png)) << tools[t] << " wrote a picture";
    }
    EXPECT_EQ(messages[1], messages[0]);
  }
}

// A tooltip is a window of its own, not in the picture: both tools print it as it shows, once
// the pointer has rested on a control for the hover time (in the person's pause after a
// click), and as it hides at the next press.
TEST_F(ToolsFolder, BothToolsPrintTheTooltipsShown) {
  std::string transcripts[2];
  const char* tools[] = {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL};
  for (int t = 0; t < 2; ++t) {
    const ToolRun run = RunTool(tools[t], "editor " + Quoted(folder + "/editor.png") +
                                              " --click 210,260 --wait 2000 --click 47,246 --click 18,18");
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t from = run.output.find("click 210,260");
    ASSERT_NE(from, std::string::npos) << run.output;
    transcripts[t] = run.output.substr(from, run.output.find("Wrote ") - from);
  }
  EXPECT_NE(transcripts[0].find("click 210,260\n  tooltip: Slope\nwait 2000 ms\nclick 47,246\n  tooltip hidden\n"
                                "  tooltip: Gain\nclick 18,18\n  tooltip hidden\n"),
            std::string::npos)
      << transcripts[0];
  EXPECT_EQ(transcripts[1], transcripts[0]);
}

// The editor's host window has the DPI --dpi gives, else 96 x --scale, in both tools: the
// scale does not multiply a DPI that is given.
TEST_F(ToolsFolder, BothToolsOpenTheEditorAtTheSameDpi) {
  const struct {
    const char* options;
    const char* opened;
  } cases[] = {
      {"", "Editor opened at scale 1, 96 dpi"},
      {"--scale 1.5", "Editor opened at scale 1.5, 144 dpi"},
      {"--dpi 120", "Editor opened at scale 1, 120 dpi"},
      {"--scale 0.5 --dpi 94", "Editor opened at scale 0.5, 94 dpi"},
      {"--scale 4 --dpi 48", "Editor opened at scale 4, 48 dpi"},
      {"--dpi 192 --scale 2", "Editor opened at scale 2, 192 dpi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
      const ToolRun run = RunTool(tool, "editor " + Quoted(folder + "/editor.png") + " " + c.options);
      EXPECT_EQ(run.status, 0) << run.output;
      const size_t at = run.output.find("Editor opened at scale ");
      ASSERT_NE(at, std::string::npos) << run.output;
      EXPECT_EQ(run.output.substr(at, run.output.find('\n', at) - at), c.opened) << tool;
    }
  }
}

// The editor command's picture is saved as every file the tools write: not through a link
// another user planted in a shared folder (the file it leads to, root's owner-only file,
// keeps its bytes and mode), and on a full volume the old picture is kept whole; each says
// why, naming the file. The VST3 demo's text of latencies is saved so too.
TEST_F(ToolsFolder, BothToolsSaveTheirPicturesAndTheDemosTextAsEverySaveIs) {
  const bool root = geteuid() == 0;
  const std::string shared = folder + "/shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string precious = folder + "/precious";
  struct Row {
    const char* name;
    bool needsRoot;
    std::string saved;   // the path given to the tool
    std::string prefix;  // before the tool on its command line
    const char* refusal;
    std::string named;   // what the message names besides the path
  };
  const std::vector<Row> rows = {
      {"through a link another user planted in a shared folder", true, shared + "/planted.png", "",
       "it goes through a link that another user made in a shared folder", shared + "/planted.png"},
      {"over a file, on a full volume", false, precious, kFailingWrites, "a file there is kept as it was",
       "File too large"},
  };
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(tool) + " editor " + row.name);
      if (row.needsRoot && !root) {
        std::printf("skipped (links of other users need the administrator): %s\n", row.name);
        continue;
      }
      std::filesystem::remove(precious);
      std::filesystem::remove(shared + "/planted.png");
      ASSERT_TRUE(WriteText(precious, "old"));
      ASSERT_EQ(chmod(precious.c_str(), 0600), 0);
      if (row.needsRoot) {
        std::filesystem::create_symlink(precious, row.saved);
        ASSERT_EQ(lchown(row.saved.c_str(), 65534, 65534), 0);
      }
      const ToolRun run = RunTool(tool, "editor " + Quoted(row.saved), row.prefix);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("cannot write " + row.saved), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(row.refusal), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(row.named), std::string::npos) << run.output;
      EXPECT_EQ(ReadText(precious), "old");
      struct stat info;
      ASSERT_EQ(stat(precious.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
      for (const std::string& place : {folder, shared}) {
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
          EXPECT_NE(entry.path().extension(), ".part") << entry.path();
        }
      }
    }
  }
  if (!root) GTEST_SKIP() << "the demo's text through a link of another user needs the administrator";
  // The demo's folder, shared as /tmp is, holds a link another user planted to root's
  // owner-only file, where the demo writes its text of latencies: the demo refuses it, after
  // its renders, and says so.
  const std::string demo = shared + "/demo";
  std::filesystem::create_directory(demo);
  std::filesystem::remove(precious);
  ASSERT_TRUE(WriteText(precious, "old"));
  ASSERT_EQ(chmod(precious.c_str(), 0600), 0);
  ASSERT_EQ(chmod(demo.c_str(), 01777), 0);
  const std::string link = demo + "/latencies.txt";
  std::filesystem::create_symlink(precious, link);
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  const ToolRun run = RunTool(OMBREL_TEST_VST3_TOOL, "demo " + Quoted(demo) + " --rate 8000");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("cannot write " + link + ": it goes through a link that another user made"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadText(precious), "old");
  struct stat info;
  ASSERT_EQ(stat(precious.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A render reads its input and writes its output block by block, into its save's temporary
// file: held at its first write past half of its output (by construction, the call waits),
// it is still reading its input, the old output untouched. Killed there, the old output is
// kept; the killed save's temporary file is left beside it, under a save's name.
TEST_F(ToolsFolder, ARenderKilledHalfWayKeepsTheOldFile) {
  const std::string in = folder + "/long.wav";
  constexpr double kRate = 48000.0;
  constexpr int64_t kFrames = 10 * 48000;
  vst3host::AudioBuffer input(2, kFrames, kRate);
  for (auto& channel : input.channels) {
    for (size_t i = 0; i < channel.size(); ++i) channel[i] = 0.25 * std::sin(kTwoPi * 440.0 * i / kRate);
  }
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, input, vst3host::SampleFormat::kFloat32, &error)) << error;
  const auto inputSize = static_cast<int64_t>(std::filesystem::file_size(in));
  const int64_t half = kFrames * 2 * 4 / 2;
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    SCOPED_TRACE(tool);
    const std::string out = folder + "/out.wav";
    ASSERT_TRUE(WriteText(out, "old"));
    const std::string command = Quoted(OMBREL_TEST_HOLD_AT_LATE_WRITE) + " " + std::to_string(half) + " " +
                                Quoted(tool) + " render " + Quoted(in) + " " + Quoted(out) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    pid_t held = -1;
    char line[1024];
    while (held < 0 && std::fgets(line, sizeof line, pipe)) {
      output += line;
      if (std::strncmp(line, "held ", 5) == 0) held = static_cast<pid_t>(std::atoi(line + 5));
    }
    if (held < 0) {
      while (std::fgets(line, sizeof line, pipe)) output += line;
      pclose(pipe);
      FAIL() << "the render was never held at a write past half of its output: " << output;
    }
    // Where the held tool is in its input: its descriptor of the input file.
    int64_t position = -1;
    const std::string fds = "/proc/" + std::to_string(held) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
      std::error_code ec;
      if (std::filesystem::read_symlink(entry.path(), ec) != in) continue;
      const std::string info = ReadText("/proc/" + std::to_string(held) + "/fdinfo/" +
                                        entry.path().filename().string());
      position = std::atoll(info.c_str() + info.find("pos:") + 4);
    }
    std::vector<std::string> partial;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".out.wav.", 0) == 0 && entry.path().extension() == ".part") partial.push_back(entry.path());
    }
    EXPECT_EQ(ReadText(out), "old");
    kill(held, SIGKILL);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) << output;
    EXPECT_GE(position, 0) << "the input is not open while the output is written";
    EXPECT_LT(position, inputSize) << "the whole input was read before the output was written";
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_GE(static_cast<int64_t>(std::filesystem::file_size(partial[0])), half / 2);
    EXPECT_EQ(ReadText(out), "old");
    std::filesystem::remove(partial[0]);
  }
}

// A save that cannot keep what the replaced file had says whose access was lost, and only
// that: a user's own state file of a group they are not in becomes their group's. Where the
// old group could read, it keeps its read through an entry of its own (where the volume keeps
// access lists; else it loses it), and no member of the user's group gains it. Where the old
// group was denied, the mode cannot keep its members out of others' read, so others lose it.
TEST_F(ToolsFolder, BothToolsSayWhatAReplacedFileCouldNotKeep) {
  const std::string user = AsOrdinaryUser(folder);
  if (user.empty()) GTEST_SKIP() << "another user's save needs the administrator, and a user who can run the tools";
  const struct {
    unsigned mode;
    unsigned modeWithList;
    unsigned modeWithout;
    const char* withList;
    const char* without;
  } rows[] = {
      {0640, 0640, 0600, "group 0 keeps its access (no one", "group 0 lost read access (no one"},
      {0604, 0600, 0600,
       "group 0 keeps its access; the members of group 65534 lost the read access others had; others lost read "
       "access (no one",
       "group 0 keeps its access; the members of group 65534 lost the read access others had; others lost read "
       "access (no one"},
  };
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(tool) + ", mode " + std::to_string(row.mode));
      const std::string path = folder + "/kept.state";
      std::filesystem::remove(path);
      ASSERT_TRUE(WriteText(path, "old"));
      ASSERT_EQ(chown(path.c_str(), 65534, 0), 0);
      ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
      const ToolRun run = RunTool(tool, "save " + Quoted(path) + " --set 'Mix=42'", user);
      ASSERT_EQ(run.status, 0) << run.output;
      const bool listed = getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
      EXPECT_NE(run.output.find("saved " + path + ", but it now has the saver's group, group 65534: " +
                                (listed ? row.withList : row.without)),
                std::string::npos)
          << run.output;
      struct stat info;
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, 65534u);
      EXPECT_EQ(info.st_gid, 65534u);
      EXPECT_EQ(info.st_mode & 07777, listed ? row.modeWithList : row.modeWithout) << std::oct << (info.st_mode & 07777);
    }
  }
}

// An input neither tool can take is refused by both alike, with the failure code, a message
// that names it and says what is wrong with it in the tools' words, and no output: a WAV
// file without a format chunk or with a rate of 0, and an RF64 file whose ds64 chunk gives
// more audio than the file holds, as for a RIFF file cut short.
TEST_F(ToolsFolder, BothToolsRefuseABrokenOrCutInputInTheirOwnWords) {
  using namespace wav_files;
  std::vector<char> half;  // 2,400 stereo frames of 32-bit floats of 0.25
  for (int i = 0; i < 2400 * 2; ++i) Put(half, 0x3E800000u, 4);
  const std::vector<char> fmt = Chunk("fmt ", Format(3, 2, 48000, 32));
  std::vector<char> cutRf64 = Rf64(4800 * 8, 4800, {fmt, DataHeader(0xFFFFFFFFu)});
  cutRf64.insert(cutRf64.end(), half.begin(), half.end());
  const struct {
    const char* file;
    std::vector<char> bytes;
    const char* reason;
  } cases[] = {
      {"cut.wav", cutRf64, " is cut short: its audio data ends before the length its header gives"},
      {"cut-riff.wav", Riff({fmt, Chunk("data", half, 4800 * 8)}), " is cut short"},
      {"no-format.wav", Riff({Chunk("data", half)}), ": it has no format chunk"},
      {"rate-0.wav", Riff({Chunk("fmt ", Format(3, 2, 0, 32)), Chunk("data", half)}),
       ": its format chunk gives a sample rate of 0 Hz"},
  };
  const std::string out = folder + "/out.wav";
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool) + " " + c.file);
      const std::string in = folder + "/" + c.file;
      std::ofstream(in, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
      const ToolRun run = RunTool(tool, "render " + Quoted(in) + " " + Quoted(out));
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(in + c.reason), std::string::npos) << run.output;
      for (const char* library : {"chunk marker", "SF_INFO", "Error in", "internal error"}) {
        EXPECT_EQ(run.output.find(library), std::string::npos) << run.output;
      }
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// Each tool's float render (the VST3 tool's 64-bit one too) has a format chunk sox reads
// without a warning, and sox reads every sample of it.
TEST_F(ToolsFolder, SoxReadsEveryToolsRenderWithoutAWarning) {
  ASSERT_TRUE(wav_files::SoxInstalled()) << "sox is not installed (build.sh installs it)";
  const std::string in = folder + "/in.wav";
  std::string error;
  ASSERT_TRUE(vst3host::WriteWavFile(in, vst3host::AudioBuffer(2, 4800, 48000.0), vst3host::SampleFormat::kFloat32,
                                     &error))
      << error;
  const std::pair<const char*, const char*> renders[] = {
      {OMBREL_TEST_VST3_TOOL, ""}, {OMBREL_TEST_VST3_TOOL, " --double"}, {OMBREL_TEST_AAX_TOOL, ""}};
  for (const auto& [tool, option] : renders) {
    SCOPED_TRACE(std::string(tool) + option);
    const std::string out = folder + "/out.wav";
    const ToolRun run = RunTool(tool, "render " + Quoted(in) + " " + Quoted(out) + option);
    ASSERT_EQ(run.status, 0) << run.output;
    const wav_files::SoxRead read = wav_files::ReadWithSox(out);
    EXPECT_FALSE(read.warned) << read.output;
    EXPECT_EQ(read.samples, 4800 * 2) << read.output;
  }
}

// A render whose output passes RIFF's 4 GiB (three hours and six minutes of stereo at
// 48 kHz in 32-bit floats) is written by each tool as an RF64 file that reads back whole:
// sox and the tools' reader find every frame in its header, and the input's last tone is at
// the end of the output, where a file whose sizes wrapped would have lost it.
// The input takes no room: its silence is a hole in the file, its tone the last frames.
TEST_F(ToolsFolder, BothToolsWriteARenderPastFourGiBThatReadsBackWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "two renders of 4 GiB through the sanitizer take many minutes; the plain build runs them";
#endif
  ASSERT_TRUE(wav_files::SoxInstalled()) << "sox is not installed (build.sh installs it)";
  constexpr int64_t kFrames = (int64_t{1} << 29) + 48000;  // 4 GiB and 375 KiB of output
  constexpr int64_t kToneFrames = 4800;
  if (!wav_files::VolumeHasRoom(folder, static_cast<uint64_t>(kFrames) * 8u)) {
    GTEST_SKIP() << "a render past 4 GiB needs 5 GiB free where the temporary folder is: " << folder;
  }
  std::vector<int16_t> tone;
  for (int64_t i = 0; i < kToneFrames; ++i) {
    const auto value = static_cast<int16_t>(16384.0 * std::sin(kTwoPi * 1000.0 * static_cast<double>(i) / 48000.0));
    tone.insert(tone.end(), {value, value});
  }
  const std::string in = folder + "/long.wav";
  ASSERT_TRUE(wav_files::WriteSparsePcm16(in, 2, 48000, kFrames, tone));
  for (const char* tool : {OMBREL_TEST_VST3_TOOL, OMBREL_TEST_AAX_TOOL}) {
    SCOPED_TRACE(tool);
    const std::string out = folder + "/out.wav";
    const ToolRun run = RunTool(tool, "render " + Quoted(in) + " " + Quoted(out) + " --block 4096");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<char> header(128);
    std::ifstream file(out, std::ios::binary);
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
    const std::string text(header.begin(), header.end());
    EXPECT_EQ(text.substr(0, 4), "RF64");
    EXPECT_EQ(wav_files::SoxHeaderFrames(out), kFrames);
    vst3host::AudioFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out, &error)) << error;
    EXPECT_EQ(reader.Frames(), kFrames);
    // The last frames as stored, 32-bit floats after the data chunk's header: silence, then
    // the tone delayed by the latency.
    const size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);
    constexpr int64_t kFirst = kFrames - 2 * kToneFrames;
    std::vector<float> last(2 * 2 * kToneFrames);
    file.seekg(static_cast<std::streamoff>(data + 8 + kFirst * 8));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(last.data()), static_cast<std::streamsize>(last.size() * 4)));
    EXPECT_FALSE(file.read(header.data(), 1));
    double beforeTone = 0.0;  // the largest magnitude before the last tone
    double toneEnergy = 0.0;  // over the output's last half of the tone's length
    for (int64_t frame = kFirst; frame < kFrames; ++frame) {
      const double sample = last[static_cast<size_t>(2 * (frame - kFirst))];
      if (frame < kFrames - kToneFrames) beforeTone = std::max(beforeTone, std::fabs(sample));
      if (frame >= kFrames - kToneFrames / 2) toneEnergy += sample * sample;
    }
    EXPECT_LT(beforeTone, 1e-6);
    EXPECT_GT(std::sqrt(toneEnergy / (kToneFrames / 2)), 0.1);
    std::filesystem::remove(out);
  }
}

}  // namespace
