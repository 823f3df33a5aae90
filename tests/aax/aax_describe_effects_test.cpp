// The effect's description for other plug-in descriptions than the deliverable's, in one
// process against the AAX test host's objects: stem formats, names of several lines,
// configurations beyond the plug-in id lists, and side-chain configurations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VCollection.h"
#include "framework/AAX/AAX_SIPluginComponentSetup.h"
#include "framework/AAX/IPluginAAX_Describe.h"
#include "framework/PointerList.h"
#include "hosts/aax/Host.h"

namespace plugfw {

namespace {

// Describes made-up plug-ins to the AAX test host and checks what the host recorded. One static
// description serves the whole program: Describe() fills it, GetAAXEffectDescription() hands it
// out, and DescribeEffects(), which takes no description as an argument, works from it. A test
// therefore calls Describe() before Run() and reads the outcome through Effect() and Properties().
// The stem format test needs no host: it parses a channel string and asks about single buses.
AAXEffectDescription& TestDescription() {
  static AAXEffectDescription description{};
  return description;
}

}  // namespace

// Hands out the static object by reference, so values set by a later Describe() show through it.
const AAXEffectDescription& GetAAXEffectDescription() { return TestDescription(); }

}  // namespace plugfw

namespace {

using plugfw::AAXEffectDescription;
using plugfw::FourCharCode;

// The description outlives a test, so these fields are overwritten on every call. Both id lists
// get two entries, which leaves a third configuration without ids of its own.
void Describe(const char* name, const char* ioString) {
  AAXEffectDescription& description = plugfw::TestDescription();
  description.config.pluginName = name;
  description.config.makerName = "Maker";
  description.config.channelIOString = ioString;
  description.config.makerId = FourCharCode("MkId");
  description.config.uniqueId = FourCharCode("PlId");
  description.config.version = 0x00010203;
  description.effectId = "com.maker.test";
  description.category = 4;
  description.firstPluginIds[0] = FourCharCode("F001");
  description.firstPluginIds[1] = FourCharCode("F002");
  description.secondPluginIds[0] = FourCharCode("S001");
  description.secondPluginIds[1] = FourCharCode("S002");
}

TEST(AaxStemFormats, ByChannelCountOfTheBus) {
  plugfw::PointerList<plugfw::ChannelIOConfig> configs;
  int maxIn = 0, maxOut = 0, maxInBuses = 0, maxOutBuses = 0;
  plugfw::ParseChannelIOString("1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 9-9 *-* 2.1-1", configs, maxIn,
                               maxOut, maxInBuses, maxOutBuses);
  // The low half is the channel count: 7 channels give 0x00080007 and 8 give 0x000C0008. Nine
  // channels and the wildcard share 0xFF9C0000, whose low half is 0.
  const uint32_t expected[] = {0x00000001, 0x00010002, 0x00020003, 0x00040004, 0x00050005,
                               0x00060006, 0x00080007, 0x000C0008, 0xFF9C0000, 0xFF9C0000};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(plugfw::StemFormatForChannels(*configs.Get(i), plugfw::kInputDirection, 0),
              expected[i])
        << i;
    EXPECT_EQ(plugfw::StemFormatForChannels(*configs.Get(i), plugfw::kOutputDirection, 0),
              expected[i])
        << i;
  }
  // A bus the configuration does not have has no stem.
  EXPECT_EQ(plugfw::StemFormatForChannels(*configs.Get(10), plugfw::kInputDirection, 1),
            0x00000001u);
  // 2.1-1 has input buses 0 and 1, so index 2 is the first past the end.
  EXPECT_EQ(plugfw::StemFormatForChannels(*configs.Get(10), plugfw::kInputDirection, 2),
            plugfw::AAX_eStemFormat_None);
  configs.Empty(true);
}

