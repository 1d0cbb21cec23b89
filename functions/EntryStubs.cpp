#include "functions/table/EntryStubs.h"

#include <array>

#include "controls/framework/element/KeptState.h"
#include "engine/host/PageComponent.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "functions/BuiltFunctions.h"
#include "functions/CallContext.h"
#include "functions/LanguageCall.h"
#include "functions/table/Catalogue.h"

namespace qz {
namespace {

using catalogue::kStubLines;
using catalogue::StubKind;
using catalogue::StubLine;

// The work of each stub: the built function, or null for the not-built route.
constexpr std::array<StubWorkFn, kEntryStubCount> MakeStubWork() {
  std::array<StubWorkFn, kEntryStubCount> work{};
  for (const CBuiltStub& built : kBuiltStubs) {
    const int32_t stub = catalogue::StubOf(built.nFunction, built.nForm);
    if (stub >= 0) work[static_cast<uint32_t>(stub)] = built.pfnWork;
  }
  return work;
}
constexpr std::array<StubWorkFn, kEntryStubCount> kStubWork = MakeStubWork();

// Hands the call over to a function of another host module: the target goes into the
// call record, the error object's state says so, and the stub answers 1.
int32_t ForwardCall(CFunctionCallContext* call, IFunctionComponent* component, const StubLine& line) {
  if (!call) return 0;
  call->nModuleNumber = line.nFirst;
  call->nFunctionPosition = line.nSecond;
  if (CXError* error = component ? component->GetCallError() : nullptr) {
    if (error->GetSeverity() != kForwardedCallState) error->SetSeverity(kForwardedCallState);
  }
  return 1;
}

// What a stub's function let through never reaches the host as an exception: it becomes
// the error of the component, and the stub answers 0.
int32_t GuardedWork(const CLanguageCall& call, StubWorkFn work, void* const* arguments, uint32_t resultWord) noexcept {
  return GuardedEntry(0, call.Error(), [&] { return work(call, arguments, resultWord); });
}

}  // namespace

int32_t FunctionNotBuiltYet(const CLanguageCall& call, uint32_t resultWord) {
  CRefString name;
  call.GetCurrentFunctionName(name);
  if (name.IsEmpty() && call.Context()) {
    RequireRefOk(name.AssignInt(static_cast<int32_t>(call.Context()->nFunctionPosition) + 1));
  }
  call.SetError(errors::kErrFunctionNotFound, name.GetText());
  call.HandBackNeutral(resultWord);
  return 0;
}

int32_t RunEntryStub(int32_t stub, CFunctionCallContext* call, CComponentObject* component,
                     void* const* arguments) {
  const StubLine& line = kStubLines[stub];
  IFunctionComponent* side = component ? FunctionSideOf(component) : nullptr;
  switch (line.eKind) {
    case StubKind::Forward: return ForwardCall(call, side, line);
    case StubKind::Nothing: return 0;
    case StubKind::Call: break;
  }
  const CLanguageCall languageCall(call, side);
  // A call that carries fewer arguments than the stub reads, or a missing argument
  // storage: 310009 with the first missing position, and nothing is read.
  const uint32_t declared = line.nFirst;
  const uint32_t given = call ? call->nArgumentCount : 0;
  uint32_t missing = 0;  // position from 1, 0 when every declared argument is there
  if (declared > 0 && !arguments) {
    missing = 1;
  } else if (given < declared) {
    missing = given + 1;
  } else {
    for (uint32_t i = 0; i < declared && !missing; ++i) missing = arguments[i] ? 0 : i + 1;
  }
  if (missing) {
    GuardedEntry([&] { languageCall.SetError(errors::kErrArgumentNotText, static_cast<int32_t>(missing)); });
    languageCall.HandBackNeutral(line.nSecond);
    return 0;
  }
  if (StubWorkFn work = kStubWork[static_cast<uint32_t>(stub)]) {
    // A language function may change any control of any page.
    const CKeptStateForgetScope forget;
    return GuardedWork(languageCall, work, arguments, line.nSecond);
  }
  return GuardedEntry(0, [&] { return FunctionNotBuiltYet(languageCall, line.nSecond); });
}

}  // namespace qz
