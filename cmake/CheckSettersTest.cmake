# The process-wide setter check (cmake/CheckSetters.cmake) run over small trees written
# here; each case must pass or fail as it says, with the message it names.
# Run as: cmake -DWORK_DIR=<scratch folder> -P CheckSettersTest.cmake
if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(checker ${CMAKE_CURRENT_LIST_DIR}/CheckSetters.cmake)
set(failures 0)

# setters_case(<name> PASS|FAIL <expected message> <listed setters> <header>=<text>...)
# `listed` is the case's list file text; each header is written with its text.
function(setters_case name expect expected_message listed)
  set(root ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/cmake/ProcessSetters.txt "${listed}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} header)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 text)
    file(WRITE ${root}/${header} "#pragma once\nnamespace qz {\n${text}\n}  // namespace qz\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${checker}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  set(ok TRUE)
  if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
    set(ok FALSE)
  elseif(expect STREQUAL "FAIL" AND result EQUAL 0)
    set(ok FALSE)
  endif()
  string(FIND "${said}" "${expected_message}" found)
  if(found EQUAL -1)
    set(ok FALSE)
  endif()
  if(NOT ok)
    message(SEND_ERROR "case ${name}: expected ${expect} \"${expected_message}\", got ${result}:\n${said}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# A listed setter passes; members and functions setting what the caller hands are no
# process-wide setters.
setters_case(listed_and_others PASS "process-wide setters: 1 listed, none new"
  "foundation/host/Clock.h SetClock\n"
  "foundation/host/Clock.h=void SetClock(IClock* clock)\;\nvoid SetDay(CDate& date, int32_t day)\;\nclass CRow {\n  void SetHeight(int32_t h)\;\n}\;"
  "engine/tests/Support.h=void SetFakeEngine(CEngine* engine)\;")
# A deliberate new setter of a service fails, as does one of a plain setting.
setters_case(new_service_setter FAIL
  "engine/page/PageHost.h: SetPageServices sets a process-wide service or setting; hand it down instead"
  ""
  "engine/page/PageHost.h=void SetPageServices(IPageServices* services)\;")
setters_case(new_setting_setter FAIL "controls/framework/element/Limits.h: SetTextLimit sets a process-wide" ""
  "controls/framework/element/Limits.h=void SetTextLimit(int32_t chars)\;")
# A static member setter is a process-wide setter too: a listed one passes, as do the
# static helpers that set an object handed to them and the ordinary member setters.
setters_case(static_members PASS "process-wide setters: 1 listed, none new"
  "foundation/serial/Limits.h SetPlainLimit\n"
  "foundation/serial/Limits.h=class CLimits {\n public:\n  static void SetPlainLimit(uint32_t bytes)\;\n  static uint32_t GetPlainLimit()\;\n  static int32_t SetData(CValueData* self, const void* data, uint32_t count)\;\n  static void SetLen(Char*& data, uint32_t n)\;\n  void SetHeight(int32_t h)\;\n}\;")
# A deliberate new static setter fails, after attributes and with a result type of
# several words, and so does one whose first parameter is a text to keep.
setters_case(new_static_setter FAIL
  "foundation/serial/CodecKeys.h: SetDefaultKey sets a process-wide service or setting; hand it down instead"
  ""
  "foundation/serial/CodecKeys.h=class CCodecKeys {\n public:\n  [[nodiscard]] static std::shared_ptr<const CKey> SetDefaultKey(std::u16string_view key)\;\n}\;")
setters_case(new_static_text_setter FAIL
  "controls/framework/element/Names.h: SetDefaultName sets a process-wide" ""
  "controls/framework/element/Names.h=struct CNames {\n  static inline void SetDefaultName(const char16_t* name, size_t length) {}\n}\;")
# A listed setter that is gone must leave the list.
setters_case(listed_setter_gone FAIL "listed setter foundation/host/Clock.h SetClock is gone: remove it from the list"
  "foundation/host/Clock.h SetClock\n"
  "foundation/host/Clock.h=IClock* GetClock()\;")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} setter case(s) failed")
endif()
message(STATUS "setter check: every case passed")
