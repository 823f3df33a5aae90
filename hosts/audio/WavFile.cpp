#include "hosts/audio/WavFile.h"

#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "hosts/cli/SaveFile.h"

namespace vst3host {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr sf_count_t kChunkFrames = 8192;

uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t LittleEndian64(const unsigned char* bytes) {
  return static_cast<uint64_t>(LittleEndian32(bytes)) | static_cast<uint64_t>(LittleEndian32(bytes + 4)) << 32;
}

uint16_t LittleEndian16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// What the chunks of a WAV file (RIFF, or RF64 with its 64-bit sizes in a ds64 chunk) say,
// as far as the tools check it before and after the audio library reads it.
struct WavChunks {
  bool wave = false;  // RIFF or RF64, of the WAVE form
  bool rf64 = false;
  bool ds64 = false;
  uint64_t ds64DataSize = 0;
  bool format = false;
  uint32_t formatSize = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  bool data = false;
  uint64_t dataStart = 0;
  uint64_t dataSize = 0;
  bool dataSizeGiven = false;  // a streamed file may leave it 0 or all ones
  uint64_t fileSize = 0;
};

// Enough chunks for any WAV file the tools meet; a file of more tiny chunks is left to the
// audio library rather than walked for long.
constexpr int kMostChunksWalked = 4096;

// The chunks of a regular file (anything else, such as a FIFO, is not opened again).
WavChunks ReadWavChunks(const std::string& path) {
  WavChunks found;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return found;
  std::ifstream file(path, std::ios::binary);
  unsigned char header[12];
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return found;
  const bool riff = std::memcmp(header, "RIFF", 4) == 0;
  found.rf64 = std::memcmp(header, "RF64", 4) == 0;
  if ((!riff && !found.rf64) || std::memcmp(header + 8, "WAVE", 4) != 0) return found;
  found.wave = true;
  file.seekg(0, std::ios::end);
  found.fileSize = static_cast<uint64_t>(std::max<std::streamoff>(0, file.tellg()));
  uint64_t position = 12;
  for (int walked = 0; walked < kMostChunksWalked && position + 8 <= found.fileSize; ++walked) {
    unsigned char chunk[8 + 28] = {};
    file.clear();
    file.seekg(static_cast<std::streamoff>(position));
    file.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    const uint64_t got = static_cast<uint64_t>(file.gcount());
    if (got < 8) break;
    uint64_t length = LittleEndian32(chunk + 4);
    if (found.rf64 && walked == 0 && std::memcmp(chunk, "ds64", 4) == 0 && length >= 24 && got >= 8 + 24) {
      found.ds64 = true;
      found.ds64DataSize = LittleEndian64(chunk + 16);
    } else if (std::memcmp(chunk, "fmt ", 4) == 0 && !found.format) {
      found.format = true;
      found.formatSize = static_cast<uint32_t>(length);
      if (length >= 16 && got >= 8 + 16) {
        found.channels = LittleEndian16(chunk + 10);
        found.sampleRate = LittleEndian32(chunk + 12);
      }
    } else if (std::memcmp(chunk, "data", 4) == 0 && !found.data) {
      found.data = true;
      found.dataStart = position + 8;
      if (found.rf64 && length == 0xFFFFFFFFu) length = found.ds64DataSize;
      found.dataSize = length;
      found.dataSizeGiven = length != 0 && length != 0xFFFFFFFFu && length != ~uint64_t{0};
      if (!found.dataSizeGiven) break;
    }
    if (length > found.fileSize) break;
    position += 8 + length + (length & 1);
  }
  return found;
}

// What is wrong with a WAV file the audio library would not open, in words that say so;
// "" where nothing here explains it.
std::string WavFault(const WavChunks& chunks) {
  if (!chunks.wave) return "";
  if (chunks.rf64 && !chunks.ds64) return "its RF64 header has no ds64 chunk, which gives its sizes";
  if (!chunks.format) return "it has no format chunk, which says how its audio is stored";
  if (chunks.formatSize < 16) return "its format chunk is cut short";
  if (chunks.channels == 0) return "its format chunk gives no channels";
  if (chunks.sampleRate == 0) return "its format chunk gives a sample rate of 0 Hz";
  if (!chunks.data) return "it has no data chunk, so no audio";
  return "";
}

// A WAV file (RIFF or RF64) whose data chunk claims more bytes than the file holds was cut
// short (the audio library quietly reads what is there).
bool WavDataIsCutShort(const WavChunks& chunks) {
  return chunks.wave && chunks.data && chunks.dataSizeGiven && chunks.dataStart <= chunks.fileSize &&
         chunks.dataSize > chunks.fileSize - chunks.dataStart;
}

// Why a file the audio library did not open cannot be read, naming it.
std::string UnreadableMessage(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "cannot read " + path + ": it is a folder";
  if (S_ISREG(info.st_mode)) {
    if (access(path.c_str(), R_OK) != 0) return "cannot read " + path + ": " + std::strerror(errno);
    if (info.st_size == 0) return "cannot read " + path + ": it is empty";
    const std::string fault = WavFault(ReadWavChunks(path));
    if (!fault.empty()) return "cannot read " + path + ": " + fault;
  }
  if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) {
    return "cannot read " + path + ": it is not an audio file of a kind the tool reads";
  }
  return "cannot read " + path + ": " + sf_strerror(nullptr);
}

