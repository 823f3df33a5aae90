// Saving program and bank files: the bytes of both forms, names, and failed writes.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "program_files_support.h"

namespace plugfw_test {
namespace {

TEST_F(ProgramFileTest, ProgramInChunkFormIsTheHeaderAndTheStateChunk) {
  const std::string path = PathOf("warm.fxp");
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  EXPECT_EQ(file, ChunkProgramFile(WithChunkPrefix(NativeDoubles({1, 2, 3})), "Warm"));
  // The fields one by one: big-endian numbers, the prefix in the machine's order.
  ASSERT_EQ(file.size(), 60u + 8u + 24u);
  EXPECT_EQ(TextAt(file, 0, 4), "CcnK");
  EXPECT_EQ(BigEndianAt(file, 4), file.size());
  EXPECT_EQ(TextAt(file, 8, 4), "FPCh");
  EXPECT_EQ(BigEndianAt(file, 12), 1u);
  EXPECT_EQ(TextAt(file, 16, 4), "Qx72");
  EXPECT_EQ(BigEndianAt(file, 20), 2390u);
  EXPECT_EQ(BigEndianAt(file, 24), 3u);
  EXPECT_EQ(TextAt(file, 28, 28), std::string("Warm") + std::string(24, '\0'));
  EXPECT_EQ(BigEndianAt(file, 56), file.size() - 60);
  EXPECT_EQ(TextAt(file, 60, 8), std::string("tffp\0\0\x01\0", 8));
}

TEST_F(ProgramFileValueFormTest, ProgramInValueFormIsTheHeaderAndOneNormalizedFloatEach) {
  const std::string path = PathOf("warm.fxp");
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  EXPECT_EQ(file, ValueProgramFile({0.505f, 0.51f, 0.515f}, "Warm"));
  ASSERT_EQ(file.size(), 56u + 12u);
  EXPECT_EQ(BigEndianAt(file, 4), 0u);
  EXPECT_EQ(TextAt(file, 8, 4), "FxCk");
  EXPECT_EQ(BigEndianFloatAt(file, 56), 0.505f);
  EXPECT_EQ(BigEndianAt(file, 60), 0x3F028F5Cu);  // 0.51f
}

TEST_F(ProgramFileTest, NameFieldHoldsAtMost27BytesAndZeros) {
  struct Case {
    std::string name;
    std::string field;  // the 28 bytes written
  };
  const std::string x40(40, 'x');
  const std::string a26(26, 'a');
  const Case kCases[] = {
      {"Warm", std::string("Warm") + std::string(24, '\0')},
      {x40, std::string(27, 'x') + std::string(1, '\0')},
      // A two-byte character across byte 27 is left out whole.
      {a26 + "\xC3\xA9", a26 + std::string(2, '\0')},
      {std::string(27, 'y'), std::string(27, 'y') + std::string(1, '\0')},
  };
  const std::string path = PathOf("named.fxp");
  for (const Case& c : kCases) {
    plugin.ModifyCurrentPreset(c.name.c_str());
    ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
    EXPECT_EQ(TextAt(ReadBytes(path), 28, 28), c.field) << c.name;
  }
}

TEST(ProgramFileSave, WithoutACurrentPresetTheNameIsEmpty) {
  TempFolder folder;
  PeripheryPlugin plugin(2, 0, false);
  const std::string path = folder.Path() + "/bare.fxp";
  ASSERT_TRUE(plugin.SaveProgramAsFXP(path.c_str()));
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file.size(), 56u + 8u);
  EXPECT_EQ(TextAt(file, 28, 28), std::string(28, '\0'));
}

TEST_F(ProgramFileTest, BankInChunkFormIsTheHeaderAndThePresets) {
  const std::string path = PathOf("all.fxb");
  plugin.RestorePreset(1);
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  const Bytes file = ReadBytes(path);
  const Bytes presets = PresetsChunk({{"Warm", {10, 20, 30}}, {"Cold", {-40, -50, -60}}});
  EXPECT_EQ(file, ChunkBankFile(WithChunkPrefix(presets), 2, 1));
  EXPECT_EQ(BigEndianAt(file, 4), file.size());
  EXPECT_EQ(TextAt(file, 8, 4), "FBCh");
  EXPECT_EQ(BigEndianAt(file, 12), 2u);
  EXPECT_EQ(BigEndianAt(file, 24), 2u);
  EXPECT_EQ(BigEndianAt(file, 28), 1u);
  EXPECT_EQ(TextAt(file, 32, 124), std::string(124, '\0'));
  EXPECT_EQ(BigEndianAt(file, 156), file.size() - 160);
}

TEST_F(ProgramFileValueFormTest, BankInValueFormHasOneProgramRecordPerPreset) {
  const std::string path = PathOf("all.fxb");
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  const Bytes file = ReadBytes(path);
  EXPECT_EQ(file, ValueBankFile({{"Warm", {0.55f, 0.6f, 0.65f}}, {"Cold", {0.3f, 0.25f, 0.2f}}}));
  ASSERT_EQ(file.size(), 156u + 2u * 68u);
  EXPECT_EQ(BigEndianAt(file, 4), 0u);
  EXPECT_EQ(TextAt(file, 8, 4), "FxBk");
  EXPECT_EQ(TextAt(file, 156 + 68, 4), "CcnK");
  EXPECT_EQ(TextAt(file, 156 + 68 + 8, 4), "FxCk");
}

TEST(ProgramFileSave, BankRecordsReadMissingAndUnusableValuesAsZero) {
  TempFolder folder;
  PeripheryPlugin plugin(3, 2, false);
  plugfw::StateChunk oneValue;
  oneValue.Put(50.0);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Short", oneValue));
  plugfw::StateChunk notNumbers;
  notNumbers.Put(std::numeric_limits<double>::quiet_NaN());
  notNumbers.Put(std::numeric_limits<double>::infinity());
  notNumbers.Put(-100.0);
  ASSERT_TRUE(plugin.MakePresetFromChunk("Odd", notNumbers));
  const std::string path = folder.Path() + "/odd.fxb";
  ASSERT_TRUE(plugin.SaveBankAsFXB(path.c_str()));
  EXPECT_EQ(ReadBytes(path),
            ValueBankFile({{"Short", {0.75f, 0.5f, 0.5f}}, {"Odd", {0.5f, 0.5f, 0.0f}}}));
}

TEST_F(ProgramFileTest, PathsThatCannotBeWrittenFailAndLeaveNoFile) {
  const std::string missing = PathOf("no/such/folder/x.fxp");
  for (const char* path :
       {static_cast<const char*>(nullptr), "", missing.c_str(), folder.Path().c_str()}) {
    const char* shown = path ? path : "(null)";
    EXPECT_FALSE(plugin.SaveProgramAsFXP(path)) << shown;
    EXPECT_FALSE(plugin.SaveBankAsFXB(path)) << shown;
  }
  EXPECT_FALSE(Exists(missing));
}

TEST_F(ProgramFileTest, WriteThatFailsOnAFullDeviceIsReported) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full (/dev/full)";
#endif
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(plugin.SaveProgramAsFXP("/dev/full"));
  EXPECT_FALSE(plugin.SaveBankAsFXB("/dev/full"));
}

#if defined(__linux__)
// Files may grow to `bytes` while the guard lives; larger writes fail instead of
// raising a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &mOld);
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    mActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return mActive; }

 private:
  rlimit mOld{};
  void (*mOldHandler)(int) = SIG_DFL;
  bool mActive = false;
};

TEST_F(ProgramFileTest, WriteThatFailsPartWayIsReportedAndLeavesNoNewFile) {
  const std::string program = PathOf("cut.fxp");
  const std::string bank = PathOf("cut.fxb");
  bool programSaved = true;
  bool bankSaved = true;
  {
    FileSizeLimit limit(40);
    if (!limit.Active()) GTEST_SKIP() << "the file size limit cannot be set";
    programSaved = plugin.SaveProgramAsFXP(program.c_str());
    bankSaved = plugin.SaveBankAsFXB(bank.c_str());
  }
  EXPECT_FALSE(programSaved);
  EXPECT_FALSE(bankSaved);
  EXPECT_FALSE(Exists(program));
  EXPECT_FALSE(Exists(bank));
}
#endif

}  // namespace
}  // namespace plugfw_test
