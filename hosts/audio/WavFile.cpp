#include "hosts/audio/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
  SF_INFO info{};
  info.samplerate = static_cast<int>(audio.sampleRate + 0.5);
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SubtypeOf(format);
  SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) {
    *error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t frames = audio.Frames();
  std::vector<double> interleaved(static_cast<size_t>(kChunkFrames) * channels);
  bool written = true;
  for (sf_count_t done = 0; done < frames && written;) {
    sf_count_t n = std::min(kChunkFrames, frames - done);
    for (sf_count_t f = 0; f < n; ++f) {
      for (int c = 0; c < channels; ++c) interleaved[f * channels + c] = audio.channels[c][done + f];
    }
    written = sf_writef_double(file.get(), interleaved.data(), n) == n;
    done += n;
  }
  if (!written) *error = "cannot write " + path + ": " + sf_strerror(file.get());
  if (sf_close(file.release()) != 0 && written) {
    written = false;
    *error = "cannot finish " + path;
  }
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace vst3host
