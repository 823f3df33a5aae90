// Preset records: state blocks built from value arrays, the factory preset and records
// made from preset files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/state/PresetRecords.h"
#include "state_test_plugin.h"
#include "state_test_support.h"

namespace state_test {
namespace {

// Each test gets a new fixture, so slots and stored presets changed by one test don't reach the
// next. Records are judged by what a second plug-in reads from them, not by the parameters of
// mPlugin.
class PresetRecords : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test builds file paths from an
  // empty folder.
  void SetUp() override { ASSERT_FALSE(mHome.Path().empty()); }

  // The values a record's block (at the position) gives a fresh plug-in.
  std::vector<double> ValuesOf(const plugfw::Preset& record, int pos = 0) {
    // A separate plug-in does the reading, so mPlugin keeps its own values and a test can still
    // check afterwards that they didn't change.
    StateTestPlugin reader;
    EXPECT_GT(reader.UnserializeState(record.state, pos), 0);
    return reader.Values();
  }
  // The list is in parameter index order, so a test can take it as the expected result and replace
  // single entries, as in expected[kGain].
  std::vector<double> Defaults() const {
    std::vector<double> values;
    for (int i = 0; i < mPlugin.NParams(); ++i) values.push_back(mPlugin.GetParam(i)->GetDefault());
    return values;
  }

