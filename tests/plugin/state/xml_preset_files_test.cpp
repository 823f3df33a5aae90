// Preset files: save, load in the three modes, the default preset and the file options.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/state/IXMLParameters.h"
#include "plugin/state/PluginFileAccess.h"
#include "save_test_support.h"
#include "state_test_plugin.h"
#include "state_test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace state_test {
namespace {

// Exercises saving parameters to preset files and reading them back, inside a temporary data home.
// A file comes from a save call or from hand-made text, is loaded into a plug-in, and then values,
// preset slot and change counters are compared. Two load flags pick the mode: neither for a full
// load, storeOnly for values without reactions, checkOnly for validation without effect. The
// default preset is read while a StateTestPlugin is constructed, so those tests must put
// default.tps in place before they create the instance that should see it.
std::vector<double> AutomatedValues() {
  // The first entry ends up in kGuiScale. Values such as 1.2345678901 and -4.518518518 need more
  // than six decimals, so a file with a fixed six would not give them back unchanged.
  return {1.2345678901, 1, 0, 3, 33.33333333, 1383.7231, 0, 1, 1, 4, 2, 57.5, -4.518518518, 2, 0};
}

// Leaves PresetXMLTree open, because FileWith appends the closing tag. Vendor and name are the
// ones the test plug-in accepts, so a test of those two fields passes a head of its own.
const char kHead[] =
    "<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\"><PluginVendor>Drovenic</PluginVendor>"
    "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion>v1.0.0</PluginVersion>";

// Joins the parts without escaping, so params and extra must already be markup. A replacement head
// has to leave PresetXMLTree open as well.
std::string FileWith(const std::string& params, const std::string& extra = "",
                     const std::string& head = kHead) {
  return head + extra + "<Preset name=\"From File\"><Parameter>" + params +
         "</Parameter></Preset></PresetXMLTree>";
}

// Compares bytes rather than numbers, so 0.0 and -0.0 differ and the smallest rounding shows. The
// size check comes first and keeps memcmp inside both arrays.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class PresetFiles : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no test builds its paths from an empty home.
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  plugfw::TextBuffer PathOf(const std::string& name) const {
    return plugfw::TextBuffer((mHome.DataFolder() + kSep + name).c_str());
  }
  // Serializes the plug-in into a state chunk and returns what follows its first four bytes, which
  // is the same text a saved file holds. The chunk must have at least those four bytes, or the
  // range would begin past its end.
  std::string StateText(const StateTestPlugin& plugin) const {
    plugfw::StateChunk chunk;
    IXMLParameters::SerializeParams2XMLString(plugin, chunk);
    const std::vector<uint8_t> bytes = BytesOf(chunk);
    return std::string(bytes.begin() + 4, bytes.end());
  }
  // Clears the counters just before loading, so they show what this one load caused and not what
  // construction or earlier sets did. The last two arguments of the call ask for no data text.
  bool Load(StateTestPlugin& plugin, const std::string& file, plugfw::TextBuffer& name,
            bool storeOnly, bool checkOnly, bool useFilter = false) {
    plugin.ResetCounters();
    return plugin._LoadPresetXML(plugin, PathOf(file), name, storeOnly, checkOnly, useFilter, false,
                                 nullptr);
  }

  // Declared before mPlugin, so the temporary home exists when the plug-in is constructed and
  // looks for its default, and is destroyed after it.
  TempDataHome mHome;
  StateTestPlugin mPlugin;
};

TEST_F(PresetFiles, ASavedFileHoldsTheDocumentOfTheLiveValues) {
  mPlugin.SetValues(AutomatedValues());
  const plugfw::TextBuffer name("My Preset");
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, PathOf("a.tps"), &name, false, false, nullptr));
  // The file took its name from the argument, whereas the state text takes it from the slot, so
  // the slot needs the same name before the two can match.
  mPlugin.GetPreset(0)->SetName("My Preset");
  EXPECT_EQ(ReadFile(mHome.DataFolder() + kSep + "a.tps"), StateText(mPlugin));

  // A null name writes an empty attribute; it does not fall back to the slot's name, which is "My
  // Preset" by now.
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, PathOf("b.tps"), nullptr, false, false, nullptr));
  EXPECT_NE(ReadFile(mHome.DataFolder() + kSep + "b.tps").find("<Preset name=\"\">"),
            std::string::npos);
}

