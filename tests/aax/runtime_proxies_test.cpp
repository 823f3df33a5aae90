// The run-time host proxies against the test host's objects: a host that offers every
// interface version, only the first, or none. Every forwarded call is checked by the
// object and position that received it, its arguments as the host's own declarations read
// them, and the result handed back; every missing interface by its fallback.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_IPageTable.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VAutomationDelegate.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VController.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPageTable.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VTransport.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VViewContainer.h"
#include "hosts/aax/DescriptionObjects.h"
#include "hosts/aax/RuntimeObjects.h"

namespace {

using aaxhost::HostInstance;
using aaxhost::HostWorld;
using aaxhost::Offer;

// The module sees every host object only as an IACFUnknown.
IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  // The cast is only right for the id asked for here: another id would return a different face of
  // the object, and the pointer would then be read through the wrong type.
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

// GoogleTest builds a new fixture for each test, so the host world, its script of answers and its
// transcript of calls start afresh. Tests that loop over several hosts share one world within the
// loop and have to clear the script themselves.
class RuntimeProxies : public ::testing::Test {
 protected:
  // Runs after the test body has returned, so proxies that were locals are already destroyed and
  // must have given back their references. Comparing with an empty list, not just asking whether
  // it is empty, makes a failure print the entries left over.
  void TearDown() override { EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{}); }

  // Every position of the kinds answers 100 + position, so each result can be traced back
  // to the host slot that produced it.
  void ScriptDistinctResults(const std::vector<std::string>& kinds, int lastPosition) {
    for (const auto& kind : kinds) {
      // Positions 0 to 2 belong to the base interface (position 0 is the query, seen in the
      // transcript as H.0), so a version's own operations start at 3. The same range is written
      // for each kind, even where one kind uses only part of it.
      for (int position = 3; position <= lastPosition; ++position) {
        // Kind "Tr1" at position 3 becomes the rule "Tr1.3=103". A failed assertion here leaves
        // only this helper; the calling test goes on.
        ASSERT_TRUE(world.script.Add(kind + "." + std::to_string(position) + "=" + std::to_string(100 + position)));
      }
    }
  }

  // Interface queries are in the transcript too, so a baseline for "no further call" has to be
  // taken after the proxy under test has been constructed.
  size_t CallCount() const { return world.transcript.Calls().size(); }
  // Gives an empty text before the first call, because back() on an empty vector is undefined.
  std::string LastCall() const {
    return world.transcript.Calls().empty() ? "" : world.transcript.Calls().back().Text();
  }

  // A pointer argument the host recognises: the face of its own object "H".
  void* Marker() { return marker.FaceFor(aaxhost::ids::IID_Unknown); }

  // Must stay declared above marker: members are initialised in declaration order, and marker's
  // initialiser already calls into the world.
  HostWorld world;
  // Offers no interface of its own. It serves purely as a recognisable argument, which the
  // transcript prints as H, so a forwarded pointer can be told from a null (0) or a plain address
  // (ptr).
  aaxhost::HostObject& marker = world.Make<HostInstance>(Offer::kNone);
};

// One forwarded operation: how to call it, the call the host must see, and what it answers
// without the interface.
template <typename Proxy>
struct Forwarded {
  // Printed with a failed expectation to tell which entry of the table broke.
  const char* name;
  // Takes the proxy as a parameter and not as a capture, so one table serves hosts with different
  // offers.
  std::function<AAX_Result(Proxy&)> call;
  // Kind, position and arguments as the host received them, such as Ctl1.10(-6144).
  const char* hostCall;  // with every version offered
  int32_t hostResult;    // 100 + the host position
  // False for the entries that go to Ctl2 or Ctl3; with a first-version host these have to answer
  // the missing value without any host call.
  bool firstVersion;     // reachable with only the first version
  // In the controller's table this is -20004 for operations of the first version and -20009 for
  // those of later ones.
  int32_t missing;
};

// Each operation reaches exactly its host slot once and hands back that slot's result.
template <typename Proxy>
void CheckEveryVersion(Proxy& proxy, const std::vector<Forwarded<Proxy>>& table, const std::function<size_t()>& calls,
                       const std::function<std::string()>& last) {
  // The count and the last text come in as functions because the transcript belongs to the
  // fixture, and they have to be read anew after each call. Requiring exactly one more call also
  // rules out a proxy that queries the host again or tries twice; the text then shows that the one
  // call went to the right slot with the right arguments.
  for (const auto& entry : table) {
    const size_t before = calls();
    EXPECT_EQ(entry.call(proxy), entry.hostResult) << entry.name;
    EXPECT_EQ(calls(), before + 1) << entry.name;
    EXPECT_EQ(last(), entry.hostCall) << entry.name;
  }
}

// ---- Controller ----

