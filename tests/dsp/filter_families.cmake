# Tests of the cookbook, Chebyshev, Bessel/Legendre and elliptic designs; the reference tables
# come from tools/filter_reference_families.py.
set(_family_data ${CMAKE_CURRENT_LIST_DIR}/data)

ombrel_add_test(dsp_filter_cookbook
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterCookbookTest.cpp
  LIBS dsp)
target_compile_definitions(dsp_filter_cookbook PRIVATE
  DSP_COOKBOOK_REFERENCE_TABLE="${_family_data}/cookbook_reference.txt")

ombrel_add_test(dsp_filter_chebyshev
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterChebyshevTest.cpp
  LIBS dsp)
target_compile_definitions(dsp_filter_chebyshev PRIVATE
  DSP_CHEBYSHEV_REFERENCE_TABLE="${_family_data}/chebyshev_reference.txt")

ombrel_add_test(dsp_filter_bessel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterBesselTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FilterPolynomialSolverTest.cpp
  LIBS dsp)
target_compile_definitions(dsp_filter_bessel PRIVATE
  DSP_BESSEL_REFERENCE_TABLE="${_family_data}/bessel_reference.txt")

ombrel_add_test(dsp_filter_elliptic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FilterEllipticTest.cpp
  LIBS dsp)
target_compile_definitions(dsp_filter_elliptic PRIVATE
  DSP_ELLIPTIC_REFERENCE_TABLE="${_family_data}/elliptic_reference.txt")