TEST_F(PresetFiles, ANormalLoadSetsStoresRestoresAndTellsTheHost) {
  mPlugin.SetValues(AutomatedValues());
  // Read back from the plug-in, so the comparison uses what the parameters really hold after
  // SetValues.
  const std::vector<double> saved = mPlugin.Values();
  const plugfw::TextBuffer name("Caf\xC3\xA9");
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, PathOf("a.tps"), &name, false, false, nullptr));

  StateTestPlugin other;
  plugfw::TextBuffer loadedName;
  ASSERT_TRUE(Load(other, "a.tps", loadedName, false, false));
  EXPECT_STREQ(loadedName.Get(), "Caf\xC3\xA9");
  EXPECT_TRUE(SameBits(other.Values(), saved));
  EXPECT_STREQ(other.GetPresetName(0), "Caf\xC3\xA9");
  // A full load reacts once for the whole set: kNumParams parameter changes, but a single state
  // restore, preset change and host update.
  EXPECT_EQ(other.paramChanges, kNumParams);
  EXPECT_EQ(other.stateRestores, 1);
  EXPECT_EQ(other.hostPresetChanges, 1);
  EXPECT_EQ(other.hostAllParams, 1);
  // The slot holds the loaded state.
  StateTestPlugin third;
  // A result above 0 means the state was read; a refused state gives -1, as the test of
  // alternative names shows.
  ASSERT_GT(third.UnserializeState(other.GetPreset(0)->state, 0), 0);
  EXPECT_TRUE(SameBits(third.Values(), saved));
}

TEST_F(PresetFiles, AStoreOnlyLoadSetsValuesWithoutReactions) {
  ASSERT_TRUE(
      WriteFile(mHome.DataFolder() + kSep + "a.tps",
                FileWith("<Param name=\"Gain\" val=\"-6\"/><Param name=\"Quality\" val=\"4\"/>")));
  plugfw::TextBuffer name;
  ASSERT_TRUE(Load(mPlugin, "a.tps", name, true, false));
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), -6.0);
  EXPECT_EQ(mPlugin.GetParam(kQuality)->Value(), 4.0);
  EXPECT_EQ(mPlugin.paramChanges, 0);
  EXPECT_EQ(mPlugin.hostAllParams, 0);
  EXPECT_STREQ(mPlugin.GetPresetName(0), "From File");
  StateTestPlugin other;
  // The slot is filled even though no reaction ran, so another plug-in can restore Gain from it.
  ASSERT_GT(other.UnserializeState(mPlugin.GetPreset(0)->state, 0), 0);
  EXPECT_EQ(other.GetParam(kGain)->Value(), -6.0);
}

TEST_F(PresetFiles, ACheckOnlyLoadChangesNothing) {
  ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "a.tps",
                        FileWith("<Param name=\"Gain\" val=\"-6\"/>")));
  const std::vector<double> before = mPlugin.Values();
  const std::vector<uint8_t> slotBefore = BytesOf(mPlugin.GetPreset(0)->state);
  plugfw::TextBuffer name;
  ASSERT_TRUE(Load(mPlugin, "a.tps", name, false, true));
  // The name is handed out by a check too, while the slot keeps its own name "Init".
  EXPECT_STREQ(name.Get(), "From File");
  EXPECT_EQ(mPlugin.Values(), before);
  EXPECT_EQ(BytesOf(mPlugin.GetPreset(0)->state), slotBefore);
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Init");
  EXPECT_EQ(mPlugin.paramChanges + mPlugin.hostAllParams, 0);
}

