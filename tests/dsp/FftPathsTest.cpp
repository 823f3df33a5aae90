// The transform's instruction-set paths: every path the processor can take (plain C++,
// SSE2, AVX2 with FMA) gives the portable path's transforms and products within 1e-12 of
// the largest magnitude, at every size, and the convolution engine's output does not
// depend on the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/Fft.h"
#include "dsp/FftTables.h"
#include "dsp/MultiStageConvolver.h"
#include "tests/dsp/ConvolutionTestSupport.h"
#include "tests/dsp/FftPathScope.h"
#include "tests/dsp/FftTestSignals.h"

namespace {

using ffttest::Random;

// Measured against the largest magnitude of a whole result, not element by element: a value that
// is small because large terms cancelled carries rounding error of the large terms' size and could
// not meet a limit of its own.
constexpr double kRelativeTolerance = 1e-12;

using ffttest::kAllPaths;
using ffttest::PathScope;

std::string Name(FftPath path) { return ffttest::PathName(path); }

// The braces evaluate left to right, so the real part takes the first draw and the imaginary part
// the second. With parentheses as a function call the order would be unspecified.
std::vector<FftComplex> RandomValues(int n, uint64_t seed) {
  Random random(seed);
  std::vector<FftComplex> x(static_cast<size_t>(n));
  for (FftComplex& v : x) v = FftComplex{random.Signed(), random.Signed()};
  return x;
}

double LargestMagnitude(const std::vector<FftComplex>& x) {
  double largest = 0;
  for (const FftComplex& v : x) largest = std::max(largest, std::hypot(v.re, v.im));
  return largest;
}

// NaN counts as the worst difference.
double WorstDifference(const std::vector<FftComplex>& a, const std::vector<FftComplex>& b) {
  double worst = 0;
  // The index runs over a, so b must hold at least as many values.
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = std::hypot(a[i].re - b[i].re, a[i].im - b[i].im);
    if (!(d <= worst)) worst = d;
  }
  return worst;
}

// Takes x by value so the caller's input survives for the next path, and the scope puts the
// previous path back on return. Callers check FftPathAvailable first: a refused path would leave
// the transform running on whichever path was active.
std::vector<FftComplex> TransformOn(FftPath path, std::vector<FftComplex> x, int inverse) {
  PathScope scope(path);
  FftTransform(x.data(), static_cast<int>(x.size()), inverse);
  return x;
}

// SSE2 belongs to the x86-64 baseline, so only 64-bit x86 builds insist on it; on other targets
// just the portable path is required.
TEST(FftPaths, PortableAndSse2AreAlwaysThereOnX86) {
  EXPECT_TRUE(FftPathAvailable(FftPath::kPortable));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(FftPathAvailable(FftPath::kSse2));
#endif
}

TEST(FftPaths, TheFastestAvailablePathIsChosen) {
  FftInit();
  // Tried from the fastest down, so the first available one wins. This holds only while no earlier
  // test has left another path selected, which is why the tests here switch through PathScope.
  const FftPath expected = FftPathAvailable(FftPath::kAvx2Fma) ? FftPath::kAvx2Fma
                           : FftPathAvailable(FftPath::kSse2)  ? FftPath::kSse2
                                                               : FftPath::kPortable;
  EXPECT_EQ(FftActivePath(), expected);
}

// The first loop calls FftUsePath directly, since its return value and the unchanged active path
// are what is being tested. On a processor that has all the paths that loop checks nothing, and
// only the second loop does any work.
TEST(FftPaths, AnUnavailablePathIsRefusedAndChangesNothing) {
  const FftPath before = FftActivePath();
  for (FftPath path : kAllPaths) {
    if (FftPathAvailable(path)) continue;
    EXPECT_FALSE(FftUsePath(path)) << Name(path);
    EXPECT_EQ(FftActivePath(), before) << Name(path);
  }
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    EXPECT_TRUE(scope.Active());
    EXPECT_EQ(FftActivePath(), path);
  }
  // Each scope of the loop above has ended by now, so this checks that the destructors brought
  // back the starting path.
  EXPECT_EQ(FftActivePath(), before);
}

