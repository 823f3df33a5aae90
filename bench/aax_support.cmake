# Speed of the AAX support library's pointer queue and parameter text conversions.
add_executable(bench_aax_support ${CMAKE_CURRENT_LIST_DIR}/aax_support.cpp)
target_link_libraries(bench_aax_support PRIVATE aaxlibrary framework benchmark::benchmark_main ombrel_warnings)