// Files every mode rejects, leaving parameters, slot and name output as they were.
TEST_F(PresetFiles, RejectedFilesChangeNothingInAnyMode) {
  const std::string gain = "<Param name=\"Gain\" val=\"-6\"/>";
  const std::string otherName =
      "<?xml version=\"1.0\" ?>\n<PresetXMLTree><PluginVendor>Drovenic</PluginVendor>"
      "<PluginName>OmbrelV3</PluginName><PluginVersion>v2.3.9</PluginVersion>";
  // Differs from the accepted vendor only in the case of its first letter, so the vendor
  // comparison has to respect case.
  const std::string otherVendor =
      "<PresetXMLTree><PluginVendor>drovenic</PluginVendor>"
      "<PluginName>OmbrelV2nogpu</PluginName><PluginVersion>v2.3.9</PluginVersion>";
  // "NotParam" has a valid Gain before the foreign element, so a reader that applied values as it
  // went would leave -6 behind. "Garbage" needs its length of 10 spelled out because a C string
  // would stop at the first zero byte. "Cut" ends two characters into the first Param tag: 162 for
  // the head, 36 for the Preset and Parameter tags, then "<P".
  const std::vector<std::pair<std::string, std::string>> files = {
      {"OtherName", FileWith(gain, "", otherName)},
      {"OtherVendor", FileWith(gain, "", otherVendor)},
      {"NotParam", FileWith(gain + "<Other/>")},
      {"Garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"Empty", ""},
      {"Cut", FileWith(gain).substr(0, 200)},
  };
  StateTestPlugin plugin;
  plugin.SetPresetTable(kPluginPresetParamTable, true);
  // A load with the table on returns selected parameters to their defaults before it takes file
  // values. Setting Quality beforehand helps to show a refused file that got as far as that reset.
  plugin.GetParam(kQuality)->Set(3);
  const std::vector<double> before = plugin.Values();
  for (const auto& file : files) {
    ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + file.first + ".tps", file.second));
  }
  std::filesystem::create_directory(mHome.DataFolder() + kSep + "Folder.tps");
  // "Missing" is never created and "Folder" is a directory under a preset's file name, so these
  // two fail before there is any text to parse.
  std::vector<std::string> names = {"Missing", "Folder"};
  for (const auto& file : files) names.push_back(file.first);
  for (const std::string& file : names) {
    // Mode 0 sets neither flag, 1 sets storeOnly and 2 sets checkOnly.
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(file + " mode " + std::to_string(mode));
      plugfw::TextBuffer name("unchanged");
      EXPECT_FALSE(Load(plugin, file + ".tps", name, mode == 1, mode == 2, true));
      EXPECT_STREQ(name.Get(), "unchanged");
      EXPECT_EQ(plugin.Values(), before);
      EXPECT_STREQ(plugin.GetPresetName(0), "Init");
      EXPECT_EQ(plugin.paramChanges + plugin.hostAllParams, 0);
      // The 7.0 marks untouched entries: a refused file must write neither its values nor the
      // defaults into the array.
      std::vector<double> values(kNumParams, 7.0);
      plugfw::TextBuffer arrayName("unchanged");
      EXPECT_FALSE(plugin.LoadPresetXML2ParamArray(plugin, PathOf(file + ".tps"), values.data(),
                                                   arrayName, true));
      EXPECT_EQ(values, std::vector<double>(kNumParams, 7.0));
      EXPECT_STREQ(arrayName.Get(), "unchanged");
    }
  }
}

TEST_F(PresetFiles, SavingFailsWithoutAWritableFile) {
  const plugfw::TextBuffer name("x");
  // The parent folder does not exist. The save has to fail without creating it, which the last
  // check of this test confirms.
  EXPECT_FALSE(mPlugin.SavePresetXML(mPlugin, PathOf("missing" + std::string(1, kSep) + "a.tps"),
                                     &name, false, false, nullptr));
  EXPECT_FALSE(
      mPlugin.SavePresetXML(mPlugin, plugfw::TextBuffer(""), &name, false, false, nullptr));
  std::filesystem::create_directory(mHome.DataFolder() + kSep + "dir.tps");
  EXPECT_FALSE(mPlugin.SavePresetXML(mPlugin, PathOf("dir.tps"), &name, false, false, nullptr));
  EXPECT_FALSE(Exists(mHome.DataFolder() + kSep + "missing"));
}

