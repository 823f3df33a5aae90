// Loading program and bank files: round trips, what the readers accept as written, and
// bad files refused with every parameter, preset and the current preset index as before.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "program_files_support.h"

namespace plugfw_test {
namespace {

using Mutation = std::function<void(Bytes&)>;

// One way to spoil a file: mutate edits a fresh copy of a good file, and what names the case in a
// failed check.
struct BadFile {
  const char* what;
  Mutation mutate;
};

// Sets the chunk length field at lengthPos (and the byte size of the header) to fit the
// file as it now is.
void FixChunkLength(Bytes& file, size_t lengthPos) {
  // The length counts the bytes after its own four. A program grown from 92 to 100 bytes, with the
  // field at 56, gets 100 - 56 - 4 = 40. With matching lengths, a refusal has to come from the
  // chunk's contents and not from the length check.
  PutBigEndian(file, lengthPos, static_cast<uint32_t>(file.size() - lengthPos - 4));
  PutBigEndian(file, 4, static_cast<uint32_t>(file.size()));
}

// Runs the loaders against files built in memory. The tests rely on the fixture's starting state:
// preset 0 "Warm" storing 10, 20, 30, preset 1 "Cold" storing -40, -50, -60, preset 0 current, and
// live values 1, 2, 3 that are not stored in it.
class ProgramFileLoadTest : public ProgramFileTest {
 protected:
  // The flag decides which form the plug-in saves and whether it takes the chunk forms when
  // loading.
  explicit ProgramFileLoadTest(bool doesChunks = true) : ProgramFileTest(doesChunks) {}

  // Writes the bytes to a file in the test's folder, runs the bank or program loader on it and
  // returns that loader's result. Repeated calls overwrite the same file.
  bool Load(const Bytes& file, bool bank) {
    const std::string path = PathOf(bank ? "in.fxb" : "in.fxp");
    WriteBytes(path, file);
    return bank ? plugin.LoadBankFromFXB(path.c_str()) : plugin.LoadProgramFromFXP(path.c_str());
  }

  // Each mutation of the file is refused and changes nothing.
  void ExpectRefused(const Bytes& good, bool bank, const std::vector<BadFile>& badFiles) {
    for (const BadFile& bad : badFiles) {
      // Each case starts from the good bytes again, so mutations do not add up.
      Bytes file = good;
      bad.mutate(file);
      // Taken anew for each case, so a case that did change something is reported under its own
      // name and does not fail the ones after it.
      const PluginSnapshot before(plugin);
      EXPECT_FALSE(Load(file, bank)) << bad.what;
      EXPECT_TRUE(PluginSnapshot(plugin) == before) << bad.what;
      // The counter is not reset here, so a test must call this before any load that succeeds.
      EXPECT_EQ(plugin.allParamsNotifications, 0) << bad.what;
    }
  }

  // For values that went through a 32-bit normalized float. Over the range -100 to 100, a rounding
  // error of about 3e-8 in the float grows 200 times to about 6e-6, well inside the tolerance.
  void ExpectValuesNear(const std::vector<double>& expected) {
    const std::vector<double> values = plugin.Values();
    // Stops before the loop, which would index past the end of the shorter vector.
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-4) << i;
  }
};

// The same fixture with a plug-in that does not use chunks: it saves one float per parameter and
// refuses the chunk forms.
class ProgramFileValueFormLoadTest : public ProgramFileLoadTest {
 protected:
  ProgramFileValueFormLoadTest() : ProgramFileLoadTest(false) {}
};

// ---- Round trips ----

TEST_F(ProgramFileLoadTest, ChunkProgramRestoresTheStateIntoTheCurrentPreset) {
  const std::string path = PathOf("warm.fxp");
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  // Moves the live values away from the saved ones, so a load that did nothing would be noticed.
  plugin.SetValues({7, 8, 9});
  ASSERT_TRUE(plugin.LoadProgramFromFXP(path.c_str()));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  EXPECT_STREQ(plugin.GetPresetName(0), "Warm");
  // The load also writes the preset's slot: it stored 10, 20, 30 before and now holds the live
  // values that were saved.
  EXPECT_EQ(ChunkBytes(plugin.GetPreset(0)->state), NativeDoubles({1, 2, 3}));
  EXPECT_EQ(plugin.allParamsNotifications, 1);
}

TEST_F(ProgramFileValueFormLoadTest, ValueProgramAppliesEveryValueUnderTheFilesName) {
  // A normalized value v becomes -100 + 200 * v, so 0.25 gives -50, 0.5 gives 0 and 1.0 gives 100.
  // These floats are exact in binary, which lets the checks below compare for equality.
  ASSERT_TRUE(Load(ValueProgramFile({0.25f, 0.5f, 1.0f}, "Loaded"), false));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{-50, 0, 100}));
  EXPECT_STREQ(plugin.GetPresetName(0), "Loaded");
  EXPECT_EQ(ChunkBytes(plugin.GetPreset(0)->state), NativeDoubles({-50, 0, 100}));
  // A program file touches the current preset only; its neighbour keeps its name.
  EXPECT_STREQ(plugin.GetPresetName(1), "Cold");
  EXPECT_EQ(plugin.allParamsNotifications, 1);
}

