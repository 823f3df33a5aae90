// The framework's effect-parameters layer delivering synchronized parameter values to the
// audio thread: registration, the state number posted with every packet post, delivery to
// the first block whose state number reaches a list's (also across the counter's wrap),
// and the most values one block takes. Driven through the process procedure as a host's
// audio thread drives it, with the test host's objects in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CLinearTaperDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CNumberDisplayDelegate.h"
#include "AAX_SDK/Interfaces/AAX_CParameter.h"
#include "aax_in_process_host.h"
#include "framework/AAX/AAX_CIPluginParameters.h"
#include "hosts/aax/RuntimeObjects.h"

namespace {

using plugfw::AAX_CIPluginParameters;

IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

AAX_IParameter* MakeParameter(const char* id, bool automatable) {
  return new AAX_CParameter<double>(id, AAX_CString(id), 0.0, AAX_CLinearTaperDelegate<double>(0.0, 10.0),
                                    AAX_CNumberDisplayDelegate<double>(), automatable);
}

// Three parameters ("a", "b", "c" not automatable); every render records what it received.
class SyncEffect : public AAX_CIPluginParameters {
 public:
  struct Value {
    std::string id;
    double value;
  };
  AAX_Result SetUpEffect() override {
    for (const char* id : {"a", "b"}) mParameterManager.AddParameter(MakeParameter(id, true));
    mParameterManager.AddParameter(MakeParameter("c", false));
    return AAX_SUCCESS;
  }
  void RenderContext(void* const*, const ValuePair* const* values, int32_t count) override {
    std::vector<Value> received;
    for (int32_t i = 0; i < count; ++i) {
      double value = -1.0;
      values[i]->value->GetValueAsDouble(&value);
      received.push_back({values[i]->identifier, value});
    }
    renders.push_back(received);
  }
  void Synchronize(const char* id) {
    AAX_IParameter* parameter = nullptr;
    ASSERT_EQ(FindParameter(id, &parameter), AAX_SUCCESS);
    AddSynchronizedParameter(*parameter);
  }
  std::vector<std::vector<Value>> renders;
};

class SynchronizedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    AAXHostServices::Attach(host.Root());
    effect = new SyncEffect();
    effect->EffectFace()->AddRef();
    ASSERT_EQ(effect->Initialize(AsUnknown(instance)), AAX_SUCCESS);
    ASSERT_EQ(effect->FillPrivateField(AAX_CIPluginParameters::kFieldPrivateData, privateData, sizeof privateData),
              AAX_SUCCESS);
    context[AAX_CIPluginParameters::kFieldPrivateData] = privateData;
    context[AAX_CIPluginParameters::kFieldStateNumber] = &stateNumber;
  }
  void TearDown() override {
    effect->OnHostIdle();
    effect->Uninitialize();
    effect->EffectFace()->Release();
    AAXHostServices::Detach();
  }
  // One block carrying the state number; what its render received.
  std::vector<SyncEffect::Value> Block(int64_t number) {
    stateNumber = number;
    void* const contexts[1] = {context};
    AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 1);
    return effect->renders.empty() ? std::vector<SyncEffect::Value>{} : effect->renders.back();
  }
  void Post(int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_EQ(effect->PostDirtyPackets(), AAX_SUCCESS);
  }
  std::vector<int64_t> PostedNumbers() const {
    std::vector<int64_t> numbers;
    for (const auto& packet : instance.controller1->packets) {
      int64_t number = 0;
      if (packet.size() != sizeof number) continue;
      std::memcpy(&number, packet.data(), sizeof number);
      numbers.push_back(number);
    }
    return numbers;
  }
  int AssertionsWith(const std::string& expression) {
    int count = 0;
    for (const auto& line : host.World().assertions) count += line.find(expression) != std::string::npos ? 1 : 0;
    return count;
  }
  // The reports whose expression is exactly this text (a report reads "file:line: text
  // (options n)").
  int AssertionsWorded(const std::string& expression) {
    int count = 0;
    for (const auto& line : host.World().assertions) {
      const size_t start = line.find(": ");
      const size_t end = line.rfind(" (options ");
      if (start == std::string::npos || end == std::string::npos || end < start + 2) continue;
      count += line.substr(start + 2, end - start - 2) == expression ? 1 : 0;
    }
    return count;
  }

  aax_test::InProcessHost host;
  aaxhost::HostInstance& instance = host.World().Make<aaxhost::HostInstance>(aaxhost::Offer::kEvery);
  SyncEffect* effect = nullptr;  // owned by its face
  uint8_t privateData[8] = {};
  int64_t stateNumber = 0;
  void* context[26] = {};
};

