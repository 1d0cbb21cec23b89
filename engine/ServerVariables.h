#pragma once
// The server variables of the request being served (the client's address and
// certificate, the HTTP headers), read through the request itself: a server that serves
// several requests at once keeps each request's own. Only a host that says it serves one
// request per process (a CGI host) has them in the process environment, which is then
// read instead.
#include <cstdint>

#include "foundation/strings/RefString.h"

namespace qz {

class CXError;

// The value of the current request's server variable (an ASCII name); false, `out`
// empty, when the variable does not exist or no request is being served.
bool ReadServerVariable(const char* name, CRefString& out, CXError* error);
// The first variable of the list that exists: its index, with its value in `out`; -1
// (out empty) when none does.
int32_t ReadFirstServerVariable(const char* const* names, int32_t count, CRefString& out, CXError* error);
// Server variable `index` (from 0) of the current request as "NAME=value"; false past
// the last one or without a request.
bool ReadServerVariableAt(int32_t index, CRefString& out, CXError* error);

}  // namespace qz