TEST_F(ProgramFileLoadTest, ChunkBankRestoresEveryPresetAndTheCurrentOne) {
  const std::string path = PathOf("all.fxb");
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  const PluginSnapshot saved(plugin);
  // Both presets are overwritten and renamed, then preset 0 is made current again, so the load has
  // to bring back each slot and not just the current one.
  plugin.SetValues({5, 5, 5});
  plugin.ModifyCurrentPreset("Changed");
  plugin.RestorePreset(1);
  plugin.ModifyCurrentPreset("Other");
  plugin.RestorePreset(0);
  ASSERT_TRUE(plugin.LoadBankFromFXB(path.c_str()));
  const PluginSnapshot loaded(plugin);
  // Only the slots are compared, because the live values are expected to differ from those at the
  // time of saving.
  EXPECT_TRUE(loaded.slots == saved.slots);
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 0);
  // The live values were 1, 2, 3 when the bank was saved. A bank carries the stored presets, not
  // unsaved edits, so restoring preset 0 gives its stored 10, 20, 30.
  EXPECT_EQ(plugin.Values(), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(plugin.allParamsNotifications, 1);
}

TEST_F(ProgramFileValueFormLoadTest, ValueBankStoresEachProgramAndRestoresTheFilesCurrentOne) {
  // The last argument makes program 1 current in the file, while the plug-in starts at preset 0.
  // The index must therefore come from the file.
  ASSERT_TRUE(
      Load(ValueBankFile({{"One", {0.0f, 0.25f, 0.5f}}, {"Two", {1.0f, 0.75f, 0.5f}}}, 1), true));
  EXPECT_STREQ(plugin.GetPresetName(0), "One");
  EXPECT_STREQ(plugin.GetPresetName(1), "Two");
  EXPECT_EQ(ChunkBytes(plugin.GetPreset(0)->state), NativeDoubles({-100, -50, 0}));
  EXPECT_EQ(ChunkBytes(plugin.GetPreset(1)->state), NativeDoubles({100, 50, 0}));
  EXPECT_EQ(plugin.GetCurrentPresetIdx(), 1);
  // The live values are those of "Two": 1.0, 0.75 and 0.5 map to 100, 50 and 0.
  EXPECT_EQ(plugin.Values(), (std::vector<double>{100, 50, 0}));
  // Storing two programs and restoring one still counts as a single notification.
  EXPECT_EQ(plugin.allParamsNotifications, 1);
}

TEST_F(ProgramFileValueFormLoadTest, SavedValueBankReadsBack) {
  const std::string path = PathOf("all.fxb");
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  // Overwrites preset 0 after the save, so "Warm" and its values can only come back from the file.
  plugin.SetValues({0, 0, 0});
  plugin.ModifyCurrentPreset("Gone");
  ASSERT_TRUE(plugin.LoadBankFromFXB(path.c_str()));
  EXPECT_STREQ(plugin.GetPresetName(0), "Warm");
  EXPECT_STREQ(plugin.GetPresetName(1), "Cold");
  // 10 is saved as 0.55, which a float cannot hold exactly, so the values are compared with a
  // tolerance.
  ExpectValuesNear({10, 20, 30});
}

