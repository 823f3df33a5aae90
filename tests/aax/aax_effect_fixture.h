// Fixtures for the effect inside the built AAX bundle: a data folder of its own, the module
// started and registered, and one effect instance created and initialised.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aax_bundle_support.h"
#include "hosts/aax/EffectInstance.h"
#include "state/state_test_support.h"

namespace aax_test {

// The module started and registered, with a data folder of its own.
class AaxRegisteredBundleTest : public AaxBundleTest {
 protected:
  void SetUp() override {
    AaxBundleTest::SetUp();
    ASSERT_FALSE(dataHome.Path().empty());
    bool definition = false;
    ASSERT_EQ(StartAndRegister(definition), 0);
  }

  state_test::TempDataHome dataHome;  // the module's data folder, the test's own
};

// And one effect instance created and initialised.
class AaxEffectBundleTest : public AaxRegisteredBundleTest {
 protected:
  void SetUp() override {
    AaxRegisteredBundleTest::SetUp();
    if (HasFatalFailure()) return;
    effect = std::make_unique<aaxhost::EffectInstance>(host, 2);
    std::string error;
    ASSERT_TRUE(effect->Create(error)) << error;
    ASSERT_EQ(effect->Initialize(), 0);
  }
  void TearDown() override {
    effect.reset();
    AaxRegisteredBundleTest::TearDown();
  }

  std::unique_ptr<aaxhost::EffectInstance> effect;
};

}  // namespace aax_test
