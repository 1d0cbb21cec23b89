# Runs a client program of a bridge (cmake -P) and checks what the stand-in DDE module
# recorded. Variables:
#   CLIENT      the command line, its words separated by "|"
#   LIB_DIR     the directory of the libraries (put on LD_LIBRARY_PATH)
#   DDE_LOG     the file the stand-in DDE module writes (optional)
#   DDE_EXPECT  a file holding the lines the DDE module must have received (optional)
string(REPLACE "|" ";" CLIENT "${CLIENT}")
if(DDE_LOG)
  file(REMOVE "${DDE_LOG}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${LIB_DIR}" "QZDE_LOG=${DDE_LOG}" ${CLIENT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the client program failed (${result})")
endif()
if(DDE_EXPECT)
  file(READ "${DDE_EXPECT}" expected)
  set(received "")
  if(EXISTS "${DDE_LOG}")
    file(READ "${DDE_LOG}" received)
  endif()
  if(NOT received STREQUAL expected)
    message(FATAL_ERROR "the DDE module received:\n${received}\ninstead of:\n${expected}")
  endif()
  message(STATUS "the DDE module received INITIALISE, the command and TERMINE")
endif()
