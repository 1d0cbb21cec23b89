# Registers a GoogleTest program with CTest as a few tests, each one process that runs
# one shard of the program's tests (GoogleTest's GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX): one shard per QZ_TEST_SUITES_PER_PROCESS test suites.
#
# Starting a test program costs about 0.8 CPU s under the sanitizers (loading and
# relocating it, setting up the sanitizers' allocator, the leak check at exit), more
# than most suites' tests together; one process per suite made start-up half of the
# sanitizer suite's cost. A few shards per program still let a run use every job. The
# suites are listed after each link of the program (`--gtest_list_tests`), so new
# tests join without a new configure.
set(QZ_TEST_SUITES_PER_PROCESS 16 CACHE STRING "GoogleTest suites per CTest test (one process each)")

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
      -D "TEST_SUITES_PER_PROCESS=${QZ_TEST_SUITES_PER_PROCESS}"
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