TEST_F(PresetFiles, DataTextTravelsInItsOwnElement) {
  // The flag before the text switches the Data element on. Markup characters are escaped on
  // writing and restored on reading, so "&" is "&amp;" in the file and "&" again in received.
  ASSERT_TRUE(
      mPlugin.SavePresetXML(mPlugin, PathOf("a.tps"), nullptr, false, true, "extra & <data>"));
  const std::string text = ReadFile(mHome.DataFolder() + kSep + "a.tps");
  const size_t version = text.find("<PluginVersion>");
  const size_t data = text.find("<Data>extra &amp; &lt;data&gt;</Data>");
  ASSERT_NE(data, std::string::npos);
  EXPECT_LT(version, data);
  EXPECT_LT(data, text.find("<Preset "));

  plugfw::TextBuffer name;
  plugfw::TextBuffer received("old");
  // Data text is delivered even by a check-only load, and the null receiver in the next call is
  // accepted as well.
  ASSERT_TRUE(
      mPlugin._LoadPresetXML(mPlugin, PathOf("a.tps"), name, false, true, false, true, &received));
  EXPECT_STREQ(received.Get(), "extra & <data>");
  ASSERT_TRUE(
      mPlugin._LoadPresetXML(mPlugin, PathOf("a.tps"), name, false, true, false, true, nullptr));

  // With the flag off, the text passed is ignored and no Data element appears.
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, PathOf("b.tps"), nullptr, false, false, "unused"));
  EXPECT_EQ(ReadFile(mHome.DataFolder() + kSep + "b.tps").find("<Data"), std::string::npos);
  received.Set("old");
  ASSERT_TRUE(
      mPlugin._LoadPresetXML(mPlugin, PathOf("b.tps"), name, false, true, false, true, &received));
  // A file without Data still loads, and the receiver keeps its old content instead of being
  // emptied.
  EXPECT_STREQ(received.Get(), "old");
}

TEST_F(PresetFiles, NameAndVersionOverridesAndAlternativeNames) {
  StateTestPlugin writer;
  writer.SetNameOverride("OmbrelV2");
  writer.SetVersionOverride("1.0");
  writer.GetParam(kGain)->Set(-2.0);
  ASSERT_TRUE(writer.SavePresetXML(writer, PathOf("a.tps"), nullptr, false, false, nullptr));
  const std::string text = ReadFile(mHome.DataFolder() + kSep + "a.tps");
  EXPECT_NE(text.find("<PluginName>OmbrelV2</PluginName>"), std::string::npos);
  EXPECT_NE(text.find("<PluginVersion>1.0</PluginVersion>"), std::string::npos);

  plugfw::TextBuffer name;
  EXPECT_FALSE(Load(mPlugin, "a.tps", name, false, true));
  // A null ends the list. The second argument of SetAlternativeNames switches it on: with false,
  // "OmbrelV2" stays unknown although it is listed.
  const char* const alternatives[] = {"OmbrelV1", "OmbrelV2", nullptr};
  mPlugin.SetAlternativeNames(alternatives, false);
  EXPECT_FALSE(Load(mPlugin, "a.tps", name, false, true));
  EXPECT_FALSE(mPlugin.IsKnownPluginName(mPlugin, "OmbrelV2"));
  mPlugin.SetAlternativeNames(alternatives, true);
  EXPECT_TRUE(mPlugin.IsKnownPluginName(mPlugin, "OmbrelV2"));
  EXPECT_TRUE(mPlugin.IsKnownPluginName(mPlugin, "OmbrelV2nogpu"));
  // Names match by exact letter case, and the plug-in's own name stays known beside the
  // alternatives.
  EXPECT_FALSE(mPlugin.IsKnownPluginName(mPlugin, "ombrelv2"));
  EXPECT_FALSE(mPlugin.IsKnownPluginName(mPlugin, nullptr));
  ASSERT_TRUE(Load(mPlugin, "a.tps", name, false, false));
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), -2.0);

  // The state reader knows only the plug-in's own name.
  const std::string block = text.substr(text.find("<PresetXMLTree"));
  StateTestPlugin reader;
  // The list is switched on here too, so the refusal below cannot come from a missing alternative.
  reader.SetAlternativeNames(alternatives, true);
  EXPECT_EQ(reader.UnserializeState(ChunkOf(BlockAround(block)), 0), -1);
  EXPECT_EQ(reader.GetParam(kGain)->Value(), 0.0);
}