  // The order of these two members matters: the folder is made before the plug-in and is destroyed
  // after it.
  TempDataHome mHome;
  StateTestPlugin mPlugin;
};

TEST_F(PresetRecords, ConstructionMakesTheInitPreset) {
  const plugfw::Preset& record = mPlugin.store.factoryRecord;
  EXPECT_TRUE(record.initialized);
  EXPECT_STREQ(record.name, "Init");
  EXPECT_EQ(ValuesOf(record), Defaults());
  ASSERT_EQ(mPlugin.store.factoryPresets.GetSize(), 1);
  EXPECT_STREQ(mPlugin.store.factoryPresets.Get(0)->name, "Init");
  EXPECT_EQ(BytesOf(mPlugin.store.factoryPresets.Get(0)->state), BytesOf(record.state));

  const plugfw::Preset* slot = mPlugin.GetPreset(0);
  EXPECT_TRUE(slot->initialized);
  EXPECT_STREQ(slot->name, "Init");
  EXPECT_EQ(BytesOf(slot->state), BytesOf(record.state));

  // Moves the parameters away from their defaults first; otherwise the comparison after
  // RestorePreset would pass even if nothing was restored.
  mPlugin.SetValues({2, 1, 0, 4, 0, 20000, 0, 1, 1, 4, 4, 0, -24, 2, 0});
  ASSERT_TRUE(mPlugin.RestorePreset(0));
  EXPECT_EQ(mPlugin.Values(), Defaults());
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Init");
}

TEST_F(PresetRecords, TheFactoryListTakesEveryNamedPreset) {
  // Taken before the presets are made, to show at the end that they went to the list and left the
  // framework's slot alone.
  const std::vector<uint8_t> slotBefore = BytesOf(mPlugin.GetPreset(0)->state);
  const plugfw::PresetParamValue pairs[] = {{kGain, -6.5}};
  plugfw::Preset* first = MakeNamedPreset(mPlugin, mPlugin.store, "Dark", 1, pairs);
  plugfw::Preset* second = MakeNamedPreset(mPlugin, mPlugin.store, "Plain", 0, nullptr);
  // The Init preset from construction plus the two made here; new ones go to the end, so Init
  // stays at index 0.
  ASSERT_EQ(mPlugin.store.factoryPresets.GetSize(), 3);
  EXPECT_EQ(mPlugin.store.factoryPresets.Get(1), first);
  EXPECT_EQ(mPlugin.store.factoryPresets.Get(2), second);
  EXPECT_STREQ(first->name, "Dark");
  EXPECT_EQ(ValuesOf(*first)[kGain], -6.5);
  EXPECT_EQ(ValuesOf(*second), Defaults());
  EXPECT_EQ(BytesOf(mPlugin.GetPreset(0)->state), slotBefore);
}

TEST_F(PresetRecords, WithoutTheListAFreeFrameworkSlotIsUsed) {
  // This store's factoryListOn is not set, unlike in the last test, so MakeNamedPreset has to look
  // for a slot in the plug-in.
  PresetStore store;
  // Construction has already filled slot 0. Clearing the flag makes it free, and clearing the
  // state matters because filling appends: the new block would otherwise come after the old one.
  mPlugin.GetPreset(0)->initialized = false;
  mPlugin.GetPreset(0)->state.Clear();
  plugfw::Preset* made = MakeNamedPreset(mPlugin, store, "Slot", 0, nullptr);
  EXPECT_EQ(made, mPlugin.GetPreset(0));
  EXPECT_STREQ(mPlugin.GetPresetName(0), "Slot");
  EXPECT_TRUE(mPlugin.GetPreset(0)->initialized);
  const std::vector<uint8_t> filled = BytesOf(mPlugin.GetPreset(0)->state);
  // The only slot is now taken, so the call gives null and must not overwrite it.
  EXPECT_EQ(MakeNamedPreset(mPlugin, store, "None", 0, nullptr), nullptr);
  EXPECT_EQ(BytesOf(mPlugin.GetPreset(0)->state), filled);
  EXPECT_EQ(store.factoryPresets.GetSize(), 0);
}

TEST_F(PresetRecords, PairsOverDefaultsAndTheNotSetMarker) {
  plugfw::Preset record;
  const plugfw::PresetParamValue pairs[] = {
      {kQuality, 2.7},                                 // an enum takes the int
      {kSlope, 12.25},                                 // a double as it is
      {kMix, plugfw::IPluginBase::kUnsetPresetValue},  // the marker means not set
      {kGain, -4.518518518},
      {kNumParams, 5.0},  // not a parameter
      {-1, 5.0},
  };
  // The count covers all six pairs. The last two indexes lie just past the end and just below
  // zero, and must be skipped without failing the call.
  ASSERT_TRUE(FillPresetRecord(mPlugin, record, "Pairs", 6, pairs));
  EXPECT_TRUE(record.initialized);
  EXPECT_STREQ(record.name, "Pairs");
  std::vector<double> expected = Defaults();
  // 2.7 is cut to 2, not rounded to 3.
  expected[kQuality] = 2.0;
  expected[kSlope] = 12.25;
  expected[kGain] = -4.518518518;
  EXPECT_EQ(ValuesOf(record), expected);
  EXPECT_EQ(mPlugin.Values(), Defaults());
  EXPECT_NE(BlockText(BytesOf(record.state)).find("<Preset name=\"Pairs\">"), std::string::npos);
}

TEST_F(PresetRecords, FillingAppendsAnotherBlock) {
  plugfw::Preset record;
  const plugfw::PresetParamValue first[] = {{kGain, 1.0}};
  const plugfw::PresetParamValue second[] = {{kGain, 2.0}};
  FillPresetRecord(mPlugin, record, "One", 1, first);
  // The size between the two fills is the position where the second block starts.
  const int firstSize = record.state.Size();
  FillPresetRecord(mPlugin, record, std::string(300, 'x').c_str(), 1, second);
  // Of the 300 letters, kNameSize - 1 are kept, which leaves room for the closing null.
  EXPECT_EQ(std::string(record.name), std::string(plugfw::Preset::kNameSize - 1, 'x'));
  EXPECT_EQ(ValuesOf(record, 0)[kGain], 1.0);
  EXPECT_EQ(ValuesOf(record, firstSize)[kGain], 2.0);
}

TEST_F(PresetRecords, RecordsFromPresetFiles) {
  const std::string path = mHome.DataFolder() + kSep + "a.tps";
  mPlugin.GetParam(kGain)->Set(-7.25);
  mPlugin.GetParam(kGuiScale)->Set(2.0);
  const plugfw::TextBuffer name("Warm \xC3\xA9");
  ASSERT_TRUE(mPlugin.SavePresetXML(mPlugin, plugfw::TextBuffer(path.c_str()), &name, false, false,
                                    nullptr));
  // Back to defaults, so that -7.25 and 2.0 can only come from the file, and the later check shows
  // that loading leaves the plug-in's own values alone.
  mPlugin.SetValues(Defaults());

  plugfw::Preset record;
  LoadPresetRecordFromFile(mPlugin, mPlugin, &record, plugfw::TextBuffer(path.c_str()), false);
  EXPECT_TRUE(record.initialized);
  EXPECT_STREQ(record.name, "Warm \xC3\xA9");
  std::vector<double> expected = Defaults();
  expected[kGain] = -7.25;
  expected[kGuiScale] = 2.0;
  EXPECT_EQ(ValuesOf(record), expected);
  EXPECT_EQ(mPlugin.Values(), Defaults());

  // With the table on and the filter asked for, only the table's parameters come from
  // the file.
  mPlugin.SetPresetTable(kPluginPresetParamTable, true);
  plugfw::Preset filtered;
  LoadPresetRecordFromFile(mPlugin, mPlugin, &filtered, plugfw::TextBuffer(path.c_str()), true);
  // The file still says 2.0, but this parameter is not in the table, so it reads as 1.0 while the
  // gain keeps its -7.25.
  expected[kGuiScale] = 1.0;
  EXPECT_EQ(ValuesOf(filtered), expected);

  // A null record must be tolerated; the test passes if the call returns.
  LoadPresetRecordFromFile(mPlugin, mPlugin, nullptr, plugfw::TextBuffer(path.c_str()), false);
}

TEST_F(PresetRecords, AFileThatFailsGivesDefaultsAndAnEmptyName) {
  const std::string path = mHome.DataFolder() + kSep + "foreign.tps";
  // Well-formed XML, but with another plug-in's name; its Gain of 3 must not show up in the
  // record.
  ASSERT_TRUE(WriteFile(path,
                        "<?xml version=\"1.0\" ?><PresetXMLTree><PluginVendor>Drovenic"
                        "</PluginVendor><PluginName>Other</PluginName><PluginVersion/>"
                        "<Preset name=\"X\"><Parameter><Param name=\"Gain\" val=\"3\"/>"
                        "</Parameter></Preset></PresetXMLTree>"));
  // Two kinds of failure with the same result: a file that is there but foreign, and a path where
  // nothing was written.
  for (const std::string& file : {path, mHome.DataFolder() + kSep + "missing.tps"}) {
    plugfw::Preset record;
    LoadPresetRecordFromFile(mPlugin, mPlugin, &record, plugfw::TextBuffer(file.c_str()), false);
    EXPECT_TRUE(record.initialized);
    EXPECT_STREQ(record.name, "");
    EXPECT_EQ(ValuesOf(record), Defaults());
  }
}

TEST_F(PresetRecords, CopyingIntoASlot) {
  plugfw::Preset record;
  const plugfw::PresetParamValue pairs[] = {{kMix, 40.0}};
  FillPresetRecord(mPlugin, record, std::string(400, 'r').c_str(), 1, pairs);
  EXPECT_TRUE(CopyPresetToSlot(mPlugin, record, 0));
  EXPECT_EQ(BytesOf(mPlugin.GetPreset(0)->state), BytesOf(record.state));
  // The 400 letters arrive as 255.
  EXPECT_EQ(std::string(mPlugin.GetPresetName(0)), std::string(255, 'r'));
  // Index 0 is the only valid slot, so the indexes on both sides of it are refused.
  EXPECT_FALSE(CopyPresetToSlot(mPlugin, record, 1));
  EXPECT_FALSE(CopyPresetToSlot(mPlugin, record, -1));
  ASSERT_TRUE(mPlugin.RestorePreset(0));
  EXPECT_EQ(mPlugin.GetParam(kMix)->Value(), 40.0);
}

TEST_F(PresetRecords, FindFreePresetAndMakeInitPreset) {
  PresetStore store;
  EXPECT_EQ(FindFreePreset(store.factoryPresets), nullptr);
  store.factoryListOn = true;
  EXPECT_TRUE(MakeInitPreset(mPlugin, store));
  // The list is no longer empty, but its Init preset is in use, so there is still no free one.
  EXPECT_EQ(FindFreePreset(store.factoryPresets), nullptr);
  // A newly constructed Preset counts as free and carries the name "empty" until it is filled.
  plugfw::Preset* free = new plugfw::Preset();
  store.factoryPresets.Add(free);
  EXPECT_EQ(FindFreePreset(store.factoryPresets), free);
  EXPECT_STREQ(free->name, "empty");
}

}  // namespace
}  // namespace state_test
