// A fixture for the effect's GUI inside the built AAX bundle: the effect's fixture, and its
// GUI object created. Teardown releases the GUI before the effect and checks that the module
// can then be unloaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aax_effect_fixture.h"
#include "hosts/aax/EffectGui.h"

namespace aax_test {

class AaxGuiBundleTest : public AaxEffectBundleTest {
 protected:
  void SetUp() override {
    AaxEffectBundleTest::SetUp();
    if (HasFatalFailure()) return;
    gui = std::make_unique<aaxhost::EffectGui>(*effect);
    std::string error;
    ASSERT_TRUE(gui->Create(error)) << error;
  }
  void TearDown() override {
    ReleaseGuiAndEffect();
    EXPECT_EQ(Entries().canUnloadNow(nullptr), 0);
    AaxEffectBundleTest::TearDown();
  }
  // The host's order: the GUI goes before the effect it belongs to.
  void ReleaseGuiAndEffect() {
    gui.reset();
    effect.reset();
  }

  std::unique_ptr<aaxhost::EffectGui> gui;
};

}  // namespace aax_test
