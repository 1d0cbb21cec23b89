#pragma once
// The language functions whose work this module does today, by function and form. Every
// other stub of the catalogue takes the not-built route (EntryStubs.cpp).
#include <cstdint>

#include "functions/LanguageCall.h"
#include "functions/table/Catalogue.h"

namespace qz {

// A stub's work: the call, and one pointer per declared argument (as many as the stub's
// overloads declare; the caller has checked that the call carries them).
using StubWorkFn = int32_t (*)(const CLanguageCall& call, void* const* arguments);

int32_t CountComponentCalls(const CLanguageCall& call, void* const* arguments);
int32_t WrapInEscV(const CLanguageCall& call, void* const* arguments);
int32_t AnswerTrue(const CLanguageCall& call, void* const* arguments);
int32_t ReadUserAgent(const CLanguageCall& call, void* const* arguments);
int32_t WrapInEscI(const CLanguageCall& call, void* const* arguments);
int32_t NthHttpVariable(const CLanguageCall& call, void* const* arguments);

struct CBuiltStub {
  uint32_t nFunction;
  uint32_t nForm;  // from 1
  StubWorkFn pfnWork;
};

// The built stubs. A function that shares another's stubs (an alias, or "as function n")
// is built with it.
inline constexpr CBuiltStub kBuiltStubs[] = {
    {66, 1, &CountComponentCalls},  //
    {73, 1, &WrapInEscV},           //
    {85, 1, &AnswerTrue},           //
    {119, 1, &ReadUserAgent},       //
    {167, 1, &WrapInEscI},          //
    {320, 2, &NthHttpVariable},     //
};

}  // namespace qz
