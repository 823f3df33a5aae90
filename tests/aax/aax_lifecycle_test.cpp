// The module's lifetime through its entry points: unload check, SDK version, start-up
// and shutdown with the host-services proxy, the component and class-factory answers,
// and the create procedures the description registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aax_bundle_support.h"

namespace {

using aax_test::AaxBundleTest;
using aaxhost::Result;
using aaxhost::Unknown;

constexpr Result kNullArgument = -20044;

TEST_F(AaxBundleTest, NothingIsAliveBeforeOrAfterStartUp) {
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  EXPECT_EQ(Entries().canUnloadNow(host.Root()), 0);
  ExpectBalancedAfterShutdown();
  EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
}

TEST_F(AaxBundleTest, SdkVersionIsWrittenExactly) {
  uint64_t version = 0;
  EXPECT_EQ(Entries().getSDKVersion(&version), 0);
  EXPECT_EQ(version, 0x0000020300D5E5B4ull);
  // No place to write it: a clear failure instead of a write through null.
  EXPECT_EQ(Entries().getSDKVersion(nullptr), kNullArgument);
}

TEST_F(AaxBundleTest, StartUpMakesTheHostServicesOnceAndShutdownReleasesThem) {
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  EXPECT_EQ(host.World().transcript.Lines(),
            (std::vector<std::string>{"R.0(IID_Factory)", "F.3(CLS_HostSvc,0,IID_Trace)",
                                      "F.3(CLS_HostSvc,0,IID_Diag)",
                                      "F.3(CLS_HostSvc,0,IID_Assert)", "F.2()"}));
  const size_t afterStartUp = host.World().transcript.Calls().size();
  EXPECT_EQ(Entries().startup(host.Root()), 0);  // a second start-up changes nothing
  EXPECT_TRUE(CallsFrom(afterStartUp).empty());
  EXPECT_EQ(Entries().shutdown(nullptr), 0);
  EXPECT_EQ(CallsFrom(afterStartUp), (std::vector<std::string>{"a.2()", "d.2()", "t.2()"}));
  ExpectBalancedAfterShutdown();
}

TEST_F(AaxBundleTest, StartUpWithNullRootDoesNothingAndDeletesAnExistingProxy) {
  EXPECT_EQ(Entries().startup(nullptr), 0);
  EXPECT_TRUE(host.World().transcript.Calls().empty());
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  const size_t afterStartUp = host.World().transcript.Calls().size();
  EXPECT_EQ(Entries().startup(nullptr), 0);
  EXPECT_EQ(CallsFrom(afterStartUp), (std::vector<std::string>{"a.2()", "d.2()", "t.2()"}));
  ExpectBalancedAfterShutdown();
}

TEST_F(AaxBundleTest, ComponentAndClassFactoryAnswers) {
  Unknown* out = host.Root();
  EXPECT_EQ(Entries().registerComponent(host.Root(), 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  out = host.Root();
  EXPECT_EQ(Entries().getClassFactory(nullptr, nullptr, nullptr, &out), -20009);
  EXPECT_EQ(out, nullptr);
  // Null out-pointers are not written through.
  EXPECT_EQ(Entries().registerComponent(host.Root(), 0, nullptr), 0);
  EXPECT_EQ(Entries().getClassFactory(nullptr, nullptr, nullptr, nullptr), -20009);
  EXPECT_TRUE(host.World().transcript.Calls().empty());
}

TEST_F(AaxBundleTest, TracesAndAssertionsReachTheHostOnlyBetweenStartUpAndShutdown) {
  host.World().script.Add("E.4=-20001");
  bool definition = false;
  EXPECT_EQ(StartAndRegister(definition), -20001);
  EXPECT_EQ(host.World().transcript.Count("t", 4), 2);  // the checked result, then the catch
  EXPECT_EQ(host.World().transcript.Count("a", 6), 3);
  EXPECT_EQ(Entries().shutdown(nullptr), 0);

  // Registration again after shutdown: the same failure, heard by nobody.
  const size_t afterShutdown = host.World().transcript.Calls().size();
  EXPECT_EQ(host.Register(module, definition), -20001);
  for (const std::string& call : CallsFrom(afterShutdown)) {
    EXPECT_NE(call.rfind("t.", 0), 0u) << call;
    EXPECT_NE(call.rfind("a.", 0), 0u) << call;
  }
  ExpectBalancedAfterShutdown();
}

// Each create procedure makes an object whose count starts at 0: the host's first query
// takes the reference, its release deletes it. The effect's answers the effect versions,
// the GUI's the GUI face; each gives its private inner interface for IID_Unknown.
TEST_F(AaxBundleTest, CreateProceduresMakeTheEffectAndLeaveNothingAlive) {
  bool definition = false;
  ASSERT_EQ(StartAndRegister(definition), 0);
  const std::vector<aaxhost::HostCollection*> collections = host.Collections();
  ASSERT_EQ(collections.size(), 1u);
  ASSERT_EQ(collections[0]->effects.size(), 1u);
  const aaxhost::HostEffectDescriptor* effect = collections[0]->effects[0].descriptor;
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->procedures.size(), 2u);
  for (const auto& procedure : effect->procedures) {
    SCOPED_TRACE("kind " + std::to_string(procedure.kind));
    ASSERT_NE(procedure.procedure, nullptr);
    auto create = reinterpret_cast<aaxhost::CreateProcedureFn>(procedure.procedure);
    aaxhost::Unknown* made = create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Entries().canUnloadNow(nullptr), 1);
    const aaxhost::Guid& own = procedure.kind == 0 ? aaxhost::ids::IID_Eff4 : aaxhost::ids::IID_GUI;
    const aaxhost::Guid& other = procedure.kind == 0 ? aaxhost::ids::IID_GUI : aaxhost::ids::IID_Eff1;
    void* face = nullptr;
    ASSERT_EQ(made->QueryInterface(own, &face), 0);
    EXPECT_EQ(face, static_cast<void*>(made));
    void* none = &face;
    EXPECT_EQ(static_cast<uint32_t>(made->QueryInterface(other, &none)), 0x80000004u);
    EXPECT_EQ(none, nullptr);
    void* unknown = nullptr;
    ASSERT_EQ(made->QueryInterface(aaxhost::ids::IID_Unknown, &unknown), 0);
    EXPECT_NE(unknown, face);  // the private inner interface
    EXPECT_EQ(static_cast<aaxhost::Unknown*>(unknown)->Release(), 1u);
    EXPECT_EQ(static_cast<aaxhost::Unknown*>(face)->Release(), 0u);
    EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
  }
  ExpectBalancedAfterShutdown();
}

TEST_F(AaxBundleTest, RegistrationWithoutAnOutPointerFailsClearly) {
  EXPECT_EQ(Entries().startup(host.Root()), 0);
  const size_t afterStartUp = host.World().transcript.Calls().size();
  EXPECT_EQ(Entries().registerPlugin(host.Root(), nullptr), kNullArgument);
  EXPECT_TRUE(CallsFrom(afterStartUp).empty());
  ExpectBalancedAfterShutdown();
}

}  // namespace
