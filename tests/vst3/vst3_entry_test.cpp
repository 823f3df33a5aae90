// The module entry: the factory, its one class record and instance creation.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "framework/VST3/VST3Entry.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vst3_test_host.h"
#include "vst3sdk_extras/PluginFactory.h"

namespace vst3_test {
// Process-wide switch: while it is true, making an object raises. A test that sets it has to clear
// it before another object is wanted.
extern bool gObjectConstructionRaises;
}  // namespace vst3_test

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::ToAscii;

// Eight fixed bytes, then the codes 'QxDn' and 'Qx72' in reading order. The array is uint8_t
// because values such as 0xE7 do not fit a signed char in a braced list, hence the casts to const
// char* at the calls.
constexpr uint8_t kExpectedClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                          'Q',  'x',  'D',  'n',  'Q',  'x',  '7',  '2'};

// Holds the factory reference GetPluginFactory hands out.
struct FactoryRef {
  FactoryRef() : factory(GetPluginFactory()) {}
  // Gives back exactly one reference, so a FactoryRef must not be copied. The null check matters
  // when ASSERT_NE leaves a test early.
  ~FactoryRef() {
    if (factory) factory->release();
  }
  IPluginFactory* factory;
};

// A successful queryInterface adds a reference, which the caller must release. If the interface is
// refused, the caller sees null.
IPluginFactory3* AsFactory3(IPluginFactory* factory) {
  IPluginFactory3* factory3 = nullptr;
  factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3));
  return factory3;
}

TEST(Vst3EntryTest, ClassIdHoldsFixedBytesThenMakerAndPluginCodes) {
  TUID cid;
  plugfw::MakeVST3ClassId(plugfw::FourCharCode("QxDn"), plugfw::FourCharCode("Qx72"), cid);
  EXPECT_EQ(0, std::memcmp(cid, kExpectedClassId, sizeof(cid)));
}

TEST(Vst3EntryTest, FactoryDescribesOneAudioEffectClass) {
  FactoryRef ref;
  ASSERT_NE(ref.factory, nullptr);

  PFactoryInfo factoryInfo;
  ASSERT_EQ(ref.factory->getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Drovenic");
  EXPECT_EQ(factoryInfo.flags, 16);
  ASSERT_EQ(ref.factory->countClasses(), 1);

  PClassInfo info;
  ASSERT_EQ(ref.factory->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(0, std::memcmp(info.cid, kExpectedClassId, sizeof(TUID)));
  EXPECT_EQ(info.cardinality, 2147483647);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "OmbrelV2nogpu");

  IPluginFactory3* factory3 = AsFactory3(ref.factory);
  ASSERT_NE(factory3, nullptr);
  PClassInfo2 info2;
  ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(0, std::memcmp(info2.cid, kExpectedClassId, sizeof(TUID)));
  EXPECT_EQ(info2.classFlags, 2u);
  EXPECT_STREQ(info2.subCategories, "Fx|EQ");
  // Compared with the factory's own answer, not a literal, so the two records cannot drift apart.
  EXPECT_STREQ(info2.vendor, factoryInfo.vendor);
  EXPECT_STREQ(info2.version, "2.3.9");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.6.13");
  EXPECT_EQ(info2.name[sizeof(info2.name) - 1], 0);

  PClassInfoW infoW;
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(ToAscii(infoW.name), "OmbrelV2nogpu");
  EXPECT_EQ(ToAscii(infoW.vendor), "Drovenic");
  EXPECT_EQ(ToAscii(infoW.version), "2.3.9");
  EXPECT_EQ(ToAscii(infoW.sdkVersion), "VST 3.6.13");
  // Pairs with the reference AsFactory3 obtained; ref still holds its own.
  factory3->release();

  // With one class only index 0 is valid, so both neighbours are tried, then a valid index with
  // nowhere to write.
  EXPECT_EQ(ref.factory->getClassInfo(1, &info), kInvalidArgument);
  EXPECT_EQ(ref.factory->getClassInfo(-1, &info), kInvalidArgument);
  EXPECT_EQ(ref.factory->getClassInfo(0, nullptr), kInvalidArgument);
}

TEST(Vst3EntryTest, SecondCallHandsOutTheSameFactoryWithOneMoreReference) {
  FactoryRef first;
  FactoryRef second;
  EXPECT_EQ(first.factory, second.factory);
  // The count is 1 after first, 2 after second and 3 here. This holds only if no earlier test left
  // a reference behind; the release below leaves 2 for the two destructors.
  EXPECT_EQ(first.factory->addRef(), 3u);
  EXPECT_EQ(first.factory->release(), 2u);
}

// The inner block drops the count to zero before the factory is asked for again. Registration that
// piled up across lifetimes would show as a count of 2.
TEST(Vst3EntryTest, FactoryMadeAfterTheLastReleaseRegistersTheClassOnce) {
  { FactoryRef ref; }
  FactoryRef again;
  EXPECT_EQ(again.factory->countClasses(), 1);
}

TEST(Vst3EntryTest, CreateInstanceAnswersTheComponentAndProcessorFaces) {
  FactoryRef ref;
  // TUID is an array type and cannot be a list element by value, so the loop walks over addresses.
  for (const TUID* iid : {&IComponent::iid.toTUID(), &IAudioProcessor::iid.toTUID(),
                          &IEditController::iid.toTUID()}) {
    void* object = nullptr;
    ASSERT_EQ(ref.factory->createInstance(reinterpret_cast<const char*>(kExpectedClassId), *iid,
                                          &object),
              kResultOk);
    ASSERT_NE(object, nullptr);
    // Each of these interfaces derives singly from FUnknown, so the returned pointer can be used
    // as an FUnknown whichever one was asked for.
    auto* unknown = static_cast<FUnknown*>(object);
    // The factory's own reference is gone: ours is the only one.
    EXPECT_EQ(unknown->release(), 0u);
  }
}

TEST(Vst3EntryTest, CreateInstanceRefusesOtherClassesAndInterfaces) {
  FactoryRef ref;
  TUID otherClass;
  std::memcpy(otherClass, kExpectedClassId, sizeof(otherClass));
  // Only the last byte differs, '3' for '2', so a comparison that stopped short of 16 bytes would
  // wrongly accept this ID.
  otherClass[15] = '3';
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ref.factory->createInstance(otherClass, IComponent::iid, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);

  // The previous call left null here. A non-null start value is needed again to prove that a
  // refusal writes the pointer.
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ref.factory->createInstance(reinterpret_cast<const char*>(kExpectedClassId),
                                        IPlugView::iid, &object),
            kNoInterface);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ref.factory->createInstance(nullptr, IComponent::iid, &object), kNoInterface);
}

