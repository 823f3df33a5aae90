// The description proxies of the support library against the AAX test host's objects,
// in one process: forwarding by position, the fallbacks of absent interfaces, the
// stem-format check, local pointer properties, copied maps and procedures registered one
// by one. The host objects are handed over as the root interface a host passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VCollection.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VComponentDescriptor.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VPropertyMap.h"
#include "hosts/aax/Host.h"

namespace {

// Puts the AAX_V* proxies on the test host's root, or on a null root, and checks both their
// answers and the calls that reached the host. Where a test needs an older host, it scripts an
// interface as absent before it creates the proxies that would ask for it. The host's transcript
// names a call by interface letters and method position, such as M.4, so a count of 0 shows that a
// proxy answered by itself. Proxies are locals of the tests and are gone before TearDown() looks
// at the host's balance.
class AaxDescriptionProxyTest : public ::testing::Test {
 protected:
  IACFUnknown* Root() { return reinterpret_cast<IACFUnknown*>(host.Root()); }
  void TearDown() override {
    // Detached before the balance is taken, so that a root attached by a test is not still held
    // when the host counts.
    AAXHostServices::Detach();
    EXPECT_TRUE(host.FinishAndCheckBalance().empty())
        << ::testing::PrintToString(host.FinishAndCheckBalance());
  }
  // Property calls (M.4) that reached the host.
  int HostPropertyCalls() const { return host.World().transcript.Count("M", 4); }

