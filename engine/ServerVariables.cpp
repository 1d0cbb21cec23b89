/*
 * Reads variables of the current request, by name or by position, from the request itself or from
 * the process environment when the request says that they are there. Each read looks the request
 * up first, so without one nothing is found, even in the environment.
 */
#include "engine/ServerVariables.h"

#include <cstdlib>
#include <string>

#include "engine/host/HostServices.h"

#include <unistd.h>

namespace qz {
namespace {

// The request's source of variables, null outside a request.
IWebRequest* ServingRequest(CXError* error, bool& fromProcess) {
  IWebRequest* request = FindCurrentRequest(nullptr, error);
  fromProcess = request && request->GetServerVariableSource() == kServerVariablesOfProcess;
  return request;
}

bool FromProcess(const char* name, CRefString& out) {
  const char* value = std::getenv(name);
  if (!value) return false;
  return out.SetFromBytes(value, -1, 0, kCodePageUtf8) == kRefOk;
}

}  // namespace

bool ReadServerVariable(const char* name, CRefString& out, CXError* error) {
  out.Empty();
  if (!name || !*name) return false;
  bool fromProcess = false;
  IWebRequest* request = ServingRequest(error, fromProcess);
  if (!request) return false;
  if (fromProcess) return FromProcess(name, out);
  COutText text(out);
  if (request->GetServerVariable(name, &text) != 0) return true;
  // Whatever the failed call put in the text is dropped, so that false comes with an empty result.
  out.Empty();
  return false;
}

int32_t ReadFirstServerVariable(const char* const* names, int32_t count, CRefString& out, CXError* error) {
  for (int32_t i = 0; i < count; ++i) {
    // Each failed read empties out, so with names A and B, and only B set, the answer is 1 with
    // B's value.
    if (ReadServerVariable(names[i], out, error)) return i;
  }
  out.Empty();
  return -1;
}

bool ReadServerVariableAt(int32_t index, CRefString& out, CXError* error) {
  out.Empty();
  if (index < 0) return false;
  bool fromProcess = false;
  IWebRequest* request = ServingRequest(error, fromProcess);
  if (!request) return false;
  if (fromProcess) {
    int32_t seen = 0;
    // environ is a null-terminated array and may itself be null, so both are tested.
    for (char** entry = environ; entry && *entry; ++entry, ++seen) {
      if (seen == index) return out.SetFromBytes(*entry, -1, 0, kCodePageUtf8) == kRefOk;
    }
    return false;
  }
  COutText text(out);
  if (request->GetServerVariableAt(index, &text) != 0) return true;
  out.Empty();
  return false;
}

}  // namespace qz
