# The host tools' renders of 10 s, 10 min and 60 min inputs: each one's peak resident memory
# and time, as child processes.
if(NOT TARGET ombrel-vst3-host OR NOT TARGET ombrel-aax-host)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_executable(bench_host_render_memory ${CMAKE_CURRENT_LIST_DIR}/HostRenderMemoryBenchmark.cpp)
target_link_libraries(bench_host_render_memory PRIVATE PkgConfig::BENCH_SNDFILE ombrel_warnings)
target_compile_definitions(bench_host_render_memory PRIVATE
  "BENCH_VST3_TOOL=\"$<TARGET_FILE:ombrel-vst3-host>\""
  "BENCH_AAX_TOOL=\"$<TARGET_FILE:ombrel-aax-host>\"")
add_dependencies(bench_host_render_memory ombrel-vst3-host ombrel-aax-host OmbrelV2nogpu_vst3 OmbrelV2nogpu_aax)
