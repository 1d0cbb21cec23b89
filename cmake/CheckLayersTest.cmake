# The include check (cmake/CheckLayers.cmake) run over small trees written here: each
# case is a tree of files with one include line each, checked with this checkout's
# order of the groups, and must pass or fail as the case says, with the message the
# case names. Run as: cmake -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(checker ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
set(failures 0)

# layering_case(<name> PASS|FAIL <expected message or "">  <file>:<included file>...)
# Each file is written with the one include line; an included file that the tree does
# not list is written empty.
function(layering_case name expect expected_message)
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(pair IN LISTS ARGN)
    string(REPLACE ":" ";" parts "${pair}")
    list(GET parts 0 file)
    list(GET parts 1 target)
    file(WRITE ${root}/${file} "#pragma once\n#include \"${target}\"\n")
    if(NOT EXISTS ${root}/${target})
      file(WRITE ${root}/${target} "#pragma once\n")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${checker}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps long messages: compare with the white space folded.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  set(ok TRUE)
  if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
    set(ok FALSE)
  elseif(expect STREQUAL "FAIL" AND result EQUAL 0)
    set(ok FALSE)
  elseif(NOT expected_message STREQUAL "")
    string(FIND "${said}" "${expected_message}" at)
    if(at EQUAL -1)
      set(ok FALSE)
    endif()
  endif()
  if(NOT ok)
    message(SEND_ERROR "case ${name}: expected ${expect} \"${expected_message}\", got ${result}:\n${said}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(above "a group above its own")

# The order kept: each upper folder includes those below it and the foundation; tests
# may also use the stand-ins and the foundation's test helpers.
layering_case(order_kept PASS "layering: 11 files checked"
  functions/Module.cpp:engine/Engine.h
  engine/Engine.h:controls/Control.h
  controls/Control.h:drawing/Style.h
  drawing/Style.h:foundation/host/ModuleState.h
  foundation/host/ModuleState.h:foundation/core/Core.h
  controls/tests/ControlTest.cpp:standins/host/Host.h
  drawing/tests/StyleTest.cpp:foundation/testing/Support.h
  engine/tests/EngineTest.cpp:drawing/tests/StyleSupport.h)

# One wrong include between the upper folders, in either direction that the order forbids.
layering_case(drawing_includes_controls FAIL "drawing/Style.h: includes controls/Control.h, ${above}"
  drawing/Style.h:controls/Control.h)
layering_case(controls_includes_engine FAIL "controls/Control.cpp: includes engine/PageEngine.h, ${above}"
  controls/Control.cpp:engine/PageEngine.h)
layering_case(engine_includes_functions FAIL "engine/Frame.cpp: includes functions/LanguageCall.h, ${above}"
  engine/Frame.cpp:functions/LanguageCall.h)
layering_case(drawing_includes_engine FAIL "drawing/Font.cpp: includes engine/ModuleFrame.h, ${above}"
  drawing/Font.cpp:engine/ModuleFrame.h)
# The foundation's top group stays below every upper folder.
layering_case(foundation_includes_drawing FAIL "foundation/host/State.h: includes drawing/Style.h, ${above}"
  foundation/host/State.h:drawing/Style.h)
# A test follows its folder's rank: a test of the controls may not use the engine's test support.
layering_case(controls_test_includes_engine_test FAIL
  "controls/tests/EventTest.cpp: includes engine/tests/EngineTestSupport.h, ${above}"
  controls/tests/EventTest.cpp:engine/tests/EngineTestSupport.h)
# One wrong include among correct ones is enough.
layering_case(one_wrong_among_correct FAIL "1 include(s) break the declared layering"
  engine/Engine.cpp:controls/Control.h
  controls/Control.h:drawing/Style.h
  controls/Event.cpp:functions/Table.h)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering case(s) failed")
endif()
message(STATUS "layering check: every case passed")
