// The module side of the entry for the test executable: the test plug-in as its class.
#include <new>

#include "framework/VST3/VST3Entry.h"
#include "vst3_test_plugin.h"

namespace vst3_test {

// Set by a test: the next object cannot be made (its construction runs out of memory).
bool gObjectConstructionRaises = false;

}  // namespace vst3_test

namespace plugfw {

const VST3ClassDescription& GetVST3ClassDescription() {
  static const VST3ClassDescription description{
      "Drovenic", "https://example.com", "support@example.com", "OmbrelV2nogpu",
      FourCharCode("QxDn"), FourCharCode("Qx72"), MakeVersionWord(2, 3, 9), "Fx|EQ"};
  return description;
}

IPluginVST3* MakeVST3PluginObject() {
  if (vst3_test::gObjectConstructionRaises) {
    vst3_test::gObjectConstructionRaises = false;
    throw std::bad_alloc();
  }
  return new vst3_test::Vst3TestPlugin();
}

}  // namespace plugfw
