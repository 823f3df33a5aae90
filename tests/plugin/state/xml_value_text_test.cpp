// Values as XML text: the six-decimal form where it is exact, else the shortest exact
// form, read back the way "%lf" reads, in the "C" format under any locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "plugin/state/XmlValueText.h"
#include "state_test_support.h"

namespace state_test {
namespace {

// Checks the conversion between doubles and text in both directions: the writer against fixed
// texts, the reader against fixed values, and the two together on random numbers. Format supplies
// the buffer that the writer fills and returns a copy as a string, while Bits makes comparisons
// exact. The last test repeats the main points under a locale with a decimal comma.
std::string Format(double value) {
  char text[kXmlValueTextSize];
  FormatXmlValue(value, text);
  return text;
}

// Tells -0.0 from 0.0, which == does not. memcpy is the well-defined way to read the bytes of a
// double as an integer.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

struct FormatCase {
  double value;
  const char* text;
};

class XmlValueFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XmlValueFormat, WritesTheExpectedText) {
  // Format returns a std::string, so this compares characters and not pointers.
  EXPECT_EQ(Format(GetParam().value), GetParam().text);
}

// 0.1 has no exact binary form, but "0.100000" reads back as the same double, so six decimals are
// enough. 0.1234567 would shrink to 0.123457 and needs its seventh digit. One third takes sixteen
// digits.
INSTANTIATE_TEST_SUITE_P(Values, XmlValueFormat,
                         ::testing::Values(
                             // Values the six-decimal form holds exactly keep it.
                             FormatCase{-24.0, "-24.000000"}, FormatCase{0.5, "0.500000"},
                             FormatCase{1000.0, "1000.000000"}, FormatCase{0.0, "0.000000"},
                             FormatCase{-0.0, "-0.000000"}, FormatCase{22000.0, "22000.000000"},
                             FormatCase{0.125, "0.125000"}, FormatCase{3.0, "3.000000"},
                             FormatCase{0.1, "0.100000"}, FormatCase{-23.9, "-23.900000"},
                             // Others take the fewest digits that read back exactly.
                             FormatCase{-4.518518518, "-4.518518518"},
                             FormatCase{0.1234567, "0.1234567"},
                             FormatCase{1.0 / 3.0, "0.3333333333333333"},
                             FormatCase{9.999e-8, "0.000000"}, FormatCase{9.998e-8, "9.998e-08"}, FormatCase{1e-300, "1e-300"},
                             FormatCase{std::numeric_limits<double>::denorm_min(), "5e-324"}));

TEST(XmlValueText, EveryDoubleReadsBackBitForBit) {
  // The fixed seed makes the generator repeat its sequence, so a failure can be reproduced.
  std::mt19937_64 random(20240612);
  std::uniform_real_distribution<double> range(-24.0, 24.0);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    // Even rounds use numbers between -24 and 24, odd rounds use raw bit patterns, which reach
    // very large, very small and negative values.
    if (i % 2 == 0) value = range(random);
    // Raw patterns can also be infinities or NaN, which are written as words and have a test of
    // their own.
    if (!std::isfinite(value)) continue;
    double back = 0.0;
    const std::string text = Format(value);
    // ASSERT stops at the first failure and prints its text, instead of reporting up to 20000 of
    // them.
    ASSERT_TRUE(ScanXmlValue(text.c_str(), &back)) << text;
    ASSERT_EQ(Bits(back), Bits(value)) << text;
  }
}

// The document reader skips values written with these words, so a parameter keeps the value it
// had.
TEST(XmlValueText, NonFiniteValuesAreWrittenAsWords) {
  EXPECT_EQ(Format(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(Format(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN()), "nan");
}

struct ScanCase {
  const char* text;
  bool scans;
  // Not looked at when scans is false.
  double value;
};

class XmlValueScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(XmlValueScan, ReadsLikePercentLf) {
  const ScanCase& c = GetParam();
  // No case expects 77, so it shows whether a failed scan left the output untouched.
  double value = 77.0;
  EXPECT_EQ(ScanXmlValue(c.text, &value), c.scans);
  if (!c.scans) {
    EXPECT_EQ(value, 77.0);
  } else if (std::isnan(c.value)) {
    // NaN is not equal to itself, and its bits may vary, so this case needs a check of its own.
    EXPECT_TRUE(std::isnan(value));
  } else {
    EXPECT_EQ(Bits(value), Bits(c.value));
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The longest valid beginning counts: "1e" gives 1 and "0xg" gives the 0 before the "x". Overflow
// still scans and yields infinity, so a caller that needs a finite number must test for it.
// Underflow yields zero with the sign kept, as in "-0.0001e-400".
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlValueScan,
    ::testing::Values(
        ScanCase{"1.5", true, 1.5}, ScanCase{" \t\n1.5", true, 1.5}, ScanCase{"+2", true, 2.0},
        ScanCase{"-0", true, -0.0}, ScanCase{"1e3", true, 1000.0}, ScanCase{".5", true, 0.5},
        ScanCase{"5.", true, 5.0}, ScanCase{"0x10", true, 16.0}, ScanCase{"-0x1p-2", true, -0.25},
        ScanCase{"0xg", true, 0.0}, ScanCase{"1.5abc", true, 1.5}, ScanCase{"1,5", true, 1.0},
        ScanCase{"1e", true, 1.0}, ScanCase{"inf", true, kInf}, ScanCase{"-Infinity", true, -kInf},
        ScanCase{"nan", true, std::numeric_limits<double>::quiet_NaN()},
        ScanCase{"1e999", true, kInf}, ScanCase{"-1e999", true, -kInf},
        ScanCase{"1e-999", true, 0.0}, ScanCase{"-0.0001e-400", true, -0.0},
        ScanCase{"1000e99999999999999999999", true, kInf}, ScanCase{"0x1p99999", true, kInf},
        ScanCase{"abc", false, 0.0}, ScanCase{"", false, 0.0}, ScanCase{"-", false, 0.0},
        ScanCase{"+-1", false, 0.0}, ScanCase{" ", false, 0.0}));

// Either pointer may be null. The result is then false, as for a text without a number.
TEST(XmlValueText, NullArgumentsDoNotScan) {
  double value = 0.0;
  EXPECT_FALSE(ScanXmlValue(nullptr, &value));
  EXPECT_FALSE(ScanXmlValue("1", nullptr));
}

TEST(XmlValueText, TheCFormatHoldsUnderADecimalCommaLocale) {
  DecimalCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(Format(0.5), "0.500000");
  EXPECT_EQ(Format(-4.518518518), "-4.518518518");
  double value = 0.0;
  ASSERT_TRUE(ScanXmlValue("0.25", &value));
  EXPECT_EQ(value, 0.25);
  // The comma ends the number even here, so the scan succeeds with 0. A reader that followed the
  // locale would return 0.25.
  ASSERT_TRUE(ScanXmlValue("0,25", &value));
  EXPECT_EQ(value, 0.0);
}

}  // namespace
}  // namespace state_test
