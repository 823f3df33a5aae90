// A fixture for the effect's GUI inside the built AAX bundle: a data folder of its own, the
// module started and registered, one effect instance created and initialised, and its GUI
// object created. Teardown releases the GUI before the effect and checks that the module
// can then be unloaded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "aax_bundle_support.h"
#include "hosts/aax/EffectGui.h"
#include "hosts/aax/EffectInstance.h"

namespace aax_test {

class AaxGuiBundleTest : public AaxBundleTest {
 protected:
  void SetUp() override {
    AaxBundleTest::SetUp();
    char pattern[] = "/tmp/aax_gui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataHome = pattern;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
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
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
  }
  // The host's order: the GUI goes before the effect it belongs to.
  void ReleaseGuiAndEffect() {
    gui.reset();
    effect.reset();
  }

  std::string dataHome;
  std::unique_ptr<aaxhost::EffectInstance> effect;
  std::unique_ptr<aaxhost::EffectGui> gui;
};

}  // namespace aax_test
