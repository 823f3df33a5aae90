// The FIR tilt filter's output streams against a stored table of the same streams as an
// earlier build of the filter computed them (data/fir_tilt_reference.txt): every length
// and mode, settings changing between and inside blocks, within 1e-12 of the stream's
// largest magnitude. The table holds every stride-th output sample of each channel.
//
// Setting OMBREL_WRITE_FIR_TILT_REFERENCE to a file name writes the table from this
// build instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TiltTestSignals.h"
#include "plugin/filters/TiltFirFilter.h"

namespace {

constexpr double kFs = 48000.0;
// Scaled by the stored stream's largest magnitude before use, so a peak of 4 permits an absolute
// error of 4e-12.
constexpr double kRelativeTolerance = 1e-12;
// The last entry of Changes falls at 6 * n + 1, so fewer than seven blocks would end the stream
// before that entry is reached.
constexpr int kBlocks = 7;

struct Settings {
  double slope;
  double centre;
  bool limit;
  int map;
};

struct Change {
  int sample;
  Settings settings;
};

struct Case {
  int n;
  bool minimumPhase;
};

// Serves as the key in the table file, for example "LP256" or "NP4096". Writer and lookup share
// it, so altering the format orphans a stored table.
std::string CaseName(const Case& c) { return std::string(c.minimumPhase ? "NP" : "LP") + std::to_string(c.n); }

// Gives 5 at n = 256 and 65 at n = 4096. The result is odd for the lengths in kCases, hence
// coprime with the block length, so the sampled positions shift from one block to the next instead
// of hitting the same offsets.
int Stride(int n) { return n / 64 + 1; }

// Changes between blocks and inside them, two within one block, every channel map.
std::vector<Change> Changes(int n) {
  // Entries must stay in ascending sample order because RunCase walks them with a single index.
  // With n = 256 they fall at samples 0, 256, 640, 771, 1023, 1280 and 1537.
  return {{0, {0.0, 1000.0, false, TiltFirFilter::kMapBoth}},
          {n, {6.0, 1000.0, false, TiltFirFilter::kMapBoth}},
          {2 * n + n / 2, {-4.0, 300.0, false, TiltFirFilter::kMapBoth}},
          {3 * n + 3, {3.0, 2500.0, true, TiltFirFilter::kMapChannel1}},
          {3 * n + n - 1, {-6.0, 12000.0, false, TiltFirFilter::kMapChannel0}},
          {5 * n, {2.5, 40.0, true, TiltFirFilter::kMapBoth}},
          {6 * n + 1, {-1.5, 700.0, false, TiltFirFilter::kMapBoth}}};
}

// The stream of one case: noise in both channels, the settings changing as listed.
std::vector<std::vector<double>> RunCase(const Case& c) {
  TiltFirFilter filter;
  EXPECT_EQ(filter.Design(kFs, c.n, c.minimumPhase), c.n);
  // The seed differs per case, 1256 for LP256 and 1263 for NP256, and is fixed, so that a
  // comparing run feeds the same input as the run that wrote the table.
  tilt_test::Noise noise(1000 + static_cast<uint64_t>(c.n) + (c.minimumPhase ? 7 : 0));
  const int length = kBlocks * c.n;
  const std::vector<double> left = noise.Block(length), right = noise.Block(length, 0.5);
  std::vector<std::vector<double>> out(2, std::vector<double>(static_cast<size_t>(length)));
  const std::vector<Change> changes = Changes(c.n);
  size_t next = 0;
  for (int t = 0; t < length; ++t) {
    // Settings due at sample t go in before that sample is exchanged.
    while (next < changes.size() && changes[next].sample == t) {
      const Settings& s = changes[next++].settings;
      filter.SetSlope(s.slope);
      filter.SetCenterFrequency(s.centre);
      filter.SetLimitSpectrum(s.limit);
      filter.SetChannelMap(s.map);
    }
    filter.ExchangeSample(left[static_cast<size_t>(t)], right[static_cast<size_t>(t)], out[0][static_cast<size_t>(t)],
                          out[1][static_cast<size_t>(t)]);
  }
  return out;
}

// Starts at sample 0 and rounds the count up: 1792 samples at stride 5 give 359 values.
std::vector<double> Sampled(const std::vector<double>& stream, int stride) {
  std::vector<double> values;
  for (size_t t = 0; t < stream.size(); t += static_cast<size_t>(stride)) values.push_back(stream[t]);
  return values;
}

const Case kCases[] = {{256, false}, {256, true}, {512, false}, {512, true}, {1024, false},
                       {1024, true}, {2048, false}, {2048, true}, {4096, false}, {4096, true}};

// Lines: "<case> <channel> <count>" followed by one value per line.
std::map<std::string, std::vector<double>> LoadTable() {
  std::map<std::string, std::vector<double>> table;
  std::ifstream file(FIR_TILT_REFERENCE_TABLE);
  // The values are stored with a decimal point, so the stream must not follow a global locale that
  // expects a comma.
  file.imbue(std::locale::classic());
  std::string name;
  int channel = 0, count = 0;
  while (file >> name >> channel >> count) {
    std::vector<double>& values = table[name + "/" + std::to_string(channel)];
    values.resize(static_cast<size_t>(count));
    // A failed read leaves the stream failed, which ends the outer loop too: the remaining values
    // of this entry stay zero and later entries are absent from the map.
    for (double& v : values) file >> v;
  }
  return table;
}

bool WriteTable(const char* path) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  for (const Case& c : kCases) {
    const std::vector<std::vector<double>> out = RunCase(c);
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<double> values = Sampled(out[static_cast<size_t>(channel)], Stride(c.n));
      std::fprintf(file, "%s %d %zu\n", CaseName(c).c_str(), channel, values.size());
      // Seventeen significant digits bring a double back exactly when read.
      for (double v : values) std::fprintf(file, "%.17g\n", v);
    }
  }
  return std::fclose(file) == 0;
}

