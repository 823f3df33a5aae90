#include "hosts/audio/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

int SubtypeOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::kFloat64:
      return SF_FORMAT_DOUBLE;
    case SampleFormat::kFloat32:
      break;
  }
  return SF_FORMAT_FLOAT;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[3]) << 24;
}

// A RIFF WAV file whose data chunk claims more bytes than the file holds was cut short
// (libsndfile quietly reads what is there). Streamed files that never filled in the size
// (0 or all ones) are left to libsndfile.
bool WavDataIsComplete(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return true;
  unsigned char header[12];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return true;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return true;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return true;
  const long size = std::ftell(file.get());
  long position = 12;
  while (size >= 0 && position + 8 <= size) {
    unsigned char chunk[8];
    if (std::fseek(file.get(), position, SEEK_SET) != 0 || std::fread(chunk, 1, 8, file.get()) != 8) return true;
    const uint32_t length = LittleEndian32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (length == 0 || length == 0xFFFFFFFFu) return true;
      return static_cast<long long>(length) <= static_cast<long long>(size) - (position + 8);
    }
    position += 8 + static_cast<long>(length) + static_cast<long>(length & 1);
  }
  return true;
}

// The save's temporary file, which libsndfile writes through its virtual I/O as the audio
// comes: the header, the samples, and the header again with the sizes at the end.
struct SavedFile {
  hostcli::OutputFile file;
  sf_count_t position = 0;
  sf_count_t length = 0;

  static SavedFile& Of(void* user) { return *static_cast<SavedFile*>(user); }
  static sf_count_t Length(void* user) { return Of(user).length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    SavedFile& file = Of(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = file.length;
    if (base + offset < 0) return -1;
    file.position = base + offset;
    return file.position;
  }
  static sf_count_t Read(void* data, sf_count_t count, void* user) {
    SavedFile& file = Of(user);
    const sf_count_t wanted = std::max<sf_count_t>(0, std::min(count, file.length - file.position));
    if (wanted == 0) return 0;
    const int64_t got = file.file.ReadAt(static_cast<uint64_t>(file.position), data, static_cast<size_t>(wanted));
    if (got <= 0) return 0;
    file.position += got;
    return got;
  }
  static sf_count_t Write(const void* data, sf_count_t count, void* user) {
    SavedFile& file = Of(user);
    if (!file.file.WriteAt(static_cast<uint64_t>(file.position), data, static_cast<size_t>(count))) return 0;
    file.position += count;
    file.length = std::max(file.length, file.position);
    return count;
  }
  static sf_count_t Tell(void* user) { return Of(user).position; }
};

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
    *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    *error = path + " holds no usable audio";
    return false;
  }
  if (info.frames == 0) {
    *error = path + " holds no audio frames";
    return false;
  }
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && !WavDataIsComplete(path)) {
    *error = path + " is cut short: its audio data ends before the length its header gives";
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
  SavedFile saved;
  SndfileHandle file;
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
  if (!encoder->saved.file.Begin(path, error)) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(sampleRate + 0.5);
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SubtypeOf(format);
  SF_VIRTUAL_IO io{&SavedFile::Length, &SavedFile::Seek, &SavedFile::Read, &SavedFile::Write, &SavedFile::Tell};
  encoder->file.reset(sf_open_virtual(&io, SFM_WRITE, &info, &encoder->saved));
  if (!encoder->file) {
    *error = encoder->saved.file.Abandon("cannot write " + path + ": " + sf_strerror(nullptr));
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
  if (sf_writef_double(encoder_->file.get(), interleaved, frames) == frames) return true;
  *error = encoder_->saved.file.Abandon("cannot write " + path_ + ": " + sf_strerror(encoder_->file.get()));
  encoder_.reset();
  return false;
}

bool WavFileWriter::Commit(std::string* error, std::string* notice) {
  if (!encoder_) {
    *error = "cannot write " + path_;
    return false;
  }
  std::unique_ptr<Encoder> encoder = std::move(encoder_);
  if (sf_close(encoder->file.release()) != 0) {
    *error = encoder->saved.file.Abandon("cannot finish " + path_);
    return false;
  }
  return encoder->saved.file.Commit(error, notice);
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
