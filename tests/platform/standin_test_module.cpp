// A loadable module with resources of its own, for the module and resource tests.
#define STANDIN_TEST_MODULE_API extern "C" __attribute__((visibility("default")))

STANDIN_TEST_MODULE_API const void* StandinTestModuleAnchor() {
  return reinterpret_cast<const void*>(&StandinTestModuleAnchor);
}
