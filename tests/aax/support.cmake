# Tests of the AAX support library's own pieces.
set(_aax_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(aax_threading
  SOURCES ${_aax_dir}/mutex_test.cpp ${_aax_dir}/atomic_queue_test.cpp
  LIBS aax_sdk)