// ---- Accepted as the readers take them ----

TEST_F(ProgramFileLoadTest, ChunkWithoutThePrefixIsReadFromItsFirstByte) {
  // The chunk is just the 24 bytes of three doubles, without the 8 bytes that otherwise come
  // first. A reader that skipped 8 bytes regardless would find only two values.
  ASSERT_TRUE(Load(ChunkProgramFile(NativeDoubles({4, 5, 6}), "Bare"), false));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{4, 5, 6}));
  // The same holds for banks, where the presets start at the chunk's first byte.
  ASSERT_TRUE(Load(ChunkBankFile(PresetsChunk({{"A", {1, 1, 1}}, {"B", {2, 2, 2}}})), true));
  EXPECT_STREQ(plugin.GetPresetName(1), "B");
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 1, 1}));
}

TEST_F(ProgramFileLoadTest, BankReaderDoesNotCheckTheFormatVersion) {
  Bytes file = ChunkBankFile(WithChunkPrefix(PresetsChunk({{"A", {1, 1, 1}}, {"B", {2, 2, 2}}})));
  // Offset 12 holds the format version. Saved banks write 2 there, and a bank with 1 loads as
  // well, whereas a program file with an unexpected version is refused.
  PutBigEndian(file, 12, 1);
  EXPECT_TRUE(Load(file, true));
  EXPECT_STREQ(plugin.GetPresetName(0), "A");
}

TEST_F(ProgramFileLoadTest, ValueProgramIsTakenAlsoWhenChunksAreUsed) {
  // The forms are not symmetric: a plug-in that uses chunks takes a value program, but one without
  // chunks refuses a chunk program.
  ASSERT_TRUE(Load(ValueProgramFile({0.5f, 0.5f, 0.5f}, "Flat"), false));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 0, 0}));
}

TEST_F(ProgramFileLoadTest, EmptyNameKeepsThePresetsName) {
  // The values are taken from the file even though its name is empty; only the name stays as it
  // was.
  ASSERT_TRUE(Load(ChunkProgramFile(WithChunkPrefix(NativeDoubles({4, 5, 6})), ""), false));
  EXPECT_STREQ(plugin.GetPresetName(0), "Warm");
}

TEST_F(ProgramFileLoadTest, NameFillingAllItsBytesIsReadWhole) {
  // 28 characters fill the whole field and leave no terminating zero, so the reader must stop at
  // the field's end by itself. The writer stores at most 27, so such a name comes only from
  // elsewhere.
  const std::string name(28, 'n');
  ASSERT_TRUE(Load(ChunkProgramFile(WithChunkPrefix(NativeDoubles({4, 5, 6})), name), false));
  EXPECT_EQ(std::string(plugin.GetPresetName(0)), name);
}

TEST_F(ProgramFileValueFormLoadTest, BankWithoutProgramsOnlyRestoresItsCurrentOne) {
  // The count is read as a signed number: -3 is stored as 0xFFFFFFFD and must act like zero, not
  // like four billion records.
  for (const uint32_t count : {0u, static_cast<uint32_t>(-3)}) {
    Bytes file = BankHeaderBytes("FxBk", 0, count, 1);
    // The first pass leaves preset 1's values live. Setting others makes the second pass prove its
    // own restore.
    plugin.SetValues({1, 2, 3});
    // Each pass expects exactly one notification, so the count starts over.
    plugin.allParamsNotifications = 0;
    const PluginSnapshot before(plugin);
    ASSERT_TRUE(Load(file, true)) << count;
    // The slots are compared alone, since the current index and the live values do change.
    EXPECT_TRUE(PluginSnapshot(plugin).slots == before.slots);
    EXPECT_EQ(plugin.GetCurrentPresetIdx(), 1);
    EXPECT_EQ(plugin.Values(), (std::vector<double>{-40, -50, -60}));
    EXPECT_EQ(plugin.allParamsNotifications, 1);
  }
}

