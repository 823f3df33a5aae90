// Helpers of the host tests: a temporary folder, the data folder of the plug-in pointed
// into it, and signal helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/audio/AudioBuffer.h"

namespace host_test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The temporary folder of this test process that XDG_DATA_HOME points at.
const std::filesystem::path& DataHome();

// The same deterministic noise for every test, in [-amplitude, amplitude).
vst3host::AudioBuffer MakeNoise(int channels, int64_t frames, double sampleRate, double amplitude, uint64_t seed);
// Zeros with one sample of `value` at `at` in every channel.
vst3host::AudioBuffer MakeImpulse(int channels, int64_t frames, double sampleRate, int64_t at, double value);

// Largest |a - b| over frames [from, to) of every channel; b shifted back by `delay`:
// compares a[n] with b[n - delay].
double MaxDifference(const vst3host::AudioBuffer& a, const vst3host::AudioBuffer& b, int64_t delay, int64_t from,
                     int64_t to);
// Frame of the largest magnitude in the channel.
int64_t PeakFrame(const std::vector<double>& samples);

void WriteBytes(const std::string& path, const std::vector<char>& bytes);
std::vector<char> ReadBytes(const std::string& path);

}  // namespace host_test
