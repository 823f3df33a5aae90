// Several threads build the FFT tables at once and transform straight away: every one
// of them must find complete tables. This test must be the first use of the tables in
// its process.
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/dsp/FftTestSignals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr int kThreads = 8;

std::vector<FftComplex> Tone(int n, int bin) {
  std::vector<FftComplex> tone(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double angle = 2 * kPi * static_cast<double>((static_cast<long long>(j) * bin) % n) / n;
    tone[static_cast<size_t>(j)] = FftComplex{std::cos(angle), std::sin(angle)};
  }
  return tone;
}

// After a forward transform the tone at `bin` must sit, with magnitude n, exactly at the
// position the bin-order rule gives, and nowhere else.
bool ToneLandsAt(std::vector<FftComplex>& tone, int position) {
  const int n = static_cast<int>(tone.size());
  FftTransform(tone.data(), n, 0);
  for (int p = 0; p < n; ++p) {
    const double magnitude = std::hypot(tone[static_cast<size_t>(p)].re, tone[static_cast<size_t>(p)].im);
    if (std::fabs(magnitude - (p == position ? n : 0.0)) > 1e-6) return false;
  }
  return true;
}

TEST(FftInitThreads, EveryThreadFindsCompleteTables) {
  const int n = kFftMaxSize;  // the largest tables are the last ones built
  struct Work {
    std::vector<int> bins;
    std::vector<int> positions;
    std::vector<FftComplex> tone;
    int tonePosition;
  };
  // Everything a thread checks is prepared before the race starts.
  std::vector<Work> work(kThreads);
  const std::vector<int> positions = ffttest::PositionsOfBins(n);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < 64; ++i) {
      const int bin = n - 1 - (i * 8191 + t * 131) % n;
      work[static_cast<size_t>(t)].bins.push_back(bin);
      work[static_cast<size_t>(t)].positions.push_back(positions[static_cast<size_t>(bin)]);
    }
    const int toneBin = 1 + 12345 * t;
    work[static_cast<size_t>(t)].tone = Tone(n, toneBin);
    work[static_cast<size_t>(t)].tonePosition = positions[static_cast<size_t>(toneBin)];
  }

  std::atomic<int> waiting{kThreads};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Work& mine = work[static_cast<size_t>(t)];
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      FftInit();
      for (size_t i = 0; i < mine.bins.size(); ++i) {
        if (FftPermuteIndex(n, mine.bins[i]) != mine.positions[i]) failures.fetch_add(1);
      }
      if (!ToneLandsAt(mine.tone, mine.tonePosition)) failures.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
