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
# not list is written empty. An argument "edge=<file> -> <included file>" goes to the
# tree's list of back edges instead.
function(layering_case name expect expected_message)
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/cmake/LayerBackEdges.txt "# back edges of the case\n")
  set(pairs)
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^edge=(.*)$")
      file(APPEND ${root}/cmake/LayerBackEdges.txt "${CMAKE_MATCH_1}\n")
    else()
      list(APPEND pairs "${arg}")
    endif()
  endforeach()
  foreach(pair IN LISTS pairs)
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

# Ranks inside engine and controls/framework: downward includes, the folder's own
# files above its subfolders (but below the kinds), and tests unranked inside their folder.
set(sub_above "a subfolder above its own (not a listed back edge)")
layering_case(subranks_kept PASS "0 listed back edge(s)"
  engine/kinds/PageKind.cpp:engine/PageEngine.h
  engine/PageEngine.h:engine/proxy/PageOpening.h
  engine/proxy/PageOpening.h:engine/page/Page.h
  engine/page/Page.h:engine/ajax/AjaxAnswer.h
  engine/ajax/AjaxAnswer.h:engine/tracking/Changes.h
  controls/framework/facades/ElementFacade.h:controls/framework/control/Control.h
  controls/framework/control/Control.h:controls/framework/element/Element.h
  controls/framework/element/Element.h:controls/framework/registry/Kinds.h
  controls/rich/calendar/Calendar.h:controls/tables/table/Table.h
  controls/tables/table/Table.h:controls/framework/facades/ElementFacade.h
  engine/tests/PageTest.cpp:engine/kinds/PageKind.h)
# A wrong include between two ranked subfolders, in each ranked folder.
layering_case(page_includes_manager FAIL "engine/page/PageOpen.cpp: includes engine/PageEngine.h, ${sub_above}"
  engine/page/PageOpen.cpp:engine/PageEngine.h)
layering_case(ajax_includes_page FAIL "engine/ajax/AjaxAnswer.cpp: includes engine/page/Page.h, ${sub_above}"
  engine/ajax/AjaxAnswer.cpp:engine/page/Page.h)
layering_case(element_includes_control FAIL
  "controls/framework/element/Element.cpp: includes controls/framework/control/Control.h, ${sub_above}"
  controls/framework/element/Element.cpp:controls/framework/control/Control.h)
layering_case(basic_kind_includes_table FAIL
  "controls/basic/edit/Edit.cpp: includes controls/tables/table/Table.h, ${sub_above}"
  controls/basic/edit/Edit.cpp:controls/tables/table/Table.h)
# A listed back edge passes; a new one beside it does not; a listed edge that is gone
# must leave the list.
layering_case(listed_back_edge PASS "1 listed back edge(s)"
  "edge=engine/page/Page.h -> engine/proxy/PageOpening.h"
  engine/page/Page.h:engine/proxy/PageOpening.h)
layering_case(new_back_edge_not_listed FAIL "engine/page/PageJson.cpp: includes engine/PageEngine.h, ${sub_above}"
  "edge=engine/page/Page.h -> engine/proxy/PageOpening.h"
  engine/page/Page.h:engine/proxy/PageOpening.h
  engine/page/PageJson.cpp:engine/PageEngine.h)
layering_case(listed_back_edge_gone FAIL
  "listed back edge engine/page/Page.h -> engine/proxy/PageOpening.h is gone: remove it from the list"
  "edge=engine/page/Page.h -> engine/proxy/PageOpening.h"
  engine/page/Page.h:engine/ajax/AjaxAnswer.h)
# A new subfolder of a ranked folder needs its rank.
layering_case(unranked_subfolder FAIL "engine/cache/Cache.cpp: engine/cache has no rank in cmake/Layers.cmake"
  engine/cache/Cache.cpp:engine/PageEngine.h)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering case(s) failed")
endif()
message(STATUS "layering check: every case passed")
