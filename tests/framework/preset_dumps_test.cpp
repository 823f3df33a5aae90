// Preset source dumps and the base64 text they use.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "framework/Base64.h"
#include "periphery_test_plugin.h"

namespace plugfw_test {
namespace {

// Checks the base64 functions first and then the source lines that print a preset as a call which
// makes it again. Each print call appends to the file at its path, and the tests read that file
// back and compare the text exactly. The value lines print the parameters as they stand, while the
// blob line prints the state stored in the current preset. The blob's text is also given to
// MakePresetFromBlob, to show that it yields the same bytes.
std::string Encode(const std::string& bytes) {
  // One character more than the text, for the terminator. The '#' filling makes a missing
  // terminator visible.
  std::vector<char> text(
      static_cast<size_t>(plugfw::Base64TextLength(static_cast<int>(bytes.size()))) + 1, '#');
  plugfw::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), text.data(),
                       static_cast<int>(bytes.size()));
  EXPECT_EQ(text.back(), '\0');
  return text.data();
}

TEST(PresetDumpBase64, EncodesTheStandardAlphabetWithPadding) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // One byte left over gives two padding characters and two bytes give one. The explicit length
  // keeps the zero bytes, at which a plain C string would end.
  const Case kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const Case& c : kCases) EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
}

TEST(PresetDumpBase64, TextLengthIsFourCharactersPerStartedGroupOfThree) {
  // For example, 1000 bytes make 333 full groups and a started one, so 334 * 4 = 1336. Negative
  // counts give 0.
  const std::pair<int, long long> kCases[] = {{-5, 0}, {0, 0}, {1, 4}, {2, 4},
                                              {3, 4},  {4, 8}, {5, 8}, {1000, 1336}};
  for (const auto& c : kCases) EXPECT_EQ(plugfw::Base64TextLength(c.first), c.second) << c.first;
}

TEST(PresetDumpBase64, DecodingGivesBackEveryLength) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int size = 0; size <= 64; ++size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    const std::string text = Encode(bytes);
    EXPECT_EQ(text.size(), static_cast<size_t>(plugfw::Base64TextLength(size)));
    // The extra last byte is a marker that decoding must not touch.
    std::vector<uint8_t> decoded(static_cast<size_t>(size) + 1, 0xAA);
    EXPECT_EQ(plugfw::Base64Decode(text.c_str(), decoded.data(), size), size);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end() - 1), bytes) << size;
    EXPECT_EQ(decoded.back(), 0xAA);  // nothing written past the count
  }
}

TEST(PresetDumpBase64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
  uint8_t out[4] = {9, 9, 9, 9};
  // Decoding ends at the first '=', so the second group is never read. Bytes after the count keep
  // their old value here, whereas MakePresetFromBlob fills them with zeros.
  EXPECT_EQ(plugfw::Base64Decode("Zg==Zm8=", out, 4), 1);
  EXPECT_EQ(out[0], 'f');
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(plugfw::Base64Decode(nullptr, out, 4), 0);
}

// A plug-in with a bool, an int, an enum and a double parameter.
class PresetDumpTest : public ::testing::Test {
 protected:
  PresetDumpTest() : plugin(PeripheryConfig(4, 2, true)) {
    plugin.GetParam(0)->InitBool("Bypass", false);
    // An int parameter that holds a fraction: its type stays, its steps go.
    plugin.GetParam(1)->InitInt("Count", 0, -10, 10);
    plugin.GetParam(1)->InitDouble("Count", 0.0, -10.0, 10.0, 0.1);
    plugin.GetParam(2)->InitEnum("Mode", 0, 3);
    plugin.GetParam(3)->InitDouble("Mix", 0.0, 0.0, 1.0, 0.01);
    plugin.GetParam(0)->Set(0.7);
    plugin.GetParam(1)->Set(3.9);
    plugin.GetParam(2)->Set(2.0);
    plugin.GetParam(3)->Set(0.25);
    // Turns slot 0 into an initialized preset that holds the values set above; the next call gives
    // it the name the tests expect.
    plugin.RestorePreset(0);
    plugin.ModifyCurrentPreset("Warm");
  }

