# qz240page, the dynamic-pages engine. Its code is compiled once into an object
# library; the shared library exports only the module's entry points, and the
# static twin lets the unit tests reach the classes inside.
qz_collect_sources(QZ240PAGE_SOURCES foundation controls drawing engine functions)
add_library(qz240page_obj OBJECT ${QZ240PAGE_SOURCES})
target_include_directories(qz240page_obj PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qz240page_obj PUBLIC qzplatform)

add_library(qz240page SHARED $<TARGET_OBJECTS:qz240page_obj>)
target_link_libraries(qz240page PRIVATE qzplatform)
add_dependencies(qz_runtime_modules qz240page)

add_library(qz240page_static STATIC $<TARGET_OBJECTS:qz240page_obj>)
target_include_directories(qz240page_static PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(qz240page_static PUBLIC qzplatform)

qz_add_test_suite(qz240page_tests
  DIRS foundation controls drawing engine functions
  LIBS qz240page_static)