std::vector<Forwarded<AAX_VController>> ControllerTable(void* marker, float* rate, uint32_t* format,
                                                        const int64_t* packet, uint64_t* out) {
  using C = AAX_VController;
  // The lambdas copy the pointers, not what they point to, so the caller's variables must outlive
  // the table. Order matters: entries 3 and 4 write the same format variable and the later one
  // wins. Entries 11 and 12 both reach Ctl2.20, the first filling the other two arguments with
  // zeros. The values are picked to show conversions: 4000000000 is above 2147483647 and would
  // print as negative if it passed through a signed 32-bit type, while -6144 has to keep its sign.
  return {
      {"1", [=](C& c) { return c.ForwardV1Slot3(marker); }, "Ctl1.3(H)", 103, true, -20004},
      {"2 QuerySampleRate", [=](C& c) { return c.QuerySampleRate(rate); }, "Ctl1.4(ptr)", 104, true, -20004},
      {"3 QueryInputStemFormat", [=](C& c) { return c.QueryInputStemFormat(format); }, "Ctl1.5(ptr)", 105, true, -20004},
      {"4 QueryOutputStemFormat", [=](C& c) { return c.QueryOutputStemFormat(format); }, "Ctl1.6(ptr)", 106, true, -20004},
      {"5", [=](C& c) { return c.ForwardV1Slot7(marker); }, "Ctl1.7(H)", 107, true, -20004},
      {"6", [=](C& c) { return c.ForwardV1Slot8(nullptr); }, "Ctl1.8(0)", 108, true, -20004},
      {"7", [=](C& c) { return c.ForwardV1Slot9(marker); }, "Ctl1.9(H)", 109, true, -20004},
      {"8 ReportLatency", [=](C& c) { return c.ReportLatency(-6144); }, "Ctl1.10(-6144)", 110, true, -20004},
      {"9", [=](C& c) { return c.ForwardV1Slot11(marker); }, "Ctl1.11(H)", 111, true, -20004},
      {"10 SendDataPacket", [=](C& c) { return c.SendDataPacket(25, packet, 8); }, "Ctl1.12(25,ptr,8)", 112, true,
       -20004},
      {"11", [=](C& c) { return c.ForwardV2Slot20FirstOnly(4000000000u); }, "Ctl2.20(4000000000,0,0)", 120, false,
       -20009},
      {"12", [=](C& c) { return c.ForwardV2Slot20(1, 2, 3); }, "Ctl2.20(1,2,3)", 120, false, -20009},
      {"13", [=](C& c) { return c.ForwardV1Slot13(marker); }, "Ctl1.13(H)", 113, true, -20004},
      {"14", [=](C& c) { return c.ForwardV1Slot14(marker); }, "Ctl1.14(H)", 114, true, -20004},
      {"15", [=](C& c) { return c.ForwardV1Slot15(marker); }, "Ctl1.15(H)", 115, true, -20004},
      {"16", [=](C& c) { return c.ForwardV1Slot18(marker); }, "Ctl1.18(H)", 118, true, -20004},
      {"17", [=](C& c) { return c.ForwardV1Slot16(marker); }, "Ctl1.16(H)", 116, true, -20004},
      {"18", [=](C& c) { return c.ForwardV1Slot17(marker); }, "Ctl1.17(H)", 117, true, -20004},
      {"19", [=](C& c) { return c.ForwardV1Slot19(marker); }, "Ctl1.19(H)", 119, true, -20004},
      {"20", [=](C& c) { return c.ForwardV2Slot21(marker); }, "Ctl2.21(H)", 121, false, -20009},
      {"21", [=](C& c) { return c.ForwardV2Slot22(out); }, "Ctl2.22(ptr)", 122, false, -20009},
      {"22", [=](C& c) { return c.ForwardV2Slot23(marker); }, "Ctl2.23(H)", 123, false, -20009},
      {"23", [=](C& c) { return c.ForwardV3Slot24(marker); }, "Ctl3.24(H)", 124, false, -20009},
      {"24", [=](C& c) { return c.ForwardV3Slot25(marker); }, "Ctl3.25(H)", 125, false, -20009},
  };
}

TEST_F(RuntimeProxies, ControllerAsksForEveryVersionThenTheFactory) {
  auto& host = world.Make<HostInstance>(Offer::kEvery);
  // Taken after the host is made, so the loop below sees just what the constructor causes.
  const size_t before = CallCount();
  {
    AAX_VController controller(AsUnknown(host));
    std::vector<std::string> queries;
    for (size_t i = before; i < world.transcript.Calls().size(); ++i) {
      const auto& call = world.transcript.Calls()[i];
      // Keeps the calls on the host object itself and passes over other kinds the constructor may
      // reach.
      if (call.kind == "H") queries.push_back(call.Text());
    }
    // The vectors compare in order, so a swapped, repeated or dropped query fails as well.
    EXPECT_EQ(queries, (std::vector<std::string>{"H.0(IID_Ctl1)", "H.0(IID_Ctl2)", "H.0(IID_Ctl3)", "H.0(IID_Ctl4)",
                                                 "H.0(IID_Ctl5)", "H.0(IID_Factory)"}));
  }
}

