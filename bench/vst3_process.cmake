# The VST3 wrapper's process() around the effect, 32- and 64-bit, beside a direct
# ProcessBlock call, and the real-time factor at LP Max.
if(NOT TARGET vst3wrapper OR NOT COMMAND ombrel_add_effect
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()
add_executable(bench_vst3_process ${CMAKE_CURRENT_LIST_DIR}/Vst3ProcessBenchmark.cpp)
ombrel_add_effect(bench_vst3_process
  WRAPPER_HEADER framework/VST3/IPluginVST3.h
  WRAPPER_CLASS plugfw::IPluginVST3
  SETTINGS_SUBFOLDER VST3)
target_link_libraries(bench_vst3_process PRIVATE vst3wrapper benchmark::benchmark_main)
