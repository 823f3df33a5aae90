# Speed of the framework's lock-free queue against a locked standard deque.
add_executable(bench_framework ${CMAKE_CURRENT_LIST_DIR}/framework_ring_queue.cpp)
target_link_libraries(bench_framework PRIVATE framework benchmark::benchmark_main ombrel_warnings)