TEST_F(RuntimeProxies, ControllerForwardsEveryPositionWithEveryVersion) {
  auto& host = world.Make<HostInstance>(Offer::kEvery);
  // 25 is the highest position the table reaches, through Ctl3. Without a rule for its slot an
  // operation would not answer the 100 + position its entry expects.
  ScriptDistinctResults({"Ctl1", "Ctl2", "Ctl3"}, 25);
  host.controller1->sampleRate = 96000.0f;
  host.controller1->inputStemFormat = 0x00000001;
  float rate = 0.0f;
  uint32_t format = 0;
  // Eight different bytes, so a packet cut short, shifted or reversed cannot compare equal.
  const int64_t state = 0x0102030405060708;
  uint64_t out = 0;
  AAX_VController controller(AsUnknown(host));
  CheckEveryVersion<AAX_VController>(
      controller, ControllerTable(Marker(), &rate, &format, &state, &out), [this] { return CallCount(); },
      [this] { return LastCall(); });
  // The out values arrive although the script fixes the results: a scripted number replaces what
  // the slot returns, not what it writes.
  EXPECT_EQ(rate, 96000.0f);
  EXPECT_EQ(format, 0x00010002u);  // the output format came last
  // The variable started at 0 and nothing in this test sets it to 77, so the value was written by
  // the host's slot Ctl2.22.
  EXPECT_EQ(out, 77u);
  // The table sends a packet once, in entry 10. The size is asserted before packets[0] is read,
  // since indexing an empty vector would be undefined.
  ASSERT_EQ(host.controller1->packets.size(), 1u);
  EXPECT_EQ(std::memcmp(host.controller1->packets[0].data(), &state, sizeof(state)), 0);
  // Asked a second time because the output format has overwritten the value the table's input
  // query left behind.
  controller.QueryInputStemFormat(&format);
  EXPECT_EQ(format, 0x00000001u);
}

TEST_F(RuntimeProxies, ControllerWithOnlyTheFirstVersionFallsBackForTheLaterOnes) {
  auto& host = world.Make<HostInstance>(Offer::kFirst);
  // 19 is the last position of the first version in the table; the later versions need no rules
  // because no call may reach them.
  ScriptDistinctResults({"Ctl1"}, 19);
  float rate = 0.0f;
  uint32_t format = 0;
  const int64_t state = 5;
  // Starts at a value other than zero so that the clearing checked at the end can be seen.
  uint64_t out = 99;
  // Relies on this offer still including the component factory: without one the constructor
  // raises, as the kNone case of the factory test shows.
  AAX_VController controller(AsUnknown(host));
  // The same table serves both outcomes. For entry 1 the host has to see Ctl1.3(H) and answer 103;
  // for entry 12 the answer is -20009 and the transcript must not grow.
  for (const auto& entry : ControllerTable(Marker(), &rate, &format, &state, &out)) {
    const size_t before = CallCount();
    if (entry.firstVersion) {
      EXPECT_EQ(entry.call(controller), entry.hostResult) << entry.name;
      EXPECT_EQ(LastCall(), entry.hostCall) << entry.name;
    } else {
      EXPECT_EQ(entry.call(controller), entry.missing) << entry.name;
      EXPECT_EQ(CallCount(), before) << entry.name;
    }
  }
  EXPECT_EQ(out, 0u);  // position 21 defines its out value without the host
  // A page table operation has no result code to hand back, so a missing version shows as a null
  // pointer.
  EXPECT_EQ(controller.CreatePageTableThroughV4Slot3(1, 2, 3, 4, 5), nullptr);
  EXPECT_EQ(controller.CreatePageTableThroughV5Slot6(1, 2, 3, 4, 5), nullptr);
}

TEST_F(RuntimeProxies, ControllerOfANullHostObjectAnswersEveryFallback) {
  // The odd starting values reveal a fallback that writes: rate and format must keep theirs, while
  // out has to be cleared to 0.
  float rate = -1.0f;
  uint32_t format = 7;
  const int64_t state = 5;
  uint64_t out = 99;
  // A null object does not raise, although a real host object without a factory does. Each
  // operation then falls back as if no version had been offered.
  AAX_VController controller(nullptr);
  for (const auto& entry : ControllerTable(Marker(), &rate, &format, &state, &out)) {
    EXPECT_EQ(entry.call(controller), entry.missing) << entry.name;
  }
  EXPECT_EQ(rate, -1.0f);
  EXPECT_EQ(format, 7u);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(controller.CreatePageTableThroughV4Slot3(1, 2, 3, 4, 5), nullptr);
  EXPECT_EQ(controller.CreatePageTableThroughV4Slot4(1, 2, 3, 4), nullptr);
  EXPECT_EQ(controller.CreatePageTableThroughV5Slot5(1, 2, 3, 4, 5, 6, 7), nullptr);
  EXPECT_EQ(controller.CreatePageTableThroughV5Slot6(1, 2, 3, 4, 5), nullptr);
  // An absolute zero works here because making the marker and asking for its face leave nothing in
  // the transcript, and there is no host to query.
  EXPECT_EQ(CallCount(), 0u);
}

// The one raise of the proxies: a host object that refuses the component factory. The
// effect's and the GUI's Initialize must catch it.
TEST_F(RuntimeProxies, ControllerRaisesTheHostsFactoryFailureAndKeepsNothing) {
  // 0x80000004 does not fit a positive int32_t; as a signed value it is -2147483644, which is what
  // the handler below receives. The second case shows that a code from the host's own query is
  // raised unchanged.
  const struct {
    const char* what;
    Offer offer;
    const char* rule;
    int32_t raised;
  } cases[] = {
      {"no factory at all", Offer::kNone, nullptr, static_cast<int32_t>(0x80000004u)},
      {"factory query fails", Offer::kEvery, "H.0(IID_Factory)=-20012", -20012},
  };
  for (const auto& c : cases) {
    // The rule of one case must not reach the next, since both use the same world. The first case
    // has no rule, hence the null check that follows.
    world.script.Clear();
    if (c.rule) {
      ASSERT_TRUE(world.script.Add(c.rule));
    }
    auto& host = world.Make<HostInstance>(c.offer);
    bool raised = false;
    try {
      AAX_VController controller(AsUnknown(host));
    } catch (int32_t value) {
      // The handler matches int32_t exactly, as C++ does no numeric conversion when catching. An
      // exception of another type would pass it by and fail the test.
      raised = true;
      EXPECT_EQ(value, c.raised) << c.what;
    }
    EXPECT_TRUE(raised) << c.what;
    // A constructor that throws never gets its destructor run, so the references it had already
    // taken on the host's interfaces must be given back on the way out. Checking inside the loop
    // ties a leak to its case.
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{}) << c.what;
  }
}