TEST(FftPaths, EveryPathGivesThePortableTransformsAtEverySize) {
  for (int n = kFftMinSize; n <= kFftMaxSize; n *= 2) {
    const std::vector<FftComplex> input = RandomValues(n, static_cast<uint64_t>(n));
    for (int inverse : {0, 1}) {
      // Computed once per direction and shared by all paths. The portable path is in kAllPaths too
      // and is simply compared with itself.
      const std::vector<FftComplex> reference = TransformOn(FftPath::kPortable, input, inverse);
      const double limit = kRelativeTolerance * LargestMagnitude(reference);
      for (FftPath path : kAllPaths) {
        if (!FftPathAvailable(path)) continue;
        EXPECT_LE(WorstDifference(TransformOn(path, input, inverse), reference), limit)
            << Name(path) << " size " << n << (inverse ? " inverse" : " forward");
      }
    }
  }
}

// The engine's transform of zero-padded blocks equals the full transform of the block with
// its second half zero, and never reads that half.
TEST(FftPaths, PaddedForwardEqualsTheTransformOfTheZeroPaddedBlock) {
  // Both routines run inside one scope, so they are compared on the same path; that is what allows
  // a demand for zero difference instead of a tolerance.
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int n = kFftMinSize; n <= kFftMaxSize; n *= 2) {
      std::vector<FftComplex> expected = RandomValues(n, 500 + static_cast<uint64_t>(n));
      for (int i = n / 2; i < n; ++i) expected[static_cast<size_t>(i)] = FftComplex{0.0, 0.0};
      std::vector<FftComplex> got = expected;
      // NaN marks the half that must not be read: used in any sum, it would carry into the output,
      // whereas a zero read by mistake would go unnoticed. The copy is taken before this, so
      // expected keeps its zeros.
      for (int i = n / 2; i < n; ++i) got[static_cast<size_t>(i)] = FftComplex{NAN, NAN};
      FftTransform(expected.data(), n, 0);
      fftdetail::ForwardPadded(got.data(), n);
      EXPECT_EQ(WorstDifference(got, expected), 0.0) << Name(path) << " size " << n;
    }
  }
}

TEST(FftPaths, EveryPathGivesThePortableProducts) {
  // All counts are even. 6 and 1026 leave a remainder of 2 when taken four at a time (1026 = 4 *
  // 256 + 2), so a loop that handles larger groups must also finish its tail correctly.
  for (int count : {2, 4, 6, 64, 1026}) {
    const std::vector<FftComplex> a = RandomValues(count, 1), b = RandomValues(count, 2), c = RandomValues(count, 3);
    // Runs the three product routines on one path and returns their results in a fixed order: 0 is
    // the plain product, 1 the in-place one, 2 the accumulating one. These are the "routine"
    // numbers of the failure message. The accumulating one starts from c, so losing the old
    // contents would show.
    auto run = [&](FftPath path) {
      PathScope scope(path);
      std::vector<FftComplex> to(a.size()), inPlace = a, accumulated = c;
      FftMultiplyTo(to.data(), a.data(), b.data(), count);
      FftMultiplyInPlace(inPlace.data(), b.data(), count);
      FftMultiplyAccumulate(accumulated.data(), a.data(), b.data(), count);
      return std::vector<std::vector<FftComplex>>{to, inPlace, accumulated};
    };
    const std::vector<std::vector<FftComplex>> reference = run(FftPath::kPortable);
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const std::vector<std::vector<FftComplex>> got = run(path);
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_LE(WorstDifference(got[k], reference[k]), kRelativeTolerance * LargestMagnitude(reference[k]))
            << Name(path) << " count " << count << " routine " << k;
      }
    }
  }
}

