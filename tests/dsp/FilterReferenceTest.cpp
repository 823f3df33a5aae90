// Magnitude responses of every Butterworth design against the reference table written by
// tools/filter_reference.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FilterTestSupport.h"

namespace {

using namespace FilterTest;

// A difference of 1e-6 dB is a relative magnitude error of about 1.15e-7.
constexpr double kToleranceDb = 1e-6;

struct ReferenceDesign {
  Kind kind = Kind::LowPass;
  int order = 0;
  double fs = 0.0;
  double fc = 0.0;
  double bw = 0.0;
  double gainDb = 0.0;
  double firstHz = 0.0;              // the cutoff or centre, or a band stop's lower edge
  std::vector<double> magnitudesDb;  // at firstHz, then at the grid of fs
};

struct ReferenceTable {
  // Grids are keyed by sample rate as a double. The lookup by a design's rate relies on both lines
  // of the table giving exactly the same number.
  std::map<double, std::vector<double>> grids;
  std::vector<ReferenceDesign> designs;
};

// On an unknown name the function returns false and leaves the kind as it was.
bool KindFromName(const std::string& name, Kind& kind) {
  for (Kind k : kAllKinds) {
    if (name == KindName(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

std::vector<double> ReadNumbers(std::istringstream& in) {
  std::vector<double> numbers;
  // Reading goes on until the line ends or a token is not a number, and it leaves the stream in a
  // failed state, so this has to be the last read from a line.
  double value = 0.0;
  while (in >> value) numbers.push_back(value);
  return numbers;
}

ReferenceTable LoadTable() {
  ReferenceTable table;
  // If the file cannot be opened, the loop below never runs and the table stays empty. The first
  // two tests assert on that, so no exception is needed here.
  std::ifstream file(DSP_FILTER_REFERENCE_TABLE);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    // The classic locale keeps the dot as the decimal separator, whatever the global locale is.
    in.imbue(std::locale::classic());
    std::string tag;
    in >> tag;
    if (tag == "G") {
      double fs = 0.0;
      in >> fs;
      table.grids[fs] = ReadNumbers(in);
    } else if (tag == "D") {
      ReferenceDesign d;
      std::string kind;
      in >> kind >> d.order >> d.fs >> d.fc >> d.bw >> d.gainDb >> d.firstHz;
      // A design of an unknown kind is dropped without a message. Lines with a tag other than G or
      // D are passed over as well.
      if (!KindFromName(kind, d.kind)) continue;
      d.magnitudesDb = ReadNumbers(in);
      table.designs.push_back(d);
    }
  }
  return table;
}

const ReferenceTable& Table() {
  // The table is parsed on the first call and then shared by all the tests of this suite.
  static const ReferenceTable table = LoadTable();
  return table;
}

TEST(FilterReference, TableCoversEveryKindOrderAndSampleRate) {
  const ReferenceTable& table = Table();
  ASSERT_EQ(table.grids.size(), 3u) << "missing " << DSP_FILTER_REFERENCE_TABLE;
  std::map<Kind, std::map<int, int>> seen;
  for (const ReferenceDesign& d : table.designs) ++seen[d.kind][d.order];
  for (Kind kind : kAllKinds) {
    for (int order = 1; order <= 16; ++order) {
      // Indexing a map creates a missing count as 0, so an absent combination fails this check
      // instead of throwing.
      EXPECT_GT(seen[kind][order], 0) << KindName(kind) << " order " << order;
    }
  }
  for (double fs : {44100.0, 48000.0, 96000.0}) EXPECT_EQ(table.grids.count(fs), 1u) << fs;
}

TEST(FilterReference, MagnitudesAgreeWithinOneMicroDecibel) {
  const ReferenceTable& table = Table();
  ASSERT_FALSE(table.designs.empty());
  std::map<Kind, std::unique_ptr<Dsp::Filter>> filters;
  // One filter per kind is reused for all its designs, so anything SetParams left over from the
  // previous design would show up as a mismatch.
  for (Kind kind : kAllKinds) filters[kind] = MakeFilter(kind);

  int compared = 0;
  int mismatches = 0;
  for (const ReferenceDesign& d : table.designs) {
    const std::vector<double>& grid = table.grids.at(d.fs);
    // A design has one more magnitude than its grid has frequencies, because the value at firstHz
    // comes before them. The loop below therefore reads grid[i - 1].
    ASSERT_EQ(d.magnitudesDb.size(), grid.size() + 1);
    Dsp::Filter& filter = *filters[d.kind];
    filter.SetParams(MakeParams(d.kind, d.order, d.fs, d.fc, d.bw, d.gainDb));
    for (size_t i = 0; i < d.magnitudesDb.size(); ++i) {
      const double hz = i == 0 ? d.firstHz : grid[i - 1];
      const double actual = ResponseDb(filter, hz, d.fs);
      ++compared;
      // A NaN difference fails this comparison and so counts as a mismatch instead of slipping
      // through.
      if (std::fabs(actual - d.magnitudesDb[i]) <= kToleranceDb) continue;
      // Only the first 20 mismatches are printed, but all are counted for the final check.
      if (++mismatches <= 20) {
        ADD_FAILURE() << KindName(d.kind) << " order " << d.order << " fs " << d.fs << " fc "
                      << d.fc << " bw " << d.bw << " gain " << d.gainDb << " at " << hz
                      << " Hz: " << actual << " dB, reference " << d.magnitudesDb[i] << " dB";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared << " compared magnitudes";
}

// Magnitudes alone would not see a pole mirrored outside the unit circle.
TEST(FilterReference, EveryReferenceDesignIsStable) {
  const ReferenceTable& table = Table();
  std::map<Kind, std::unique_ptr<Dsp::Filter>> filters;
  for (Kind kind : kAllKinds) filters[kind] = MakeFilter(kind);
  int unstable = 0;
  for (const ReferenceDesign& d : table.designs) {
    Dsp::Filter& filter = *filters[d.kind];
    filter.SetParams(MakeParams(d.kind, d.order, d.fs, d.fc, d.bw, d.gainDb));
    for (const Dsp::SectionRoots& roots : filter.PoleZeroPairs()) {
      // The larger radius decides for the whole entry, and a pole exactly on the unit circle
      // already counts as unstable.
      const double radius = std::max(std::abs(roots.poles.first), std::abs(roots.poles.second));
      if (radius < 1.0) continue;
      if (++unstable <= 10) {
        ADD_FAILURE() << KindName(d.kind) << " order " << d.order << " fs " << d.fs << " fc "
                      << d.fc << ": pole radius " << radius;
      }
    }
  }
  EXPECT_EQ(unstable, 0);
}

}  // namespace
