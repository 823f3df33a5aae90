#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/audio/WavFile.h"
#include "hosts/cli/ReadStateFile.h"
#include "hosts/vst3/FileStream.h"
#include "hosts/vst3/Utf16.h"
#include "tests/hosts/host_test_support.h"
#include "tests/support/bounded_wait.h"

namespace {

using Steinberg::int32;
using Steinberg::int64;
using vst3host::FileStream;

TEST(HostUtf16, RoundTripsTextOfEveryWidth) {
  const std::string texts[] = {"", "OmbrelHost", "Grüße", "音量", "🎚 tilt"};
  for (const std::string& text : texts) {
    Steinberg::char16 units[128];
    vst3host::Utf16FromUtf8(text, units, 128);
    EXPECT_EQ(vst3host::Utf8FromUtf16(units, 128), text);
  }
}

TEST(HostUtf16, CutsAtACharacterBoundaryAndReplacesBrokenInput) {
  Steinberg::char16 units[4];
  vst3host::Utf16FromUtf8("ab🎚", units, 4);  // the pair would not leave room for the 0
  EXPECT_EQ(vst3host::Utf8FromUtf16(units, 4), "ab");
  vst3host::Utf16FromUtf8(
      "a\xFF"
      "b",
      units, 4);
  EXPECT_EQ(vst3host::Utf8FromUtf16(units, 4),
            "a\xEF\xBF\xBD"
            "b");
  const Steinberg::char16 lone[] = {0xD800, 'x', 0};
  EXPECT_EQ(vst3host::Utf8FromUtf16(lone, 3),
            "\xEF\xBF\xBD"
            "x");
  const Steinberg::char16 unterminated[] = {'a', 'b', 'c'};
  EXPECT_EQ(vst3host::Utf8FromUtf16(unterminated, 2), "ab");
}

TEST(HostFileStream, WritesReadsSeeksAndTells) {
  host_test::TempFolder folder;
  const std::string path = folder.File("state.bin");
  std::string error;
  {
    auto stream = FileStream::Open(path, FileStream::Mode::kWrite, &error);
    ASSERT_TRUE(stream) << error;
    char data[] = "0123456789";
    int32 written = 0;
    EXPECT_EQ(stream->write(data, 10, &written), Steinberg::kResultOk);
    EXPECT_EQ(written, 10);
    int32 read = 0;
    EXPECT_NE(stream->read(data, 1, &read), Steinberg::kResultOk);  // opened for writing
    EXPECT_TRUE(stream->Close());
  }
  auto stream = FileStream::Open(path, FileStream::Mode::kRead, &error);
  ASSERT_TRUE(stream) << error;
  char buffer[8] = {};
  int32 read = 0;
  EXPECT_EQ(stream->read(buffer, 4, &read), Steinberg::kResultOk);
  EXPECT_EQ(std::string(buffer, read), "0123");
  int64 at = -1;
  EXPECT_EQ(stream->seek(7, Steinberg::IBStream::kIBSeekSet, &at), Steinberg::kResultOk);
  EXPECT_EQ(at, 7);
  EXPECT_EQ(stream->read(buffer, 8, &read), Steinberg::kResultOk);
  EXPECT_EQ(std::string(buffer, read), "789");
  EXPECT_EQ(stream->read(buffer, 8, &read), Steinberg::kResultOk);  // at the end: nothing more
  EXPECT_EQ(read, 0);
  EXPECT_EQ(stream->seek(-2, Steinberg::IBStream::kIBSeekEnd, &at), Steinberg::kResultOk);
  EXPECT_EQ(at, 8);
  EXPECT_EQ(stream->tell(&at), Steinberg::kResultOk);
  EXPECT_EQ(at, 8);
  EXPECT_EQ(stream->seek(0, 99, &at), Steinberg::kInvalidArgument);
  EXPECT_EQ(stream->read(buffer, -1, &read), Steinberg::kInvalidArgument);
  EXPECT_EQ(stream->read(nullptr, 4, &read), Steinberg::kInvalidArgument);
}

TEST(HostFileStream, FilesThatCannotBeOpenedGiveAMessage) {
  host_test::TempFolder folder;
  std::string error;
  EXPECT_FALSE(FileStream::Open(folder.File("missing.bin"), FileStream::Mode::kRead, &error));
  EXPECT_NE(error.find("missing.bin"), std::string::npos);
  error.clear();
  EXPECT_FALSE(FileStream::Open(folder.File("no/such/folder/x.bin"), FileStream::Mode::kWrite, &error));
  EXPECT_NE(error.find("x.bin"), std::string::npos);
}

// A state file is read only when it is a regular file (a link to one is followed) of at most
// the largest state of the plug-in; anything else is refused at once, never waited on, with
// a message that names the file and says why.
TEST(HostStateFile, OnlyARegularFileWithinTheLimitIsRead) {
  namespace fs = std::filesystem;
  host_test::TempFolder folder;
  const size_t limit = static_cast<size_t>(hostcli::kMaxStateFileBytes);
  host_test::WriteBytes(folder.File("at the limit"), std::vector<char>(limit, 'x'));
  host_test::WriteBytes(folder.File("over the limit"), std::vector<char>(limit + 1, 'x'));
  host_test::WriteBytes(folder.File("empty"), {});
  fs::create_directory(folder.File("folder"));
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  fs::create_symlink(folder.File("at the limit"), folder.File("link"));
  fs::create_symlink("/dev/zero", folder.File("link to zeros"));
  struct Case {
    std::string path;
    const char* reason;  // null: read
  };
  const Case cases[] = {
      {folder.File("at the limit"), nullptr},
      {folder.File("link"), nullptr},
      {folder.File("empty"), nullptr},
      {folder.File("over the limit"), "it is larger than any state of the plug-in (512 KiB)"},
      {folder.File("missing"), "there is no such file"},
      {folder.File("folder"), "it is not a regular file"},
      {folder.File("fifo"), "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {folder.File("link to zeros"), "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string error;
    bool read = false;
    EXPECT_TRUE(bounded_wait::ReturnsInTime([&] { read = hostcli::ReadStateFile(c.path, &bytes, &error); },
                                            [&] { bounded_wait::ReleaseFifoReader(folder.File("fifo")); }));
    if (!c.reason) {
      EXPECT_TRUE(read) << error;
      const std::vector<char> expected = host_test::ReadBytes(c.path);
      EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.end()));
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, "cannot read " + c.path + ": " + c.reason);
  }
}