  aaxhost::Host host;
};

TEST_F(AaxDescriptionProxyTest, StemFormatsAreCheckedOnlyWithoutADescriptionHost) {
  // With the description host absent, the proxy judges stem formats by itself.
  host.World().script.Add("R.0(IID_DescHost)=absent");
  std::unique_ptr<AAX_VPropertyMap> map(AAX_VPropertyMap::Create(Root()));
  ASSERT_FALSE(map->HasDescriptionHost());
  EXPECT_EQ(map->AddProperty(51, 0x000D0001), AAX_ERROR_PROPERTY_UNDEFINED);
  EXPECT_EQ(map->AddProperty(52, static_cast<int32_t>(0xFFFE0002u)), AAX_ERROR_PROPERTY_UNDEFINED);
  // Both refusals came from the proxy: no property call has reached the host yet.
  EXPECT_EQ(HostPropertyCalls(), 0);
  EXPECT_EQ(map->AddProperty(51, 0x00010002), AAX_SUCCESS);
  EXPECT_EQ(map->AddProperty(52, 0x000C0008), AAX_SUCCESS);
  EXPECT_EQ(map->AddProperty(52, static_cast<int32_t>(0xFFFF0000u)), AAX_SUCCESS);
  EXPECT_EQ(map->AddProperty(52, static_cast<int32_t>(0xFF9C0000u)), AAX_SUCCESS);
  EXPECT_EQ(map->AddProperty(60, 0x7FFF0000), AAX_SUCCESS);  // only 51 and 52 are checked
  // Four accepted stem formats and the unchecked property 60 make five calls; the two refused ones
  // add nothing.
  EXPECT_EQ(HostPropertyCalls(), 5);

  // The second map is created after the script is cleared, so it finds a description host. The
  // value 0x000D0001, refused above, now goes through.
  host.World().script.Clear();
  std::unique_ptr<AAX_VPropertyMap> described(AAX_VPropertyMap::Create(Root()));
  ASSERT_TRUE(described->HasDescriptionHost());
  EXPECT_EQ(described->AddProperty(51, 0x000D0001), AAX_SUCCESS);
}

TEST_F(AaxDescriptionProxyTest, PointerPropertiesStayLocalWithoutTheThirdVersion) {
  host.World().script.Add("M.0(IID_PMap3)=absent");
  std::unique_ptr<AAX_VPropertyMap> map(AAX_VPropertyMap::Create(Root()));
  int marker = 0;
  // Without the third version, property 43 is refused while 36 is kept in the proxy itself.
  EXPECT_EQ(map->AddPointerProperty(43, &marker), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(map->AddPointerProperty(36, &marker), AAX_SUCCESS);
  EXPECT_EQ(map->AddPointerPropertyForward(36, &host), AAX_SUCCESS);  // a later store replaces
  const void* value = nullptr;
  // The lookup gives the second pointer stored under 36, not &marker. Property 37 was not stored,
  // so the next lookup answers false.
  EXPECT_TRUE(map->GetPointerProperty(36, &value));
  EXPECT_EQ(value, &host);
  EXPECT_FALSE(map->GetPointerProperty(37, &value));
  EXPECT_EQ(host.World().transcript.Count("M", 9), 0);
  // The host map without its third version is handed over as its second.
  EXPECT_NE(map->HostInterface(), nullptr);
  // Losing the third version does not take the second with it: this call still succeeds.
  EXPECT_EQ(map->ForwardV2Op6(nullptr), AAX_SUCCESS);
}

TEST_F(AaxDescriptionProxyTest, ProxiesOnANullRootAnswerTheFallbacks) {
  // A null root gives no host object to any proxy down the chain from collection to effect,
  // component and map. Plain calls answer AAX_ERROR_NULL_OBJECT, the forwarded calls of the effect
  // and component answer AAX_ERROR_UNIMPLEMENTED, and property reads answer false.
  AAX_VCollection collection(nullptr);
  EXPECT_EQ(collection.SetManufacturerName("x"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.AddPackageName("x"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.SetPackageVersion(1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.SetProperties(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(collection.DescriptionHost(), nullptr);
  EXPECT_EQ(collection.HostDefinition(), nullptr);
  // The create calls still return a proxy here, so a describing plug-in can go on calling and gets
  // error codes instead of a null pointer.
  AAX_IEffectDescriptor* effect = collection.CreateEffectDescriptor();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->AddName("x"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->AddProcedure(nullptr, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->ForwardV2Op11(nullptr), AAX_ERROR_UNIMPLEMENTED);
  AAX_IComponentDescriptor* component = effect->CreateComponentDescriptor();
  EXPECT_EQ(component->DeclareAudioInputField(0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component->ForwardV2Op19(nullptr), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(component->RegisterNativeProcessProc(nullptr, nullptr, nullptr, nullptr, nullptr),
            AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component->RegisterProcessProcsFromProperties(nullptr, nullptr, 0),
            AAX_ERROR_NULL_OBJECT);
  AAX_IPropertyMap* map = component->CreatePropertyMap();
  EXPECT_EQ(map->AddProperty(56, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(map->RemoveProperty(56), AAX_ERROR_NULL_OBJECT);
  int32_t value = 0;
  EXPECT_FALSE(map->GetProperty(56, &value));
  EXPECT_FALSE(map->ForwardV2Op7(nullptr));
  EXPECT_EQ(map->HostInterface(), nullptr);
  EXPECT_EQ(collection.AddEffect("id", effect), AAX_ERROR_NULL_OBJECT);
}

TEST_F(AaxDescriptionProxyTest, AddEffectWithoutADescriptorNeverReachesTheHost) {
  AAX_VCollection collection(Root());
  // The root is real this time, so the error is due to the missing descriptor alone, and the count
  // of C.7 shows that the proxy stops the call.
  EXPECT_EQ(collection.AddEffect("id", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(host.World().transcript.Count("C", 7), 0);
  EXPECT_NE(collection.DescriptionHost(), nullptr);
  EXPECT_NE(collection.HostDefinition(), nullptr);
}

TEST_F(AaxDescriptionProxyTest, CopiedMapsHoldIds10To401) {
  AAX_VCollection collection(Root());
  AAX_IEffectDescriptor* effect = collection.CreateEffectDescriptor();
  AAX_IComponentDescriptor* component = effect->CreateComponentDescriptor();
  AAX_IPropertyMap* source = component->CreatePropertyMap();
  // The ids lie just outside and on both ends of the copied range, with one in between. The source
  // map itself takes all five.
  for (int32_t id : {9, 10, 56, 401, 402}) ASSERT_EQ(source->AddProperty(id, id * 2), AAX_SUCCESS);
  AAX_IPropertyMap* copy = component->CopyPropertyMap(source);
  ASSERT_NE(copy, nullptr);
  const std::vector<std::string> calls = host.World().transcript.LinesOf("M");
  std::vector<std::string> added;
  for (const std::string& call : calls) {
    // Keeps the AddProperty calls and leaves out the other map calls. The first five lines come
    // from filling the source and the last three from the copy, which lacks 9 and 402.
    if (call.rfind("M.4(", 0) == 0) added.push_back(call);
  }
  EXPECT_EQ(added, (std::vector<std::string>{"M.4(9,18)", "M.4(10,20)", "M.4(56,112)",
                                             "M.4(401,802)", "M.4(402,804)", "M.4(10,20)",
                                             "M.4(56,112)", "M.4(401,802)"}));
}

TEST_F(AaxDescriptionProxyTest, ProceduresFromPropertiesOneByOneWithoutTheThirdVersion) {
  // Host services are attached so that the trace checked at the end can reach the host.
  AAXHostServices::Attach(Root());
  // Without the third component interface the proxy has to register procedures itself, and without
  // the third map interface the procedure pointer is held in the proxy map.
  host.World().script.Add("K.0(IID_CDesc3)=absent");
  host.World().script.Add("M.0(IID_PMap3)=absent");
  AAX_VCollection collection(Root());
  AAX_IComponentDescriptor* component =
      collection.CreateEffectDescriptor()->CreateComponentDescriptor();
  AAX_IPropertyMap* properties = component->CreatePropertyMap();
  int procedure = 0;
  ASSERT_EQ(properties->AddProperty(13, 1), AAX_SUCCESS);
  ASSERT_EQ(properties->AddPointerProperty(36, &procedure), AAX_SUCCESS);
  // Filled with 99 so that a written 0 can be told from an untouched entry. One procedure gives
  // ids[0] = 1 and the terminator ids[1] = 0, which is why an array of one is too small below.
  uint32_t ids[3] = {99, 99, 99};
  EXPECT_EQ(component->RegisterProcessProcsFromProperties(properties, ids, 3), AAX_SUCCESS);
  EXPECT_EQ(ids[0], 1u);
  EXPECT_EQ(ids[1], 0u);
  // One registration through K.16 and none through K.20, the call that takes a whole map.
  EXPECT_EQ(host.World().transcript.Count("K", 16), 1);
  EXPECT_EQ(host.World().transcript.Count("K", 20), 0);
  // No room for the ids and their terminator.
  EXPECT_EQ(component->RegisterProcessProcsFromProperties(properties, ids, 1),
            AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW);
  // Neither the complete map nor the refused short array leaves a trace, so the one counted below
  // belongs to the incomplete map.
  EXPECT_TRUE(host.World().traces.empty());

  // A map that names a native procedure id without the procedure is traced.
  AAX_IPropertyMap* incomplete = component->CreatePropertyMap();
  ASSERT_EQ(incomplete->AddProperty(14, 1), AAX_SUCCESS);
  // A null array of size 0 is accepted when the caller wants no ids. The missing procedure is
  // reported by the trace, not by the result.
  EXPECT_EQ(component->RegisterProcessProcsFromProperties(incomplete, nullptr, 0), AAX_SUCCESS);
  ASSERT_EQ(host.World().traces.size(), 1u);
  EXPECT_EQ(host.World().traces[0].text,
            "AAX_VComponentDescriptor.cpp: ManuallyAddProcessProcs() - no value found for "
            "AAX_eProperty_NativeProcessProc");
}

TEST_F(AaxDescriptionProxyTest, ProceduresFromPropertiesGoToTheThirdVersion) {
  AAX_VCollection collection(Root());
  AAX_IComponentDescriptor* component =
      collection.CreateEffectDescriptor()->CreateComponentDescriptor();
  AAX_IPropertyMap* properties = component->CreatePropertyMap();
  uint32_t ids[2] = {};
  EXPECT_EQ(component->RegisterProcessProcsFromProperties(properties, ids, 2), AAX_SUCCESS);
  // The host gets its own map rather than the proxy, along with the caller's array and its size of
  // 2. The map is empty, and the proxy passes it on all the same.
  EXPECT_EQ(host.World().transcript.LinesOf("K").back(), "K.20(M,ptr,2)");
}

TEST_F(AaxDescriptionProxyTest, FeaturesOfTheDescriptionHost) {
  AAX_VCollection collection(Root());
  AAX_IDescriptionHost* descriptionHost = collection.DescriptionHost();
  ASSERT_NE(descriptionHost, nullptr);
  // The host knows no feature: the answer is null, and nothing is held.
  AAX_OwningRef<AAX_IFeatureInfo> feature(descriptionHost->QueryFeature(IID_AAX_FeatureInfo));
  EXPECT_TRUE(feature.IsEmpty());
  // The count shows that the null came from the host's answer and not from a proxy that failed to
  // ask.
  EXPECT_EQ(host.World().transcript.Count("DH", 3), 1);
}

}  // namespace
