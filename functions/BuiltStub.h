#pragma once
// A built stub: the work of one form of a language function. Each family of functions
// keeps the table of its own stubs beside their declarations (the family's header);
// functions/BuiltFunctions.h joins the tables.
#include <cstdint>

#include "functions/LanguageCall.h"

namespace qz {

// A stub's work: the call, one pointer per declared argument (as many as the stub's
// overloads declare; the caller has checked that the call carries them) and the result
// word of the stub's overloads.
using StubWorkFn = int32_t (*)(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

// The one route of every function whose work is not in this module yet: error 310188
// naming the function (its number when the host gives no name), and the neutral result
// of the result word. Stubs whose checks are built take it once their checks pass.
int32_t FunctionNotBuiltYet(const CLanguageCall& call, uint32_t resultWord);

// One row of a family's table: the function, its form and the work of the form's stub.
// A function that shares another's stubs (an alias, or "as function n") is built with it.
struct CBuiltStub {
  uint32_t nFunction;
  uint32_t nForm;  // from 1
  StubWorkFn pfnWork;
};

// Declares the work of a stub (the families' headers list theirs with it).
#define QZ_STUB_WORK(name) int32_t name(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

}  // namespace qz