TEST(HostWavFile, FloatFilesComeBackExactly) {
  host_test::TempFolder folder;
  vst3host::AudioBuffer audio = host_test::MakeNoise(2, 10000, 44100.0, 1.5, 3);  // beyond full scale too
  for (auto format : {vst3host::SampleFormat::kFloat32, vst3host::SampleFormat::kFloat64}) {
    const std::string path = folder.File("audio.wav");
    std::string error;
    ASSERT_TRUE(vst3host::WriteWavFile(path, audio, format, &error)) << error;
    vst3host::AudioBuffer back;
    ASSERT_TRUE(vst3host::ReadAudioFile(path, &back, &error)) << error;
    EXPECT_EQ(back.sampleRate, 44100.0);
    ASSERT_EQ(back.ChannelCount(), 2);
    ASSERT_EQ(back.Frames(), audio.Frames());
    for (int c = 0; c < 2; ++c) {
      for (int64_t i = 0; i < audio.Frames(); ++i) {
        const double expected = format == vst3host::SampleFormat::kFloat32
                                    ? static_cast<double>(static_cast<float>(audio.channels[c][i]))
                                    : audio.channels[c][i];
        ASSERT_EQ(back.channels[c][i], expected) << c << " " << i;
      }
    }
  }
}

TEST(HostWavFile, BadFilesGiveAMessage) {
  host_test::TempFolder folder;
  host_test::WriteBytes(folder.File("junk.wav"), std::vector<char>(100, 'x'));
  vst3host::AudioBuffer audio;
  std::string error;
  EXPECT_FALSE(vst3host::ReadAudioFile(folder.File("junk.wav"), &audio, &error));
  EXPECT_NE(error.find("junk.wav"), std::string::npos);
  EXPECT_FALSE(vst3host::ReadAudioFile(folder.File("missing.wav"), &audio, &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
  EXPECT_FALSE(vst3host::WriteWavFile(folder.File("none/out.wav"), host_test::MakeNoise(1, 10, 48000.0, 0.1, 1),
                                      vst3host::SampleFormat::kFloat32, &error));
  EXPECT_FALSE(vst3host::WriteWavFile(folder.File("empty.wav"), vst3host::AudioBuffer(),
                                      vst3host::SampleFormat::kFloat32, &error));
}

}  // namespace