// ---- Page tables made through the controller ----

TEST_F(RuntimeProxies, ControllerMakesPageTablesThroughVersionsFourAndFive) {
  // Done before the controller is used, because its page table operations ask the factory for the
  // class CLS_PT.
  aaxhost::RegisterRuntimeClasses(world);
  auto& host = world.Make<HostInstance>(Offer::kEvery);
  AAX_VController controller(AsUnknown(host));
  // Negative arguments stand where a signed value has to survive the trip, and the trailing PT2 in
  // each text is the table handed to the slot, seen through its second version.
  const struct {
    const char* name;
    std::function<AAX_IPageTable*(AAX_VController&)> make;
    const char* hostCall;
  } cases[] = {
      {"25", [](AAX_VController& c) { return c.CreatePageTableThroughV4Slot3(1, 2, 3, -4, -5); },
       "Ctl4.3(1,2,3,-4,-5,PT2)"},
      {"26", [](AAX_VController& c) { return c.CreatePageTableThroughV4Slot4(6, 7, 8, -9); }, "Ctl4.4(6,7,8,-9,PT2)"},
      {"27", [](AAX_VController& c) { return c.CreatePageTableThroughV5Slot5(1, 2, 3, 4, 5, 6, -7); },
       "Ctl5.5(1,2,3,4,5,6,-7,PT2)"},
      {"28", [](AAX_VController& c) { return c.CreatePageTableThroughV5Slot6(9, 8, 7, 6, 5); },
       "Ctl5.6(9,8,7,6,5,PT2)"},
  };
  for (const auto& c : cases) {
    // The caller owns the returned proxy. It is destroyed at the end of each round, before the
    // controller, and its references have to be gone by TearDown.
    std::unique_ptr<AAX_IPageTable> table(c.make(controller));
    ASSERT_NE(table, nullptr) << c.name;
    bool created = false;
    bool described = false;
    for (const auto& call : world.transcript.Calls()) {
      if (call.Text() == "F.3(CLS_PT,0,IID_PT2)") created = true;
      // Takes over created as it stands at this point of the walk, so the slot's call counts only
      // if a factory call is recorded ahead of it: the object is made first and then passed to the
      // host to be filled.
      if (call.Text() == c.hostCall) described = created;
    }
    EXPECT_TRUE(described) << c.name;
    // The new proxy reaches the table the host made, through both of its versions.
    EXPECT_EQ(table->ForwardV1Slot3(Marker()), 0) << c.name;
    EXPECT_EQ(LastCall(), "PT1.3(H)") << c.name;
    // The factory was asked for IID_PT2 alone, yet the PT1 call above worked too, so the proxy
    // gets both versions from the one object. With no rule in the script the slots answer 0.
    EXPECT_EQ(table->ForwardV2Slot19(Marker()), 0) << c.name;
    EXPECT_EQ(LastCall(), "PT2.19(H)") << c.name;
  }
}

TEST_F(RuntimeProxies, ARefusedOrMissingPageTableGivesNoProxyAndLeaksNothing) {
  aaxhost::RegisterRuntimeClasses(world);
  // In the first case an object exists when the slot fails, so it has to be released again. In the
  // second the factory makes nothing, and the slot is still called, with 0 in the table's place.
  // The two texts differ in that last argument, so a call left in the transcript by the first case
  // cannot satisfy the second.
  const struct {
    const char* what;
    const char* rule;
    const char* hostCall;
  } cases[] = {
      {"the slot refuses the table", "Ctl4.3=-20009", "Ctl4.3(1,2,3,4,5,PT2)"},
      {"the factory makes none", "F.3=-20004", "Ctl4.3(1,2,3,4,5,0)"},
  };
  for (const auto& c : cases) {
    world.script.Clear();
    ASSERT_TRUE(world.script.Add(c.rule));
    auto& host = world.Make<HostInstance>(Offer::kEvery);
    {
      // The inner scope destroys the controller before the balance is checked; its own references
      // would otherwise be reported as leaks.
      AAX_VController controller(AsUnknown(host));
      EXPECT_EQ(controller.CreatePageTableThroughV4Slot3(1, 2, 3, 4, 5), nullptr) << c.what;
      bool reached = false;
      for (const auto& call : world.transcript.Calls()) reached = reached || call.Text() == c.hostCall;
      EXPECT_TRUE(reached) << c.what;
    }
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{}) << c.what;
  }
}

// ---- Page table ----

