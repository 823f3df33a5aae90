#include "hosts/audio/WavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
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