// The engine's sums of products in one pass give, on every path, exactly what that
// path's products give one pass per term (the same additions in the same order).
TEST(FftPaths, SumsOfProductsInOnePassEqualOnePassPerTerm) {
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int count : {2, 6, 16, 1024}) {
      for (int terms : {1, 2, 5, fftdetail::kMaxProductTerms}) {
        std::vector<std::vector<FftComplex>> a, b;
        std::vector<const FftComplex*> pa, pb;
        for (int t = 0; t < terms; ++t) {
          a.push_back(RandomValues(count, 10 + static_cast<uint64_t>(t)));
          b.push_back(RandomValues(count, 50 + static_cast<uint64_t>(t)));
          // The pointer stays valid when a later push_back makes the outer vector grow: the inner
          // vectors are moved, and a moved vector keeps its heap buffer.
          pa.push_back(a.back().data());
          pb.push_back(b.back().data());
        }
        for (bool accumulate : {false, true}) {
          const std::vector<FftComplex> start = RandomValues(count, 99);
          // Both start from the same random values. Without accumulation these must be overwritten
          // by the first term; with it they must be part of the sum.
          std::vector<FftComplex> expected = start, got = start;
          for (int t = 0; t < terms; ++t) {
            if (t == 0 && !accumulate) {
              FftMultiplyTo(expected.data(), pa[0], pb[0], count);
            } else {
              FftMultiplyAccumulate(expected.data(), pa[static_cast<size_t>(t)], pb[static_cast<size_t>(t)], count);
            }
          }
          fftdetail::SumOfProducts(got.data(), pa.data(), pb.data(), terms, count, accumulate);
          // Zero difference is required because floating-point addition is not associative: adding
          // the terms in another order could change the last bits.
          EXPECT_EQ(WorstDifference(got, expected), 0.0)
              << Name(path) << " count " << count << " terms " << terms << (accumulate ? " accumulating" : "");
        }
      }
    }
  }
}

// The engine's input cleaning on every path: each sample times the scale, or 0 where that
// is not finite or below 2^-54 in magnitude, and the test whether any sample (as given, or
// as written) exceeds the threshold, at every length (vector tails included), in place too.
TEST(FftPaths, CleanCopyFollowsTheRuleOnEveryPath) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Chosen around the limits of the rule: 0x1.fffffffffffffp-55 is the largest double below 2^-54
  // and becomes 0 at scale 1, but at scale 2 it passes. 2^-54 itself is kept at scale 1 and
  // dropped at 1/512. The largest double overflows to infinity at scale 2 and is written as 0.
  const double specials[] = {nan, inf, -inf, 0x1p-54, -0x1p-54, 0x1.fffffffffffffp-55, 1e-300,
                             std::numeric_limits<double>::denorm_min(), -0.0, std::numeric_limits<double>::max(),
                             0.25, -3.0};
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    Random random(21);
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 1000}) {
      std::vector<double> in = random.Signal(n);
      // Every third sample is a special one, and n shifts the starting point so that short lengths
      // meet different ones: n = 1 places infinity, n = 4 places -2^-54 at sample 0 and the value
      // just below 2^-54 at sample 3. The 12 is the length of specials.
      for (int i = 0; i < n; i += 3) in[static_cast<size_t>(i)] = specials[(i / 3 + n) % 12];
      for (double scale : {1.0, 1.0 / 512.0, 2.0}) {
        std::vector<double> expected(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
          const double value = in[i] * scale;
          const double magnitude = std::fabs(value);
          // NaN fails both comparisons and infinity the second, so both become 0 without a
          // separate test.
          expected[i] = (magnitude >= 0x1p-54 && magnitude <= std::numeric_limits<double>::max()) ? value : 0.0;
        }
        // The two probes can disagree: at scale 2 the largest double exceeds 1e300 as given, but
        // is written as 0 and no longer counts.
        for (bool probeInput : {false, true}) {
          for (double threshold : {0.0, 0.5, 2.9, 1e300}) {
            bool exceeds = false;
            // A NaN compares false with any threshold, so a NaN in the input does not count as
            // exceeding it.
            for (size_t i = 0; i < in.size(); ++i) exceeds = exceeds || std::fabs(probeInput ? in[i] : expected[i]) > threshold;
            std::vector<double> out(in.size(), 7.0);
            const std::string where = Name(path) + " n " + std::to_string(n) + " scale " + std::to_string(scale) +
                                      (probeInput ? " probing the input" : " probing the output") + " threshold " +
                                      std::to_string(threshold);
            EXPECT_EQ(fftdetail::CleanCopy(in.data(), out.data(), n, scale, threshold, probeInput), exceeds) << where;
            for (size_t i = 0; i < in.size(); ++i) {
              // Compares bits, but lets 0.0 and -0.0 stand for each other, since the rule does not
              // fix the sign of a zero.
              ASSERT_EQ(std::memcmp(&out[i], &expected[i], sizeof(double)) == 0 || (out[i] == 0.0 && expected[i] == 0.0),
                        true)
                  << where << " sample " << i << ": " << out[i] << ", expected " << expected[i];
            }
            std::vector<double> inPlace = in;
            EXPECT_EQ(fftdetail::CleanCopy(inPlace.data(), inPlace.data(), n, scale, threshold, probeInput), exceeds)
                << where << " in place";
            for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(inPlace[i], expected[i]) << where << " in place, " << i;
          }
        }
      }
    }
  }
}

