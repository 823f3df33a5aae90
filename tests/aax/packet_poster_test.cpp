// The packet dispatcher: packets shared between identifiers, dirty marking, filling and
// sending through the controller proxy to the test host, failed fills, value packets of
// each parameter type, and marking from several threads while the host posts.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_CBinaryDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CBinaryTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CPacketPoster.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VController.h"
#include "hosts/aax/RuntimeObjects.h"
#include "platform/win32/standin_test.h"

namespace {

using aaxhost::HostInstance;
using aaxhost::Offer;

// What every clone of one handler did, and what it answers.
struct HandlerLog {
  // One log is shared by a handler and its clones, so a test sees the fills whichever clone made
  // them. It has no lock, which requires that fills come from one thread at a time.
  std::vector<std::string> fills;
  AAX_Result answer = AAX_SUCCESS;
  // Four bytes long, which is the size that appears as the last argument in the expected host
  // calls.
  uint32_t value = 0x11223344;
};

class LoggingHandler : public AAX_IPacketHandler {
 public:
  explicit LoggingHandler(std::shared_ptr<HandlerLog> log) : mLog(std::move(log)) {}
  // The clone shares the log pointer rather than copying the log; otherwise fills made by a clone
  // would be lost to the test.
  AAX_IPacketHandler* Clone() const override { return new LoggingHandler(mLog); }
  AAX_Result Fill(const char* identifier, AAX_DataPacket& packet) const override {
    mLog->fills.push_back(identifier);
    // The packet is written before the answer is given, so a handler set to fail still leaves data
    // and a size behind. The failed-fill test thus shows that the result, not an empty packet,
    // stops the send.
    packet.mSize = sizeof(mLog->value);
    std::memcpy(packet.mData.data(), &mLog->value, sizeof(mLog->value));
    return mLog->answer;
  }

 private:
  std::shared_ptr<HandlerLog> mLog;
};

// The effect side the dispatcher asks for parameters.
class ParameterOwner : public AAX_IPacketOwner {
 public:
  AAX_Result FindParameter(const char* identifier, AAX_IParameter** parameter) const override {
    // A null identifier is looked up as the empty string. The output is written in either case and
    // is null when nothing is found; the map keeps ownership.
    const auto found = parameters.find(identifier ? identifier : "");
    *parameter = found == parameters.end() ? nullptr : found->second.get();
    return *parameter ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
  }
  std::map<std::string, std::unique_ptr<AAX_IParameter>> parameters;
};

class PacketPoster : public ::testing::Test {
 protected:
  // Runs after the test body's locals are gone, so references held by a controller or poster have
  // to be released by then.
  void TearDown() override { EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{}); }

  IACFUnknown* HostObject() { return static_cast<IACFUnknown*>(host.FaceFor(aaxhost::ids::IID_Unknown)); }
  // The packet calls that reached the host, as text.
  std::vector<std::string> Sent() const { return world.transcript.LinesOf("Ctl1"); }

  aaxhost::HostWorld world;
  // Made from world, and therefore declared after it; members are initialised in declaration
  // order.
  HostInstance& host = world.Make<HostInstance>(Offer::kEvery);
  std::shared_ptr<HandlerLog> log = std::make_shared<HandlerLog>();
};

