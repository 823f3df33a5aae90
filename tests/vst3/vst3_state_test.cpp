// The component state stream: round trips, streams in pieces, and streams that must be
// refused without changing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "hosts/cli/ReadStateFile.h"
#include "tests/support/state_texts.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::ParamValues;
using vst3_test::PluginOptions;
using vst3_test::Session;
using vst3_test::TestParamChanges;
using vst3_test::TestStream;

constexpr ParamID kBypassId = 0x10000;
constexpr size_t kOuterSizeOffset = 4;
constexpr size_t kOuterVersionOffset = 8;

void SetDistinctValues(vst3_test::Vst3TestPlugin& plugin, double shift) {
  plugin.GetParam(0)->Set(1.234567891 + shift);
  plugin.GetParam(1)->Set(3);
  plugin.GetParam(2)->Set(0);
  plugin.GetParam(3)->Set(4321.125 + shift);
  plugin.GetParam(4)->Set(7);
  plugin.GetParam(6)->Set(-5.5);
  for (int i = 7; i < vst3_test::Vst3TestPlugin::kNumParams; ++i) {
    plugin.GetParam(i)->Set(0.1 * i + shift / 10.0 + 1.0 / 3.0 - 0.3);
  }
}

// A saved state of an instance with distinct values, bypassed or not.
std::vector<uint8_t> SavedState(bool bypassed) {
  Session session;
  session.Start();
  SetDistinctValues(session.plugin(), 0.0);
  if (bypassed) {
    TestParamChanges changes;
    changes.Add(kBypassId, 0, 1.0);
    vst3_test::AudioBlock block(2, 16);
    session.Process(block, 16, false, &changes);
  }
  return session.SaveState();
}

int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t position) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + position, sizeof(value));
  return value;
}

void WriteInt32(std::vector<uint8_t>& bytes, size_t position, int32_t value) {
  std::memcpy(bytes.data() + position, &value, sizeof(value));
}

TEST(Vst3StateTest, RoundTripRestoresEveryValueAndTheBypassParameter) {
  Session source;
  source.Start();
  SetDistinctValues(source.plugin(), 0.0);
  TestParamChanges changes;
  changes.Add(kBypassId, 0, 1.0);
  vst3_test::AudioBlock block(2, 16);
  source.Process(block, 16, false, &changes);
  const std::vector<uint8_t> saved = source.SaveState();
  ASSERT_GT(saved.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()), (std::vector<uint8_t>{1, 0, 0, 0}));

  Session target;
  target.Start();
  // The host's loop has run the idle work once: it is the one that serves it from now on.
  ASSERT_TRUE(vst3_test::RunIdleUntil([&] { return target.plugin().idleCallsOnHomeThread.load() > 0; }));
  target.handler.calls.clear();
  TestStream stream(saved);
  ASSERT_EQ(target.LoadState(stream), kResultOk);
  EXPECT_EQ(ParamValues(target.plugin()), ParamValues(source.plugin()));
  for (int i = 0; i < vst3_test::Vst3TestPlugin::kNumParams; ++i) {
    const plugfw::IParam& param = *target.plugin().GetParam(i);
    EXPECT_EQ(target.controller()->getParamNormalized(static_cast<ParamID>(i)),
              param.ToNormalized(param.Value()))
        << i;
  }
  EXPECT_EQ(target.controller()->getParamNormalized(kBypassId), 1.0);
  EXPECT_FALSE(target.plugin().GetBypassed());
  // The host hears the values inside its restore call, and nothing of them afterwards.
  EXPECT_EQ(target.handler.Count("perform"), vst3_test::Vst3TestPlugin::kNumParams);
  vst3_test::RunIdleUntil([] { return false; });
  EXPECT_EQ(target.handler.Count("perform"), vst3_test::Vst3TestPlugin::kNumParams);
  EXPECT_EQ(target.plugin().stateRestores, 1);
  EXPECT_EQ(stream.position, static_cast<int64>(saved.size()));

  // Saved again, the restored instance gives the same bytes apart from the bypass flag.
  std::vector<uint8_t> again = target.SaveState();
  ASSERT_EQ(again.size(), saved.size());
  EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end() - 4),
            std::vector<uint8_t>(saved.begin(), saved.end() - 4));
}