TEST_F(RuntimeProxies, PageTableForwardsBothVersionsOrFallsBack) {
  // Covers the three offers with one body; whether a position should reach the host is worked out
  // from the offer and the position.
  for (Offer offer : {Offer::kEvery, Offer::kFirst, Offer::kNone}) {
    auto& table = world.Make<aaxhost::HostPageTable>(offer);
    AAX_VPageTable proxy(AsUnknown(table));
    EXPECT_EQ(proxy.HasFirstVersion(), offer != Offer::kNone);
    using Call = AAX_Result (AAX_VPageTable::*)(void*);
    // The order is the contract: the entry for position p sits at index p - 3, giving 17 entries
    // for positions 3 to 19. A new operation has to be inserted at its place, or the positions
    // after it are checked against the wrong call.
    const std::vector<Call> calls = {&AAX_VPageTable::ForwardV1Slot3,  &AAX_VPageTable::ForwardV1Slot4,
                          &AAX_VPageTable::ForwardV1Slot5,  &AAX_VPageTable::ForwardV1Slot6,
                          &AAX_VPageTable::ForwardV1Slot7,  &AAX_VPageTable::ForwardV1Slot8,
                          &AAX_VPageTable::ForwardV1Slot9,  &AAX_VPageTable::ForwardV1Slot10,
                          &AAX_VPageTable::ForwardV1Slot11, &AAX_VPageTable::ForwardV2Slot12,
                          &AAX_VPageTable::ForwardV2Slot13, &AAX_VPageTable::ForwardV2Slot14,
                          &AAX_VPageTable::ForwardV2Slot15, &AAX_VPageTable::ForwardV2Slot16,
                          &AAX_VPageTable::ForwardV2Slot17, &AAX_VPageTable::ForwardV2Slot18,
                          &AAX_VPageTable::ForwardV2Slot19};
    for (int position = 3; position <= 19; ++position) {
      const bool secondVersion = position >= 12;
      // With kFirst, position 11 is offered and position 12 is not; with kNone neither is.
      const bool offered = offer == Offer::kEvery || (offer == Offer::kFirst && !secondVersion);
      // Leaves a single rule in force, so a call that strays to another slot cannot return the
      // expected number.
      world.script.Clear();
      ASSERT_TRUE(world.script.Add(std::string(secondVersion ? "PT2." : "PT1.") + std::to_string(position) + "=" +
                                   std::to_string(100 + position)));
      const size_t before = CallCount();
      const Call call = calls.at(static_cast<size_t>(position - 3));
      const AAX_Result result = (proxy.*call)(Marker());
      if (offered) {
        EXPECT_EQ(result, 100 + position) << position;
        EXPECT_EQ(LastCall(), std::string(secondVersion ? "PT2." : "PT1.") + std::to_string(position) + "(H)");
      } else {
        // A page table answers -20009 even for its first version, where the controller's first
        // version answers -20004.
        EXPECT_EQ(result, -20009) << position;
        EXPECT_EQ(CallCount(), before) << position;
      }
    }
  }
  // A null object has to behave like a host that offers nothing: no first version, and the same
  // fallback for both versions.
  AAX_VPageTable none(nullptr);
  EXPECT_FALSE(none.HasFirstVersion());
  EXPECT_EQ(none.ForwardV1Slot3(nullptr), -20009);
  EXPECT_EQ(none.ForwardV2Slot19(nullptr), -20009);
}

// ---- Transport ----

