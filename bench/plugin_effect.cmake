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

# The FIR path against FFTW, closing with the table of ratios; `./build.sh bench` runs it
# last. Needs FFTW (linked here only, never into the library).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::OMBREL_SUMMARY_FFTW)
  pkg_check_modules(OMBREL_SUMMARY_FFTW QUIET IMPORTED_TARGET fftw3)
endif()
if(TARGET PkgConfig::OMBREL_SUMMARY_FFTW)
  add_executable(bench_summary_fir_path ${CMAKE_CURRENT_LIST_DIR}/FirPathSummaryBenchmark.cpp
                 ${PROJECT_SOURCE_DIR}/tests/plugin/effect_test_wrapper.cpp)
  target_include_directories(bench_summary_fir_path PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
  ombrel_add_effect(bench_summary_fir_path
    WRAPPER_HEADER tests/plugin/effect_test_wrapper.h
    WRAPPER_CLASS effect_test::EffectTestWrapper
    SETTINGS_SUBFOLDER VST3)
  target_link_libraries(bench_summary_fir_path PRIVATE benchmark::benchmark PkgConfig::OMBREL_SUMMARY_FFTW)
  target_compile_definitions(bench_summary_fir_path PRIVATE BENCH_HAVE_FFTW=1)
else()
  message(STATUS "bench_summary_fir_path: fftw3 not found, no summary table")
endif()
