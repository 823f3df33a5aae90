# The effect's block chain on the tests' stand-in wrapper: time per stereo sample by filter
# mode and FIR length, the real-time factor, and the worst block against its budget.
add_executable(bench_plugin_effect ${CMAKE_CURRENT_LIST_DIR}/PluginEffectBenchmark.cpp
               ${PROJECT_SOURCE_DIR}/tests/plugin/effect_test_wrapper.cpp)
target_include_directories(bench_plugin_effect PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
ombrel_add_effect(bench_plugin_effect
  WRAPPER_HEADER tests/plugin/effect_test_wrapper.h
  WRAPPER_CLASS effect_test::EffectTestWrapper
  SETTINGS_SUBFOLDER VST3)
target_link_libraries(bench_plugin_effect PRIVATE benchmark::benchmark_main)
