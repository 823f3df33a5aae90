// Idle work with the editor closed and open, the automatic update check, the version-check
// address and the host display names.
#include <gtest/gtest.h>

#include <string>

#include "effect_test_support.h"
#include "plugin/HostDisplayNames.h"
#include "plugin/UpdateCheck.h"

namespace {

using effect_test::EffectRig;
using effect_test::NoisePair;
using P = OmbrelV2nogpu;

// Exercises the idle hook with the UI flag off and on, then the version-check address builder and
// the host-name lookup. Each idle test builds an EffectRig, sets parameters through it, calls
// OnIdle and reads the pending flags the call leaves. The automatic-check flag is static, so all
// rigs in the process share it. The closed-editor test expects it unset and therefore has to run
// before the test that sets it. The address and name tests mostly call free functions that fill a
// text buffer.
TEST(EffectIdle, ClosedEditorOnlyReportsTheLatency) {
  EffectRig rig;
  rig->IdentifyHost("REAPER");
  rig.Set(P::kGuiScale, 1.5);
  rig.Set(P::kFilterMode, P::kModeMinimumPhase);
  // These samples have to raise the refresh flag, or the later check that idle leaves it pending
  // would prove nothing.
  rig.Process(NoisePair(4800));
  ASSERT_TRUE(rig->IsRefreshPending());

  rig->OnIdle();
  EXPECT_EQ(rig->GetLatency(), 256);
  EXPECT_TRUE(rig->IsRescalePending());
  EXPECT_TRUE(rig->IsRefreshPending());
  EXPECT_TRUE(rig->IsEditorStatePending());
  EXPECT_FALSE(P::AutomaticCheckDone());
}

TEST(EffectIdle, UIOpenFlagFollowsTheHooks) {
  EffectRig rig(false);
  EXPECT_FALSE(rig->IsUIOpen());
  rig->OnUIOpen();
  EXPECT_TRUE(rig->IsUIOpen());
  rig->OnUIClose();
  EXPECT_FALSE(rig->IsUIOpen());
}

// The only test of this program that runs the idle work with the UI open: the check is
// done once per process.
TEST(EffectIdle, AutomaticUpdateCheckRunsOncePerProcess) {
  // This instance goes first because nothing here clears the static flag again: with the option at
  // 0, an idle call with the UI open must leave it unset.
  EffectRig off(false);
  off.Set(P::kUpdateCheck, 0);
  off->OnUIOpen();
  off->OnIdle();
  EXPECT_FALSE(P::AutomaticCheckDone());

  EffectRig first(false);
  first->OnUIOpen();
  first->OnIdle();
  EXPECT_TRUE(P::AutomaticCheckDone());
  EXPECT_FALSE(P::UpdateAvailable());

  EffectRig second(false);
  second->OnUIOpen();
  second->OnIdle();
  EXPECT_TRUE(P::AutomaticCheckDone());
  EXPECT_FALSE(P::UpdateAvailable());
  // No editor, so no page is opened and the answer is false.
  EXPECT_FALSE(second->OpenVersionCheckPage("OmbrelV2nogpu", "2.3.9", kVersionCheckUrlFormat));
}

TEST(EffectUpdateCheck, ProductKeyAndAddress) {
  struct Case {
    const char* product;
    const char* version;
    const char* query;
  };
  // The suffix "nogpu" is dropped only in lower case, so "OmbrelV2NOGPU" stays whole and a product
  // named just "nogpu" leaves an empty key. Null product or version gives an empty field, not a
  // failure.
  const Case cases[] = {
      {"OmbrelV2nogpu", "2.3.9", "product=OmbrelV2&version=2.3.9"},
      {"OmbrelV2NOGPU", "2.3.9", "product=OmbrelV2NOGPU&version=2.3.9"},
      {"nogpu", "1.0.0", "product=&version=1.0.0"},
      {"Other", "v2.3.9", "product=Other&version=v2.3.9"},
      {nullptr, nullptr, "product=&version="},
  };
  for (const Case& c : cases) {
    plugfw::TextBuffer url;
    ASSERT_TRUE(FormatVersionCheckUrl(c.product, c.version, kVersionCheckUrlFormat, url));
    const std::string text = url.Get();
    const std::string page = "/productversioncheck?";
    ASSERT_NE(text.find(page), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find(page) + page.size()), c.query);
    EXPECT_EQ(text.rfind("https://", 0), 0u) << text;
  }
  // A null format is the one input refused here; null names were accepted above.
  plugfw::TextBuffer url;
  EXPECT_FALSE(FormatVersionCheckUrl("OmbrelV2nogpu", "2.3.9", nullptr, url));
}

TEST(EffectUpdateCheck, LongNamesAreCut) {
  const std::string longName(400, 'a');
  plugfw::TextBuffer key;
  VersionCheckProductKey(longName.c_str(), key);
  // The key keeps 255 of the 400 characters.
  EXPECT_EQ(key.GetLength(), 255);
  plugfw::TextBuffer url;
  const std::string huge(2000, 'b');
  // An overlong version still counts as success: the address is cut at the maximum length.
  ASSERT_TRUE(FormatVersionCheckUrl("x", huge.c_str(), kVersionCheckUrlFormat, url));
  EXPECT_EQ(url.GetLength(), kMaxVersionCheckUrlLength);
}

TEST(EffectHostNames, DisplayNameOfEachId) {
  struct Case {
    int id;
    const char* name;
  };
  // Ids -1, 0 and 61 fall outside the named ones and give "Unknown".
  const Case cases[] = {
      {-1, "Unknown"},        {0, "Unknown"},     {61, "Unknown"},         {1, "Reaper"},
      {2, "Protools"},        {7, "FL Studio"},   {24, "Standalone"},      {27, "Vst3 Test Host"},
      {35, "WWW"},            {44, "Blue Cat's Vst Host"},                 {57, "VST Live"},
      {60, "Izotope VST3 Host"},
  };
  for (const Case& c : cases) {
    // The buffer starts with text to show that the lookup replaces it and never appends, for
    // unknown ids too.
    plugfw::TextBuffer name("previous text");
    GetHostDisplayName(c.id, name);
    EXPECT_STREQ(name.Get(), c.name) << c.id;
  }
}

// The name the AAX deliverable gives its host identifies as 2 and shows as "Protools".
TEST(EffectHostNames, IdentifiedHostsShowTheirName) {
  EffectRig rig(false);
  rig->IdentifyHost("ProTools");
  plugfw::TextBuffer name;
  GetHostDisplayName(rig->GetHostId(), name);
  EXPECT_STREQ(name.Get(), "Protools");

  plugfw::TextBuffer about;
  rig->BuildAboutText(about);
  const std::string text = about.Get();
  EXPECT_NE(text.find("Manufacturer: Drovenic\nPlugin name: OmbrelV2nogpu\nVersion: 2.3.9\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Host: Protools"), std::string::npos) << text;
}

}  // namespace