TEST_F(SynchronizedValues, WithoutRegisteredParametersEveryPostCarriesTheNextNumber) {
  Post(3);
  EXPECT_EQ(PostedNumbers(), (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(effect->NextStateNumber(), 3);
  ASSERT_EQ(effect->ApplyHostParameterValue("a", 0.5), AAX_SUCCESS);
  Post();
  EXPECT_TRUE(Block(100).empty());
  EXPECT_EQ(effect->renders.size(), 1u);
}

// A registered parameter's applied values go out under the number of the next post; each
// block takes the lists whose numbers it has reached, once; the same parameter registered
// twice, or changed twice before one post, gives one value.
TEST_F(SynchronizedValues, ValuesReachTheFirstBlockThatReachesTheirNumber) {
  effect->Synchronize("a");
  effect->Synchronize("a");
  effect->Synchronize("b");
  Post(5);  // numbers 0 to 4, nothing changed
  ASSERT_EQ(effect->ApplyHostParameterValue("a", 0.2), AAX_SUCCESS);
  ASSERT_EQ(effect->ApplyHostParameterValue("a", 0.3), AAX_SUCCESS);
  ASSERT_EQ(effect->ApplyHostParameterValue("c", 0.9), AAX_SUCCESS);  // not registered
  Post();                                                              // number 5
  ASSERT_EQ(effect->ApplyHostParameterValue("b", 1.0), AAX_SUCCESS);
  Post();  // number 6
  EXPECT_TRUE(Block(4).empty());
  const auto fifth = Block(5);
  ASSERT_EQ(fifth.size(), 1u);
  EXPECT_EQ(fifth[0].id, "a");
  EXPECT_DOUBLE_EQ(fifth[0].value, 3.0);  // the value at the post
  EXPECT_TRUE(Block(5).empty());          // delivered once
  const auto later = Block(9);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].id, "b");
  EXPECT_DOUBLE_EQ(later[0].value, 10.0);
  EXPECT_EQ(AssertionsWith("Automatable"), 0);
}

// Across the counter's wrap: a block whose number lies below -65535 takes the lists
// numbered above 65535.
TEST(SynchronizedValuesWrap, ABlockPastTheWrapTakesTheListsBeforeIt) {
  const struct {
    int64_t listNumber;
    int64_t blockNumber;
    bool delivered;
  } cases[] = {
      {70000, -70000, true}, {70000, 69999, false}, {70000, 70000, true},
      {70000, -65535, false}, {5, -70000, false},   {65535, -70000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.listNumber) + " at " + std::to_string(c.blockNumber));
    // Without host objects the posts reach no host, but each still takes its number.
    auto* effect = new SyncEffect();
    effect->EffectFace()->AddRef();
    ASSERT_EQ(effect->Initialize(nullptr), AAX_SUCCESS);
    uint8_t privateData[8] = {};
    effect->FillPrivateField(AAX_CIPluginParameters::kFieldPrivateData, privateData, sizeof privateData);
    effect->Synchronize("a");
    for (int64_t i = 0; i < c.listNumber; ++i) effect->PostDirtyPackets();
    ASSERT_EQ(effect->NextStateNumber(), c.listNumber);
    effect->ApplyHostParameterValue("a", 0.5);
    effect->PostDirtyPackets();
    int64_t number = c.blockNumber;
    void* context[26] = {};
    context[AAX_CIPluginParameters::kFieldPrivateData] = privateData;
    context[AAX_CIPluginParameters::kFieldStateNumber] = &number;
    void* const contexts[1] = {context};
    AAX_CIPluginParameters::ProcessProcedure(contexts, contexts + 1);
    ASSERT_EQ(effect->renders.size(), 1u);
    EXPECT_EQ(effect->renders[0].size(), c.delivered ? 1u : 0u);
    effect->OnHostIdle();
    effect->Uninitialize();
    effect->EffectFace()->Release();
  }
}

