#pragma once
// Shared by the files of the stand-in host runtime: the call record and the host
// allocator (both live in HostRuntime.cpp).
#include <cstdint>
#include <initializer_list>

#include "foundation/core/HostAllocator.h"

namespace qz {
class CItemLink;
class IElementObject;
class IHostBindingAccessor;
}  // namespace qz

namespace qz::standin {

// Appends one call to the record (name, up to four integer arguments, a text).
void RecordHostCall(const char* name, std::initializer_list<intptr_t> args, const char* text = nullptr);
// Whether calls are recorded (HostStub_SetRecording): the other logs of the host follow it.
bool IsRecordingHostCalls();
// The allocator the host hands out with sub-code 13.
IHostAllocator* HostAllocatorObject();
// Forgets the answers set for the execution object (HostExecution.cpp).
void ResetExecutionSettings();
// What the execution object's answers set under the name say (HostStub_SetExecutionAnswer;
// the call interface's operations read theirs there too), the fallback when unset.
intptr_t ExecutionAnswer(const char* operation, intptr_t fallback);
// Forgets the argument reader and the code owner of the call interface (HostVmCall.cpp).
void ResetVmCallSettings();
// The runtime's data-binding side (HostBindingAccessor.cpp): a new accessor for a
// link, the rewrite of a binding text, a control's peer, and the reset of its settings.
IHostBindingAccessor* NewStubBindingAccessor(CItemLink* link);
const char16_t* StubRewriteBindingText(const char16_t* text, const char16_t* oldSource, const char16_t* newSource);
IElementObject* StubCreatePeer(IElementObject* object);
void ResetBindingSettings();
// The page-engine manager's host object (HostPageHost.cpp), an IPageHostObject.
void* StandinPageHostObject();
// The further services of the execution object by kind (HostServices.cpp).
void* GetStandinHostService(int32_t kind);
// The boxes' built-in page calls (HostDialogs.cpp), and the reset of their answers.
void* StandinDialogService();
void ResetDialogSettings();
// The locale service (HostLocaleService.cpp).
void* StandinLocaleService();
// The locale service answers no locale any more.
void ClearStandinLocale();

}  // namespace qz::standin