TEST(Vst3StateTest, UnbypassedStateEndsWithAZeroFlag) {
  const std::vector<uint8_t> saved = SavedState(false);
  ASSERT_GT(saved.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "RIFF");
}

TEST(Vst3StateTest, StreamsDeliveringSmallPiecesAreReadCompletely) {
  const std::vector<uint8_t> saved = SavedState(true);
  for (const int32 piece : {1, 7, 127, 128, 129}) {
    Session target;
    target.Start();
    TestStream stream(saved);
    stream.readPiece = piece;
    ASSERT_EQ(target.LoadState(stream), kResultOk) << piece;
    EXPECT_DOUBLE_EQ(target.plugin().GetParam(0)->Value(), 1.234567891);
    EXPECT_EQ(target.controller()->getParamNormalized(kBypassId), 1.0);
  }
}

TEST(Vst3StateTest, StateAtTheStreamsPositionIsReadAndTheStreamLeftAfterIt) {
  const std::vector<uint8_t> saved = SavedState(false);
  std::vector<uint8_t> bytes = {'j', 'u', 'n', 'k', '!'};
  bytes.insert(bytes.end(), saved.begin(), saved.end());
  bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});
  Session target;
  target.Start();
  TestStream stream(bytes);
  stream.position = 5;
  ASSERT_EQ(target.LoadState(stream), kResultOk);
  EXPECT_DOUBLE_EQ(target.plugin().GetParam(0)->Value(), 1.234567891);
  EXPECT_EQ(stream.position, static_cast<int64>(5 + saved.size()));
}

// A stream of the block around `text`, followed by the flag 1.
std::vector<uint8_t> StreamAround(const std::string& text) {
  std::vector<uint8_t> bytes = refused_records::BlockAround(text);
  bytes.insert(bytes.end(), {1, 0, 0, 0});
  return bytes;
}

