// The module of the editor test bundle: the VST3 wrapper's test plug-in with its small
// editor, under a class of its own.
#include "framework/VST3/VST3Entry.h"
#include "vst3_test_plugin.h"

namespace plugfw {

const VST3ClassDescription& GetVST3ClassDescription() {
  static const VST3ClassDescription description{
      "Drovenic", "https://example.com", "support@example.com", "OmbrelEditorTest",
      FourCharCode("QxDn"), FourCharCode("Qx7E"), MakeVersionWord(1, 0, 0), "Fx"};
  return description;
}

IPluginVST3* MakeVST3PluginObject() {
  vst3_test::PluginOptions options;
  options.editor = true;
  options.editorModule = GetVST3ModuleHandle();
  options.hostMayResize = true;
  return new vst3_test::Vst3TestPlugin(options);
}

}  // namespace plugfw