TEST(FirTiltReference, StreamsEqualTheStoredOutputOfEveryLengthAndMode) {
  if (const char* path = std::getenv("OMBREL_WRITE_FIR_TILT_REFERENCE")) {
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(WriteTable(path)) << path;
    // Leaves the test here, so a writing run reports as skipped rather than as a passed
    // comparison.
    GTEST_SKIP() << "reference table written to " << path;
  }
  const std::map<std::string, std::vector<double>> table = LoadTable();
  ASSERT_EQ(table.size(), 2 * std::size(kCases)) << "missing or short " << FIR_TILT_REFERENCE_TABLE;
  for (const Case& c : kCases) {
    const std::vector<std::vector<double>> out = RunCase(c);
    for (int channel = 0; channel < 2; ++channel) {
      const auto found = table.find(CaseName(c) + "/" + std::to_string(channel));
      ASSERT_NE(found, table.end()) << CaseName(c);
      const std::vector<double>& expected = found->second;
      const std::vector<double> got = Sampled(out[static_cast<size_t>(channel)], Stride(c.n));
      ASSERT_EQ(got.size(), expected.size()) << CaseName(c);
      double largest = 0.0;
      for (double v : expected) largest = std::max(largest, std::fabs(v));
      // A silent or zero-filled entry would shrink the tolerance to nothing useful, so the stored
      // peak has to exceed 0.1 first.
      ASSERT_GT(largest, 0.1) << CaseName(c);
      double worst = 0.0;
      size_t at = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        const double d = std::fabs(got[i] - expected[i]);
        if (!(d <= worst)) {
          worst = d;
          at = i;
        }
      }
      EXPECT_LE(worst, kRelativeTolerance * largest)
          << CaseName(c) << " channel " << channel << ": sample " << at * static_cast<size_t>(Stride(c.n)) << " is "
          << got[at] << ", stored " << expected[at];
    }
  }
}

}  // namespace
