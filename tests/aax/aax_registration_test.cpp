// Registration against a host that accepts everything: the transcript of calls in the
// reference order (as sets where the order is left open), the description the host
// keeps, and the host's reference counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aax_bundle_support.h"

namespace {

using aax_test::AaxBundleTest;

// A run of calls: in this order, or in any order.
struct CallGroup {
  // False compares the group as a sorted multiset: the order is free, but the number of repeats
  // still counts.
  bool ordered;
  std::vector<std::string> calls;
};

// The groups are laid end to end over the transcript, so their sizes matter as much as their
// texts: 3 + 3 + 8 calls, then 50 for each of the two layouts, then 6 + 23 + 1, which makes 144.
// Adding or dropping one text shifts the comparison of the groups after it.
std::vector<CallGroup> ExpectedRegistration() {
  std::vector<CallGroup> groups;
  groups.push_back({false, {"R.1()", "R.0(IID_DescHost)", "R.0(IID_HostDef)"}});
  groups.push_back({true, {"R.0(IID_Factory)", "F.3(CLS_Coll,0,IID_Coll)", "F.2()"}});
  groups.push_back({true,
                    {"R.1()", "R.0(IID_Factory)", "F.3(CLS_EDesc,0,IID_EDesc)", "E.0(IID_EDesc2)",
                     "F.2()", "E.4(\"OmbrelV2nogpu\")", "C.9(\"OmbrelV2nogpu\")", "E.5(1)"}});
  // Holds what differs between the two components: the stem goes into properties 51 and 52, first
  // into 13 and second into 14. The values are decimal text because the transcript prints numbers
  // that way; 65538 is 0x00010002.
  struct Layout {
    const char* stem;
    const char* first;
    const char* second;
  };
  const Layout layouts[] = {{"1", "1229276721", "1229275441"},       // 'IEF1', 'IEA1'
                            {"65538", "1229276722", "1229275442"}};  // 'IEF2', 'IEA2'
  for (const Layout& layout : layouts) {
    CallGroup component{true,
                        {"R.1()", "R.0(IID_Factory)", "F.3(CLS_CDesc,0,IID_CDesc)",
                         "K.0(IID_CDesc2)", "K.0(IID_CDesc3)", "F.2()", "K.13(6,4,0)",
                         "K.13(4,4,0)", "K.13(5,4,0)", "K.15(7,3,\"Transport\",65535)"}};
    // Adds 15 calls to the 10 above. With the 7 below, the component group has 32 calls and names
    // fields 0 to 25 once, though not in ascending order.
    for (int field = 8; field <= 22; ++field) {
      component.calls.push_back("K.13(" + std::to_string(field) + ",4,0)");
    }
    for (const char* call :
         {"K.5(0)", "K.6(1)", "K.7(2)", "K.9(3)", "K.13(24,4,0)", "K.13(23,8,0)", "K.11(25,8,1)"}) {
      component.calls.push_back(call);
    }
    groups.push_back(component);
    // These six calls may come in any order among themselves, but they must fall between the
    // component's last field and its first property.
    groups.push_back({false,
                      {"R.0(IID_Factory)", "F.3(CLS_PMap,0,IID_PMap)", "M.0(IID_PMap2)",
                       "M.0(IID_PMap3)", "R.0(IID_DescHost)", "F.2()"}});
    // A std::string is needed here because a literal and a plain char pointer cannot be joined
    // with +.
    const std::string stem = layout.stem;
    groups.push_back(
        {true,
         {"M.4(56,0)", "M.4(51," + stem + ")", "M.4(52," + stem + ")", "M.4(60,1)", "M.4(300,1)",
          "M.4(306,1)", "M.4(11,1366836334)", "M.4(12,1366832946)",
          "M.4(13," + std::string(layout.first) + ")", "M.4(14," + std::string(layout.second) + ")",
          "K.16(proc,M,0,0,0)", "E.3(K)"}});
  }
  groups.push_back({true,
                    {"E.7(proc,0)", "E.7(proc,1)", "C.7(\"com.Drovenic.aax.OmbrelV2nogpu\",E)",
                     "C.8(\"Drovenic\")", "C.10(131849)", "C.0(IID_PlugDef)"}});
  CallGroup teardown{false, {}};
  // Per map, three M.2 calls answer one F.3(CLS_PMap) and two M.0 calls, and DH.2 answers the
  // R.0(IID_DescHost) of the same group.
  for (int map = 0; map < 2; ++map) {
    teardown.calls.insert(teardown.calls.end(), {"M.2()", "M.2()", "M.2()", "DH.2()"});
  }
  // Per component, three K.2 calls answer one F.3(CLS_CDesc) and two K.0 calls, and R.2 answers
  // the R.1 that opens its group.
  for (int component = 0; component < 2; ++component) {
    teardown.calls.insert(teardown.calls.end(), {"K.2()", "K.2()", "K.2()", "R.2()"});
  }
  // The remaining calls answer the first three groups and C.0(IID_PlugDef). If registration
  // acquires one more reference, its release has to be added to this group as well.
  teardown.calls.insert(teardown.calls.end(),
                        {"E.2()", "E.2()", "R.2()", "HD.2()", "DH.2()", "C.2()", "R.2()"});
  groups.push_back(teardown);
  // The host lets go of the plug-in definition it received.
  groups.push_back({true, {"C.2()"}});
  return groups;
}

// Walks the transcript with one cursor and compares a slice per group. It returns void because the
// fatal ASSERT below needs that.
void ExpectGroups(const std::vector<std::string>& actual, const std::vector<CallGroup>& groups) {
  size_t next = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::vector<std::string>& expected = groups[g].calls;
    // Must come before the slice is cut, since iterators past the end would be undefined
    // behaviour. A failure leaves this function but not the calling test.
    ASSERT_LE(next + expected.size(), actual.size()) << "group " << g << " runs past the end";
    std::vector<std::string> got(actual.begin() + static_cast<long>(next),
                                 actual.begin() + static_cast<long>(next + expected.size()));
    std::vector<std::string> want = expected;
    // Both sides are copies, so sorting them changes neither the transcript nor the expected
    // groups.
    if (!groups[g].ordered) {
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(got, want) << "group " << g;
    // Moves on by the expected size even after a mismatch, so one wrong text is reported in its
    // own group without disturbing later ones.
    next += expected.size();
  }
  EXPECT_EQ(next, actual.size()) << "calls after the last group";
}

TEST_F(AaxBundleTest, RegistrationFollowsTheReferenceTranscript) {
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  // Start-up makes calls of its own, so the comparison begins at this index.
  const size_t afterStartUp = host.World().transcript.Calls().size();
  bool definition = false;
  EXPECT_EQ(host.Register(module, definition), 0);
  EXPECT_TRUE(definition);
  ExpectGroups(CallsFrom(afterStartUp), ExpectedRegistration());
  for (const aaxhost::CallRecord& call : host.World().transcript.Calls()) {
    // Calls at positions 0 to 2 may return other values. The loop covers the whole transcript,
    // start-up included.
    if (call.position > 2) {
      EXPECT_EQ(call.result, 0) << call.Text();
    }
  }
  EXPECT_TRUE(host.World().traces.empty());
  EXPECT_TRUE(host.World().assertions.empty());
  ExpectBalancedAfterShutdown();
}

TEST_F(AaxBundleTest, HostKeepsTheDescribedEffect) {
  bool definition = false;
  ASSERT_EQ(StartAndRegister(definition), 0);
  const std::vector<aaxhost::HostCollection*> collections = host.Collections();
  // Fatal, because the next line takes element 0. The later ASSERTs on sizes and pointers guard
  // their accesses in the same way.
  ASSERT_EQ(collections.size(), 1u);
  const aaxhost::HostCollection& collection = *collections[0];
  EXPECT_EQ(collection.manufacturer, "Drovenic");
  // The same number as the 131849 in the transcript: 2 * 65536 + 3 * 256 + 9.
  EXPECT_EQ(collection.packageVersion, 0x00020309u);
  EXPECT_EQ(collection.packageNames, std::vector<std::string>{"OmbrelV2nogpu"});
  ASSERT_EQ(collection.effects.size(), 1u);
  EXPECT_EQ(collection.effects[0].id, "com.Drovenic.aax.OmbrelV2nogpu");
  const aaxhost::HostEffectDescriptor& effect = *collection.effects[0].descriptor;
  EXPECT_EQ(effect.names, std::vector<std::string>{"OmbrelV2nogpu"});
  EXPECT_EQ(effect.categories, std::vector<uint32_t>{1});
  ASSERT_EQ(effect.procedures.size(), 2u);
  EXPECT_EQ(effect.procedures[0].kind, 0);
  EXPECT_EQ(effect.procedures[1].kind, 1);
  ASSERT_EQ(effect.components.size(), 2u);
  // The transcript test's layout values in hexadecimal: 0x00010002 is 65538 and 0x49454631 is
  // 1229276721.
  const uint32_t stems[] = {0x00000001, 0x00010002};
  const int32_t firstIds[] = {0x49454631, 0x49454632};
  const int32_t secondIds[] = {0x49454131, 0x49454132};
  for (size_t c = 0; c < 2; ++c) {
    const aaxhost::HostComponentDescriptor& component = *effect.components[c];
    // Every field 0 to 25 once, none at 26.
    std::vector<uint32_t> indices;
    // Fields are stored in the order they were described, so the indices are sorted before the
    // comparison. A duplicate or a gap makes the vectors differ.
    for (const auto& field : component.fields) indices.push_back(field.index);
    std::sort(indices.begin(), indices.end());
    std::vector<uint32_t> all(26);
    for (uint32_t i = 0; i < 26; ++i) all[i] = i;
    EXPECT_EQ(indices, all);
    ASSERT_EQ(component.procedures.size(), 1u);
    EXPECT_NE(component.procedures[0].procedure, nullptr);
    ASSERT_NE(component.procedures[0].properties, nullptr);
    // Compared as a sequence of pairs, so the order in which the properties were added counts too.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{56, 0},
                                                               {51, static_cast<int32_t>(stems[c])},
                                                               {52, static_cast<int32_t>(stems[c])},
                                                               {60, 1},
                                                               {300, 1},
                                                               {306, 1},
                                                               {11, 0x5178446E},
                                                               {12, 0x51783732},
                                                               {13, firstIds[c]},
                                                               {14, secondIds[c]}};
    EXPECT_EQ(component.procedures[0].properties->properties, expected) << "component " << c;
  }
  // The two components register the same process procedure.
  EXPECT_EQ(effect.components[0]->procedures[0].procedure,
            effect.components[1]->procedures[0].procedure);
  ExpectBalancedAfterShutdown();
}

TEST_F(AaxBundleTest, DescriptionTextNamesEverything) {
  bool definition = false;
  ASSERT_EQ(StartAndRegister(definition), 0);
  const std::string text = host.DescriptionText();
  // Looks for fragments, which leaves the layout between them free. The offsets are the field
  // index times 8: 7 gives 56 and 25 gives 200.
  for (const char* expected :
       {"effect \"com.Drovenic.aax.OmbrelV2nogpu\"", "names: \"OmbrelV2nogpu\"", "category: 1",
        "manufacturer \"Drovenic\", version 0x00020309 (2.3.9)", "kind 0 (effect parameters)",
        "kind 1 (GUI)", "7 (offset 56): transport node \"Transport\" mask 0x0000FFFF",
        "25 (offset 200): data-in port 8 bytes option 1", "51 = 0x00010002",
        "13 = 1229276722 'IEF2'", "component 2"}) {
    // Non-fatal, so one run reports each missing fragment along with the full text.
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  ExpectBalancedAfterShutdown();
}

}  // namespace
