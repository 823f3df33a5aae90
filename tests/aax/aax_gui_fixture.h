// A fixture for the effect's GUI inside the built AAX bundle: a data folder of its own, the
// module started and registered, one effect instance created and initialised, and its GUI
// object created. Teardown releases the GUI before the effect and checks that the module
// can then be unloaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aax_bundle_support.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"
#include "state/state_test_support.h"

namespace aax_test {

class AaxGuiBundleTest : public AaxBundleTest {
 protected:
  void SetUp() override {
    AaxBundleTest::SetUp();
    ASSERT_FALSE(dataHome.Path().empty());
    bool definition = false;
    ASSERT_EQ(StartAndRegister(definition), 0);
    effect = std::make_unique<aaxhost::EffectInstance>(host, 2);
    std::string error;
    ASSERT_TRUE(effect->Create(error)) << error;
    ASSERT_EQ(effect->Initialize(), 0);
    gui = std::make_unique<aaxhost::EffectGui>(*effect);
    ASSERT_TRUE(gui->Create(error)) << error;
  }
  void TearDown() override {
    ReleaseGuiAndEffect();
    EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
    AaxBundleTest::TearDown();
  }
  // The host's order: the GUI goes before the effect it belongs to.
  void ReleaseGuiAndEffect() {
    gui.reset();
    effect.reset();
  }

  state_test::TempDataHome dataHome;  // the module's data folder, the test's own
  std::unique_ptr<aaxhost::EffectInstance> effect;
  std::unique_ptr<aaxhost::EffectGui> gui;
};

}  // namespace aax_test
