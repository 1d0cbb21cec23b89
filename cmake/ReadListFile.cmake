# Reads the list files of the source checks (cmake/LayerBackEdges.txt,
# cmake/ProcessSetters.txt): one entry a line, "<first> <second>" or, with a middle
# word, "<first> <middle> <second>"; '#' starts a comment and blank lines are skipped.
# A missing file is an empty list.
#   qz_read_list_file(<file> <middle word or ""> <joiner> <out>)
# sets <out> to the entries as "<first><joiner><second>", in the file's order.
function(qz_read_list_file file middle joiner out)
  set(entries)
  set(gap "[ \t]+")
  if(NOT middle STREQUAL "")
    string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" middle_pattern "${middle}")
    set(gap "[ \t]+${middle_pattern}[ \t]+")
  endif()
  if(EXISTS ${file})
    file(STRINGS ${file} lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*([^ \t#]+)${gap}([^ \t#]+)")
        list(APPEND entries "${CMAKE_MATCH_1}${joiner}${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()
