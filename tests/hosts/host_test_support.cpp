/*
 * Gives the host tests their scratch folders, test signals and byte-wise file access. A global
 * test environment creates one folder before the first test and points XDG_DATA_HOME at it, so
 * that tests do not touch the user's own data folder. The signal helpers build and compare whole
 * buffers and do not check the frame indexes they are given.
 */
#include "tests/hosts/host_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace host_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  // An existing folder makes create_directory return false without an error, so another name is
  // tried. A real error ends the loop, and path_ then stays empty.
  for (int attempt = 0; attempt < 16 && path_.empty() && !error; ++attempt) {
    const fs::path candidate = base / ("ombrel-host-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) path_ = candidate;
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // An empty path means that no folder was created. The error_code overload keeps a failed removal
  // from throwing out of the destructor.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

namespace {

// Points the plug-in's data folder into a temporary folder for the whole test process.
class DataHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
    setenv("XDG_DATA_HOME", folder_->Path().c_str(), 1);
  }
  void TearDown() override { folder_.reset(); }
  // Valid only between SetUp and TearDown, while folder_ is set.
  const fs::path& Path() const { return folder_->Path(); }

 private:
  std::unique_ptr<TempFolder> folder_;
};

// GoogleTest owns the registered environment and deletes it, so this pointer must not be deleted.
DataHomeEnvironment* const gDataHome =
    static_cast<DataHomeEnvironment*>(::testing::AddGlobalTestEnvironment(new DataHomeEnvironment));

}  // namespace

const fs::path& DataHome() { return gDataHome->Path(); }

vst3host::AudioBuffer MakeNoise(int channels, int64_t frames, double sampleRate, double amplitude, uint64_t seed) {
  vst3host::AudioBuffer audio(channels, frames, sampleRate);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  // One generator fills the channels in turn, so they differ from each other.
  for (auto& channel : audio.channels) {
    for (double& v : channel) v = uniform(random);
  }
  return audio;
}

vst3host::AudioBuffer MakeImpulse(int channels, int64_t frames, double sampleRate, int64_t at, double value) {
  vst3host::AudioBuffer audio(channels, frames, sampleRate);
  for (auto& channel : audio.channels) channel[at] = value;
  return audio;
}

double MaxDifference(const vst3host::AudioBuffer& a, const vst3host::AudioBuffer& b, int64_t delay, int64_t from,
                     int64_t to) {
  double worst = 0.0;
  for (int c = 0; c < a.ChannelCount() && c < b.ChannelCount(); ++c) {
    for (int64_t n = from; n < to; ++n) {
      const int64_t m = n - delay;
      // Frames outside b count as silence: with a delay of 256, a[100] is compared with 0.
      const double other = (m >= 0 && m < b.Frames()) ? b.channels[c][m] : 0.0;
      worst = std::max(worst, std::fabs(a.channels[c][n] - other));
    }
  }
  return worst;
}

int64_t PeakFrame(const std::vector<double>& samples) {
  int64_t peak = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    // The strict comparison keeps the first of equal peaks; an empty channel gives 0.
    if (std::fabs(samples[i]) > std::fabs(samples[peak])) peak = static_cast<int64_t>(i);
  }
  return peak;
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace host_test