TEST_F(RuntimeProxies, TransportReadsThroughBothVersionsOrFallsBack) {
  for (Offer offer : {Offer::kEvery, Offer::kFirst}) {
    world.script.Clear();
    // Tr1 and Tr2 get the same number for the same position, so a result proves the position, and
    // the transcript text is what proves the version.
    ScriptDistinctResults({"Tr1", "Tr2"}, 16);
    auto& host = world.Make<HostInstance>(offer);
    // 133.25 has an exact binary form, so it can be compared for equality after the trip.
    host.transport1->tempo = 133.25;
    host.transport1->meterNumerator = 7;
    host.transport1->meterDenominator = 8;
    host.transport1->playing = true;
    host.transport1->tickPosition = -960000;
    host.transport1->loopOn = true;
    host.transport1->loopStart = -1920000;
    // Needs more than 32 bits, so a narrowed loop end would lose its upper digits.
    host.transport1->loopEnd = 0x123456789ALL;
    // 44100 * 3600 * 30 is 4762800000, above the unsigned 32-bit limit of 4294967295. The LL keeps
    // the product from being computed in int, where it would overflow.
    host.transport1->samplePosition = 44100LL * 3600 * 30;
    AAX_VTransport transport(AsUnknown(host));
    double tempo = 0.0;
    int32_t numerator = 0, denominator = 0;
    bool playing = false, looping = false;
    int64_t ticks = 0, start = 0, end = 0, samples = 0;
    EXPECT_EQ(transport.ReadTempo(&tempo), 103);
    EXPECT_EQ(LastCall(), "Tr1.3(ptr)");
    EXPECT_EQ(transport.ReadMeter(&numerator, &denominator), 104);
    EXPECT_EQ(LastCall(), "Tr1.4(ptr,ptr)");
    EXPECT_EQ(transport.ReadIsPlaying(&playing), 105);
    EXPECT_EQ(transport.ReadTickPosition(&ticks), 106);
    EXPECT_EQ(transport.ReadLoop(&looping, &start, &end), 107);
    EXPECT_EQ(LastCall(), "Tr1.7(ptr,ptr,ptr)");
    EXPECT_EQ(transport.ReadSamplePosition(&samples), 108);
    EXPECT_EQ(LastCall(), "Tr1.8(ptr)");
    EXPECT_EQ(tempo, 133.25);
    EXPECT_EQ(numerator, 7);
    EXPECT_EQ(denominator, 8);
    EXPECT_TRUE(playing);
    EXPECT_EQ(ticks, -960000);
    EXPECT_TRUE(looping);
    EXPECT_EQ(start, -1920000);
    EXPECT_EQ(end, 0x123456789ALL);
    EXPECT_EQ(samples, 44100LL * 3600 * 30);
    const struct {
      // The first version's operations are const members and the second's are not. These are
      // different pointer types, so the two groups cannot share one array.
      AAX_Result (AAX_VTransport::*call)(void*) const;
      int position;
    } firstVersion[] = {{&AAX_VTransport::ForwardV1Slot9, 9},
                        {&AAX_VTransport::ForwardV1Slot10, 10},
                        {&AAX_VTransport::ForwardV1Slot11, 11},
                        {&AAX_VTransport::ForwardV1Slot12, 12}};
    for (const auto& entry : firstVersion) {
      EXPECT_EQ((transport.*entry.call)(Marker()), 100 + entry.position);
      EXPECT_EQ(LastCall(), "Tr1." + std::to_string(entry.position) + "(H)");
    }
    const struct {
      AAX_Result (AAX_VTransport::*call)(void*);
      int position;
    } secondVersion[] = {{&AAX_VTransport::ForwardV2Slot13, 13},
                         {&AAX_VTransport::ForwardV2Slot14, 14},
                         {&AAX_VTransport::ForwardV2Slot15, 15},
                         {&AAX_VTransport::ForwardV2Slot16, 16}};
    for (const auto& entry : secondVersion) {
      // Used only when the second version is missing, to show that the fallback did not go through
      // the host.
      const size_t before = CallCount();
      if (offer == Offer::kEvery) {
        EXPECT_EQ((transport.*entry.call)(Marker()), 100 + entry.position);
        EXPECT_EQ(LastCall(), "Tr2." + std::to_string(entry.position) + "(H)");
      } else {
        EXPECT_EQ((transport.*entry.call)(Marker()), -20009);
        EXPECT_EQ(CallCount(), before);
      }
    }
  }
}

TEST_F(RuntimeProxies, TransportOfANullHostObjectAnswersEveryFallback) {
  AAX_VTransport transport(nullptr);
  // The values of -1 show that a failed read leaves the caller's variable alone, so a caller has
  // to look at the result before using it.
  double tempo = -1.0;
  int32_t numerator = -1, denominator = -1;
  bool flag = true;
  int64_t value = -1;
  EXPECT_EQ(transport.ReadTempo(&tempo), -20004);
  EXPECT_EQ(transport.ReadMeter(&numerator, &denominator), -20004);
  EXPECT_EQ(transport.ReadIsPlaying(&flag), -20004);
  EXPECT_EQ(transport.ReadTickPosition(&value), -20004);
  // Passing one variable for both ends of the loop does no harm, because nothing may be written
  // here.
  EXPECT_EQ(transport.ReadLoop(&flag, &value, &value), -20004);
  EXPECT_EQ(transport.ReadSamplePosition(&value), -20004);
  EXPECT_EQ(transport.ForwardV1Slot9(nullptr), -20004);
  EXPECT_EQ(transport.ForwardV1Slot12(nullptr), -20004);
  EXPECT_EQ(transport.ForwardV2Slot13(nullptr), -20009);
  EXPECT_EQ(transport.ForwardV2Slot16(nullptr), -20009);
  EXPECT_EQ(tempo, -1.0);
  EXPECT_EQ(value, -1);
  // A real host object without a transport must give the same answers as a null one. Unlike the
  // controller, this proxy does not raise when it finds no interface.
  auto& host = world.Make<HostInstance>(Offer::kNone);
  AAX_VTransport none(AsUnknown(host));
  EXPECT_EQ(none.ReadTempo(&tempo), -20004);
  EXPECT_EQ(none.ForwardV2Slot14(nullptr), -20009);
}

// ---- Automation delegate ----

