# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)  # Clang has no such option; the GCC build checks it
else()
  # Clang's -Wall holds -Woverloaded-virtual, which GCC's does not: both builds check
  # the same set.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-overloaded-virtual>)
  # The function table's compile-time checks walk the catalogue for every built stub:
  # more steps than Clang's default allows, fewer than GCC's.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fconstexpr-steps=33554432>)
endif()
if(QZ_WERROR)
  add_compile_options(-Werror)
endif()
if(QZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QZ_FUZZ)
  # Coverage instrumentation for libFuzzer in every object; only the fuzz programs
  # link libFuzzer's driver (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
if(QZ_M32_CHECK)
  add_compile_options(-m32)
  add_link_options(-m32)
  add_compile_definitions(QZ_M32_CHECK=1)
endif()

# A fast linker when installed (scripts/setup.sh installs mold).
set(QZ_LINKER "mold" CACHE STRING "Linker passed to the compiler driver as -fuse-ld= (empty: the default linker)")
if(QZ_LINKER)
  find_program(QZ_LINKER_PROGRAM ld.${QZ_LINKER})
  if(QZ_LINKER_PROGRAM)
    add_link_options(-fuse-ld=${QZ_LINKER})
  endif()
endif()

# The compiler cache, when installed. Paths below the source root are hashed relative
# to the build folder and the folder itself is left out of the hash, so a fresh clone in
# another folder reuses the objects of an earlier build of the same sources; the
# compiler is identified by its content, so a cache restored on another machine with
# the same compiler still hits.
option(QZ_CCACHE "Compile through ccache when it is installed" ON)
if(QZ_CCACHE)
  find_program(QZ_CCACHE_PROGRAM ccache)
  if(QZ_CCACHE_PROGRAM)
    # The precompiled headers (QZ_PCH) are cached only with this sloppiness.
    set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
        CCACHE_COMPILERCHECK=content CCACHE_SLOPPINESS=pch_defines,time_macros ${QZ_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()

# qz_use_build_paths(<target>): gives the target QZ_LIB_DIR, QZ_SOURCE_DIR and
# QZ_BINARY_DIR (cmake/QzBuildPaths.h): one generated source holds the build tree's
# paths, so no other object does.
function(qz_use_build_paths target)
  if(NOT TARGET qzbuildpaths)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/QzBuildPaths.cpp.in ${CMAKE_BINARY_DIR}/qz_build_paths.cpp @ONLY)
    add_library(qzbuildpaths STATIC ${CMAKE_BINARY_DIR}/qz_build_paths.cpp)
    target_include_directories(qzbuildpaths PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
  target_link_libraries(${target} PRIVATE qzbuildpaths)
  # A target with a precompiled header has the header in it (qz_precompile_test_headers):
  # GCC uses a precompiled header only when it is the first one included.
  get_target_property(pch ${target} PRECOMPILE_HEADERS)
  if(NOT pch)
    target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/QzBuildPaths.h")
  endif()
endfunction()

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

# Options added after the configuration's own to the compile of the test programs (the
# GoogleTest suites and the corpus replay programs). The libraries, stand-ins and
# benchmarks keep the configuration's optimisation, so GCC's warnings that need the
# optimiser still see the library code; a test's own code runs little and needs none.
set(QZ_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the test programs' own sources")

# qz_test_program(<target>): gives a test program QZ_TEST_COMPILE_OPTIONS.
function(qz_test_program target)
  if(QZ_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${QZ_TEST_COMPILE_OPTIONS})
  endif()
  if(QZ_FUZZ)
    # A test program's own code is never fuzzed: libFuzzer's coverage counters and
    # comparison tracing there only slow its compile (about a tenth) and its run. The
    # libraries it links keep them, and so do the sanitizers.
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# Precompiled headers for the test programs (QZ_PCH): GoogleTest and the standard
# headers that most tests include, parsed once per program instead of once per unity
# batch (about a tenth of a test batch's compile time). Off by default and in the debug build, where every test source is compiled on
# its own with only its own includes.
option(QZ_PCH "Precompiled GoogleTest and standard headers for the test programs" OFF)
# The build-paths header is named below the checkout (found through the include path),
# so that the generated header, and with it every object, is the same in another
# checkout and the compiler cache is shared.
set(QZ_TEST_PCH_HEADERS
  [["cmake/QzBuildPaths.h"]] <gtest/gtest.h>
  <algorithm> <atomic> <cstdint> <cstdlib> <cstring> <functional> <map> <memory>
  <mutex> <set> <string> <string_view> <thread> <utility> <vector>)

# qz_precompile_test_headers(<target>): gives a test program QZ_TEST_PCH_HEADERS as its
# precompiled header when QZ_PCH is on.
function(qz_precompile_test_headers target)
  if(QZ_PCH)
    target_precompile_headers(${target} PRIVATE ${QZ_TEST_PCH_HEADERS})
  endif()
endfunction()

# The libraries, stand-ins and benchmarks precompile the standard headers that most of
# their sources include, per target of at least QZ_PCH_MIN_UNITS C++ translation units
# (below that, making the header costs more than it saves).
set(QZ_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <cstdint> <cstdlib> <cstring> <functional> <limits>
  <map> <memory> <mutex> <new> <string> <string_view> <utility> <vector>)
set(QZ_PCH_MIN_UNITS 3 CACHE STRING "Fewest C++ translation units of a target given a precompiled header")

# qz_precompile_all(<dir>): gives every compiled target defined in <dir> and below it
# that has no precompiled header yet QZ_LIBRARY_PCH_HEADERS. Called once at the end of
# the top-level list file, after the unity batches are made.
function(qz_precompile_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    if(pch OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(units 0)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\.(cpp|cc|cxx)$")
        math(EXPR units "${units} + 1")
      endif()
    endforeach()
    if(units LESS QZ_PCH_MIN_UNITS)
      continue()
    endif()
    set(headers)
    foreach(header IN LISTS QZ_LIBRARY_PCH_HEADERS)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    # The build-paths header goes into the precompiled one, which must come first.
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "QzBuildPaths\\.h")
      list(FILTER options EXCLUDE REGEX "QzBuildPaths\\.h")
      set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${options})
      list(PREPEND headers [[$<$<COMPILE_LANGUAGE:CXX>:"cmake/QzBuildPaths.h">]])
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qz_precompile_all(${sub})
  endforeach()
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
  qz_precompile_test_headers(${name})
  # Unity batches across the program's folders (cmake/QzUnity.cmake).
  set_property(TARGET ${name} PROPERTY QZ_UNITY_GROUP_DEPTH ${QZ_UNITY_TEST_GROUP_DEPTH})
  qz_use_build_paths(${name})
  qz_test_program(${name})
  add_dependencies(${name} qz_runtime_modules)
  if(QZ_SANITIZE)
    # Tests whose large sizes measure speed rather than behaviour run smaller under the
    # sanitizers (QZ_SANITIZER_TEST_SIZES); the other builds keep the full sizes.
    target_compile_definitions(${name} PRIVATE QZ_SANITIZER_TEST_SIZES=1)
  endif()
  # One CTest test per GoogleTest suite (cmake/QzTestSuites.cmake); each has a time
  # limit (QZ_TEST_TIMEOUT seconds), so a hang fails the run.
  qz_add_gtest_suites(${name} TIMEOUT ${QZ_TEST_TIMEOUT}
    ENVIRONMENT "QZ_LIB_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
endfunction()
