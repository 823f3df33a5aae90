// The plug-in object's life cycle, identity, host identification, channel context and
// latency reporting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vst3_test_host.h"
#include "vst3sdk_extras/GainReductionInfo.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::PluginOptions;
using vst3_test::Session;

// An object that offers no host interface at all.
class BareContext : public FUnknown {
 public:
  // Clearing the pointer before refusing follows the interface rule that a failed query leaves
  // null, so a caller that tests the pointer instead of the result is also right.
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  // References are not counted, because the object lives on the test's stack: release() must never
  // delete it, and the test has to keep it alive for as long as the plug-in may hold it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

// A second call without a terminate() in between must return before any bus or parameter is added.
// Otherwise the counts would double, to 2 buses each way and 32 parameters. The 16 are the 15
// plug-in parameters and the bypass.
TEST(Vst3ObjectTest, SecondInitializeIsRefusedAndBuildsNothingTwice) {
  Session session;
  ASSERT_EQ(session.Initialize(), kResultOk);
  EXPECT_EQ(session.component()->initialize(&session.host), kResultFalse);
  EXPECT_EQ(session.component()->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(session.component()->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(session.controller()->getParameterCount(), 16);
}

// The 15 plug-in parameters react in index order, so a reaction may count on those with lower
// indexes having run. The bypass parameter, the sixteenth the host sees, causes no reaction here.
TEST(Vst3ObjectTest, InitializeRunsEveryParameterReactionOnceAsReset) {
  Session session;
  session.Initialize();
  const auto& changes = session.plugin().changes;
  ASSERT_EQ(changes.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(changes[static_cast<size_t>(i)].paramIdx, i);
    EXPECT_EQ(changes[static_cast<size_t>(i)].source, plugfw::kParamChangeReset);
  }
}

TEST(Vst3ObjectTest, SampleSizesOf32And64BitsAreTheOnlyOnes) {
  Session session;
  // kSample32 and kSample64 are 0 and 1, so 2 and -1 are the nearest values on either side of the
  // valid range.
  const struct {
    int32 size;
    tresult expected;
  } cases[] = {{kSample32, kResultTrue}, {kSample64, kResultTrue}, {2, kResultFalse},
               {-1, kResultFalse}};
  for (const auto& c : cases) {
    EXPECT_EQ(session.processor()->canProcessSampleSize(c.size), c.expected) << c.size;
  }
}

TEST(Vst3ObjectTest, UnusableSetUpsAreRefusedAndTheLastOneKept) {
  Session session;
  session.Initialize();
  ASSERT_EQ(session.Setup(48000.0, 256), kResultOk);
  // Taken after the good set-up, which resets the plug-in itself, so that the final comparison
  // counts just what the refused ones did.
  const int resets = session.plugin().resets;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each row spoils one value and keeps the others usable, so no refusal can hide behind another.
  // NaN needs its own row because every ordered comparison with it is false, and a plain "rate <=
  // 0" test would let it through.
  const struct {
    double rate;
    int32 block;
    int32 sampleSize;
  } cases[] = {{44100.0, 512, 2},  {0.0, 512, kSample32},    {-44100.0, 512, kSample32},
               {nan, 512, kSample32}, {inf, 512, kSample32}, {44100.0, 0, kSample32},
               {44100.0, -64, kSample64}};
  for (const auto& c : cases) {
    EXPECT_EQ(session.Setup(c.rate, c.block, c.sampleSize), kResultFalse)
        << c.rate << " " << c.block << " " << c.sampleSize;
    EXPECT_EQ(session.plugin().GetSampleRate(), 48000.0);
    EXPECT_EQ(session.plugin().GetBlockSize(), 256);
    // This is the SDK's own stored copy of the set-up. It must agree with the plug-in's values, so
    // a refusal may not leave the new set-up behind in the base class.
    EXPECT_EQ(session.plugin().getProcessSetup().maxSamplesPerBlock, 256);
  }
  EXPECT_EQ(session.plugin().resets, resets);
}

// Buffers for 2^31 - 1 frames cannot be had: the set-up is refused, the previous one stays
// and still processes.
TEST(Vst3ObjectTest, ASetUpWhoseBuffersCannotBeHadIsRefusedAndTheLastOneKept) {
  Session session;
  session.Initialize();
  ASSERT_EQ(session.Setup(48000.0, 256), kResultOk);
  const int resets = session.plugin().resets;
  // The second size is a more subtle case than the first: 400000000 frames fit an int32, but at 8
  // bytes a sample one channel takes 3200000000 bytes, more than a signed 32-bit byte count can
  // hold.
  for (int32 block : {std::numeric_limits<int32>::max(), 400000000}) {
    // The rate differs from the accepted one, so a set-up that is half applied before the buffers
    // fail would show in the sample rate.
    EXPECT_EQ(session.Setup(96000.0, block), kResultFalse) << block;
    EXPECT_EQ(session.plugin().GetSampleRate(), 48000.0);
    EXPECT_EQ(session.plugin().GetBlockSize(), 256);
    EXPECT_EQ(session.plugin().getProcessSetup().maxSamplesPerBlock, 256);
  }
  EXPECT_EQ(session.plugin().resets, resets);
}

TEST(Vst3ObjectTest, SetUpStoresRateBlockAndOfflineModeAndResets) {
  Session session;
  session.Initialize();
  ASSERT_EQ(session.Setup(96000.0, 1024, kSample64, kOffline), kResultOk);
  EXPECT_EQ(session.plugin().GetSampleRate(), 96000.0);
  EXPECT_EQ(session.plugin().GetBlockSize(), 1024);
  EXPECT_TRUE(session.plugin().GetRenderingOffline());
  // The count of exactly 1 also shows that Initialize() does not reset by itself. Each accepted
  // set-up adds one.
  EXPECT_EQ(session.plugin().resets, 1);
  // Going back to realtime checks that the offline flag follows each set-up and does not stick
  // once set.
  ASSERT_EQ(session.Setup(44100.0, 64, kSample32, kRealtime), kResultOk);
  EXPECT_FALSE(session.plugin().GetRenderingOffline());
  EXPECT_EQ(session.plugin().resets, 2);
}

TEST(Vst3ObjectTest, StoppingProcessingResetsAndActivationReachesThePlugin) {
  Session session;
  session.Initialize();
  // Starting must leave the reset count alone. The reset belongs to stopping, so that old signal
  // is gone before the next start.
  EXPECT_EQ(session.processor()->setProcessing(true), kResultOk);
  EXPECT_EQ(session.plugin().resets, 0);
  EXPECT_EQ(session.processor()->setProcessing(false), kResultOk);
  EXPECT_EQ(session.plugin().resets, 1);
  EXPECT_EQ(session.component()->setActive(true), kResultOk);
  EXPECT_EQ(session.plugin().activations, 1);
}

TEST(Vst3ObjectTest, HostIsIdentifiedByNameInAnyLetterCase) {
  // The second row has different letter case and a suffix, so the name is searched for a known
  // part and not compared whole. The last row is a host that gives a name nobody knows: its ID is
  // 0, yet the name is still stored.
  const struct {
    const char* name;
    plugfw::HostId id;
  } cases[] = {{"REAPER", 1}, {"Reaper x64", 1}, {"Ardour 8", 28}, {"Test Host", 0}};
  for (const auto& c : cases) {
    Session session(PluginOptions(), c.name);
    session.Initialize();
    EXPECT_EQ(session.plugin().GetHostId(), c.id) << c.name;
    EXPECT_STREQ(session.plugin().GetHostName(), c.name);
    // With a name from the host the plug-in is told twice, known host or not. Without the
    // application interface it is told once, as the next test shows.
    EXPECT_EQ(session.plugin().hostIdentifiedCalls, 2) << c.name;
  }
}

TEST(Vst3ObjectTest, HostWithoutApplicationInterfaceStaysUnidentified) {
  // Declared before the session so that it is destroyed after it. The plug-in may still hold the
  // pointer while the session is torn down.
  BareContext context;
  Session session;
  // The component is initialized directly, because the context has to be this bare object and not
  // the session's own host.
  ASSERT_EQ(session.component()->initialize(&context), kResultOk);
  EXPECT_EQ(session.plugin().GetHostId(), plugfw::kHostNotIdentified);
  EXPECT_EQ(session.plugin().hostIdentifiedCalls, 1);
}

TEST(Vst3ObjectTest, EveryFaceSharesOneObjectAndOneCount) {
  Session session;
  IComponent* component = session.component();
  const struct {
    // A reference, since TUID is an array type and one array cannot be initialized from another.
    const TUID& iid;
  } faces[] = {{IComponent::iid},           {IAudioProcessor::iid},
               {IEditController::iid},      {IEditController2::iid},
               {IUnitInfo::iid},            {Steinberg::Vst::IConnectionPoint::iid},
               {IMidiMapping::iid},         {ChannelContext::IInfoListener::iid},
               {Presonus::IGainReductionInfo::iid}, {Steinberg::IPluginBase::iid}};
  for (const auto& face : faces) {
    FUnknown* answer = nullptr;
    ASSERT_EQ(component->queryInterface(face.iid, reinterpret_cast<void**>(&answer)), kResultOk);
    ASSERT_NE(answer, nullptr);
    // A successful query adds a reference that the caller owes back. The answer 1 after the
    // release proves both that the query counted and that the count is the one held by the
    // session.
    EXPECT_EQ(answer->release(), 1u);
  }
  // The reference is taken through one interface and given back through another. The counts 2 and
  // then 1 are possible only if both share a single counter.
  EXPECT_EQ(component->addRef(), 2u);
  EXPECT_EQ(session.controller()->release(), 1u);
}

TEST(Vst3ObjectTest, ObjectKnowsItsClassNames) {
  Session session;
  vst3_test::Vst3TestPlugin& plugin = session.plugin();
  // With false as the second argument only the object's own class name is compared. With true the
  // question is passed up the chain of base classes, which is why the same base name is refused in
  // one call and accepted in the other.
  EXPECT_STREQ(plugin.isA(), "IPluginVST3");
  EXPECT_TRUE(plugin.isTypeOf("IPluginVST3", false));
  EXPECT_FALSE(plugin.isTypeOf("SingleComponentEffect", false));
  for (const char* base :
       {"SingleComponentEffect", "EditControllerEx1", "EditController", "ComponentBase",
        "FObject"}) {
    EXPECT_TRUE(plugin.isTypeOf(base, true)) << base;
  }
}

TEST(Vst3ObjectTest, GainReductionIsZeroWhileBypassed) {
  Session session;
  session.plugin().SetBypassed(true);
  // Bypassed audio is not reduced, so the host's meter must read exactly 0 instead of the
  // plug-in's own figure, which returns as soon as the bypass is off.
  EXPECT_EQ(session.plugin().getGainReductionValueInDb(), 0.0);
  session.plugin().SetBypassed(false);
  EXPECT_EQ(session.plugin().getGainReductionValueInDb(),
            vst3_test::Vst3TestPlugin::kGainReductionDb);
}

TEST(Vst3ObjectTest, ChannelContextFillsTheTrackQueries) {
  Session session;
  HostAttributeList list;
  // The sixth character lies outside ASCII. It checks the conversion from UTF-16 to UTF-8, where
  // 0x2713 becomes the three bytes E2 9C 93.
  const TChar name[] = {'B', 'a', 's', 's', ' ', 0x2713, 0};
  // The length counts characters without the terminating zero: five letters and spaces plus the
  // symbol.
  list.setInt(ChannelContext::kChannelNameLengthKey, 6);
  list.setString(ChannelContext::kChannelNameKey, name);
  // The colour is packed as alpha, red, green and blue from the top byte down. The alpha of 0x80
  // must not leak into red, and the unsigned literal keeps the widening to 64 bits from extending
  // the sign.
  list.setInt(ChannelContext::kChannelColorKey, static_cast<int64>(0x80112233u));
  list.setInt(ChannelContext::kChannelIndexKey, 7);
  list.setInt(ChannelContext::kChannelIndexNamespaceOrderKey, 2);
  list.setInt(ChannelContext::kChannelIndexNamespaceLengthKey, 3);
  list.setString(ChannelContext::kChannelIndexNamespaceKey, STR16("Bus"));
  EXPECT_EQ(session.plugin().setChannelContextInfos(&list), kResultOk);

  int red = 0, green = 0, blue = 0;
  session.plugin().GetTrackColor(red, green, blue);
  EXPECT_EQ(red, 0x11);
  EXPECT_EQ(green, 0x22);
  EXPECT_EQ(blue, 0x33);
  plugfw::TextBuffer text;
  session.plugin().GetTrackName(text);
  EXPECT_STREQ(text.Get(), "Bass \xE2\x9C\x93");
  // The same buffer is used again, so the query must replace its content and not append to it.
  session.plugin().GetTrackNamespace(text);
  EXPECT_STREQ(text.Get(), "Bus");
  EXPECT_EQ(session.plugin().GetTrackIndex(), 7);
  EXPECT_EQ(session.plugin().GetTrackNamespaceIndex(), 2);

  // A host may send just what has changed. A key missing from the list leaves the stored value
  // alone, so the name survives while the index goes from 7 to 9.
  HostAttributeList partial;
  partial.setInt(ChannelContext::kChannelIndexKey, 9);
  EXPECT_EQ(session.plugin().setChannelContextInfos(&partial), kResultOk);
  session.plugin().GetTrackName(text);
  EXPECT_STREQ(text.Get(), "Bass \xE2\x9C\x93");
  EXPECT_EQ(session.plugin().GetTrackIndex(), 9);

  EXPECT_EQ(session.plugin().setChannelContextInfos(nullptr), kResultFalse);
}

// Setting the latency calls no host (its caller may hold the block lock): a host told at once
// hears of it once the change is done and every lock left (TellHostAtOnce), once.
TEST(Vst3ObjectTest, LatencyChangeResizesTheBypassDelayAndTellsTheHostOnceItIsDone) {
  Session session;
  session.Initialize();
  session.plugin().SetLatency(96);
  EXPECT_EQ(session.processor()->getLatencySamples(), 96u);
  ASSERT_NE(session.plugin().GetLatencyDelayLine(), nullptr);
  // The delay line must be exactly as long as the reported latency, or bypassed audio would be out
  // of step with the delay the host compensates for.
  EXPECT_EQ(session.plugin().GetLatencyDelayLine()->GetLength(), 96);
  EXPECT_EQ(session.handler.Count("restart"), 0);
  session.plugin().TellHostAtOnce();
  ASSERT_EQ(session.handler.Count("restart"), 1);
  EXPECT_EQ(session.handler.calls.back().flags, kLatencyChanged);
  // The first call used up the pending notice, so a second one without a new change has nothing to
  // tell.
  session.plugin().TellHostAtOnce();
  EXPECT_EQ(session.handler.Count("restart"), 1);

  // A negative latency is ignored as a whole: the value of 96 stays, and no notice becomes
  // pending.
  session.plugin().SetLatency(-5);
  session.plugin().TellHostAtOnce();
  EXPECT_EQ(session.processor()->getLatencySamples(), 96u);
  EXPECT_EQ(session.handler.Count("restart"), 1);
}

TEST(Vst3ObjectTest, LatencyChangeWithoutHandlerOnlyUpdatesTheProcessor) {
  Session session;
  // Calling initialize on the component itself leaves the controller without a component handler,
  // so there is nobody to tell.
  session.component()->initialize(&session.host);
  session.plugin().SetLatency(32);
  EXPECT_EQ(session.processor()->getLatencySamples(), 32u);
  EXPECT_TRUE(session.handler.calls.empty());
}

TEST(Vst3ObjectTest, NoTail) {
  Session session;
  // Zero is the SDK's value for no tail. The answer does not depend on initialization, which this
  // test leaves out.
  EXPECT_EQ(session.processor()->getTailSamples(), 0u);
}

}  // namespace