TEST_F(RuntimeProxies, AutomationDelegateForwardsIdentifiersAndExactDoubles) {
  ScriptDistinctResults({"A"}, 9);
  auto& host = world.Make<HostInstance>(Offer::kFirst);
  AAX_VAutomationDelegate automation(AsUnknown(host));
  // The interface is queried in the constructor, and with nothing called in between that query is
  // still the last entry.
  EXPECT_EQ(LastCall(), "H.0(IID_Auto)");
  bool touched = false;
  const double awkward = 0.1234567890123456789;  // a float in its place would lose digits
  EXPECT_EQ(automation.AddAutomatedParameter("MasterBypassID"), 103);
  EXPECT_EQ(LastCall(), "A.3(\"MasterBypassID\")");
  EXPECT_EQ(automation.RemoveAutomatedParameter("15"), 104);
  EXPECT_EQ(LastCall(), "A.4(\"15\")");
  EXPECT_EQ(automation.RequestValueChange("5", awkward), 105);
  // The host prints 17 significant digits, enough to tell any two doubles apart. A third that had
  // passed through a float would read about 0.33333334 in the next check.
  EXPECT_EQ(LastCall(), "A.5(\"5\",0.12345678901234568)");
  EXPECT_EQ(automation.ReportCurrentValue("5", 1.0 / 3.0), 106);
  EXPECT_EQ(LastCall(), "A.6(\"5\",0.33333333333333331)");
  EXPECT_EQ(automation.RequestTouch("1"), 107);
  EXPECT_EQ(LastCall(), "A.7(\"1\")");
  EXPECT_EQ(automation.RequestRelease("1"), 108);
  EXPECT_EQ(LastCall(), "A.8(\"1\")");
  EXPECT_EQ(automation.QueryTouchState("2", &touched), 109);
  EXPECT_EQ(LastCall(), "A.9(\"2\",ptr)");
  // Set by the host through the pointer, beside the scripted result of 109.
  EXPECT_TRUE(touched);

  // The cast gives both list elements one type; a bare nullptr beside an IACFUnknown* would leave
  // the loop's list without a deducible type.
  for (IACFUnknown* object : {static_cast<IACFUnknown*>(nullptr), AsUnknown(world.Make<HostInstance>(Offer::kNone))}) {
    AAX_VAutomationDelegate missing(object);
    // Read after the constructor, whose query on the empty host object may itself be recorded.
    const size_t before = CallCount();
    touched = false;
    EXPECT_EQ(missing.AddAutomatedParameter("1"), -20004);
    EXPECT_EQ(missing.RemoveAutomatedParameter("1"), -20004);
    EXPECT_EQ(missing.RequestValueChange("1", 0.5), -20004);
    EXPECT_EQ(missing.ReportCurrentValue("1", 0.5), -20004);
    EXPECT_EQ(missing.RequestTouch("1"), -20004);
    EXPECT_EQ(missing.RequestRelease("1"), -20004);
    EXPECT_EQ(missing.QueryTouchState("1", &touched), -20004);
    EXPECT_FALSE(touched);
    EXPECT_EQ(CallCount(), before);
  }
}

// ---- View container ----

TEST_F(RuntimeProxies, ViewContainerForwardsBothVersionsOrFallsBack) {
  for (Offer offer : {Offer::kEvery, Offer::kFirst}) {
    world.script.Clear();
    ScriptDistinctResults({"View1", "View2"}, 12);
    auto& view = world.Make<aaxhost::HostViewContainer>(offer);
    // Only the address matters: it is a unique value to find again, and nothing here reads through
    // it.
    int window = 0;
    view.SetNativeView(&window);
    AAX_VViewContainer container(AsUnknown(view));
    EXPECT_EQ(container.QueryType(), 103);
    EXPECT_EQ(LastCall(), "View1.3()");
    // This operation returns the window itself, so the 104 scripted for its position does not
    // show; the transcript text is what confirms the slot.
    EXPECT_EQ(container.QueryNativeView(), &window);
    EXPECT_EQ(LastCall(), "View1.4()");
    // The host holds alt.
    view.v1->modifiers = 4;
    int32_t modifiers = 0;
    EXPECT_EQ(container.QueryModifiers(&modifiers), 105);
    EXPECT_EQ(modifiers, 4);
    // Both numbers are exact as floats, so the text the host prints has no rounding in it.
    EXPECT_EQ(container.RequestViewSize(AAX_Point{400.0f, 420.5f}), 106);
    EXPECT_EQ(LastCall(), "View1.6(400,420.5)");
    EXPECT_EQ(container.ForwardV1Slot7(Marker()), 107);
    EXPECT_EQ(LastCall(), "View1.7(H)");
    EXPECT_EQ(container.ForwardV1Slot8(Marker()), 108);
    EXPECT_EQ(container.ForwardV1Slot9(Marker()), 109);
    EXPECT_EQ(LastCall(), "View1.9(H)");
    using Call = AAX_Result (AAX_VViewContainer::*)(void*);
    const std::vector<Call> secondVersion = {&AAX_VViewContainer::ForwardV2Slot10, &AAX_VViewContainer::ForwardV2Slot11,
                                  &AAX_VViewContainer::ForwardV2Slot12};
    for (int position = 10; position <= 12; ++position) {
      const size_t before = CallCount();
      // Position 10 is index 0, so the list above has to stay in position order.
      const Call call = secondVersion.at(static_cast<size_t>(position - 10));
      const AAX_Result result = (container.*call)(Marker());
      if (offer == Offer::kEvery) {
        EXPECT_EQ(result, 100 + position);
        EXPECT_EQ(LastCall(), "View2." + std::to_string(position) + "(H)");
      } else {
        EXPECT_EQ(result, -20009);
        EXPECT_EQ(CallCount(), before);
      }
    }
  }
}