// The direct head's sums on every path against sums in long double, at lengths that
// leave every kind of tail.
TEST(FftPaths, DirectSumsOnEveryPath) {
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int length : {1, 3, 64}) {
      for (int n : {1, 5, 31, 32, 33, 63, 64, 65, 1024}) {
        Random random(static_cast<uint64_t>(length * 1000 + n));
        const std::vector<double> taps = random.Signal(length);
        // Output j uses past[j] to past[j + length - 1], so n outputs need n + length - 1 samples.
        // With length 3 and n = 5 that is 7, and the last output reads samples 4 to 6.
        const std::vector<double> past = random.Signal(n + length - 1);
        // An output that is never written stays NaN and fails the comparison below.
        std::vector<double> out(static_cast<size_t>(n), NAN);
        fftdetail::DirectSums(taps.data(), length, past.data(), out.data(), n);
        // The sum of |taps| bounds how far an output can grow per unit of input, so the limit does
        // not shrink to nothing when the terms of one output cancel.
        double scale = 0;
        for (double t : taps) scale += std::fabs(t);
        for (int j = 0; j < n; ++j) {
          long double sum = 0;
          for (int k = 0; k < length; ++k) sum += static_cast<long double>(taps[static_cast<size_t>(k)]) * past[static_cast<size_t>(j + k)];
          ASSERT_LE(std::fabs(out[static_cast<size_t>(j)] - static_cast<double>(sum)), kRelativeTolerance * scale)
              << Name(path) << " length " << length << " n " << n << " output " << j;
        }
      }
    }
  }
}