// A WAV file of 32- or 64-bit float samples: its header, written first with no audio and
// again with the sizes once the audio is whole. A file whose sizes fit RIFF's 32 bits is a
// plain RIFF file; a larger one is an RF64 file, whose ds64 chunk takes the place that a
// JUNK chunk keeps in a RIFF file. The format chunk is a float one with its extension size
// (0), as readers of float files expect.
constexpr uint64_t kReserveBytes = 28;  // a ds64 chunk's: three 64-bit sizes, a table length
constexpr uint64_t kHeaderBytes = 12 + (8 + kReserveBytes) + (8 + 18) + (8 + 4) + 8;
constexpr uint16_t kFormatIeeeFloat = 3;

class HeaderBytes {
 public:
  void Tag(const char* tag) { bytes_.insert(bytes_.end(), tag, tag + 4); }
  void Put(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

std::vector<unsigned char> WavHeader(int channels, uint32_t sampleRate, int sampleBytes, uint64_t dataBytes) {
  const uint64_t blockAlign = static_cast<uint64_t>(channels) * static_cast<uint64_t>(sampleBytes);
  const uint64_t frames = dataBytes / blockAlign;
  const uint64_t riffSize = kHeaderBytes - 8 + dataBytes;
  const bool rf64 = riffSize > 0xFFFFFFFFu;
  const auto fit = [rf64](uint64_t size) { return rf64 ? uint64_t{0xFFFFFFFFu} : size; };
  HeaderBytes header;
  header.Tag(rf64 ? "RF64" : "RIFF");
  header.Put(fit(riffSize), 4);
  header.Tag("WAVE");
  header.Tag(rf64 ? "ds64" : "JUNK");
  header.Put(kReserveBytes, 4);
  header.Put(rf64 ? riffSize : 0, 8);
  header.Put(rf64 ? dataBytes : 0, 8);
  header.Put(rf64 ? frames : 0, 8);
  header.Put(0, 4);
  header.Tag("fmt ");
  header.Put(18, 4);
  header.Put(kFormatIeeeFloat, 2);
  header.Put(static_cast<uint64_t>(channels), 2);
  header.Put(sampleRate, 4);
  header.Put(sampleRate * blockAlign, 4);
  header.Put(blockAlign, 2);
  header.Put(static_cast<uint64_t>(sampleBytes) * 8, 2);
  header.Put(0, 2);
  header.Tag("fact");
  header.Put(4, 4);
  header.Put(fit(frames), 4);
  header.Tag("data");
  header.Put(fit(dataBytes), 4);
  return header.Bytes();
}

// The samples as the file stores them: little-endian IEEE floats of the format's size.
void EncodeSamples(const double* samples, size_t count, SampleFormat format, std::vector<unsigned char>* bytes) {
  const size_t size = format == SampleFormat::kFloat64 ? 8 : 4;
  bytes->resize(count * size);
  unsigned char* out = bytes->data();
  for (size_t i = 0; i < count; ++i, out += size) {
    uint64_t bits = 0;
    if (size == 8) {
      std::memcpy(&bits, &samples[i], 8);
    } else {
      const float single = static_cast<float>(samples[i]);
      uint32_t singleBits = 0;
      std::memcpy(&singleBits, &single, 4);
      bits = singleBits;
    }
    for (size_t b = 0; b < size; ++b) out[b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

int SampleBytes(SampleFormat format) { return format == SampleFormat::kFloat64 ? 8 : 4; }

}  // namespace

struct AudioFileReader::Handle {
  SndfileHandle file;
};

AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::Open(const std::string& path, std::string* error) {
  path_ = path;
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    *error = UnreadableMessage(path);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    *error = path + " holds no usable audio";
    return false;
  }
  if (WavDataIsCutShort(ReadWavChunks(path))) {
    *error = path + " is cut short: its audio data ends before the length its header gives";
    return false;
  }
  if (info.frames == 0) {
    *error = path + " holds no audio frames";
    return false;
  }
  handle_ = std::make_unique<Handle>();
  handle_->file = std::move(file);
  channels_ = info.channels;
  frames_ = info.frames;
  sampleRate_ = info.samplerate;
  done_ = 0;
  return true;
}

bool AudioFileReader::Read(double* interleaved, int64_t frames, std::string* error) {
  int64_t got = 0;
  while (handle_ && got < frames && done_ < frames_) {
    const sf_count_t asked = std::min<sf_count_t>(frames - got, frames_ - done_);
    const sf_count_t read = sf_readf_double(handle_->file.get(), interleaved + got * channels_, asked);
    if (read <= 0) break;
    got += read;
    done_ += read;
  }
  if (got == frames) return true;
  *error = path_ + " ends early: " + std::to_string(done_) + " of " + std::to_string(frames_) + " frames read";
  return false;
}

struct WavFileWriter::Encoder {
  hostcli::OutputFile file;
  SampleFormat format = SampleFormat::kFloat32;
  uint32_t sampleRate = 0;
  uint64_t dataBytes = 0;
  std::vector<unsigned char> bytes;
};

WavFileWriter::WavFileWriter() = default;
WavFileWriter::~WavFileWriter() = default;

bool WavFileWriter::Begin(const std::string& path, int channels, double sampleRate, SampleFormat format,
                          std::string* error) {
  path_ = path;
  encoder_.reset();
  channels_ = channels;
  if (channels <= 0 || !(sampleRate >= 1.0) || sampleRate > 2147483647.0) {
    *error = "nothing to write to " + path;
    return false;
  }
  auto encoder = std::make_unique<Encoder>();
  encoder->format = format;
  encoder->sampleRate = static_cast<uint32_t>(sampleRate + 0.5);
  // The format chunk gives a frame's bytes in 16 bits and a second's in 32.
  const uint64_t frameBytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(SampleBytes(format));
  if (frameBytes > 0xFFFFu || frameBytes * encoder->sampleRate > 0xFFFFFFFFu) {
    *error = "cannot write " + path + ": a WAV file cannot hold " + std::to_string(channels) + " channels at " +
             std::to_string(encoder->sampleRate) + " Hz";
    return false;
  }
  if (!encoder->file.Begin(path, error)) return false;
  const std::vector<unsigned char> header = WavHeader(channels, encoder->sampleRate, SampleBytes(format), 0);
  if (!encoder->file.WriteAt(0, header.data(), header.size())) {
    *error = encoder->file.Abandon("cannot write " + path);
    return false;
  }
  encoder_ = std::move(encoder);
  return true;
}

bool WavFileWriter::Write(const double* interleaved, int64_t frames, std::string* error) {
  if (!encoder_) {
    *error = "cannot write " + path_;
    return false;
  }
  Encoder& encoder = *encoder_;
  EncodeSamples(interleaved, static_cast<size_t>(frames) * static_cast<size_t>(channels_), encoder.format,
                &encoder.bytes);
  if (encoder.file.WriteAt(kHeaderBytes + encoder.dataBytes, encoder.bytes.data(), encoder.bytes.size())) {
    encoder.dataBytes += encoder.bytes.size();
    return true;
  }
  *error = encoder.file.Abandon("cannot write " + path_);
  encoder_.reset();
  return false;
}

bool WavFileWriter::Commit(std::string* error, std::string* notice) {
  if (!encoder_) {
    *error = "cannot write " + path_;
    return false;
  }
  std::unique_ptr<Encoder> encoder = std::move(encoder_);
  const std::vector<unsigned char> header =
      WavHeader(channels_, encoder->sampleRate, SampleBytes(encoder->format), encoder->dataBytes);
  if (!encoder->file.WriteAt(0, header.data(), header.size())) {
    *error = encoder->file.Abandon("cannot finish " + path_);
    return false;
  }
  return encoder->file.Commit(error, notice);
}

bool ReadAudioFile(const std::string& path, AudioBuffer* audio, std::string* error) {
  AudioFileReader reader;
  if (!reader.Open(path, error)) return false;
  const int channels = reader.ChannelCount();
  AudioBuffer result(channels, reader.Frames(), reader.SampleRate());
  for (int64_t done = 0; done < reader.Frames();) {
    const int64_t n = std::min<int64_t>(kChunkFrames, reader.Frames() - done);
    const auto store = [&](int c, int64_t f, double value) { result.channels[c][done + f] = value; };
    if (!reader.Read(n, store, error)) return false;
    done += n;
  }
  *audio = std::move(result);
  return true;
}

bool WriteWavFile(const std::string& path, const AudioBuffer& audio, SampleFormat format, std::string* error,
                  std::string* notice) {
  const int channels = audio.ChannelCount();
  WavFileWriter writer;
  if (!writer.Begin(path, channels, audio.sampleRate, format, error)) return false;
  const int64_t frames = audio.Frames();
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(kChunkFrames, frames - done);
    if (!writer.Write(n, [&](int c, int64_t f) { return audio.channels[c][done + f]; }, error)) return false;
    done += n;
  }
  return writer.Commit(error, notice);
}

}  // namespace vst3host
