#include "hosts/audio/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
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

// A file in memory that libsndfile writes through its virtual I/O: the whole file is then
// saved at once, as every file the tools write.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  sf_count_t position = 0;

  static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
  static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    MemoryFile& file = Of(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = file.position;
    if (whence == SEEK_END) base = static_cast<sf_count_t>(file.bytes.size());
    if (base + offset < 0) return -1;
    file.position = base + offset;
    return file.position;
  }
  static sf_count_t Read(void* data, sf_count_t count, void* user) {
    MemoryFile& file = Of(user);
    const sf_count_t size = static_cast<sf_count_t>(file.bytes.size());
    const sf_count_t got = std::max<sf_count_t>(0, std::min(count, size - file.position));
    if (got > 0) std::memcpy(data, file.bytes.data() + file.position, static_cast<size_t>(got));
    file.position += got;
    return got;
  }
  static sf_count_t Write(const void* data, sf_count_t count, void* user) {
    MemoryFile& file = Of(user);
    const size_t end = static_cast<size_t>(file.position + count);
    if (end > file.bytes.size()) {
      try {
        file.bytes.resize(end);
      } catch (const std::bad_alloc&) {
        return 0;
      }
    }
    std::memcpy(file.bytes.data() + file.position, data, static_cast<size_t>(count));
    file.position += count;
    return count;
  }
  static sf_count_t Tell(void* user) { return Of(user).position; }
};

// The bytes of a WAV file of the audio; false with a message naming the path on failure.
bool EncodeWav(const std::string& path, const AudioBuffer& audio, SampleFormat format, MemoryFile& memory,
               std::string* error) {
  const int channels = audio.ChannelCount();
  SF_INFO info{};
  info.samplerate = static_cast<int>(audio.sampleRate + 0.5);
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SubtypeOf(format);
  SF_VIRTUAL_IO io{&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write, &MemoryFile::Tell};
  SndfileHandle file(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
  if (!file) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t frames = audio.Frames();
  std::vector<double> interleaved(static_cast<size_t>(kChunkFrames) * channels);
  for (sf_count_t done = 0; done < frames;) {
    sf_count_t n = std::min(kChunkFrames, frames - done);
    for (sf_count_t f = 0; f < n; ++f) {
      for (int c = 0; c < channels; ++c) interleaved[f * channels + c] = audio.channels[c][done + f];
    }
    if (sf_writef_double(file.get(), interleaved.data(), n) != n) {
      *error = "cannot write " + path + ": " + sf_strerror(file.get());
      return false;
    }
    done += n;
  }
  if (sf_close(file.release()) != 0) {
    *error = "cannot finish " + path;
    return false;
  }
  return true;
}

}  // namespace

bool ReadAudioFile(const std::string& path, AudioBuffer* audio, std::string* error) {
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
  AudioBuffer result(info.channels, info.frames, info.samplerate);
  std::vector<double> interleaved(static_cast<size_t>(kChunkFrames) * info.channels);
  sf_count_t done = 0;
  while (done < info.frames) {
    sf_count_t got = sf_readf_double(file.get(), interleaved.data(), std::min(kChunkFrames, info.frames - done));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      for (int c = 0; c < info.channels; ++c) result.channels[c][done + f] = interleaved[f * info.channels + c];
    }
    done += got;
  }
  if (done != info.frames) {
    *error = path + " ends early: " + std::to_string(done) + " of " + std::to_string(info.frames) + " frames read";
    return false;
  }
  *audio = std::move(result);
  return true;
}

bool WriteWavFile(const std::string& path, const AudioBuffer& audio, SampleFormat format, std::string* error) {
  const int channels = audio.ChannelCount();
  if (channels <= 0 || !(audio.sampleRate >= 1.0) || audio.sampleRate > 2147483647.0) {
    *error = "nothing to write to " + path;
    return false;
  }
  MemoryFile memory;
  if (!EncodeWav(path, audio, format, memory, error)) return false;
  return hostcli::SaveFile(path, memory.bytes.data(), memory.bytes.size(), error);
}

}  // namespace vst3host