// One block takes at most 128 values; the rest are not delivered. A state list that does
// not fit whole is reported once, and each value left out once more.
TEST_F(SynchronizedValues, OneBlockTakesAtMost128Values) {
  effect->Synchronize("a");
  effect->Synchronize("b");
  const struct {
    const char* what;
    int singleLists;      // lists of one value ("a")
    bool thenAPair;       // then one list of two values ("a" and "b")
    int listsOverflowing;
    int valuesLeftOut;
  } cases[] = {
      {"128 lists of one", 128, false, 0, 0},
      {"130 lists of one", 130, false, 2, 2},
      {"126 of one, then a pair", 126, true, 0, 0},
      {"127 of one, then a pair", 127, true, 1, 1},
      {"128 of one, then a pair", 128, true, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.World().assertions.clear();
    for (int i = 0; i < c.singleLists; ++i) {
      ASSERT_EQ(effect->ApplyHostParameterValue("a", (i % 10) / 10.0), AAX_SUCCESS);
      Post();
    }
    if (c.thenAPair) {
      ASSERT_EQ(effect->ApplyHostParameterValue("a", 0.5), AAX_SUCCESS);
      ASSERT_EQ(effect->ApplyHostParameterValue("b", 0.5), AAX_SUCCESS);
      Post();
    }
    const size_t sent = static_cast<size_t>(c.singleLists + (c.thenAPair ? 2 : 0));
    EXPECT_EQ(Block(effect->NextStateNumber()).size(), std::min<size_t>(sent, 128));
    EXPECT_EQ(AssertionsWorded("sCap >= mSize + (int64_t)inOther.size()"), c.listsOverflowing);
    EXPECT_EQ(AssertionsWorded("sCap > mSize"), c.valuesLeftOut);
    EXPECT_EQ(host.World().assertions.size(), static_cast<size_t>(c.listsOverflowing + c.valuesLeftOut));
    EXPECT_TRUE(Block(effect->NextStateNumber()).empty());
    effect->OnHostIdle();  // frees what the blocks handed back
  }
}

// Registration reports a parameter the host may not automate and more than 32 identifiers,
// and registers them all the same.
TEST_F(SynchronizedValues, RegistrationReportsWhatItShouldNotTake) {
  effect->Synchronize("c");
  EXPECT_EQ(AssertionsWorded("inParameter.Automatable()"), 1);
  ASSERT_EQ(effect->ApplyHostParameterValue("c", 0.4), AAX_SUCCESS);
  Post();
  const auto values = Block(0);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].id, "c");

  std::vector<std::unique_ptr<AAX_IParameter>> others;
  for (int i = 0; i < 31; ++i) {
    others.emplace_back(MakeParameter(("s" + std::to_string(i)).c_str(), true));
    effect->AddSynchronizedParameter(*others.back());
  }
  const std::string limit = "kSynchronizedParameterQueueSize >= mSynchronizedParameters.size()";
  EXPECT_EQ(AssertionsWorded(limit), 0);  // 32 registered
  others.emplace_back(MakeParameter("s31", true));
  effect->AddSynchronizedParameter(*others.back());
  EXPECT_EQ(AssertionsWorded(limit), 1);              // the 33rd
  effect->AddSynchronizedParameter(*others.front());  // known: nothing new
  EXPECT_EQ(AssertionsWorded(limit), 2);              // still above 32
}

}  // namespace