TEST_F(ProgramFileValueFormLoadTest, UninitializedCurrentPresetBecomesAUserPreset) {
  // The stored state is renamed by the restore that follows the load.
  PeripheryPlugin fresh(3, 1, false);
  const std::string path = PathOf("fresh.fxp");
  // The name "Named" reaches the slot, but the slot still counts as uninitialized. The restore
  // then turns it into a user preset and gives it a generated name.
  WriteBytes(path, ValueProgramFile({0.5f, 0.5f, 1.0f}, "Named"));
  ASSERT_TRUE(fresh.LoadProgramFromFXP(path.c_str()));
  EXPECT_STREQ(fresh.GetPresetName(0), "user preset 1");
  // The values survive that renaming: 0.5, 0.5 and 1.0 map to 0, 0 and 100.
  EXPECT_EQ(fresh.Values(), (std::vector<double>{0, 0, 100}));
}

// ---- Refused, nothing changed ----

TEST_F(ProgramFileLoadTest, BadChunkProgramsAreRefused) {
  const Bytes good = ChunkProgramFile(WithChunkPrefix(NativeDoubles({4, 5, 6})), "Good");
  // 60 header bytes, 8 of prefix and 24 of state. The offsets below depend on this layout: the
  // chunk length is at 56, the prefix at 60 and the three doubles at 68, 76 and 84.
  ASSERT_EQ(good.size(), 92u);
  // The right chunk length is 32, so 33 and 31 miss it by one on either side, and 0xFFFFFFF0 is
  // -16 when read as signed. A cut at 40 falls inside the name and one at 58 inside the length
  // field.
  ExpectRefused(good, false,
                {
                    {"wrong first tag", [](Bytes& f) { PutText(f, 0, "CcnX"); }},
                    {"other plug-in", [](Bytes& f) { PutBigEndian(f, 16, 0x51783733); }},
                    {"format version 2", [](Bytes& f) { PutBigEndian(f, 12, 2); }},
                    {"unknown form", [](Bytes& f) { PutText(f, 8, "FxXX"); }},
                    {"bank form", [](Bytes& f) { PutText(f, 8, "FBCh"); }},
                    {"empty", [](Bytes& f) { f.clear(); }},
                    {"header cut", [](Bytes& f) { f.resize(40); }},
                    {"no chunk length", [](Bytes& f) { f.resize(58); }},
                    {"chunk length past the end", [](Bytes& f) { PutBigEndian(f, 56, 33); }},
                    {"chunk length short of the end", [](Bytes& f) { PutBigEndian(f, 56, 31); }},
                    {"negative chunk length", [](Bytes& f) { PutBigEndian(f, 56, 0xFFFFFFF0u); }},
                    {"bytes after the chunk", [](Bytes& f) { f.push_back(0); }},
                    {"file cut inside the state", [](Bytes& f) { f.resize(f.size() - 4); }},
                    {"state one value short",
                     [](Bytes& f) {
                       // Drops the last double and leaves a chunk of 24 bytes whose length is
                       // right, so only the count of values is wrong.
                       f.resize(f.size() - 8);
                       FixChunkLength(f, 56);
                     }},
                    {"state one value long",
                     [](Bytes& f) {
                       // Eight zero bytes are one more valid double. All three parameters can be
                       // read, and the file is refused for what is left over.
                       f.insert(f.end(), 8, 0);
                       FixChunkLength(f, 56);
                     }},
                    {"state value not a number",
                     [](Bytes& f) {
                       const double nan = std::numeric_limits<double>::quiet_NaN();
                       // Byte 84 is where the third double starts. The state is in the machine's
                       // byte order, so the value is copied as it is, unlike the big-endian header
                       // fields.
                       std::memcpy(f.data() + 84, &nan, sizeof(nan));
                     }},
                    {"prefix without its version",
                     [](Bytes& f) {
                       // Keeps 4 bytes of chunk, half of the prefix, with the length corrected to
                       // 4.
                       f.resize(64);
                       FixChunkLength(f, 56);
                     }},
                });
}