TEST_F(PresetFiles, TheTableFiltersWhatIsWrittenAndRead) {
  mPlugin.SetPresetTable(kPluginPresetParamTable, true);
  ASSERT_TRUE(
      mPlugin.SavePresetXML(mPlugin, PathOf("filtered.tps"), nullptr, true, false, nullptr));
  const std::string text = ReadFile(mHome.DataFolder() + kSep + "filtered.tps");
  EXPECT_EQ(text.find("\"GUI Scale\""), std::string::npos);
  EXPECT_EQ(text.find("\"ByPass\""), std::string::npos);
  EXPECT_NE(text.find("\"Quality\""), std::string::npos);
  EXPECT_NE(text.find("\"Filter Mode\""), std::string::npos);
  EXPECT_EQ(text.find("\"Online Update Check\""), std::string::npos);

  // This table selects none of the plug-in's parameters, and the save then still succeeds with an
  // empty Parameter element. The kPresetTableEnd entry closes the table.
  const PresetParamEntry flaggedOnly[] = {{"all", kPresetTableAllFlagged, 0, ""},
                                          {nullptr, kPresetTableEnd, 0, nullptr}};
  StateTestPlugin writer;
  writer.SetPresetTable(flaggedOnly, true);
  ASSERT_TRUE(writer.SavePresetXML(writer, PathOf("none.tps"), nullptr, true, false, nullptr));
  EXPECT_NE(ReadFile(mHome.DataFolder() + kSep + "none.tps").find("<Parameter />"),
            std::string::npos);

  // With the table on, selected parameters first return to their defaults; with the
  // filter only they take file values.
  ASSERT_TRUE(
      WriteFile(mHome.DataFolder() + kSep + "a.tps",
                FileWith("<Param name=\"GUI Scale\" val=\"2\"/><Param name=\"Mix\" val=\"10\"/>")));
  for (const bool useFilter : {false, true}) {
    SCOPED_TRACE(useFilter);
    StateTestPlugin plugin;
    plugin.SetPresetTable(kPluginPresetParamTable, true);
    // Neither Gain nor ByPass is in the file. Gain is selected by the table, so its 5 returns to
    // the default 0; ByPass is not selected, so its 1 stays.
    plugin.GetParam(kGain)->Set(5.0);
    plugin.GetParam(kBypass)->Set(1.0);
    plugfw::TextBuffer name;
    ASSERT_TRUE(Load(plugin, "a.tps", name, false, false, useFilter));
    EXPECT_EQ(plugin.GetParam(kGain)->Value(), 0.0);
    EXPECT_EQ(plugin.GetParam(kBypass)->Value(), 1.0);
    EXPECT_EQ(plugin.GetParam(kMix)->Value(), 10.0);
    // GUI Scale is outside the table but present in the file: without the filter its 2 is taken,
    // with the filter the parameter stays at 1.
    EXPECT_EQ(plugin.GetParam(kGuiScale)->Value(), useFilter ? 1.0 : 2.0);

    // The array follows the same rules: selected entries get defaults or file values, and the
    // others keep 7.0 unless an unfiltered file names them.
    std::vector<double> values(kNumParams, 7.0);
    ASSERT_TRUE(
        plugin.LoadPresetXML2ParamArray(plugin, PathOf("a.tps"), values.data(), name, useFilter));
    EXPECT_EQ(values[kGain], 0.0);
    EXPECT_EQ(values[kBypass], 7.0);
    EXPECT_EQ(values[kMix], 10.0);
    EXPECT_EQ(values[kGuiScale], useFilter ? 7.0 : 2.0);
  }
}

TEST_F(PresetFiles, AFileReadIntoAnArrayLeavesTheParameters) {
  ASSERT_TRUE(
      WriteFile(mHome.DataFolder() + kSep + "a.tps",
                FileWith("<Param name=\"Gain\" val=\"-6\"/><Param name=\"Center Frequency\"/>")));
  // Each entry starts with the unset mark, so what the file does not mention can be told apart
  // afterwards. No table is active here, hence no defaults are written either.
  std::vector<double> values(kNumParams, plugfw::IPluginBase::kUnsetPresetValue);
  plugfw::TextBuffer name;
  ASSERT_TRUE(
      mPlugin.LoadPresetXML2ParamArray(mPlugin, PathOf("a.tps"), values.data(), name, false));
  EXPECT_STREQ(name.Get(), "From File");
  EXPECT_EQ(values[kGain], -6.0);
  // A Param without a val attribute reads as 0, unlike Mix, which the file does not name and whose
  // entry is left alone.
  EXPECT_EQ(values[kCenterFrequency], 0.0);
  EXPECT_EQ(values[kMix], plugfw::IPluginBase::kUnsetPresetValue);
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), 0.0);
  EXPECT_FALSE(mPlugin.LoadPresetXML2ParamArray(mPlugin, PathOf("a.tps"), nullptr, name, false));
}

