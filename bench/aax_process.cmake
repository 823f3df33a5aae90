# The AAX process procedure around the effect beside a direct ProcessBlock call, at the
# defaults and at LP Max (compare with bench_vst3_process: same signal, same blocks).
if(NOT TARGET aaxwrapper OR NOT COMMAND ombrel_add_effect
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()
add_executable(bench_aax_process ${CMAKE_CURRENT_LIST_DIR}/AaxProcessBenchmark.cpp)
ombrel_add_effect(bench_aax_process
  WRAPPER_HEADER framework/AAX/IPluginAAX.h
  WRAPPER_CLASS plugfw::IPluginAAX
  SETTINGS_SUBFOLDER AAX)
target_link_libraries(bench_aax_process PRIVATE aaxwrapper benchmark::benchmark_main)
