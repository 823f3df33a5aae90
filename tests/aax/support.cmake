# Tests of the AAX support library's own pieces.
set(_aax_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(aax_threading
  SOURCES ${_aax_dir}/mutex_test.cpp ${_aax_dir}/atomic_queue_test.cpp
  LIBS aaxlibrary)

ombrel_add_test(aax_delegates
  SOURCES ${_aax_dir}/delegates_test.cpp
  LIBS aaxlibrary framework)

ombrel_add_test(aax_chunk_codec
  SOURCES ${_aax_dir}/chunk_codec_test.cpp
  LIBS aaxlibrary aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
if(TARGET aax_chunk_codec)
  target_compile_definitions(aax_chunk_codec PRIVATE OMBREL_AAX_FIXTURES="${_aax_dir}/fixtures")
endif()

ombrel_add_test(aax_parameters
  SOURCES ${_aax_dir}/parameter_test.cpp
  LIBS aaxlibrary aaxhost framework
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")

ombrel_add_test(aax_runtime_proxies
  SOURCES ${_aax_dir}/runtime_proxies_test.cpp
  LIBS aaxlibrary aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")

ombrel_add_test(aax_packet_poster
  SOURCES ${_aax_dir}/packet_poster_test.cpp
  LIBS aaxlibrary aaxhost
  LINUX_ONLY "${OMBREL_AAX_HOST_ONLY}")
