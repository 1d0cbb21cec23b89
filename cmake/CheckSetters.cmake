# Finds the process-wide setters in the headers, functions named Set... of two forms:
# - at namespace scope, whose first parameter is no object of the caller's (no
#   reference);
# - static members of a class (a class-wide setting is a process-wide one), whose first
#   parameter is no object of the caller's: no reference, and no pointer to a
#   changeable object followed by what to set in it (the static helpers of a value
#   family, SetData(CValueData* self, ...)).
# Each one installs a service, a hook or a setting for the whole process, which a
# second manager overwrites and whose users cannot be seen from their callers;
# services are handed down instead. Ordinary member setters (not static) set their
# own object and are not looked at. The setters that remain are listed in
# cmake/ProcessSetters.txt ("<header> <name>", one a line), which may only shrink: a
# setter not listed fails the check, and so does a listed one that is gone.
# Run as: cmake -DSOURCE_DIR=<checkout> [-DSETTERS=<list file>] -P CheckSetters.cmake
if(NOT SETTERS)
  set(SETTERS ${SOURCE_DIR}/cmake/ProcessSetters.txt)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ReadListFile.cmake)
qz_read_list_file(${SETTERS} "" ":" listed)

file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/foundation/*.h ${SOURCE_DIR}/drawing/*.h ${SOURCE_DIR}/controls/*.h
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/functions/*.h ${SOURCE_DIR}/extlang/*.h)
# Named like a setter but setting what the caller hands: the length word of a block.
set(not_setters foundation/core/RefBlock.h:SetLength)
# "static", after attributes and inline/constexpr, then the result type, the name and
# the first parameter (groups 4 and 5); group 6 tells whether more parameters follow.
set(static_setter
  "^[ \t]*(\\[\\[[A-Za-z_:]+\\]\\][ \t]*)*((inline|constexpr)[ \t]+)*static[ \t]+[A-Za-z0-9_:<>,*& \t]*[ \t*&](Set[A-Za-z0-9_]*)\\(([^,)]*)([,)]?)")
set(faults 0)
set(seen)
foreach(header IN LISTS headers)
  if(header MATCHES "/tests/")
    continue()
  endif()
  # Namespace-scope declarations start in column 0; members are indented. Static
  # members are declared "static" after any attributes and specifiers.
  file(STRINGS ${SOURCE_DIR}/${header} lines REGEX "Set[A-Za-z0-9_]*\\(")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[A-Za-z_:<>]+[ \t]+(Set[A-Za-z0-9_]*)\\(([^,)]*)")
      set(name ${CMAKE_MATCH_1})
      set(first "${CMAKE_MATCH_2}")
    elseif(line MATCHES "${static_setter}")
      set(name ${CMAKE_MATCH_4})
      set(first "${CMAKE_MATCH_5}")
      # A changeable object handed by pointer, then what to set in it.
      if(CMAKE_MATCH_6 STREQUAL "," AND first MATCHES "\\*" AND NOT first MATCHES "^[ \t]*const[ \t]")
        continue()
      endif()
    else()
      continue()
    endif()
    # An object of the caller's, handed by reference, is set: no process-wide state.
    if(first MATCHES "&")
      continue()
    endif()
    list(FIND not_setters "${header}:${name}" exempt)
    if(NOT exempt EQUAL -1)
      continue()
    endif()
    list(APPEND seen "${header}:${name}")
    list(FIND listed "${header}:${name}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${header}: ${name} sets a process-wide service or setting; hand it down instead")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS listed)
  list(FIND seen "${entry}" at)
  if(at EQUAL -1)
    string(REPLACE ":" " " shown "${entry}")
    message(SEND_ERROR "listed setter ${shown} is gone: remove it from the list")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} process-wide setter fault(s)")
endif()
list(LENGTH seen count)
message(STATUS "process-wide setters: ${count} listed, none new")