TEST_F(ProgramFileValueFormLoadTest, BadValueProgramsAreRefused) {
  const Bytes good = ValueProgramFile({0.1f, 0.2f, 0.3f}, "Good");
  // 56 header bytes and three floats at 56, 60 and 64. This form has no chunk length, so the
  // file's size must follow from the parameter count alone.
  ASSERT_EQ(good.size(), 68u);
  // The count at 24 is tried one above and one below the plug-in's three parameters, and the size
  // one float short and one float long. The bad numbers sit in the second and third value, after
  // at least one good one.
  ExpectRefused(
      good, false,
      {
          {"wrong first tag", [](Bytes& f) { PutText(f, 0, "cCnK"); }},
          {"other plug-in", [](Bytes& f) { PutBigEndian(f, 16, 0); }},
          {"format version 2", [](Bytes& f) { PutBigEndian(f, 12, 2); }},
          {"chunk form without chunks", [](Bytes& f) { PutText(f, 8, "FPCh"); }},
          {"one parameter too many", [](Bytes& f) { PutBigEndian(f, 24, 4); }},
          {"one parameter too few", [](Bytes& f) { PutBigEndian(f, 24, 2); }},
          {"one value short", [](Bytes& f) { f.resize(64); }},
          {"header only", [](Bytes& f) { f.resize(56); }},
          {"bytes after the values", [](Bytes& f) { f.insert(f.end(), 4, 0); }},
          {"value not a number",
           [](Bytes& f) { PutBigEndianFloat(f, 60, std::numeric_limits<float>::quiet_NaN()); }},
          {"infinite value",
           [](Bytes& f) { PutBigEndianFloat(f, 64, std::numeric_limits<float>::infinity()); }},
      });
}

TEST_F(ProgramFileLoadTest, BadChunkBanksAreRefused) {
  // Names and values differ from the fixture's presets, so a partly applied bank shows up in the
  // snapshot.
  const Bytes presets = PresetsChunk({{"New A", {7, 7, 7}}, {"New B", {8, 8, 8}}});
  const Bytes good = ChunkBankFile(WithChunkPrefix(presets));
  // In a bank the chunk length is at 156. A cut at 100 falls inside the header and one at 158
  // inside the length field.
  ExpectRefused(good, true,
                {
                    {"wrong first tag", [](Bytes& f) { PutText(f, 0, "CCnK"); }},
                    {"other plug-in", [](Bytes& f) { PutBigEndian(f, 16, 1); }},
                    {"program form", [](Bytes& f) { PutText(f, 8, "FPCh"); }},
                    {"header cut", [](Bytes& f) { f.resize(100); }},
                    {"no chunk length", [](Bytes& f) { f.resize(158); }},
                    {"chunk length past the end",
                     [](Bytes& f) { PutBigEndian(f, 156, BigEndianAt(f, 156) + 1); }},
                    {"chunk length short of the end",
                     [](Bytes& f) { PutBigEndian(f, 156, BigEndianAt(f, 156) - 1); }},
                    {"bytes after the chunk", [](Bytes& f) { f.push_back(0); }},
                    // The first preset reads, the second does not: the first must not stay changed.
                    {"second preset's state cut",
                     [](Bytes& f) {
                       // The last 8 bytes are the second preset's last value; the length is then
                       // corrected so that the first preset still reads in full.
                       f.resize(f.size() - 8);
                       FixChunkLength(f, 156);
                     }},
                    {"second preset missing",
                     [&](Bytes& f) {
                       // The chunk is well formed but holds one preset for a plug-in with two.
                       f = ChunkBankFile(WithChunkPrefix(PresetsChunk({{"New A", {7, 7, 7}}})));
                     }},
                    {"a third preset",
                     [&](Bytes& f) {
                       // The first two presets fill both slots correctly, so the refusal has to
                       // come from the data left after them.
                       f = ChunkBankFile(WithChunkPrefix(PresetsChunk(
                           {{"New A", {7, 7, 7}}, {"New B", {8, 8, 8}}, {"New C", {9, 9, 9}}})));
                     }},
                });
}

