# Checks every project #include line against the declared order of the groups
# (cmake/Layers.cmake): a file may include its own group and the groups below it,
# never one above it; inside a ranked folder (engine, controls, controls/framework) a file may
# include its own subfolder and those below it, unless the include is one of the
# listed back edges (BACK_EDGES, by default cmake/LayerBackEdges.txt). A listed edge
# that no longer exists is a fault too: the list only shrinks. Run as:
# cmake -DSOURCE_DIR=<checkout> [-DBACK_EDGES=<file>] -P CheckLayers.cmake
# (cmake/CheckLayersTest.cmake runs it over small trees of its own, with this
# checkout's order of the groups).
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
if(NOT BACK_EDGES)
  set(BACK_EDGES ${SOURCE_DIR}/cmake/LayerBackEdges.txt)
endif()
# The listed back edges: "<file> -> <included path>", one a line; '#' starts a comment.
include(${CMAKE_CURRENT_LIST_DIR}/ReadListFile.cmake)
qz_read_list_file(${BACK_EDGES} "->" "->" back_edges)
set(back_edges_seen)

# The sub-rank of a path inside a ranked folder (its subfolder's place in the folder's
# list), -1 outside the folder or for a test.
function(subrank_of path folder out_rank)
  set(${out_rank} -1 PARENT_SCOPE)
  string(LENGTH "${folder}/" prefix_length)
  string(SUBSTRING "${path}" 0 ${prefix_length} head)
  if(path MATCHES "/tests/" OR NOT head STREQUAL "${folder}/")
    return()
  endif()
  string(SUBSTRING "${path}" ${prefix_length} -1 rest)
  if(rest MATCHES "^([^/]+)/")
    set(part ${CMAKE_MATCH_1})
  else()
    set(part .)
  endif()
  list(FIND QZ_SUBRANKS_${folder} ${part} rank)
  if(rank EQUAL -1)
    message(SEND_ERROR "${path}: ${folder}/${part} has no rank in cmake/Layers.cmake")
  endif()
  set(${out_rank} ${rank} PARENT_SCOPE)
endfunction()

# Rank of each place that code can include: a file may include places of its own rank
# or below. Every foundation group and every upper folder of qz240page has a rank of
# its own.
set(rank_platform 0)
set(rank_interfaces 1)
set(i 10)
foreach(group IN LISTS QZ_FOUNDATION_GROUPS)
  set(rank_foundation/${group} ${i})
  math(EXPR i "${i} + 1")
endforeach()
set(rank_foundation/testing 90)
set(i 100)
foreach(folder IN LISTS QZ_UPPER_GROUPS)
  set(rank_${folder} ${i})
  math(EXPR i "${i} + 1")
endforeach()
set(rank_extlang 10)
set(rank_bridges 11)

# The group a path (relative to the checkout) belongs to: foundation/<group> or the
# top-level folder.
function(group_of path out)
  if(path MATCHES "^foundation/([^/]+)/")
    set(${out} foundation/${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Which stacks may meet: qz240page's groups, or qz240le and the bridges.
function(stack_of group out)
  if(group MATCHES "^(extlang|bridges)$")
    set(${out} external PARENT_SCOPE)
  elseif(group MATCHES "^(platform|interfaces)$")
    set(${out} base PARENT_SCOPE)
  else()
    set(${out} page PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.[ch] ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/interfaces/*.[ch] ${SOURCE_DIR}/interfaces/*.cpp
  ${SOURCE_DIR}/foundation/*.[ch] ${SOURCE_DIR}/foundation/*.cpp
  ${SOURCE_DIR}/controls/*.[ch] ${SOURCE_DIR}/controls/*.cpp
  ${SOURCE_DIR}/drawing/*.[ch] ${SOURCE_DIR}/drawing/*.cpp
  ${SOURCE_DIR}/engine/*.[ch] ${SOURCE_DIR}/engine/*.cpp
  ${SOURCE_DIR}/functions/*.[ch] ${SOURCE_DIR}/functions/*.cpp
  ${SOURCE_DIR}/extlang/*.[ch] ${SOURCE_DIR}/extlang/*.cpp
  ${SOURCE_DIR}/bridges/*.[ch] ${SOURCE_DIR}/bridges/*.cpp)

set(faults 0)
foreach(file IN LISTS files)
  group_of(${file} from)
  set(is_test FALSE)
  if(file MATCHES "/tests/")
    set(is_test TRUE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    if(NOT target MATCHES "/")
      continue()  # a file beside the includer
    endif()
    group_of(${target} to)
    if(to STREQUAL from)
      # Inside a ranked folder (and inside a ranked subfolder of it), only downward.
      set(upward FALSE)
      foreach(folder IN LISTS QZ_SUBRANKED_FOLDERS)
        subrank_of(${file} ${folder} from_rank)
        subrank_of(${target} ${folder} to_rank)
        if(from_rank GREATER -1 AND to_rank GREATER from_rank)
          set(upward TRUE)
        endif()
      endforeach()
      if(NOT upward)
        continue()
      endif()
      list(FIND back_edges "${file}->${target}" listed)
      if(listed EQUAL -1)
        message(SEND_ERROR "${file}: includes ${target}, a subfolder above its own (not a listed back edge)")
        math(EXPR faults "${faults} + 1")
      else()
        list(APPEND back_edges_seen "${file}->${target}")
      endif()
      continue()
    endif()
    # Tests may use the stand-ins and the foundation's test helpers, and the bridges'
    # tests the test support of qz240le they drive.
    if(is_test AND (to STREQUAL "standins" OR to STREQUAL "foundation/testing"
                    OR (from STREQUAL "bridges" AND target MATCHES "^extlang/tests/")))
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      message(SEND_ERROR "${file}: includes ${target}, outside the layered code")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    stack_of(${from} from_stack)
    stack_of(${to} to_stack)
    if(NOT to_stack STREQUAL "base" AND NOT to_stack STREQUAL from_stack)
      message(SEND_ERROR "${file}: includes ${target}, from another module's code")
      math(EXPR faults "${faults} + 1")
    elseif(rank_${to} GREATER rank_${from})
      message(SEND_ERROR "${file}: includes ${target}, a group above its own")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
foreach(edge IN LISTS back_edges)
  list(FIND back_edges_seen "${edge}" seen)
  if(seen EQUAL -1)
    string(REPLACE "->" " -> " shown "${edge}")
    message(SEND_ERROR "listed back edge ${shown} is gone: remove it from the list")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
list(REMOVE_DUPLICATES back_edges_seen)
list(LENGTH back_edges_seen back_edge_count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the declared layering")
endif()
list(LENGTH files count)
message(STATUS "layering: ${count} files checked, ${back_edge_count} listed back edge(s)")