// The engine's inverse with overlap-add gives, on every path, exactly the inverse's
// samples added to the overlap (first half) and the new overlap (second half).
TEST(FftPaths, InverseWithOverlapAddEqualsTheInverseAddedToTheOverlap) {
  for (FftPath path : kAllPaths) {
    if (!FftPathAvailable(path)) continue;
    PathScope scope(path);
    for (int n = kFftMinSize; n <= 65536; n *= 2) {
      const int half = n / 2;
      const std::vector<FftComplex> spectrum = RandomValues(half, 300 + static_cast<uint64_t>(n));
      const std::vector<double> overlap = Random(301 + static_cast<uint64_t>(n)).Signal(half);
      std::vector<FftComplex> work = spectrum;
      std::vector<double> samples(static_cast<size_t>(n));
      FftRealInverse(work.data(), samples.data(), n);
      // Reloaded so that the second inverse starts from the same spectrum, whatever the first one
      // left in work.
      work = spectrum;
      // newOverlap goes in holding the old overlap and comes out holding the next one, so the
      // routine must add the old values before replacing them. For n = 8, out gets samples 0 to 3
      // plus the old overlap, and newOverlap gets samples 4 to 7.
      std::vector<double> scratch(static_cast<size_t>(half)), out(static_cast<size_t>(half)), newOverlap = overlap;
      fftdetail::RealInverseOverlapAdd(work.data(), scratch.data(), out.data(), newOverlap.data(), n);
      for (int i = 0; i < half; ++i) {
        ASSERT_EQ(out[static_cast<size_t>(i)], samples[static_cast<size_t>(i)] + overlap[static_cast<size_t>(i)])
            << Name(path) << " size " << n << " sample " << i;
        ASSERT_EQ(newOverlap[static_cast<size_t>(i)], samples[static_cast<size_t>(half + i)])
            << Name(path) << " size " << n << " sample " << half + i;
      }
    }
  }
}

// The engine on one path: a stereo stream through a plan, with a new two-channel impulse
// before every block when `update` is set (as the plug-in runs it).
convtest::Channels StreamOn(FftPath path, int taps, int block, int allowance, bool update) {
  // Opened before the engine is set up, so that the impulse's spectra and the stream's blocks are
  // computed on the same path.
  PathScope scope(path);
  Random random(7);
  const convtest::Channels first = {convtest::RandomImpulse(taps, 1), convtest::RandomImpulse(taps, 2)};
  const convtest::Channels second = {convtest::RandomImpulse(taps, 3), convtest::RandomImpulse(taps, 4)};
  ImpulseResponse impulse;
  convtest::Load(impulse, first);
  MultiStageConvolver engine;
  // Four blocks when there is an allowance (1024 for a block of 256), otherwise 0. UpdateImpulse
  // below is given the same arguments as SetImpulse, so only the impulse changes between calls.
  const int knownBlock = allowance > 0 ? 4 * block : 0;
  engine.SetImpulse(impulse, 0, knownBlock, 0, 0, allowance, true);
  const convtest::Channels input = {random.Signal(8 * block), random.Signal(8 * block)};
  int count = 0;
  return convtest::Stream(engine, input, convtest::EvenBlocks(8 * block, block), true, [&](size_t, size_t) {
    if (!update) return;
    // The count is raised before the test, so the first update loads second and the next one first
    // again. Since the engine starts with first, each update really changes the impulse.
    convtest::Load(impulse, ++count % 2 ? second : first);
    engine.UpdateImpulse(impulse, 0, knownBlock, 0, 0, allowance, true);
  });
}

TEST(FftPaths, TheConvolutionEngineGivesTheSameOutputOnEveryPath) {
  struct Case {
    int taps, block, allowance;
    bool update;
  };
  for (const Case& c : {Case{256, 256, 1, true}, Case{4096, 4096, 1, true}, Case{1024, 1024, 1, false},
                        Case{10000, 1024, 0, false}}) {
    const convtest::Channels reference = StreamOn(FftPath::kPortable, c.taps, c.block, c.allowance, c.update);
    for (FftPath path : kAllPaths) {
      if (!FftPathAvailable(path)) continue;
      const convtest::Channels got = StreamOn(path, c.taps, c.block, c.allowance, c.update);
      for (size_t ch = 0; ch < reference.size(); ++ch) {
        // Stops at a length mismatch before the samples are compared. The limit below is then
        // taken from each channel's own peak, so a loud channel cannot hide an error in a quiet
        // one.
        ASSERT_EQ(got[ch].size(), reference[ch].size());
        double largest = 0;
        for (double v : reference[ch]) largest = std::max(largest, std::fabs(v));
        EXPECT_LE(convtest::WorstDifference(got[ch], reference[ch]), kRelativeTolerance * largest)
            << Name(path) << " taps " << c.taps << " channel " << ch;
      }
    }
  }
}

}  // namespace