TEST_F(PresetFiles, FilesKeepTheCFormatUnderADecimalCommaLocale) {
  // Must be in force before the save, so that both writing and reading run under it. Formatting
  // that followed the locale would write 57,500000.
  DecimalCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  mPlugin.SetValues(AutomatedValues());
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, PathOf("a.tps"), nullptr, false, false, nullptr));
  const std::string text = ReadFile(mHome.DataFolder() + kSep + "a.tps");
  // 57.5 gets six decimals, while -4.518518518 gets nine, since six would not bring the same
  // double back.
  EXPECT_NE(text.find("val=\"57.500000\""), std::string::npos);
  EXPECT_NE(text.find("val=\"-4.518518518\""), std::string::npos);
  StateTestPlugin other;
  plugfw::TextBuffer name;
  ASSERT_TRUE(Load(other, "a.tps", name, true, false));
  EXPECT_TRUE(SameBits(other.Values(), mPlugin.Values()));
}

// A file saved by an editor that writes the UTF-8 mark first is UTF-8 text: every file
// read steps over the mark, as the state reader does, and takes the preset name as UTF-8.
TEST_F(PresetFiles, AUtf8MarkIsSkippedInEveryFileRead) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string text = std::string(kHead) + "<Preset name=\"Caf\xC3\xA9\"><Parameter>" +
                           "<Param name=\"Gain\" val=\"-6\"/></Parameter></Preset></PresetXMLTree>";
  ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "marked.tps", mark + text));
  ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "mark only.tps", mark));
  ASSERT_TRUE(WriteFile(mHome.DataFolder() + kSep + "two marks.tps", mark + mark + "<a"));

  plugfw::TextBuffer name;
  ASSERT_TRUE(Load(mPlugin, "marked.tps", name, false, false));
  EXPECT_STREQ(name.Get(), "Caf\xC3\xA9");
  EXPECT_EQ(mPlugin.GetParam(kGain)->Value(), -6.0);
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Caf\xC3\xA9");

  StateTestPlugin other;
  ASSERT_TRUE(Load(other, "marked.tps", name, true, false));
  EXPECT_EQ(other.GetParam(kGain)->Value(), -6.0);
  plugfw::TextBuffer checked;
  EXPECT_TRUE(Load(other, "marked.tps", checked, false, true));
  EXPECT_STREQ(checked.Get(), "Caf\xC3\xA9");

  std::vector<double> values(kNumParams, 7.0);
  ASSERT_TRUE(
      mPlugin.LoadPresetXML2ParamArray(mPlugin, PathOf("marked.tps"), values.data(), name, false));
  EXPECT_EQ(values[kGain], -6.0);

  // After the mark, the first file has no document left and the second has another mark and an
  // unfinished tag, so neither may pass even a check.
  for (const char* file : {"mark only.tps", "two marks.tps"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(Load(other, file, name, false, true));
  }
}

// Adds the path of the default preset. The inherited mPlugin is constructed before a test body can
// write that file, so it starts without a default.
class PresetDefaultFile : public PresetFiles {
 protected:
  std::string DefaultPath() const { return mHome.SettingsFolder() + kSep + "default.tps"; }
  // Asked after successful and failed saves alike: neither may leave a partial file beside the
  // default.
  bool NoPartialFile() const { return PartialFilesIn(mHome.SettingsFolder()).empty(); }
};

