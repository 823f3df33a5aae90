# A benchmark of the effect on the tests' stand-in wrapper.
function(ombrel_add_effect_bench name source)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${source} ${PROJECT_SOURCE_DIR}/tests/plugin/effect_test_wrapper.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/plugin)
  ombrel_add_effect(${name}
    WRAPPER_HEADER tests/plugin/effect_test_wrapper.h
    WRAPPER_CLASS effect_test::EffectTestWrapper
    SETTINGS_SUBFOLDER VST3)
endfunction()

# The effect's block chain: time per stereo sample by filter mode and FIR length, the
# real-time factor, and the worst block against its budget.
ombrel_add_effect_bench(bench_plugin_effect PluginEffectBenchmark.cpp)
target_link_libraries(bench_plugin_effect PRIVATE benchmark::benchmark_main)

# The FIR path against FFTW, closing with the table of ratios; `./build.sh bench` runs it
# last. Needs FFTW (linked here only, never into the library).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::OMBREL_SUMMARY_FFTW)
  pkg_check_modules(OMBREL_SUMMARY_FFTW QUIET IMPORTED_TARGET fftw3)
endif()
if(TARGET PkgConfig::OMBREL_SUMMARY_FFTW)
  ombrel_add_effect_bench(bench_summary_fir_path FirPathSummaryBenchmark.cpp)
  target_link_libraries(bench_summary_fir_path PRIVATE benchmark::benchmark PkgConfig::OMBREL_SUMMARY_FFTW)
  target_compile_definitions(bench_summary_fir_path PRIVATE BENCH_HAVE_FFTW=1)
else()
  message(STATUS "bench_summary_fir_path: fftw3 not found, no summary table")
endif()
