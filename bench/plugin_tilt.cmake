# Tilt filters: FIR tilt filter, its FFTW and direct-form counterparts, IIR tilt bank.
# FFTW is linked here only (the library never uses it); without it those cases are left out.
add_executable(bench_plugin_tilt ${CMAKE_CURRENT_LIST_DIR}/PluginTiltBenchmark.cpp)
target_link_libraries(bench_plugin_tilt PRIVATE plugin benchmark::benchmark_main ombrel_warnings)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::OMBREL_TILT_BENCH_FFTW)
  pkg_check_modules(OMBREL_TILT_BENCH_FFTW QUIET IMPORTED_TARGET fftw3)
endif()
if(TARGET PkgConfig::OMBREL_TILT_BENCH_FFTW)
  target_link_libraries(bench_plugin_tilt PRIVATE PkgConfig::OMBREL_TILT_BENCH_FFTW)
  target_compile_definitions(bench_plugin_tilt PRIVATE BENCH_TILT_HAVE_FFTW=1)
else()
  message(STATUS "bench_plugin_tilt: fftw3 not found, the FFTW convolution is left out")
endif()