// An object whose construction raises is no object: the host hears kOutOfMemory, and the
// next one is made again.
TEST(Vst3EntryTest, CreateInstanceAnswersAnObjectThatCannotBeMade) {
  FactoryRef ref;
  const char* classId = reinterpret_cast<const char*>(kExpectedClassId);
  vst3_test::gObjectConstructionRaises = true;
  void* object = reinterpret_cast<void*>(1);
  tresult result = kResultOk;
  bool escaped = false;
  try {
    result = ref.factory->createInstance(classId, IComponent::iid, &object);
  } catch (...) {
    escaped = true;
  }
  // Cleared before the first expectation and after the catch, so neither an exception nor a failed
  // check leaves the switch on for later tests.
  vst3_test::gObjectConstructionRaises = false;
  EXPECT_FALSE(escaped);
  EXPECT_EQ(result, kOutOfMemory);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(ref.factory->createInstance(classId, IComponent::iid, &object), kResultOk);
  EXPECT_EQ(static_cast<FUnknown*>(object)->release(), 0u);
}

TEST(Vst3EntryTest, InstancesMadeFromSeveralThreadsAtOnceAreEachWhole) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 3;
  FactoryRef ref;
  // Sized before any thread starts and never resized, and each thread appends only to its own
  // inner list, so no lock is needed.
  std::vector<std::vector<IComponent*>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        void* object = nullptr;
        ref.factory->createInstance(reinterpret_cast<const char*>(kExpectedClassId),
                                    IComponent::iid, &object);
        // A failed creation still appends its null. The total stays 4 * 3 = 12 and the null check
        // after the join reports it.
        made[static_cast<size_t>(t)].push_back(static_cast<IComponent*>(object));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<IComponent*> all;
  for (const auto& list : made) all.insert(all.end(), list.begin(), list.end());
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
  vst3_test::TestHostApplication host;
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_NE(all[i], nullptr);
    // All twelve were made before any is released, so two equal addresses would mean one object
    // was handed out twice.
    for (size_t k = 0; k < i; ++k) EXPECT_NE(all[i], all[k]);
    EXPECT_EQ(all[i]->initialize(&host), kResultOk);
    EXPECT_EQ(all[i]->getBusCount(kAudio, kInput), 1);
    all[i]->terminate();
    all[i]->release();
  }
}

TEST(Vst3EntryTest, EntryPointsAnswerTrueAndHandTheModuleToTheEditor) {
  const auto module = reinterpret_cast<HINSTANCE>(0x1000);
  EXPECT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_TRUE(ModuleEntry(nullptr));
  // Read after ModuleEntry was given null: the handle from DllMain must still be there. It is only
  // compared, so an invented address will do.
  EXPECT_EQ(plugfw::GetVST3ModuleHandle(), module);
  EXPECT_TRUE(InitDll());
  EXPECT_TRUE(ExitDll());
  EXPECT_TRUE(ModuleExit());
}

}  // namespace
