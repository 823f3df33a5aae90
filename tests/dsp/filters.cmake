# Tests of the filter-design library.
ombrel_add_test(dsp_filter_sections
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterSectionsTest.cpp
  LIBS dsp)

ombrel_add_test(dsp_filter_prototypes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterPrototypeTest.cpp
  LIBS dsp)

ombrel_add_test(dsp_filter_butterworth
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterButterworthTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FilterReferenceTest.cpp
  LIBS dsp)
target_compile_definitions(dsp_filter_butterworth PRIVATE
  DSP_FILTER_REFERENCE_TABLE="${CMAKE_CURRENT_LIST_DIR}/data/butterworth_reference.txt")

ombrel_add_test(dsp_filter_objects
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterParamsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FilterObjectTest.cpp
  LIBS dsp)