TEST_F(RuntimeProxies, ViewContainerWithoutTheHostAnswersTypeZeroAndNoWindow) {
  for (IACFUnknown* object :
       {static_cast<IACFUnknown*>(nullptr), AsUnknown(world.Make<aaxhost::HostViewContainer>(Offer::kNone))}) {
    AAX_VViewContainer container(object);
    const size_t before = CallCount();
    int32_t modifiers = -1;
    EXPECT_EQ(container.QueryType(), 0);
    EXPECT_EQ(container.QueryNativeView(), nullptr);
    // A failed query must leave modifiers at -1, so the caller's value is not mistaken for an
    // answer from the host.
    EXPECT_EQ(container.QueryModifiers(&modifiers), -20009);
    EXPECT_EQ(modifiers, -1);
    // The size request answers 0 when there is no host, where the operations around it answer
    // -20009. A caller cannot tell from this result that nothing was resized.
    EXPECT_EQ(container.RequestViewSize(AAX_Point{1.0f, 2.0f}), 0);
    EXPECT_EQ(container.ForwardV1Slot7(nullptr), -20009);
    EXPECT_EQ(container.ForwardV1Slot9(nullptr), -20009);
    EXPECT_EQ(container.ForwardV2Slot10(nullptr), -20009);
    EXPECT_EQ(container.ForwardV2Slot12(nullptr), -20009);
    EXPECT_EQ(CallCount(), before);
  }
}

}  // namespace

// ---- Host objects that throw ----

// A host object's exception ends in the forwarded call: every operation answers
// AAX_ERROR_UNKNOWN_EXCEPTION (the view container's window: none), and nothing is raised.
TEST_F(RuntimeProxies, EveryOperationOfAThrowingHostObjectAnswersAFailure) {
  constexpr AAX_Result kUnknownException = -20042;
  aaxhost::RegisterRuntimeClasses(world);
  for (const char* answer : {"throw", "throw-int"}) {
    SCOPED_TRACE(answer);
    world.script.Clear();
    // The host object's own queries (H) and the factory (F) are left out on purpose: they must go
    // on working, or the controller's constructor would raise before any forwarded call was tried.
    for (const char* kind : {"Ctl1", "Ctl2", "Ctl3", "Ctl4", "Ctl5", "Tr1", "Tr2", "A", "View1", "View2", "PT1", "PT2"}) {
      for (int position = 3; position <= 25; ++position) {
        ASSERT_TRUE(world.script.Add(std::string(kind) + "." + std::to_string(position) + "=" + answer));
      }
    }
    auto& host = world.Make<HostInstance>(Offer::kEvery);
    auto& view = world.Make<aaxhost::HostViewContainer>(Offer::kEvery);
    auto& pageTable = world.Make<aaxhost::HostPageTable>(Offer::kEvery);
    float rate = 0.0f;
    uint32_t format = 0;
    const int64_t state = 1;
    uint64_t out = 0;
    // Encloses the constructors too, and every proxy lives inside the block, so all of them are
    // destroyed before the balance is checked.
    try {
      AAX_VController controller(AsUnknown(host));
      for (const auto& entry : ControllerTable(Marker(), &rate, &format, &state, &out)) {
        // The expected code differs from both fallbacks, -20004 and -20009, which shows that the
        // interface was found and the failure came from the call.
        EXPECT_EQ(entry.call(controller), kUnknownException) << entry.name;
      }
      // The host slot throws: no table, and the host's new object is released.
      EXPECT_EQ(controller.CreatePageTableThroughV4Slot3(1, 2, 3, 4, 5), nullptr);
      EXPECT_EQ(controller.CreatePageTableThroughV5Slot6(1, 2, 3, 4, 5), nullptr);
      AAX_VTransport transport(AsUnknown(host));
      double tempo = 0.0;
      EXPECT_EQ(transport.ReadTempo(&tempo), kUnknownException);
      EXPECT_EQ(transport.ForwardV1Slot12(nullptr), kUnknownException);
      EXPECT_EQ(transport.ForwardV2Slot16(nullptr), kUnknownException);
      AAX_VAutomationDelegate automation(AsUnknown(host));
      bool touched = false;
      EXPECT_EQ(automation.AddAutomatedParameter("1"), kUnknownException);
      EXPECT_EQ(automation.RemoveAutomatedParameter("1"), kUnknownException);
      EXPECT_EQ(automation.RequestValueChange("1", 0.5), kUnknownException);
      EXPECT_EQ(automation.ReportCurrentValue("1", 0.5), kUnknownException);
      EXPECT_EQ(automation.RequestTouch("1"), kUnknownException);
      EXPECT_EQ(automation.RequestRelease("1"), kUnknownException);
      EXPECT_EQ(automation.QueryTouchState("1", &touched), kUnknownException);
      AAX_VViewContainer container(AsUnknown(view));
      int32_t modifiers = 0;
      // A returned pointer has no room for an error code, so a throwing host looks the same here
      // as one without a window.
      EXPECT_EQ(container.QueryNativeView(), nullptr);
      EXPECT_EQ(container.QueryModifiers(&modifiers), kUnknownException);
      EXPECT_EQ(container.RequestViewSize(AAX_Point{1.0f, 2.0f}), kUnknownException);
      EXPECT_EQ(container.ForwardV2Slot12(nullptr), kUnknownException);
      AAX_VPageTable table(AsUnknown(pageTable));
      EXPECT_EQ(table.ForwardV1Slot3(nullptr), kUnknownException);
      EXPECT_EQ(table.ForwardV2Slot19(nullptr), kUnknownException);
    } catch (...) {
      // Records a failure without ending the test, so the balance check and the other way of
      // throwing still run.
      ADD_FAILURE() << "a host object's exception left a proxy";
    }
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
  }
}