TEST(Vst3StateTest, BadStreamsAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = SavedState(true);
  const size_t size = good.size();
  const std::string text = state_texts::TextOf(good);
  ASSERT_FALSE(text.empty());
  using Edit = std::function<std::vector<uint8_t>()>;
  const struct {
    const char* name;
    Edit bytes;
  } cases[] = {
      {"empty", [] { return std::vector<uint8_t>(); }},
      {"foreign", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0}; }},
      {"flag missing", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 4); }},
      {"flag cut", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 2); }},
      {"chunk cut", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + size / 2); }},
      {"shifted by junk",
       [&] {
         std::vector<uint8_t> bytes = {1, 2, 3};
         bytes.insert(bytes.end(), good.begin(), good.end());
         return bytes;
       }},
      {"flag not 0 or 1",
       [&] {
         std::vector<uint8_t> bytes = good;
         WriteInt32(bytes, size - 4, 2);
         return bytes;
       }},
      {"flag reads RIFF",
       [&] {
         std::vector<uint8_t> bytes = good;
         std::memcpy(bytes.data() + size - 4, "RIFF", 4);
         return bytes;
       }},
      {"unknown block version",
       [&] {
         std::vector<uint8_t> bytes = good;
         WriteInt32(bytes, kOuterVersionOffset, 2);
         return bytes;
       }},
      {"outer size too large",
       [&] {
         std::vector<uint8_t> bytes = good;
         WriteInt32(bytes, kOuterSizeOffset, ReadInt32(bytes, kOuterSizeOffset) + 2);
         return bytes;
       }},
      {"outer size too small",
       [&] {
         std::vector<uint8_t> bytes = good;
         WriteInt32(bytes, kOuterSizeOffset, ReadInt32(bytes, kOuterSizeOffset) - 2);
         return bytes;
       }},
      // The costliest texts each bound of the reader refuses.
      {"comments past the markup count",
       [&] { return StreamAround(state_texts::FilledWith(text, "<!---->", state_texts::kMaxText)); }},
      {"declarations past the markup count",
       [&] { return StreamAround(state_texts::FilledWith(text, "<?x?>", state_texts::kMaxText)); }},
      {"long attribute names past the text limit",
       [&] {
         return StreamAround(state_texts::WithMarkupBeforePreset(text, state_texts::LongAttributeNames(1000, 300)));
       }},
      {"a text past its limit",
       [&] { return StreamAround(state_texts::PaddedTo(text, state_texts::kMaxText + 1)); }},
  };
  for (const auto& c : cases) {
    Session target;
    target.Start();
    SetDistinctValues(target.plugin(), 0.5);
    target.controller()->setParamNormalized(3, 0.125);
    const std::vector<double> before = ParamValues(target.plugin());
    const double exportedBefore = target.controller()->getParamNormalized(3);
    target.handler.calls.clear();
    target.plugin().changes.clear();

    TestStream stream(c.bytes());
    EXPECT_EQ(target.LoadState(stream), kResultFalse) << c.name;
    EXPECT_EQ(ParamValues(target.plugin()), before) << c.name;
    EXPECT_EQ(target.controller()->getParamNormalized(3), exportedBefore) << c.name;
    EXPECT_EQ(target.controller()->getParamNormalized(kBypassId), 0.0) << c.name;
    EXPECT_EQ(target.handler.Count("perform"), 0) << c.name;
    EXPECT_EQ(target.plugin().stateRestores, 0) << c.name;
  }
}

// The host tools read a state file up to the largest stream the plug-in takes.
static_assert(hostcli::kMaxStateFileBytes == plugfw::IPluginVST3::kMaxStateSize);

TEST(Vst3StateTest, StreamsLargerThanTheLimitAreRefused) {
  std::vector<uint8_t> bytes = SavedState(false);
  bytes.resize(static_cast<size_t>(plugfw::IPluginVST3::kMaxStateSize) + 1, 0);
  Session target;
  target.Start();
  const std::vector<double> before = ParamValues(target.plugin());
  TestStream stream(std::move(bytes));
  EXPECT_EQ(target.LoadState(stream), kResultFalse);
  EXPECT_EQ(ParamValues(target.plugin()), before);
}

// The limit is the stream's: a state followed by anything up to it is read.
TEST(Vst3StateTest, AStreamOfExactlyTheLimitIsRead) {
  std::vector<uint8_t> bytes = SavedState(false);
  bytes.resize(static_cast<size_t>(plugfw::IPluginVST3::kMaxStateSize), 0);
  Session target;
  target.Start();
  TestStream stream(std::move(bytes));
  EXPECT_EQ(target.LoadState(stream), kResultOk);
  EXPECT_DOUBLE_EQ(target.plugin().GetParam(0)->Value(), 1.234567891);
}

// A state whose preset name the parser takes though it is not UTF-8 (unquoted, ending in the
// lead byte of a character) loads with the name made valid; the state saved after it loads
// into another instance and saves there to the same bytes.
TEST(Vst3StateTest, AStateWhoseNameIsNotUtf8LoadsAndItsSaveLoadsBack) {
  const std::vector<uint8_t> good = SavedState(true);
  for (const char* attributes : {"name=Ab\xC3", "name=\"Ab\xFF\"", "name=\"Ab&#xD800;\""}) {
    SCOPED_TRACE(attributes);
    Session first;
    first.Start();
    TestStream stream(StreamAround(state_texts::WithPresetAttributes(state_texts::TextOf(good), attributes)));
    ASSERT_EQ(first.LoadState(stream), kResultOk);
    EXPECT_DOUBLE_EQ(first.plugin().GetParam(0)->Value(), 1.234567891);
    EXPECT_EQ(first.controller()->getParamNormalized(kBypassId), 1.0);
    const std::vector<uint8_t> saved = first.SaveState();
    EXPECT_NE(state_texts::TextOf(saved).find("name=\"Ab\xEF\xBF\xBD"), std::string::npos);

    Session second;
    second.Start();
    TestStream again(saved);
    ASSERT_EQ(second.LoadState(again), kResultOk);
    EXPECT_EQ(ParamValues(second.plugin()), ParamValues(first.plugin()));
    EXPECT_EQ(second.SaveState(), saved);
  }
}

