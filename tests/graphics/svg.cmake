# The SVG parser, with a bounded deterministic mutation test of it.
set(_svg_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(svg_parser_tests
  SOURCES ${_svg_dir}/svg_parser_test.cpp
  LIBS plugsvg)
target_include_directories(svg_parser_tests PRIVATE ${_svg_dir})

# A libFuzzer target of the parser, for longer local runs (clang, -DOMBREL_BUILD_FUZZERS=ON).
if(OMBREL_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(svg_parser_fuzzer ${_svg_dir}/fuzz/svg_parser_fuzzer.cpp)
  target_include_directories(svg_parser_fuzzer PRIVATE ${_svg_dir})
  target_link_libraries(svg_parser_fuzzer PRIVATE plugsvg ombrel_warnings)
  target_compile_options(svg_parser_fuzzer PRIVATE -fsanitize=fuzzer,address)
  target_link_options(svg_parser_fuzzer PRIVATE -fsanitize=fuzzer,address)
endif()
