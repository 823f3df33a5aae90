// Version words and texts, API names and the build text.
#include <string>

#include <gtest/gtest.h>

#include "api_base_recording_plugin.h"

namespace plugfw_test {
namespace {

// Checks how a version word is split, joined and printed, and which texts a plug-in gives for its
// API and its build. The word keeps the patch in the low byte, the minor part in the next and the
// major part above them, so 0x00020309 is 2.3.9. Tables of cases are walked in loops, while the
// build text is compared only in its fixed parts, because the date and time change with each
// compile.
struct VersionCase {
  int32_t word;
  int major, minor, patch;
  int decimal;
  const char* text;
};

TEST(VersionWordTest, PartsDecimalFormAndText) {
  // The decimal form is major * 1000 + minor * 100 + patch * 10. Parts above 9 carry into the next
  // place: 10.11.12 gives 10000 + 1100 + 120 = 11220.
  const VersionCase cases[] = {
      {0x00020309, 2, 3, 9, 2390, "v2.3.9"},
      {0x00000000, 0, 0, 0, 0, "v0.0.0"},
      {0x000A0B0C, 10, 11, 12, 11220, "v10.11.12"},
      {0x0001FFFF, 1, 255, 255, 29050, "v1.255.255"},
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(plugfw::VersionMajor(c.word), c.major);
    EXPECT_EQ(plugfw::VersionMinor(c.word), c.minor);
    EXPECT_EQ(plugfw::VersionPatch(c.word), c.patch);
    EXPECT_EQ(plugfw::VersionDecimal(c.word), c.decimal);
    EXPECT_EQ(plugfw::MakeVersionWord(c.major, c.minor, c.patch), c.word);
    plugfw::TextBuffer text;
    ASSERT_TRUE(plugfw::FormatVersionText(c.word, text));
    EXPECT_STREQ(text.Get(), c.text);
  }
}

TEST(VersionWordTest, PluginAndHostVersions) {
  RecordingPlugin plugin(RecordingConfig(1, 1));
  EXPECT_EQ(plugin.GetPluginVersion(false), 0x00020309);
  EXPECT_EQ(plugin.GetPluginVersion(true), 2390);
  plugfw::TextBuffer text;
  plugin.GetPluginVersionString(text);
  EXPECT_STREQ(text.Get(), "v2.3.9");

  // Before SetHost the host version is 0, which still prints as a full text. The buffer is reused
  // on purpose: each call replaces the old text.
  EXPECT_EQ(plugin.GetHostVersion(false), 0);
  plugin.GetHostVersionString(text);
  EXPECT_STREQ(text.Get(), "v0.0.0");
  plugin.SetHost("Reaper", plugfw::MakeVersionWord(7, 1, 2));
  EXPECT_EQ(plugin.GetHostVersion(true), 7120);
  plugin.GetHostVersionString(text);
  EXPECT_STREQ(text.Get(), "v7.1.2");
}

struct ApiCase {
  // An int and not the enum, so that the table can also hold values without a name, such as 9 and
  // -1.
  int kind;
  const char* name;
};

TEST(ApiStringTest, NamesEveryKindAndNothingElse) {
  const ApiCase cases[] = {{0, "VST2"}, {1, "VST3"}, {2, "AU"},  {3, "AUv3"}, {4, "AAX"},
                           {5, "APP"},  {6, "WAM"},  {7, "WEB"}, {8, ""},     {9, ""},
                           {-1, ""}};
  for (const ApiCase& c : cases) {
    RecordingPlugin plugin(RecordingConfig(0, 0), static_cast<plugfw::PluginApiKind>(c.kind));
    EXPECT_EQ(plugin.GetApiKind(), c.kind);
    EXPECT_STREQ(plugin.GetAPIString(), c.name) << c.kind;
    EXPECT_STREQ(plugin.GetArchString(), "x64");
  }
}

TEST(BuildInfoTest, NamesPluginVersionApiAndArchitecture) {
  RecordingPlugin plugin(RecordingConfig(0, 0), plugfw::kApiAAX);
  plugfw::TextBuffer info;
  ASSERT_TRUE(plugin.GetBuildInfoString(info));
  const std::string text = info.Get();
  const std::string head = "Recorder version v2.3.9 AAX (x64), built on ";
  EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
  // "... at HH:MM " after the compile date.
  const size_t at = text.rfind(" at ");
  ASSERT_NE(at, std::string::npos);
  // After the last " at " (4 characters) come HH:MM (5) and one closing space.
  EXPECT_EQ(text.size(), at + 4 + 5 + 1);
  EXPECT_EQ(text.back(), ' ');
  EXPECT_EQ(text[at + 4 + 2], ':');
}

TEST(BuildInfoTest, UnnamedPluginGivesAnEmptyName) {
  plugfw::PluginConfig config = RecordingConfig(0, 0);
  // A null name must print as nothing, so the text starts with the space before "version".
  config.pluginName = nullptr;
  RecordingPlugin plugin(config);
  plugfw::TextBuffer info;
  ASSERT_TRUE(plugin.GetBuildInfoString(info));
  // With a start position of 0, rfind can match only at index 0, which makes this a test for the
  // beginning of the text.
  EXPECT_EQ(std::string(info.Get()).rfind(" version v2.3.9 VST3 (x64)", 0), 0u);
}

}  // namespace
}  // namespace plugfw_test
