#pragma once
// The general language functions (GeneralFunctions.cpp): answer lines, the component's
// counter and texts, the escape wrappers, the server variables, the enclosing tab pane,
// and the date of a calendar.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

int32_t CountComponentCalls(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WrapInEscV(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t AnswerTrue(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ReadUserAgent(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WrapInEscI(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ShareTextIntoComponent(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t EnclosingTabPaneName(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t KeepPendingText(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Functions 1 and 35: the text and the further arguments, one per line, written to the
// current request's answer with the flag 0 (function 1) or 1 (function 35).
int32_t WriteAnswerLines0(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WriteAnswerLines1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Functions 198 and 199: a calendar's selected date, and whether it is a valid date.
int32_t CalendarSelectedDate(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CalendarDateIsValid(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kGeneralStubs[] = {
    {1, 1, &WriteAnswerLines0},     //
    {35, 1, &WriteAnswerLines1},    //
    {66, 1, &CountComponentCalls},  //
    {73, 1, &WrapInEscV},           //
    {85, 1, &AnswerTrue},           //
    {119, 1, &ReadUserAgent},       //
    {167, 1, &WrapInEscI},          //
    {186, 1, &ShareTextIntoComponent},
    {193, 1, &EnclosingTabPaneName},  //
    {198, 1, &CalendarSelectedDate},  //
    {199, 1, &CalendarDateIsValid},   //
    {343, 1, &KeepPendingText},       //
};

}  // namespace qz