class AaxDescribeEffectsTest : public ::testing::Test {
 protected:
  AAX_Result Run() {
    AAX_VCollection collection(reinterpret_cast<IACFUnknown*>(host.Root()));
    return plugfw::DescribeEffects(collection);
  }
  // Call it after Run(): it expects one collection holding one effect and goes straight to the
  // first of each.
  const aaxhost::HostEffectDescriptor& Effect() {
    const auto collections = host.Collections();
    EXPECT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0]->effects.size(), 1u);
    return *collections[0]->effects[0].descriptor;
  }
  static std::vector<std::pair<int32_t, int32_t>> Properties(
      const aaxhost::HostComponentDescriptor& component) {
    // A component without a procedure or property map yields an empty list. The pairs keep the
    // host's order, which the tests rely on when they index by position.
    if (component.procedures.empty() || !component.procedures[0].properties) return {};
    return component.procedures[0].properties->properties;
  }
  void TearDown() override { EXPECT_TRUE(host.FinishAndCheckBalance().empty()); }

  aaxhost::Host host;
};

TEST_F(AaxDescribeEffectsTest, EveryLineOfTheNameIsAddedUntilAnEmptyOne) {
  Describe("Long Name\nShort\n\nIgnored", "1-1");
  EXPECT_EQ(Run(), AAX_SUCCESS);
  EXPECT_EQ(Effect().names, (std::vector<std::string>{"Long Name", "Short"}));
  EXPECT_EQ(host.Collections()[0]->packageNames, (std::vector<std::string>{"Long Name", "Short"}));
  EXPECT_EQ(Effect().categories, std::vector<uint32_t>{4});
  EXPECT_EQ(host.Collections()[0]->effects[0].id, "com.maker.test");
  EXPECT_EQ(host.Collections()[0]->manufacturer, "Maker");
}

TEST_F(AaxDescribeEffectsTest, ComponentsBeyondTheIdListsGetNoSecondId) {
  // Three configurations meet two pairs of ids. The second component still ends with property 14
  // and S002, while the third ends with property 13 set to "none" and has no 14 after it.
  Describe("Name", "1-1 2-2 4-4");
  EXPECT_EQ(Run(), AAX_SUCCESS);
  ASSERT_EQ(Effect().components.size(), 3u);
  const auto third = Properties(*Effect().components[2]);
  ASSERT_EQ(third.size(), 9u);
  EXPECT_EQ(third[1], std::make_pair(51, 0x00040004));
  EXPECT_EQ(third.back(), std::make_pair(13, FourCharCode("none")));
  EXPECT_EQ(Properties(*Effect().components[1]).back(), std::make_pair(14, FourCharCode("S002")));
}

TEST_F(AaxDescribeEffectsTest, SideChainConfigurationsAreTheOnlyOnesDescribed) {
  // 1-1 has no second input bus and is dropped. The ids follow the components described, not the
  // configurations listed: 1.1-1 comes second in the string but gets F001, and 2.1-2 gets F002.
  Describe("Name", "1-1 1.1-1 2.1-2");
  EXPECT_EQ(Run(), AAX_SUCCESS);
  ASSERT_EQ(Effect().components.size(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    const aaxhost::HostComponentDescriptor& component = *Effect().components[c];
    bool sideChain = false;
    for (const auto& field : component.fields) {
      if (field.index == 26) sideChain = field.declaration == "side-chain input";
    }
    EXPECT_TRUE(sideChain) << c;
    const auto properties = Properties(component);
    ASSERT_FALSE(properties.empty());
    // Property 116 comes first here and moves the rest along by one: 51 sits at index 2, where the
    // test without side chains finds it at index 1.
    EXPECT_EQ(properties[0], std::make_pair(116, 1));
    EXPECT_EQ(properties[properties.size() - 2],
              std::make_pair(13, c == 0 ? FourCharCode("F001") : FourCharCode("F002")));
  }
  EXPECT_EQ(Properties(*Effect().components[1])[2], std::make_pair(51, 0x00010002));
}

}  // namespace