TEST_F(PresetDefaultFile, ASavedDefaultIsLoadedByTheNextInstance) {
  mPlugin.SetValues(AutomatedValues());
  ASSERT_TRUE(
      mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  // No name is passed, so the default carries the slot's name, whereas SavePresetXML with a null
  // name writes an empty one.
  EXPECT_NE(ReadFile(DefaultPath()).find("<Preset name=\"Init\">"), std::string::npos);
  EXPECT_TRUE(NoPartialFile());

  // There is no load call here: construction alone brings in the saved default.
  StateTestPlugin next;
  EXPECT_TRUE(SameBits(next.Values(), mPlugin.Values()));
  EXPECT_EQ(next.GetParam(kGuiScale)->Value(), 1.2345678901);
  EXPECT_STREQ(next.GetPresetName(0), "Init");
  StateTestPlugin restored;
  ASSERT_GT(restored.UnserializeState(next.GetPreset(0)->state, 0), 0);
  EXPECT_TRUE(SameBits(restored.Values(), mPlugin.Values()));
}

TEST_F(PresetDefaultFile, SavingReplacesTheOldDefault) {
  // The text "old" is not a preset, so the successful load at the end depends on the new content.
  ASSERT_TRUE(WriteFile(DefaultPath(), "old"));
  ASSERT_TRUE(
      mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  EXPECT_NE(ReadFile(DefaultPath()).find("<PresetXMLTree"), std::string::npos);
  EXPECT_TRUE(
      mPlugin.LoadDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
}

TEST_F(PresetDefaultFile, AFailedSaveIsReportedAndKeepsTheOldDefault) {
  ASSERT_TRUE(WriteFile(DefaultPath(), "old"));
  {
    // Saves to this path fail while the object lives; the block ends that before the old content
    // is checked.
    const FailingSaves failing(DefaultPath());
    EXPECT_FALSE(
        mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  }
  EXPECT_EQ(ReadFile(DefaultPath()), "old");
  EXPECT_TRUE(NoPartialFile());

  // The second failure needs no helper: a folder in place of the file cannot be replaced by the
  // save.
  std::filesystem::remove(DefaultPath());
  std::filesystem::create_directory(DefaultPath());
  EXPECT_FALSE(
      mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  EXPECT_TRUE(NoPartialFile());

  // As with ordinary presets, a missing target folder is reported and not created.
  const plugfw::TextBuffer missing((mHome.Path() + kSep + "nowhere").c_str());
  EXPECT_FALSE(mPlugin.SaveDefaultPreset(mPlugin, missing, false, false, nullptr));
  EXPECT_FALSE(Exists(mHome.Path() + kSep + "nowhere"));
}

TEST_F(PresetDefaultFile, AMissingOrForeignDefaultChangesNothing) {
  EXPECT_FALSE(
      mPlugin.LoadDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  ASSERT_TRUE(WriteFile(DefaultPath(), FileWith("<Param name=\"Gain\" val=\"-6\"/>", "",
                                                "<PresetXMLTree><PluginVendor>Other</PluginVendor>"
                                                "<PluginName>OmbrelV2nogpu</PluginName>"
                                                "<PluginVersion/>")));
  // Construction completes although the default belongs to another vendor; Gain would be -6 if the
  // file had been taken.
  StateTestPlugin next;
  EXPECT_EQ(next.GetParam(kGain)->Value(), 0.0);
  EXPECT_STREQ(next.GetPresetName(0), "Init");
}

// The default is read only when it is a regular file (a link to one is followed) of at
// most kMaxPresetFileBytes; anything else counts as missing, and the creation that reads it
// returns at once.
TEST_F(PresetDefaultFile, OnlyARegularDefaultWithinTheLimitIsRead) {
  const std::string preset = FileWith("<Param name=\"Gain\" val=\"-6\"/>");
  const std::string elsewhere = mHome.Path() + kSep + "elsewhere.tps";
  // The preset followed by zero bytes up to the size.
  const auto padded = [&](size_t size) {
    std::string text = preset;
    // Pads only while size exceeds the preset's length; a smaller size would cut it. Zero bytes
    // after the closing tag do not spoil the load, as the case at the limit still expects -6.
    text.resize(size, '\0');
    return text;
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    // Holds -6 where the file must be read and 0 where it must be ignored.
    double gain;
  };
  std::vector<Case> cases = {
      {"regular file", [&] { ASSERT_TRUE(WriteFile(DefaultPath(), preset)); }, -6.0},
      {"folder", [&] { std::filesystem::create_directory(DefaultPath()); }, 0.0},
      {"at the limit", [&] { ASSERT_TRUE(WriteFile(DefaultPath(), padded(kMaxPresetFileBytes))); }, -6.0},
      {"one byte over the limit",
       [&] { ASSERT_TRUE(WriteFile(DefaultPath(), padded(kMaxPresetFileBytes + 1))); }, 0.0},
  };
#ifndef _WIN32
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so the file type
  // has to be settled without such a wait.
  cases.push_back({"FIFO", [&] { ASSERT_EQ(mkfifo(DefaultPath().c_str(), 0600), 0); }, 0.0});
  // The link is followed, but its target is a device without an end, so reading until the end of
  // the file would never finish.
  cases.push_back(
      {"link to endless zeros", [&] { std::filesystem::create_symlink("/dev/zero", DefaultPath()); }, 0.0});
  cases.push_back({"link to a regular file", [&] {
                     ASSERT_TRUE(WriteFile(elsewhere, preset));
                     std::filesystem::create_symlink(elsewhere, DefaultPath());
                   },
                   -6.0});
  // 1 GiB of zero bytes after the preset, which take no room on the disk.
  cases.push_back({"1 GiB", [&] {
                     ASSERT_TRUE(WriteFile(DefaultPath(), preset));
                     std::filesystem::resize_file(DefaultPath(), uintmax_t(1) << 30);
                   },
                   0.0});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share both paths, so what the previous one left must go first. remove_all also
    // takes folders, and it removes a link itself, not the link's target.
    std::filesystem::remove_all(DefaultPath());
    std::filesystem::remove_all(elsewhere);
    c.make();
    // Starts at a value that no case expects, so a creation that never got to the assignment fails
    // the comparison below.
    double gain = 1.0;
    std::string name;
    // Construction runs under a time limit. The second function releases a creation stuck on the
    // FIFO, so the test can report the delay instead of hanging.
    const bool returned = ReturnsInTime(
        [&] {
          StateTestPlugin next;
          gain = next.GetParam(kGain)->Value();
          name = next.GetPresetName(0);
        },
        [&] {
#ifndef _WIN32
          ReleaseFifoReader(DefaultPath());
#endif
        });
    EXPECT_TRUE(returned);
    EXPECT_EQ(gain, c.gain);
    // The name must agree with the gain: a nonzero gain means the file was read, and then the slot
    // carries the file's name too.
    EXPECT_EQ(name, c.gain != 0.0 ? "From File" : "Init");
  }
}

#ifndef _WIN32
// A default kept elsewhere (in a synced folder, say) and linked from the settings folder:
// the save writes the linked file and keeps the link, and the next instance loads it.
TEST_F(PresetDefaultFile, SavingWritesThroughALinkedDefault) {
  const std::string synced = mHome.Path() + kSep + "synced";
  std::filesystem::create_directory(synced);
  const std::string target = synced + kSep + "default.tps";
  ASSERT_TRUE(WriteFile(target, "old"));
  // A relative link target is resolved from the folder that holds the link, so this path climbs
  // two levels from the settings folder to the home.
  std::filesystem::create_symlink("../../synced/default.tps", DefaultPath());
  mPlugin.GetParam(kGain)->Set(-3.0);
  ASSERT_TRUE(
      mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  // Moving a finished file onto the link's own path would turn the link into a regular file, so
  // the save has to work on the target's path.
  EXPECT_TRUE(std::filesystem::is_symlink(DefaultPath()));
  EXPECT_NE(ReadFile(target).find("<Param name=\"Gain\" val=\"-3.000000\" />"), std::string::npos)
      << ReadFile(target);
  EXPECT_TRUE(NoPartialFile());
  // A partial file could be left beside the target as well as beside the link, so both folders are
  // searched.
  EXPECT_TRUE(PartialFilesIn(synced).empty());
  StateTestPlugin next;
  EXPECT_EQ(next.GetParam(kGain)->Value(), -3.0);
}

// A default that is a FIFO is neither replaced nor written.
TEST_F(PresetDefaultFile, SavingLeavesADefaultThatIsNotARegularFile) {
  ASSERT_EQ(mkfifo(DefaultPath().c_str(), 0600), 0);
  // A reader, so that a save that opened the FIFO would not wait, and its bytes would show.
  const int reader = open(DefaultPath().c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(
      mPlugin.SaveDefaultPreset(mPlugin, mPlugin.GetSettingsFolder(), false, false, nullptr));
  char byte = 0;
  // With no data, read gives 0 when there is no writer and -1 when one is still open, so only a
  // result of 1 means the save wrote something.
  EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO";
  close(reader);
  // The path must still be the FIFO itself, which rules out a save that put a regular file in its
  // place.
  EXPECT_TRUE(std::filesystem::is_fifo(DefaultPath()));
  EXPECT_TRUE(NoPartialFile());
}
#endif

}  // namespace
}  // namespace state_test