  std::string Dumped() {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder folder;
  // Must be declared after the folder, because members are initialized in order of declaration and
  // this one uses it.
  const std::string path = folder.Path() + "/presets.txt";
  RecordingPlugin plugin;  // parameters not declared yet, so each takes its own type
};

TEST_F(PresetDumpTest, SourceLineListsEveryValueText) {
  plugin.PrintPresetSource(path.c_str());
  // The int parameter holds 3.9 and prints as 3, while the double prints with six decimals.
  EXPECT_EQ(Dumped(), "MakePreset(\"Warm\", true, 3, 2, 0.250000);\n");
}

TEST_F(PresetDumpTest, ValueTextsFollowTheParameterType) {
  struct Case {
    double boolValue;
    double intValue;
    double mixValue;
    const char* line;
  };
  const Case kCases[] = {
      {0.0, -2.7, 1.0, "MakePreset(\"Warm\", false, -2, 2, 1.000000);\n"},
      {1.0, 9.99, 0.125, "MakePreset(\"Warm\", true, 9, 2, 0.125000);\n"},
  };
  for (const Case& c : kCases) {
    // Printing appends, so the line of the previous case has to go first.
    std::remove(path.c_str());
    plugin.GetParam(0)->Set(c.boolValue);
    plugin.GetParam(1)->Set(c.intValue);
    plugin.GetParam(3)->Set(c.mixValue);
    // Nothing is stored in the preset after the Set calls, so the numbers can come only from the
    // parameters.
    plugin.PrintPresetSource(path.c_str());
    EXPECT_EQ(Dumped(), c.line);
  }
}

TEST_F(PresetDumpTest, NamedSourceLinePairsIdentifiersWithValues) {
  // One identifier per parameter, in index order, since the array is passed without a length.
  const char* identifiers[] = {"kBypass", "kCount", "kMode", "kMix"};
  plugin.PrintNamedPresetSource(path.c_str(), identifiers);
  EXPECT_EQ(Dumped(),
            "  MakePresetFromNamedParams(\"Warm\", 4,\n"
            "    kBypass, true,\n"
            "    kCount, 3,\n"
            "    kMode, 2,\n"
            "    kMix, 0.250000);\n");
}

TEST_F(PresetDumpTest, NamedSourceNeedsIdentifiers) {
  plugin.PrintNamedPresetSource(path.c_str(), nullptr);
  // The file is not even created when the identifiers are null.
  EXPECT_FALSE(Exists(path));
}

TEST_F(PresetDumpTest, BlobLineCarriesTheWholeStateAndRecreatesIt) {
  plugin.PrintPresetBlob(path.c_str());
  const plugfw::StateChunk& state = plugin.GetPreset(0)->state;
  // Four parameters of 8 bytes each.
  ASSERT_EQ(state.Size(), 32);
  std::vector<char> text(static_cast<size_t>(plugfw::Base64TextLength(state.Size())) + 1);
  plugfw::Base64Encode(state.GetData(), text.data(), state.Size());
  EXPECT_EQ(Dumped(), "MakePresetFromBlob(\"Warm\", \"" + std::string(text.data()) + "\", 32);\n");

  PeripheryPlugin other(4, 1, true);
  ASSERT_TRUE(other.MakePresetFromBlob("Warm", text.data(), state.Size()));
  const plugfw::StateChunk& made = other.GetPreset(0)->state;
  ASSERT_EQ(made.Size(), state.Size());
  EXPECT_EQ(std::memcmp(made.GetData(), state.GetData(), 32), 0);
}

TEST_F(PresetDumpTest, BlobOfALargeStateIsWrittenWhole) {
  PeripheryPlugin large(3000, 1, true);
  // 3000 values make 24000 bytes and so 32000 characters of text, far more than a small fixed
  // buffer would hold.
  for (int i = 0; i < large.NParams(); ++i) large.GetParam(i)->Set(i * 0.01);
  // The blob is taken from a stored state, so the values have to be put into slot 0 first.
  large.RestorePreset(0);
  large.PrintPresetBlob(path.c_str());
  const std::string line = Dumped();
  // The first quote, comma, space and quote end the name and open the blob; 4 skips them. Base64
  // text holds no quotes, so the next one closes it.
  const size_t open = line.find("\", \"") + 4;
  const size_t close = line.find('"', open);
  EXPECT_EQ(close - open, static_cast<size_t>(plugfw::Base64TextLength(3000 * 8)));
  EXPECT_NE(line.find("\", 24000);\n"), std::string::npos);
}

TEST_F(PresetDumpTest, EachCallAppendsOneLine) {
  // Content that is already in the file must stay in front of the new lines.
  WriteBytes(path, {'/', '/', '\n'});
  plugin.PrintPresetSource(path.c_str());
  plugin.PrintPresetSource(path.c_str());
  const std::string line = "MakePreset(\"Warm\", true, 3, 2, 0.250000);\n";
  EXPECT_EQ(Dumped(), "//\n" + line + line);
}

TEST_F(PresetDumpTest, WithoutACurrentPresetTheNameIsEmptyAndNoBlobIsWritten) {
  PeripheryPlugin bare(1, 0, true);
  // Called before the source line is printed, so the missing file shows that this call wrote
  // nothing.
  bare.PrintPresetBlob(path.c_str());
  EXPECT_FALSE(Exists(path));
  bare.PrintPresetSource(path.c_str());
  EXPECT_EQ(Dumped(), "MakePreset(\"\", 0.000000);\n");
}

TEST_F(PresetDumpTest, PathsThatCannotBeOpenedWriteNothing) {
  const std::string missing = folder.Path() + "/no/such/folder/presets.txt";
  const char* identifiers[] = {"a", "b", "c", "d"};
  // The cast gives all list elements the same type; a bare nullptr would keep the list's type from
  // being deduced.
  for (const char* target : {missing.c_str(), "", static_cast<const char*>(nullptr)}) {
    plugin.PrintPresetSource(target);
    plugin.PrintNamedPresetSource(target, identifiers);
    plugin.PrintPresetBlob(target);
  }
  EXPECT_FALSE(Exists(missing));
}

TEST_F(PresetDumpTest, NumbersKeepTheDecimalPointUnderACommaLocale) {
  // Copied into a string, because later setlocale calls may overwrite the text behind the returned
  // pointer.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  // The name of the locale differs between systems. The first call that succeeds has already
  // switched to it, and the rest are not tried.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8") &&
      !std::setlocale(LC_ALL, "German_Germany.1252")) {
    GTEST_SKIP() << "no decimal-comma locale is installed";
  }
  plugin.PrintPresetSource(path.c_str());
  // The locale holds for the whole process, so it is put back before the check and before other
  // tests run.
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(Dumped(), "MakePreset(\"Warm\", true, 3, 2, 0.250000);\n");
}

}  // namespace
}  // namespace plugfw_test
