// Audio files: any kind libsndfile reads, read block by block; WAV files of float samples
// written block by block into a save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/audio/AudioBuffer.h"
#include "hosts/cli/SaveFile.h"

namespace vst3host {

enum class SampleFormat { kFloat32, kFloat64 };

// An audio file read block by block: any file libsndfile reads.
class AudioFileReader {
 public:
  AudioFileReader();
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  // False with a message that says what is wrong with the file when it cannot be read (no
  // audio in it, a WAV file without a format chunk, a WAV or RF64 file cut short).
  bool Open(const std::string& path, std::string* error);
  int ChannelCount() const { return channels_; }
  int64_t Frames() const { return frames_; }
  double SampleRate() const { return sampleRate_; }
  // The next frames (interleaved, frames * ChannelCount() values); false with a message when
  // the file ends before them or cannot be read.
  bool Read(double* interleaved, int64_t frames, std::string* error);
  // The next frames handed on sample by sample, store(channel, frame, value) for each of the
  // file's channels; false with a message as Read.
  template <typename Store>
  bool Read(int64_t frames, Store&& store, std::string* error) {
    scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    if (!Read(scratch_.data(), frames, error)) return false;
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels_; ++c) store(c, f, scratch_[static_cast<size_t>(f * channels_ + c)]);
    }
    return true;
  }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::string path_;
  int channels_ = 0;
  int64_t frames_ = 0;
  int64_t done_ = 0;
  double sampleRate_ = 0.0;
  std::vector<double> scratch_;
};

// A WAV file of 32- or 64-bit float samples written block by block into a save
// (hostcli::OutputFile): put in place whole by Commit; one not committed keeps the file that
// was there. A file whose sizes fit RIFF's 32 bits is a plain RIFF file, a larger one an
// RF64 file, so that a render of any length reads back whole.
class WavFileWriter {
 public:
  WavFileWriter();
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // False with a message when the file cannot be saved there or nothing fits the format.
  bool Begin(const std::string& path, int channels, double sampleRate, SampleFormat format, std::string* error);
  // Appends frames (interleaved); false with a message when they cannot be written.
  bool Write(const double* interleaved, int64_t frames, std::string* error);
  // Appends frames taken sample by sample, load(channel, frame) for each channel Begin gave;
  // false with a message as Write.
  template <typename Load>
  bool Write(int64_t frames, Load&& load, std::string* error) {
    scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels_; ++c) scratch_[static_cast<size_t>(f * channels_ + c)] = load(c, f);
    }
    return Write(scratch_.data(), frames, error);
  }
  // The file whole and in place; false with a message when not. notice: as hostcli::OutputFile.
  bool Commit(std::string* error, std::string* notice = nullptr);

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
  std::string path_;
  int channels_ = 0;
  std::vector<double> scratch_;
};

// Any file libsndfile reads; false with a message when it cannot be read.
bool ReadAudioFile(const std::string& path, AudioBuffer* audio, std::string* error);
// A WAV file, saved as every file the tools write (WavFileWriter): made whole in a temporary
// file beside it and put in its place, so that a write that fails keeps the file that was
// there. False with a message on failure.
bool WriteWavFile(const std::string& path, const AudioBuffer& audio, SampleFormat format, std::string* error,
                  std::string* notice = nullptr);

}  // namespace vst3host
