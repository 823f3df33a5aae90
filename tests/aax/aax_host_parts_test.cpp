// The AAX host's own parts without a module: script rules, identifiers, and host objects'
// answers, counts and transcript.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "hosts/aax/DescriptionObjects.h"
#include "hosts/aax/Guid.h"
#include "hosts/aax/Host.h"
#include "hosts/aax/Script.h"

namespace {

using namespace aaxhost;

// Each text goes through Add, and an accepted one is checked by looking it up again with Match, so
// parsing and lookup are tested together. A refused text needs only Add's false.
TEST(AaxHostScript, ParsesRulesAndRefusesNonsense) {
  struct Case {
    const char* text;
    bool accepted;
    std::string kind;
    int position;
    std::string label;
    // 0 marks a rule text without "#N", and the loop then asks Match for occurrence 1. A written
    // "#0" is itself refused, so the marker cannot clash with a real count.
    int occurrence;
    Answer answer;
    int32_t value;
  };
  const Case cases[] = {
      {"K.13=-20004", true, "K", 13, "", 0, Answer::kResult, -20004},
      {"M.4#13=-20001", true, "M", 4, "", 13, Answer::kResult, -20001},
      {"E.4=throw", true, "E", 4, "", 0, Answer::kThrow, 0},
      {"F.3=throw-int", true, "F", 3, "", 0, Answer::kThrowInt, 0},
      {"R.0(IID_Factory)=absent", true, "R", 0, "IID_Factory", 0, Answer::kAbsent, 0},
      {"R.0(IID_Factory)#2=null", true, "R", 0, "IID_Factory", 2, Answer::kNull, 0},
      {"DH.3=0x10", true, "DH", 3, "", 0, Answer::kResult, 16},
      {"K13=1", false, "", 0, "", 0, Answer::kResult, 0},
      {"K.x=1", false, "", 0, "", 0, Answer::kResult, 0},
      {"K.1#0=1", false, "", 0, "", 0, Answer::kResult, 0},
      {"K.1=maybe", false, "", 0, "", 0, Answer::kResult, 0},
      {".1=1", false, "", 0, "", 0, Answer::kResult, 0},
      {"K.1", false, "", 0, "", 0, Answer::kResult, 0},
  };
  for (const Case& c : cases) {
    // A new Script for each case, so a rule from an earlier row cannot answer this one.
    Script script;
    EXPECT_EQ(script.Add(c.text), c.accepted) << c.text;
    if (!c.accepted) continue;
    // The last two arguments are the count over all labels and the count for this label. They are
    // equal here, so this test cannot tell which one a rule uses; the next test passes different
    // ones.
    const ScriptRule* rule =
        script.Match(c.kind, c.position, c.label, c.occurrence ? c.occurrence : 1,
                     c.occurrence ? c.occurrence : 1);
    ASSERT_NE(rule, nullptr) << c.text;
    EXPECT_EQ(rule->answer, c.answer) << c.text;
    EXPECT_EQ(rule->value, c.value) << c.text;
    EXPECT_EQ(rule->label, c.label) << c.text;
  }
}

TEST(AaxHostScript, OccurrencesCountPerLabelWhenTheRuleHasOne) {
  Script script;
  ASSERT_TRUE(script.Add("R.0(IID_Factory)#2=absent"));
  // Fifth query in all but the first for this label, so "#2" does not apply yet; with a label
  // count of 2 it does, whatever the total.
  EXPECT_EQ(script.Match("R", 0, "IID_Factory", 5, 1), nullptr);
  EXPECT_NE(script.Match("R", 0, "IID_Factory", 5, 2), nullptr);
  EXPECT_EQ(script.Match("R", 0, "IID_DescHost", 2, 2), nullptr);
}

TEST(AaxHostGuid, LabelsAndTextsRoundTrip) {
  EXPECT_EQ(GuidText(ids::IID_Factory), "{382B6A96-7FD0-11D6-BCFE-00306542A024}");
  EXPECT_EQ(GuidText(ids::IID_Unknown), "{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(GuidLabel(ids::IID_PlugDef), "IID_PlugDef");
  Guid found{};
  ASSERT_TRUE(GuidOfLabel("IID_CDesc3", found));
  EXPECT_EQ(found, ids::IID_CDesc3);
  EXPECT_FALSE(GuidOfLabel("IID_Nothing", found));
  // A Guid with no label comes back as its text: three fields padded to 8, 4 and 4 hex digits,
  // then the eight bytes, so 10 prints as 0A.
  const Guid unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(GuidLabel(unknown), "{00000001-0002-0003-0405-060708090A0B}");
}

TEST(AaxHostObjects, AnswerCountAndRecord) {
  Host host;
  Unknown* root = host.Root();
  void* answer = nullptr;
  EXPECT_EQ(root->QueryInterface(ids::IID_Factory, &answer), 0);
  ASSERT_NE(answer, nullptr);
  auto* factory = static_cast<ComponentFactory*>(answer);
  void* made = nullptr;
  EXPECT_EQ(factory->CreateInstance(ids::CLS_PMap, nullptr, ids::IID_PMap3, &made), 0);
  ASSERT_NE(made, nullptr);
  auto* map = static_cast<PropertyMapV3*>(made);
  EXPECT_EQ(map->AddProperty(56, 7), 0);
  int32_t value = 0;
  EXPECT_TRUE(map->GetProperty(56, &value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(map->Release(), 0u);
  EXPECT_EQ(factory->Release(), 0u);
  // answer still holds the released factory's pointer here, so the null check below shows that a
  // refused query clears the output.
  EXPECT_EQ(root->QueryInterface(ids::IID_Coll, &answer), kNoInterface);
  EXPECT_EQ(answer, nullptr);
  // Each line is the object's prefix, the method's position and its arguments: 0 is
  // QueryInterface, 2 is Release. The null outer object is written as 0, GetProperty records only
  // its id, and the refused query is recorded too.
  EXPECT_EQ(host.World().transcript.Lines(),
            (std::vector<std::string>{"R.0(IID_Factory)", "F.3(CLS_PMap,0,IID_PMap3)", "M.4(56,7)",
                                      "M.3(56)", "M.2()", "F.2()", "R.0(IID_Coll)"}));
  EXPECT_TRUE(host.FinishAndCheckBalance().empty());
}

TEST(AaxHostObjects, ScriptedAnswersAndOverReleases) {
  Host host;
  host.World().script.Add("R.0(IID_Factory)=null");
  host.World().script.Add("F.3(CLS_Coll)=absent");
  // Starts non-null, so the null seen afterwards must have been written by the scripted answer,
  // which still returns 0.
  void* answer = &host;
  EXPECT_EQ(host.Root()->QueryInterface(ids::IID_Factory, &answer), 0);
  EXPECT_EQ(answer, nullptr);
  host.World().script.Clear();
  host.World().script.Add("DH.3=throw");
  ASSERT_EQ(host.Root()->QueryInterface(ids::IID_DescHost, &answer), 0);
  auto* descriptionHost = static_cast<DescriptionHost*>(answer);
  Unknown* feature = nullptr;
  EXPECT_THROW(descriptionHost->AcquireFeature(ids::IID_Feature, &feature), std::runtime_error);
  // The query gave one reference and the throwing call left the count alone, so two releases take
  // it from 1 to -1. The host has to keep the object beyond zero for the second call to be valid.
  descriptionHost->Release();
  descriptionHost->Release();  // one too many
  const std::vector<std::string> unbalanced = host.FinishAndCheckBalance();
  // One extra release is reported twice, as the final count and as the over-release itself; the
  // size is asserted first because both entries are indexed below.
  ASSERT_EQ(unbalanced.size(), 2u);
  EXPECT_EQ(unbalanced[0], "DH1 holds -1");
  EXPECT_EQ(unbalanced[1], "DH1 released too often");
}

}  // namespace
