// The holders of host interfaces and of plug-in-side proxies.
#include <gtest/gtest.h>

#include "AAX_SDK/Interfaces/AAX_IACFHostServices.h"
#include "AAX_SDK/Interfaces/AAX_InterfaceRef.h"
#include "aax_in_process_host.h"

namespace {

// Checks the reference-count rules of the two holder templates by counting what reaches the
// objects they hold. The interface tests run against an in-process host and compare the counts of
// its root "R" and factory "F" after each step; the last test counts destructor runs instead.
// Inner blocks end a holder's life before the final count is read.
constexpr int32_t kEmptyHolder = static_cast<int32_t>(0x80000005u);

TEST(AaxInterfaceRef, CountsOneReferenceAndReleasesItOnce) {
  aax_test::InProcessHost host;
  {
    AAX_InterfaceRef<IACFUnknown> held(host.Root());
    EXPECT_EQ(host.ReferencesOf("R"), 1);
    AAX_InterfaceRef<IACFUnknown> copy(held);
    EXPECT_EQ(host.ReferencesOf("R"), 2);
    copy = held;  // the same pointer: nothing changes
    EXPECT_EQ(host.ReferencesOf("R"), 2);
    copy = copy;  // NOLINT: assignment to itself
    EXPECT_EQ(host.ReferencesOf("R"), 2);
    AAX_InterfaceRef<IACFUnknown> other(host.FactoryObject());
    // Assignment gives up the old object and counts the new one: R drops from 2 to 1, held by
    // "held", and F rises from 1 to 2.
    copy = other;
    EXPECT_EQ(host.ReferencesOf("R"), 1);
    EXPECT_EQ(host.ReferencesOf("F"), 2);
    // A move hands the reference over without touching the count, so F stays at 2 and the source
    // is left empty.
    AAX_InterfaceRef<IACFUnknown> moved(std::move(copy));
    EXPECT_EQ(host.ReferencesOf("F"), 2);
    EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move)
    moved.Reset();
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(host.ReferencesOf("F"), 1);
  }
  EXPECT_EQ(host.References(), 0);
}

TEST(AaxInterfaceRef, EmptyHolderRaisesOnGuardedUseAndTake) {
  AAX_InterfaceRef<IACFUnknown> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  // Caught by hand because EXPECT_THROW checks only the type, not the raised value.
  try {
    empty.Take();
    FAIL() << "no exception";
  } catch (int32_t raised) {
    EXPECT_EQ(raised, kEmptyHolder);
  }
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_THROW(empty->AddRef(), int32_t);
  EXPECT_THROW(empty.Checked(), int32_t);
}

TEST(AaxInterfaceRef, TakeHandsTheReferenceOut) {
  aax_test::InProcessHost host;
  AAX_InterfaceRef<IACFUnknown> held(host.Root());
  IACFUnknown* taken = held.Take();
  EXPECT_EQ(taken, host.Root());
  EXPECT_TRUE(held.IsEmpty());
  EXPECT_EQ(host.ReferencesOf("R"), 1);
  // Take leaves the count at 1 and the holder empty, so its destructor releases nothing; the
  // caller must.
  taken->Release();
}

TEST(AaxInterfaceRef, QueryKeepsTheQuerysOwnReference) {
  aax_test::InProcessHost host;
  AAX_InterfaceRef<AAX_IACFComponentFactory> factory;
  EXPECT_EQ(factory.QueryFrom(host.Root(), IID_AAX_ComponentFactory), AAX_SUCCESS);
  // A count of 1 means the holder adopted the query's reference and added none.
  EXPECT_EQ(host.ReferencesOf("F"), 1);
  // A failed query also drops what was held before, taking the total from 1 to 0.
  EXPECT_EQ(factory.QueryFrom(host.Root(), IID_AAX_HostTrace), kACFNoInterface);
  EXPECT_TRUE(factory.IsEmpty());
  EXPECT_EQ(host.References(), 0);
  // A null source comes back as a result here, whereas AAX_QueryComponentFactory raises.
  EXPECT_EQ(factory.QueryFrom(nullptr, IID_AAX_ComponentFactory), AAX_ERROR_NULL_OBJECT);
}

TEST(AaxInterfaceRef, ComponentFactoryQueryRaisesForNullObjectsAndFailures) {
  aax_test::InProcessHost host;
  try {
    AAX_QueryComponentFactory(nullptr);
    FAIL() << "no exception";
  } catch (int32_t raised) {
    EXPECT_EQ(raised, static_cast<int32_t>(0x80000003u));
  }
  host.Script("R.0(IID_Factory)=absent");
  try {
    AAX_QueryComponentFactory(host.Root());
    FAIL() << "no exception";
  } catch (int32_t raised) {
    EXPECT_EQ(raised, kACFNoInterface);
  }
  // Without this the refusal rule would still answer the next query.
  host.World().script.Clear();
  {
    const AAX_InterfaceRef<AAX_IACFComponentFactory> factory =
        AAX_QueryComponentFactory(host.Root());
    EXPECT_EQ(factory.Get(), host.FactoryObject());
    EXPECT_EQ(host.ReferencesOf("F"), 1);
  }
  EXPECT_EQ(host.References(), 0);
}

// Counts destructor runs in the caller's integer, which must outlive each object.
struct Tracked {
  explicit Tracked(int& deletions) : deleted(deletions) {}
  ~Tracked() { ++deleted; }
  int& deleted;
};

TEST(AaxOwningRef, DeletesWhatItHoldsAndHandsOutOnRelease) {
  int deletions = 0;
  {
    AAX_OwningRef<Tracked> owner(new Tracked(deletions));
    owner.Reset(new Tracked(deletions));
    EXPECT_EQ(deletions, 1);
    Tracked* old = owner.Exchange(new Tracked(deletions));
    EXPECT_EQ(deletions, 1);
    delete old;
    Tracked* released = owner.Release();
    EXPECT_TRUE(owner.IsEmpty());
    delete released;
    EXPECT_EQ(deletions, 3);
    // The fourth object: Reset deleted the first, the test deleted the second and third by hand,
    // and the owner's destructor deletes this one.
    owner.Reset(new Tracked(deletions));
  }
  EXPECT_EQ(deletions, 4);
}

}  // namespace
