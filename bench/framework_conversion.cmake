# Speed of the sample conversions against a plain loop and memcpy of the same bytes.
add_executable(bench_framework_conversion ${CMAKE_CURRENT_LIST_DIR}/framework_conversion.cpp)
target_link_libraries(bench_framework_conversion PRIVATE framework benchmark::benchmark_main ombrel_warnings)
