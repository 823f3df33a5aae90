# FFT and convolution engine speed, side by side with FFTW (when installed) and with a
# plain radix-2 FFT. FFTW is linked here only, never into the library.
add_executable(bench_dsp_fft
  ${CMAKE_CURRENT_LIST_DIR}/DspFftBenchmark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DspConvolutionBenchmark.cpp)
target_link_libraries(bench_dsp_fft PRIVATE dsp benchmark::benchmark_main ombrel_warnings)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::OMBREL_BENCH_FFTW)
  pkg_check_modules(OMBREL_BENCH_FFTW QUIET IMPORTED_TARGET fftw3)
endif()
if(TARGET PkgConfig::OMBREL_BENCH_FFTW)
  target_link_libraries(bench_dsp_fft PRIVATE PkgConfig::OMBREL_BENCH_FFTW)
  target_compile_definitions(bench_dsp_fft PRIVATE BENCH_HAVE_FFTW=1)
else()
  message(STATUS "bench_dsp_fft: fftw3 not found, the FFTW comparisons are left out")
endif()