TEST_F(PacketPoster, NothingRegisteredMeansNothingToDo) {
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  EXPECT_EQ(poster.SetDirty("1", true), AAX_SUCCESS);
  // Marking an identifier that was never registered is no error, and posting with no packets
  // answers success.
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

// Both identifiers name field 7, so they share one packet: one fill and one send per post, and a
// mark through either name counts for both.
TEST_F(PacketPoster, APacketSharedByTwoIdentifiersGoesOutOncePerPost) {
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  poster.RegisterPacket("b", 7, LoggingHandler(log));
  poster.RegisterPacket("a", 7, LoggingHandler(log));
  // New packets are dirty: the first post sends, filled for the first identifier in order.
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(log->fills, std::vector<std::string>{"a"});
  EXPECT_EQ(Sent(), std::vector<std::string>{"Ctl1.12(7,ptr,4)"});
  uint32_t sent = 0;
  // Reads back the bytes the host received, to show that the handler's data arrived unchanged.
  std::memcpy(&sent, host.controller1->packets.back().data(), sizeof(sent));
  EXPECT_EQ(sent, 0x11223344u);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);  // clean now
  EXPECT_EQ(Sent().size(), 1u);

  // Marked through "b" but filled for "a" again: the identifier passed to the handler is the first
  // in order, not the one that was marked.
  poster.SetDirty("b", true);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(log->fills, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(Sent().size(), 2u);

  poster.SetDirty("a", true);
  // Clearing through the same name undoes the mark, and the unknown name adds none, so the next
  // post has nothing to send.
  poster.SetDirty("a", false);
  poster.SetDirty("unknown", true);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(PacketPoster, PacketsGoOutInTheByteOrderOfTheirIdentifiers) {
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  poster.RegisterPacket("a", 1, LoggingHandler(log));
  poster.RegisterPacket("B", 2, LoggingHandler(log));
  poster.RegisterPacket("\xE9", 3, LoggingHandler(log));
  poster.RegisterPacket("10", 4, LoggingHandler(log));
  poster.PostDirty();
  // Order follows unsigned byte values: '1' is 0x31, 'B' 0x42, 'a' 0x61, then 0xE9. Compared as
  // signed chars, 0xE9 would be negative and come first. The field numbers 4, 2, 1, 3 confirm that
  // neither registration nor field order decides.
  EXPECT_EQ(log->fills, (std::vector<std::string>{"10", "B", "a", "\xE9"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Ctl1.12(4,ptr,4)", "Ctl1.12(2,ptr,4)", "Ctl1.12(1,ptr,4)",
                                              "Ctl1.12(3,ptr,4)"}));
}

TEST_F(PacketPoster, AFailedFillSendsNothingAndCleansThePacket) {
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  // Set through the shared log, so the registered handler answers with it as well.
  log->answer = AAX_ERROR_NULL_OBJECT;
  poster.RegisterPacket("1", 3, LoggingHandler(log));
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(log->fills.size(), 1u);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(log->fills.size(), 1u);  // clean: not filled again
}

TEST_F(PacketPoster, ThePostAnswersTheResultOfTheLastSend) {
  // The number after # picks the second call alone: the first post makes calls 1 to 3, and the
  // later resend of "2" is call 4, which succeeds.
  ASSERT_TRUE(world.script.Add("Ctl1.12#2=-20021"));
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  poster.RegisterPacket("1", 1, LoggingHandler(log));
  poster.RegisterPacket("2", 2, LoggingHandler(log));
  poster.RegisterPacket("3", 3, LoggingHandler(log));
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);  // the failed second send is followed by a good one
  poster.SetDirty("2", true);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  world.script.Clear();
  // Without a call number the rule also hits the next send. That is the last send of its post, so
  // its error becomes the answer.
  ASSERT_TRUE(world.script.Add("Ctl1.12=-20021"));
  poster.SetDirty("3", true);
  EXPECT_EQ(poster.PostDirty(), -20021);
}

// The two cases differ in the fill: without a controller the handler still runs and only the send
// is dropped, while field -1 keeps the handler from running at all.
TEST_F(PacketPoster, WithoutAControllerOrAFieldNothingIsSent) {
  AAX_CPacketPoster unconnected;
  unconnected.RegisterPacket("1", 1, LoggingHandler(log));
  EXPECT_EQ(unconnected.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(log->fills.size(), 1u);

  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  poster.RegisterPacket("2", -1, LoggingHandler(log));
  poster.SetDirty("2", true);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  // Still the one fill of the unconnected poster, since both posters write to the same log.
  EXPECT_EQ(log->fills.size(), 1u);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(PacketPoster, ValuePacketsCarryEachParameterTypeInNativeOrder) {
  ParameterOwner owner;
  owner.parameters["bypass"] = std::make_unique<AAX_CParameter<bool>>(
      "bypass", AAX_CString("Bypass"), true, AAX_CBinaryTaperDelegate<bool>(),
      AAX_CBinaryDisplayDelegate<bool>("off", "on"), true);
  owner.parameters["mode"] = std::make_unique<AAX_CParameter<int>>(
      "mode", AAX_CString("Mode"), -3, AAX_CLinearTaperDelegate<int, 1>(-5, 5),
      AAX_CNumberDisplayDelegate<int, 0, 0>(), true);
  owner.parameters["gain"] = std::make_unique<AAX_CParameter<double>>(
      "gain", AAX_CString("Gain"), 0.75, AAX_CLinearTaperDelegate<double, 1>(0.0, 1.0),
      AAX_CNumberDisplayDelegate<double, 2, 0>(), true);
  AAX_CPacketPoster poster;
  // Value packets need the owner but no controller, because filling sends nothing.
  poster.Connect(nullptr, &owner);

  // One packet is reused for all the fills, so each fill has to set the size anew: 4 bytes for
  // bool and int, 8 for double.
  AAX_DataPacket packet(9);
  EXPECT_EQ(poster.FillValuePacket("bypass", packet), AAX_SUCCESS);
  int32_t asInt = 0;
  ASSERT_EQ(packet.mSize, 4u);
  std::memcpy(&asInt, packet.mData.data(), 4);
  // A bool travels widened to a 32-bit integer, so true arrives as 1.
  EXPECT_EQ(asInt, 1);
  EXPECT_EQ(poster.FillValuePacket("mode", packet), AAX_SUCCESS);
  ASSERT_EQ(packet.mSize, 4u);
  std::memcpy(&asInt, packet.mData.data(), 4);
  EXPECT_EQ(asInt, -3);
  EXPECT_EQ(poster.FillValuePacket("gain", packet), AAX_SUCCESS);
  ASSERT_EQ(packet.mSize, 8u);
  double asDouble = 0.0;
  std::memcpy(&asDouble, packet.mData.data(), 8);
  EXPECT_EQ(asDouble, 1.0);  // the linear taper of whole numbers rounds 0.75 up

  // The owner answers an invalid parameter ID here, but the poster reports a null object, the same
  // as when it has no owner.
  EXPECT_EQ(poster.FillValuePacket("missing", packet), AAX_ERROR_NULL_OBJECT);
  AAX_CPacketPoster ownerless;
  EXPECT_EQ(ownerless.FillValuePacket("gain", packet), AAX_ERROR_NULL_OBJECT);
}

TEST_F(PacketPoster, WorksWithoutItsMutex) {
  // Has to precede the poster's construction, so that its mutex is the one that cannot be created.
  standin::Fail("CreateMutexA");
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  poster.RegisterPacket("1", 1, LoggingHandler(log));
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
  EXPECT_EQ(Sent().size(), 1u);
}

// Host threads mark identifiers while another posts: the maps are only touched under the
// dispatcher's mutex, and every mark is followed by at least one send of its packet.
TEST_F(PacketPoster, MarkingFromSeveralThreadsWhilePosting) {
  AAX_VController controller(HostObject());
  AAX_CPacketPoster poster;
  poster.Connect(&controller, nullptr);
  for (int i = 0; i < 8; ++i) poster.RegisterPacket(std::to_string(i).c_str(), i, LoggingHandler(log));
  // Sends the eight new packets before any thread starts, so that later sends can only come from
  // marks.
  poster.PostDirty();
  const size_t initialSends = Sent().size();
  std::atomic<bool> done{false};
  std::thread poster1([&] {
    while (!done.load()) poster.PostDirty();
  });
  std::vector<std::thread> markers;
  for (int t = 0; t < 3; ++t) {
    // t is captured by value because the loop changes it while earlier threads run. The offset
    // starts the three markers on neighbouring identifiers, so they move through all eight at
    // different points.
    markers.emplace_back([&poster, t] {
      for (int round = 0; round < 500; ++round) poster.SetDirty(std::to_string((round + t) % 8).c_str(), true);
    });
  }
  for (auto& marker : markers) marker.join();
  // Set after the markers have finished, so posting overlaps with all the marking. The post after
  // the join picks up marks that the last loop pass missed.
  done.store(true);
  poster1.join();
  poster.PostDirty();
  EXPECT_EQ(initialSends, 8u);
  // No exact count can be expected: several marks of one packet between two posts merge into a
  // single send.
  EXPECT_GT(Sent().size(), initialSends);
  EXPECT_EQ(poster.PostDirty(), AAX_SUCCESS);
}

}  // namespace
