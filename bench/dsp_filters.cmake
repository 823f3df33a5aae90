# Filter-design library: processing through section cascades and design time.
add_executable(bench_dsp_filters ${CMAKE_CURRENT_LIST_DIR}/dsp_filters_bench.cpp)
target_link_libraries(bench_dsp_filters PRIVATE dsp benchmark::benchmark_main ombrel_warnings)
