/*
 * Exercises what the hosts do with text and files: UTF-8 to UTF-16 and back, a stream over a file,
 * the guarded read of a state file, and audio files read and written as WAV. The tests that touch
 * files each work in a temporary folder of their own, so none depends on another or on an order. A
 * refusal is mostly judged twice, by the false result and by the text left in the error string.
 * Written WAV files are checked by reading them back, by their header bytes at fixed offsets, and
 * by sox as a second reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/audio/WavFile.h"
#include "hosts/cli/ReadStateFile.h"
#include "hosts/vst3/FileStream.h"
#include "hosts/vst3/Utf16.h"
#include "tests/hosts/host_test_support.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/wav_files.h"

namespace {

using Steinberg::int32;
using Steinberg::int64;
using vst3host::FileStream;

// The texts cover nothing at all and characters of one, two, three and four UTF-8 bytes. The last
// kind takes two UTF-16 units, so both directions have to treat a surrogate pair as one character.
TEST(HostUtf16, RoundTripsTextOfEveryWidth) {
  const std::string texts[] = {"", "OmbrelHost", "Grüße", "音量", "🎚 tilt"};
  for (const std::string& text : texts) {
    Steinberg::char16 units[128];
    vst3host::Utf16FromUtf8(text, units, 128);
    EXPECT_EQ(vst3host::Utf8FromUtf16(units, 128), text);
  }
}

// The buffer of four units holds at most three and the closing 0. "ab" and the pair would need 2 +
// 2 + 1 = 5, so the whole character is dropped rather than half of it kept.
TEST(HostUtf16, CutsAtACharacterBoundaryAndReplacesBrokenInput) {
  Steinberg::char16 units[4];
  vst3host::Utf16FromUtf8("ab🎚", units, 4);  // the pair would not leave room for the 0
  EXPECT_EQ(vst3host::Utf8FromUtf16(units, 4), "ab");
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the b would become part of the escape. The byte FF cannot occur in UTF-8, and it
  // becomes one U+FFFD, whose UTF-8 form is EF BF BD.
  vst3host::Utf16FromUtf8(
      "a\xFF"
      "b",
      units, 4);
  EXPECT_EQ(vst3host::Utf8FromUtf16(units, 4),
            "a\xEF\xBF\xBD"
            "b");
  // A high surrogate needs a low one after it. Here only the surrogate is replaced, and the x
  // behind it must survive as a character of its own.
  const Steinberg::char16 lone[] = {0xD800, 'x', 0};
  EXPECT_EQ(vst3host::Utf8FromUtf16(lone, 3),
            "\xEF\xBF\xBD"
            "x");
  // With no 0 within the given length, the length itself ends the text: the c is never part of the
  // result.
  const Steinberg::char16 unterminated[] = {'a', 'b', 'c'};
  EXPECT_EQ(vst3host::Utf8FromUtf16(unterminated, 2), "ab");
}

TEST(HostFileStream, WritesReadsSeeksAndTells) {
  host_test::TempFolder folder;
  const std::string path = folder.File("state.bin");
  std::string error;
  {
    // The inner scope ends the writing stream before the same path is opened for reading, so the
    // ten bytes are in the file by then.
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
  // The first read left the position at 4, and a seek from the start ignores that. From 7 only
  // three of the ten bytes remain, so a request for 8 succeeds with a count of 3: callers must go
  // by the count, not by the result code.
  EXPECT_EQ(stream->seek(7, Steinberg::IBStream::kIBSeekSet, &at), Steinberg::kResultOk);
  EXPECT_EQ(at, 7);
  EXPECT_EQ(stream->read(buffer, 8, &read), Steinberg::kResultOk);
  EXPECT_EQ(std::string(buffer, read), "789");
  EXPECT_EQ(stream->read(buffer, 8, &read), Steinberg::kResultOk);  // at the end: nothing more
  EXPECT_EQ(read, 0);
  // Counted from the end, 10 - 2 = 8. The tell that follows must agree with the position the seek
  // reported.
  EXPECT_EQ(stream->seek(-2, Steinberg::IBStream::kIBSeekEnd, &at), Steinberg::kResultOk);
  EXPECT_EQ(at, 8);
  EXPECT_EQ(stream->tell(&at), Steinberg::kResultOk);
  EXPECT_EQ(at, 8);
  // An unknown seek mode, a negative count and a null buffer are each answered with an invalid
  // argument result, even though the stream itself is open and readable.
  EXPECT_EQ(stream->seek(0, 99, &at), Steinberg::kInvalidArgument);
  EXPECT_EQ(stream->read(buffer, -1, &read), Steinberg::kInvalidArgument);
  EXPECT_EQ(stream->read(nullptr, 4, &read), Steinberg::kInvalidArgument);
}

TEST(HostFileStream, FilesThatCannotBeOpenedGiveAMessage) {
  host_test::TempFolder folder;
  std::string error;
  EXPECT_FALSE(FileStream::Open(folder.File("missing.bin"), FileStream::Mode::kRead, &error));
  EXPECT_NE(error.find("missing.bin"), std::string::npos);
  // Cleared so that the second message is judged on its own. Opening for writing does not create
  // the folders missing on the way to the file.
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
  // The limit is inclusive: a file of exactly that many bytes is read, and one byte more is
  // refused.
  host_test::WriteBytes(folder.File("at the limit"), std::vector<char>(limit, 'x'));
  host_test::WriteBytes(folder.File("over the limit"), std::vector<char>(limit + 1, 'x'));
  host_test::WriteBytes(folder.File("empty"), {});
  fs::create_directory(folder.File("folder"));
  // Opening a fifo for reading normally waits until something opens it for writing, and nothing
  // here does. A reader that opened it before looking at its type could hang.
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  fs::create_symlink(folder.File("at the limit"), folder.File("link"));
  // A device that never ends, reached through a link: following the link must not get around the
  // check for a regular file.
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
    // Filled beforehand so that leftovers show: a read that succeeds has to replace these three
    // bytes, even with nothing for the empty file, and a refused one has to clear them.
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string error;
    bool read = false;
    // The read runs under a time limit, so one that waits is reported as a failure. The second
    // function is there to let go a reader stuck on the fifo.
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
    // The message is compared whole, so the path must appear as it was given, the link's own name
    // and not that of its target.
    EXPECT_EQ(error, "cannot read " + c.path + ": " + c.reason);
  }
}

TEST(HostWavFile, FloatFilesComeBackExactly) {
  host_test::TempFolder folder;
  vst3host::AudioBuffer audio = host_test::MakeNoise(2, 10000, 44100.0, 1.5, 3);  // beyond full scale too
  // Both formats go to the same path, so the second pass also writes over an existing file.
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
        // Writing 32-bit floats rounds each double once, and widening a float back to double loses
        // nothing. Rounding the expected value the same way therefore allows an exact comparison,
        // with no tolerance.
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
  // A buffer made by default is refused too, where the case above fails for its missing folder.
  EXPECT_FALSE(vst3host::WriteWavFile(folder.File("empty.wav"), vst3host::AudioBuffer(),
                                      vst3host::SampleFormat::kFloat32, &error));
}

// A float file that fits RIFF's sizes is a plain RIFF file whose float format chunk carries
// its extension size (0), as readers of float files expect: sox reads every sample of it
// without a warning.
TEST(HostWavFile, FloatFilesHaveAFormatChunkSoxReadsWithoutAWarning) {
  ASSERT_TRUE(wav_files::SoxInstalled()) << "sox is not installed (build.sh installs it)";
  host_test::TempFolder folder;
  const vst3host::AudioBuffer audio = host_test::MakeNoise(2, 10000, 44100.0, 0.5, 4);
  for (const auto format : {vst3host::SampleFormat::kFloat32, vst3host::SampleFormat::kFloat64}) {
    const int bytesPerSample = format == vst3host::SampleFormat::kFloat64 ? 8 : 4;
    SCOPED_TRACE(bytesPerSample * 8);
    const std::string path = folder.File("float.wav");
    std::string error;
    ASSERT_TRUE(vst3host::WriteWavFile(path, audio, format, &error)) << error;
    const std::vector<char> bytes = host_test::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_EQ(text.substr(0, 4), "RIFF");
    // RIFF's size field leaves out the 8 bytes of the "RIFF" mark and of the field itself.
    EXPECT_EQ(wav_files::At(bytes, 4, 4), bytes.size() - 8);
    // Offsets count from the chunk's name: its size is at +4 and its body starts at +8. The size
    // of 18 is the 16 bytes of the basic format and 2 for the extension size, which is the field
    // read at +24.
    const size_t fmt = text.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    EXPECT_EQ(wav_files::At(bytes, fmt + 4, 4), 18u);
    EXPECT_EQ(wav_files::At(bytes, fmt + 8, 2), 3u);  // IEEE float
    EXPECT_EQ(wav_files::At(bytes, fmt + 10, 2), 2u);
    EXPECT_EQ(wav_files::At(bytes, fmt + 12, 4), 44100u);
    EXPECT_EQ(wav_files::At(bytes, fmt + 22, 2), static_cast<uint64_t>(bytesPerSample * 8));
    EXPECT_EQ(wav_files::At(bytes, fmt + 24, 2), 0u);
    const size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(wav_files::At(bytes, data + 4, 4), 10000u * 2u * static_cast<unsigned>(bytesPerSample));
    // The audio ends where the file does, with nothing after it. For 32-bit floats the data size
    // is 10000 * 2 * 4 = 80,000 bytes, for 64-bit ones 160,000.
    EXPECT_EQ(data + 8 + wav_files::At(bytes, data + 4, 4), bytes.size());
    const wav_files::SoxRead read = wav_files::ReadWithSox(path);
    EXPECT_FALSE(read.warned) << read.output;
    // Samples are counted over both channels: 2 * 10,000.
    EXPECT_EQ(read.samples, 20000) << read.output;
  }
}

// A WAV file the tools cannot take is refused with a message that names it and says what is
// wrong with it, in the tools' words rather than the audio library's (which spoke of a
// missing data chunk where the format chunk was missing, and of its own structure for a rate
// of 0); an RF64 file whose ds64 chunk gives more audio than the file holds is cut short, as
// a RIFF file is, and the same file whole reads back every frame.
TEST(HostWavFile, BrokenAndCutFilesAreRefusedInWordsThatSayWhatIsWrong) {
  using namespace wav_files;
  host_test::TempFolder folder;
  constexpr int64_t kFrames = 48000;
  std::vector<char> half;  // 24,000 stereo frames of 32-bit floats of 0.25
  // One sample a turn: 48,000 of them make 24,000 stereo frames, or 192,000 bytes. Doubled, they
  // are the 384,000 bytes (kFrames * 8) that the headers below announce.
  for (int64_t i = 0; i < kFrames / 2 * 2; ++i) Put(half, 0x3E800000u, 4);
  std::vector<char> whole = half;
  whole.insert(whole.end(), half.begin(), half.end());
  const std::vector<char> fmt = Chunk("fmt ", Format(3, 2, 48000, 32));
  // Takes the header by value, so rf64Start stays as it is and serves both the cut file and the
  // whole one.
  const auto followed = [](std::vector<char> bytes, const std::vector<char>& samples) {
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
  };
  // In RF64 a 32-bit size of 0xFFFFFFFF means that the true one is in the ds64 chunk, which here
  // gives 384,000 bytes and 48,000 frames whatever audio is appended later.
  const std::vector<char> rf64Start = Rf64(kFrames * 8, kFrames, {fmt, Chunk("fact", {-1, -1, -1, -1}),
                                                                   DataHeader(0xFFFFFFFFu)});
  std::vector<char> rf64WithoutDs64 = followed(Riff({fmt, DataHeader(0xFFFFFFFFu)}), whole);
  // Only the first four bytes change, so the file claims to be RF64 while its data size still
  // points to a ds64 chunk it does not have.
  std::memcpy(rf64WithoutDs64.data(), "RF64", 4);
  std::vector<char> shortFormat = Format(3, 2, 48000, 32);
  // Ten bytes hold the format, the channels and the rate, then break off inside the byte rate. The
  // chunk's own size says 10 as well, so the chunk is short, not the file.
  shortFormat.resize(10);
  // Each reason is joined directly to the path when it is looked for, so it begins with its own
  // colon or space.
  const struct {
    const char* name;
    std::vector<char> bytes;
    const char* reason;
  } cases[] = {
      {"no format chunk", Riff({Chunk("data", whole)}), ": it has no format chunk"},
      {"a rate of 0", Riff({Chunk("fmt ", Format(3, 2, 0, 32)), Chunk("data", whole)}),
       ": its format chunk gives a sample rate of 0 Hz"},
      {"no channels", Riff({Chunk("fmt ", Format(3, 0, 48000, 32)), Chunk("data", whole)}),
       ": its format chunk gives no channels"},
      {"a format chunk cut short", Riff({Chunk("fmt ", shortFormat), Chunk("data", whole)}),
       ": its format chunk is cut short"},
      {"no data chunk", Riff({fmt}), ": it has no data chunk"},
      {"a RIFF file cut short", Riff({fmt, Chunk("data", half, kFrames * 8)}), " is cut short"},
      {"an RF64 file cut short", followed(rf64Start, half), " is cut short"},
      {"an RF64 file without its ds64 chunk", rf64WithoutDs64, ": its RF64 header has no ds64 chunk"},
      {"not audio", std::vector<char>(100, 'x'), ": it is not an audio file of a kind the tool reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("broken.wav");
    host_test::WriteBytes(path, c.bytes);
    vst3host::AudioBuffer audio;
    std::string error;
    EXPECT_FALSE(vst3host::ReadAudioFile(path, &audio, &error));
    EXPECT_NE(error.find(path + c.reason), std::string::npos) << error;
    for (const char* library : {"chunk marker", "SF_INFO", "Error in", "internal error"}) {
      EXPECT_EQ(error.find(library), std::string::npos) << error;
    }
  }
  const std::pair<std::string, const char*> places[] = {{folder.Path().string(), ": it is a folder"},
                                                       {folder.File("missing.wav"), ": No such file"}};
  for (const auto& [path, reason] : places) {
    vst3host::AudioBuffer audio;
    std::string error;
    EXPECT_FALSE(vst3host::ReadAudioFile(path, &audio, &error));
    EXPECT_NE(error.find("cannot read " + path + reason), std::string::npos) << error;
  }
  const std::string path = folder.File("whole.wav");
  host_test::WriteBytes(path, followed(rf64Start, whole));
  vst3host::AudioBuffer audio;
  std::string error;
  ASSERT_TRUE(vst3host::ReadAudioFile(path, &audio, &error)) << error;
  // Asserted before the last frame is indexed. That frame lies in the half the cut file lacked,
  // and 0.25 is exact in a float, so plain equality holds.
  ASSERT_EQ(audio.Frames(), kFrames);
  EXPECT_EQ(audio.channels[1][kFrames - 1], 0.25);
}

// A file past RIFF's 4 GiB (a float render of a few hours) is an RF64 file: its ds64 chunk
// gives its sizes, and the tools' reader and sox read back every frame of it, the last ones
// where they were written.
TEST(HostWavFile, AFilePastFourGiBIsAnRf64FileThatReadsBackWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "4 GiB through the sanitizer takes minutes; the plain build writes and reads it";
#endif
  ASSERT_TRUE(wav_files::SoxInstalled()) << "sox is not installed (build.sh installs it)";
  host_test::TempFolder folder;
  constexpr int64_t kFrames = (int64_t{1} << 29) + 4096;  // mono, 64-bit: 4 GiB and 32 KiB of audio
  constexpr uint64_t kDataBytes = static_cast<uint64_t>(kFrames) * 8u;
  if (!wav_files::VolumeHasRoom(folder.Path().string(), kDataBytes)) {
    GTEST_SKIP() << "a file past 4 GiB needs 5 GiB free where the temporary folder is: " << folder.Path();
  }
  // Each value is a multiple of 1/4096 and exact in a double. The period of 4093 divides neither
  // the block length nor the 4 GiB mark, so misplaced audio shows: frame 2^29, the first past 4
  // GiB, has remainder 288 and holds -0.4296875, where frame 0 holds -0.5.
  const auto sample = [](int64_t frame) { return static_cast<double>(frame % 4093) / 4096.0 - 0.5; };
  const std::string path = folder.File("long.wav");
  std::string error;
  {
    vst3host::WavFileWriter writer;
    ASSERT_TRUE(writer.Begin(path, 1, 48000.0, vst3host::SampleFormat::kFloat64, &error)) << error;
    std::vector<double> block(1 << 16);
    for (int64_t done = 0; done < kFrames;) {
      // The file is made of 8,192 full blocks and a last one of 4,096 frames, so the end also
      // tests a short write.
      const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), kFrames - done);
      for (int64_t i = 0; i < n; ++i) block[static_cast<size_t>(i)] = sample(done + i);
      ASSERT_TRUE(writer.Write(block.data(), n, &error)) << error;
      done += n;
    }
    // The commit comes after the last block and before the file is looked at; its result is
    // checked like that of every write.
    ASSERT_TRUE(writer.Commit(&error)) << error;
  }
  // Only the start of the file is loaded, never its 4 GiB. The search for "data" below therefore
  // also requires that chunk's header to begin within these 128 bytes.
  std::vector<char> header(128);
  {
    std::ifstream file(path, std::ios::binary);
    file.read(header.data(), static_cast<std::streamsize>(header.size()));
  }
  const std::string text(header.begin(), header.end());
  const uint64_t size = std::filesystem::file_size(path);
  ASSERT_EQ(text.substr(0, 4), "RF64");
  EXPECT_EQ(wav_files::At(header, 4, 4), 0xFFFFFFFFu);
  // The ds64 chunk comes first, right after the 12 bytes of "RF64", size and "WAVE". Its body
  // starts at 20 with three 64-bit numbers: the RIFF size, the data size and the frame count.
  ASSERT_EQ(text.substr(12, 4), "ds64");
  EXPECT_EQ(wav_files::At(header, 20, 8), size - 8);
  EXPECT_EQ(wav_files::At(header, 28, 8), kDataBytes);
  EXPECT_EQ(wav_files::At(header, 36, 8), static_cast<uint64_t>(kFrames));
  const size_t data = text.find("data");
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(wav_files::At(header, data + 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(data + 8 + kDataBytes, size);
  EXPECT_EQ(wav_files::SoxHeaderFrames(path), kFrames);

  vst3host::AudioFileReader reader;
  ASSERT_TRUE(reader.Open(path, &error)) << error;
  ASSERT_EQ(reader.Frames(), kFrames);
  std::vector<double> block(1 << 16);
  // Mismatches are counted and checked once at the end, which spares half a billion separate
  // assertions and their possible flood of messages.
  int64_t wrong = 0;
  for (int64_t done = 0; done < kFrames;) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), kFrames - done);
    ASSERT_TRUE(reader.Read(block.data(), n, &error)) << error;
    for (int64_t i = 0; i < n; ++i) wrong += block[static_cast<size_t>(i)] != sample(done + i);
    done += n;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
