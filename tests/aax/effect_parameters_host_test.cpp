// The default effect-parameters object's page-table request against the test host's page
// tables: the description hook runs only with a table that offers its first interface, and
// every host interface taken for it is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_CEffectParameters.h"
#include "AAX_SDK/Interfaces/AAX_IPageTable.h"
#include "hosts/aax/RuntimeObjects.h"

namespace {

using aaxhost::Offer;

constexpr uint32_t kTableType = 0x5067544C;  // PgTL

IACFUnknown* AsUnknown(aaxhost::HostObject& object) {
  return static_cast<IACFUnknown*>(object.FaceFor(aaxhost::ids::IID_Unknown));
}

// Records each description request and reaches the host through the table it was given.
class DescribingEffect : public AAX_CEffectParameters {
 public:
  static constexpr AAX_Result kDescribed = 42;
  struct Request {
    uint32_t type;
    uint32_t pageSize;
  };
  AAX_Result DescribePageTable(uint32_t type, uint32_t pageSize, AAX_IPageTable* table) override {
    requests.push_back({type, pageSize});
    if (table) table->ForwardV1Slot3(nullptr);
    return kDescribed;
  }
  std::vector<Request> requests;
};

struct Case {
  const char* what;
  bool withTable;
  Offer offer;
  bool described;
};

TEST(AaxPageTableRequest, TheDescriptionRunsOnlyWithAFirstVersionTable) {
  const Case cases[] = {
      {"every version", true, Offer::kEvery, true},
      {"the first version only", true, Offer::kFirst, true},
      {"no page-table interface", true, Offer::kNone, false},
      {"no table", false, Offer::kEvery, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    aaxhost::HostWorld world;
    auto& table = world.Make<aaxhost::HostPageTable>(c.offer);
    auto& ignored = world.Make<aaxhost::HostInstance>(Offer::kNone);
    auto* effect = new DescribingEffect();
    effect->EffectFace()->AddRef();
    const AAX_Result result =
        effect->OnPageTableRequest(kTableType, 5, AsUnknown(ignored), c.withTable ? AsUnknown(table) : nullptr);
    EXPECT_EQ(result, c.described ? DescribingEffect::kDescribed : AAX_SUCCESS);
    ASSERT_EQ(effect->requests.size(), c.described ? 1u : 0u);
    if (c.described) {
      EXPECT_EQ(effect->requests[0].type, static_cast<uint32_t>(kTableType));
      EXPECT_EQ(effect->requests[0].pageSize, 5u);
    }
    int reached = 0;
    for (const auto& call : world.transcript.Calls()) reached += call.Text().rfind("PT1.3(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reached, c.described ? 1 : 0);
    // Nothing of the host object the request ignores is used.
    EXPECT_EQ(ignored.References(), 0);
    effect->EffectFace()->Release();
    EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
  }
}

// Without a description of its own the effect answers that it has none.
TEST(AaxPageTableRequest, TheDefaultDescriptionIsUnimplemented) {
  aaxhost::HostWorld world;
  auto& table = world.Make<aaxhost::HostPageTable>(Offer::kEvery);
  auto* effect = new AAX_CEffectParameters();
  effect->EffectFace()->AddRef();
  EXPECT_EQ(effect->OnPageTableRequest(1, 8, nullptr, AsUnknown(table)), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect->OnPageTableRequest(1, 8, nullptr, nullptr), AAX_SUCCESS);
  effect->EffectFace()->Release();
  EXPECT_EQ(world.Unbalanced(), std::vector<std::string>{});
}

}  // namespace