TEST(Vst3StateTest, ReadErrorsEndTheStreamExceptForWaveLab) {
  const std::vector<uint8_t> saved = SavedState(false);
  const struct {
    const char* host;
    tresult result;
  } cases[] = {{"Test Host", kResultFalse}, {"WaveLab 11", kResultOk},
               {"WaveLab Elements 11", kResultOk}};
  for (const auto& c : cases) {
    Session target(PluginOptions(), c.host);
    target.Start();
    const std::vector<double> before = ParamValues(target.plugin());
    TestStream stream(saved);
    stream.readPiece = 64;
    stream.readErrorsFrom = 64;
    EXPECT_EQ(target.LoadState(stream), c.result) << c.host;
    if (c.result == kResultOk) {
      EXPECT_DOUBLE_EQ(target.plugin().GetParam(0)->Value(), 1.234567891) << c.host;
    } else {
      EXPECT_EQ(ParamValues(target.plugin()), before) << c.host;
    }
  }
}

TEST(Vst3StateTest, FailedWritesAnswerFalse) {
  // Instances at their defaults save states of one size.
  const int64 size = static_cast<int64>(Session().SaveState().size());
  ASSERT_GT(size, 10);
  for (const int64 limit : {int64(0), int64(10), size - 4, size - 1}) {
    Session session;
    session.Start();
    TestStream stream;
    stream.writeLimit = limit;
    EXPECT_EQ(session.component()->getState(&stream), kResultFalse) << limit;
  }
  Session session;
  EXPECT_EQ(session.component()->getState(nullptr), kResultFalse);
  EXPECT_EQ(session.component()->setState(nullptr), kResultFalse);
}

TEST(Vst3StateTest, ControllerStateCallsAcceptAndDoNothing) {
  Session session;
  session.Start();
  const std::vector<double> before = ParamValues(session.plugin());
  TestStream stream(SavedState(true));
  EXPECT_EQ(session.controller()->setComponentState(&stream), kResultOk);
  EXPECT_EQ(session.controller()->setState(&stream), kResultOk);
  EXPECT_EQ(stream.position, 0);
  EXPECT_EQ(ParamValues(session.plugin()), before);
  TestStream out;
  EXPECT_EQ(session.controller()->getState(&out), kResultOk);
  EXPECT_TRUE(out.data.empty());
}

// No stream is no state: the controller's calls refuse it rather than report success.
TEST(Vst3StateTest, ControllerStateCallsRefuseANullStream) {
  Session session;
  session.Start();
  const std::vector<double> before = ParamValues(session.plugin());
  EXPECT_EQ(session.controller()->setComponentState(nullptr), kInvalidArgument);
  EXPECT_EQ(session.controller()->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(session.controller()->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(ParamValues(session.plugin()), before);
}

TEST(Vst3StateTest, StateRestoresBeforeInitializeWithoutExportedParameters) {
  const std::vector<uint8_t> saved = SavedState(true);
  Session target;
  TestStream stream(saved);
  ASSERT_EQ(target.LoadState(stream), kResultOk);
  EXPECT_DOUBLE_EQ(target.plugin().GetParam(0)->Value(), 1.234567891);
  EXPECT_EQ(target.plugin().stateRestores, 1);
}

}  // namespace
