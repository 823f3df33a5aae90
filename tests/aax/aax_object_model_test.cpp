// The object model: reference counts, the private interface, the live-object count the
// unload check answers, and the module's entry bodies around it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"
#include "AAX_SDK/Libs/AAXLibrary/source/CACFUnknown.h"

namespace {

// Follows counted objects from birth to deletion: an object starts with no references, and the
// release that drops the last one runs OnLastReference and the destructor. TrackedObject reports
// both into counters that belong to the test, so they can still be read once the object is gone.
// AAXCanUnloadNow is compared before and after, and the last test calls the module's entry bodies
// directly, without a host.
class TrackedObject : public CACFUnknown {
 public:
  explicit TrackedObject(int& lastReferences, int& destroyed)
      : mLastReferences(lastReferences), mDestroyed(destroyed) {}
  ~TrackedObject() override { ++mDestroyed; }
  void OnLastReference() override { ++mLastReferences; }

 private:
  int& mLastReferences;
  int& mDestroyed;
};

TEST(AaxObjectModel, CountsFollowLiveObjects) {
  int last = 0;
  int destroyed = 0;
  // Serves as a base: the checks compare differences, so objects alive elsewhere in the module do
  // not disturb them.
  const int32_t before = AAXCanUnloadNow();
  auto* first = new TrackedObject(last, destroyed);
  auto* second = new TrackedObject(last, destroyed);
  EXPECT_EQ(AAXCanUnloadNow(), before + 2);
  IACFUnknown* unknown = first->PrivateUnknown();
  EXPECT_EQ(unknown->AddRef(), 1u);
  // The count goes 0, 1, 0 and this release deletes the object; neither first nor unknown may be
  // used after it.
  EXPECT_EQ(unknown->Release(), 0u);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(AAXCanUnloadNow(), before + 1);
  second->AddOwnReference();
  second->ReleaseOwnReference();
  EXPECT_EQ(AAXCanUnloadNow(), before);
}

TEST(AaxObjectModel, RootQueryGivesThePrivateInterfaceAndNothingElse) {
  int last = 0;
  int destroyed = 0;
  auto* object = new TrackedObject(last, destroyed);
  void* out = nullptr;
  ASSERT_EQ(object->QueryOwnInterface(IID_IACFUnknown, &out), AAX_SUCCESS);
  EXPECT_EQ(out, object->PrivateUnknown());
  EXPECT_EQ(object->ControllingUnknown(), object->PrivateUnknown());
  // Starts non-null, so the null check below proves that a refused query clears the out-pointer.
  void* other = &out;
  const ACFGuid unknownId = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(object->PrivateUnknown()->QueryInterface(unknownId, &other), kACFNoInterface);
  EXPECT_EQ(other, nullptr);
  // The successful query took the object's only reference, so one release destroys it.
  static_cast<IACFUnknown*>(out)->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(AaxObjectModel, AggregatedObjectsAreControlledByTheirRoot) {
  int last = 0;
  int destroyed = 0;
  TrackedObject outer(last, destroyed);
  {
    // Leaving the block destroys inner, which must not take its controlling object with it.
    CACFUnknown inner(outer.PrivateUnknown());
    EXPECT_EQ(inner.ControllingUnknown(), outer.PrivateUnknown());
  }
  EXPECT_EQ(destroyed, 0);
}

TEST(AaxObjectModel, CountsAreAtomicAcrossThreads) {
  int last = 0;
  int destroyed = 0;
  auto* object = new TrackedObject(last, destroyed);
  // Held while the threads run, so their pairs move the count between 1 and at most 5 and cannot
  // delete the object early.
  object->AddOwnReference();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        object->AddOwnReference();
        object->ReleaseOwnReference();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(destroyed, 0);
  object->ReleaseOwnReference();
  EXPECT_EQ(last, 1);
  EXPECT_EQ(destroyed, 1);
}

TEST(AaxModuleBodies, AnswersOfTheSimpleEntryPoints) {
  uint64_t version = 0;
  EXPECT_EQ(AAXGetSDKVersion(&version), AAX_SUCCESS);
  EXPECT_EQ(version, 0x0000020300D5E5B4ull);
  IACFUnknown* out = reinterpret_cast<IACFUnknown*>(&version);
  EXPECT_EQ(AAXRegisterComponent(nullptr, 0, &out), AAX_SUCCESS);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<IACFUnknown*>(&version);
  EXPECT_EQ(AAXGetClassFactory(&out), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(AAXStartup(nullptr), AAX_SUCCESS);
  EXPECT_EQ(AAXShutdown(), AAX_SUCCESS);
}

}  // namespace