TEST_F(ProgramFileValueFormLoadTest, BadValueBanksAreRefused) {
  const std::vector<NamedFloats> programs = {{"New A", {0.1f, 0.1f, 0.1f}},
                                             {"New B", {0.9f, 0.9f, 0.9f}}};
  const Bytes good = ValueBankFile(programs);
  ASSERT_EQ(good.size(), 156u + 2u * 68u);
  // Byte 224, where the second program record starts; its fields have the same offsets as in a
  // program file of its own.
  const size_t second = 156 + 68;
  // A count of 3 would need 156 + 3 * 68 = 360 bytes but the file has 292, and a count of 1 leaves
  // 68 over. The cases at the second record come after a good first one, whose program must not
  // stay stored.
  ExpectRefused(
      good, true,
      {
          {"wrong first tag", [](Bytes& f) { PutText(f, 0, "Ccnk"); }},
          {"other plug-in", [](Bytes& f) { PutBigEndian(f, 16, 0x51783732u ^ 1u); }},
          {"unknown form", [](Bytes& f) { PutText(f, 8, "FxCk"); }},
          {"chunk form without chunks", [](Bytes& f) { PutText(f, 8, "FBCh"); }},
          {"header cut", [](Bytes& f) { f.resize(155); }},
          {"more programs than records", [](Bytes& f) { PutBigEndian(f, 24, 3); }},
          {"fewer programs than records", [](Bytes& f) { PutBigEndian(f, 24, 1); }},
          {"second record's first tag", [&](Bytes& f) { PutText(f, second, "XcnK"); }},
          {"second record's form", [&](Bytes& f) { PutText(f, second + 8, "FPCh"); }},
          {"second record's version", [&](Bytes& f) { PutBigEndian(f, second + 12, 2); }},
          {"second record's parameter count", [&](Bytes& f) { PutBigEndian(f, second + 24, 4); }},
          {"second record's value not a number",
           [&](Bytes& f) {
             PutBigEndianFloat(f, second + 60, std::numeric_limits<float>::quiet_NaN());
           }},
          {"second record cut", [](Bytes& f) { f.resize(f.size() - 4); }},
          {"bytes after the records", [](Bytes& f) { f.push_back(0); }},
      });
}

TEST_F(ProgramFileValueFormLoadTest, BankWithMoreProgramsThanPresetsIsRefused) {
  // The count and the size agree here, unlike in the mutated banks above; the file is refused only
  // because the plug-in has two presets.
  const Bytes file = ValueBankFile({{"New A", {0.1f, 0.1f, 0.1f}},
                                    {"New B", {0.2f, 0.2f, 0.2f}},
                                    {"Extra", {0.3f, 0.3f, 0.3f}}});
  const PluginSnapshot before(plugin);
  EXPECT_FALSE(Load(file, true));
  EXPECT_TRUE(PluginSnapshot(plugin) == before);
  EXPECT_STREQ(plugin.GetPresetName(0), "Warm");
  EXPECT_EQ(plugin.allParamsNotifications, 0);
}

