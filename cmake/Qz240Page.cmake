# qz240page, the dynamic-pages engine. Each group of foundation/ and each upper folder
# (drawing, controls, engine, functions) compiles into an object library that links
# only the groups below it (cmake/Layers.cmake). The shared library exports only the
# module's entry points, and the static twin lets the unit tests reach the classes
# inside.
include(cmake/Layers.cmake)

set(QZ240PAGE_OBJECT_LIBS)
set(below qzplatform)
foreach(group IN LISTS QZ_FOUNDATION_GROUPS)
  qz_collect_sources(sources foundation/${group})
  add_library(qzf_${group} OBJECT ${sources})
  target_include_directories(qzf_${group} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(qzf_${group} PUBLIC ${below})
  list(APPEND QZ240PAGE_OBJECT_LIBS qzf_${group})
  set(below qzf_${group})
endforeach()

# The exported entry points keep an object of their own: a program linking both static
# runtimes (the benchmarks) pulls them only when it calls them.
set_source_files_properties(functions/ModuleExports.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
foreach(folder IN LISTS QZ_UPPER_GROUPS)
  qz_collect_sources(sources ${folder})
  add_library(qz240page_${folder} OBJECT ${sources})
  target_include_directories(qz240page_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(qz240page_${folder} PUBLIC ${below})
  list(APPEND QZ240PAGE_OBJECT_LIBS qz240page_${folder})
  set(below qz240page_${folder})
endforeach()

set(QZ240PAGE_OBJECTS)
foreach(lib IN LISTS QZ240PAGE_OBJECT_LIBS)
  list(APPEND QZ240PAGE_OBJECTS $<TARGET_OBJECTS:${lib}>)
endforeach()

add_library(qz240page SHARED ${QZ240PAGE_OBJECTS})
target_link_libraries(qz240page PRIVATE qzplatform)
add_dependencies(qz_runtime_modules qz240page)
qz_exact_exports(qz240page DIRS foundation controls drawing engine functions OBJECTS ${QZ240PAGE_OBJECT_LIBS})

add_library(qz240page_static STATIC ${QZ240PAGE_OBJECTS})
target_include_directories(qz240page_static PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qz240page_static PUBLIC qzplatform)

# The host's database context over the stand-ins' database (bound-data tests).
set(QZ240PAGE_TEST_LIBS qz240page_static qzhostdata)
if(QZ_BUILD_TESTS)
  # The drawing tests read back the PNG files that the stand-in painter writes.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QZ_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo)
  list(APPEND QZ240PAGE_TEST_LIBS PkgConfig::QZ_TEST_CAIRO)
  # The bar code's tests read its pictures back with a scanner's decoder.
  pkg_check_modules(QZ_TEST_ZBAR REQUIRED IMPORTED_TARGET zbar)
  list(APPEND QZ240PAGE_TEST_LIBS PkgConfig::QZ_TEST_ZBAR)
  # The writers' tests read their answers back with an XML parser, as a browser does.
  find_package(pugixml REQUIRED)
  list(APPEND QZ240PAGE_TEST_LIBS pugixml::pugixml)
endif()
qz_add_test_suite(qz240page_tests
  DIRS foundation controls drawing engine functions
  LIBS ${QZ240PAGE_TEST_LIBS})

if(QZ_BUILD_TESTS)
  # No file includes a group above its own, nor a ranked subfolder above its own
  # outside the listed back edges (cmake/LayerBackEdges.txt).
  add_test(NAME layering_includes_only_groups_below
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  # The check itself refuses an upward include between the groups and passes a tree
  # that keeps the order.
  add_test(NAME layering_check_refuses_upward_includes
    COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/layering_cases
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayersTest.cmake)
  # No new process-wide setter: services are handed down; the remaining setters are
  # listed (cmake/ProcessSetters.txt) and the list only shrinks. The check itself
  # refuses a deliberate new setter.
  add_test(NAME no_new_process_wide_setters
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckSetters.cmake)
  add_test(NAME setter_check_refuses_new_setters
    COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/setter_cases
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckSettersTest.cmake)
  # The module's one declaration of its exports compiles as C; a C program calls them.
  add_executable(qz240page_c_test ${CMAKE_SOURCE_DIR}/engine/tests/PageExportsCTest.c)
  target_include_directories(qz240page_c_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(qz240page_c_test PRIVATE qz240page)
  # Linked as C++: the sanitizer build's run-time for the library's C++ checks
  # comes with the C++ link.
  set_target_properties(qz240page_c_test PROPERTIES LINKER_LANGUAGE CXX)
  add_test(NAME qz240page_c_program COMMAND qz240page_c_test)
endif()
