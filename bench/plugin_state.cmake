# The worst states at each limit of the state reader and of the wrappers: VST3 streams and
# "default.tps" files through the effect in the VST3 wrapper, AAX chunks through the effect
# in the AAX wrapper; time per read and the peak memory one read takes.
if(NOT COMMAND ombrel_add_effect OR NOT EXISTS ${PROJECT_SOURCE_DIR}/plugin/OmbrelV2nogpu.h)
  return()
endif()
if(TARGET vst3wrapper)
  add_executable(bench_vst3_state ${CMAKE_CURRENT_LIST_DIR}/Vst3StateBenchmark.cpp)
  ombrel_add_effect(bench_vst3_state
    WRAPPER_HEADER framework/VST3/IPluginVST3.h
    WRAPPER_CLASS plugfw::IPluginVST3
    SETTINGS_SUBFOLDER VST3)
  target_link_libraries(bench_vst3_state PRIVATE vst3wrapper benchmark::benchmark_main)
endif()
if(TARGET aaxwrapper)
  add_executable(bench_aax_chunk ${CMAKE_CURRENT_LIST_DIR}/AaxChunkBenchmark.cpp)
  ombrel_add_effect(bench_aax_chunk
    WRAPPER_HEADER framework/AAX/IPluginAAX.h
    WRAPPER_CLASS plugfw::IPluginAAX
    SETTINGS_SUBFOLDER AAX)
  target_link_libraries(bench_aax_chunk PRIVATE aaxwrapper benchmark::benchmark_main)
endif()