TEST_F(ProgramFileValueFormLoadTest, BankWhoseLastPresetCannotBeRestoredChangesNothing) {
  // The third slot holds a state that does not read back, so the load cannot make it
  // current to store the third program: the first two must not stay stored, and the
  // first slot must be current again.
  PeripheryPlugin broken(3, 3, false);
  // Restoring an uninitialized slot makes it a user preset from the live values. Slot 1 thus takes
  // 4, 5, 6 as "user preset 1", then slot 0 takes 1, 2, 3 as "user preset 2".
  broken.SetValues({4, 5, 6});
  broken.RestorePreset(1);
  broken.SetValues({1, 2, 3});
  broken.RestorePreset(0);
  plugfw::StateChunk shortState;
  // One double where three parameters need three. Making the preset accepts this; only restoring
  // it fails.
  shortState.Put(1.0);
  ASSERT_TRUE(broken.MakePresetFromChunk("Broken", shortState));
  const std::string path = PathOf("three.fxb");
  // The file itself is valid for three presets, so the failure comes from the plug-in's own third
  // slot in the middle of the load.
  WriteBytes(path, ValueBankFile({{"New A", {0.1f, 0.1f, 0.1f}},
                                  {"New B", {0.2f, 0.2f, 0.2f}},
                                  {"New C", {0.3f, 0.3f, 0.3f}}}));
  const PluginSnapshot before(broken);
  EXPECT_FALSE(broken.LoadBankFromFXB(path.c_str()));
  EXPECT_TRUE(PluginSnapshot(broken) == before);
  EXPECT_EQ(broken.GetCurrentPresetIdx(), 0);
  EXPECT_STREQ(broken.GetPresetName(0), "user preset 2");
  EXPECT_STREQ(broken.GetPresetName(1), "user preset 1");
  EXPECT_EQ(broken.Values(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(broken.allParamsNotifications, 0);
}

// A plug-in whose state reader applies each value as it goes and gives up at a value
// that is not a number, leaving the earlier ones applied.
class EagerStatePlugin : public PeripheryPlugin {
 public:
  EagerStatePlugin() : PeripheryPlugin(3, 1, true) {}

  // Returns the position after the last value, or -1 on failure. A state of 7, 8, NaN sets the
  // first two parameters and then gives up, so the caller is left with 7, 8 and the old third
  // value.
  int UnserializeState(const plugfw::StateChunk& chunk, int startPos) override {
    int pos = startPos;
    for (int i = 0; i < NParams(); ++i) {
      double value = 0.0;
      pos = chunk.Get(&value, pos);
      // Checked before the value is set, so the bad value itself never reaches a parameter.
      if (pos < 0 || !std::isfinite(value)) return -1;
      GetParam(i)->Set(value);
    }
    return pos;
  }
};

TEST(ProgramFileLoad, StateThatFailsPartWayIsNotReportedAsLoadedAndIsUndone) {
  TempFolder folder;
  EagerStatePlugin plugin;
  plugin.SetValues({1, 2, 3});
  // Turns the only slot into a user preset holding 1, 2, 3, so the snapshot covers an initialized
  // preset.
  plugin.RestorePreset(0);
  const std::string path = folder.Path() + "/eager.fxp";
  WriteBytes(path,
             ChunkProgramFile(
                 WithChunkPrefix(NativeDoubles({7, 8, std::numeric_limits<double>::quiet_NaN()})),
                 "Eager"));
  const PluginSnapshot before(plugin);
  EXPECT_FALSE(plugin.LoadProgramFromFXP(path.c_str()));
  // The reader has already applied 7 and 8 when it fails, so this holds only if the loader puts
  // the old state back.
  EXPECT_TRUE(PluginSnapshot(plugin) == before);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(plugin.allParamsNotifications, 0);
}

TEST_F(ProgramFileLoadTest, FilesThatCannotBeReadAreRefused) {
  const PluginSnapshot before(plugin);
  const std::string missing = PathOf("missing.fxp");
  // The cast gives all the list's elements one type; a bare nullptr would keep the type of the
  // list from being deduced.
  for (const char* path :
       {static_cast<const char*>(nullptr), "", missing.c_str(), folder.Path().c_str()}) {
    EXPECT_FALSE(plugin.LoadProgramFromFXP(path));
    EXPECT_FALSE(plugin.LoadBankFromFXB(path));
  }
  EXPECT_TRUE(PluginSnapshot(plugin) == before);
  EXPECT_EQ(plugin.allParamsNotifications, 0);
}

TEST_F(ProgramFileLoadTest, OversizedFilesAreRefusedBeforeTheyAreRead) {
  // A sparse file that starts like a valid program but runs past 256 MB.
  const std::string path = PathOf("huge.fxp");
  WriteBytes(path, ChunkProgramFile(WithChunkPrefix(NativeDoubles({4, 5, 6})), "Huge"));
  std::error_code error;
  // One byte past 256 * 1024 * 1024. The error code overload does not throw, so a file system that
  // cannot do this leads to a skip.
  std::filesystem::resize_file(path, 256ull * 1024 * 1024 + 1, error);
  if (error) GTEST_SKIP() << "cannot make a large sparse file";
  const PluginSnapshot before(plugin);
  EXPECT_FALSE(plugin.LoadProgramFromFXP(path.c_str()));
  EXPECT_FALSE(plugin.LoadBankFromFXB(path.c_str()));
  EXPECT_TRUE(PluginSnapshot(plugin) == before);
  // Removed at once, as some file systems may really allocate its full size.
  std::filesystem::remove(path, error);
}

}  // namespace
}  // namespace plugfw_test
