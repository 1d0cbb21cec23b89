# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(QZ_WERROR)
  add_compile_options(-Werror)
endif()
if(QZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QZ_M32_CHECK)
  add_compile_options(-m32)
  add_link_options(-m32)
  add_compile_definitions(QZ_M32_CHECK=1)
endif()

# qz_collect_sources(<out-var> <dir>...): the C++ sources below the given folders,
# leaving out tests/ folders (those are gathered by qz_add_test_suite).
function(qz_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# qz_add_test_suite(<name> DIRS <dir>... LIBS <lib>...): one GoogleTest executable
# built from every tests/*.cpp below the given folders, registered with CTest.
function(qz_add_test_suite name)
  if(NOT QZ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found INCLUDE REGEX "/tests/")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QZ_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    QZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QZ_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} qz_runtime_modules)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "QZ_LIB_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
endfunction()
