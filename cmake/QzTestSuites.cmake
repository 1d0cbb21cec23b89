# Registers a GoogleTest program with CTest as one test per test suite (the tests of one
# fixture, or of one instantiation of a parameterized suite), each run as
# `<program> --gtest_filter=<suite>.*`.
#
# One process per test made program start-up the largest cost of a test run: under the
# sanitizers, loading and relocating a test program and setting up the sanitizers'
# allocator costs about as much as all the tests of a suite together. The suites are
# listed after each link of the program (`--gtest_list_tests`), so new tests join
# without a new configure.
#
# qz_add_gtest_suites(<target> TIMEOUT <seconds> ENVIRONMENT <var=value>...)
function(qz_add_gtest_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "TEST_PROGRAM=$<TARGET_FILE:${target}>"
      -D "TEST_TARGET=${target}"
      -D "TEST_TIMEOUT=${ARG_TIMEOUT}"
      -D "TEST_ENVIRONMENT=${ARG_ENVIRONMENT}"
      -D "CTEST_FILE=${list_file}"
      -P ${CMAKE_SOURCE_DIR}/cmake/QzTestSuitesList.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
