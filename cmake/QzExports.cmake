# Exact export lists of the five libraries.
#
# Each library declares its entry points in its sources: `QZ_EXPORT` definitions, and
# for qz240le the rows of the LE_ function table (extlang/LeFunctions.h). At build time
# cmake/ExportList.cmake reads them into a linker version script that makes exactly
# those names global and everything else local (type information and template
# statics of the C++ library included), and into a list that a test compares with the
# library's dynamic symbols. With -fno-gnu-unique no symbol is "unique", which would
# keep a library loaded after its last dlclose.

# qz_no_unique_symbols(<target>...): compiles the targets' objects without "unique"
# symbols (GCC; clang makes none).
function(qz_no_unique_symbols)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
    endforeach()
  endif()
endfunction()

# qz_exact_exports(<target> DIRS <source folder>... [OBJECTS <object library>...])
function(qz_exact_exports target)
  cmake_parse_arguments(ARG "" "" "DIRS;OBJECTS" ${ARGN})
  qz_no_unique_symbols(${target} ${ARG_OBJECTS})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND sources ${found})
  endforeach()
  set(outdir ${CMAKE_BINARY_DIR}/exports)
  set(sourceList ${outdir}/${target}.sources)
  set(map ${outdir}/${target}.map)
  set(names ${outdir}/${target}.exports)
  string(REPLACE ";" "\n" sourceLines "${sources}")
  file(WRITE ${sourceList} "${sourceLines}\n")
  add_custom_command(OUTPUT ${map} ${names}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_LIST=${sourceList} -DMAP=${map} -DNAMES=${names}
            -P ${CMAKE_SOURCE_DIR}/cmake/ExportList.cmake
    DEPENDS ${sources} ${sourceList} ${CMAKE_SOURCE_DIR}/cmake/ExportList.cmake
    COMMENT "Export list of ${target}")
  add_custom_target(${target}_export_list DEPENDS ${map} ${names})
  add_dependencies(${target} ${target}_export_list)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  if(QZ_BUILD_TESTS)
    add_test(NAME ${target}_exports_exactly_its_entry_points
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DNAMES=${names}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)
    set_tests_properties(${target}_exports_exactly_its_entry_points PROPERTIES TIMEOUT 60)
  endif()
endfunction()
