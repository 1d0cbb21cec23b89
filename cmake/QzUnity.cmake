# Unity builds: the C++ sources of a target compile as a few larger translation units,
# which saves the cost of parsing the same headers once per source.
#
# CMake's own UNITY_BUILD writes absolute paths into its generated files, so their
# content differs between two checkouts and a compiler cache shared by both never hits.
# These files include each source by its path below the source root instead (the root
# is on every target's include path), so a fresh clone in another folder reuses the
# objects of an earlier build of the same sources.
#
# Grouping: the sources of one folder go together, in batches of at most
# QZ_UNITY_BATCH files, so adding a file to a folder changes only that folder's
# batches. A source with flags of its own (COMPILE_OPTIONS, COMPILE_DEFINITIONS,
# COMPILE_FLAGS, INCLUDE_DIRECTORIES) or marked SKIP_UNITY_BUILD_INCLUSION compiles
# alone; so does a folder's only source. Names private to a source must therefore be
# unique within its folder (a named namespace, a class member or a distinct name).
#
# A target with the property QZ_UNITY_GROUP_DEPTH = N groups its sources by the first N
# folders of their path instead (the test programs: their many small tests/ folders
# would otherwise compile as many small units, each parsing GoogleTest and the project
# headers again). A group that spans several folders is split into batches by a hash of
# each source's path, so adding a source changes one batch, not the whole group (until
# the group needs one batch more). Names private to a source must then be unique within
# its group: two sources that meet in one batch and define the same name fail to
# compile with an error naming it.
if(QZ_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A unity source includes .cpp files, which GCC then treats as headers: a class of
  # such a file with a member of a file-local type would be reported as a header's.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
set(QZ_UNITY_BATCH 16 CACHE STRING "Largest number of sources of one folder in one unity translation unit")
set(QZ_UNITY_TEST_GROUP_DEPTH 1 CACHE STRING
    "Test programs: folders of a source's path that form its unity group (0: the whole folder, as other targets)")

# qz_unity_target(<target>): replaces the target's C++ sources by unity sources.
function(qz_unity_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  if(NOT sources)
    return()
  endif()
  get_target_property(depth ${target} QZ_UNITY_GROUP_DEPTH)
  if(NOT depth)
    set(depth 0)
  endif()
  set(kept)
  set(folders)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      list(APPEND kept ${src})
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${target_dir})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    set(alone FALSE)
    if(rel MATCHES "^\\.\\./")
      set(alone TRUE)  # generated or outside the tree
    else()
      foreach(prop COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value ${abs} TARGET_DIRECTORY ${target} ${prop})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept ${src})
      continue()
    endif()
    get_filename_component(folder ${rel} DIRECTORY)
    if(depth GREATER 0)
      string(REPLACE "/" ";" parts "${folder}")
      list(LENGTH parts length)
      if(length GREATER depth)
        list(SUBLIST parts 0 ${depth} parts)
      endif()
      list(JOIN parts "/" folder)
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(members_${key})
    endif()
    list(APPEND members_${key} ${rel})
  endforeach()

  set(unity_dir ${binary_dir}/qz_unity/${target})
  set(generated)
  foreach(key IN LISTS folders)
    list(LENGTH members_${key} count)
    if(count EQUAL 1)
      list(APPEND kept ${CMAKE_SOURCE_DIR}/${members_${key}})
      continue()
    endif()
    # Spread the folder evenly over the fewest batches of at most QZ_UNITY_BATCH files;
    # a group of folders over as many batches by the hash of each path (about as even,
    # and stable when a source is added).
    math(EXPR batches "(${count} + ${QZ_UNITY_BATCH} - 1) / ${QZ_UNITY_BATCH}")
    set(index 0)
    foreach(batch RANGE ${batches})
      set(content_${key}_${batch})
    endforeach()
    foreach(rel IN LISTS members_${key})
      if(depth GREATER 0)
        string(MD5 hash "${rel}")
        string(SUBSTRING "${hash}" 0 7 hash)
        math(EXPR batch "0x${hash} % ${batches}")
      else()
        math(EXPR batch "${index} * ${batches} / ${count}")
      endif()
      string(APPEND content_${key}_${batch} "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR last "${batches} - 1")
    foreach(batch RANGE ${last})
      if(NOT content_${key}_${batch})
        continue()  # a hash left this batch empty
      endif()
      set(path ${unity_dir}/${key}_${batch}.cxx)
      set(content "// Generated by cmake/QzUnity.cmake.\n${content_${key}_${batch}}")
      set(old)
      if(EXISTS ${path})
        file(READ ${path} old)
      endif()
      if(NOT old STREQUAL content)
        file(WRITE ${path} "${content}")
      endif()
      list(APPEND generated ${path})
    endforeach()
  endforeach()
  if(generated)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${generated})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# qz_unity_all(<dir>): applies qz_unity_target to every compiled target defined in
# <dir> and the folders below it. Called once at the end of the top-level list file,
# so targets and sources added anywhere (and later) are covered.
function(qz_unity_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      qz_unity_target(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qz_unity_all(${sub})
  endforeach()
endfunction()
