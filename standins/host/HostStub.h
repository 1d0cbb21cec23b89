#pragma once
// Control surface of the stand-in host runtime (libqzhostrt.so). Tests and the
// demonstration load the library by file name and reach these functions by name; the
// module under test reaches the host only through the library's Execution export and
// the host objects it hands out.
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

// One recorded call into the host: the operation's name, its integer arguments in
// order and its text argument (UTF-8, cut to fit), if any.
struct HostStubCall {
  char szName[32];
  intptr_t anArgs[4];
  char szText[128];
};

// Exported C functions of libqzhostrt.so (looked up by these names):
//   intptr_t Execution(unsigned int command, intptr_t subCode);    the host's own entry
//   void     HostStub_Reset(void);                 clear the record and every setting
//   size_t   HostStub_GetCallCount(void);            calls kept: the latest 65,536 at most
//   int      HostStub_GetCall(size_t index, HostStubCall* out);     1, or 0 past the end
//   void     HostStub_SetLevel(int32_t level);      IHostRuntime::GetLevel (default 2)
//   void     HostStub_SetFlags(uint32_t flags);     answer of sub-code 4 (default 0)
//   void     HostStub_FailType(const char* text);   ResolveType answers null for it (null: none)
//   void     HostStub_FailAllocations(int32_t code); Allocate/Reallocate answer code (0: off)
//   void     HostStub_OverrideAnswer(intptr_t subCode, intptr_t answer);
//   intptr_t HostStub_GetObject(intptr_t subCode);  what sub-code answers, unrecorded
//   void*    HostStub_GetMemoryVisitor(void);       an IHostMemoryReport that records its calls
//   size_t   HostStub_GetLiveBlocks(void);          allocator blocks not yet freed
//   void     HostStub_SetRecording(int on);         record calls at all (default 1; reset sets 1)
//   void     HostStub_SetAllocationProbe(int (*probe)(uint32_t bytes));
//            asked before each Allocate/Reallocate: a nonzero answer is the allocator's
//            answer (100 out of memory, or another code) (allocation-failure sweeps and
//            refused sizes; null, the default, removes it; reset removes it)
//   void*    HostStub_NewLocale(int32_t profile);   a new locale object (IHostLocale*, one
//            reference): profile 0 English, 1 French; it also answers the computer's
//            regional settings and date names of its profile
//   void     HostStub_SetLocaleText(void* locale, int32_t item, const char16_t* text);
//   void     HostStub_SetLocaleFlag(void* locale, int32_t item, int32_t value);
//   void     HostStub_SetLocaleProfileSetting(void* locale, const char* key, const char16_t* value);
//            (a null value removes the key)
//   int32_t  HostStub_GetLocaleReferences(void* locale);
//   void     HostStub_SetServiceMaker(int32_t kind, int32_t id, const char* name,
//                                     void* (*make)(void*), void* argument);
//            the main object's GetService answers make(argument) for that service
//            (a null maker removes it; reset removes them all)
typedef intptr_t (*HostStubExecutionFn)(unsigned int, intptr_t);
typedef void (*HostStubResetFn)(void);
typedef size_t (*HostStubGetCallCountFn)(void);
typedef int (*HostStubGetCallFn)(size_t, struct HostStubCall*);
typedef void (*HostStubSetLevelFn)(int32_t);
typedef void (*HostStubSetFlagsFn)(uint32_t);
typedef void (*HostStubFailTypeFn)(const char*);
typedef void (*HostStubFailAllocationsFn)(int32_t);
typedef void (*HostStubSetRecordingFn)(int);
typedef int (*HostStubAllocationProbe)(uint32_t);
typedef void (*HostStubSetAllocationProbeFn)(HostStubAllocationProbe);
typedef void (*HostStubOverrideAnswerFn)(intptr_t, intptr_t);
typedef intptr_t (*HostStubGetObjectFn)(intptr_t);
typedef void* (*HostStubGetMemoryVisitorFn)(void);
typedef size_t (*HostStubGetLiveBlocksFn)(void);
typedef void* (*HostStubNewLocaleFn)(int32_t);
typedef void (*HostStubSetLocaleTextFn)(void*, int32_t, const char16_t*);
typedef void (*HostStubSetLocaleFlagFn)(void*, int32_t, int32_t);
typedef void (*HostStubSetLocaleProfileSettingFn)(void*, const char*, const char16_t*);
typedef int32_t (*HostStubGetLocaleReferencesFn)(void*);

// Items of HostStub_SetLocaleText.
enum {
  kLocaleShortDate = 0,
  kLocaleWeekdays = 1,
  kLocaleMonths = 2,
  kLocaleTimeMask = 3,
  kLocaleMorning = 4,
  kLocaleAfternoon = 5,
  kLocaleDuration = 6,
  kLocaleDiskUnits = 7,
  kLocaleCurrency = 8,
  kLocaleCaption0 = 100  /* captions 0..23: 100..123 */
};
// Items of HostStub_SetLocaleFlag (all 0/1 except the version, the character set, the
// language and the kind; a new locale has version 7, character set 0, language 0, kind
// 0, every group of settings present, none following the system, day names that do
// not keep their case, and texts that run from left to right).
enum {
  kLocaleVersion = 0,
  kLocaleHasDate = 1,
  kLocaleHasTime = 2,
  kLocaleHasNumbers = 3,
  kLocaleHasCurrency = 4,
  kLocaleHasDuration = 5,
  kLocaleDateFollows = 6,
  kLocaleTimeFollows = 7,
  kLocaleNumbersFollow = 8,
  kLocaleCurrencyFollows = 9,
  kLocaleNarrowGroupSpace = 10,
  kLocaleCharset = 11,
  kLocaleLanguage = 12,
  kLocaleKind = 13,
  kLocaleKeepsCase = 14,
  kLocaleRightToLeft = 15
};

#ifdef __cplusplus
#include <string>
#include <vector>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

// The stand-in host loaded by file name, with its control functions bound by name.
class HostStubClient : private CStubBinder {
 public:
  // `libraryDirectory`: where libqzhostrt.so lies.
  explicit HostStubClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_execution, "Execution");
    Bind(m_reset, "HostStub_Reset");
    Bind(m_getCallCount, "HostStub_GetCallCount");
    Bind(m_getCall, "HostStub_GetCall");
    Bind(m_setLevel, "HostStub_SetLevel");
    Bind(m_setFlags, "HostStub_SetFlags");
    Bind(m_failType, "HostStub_FailType");
    Bind(m_failAllocations, "HostStub_FailAllocations");
    Bind(m_overrideAnswer, "HostStub_OverrideAnswer");
    Bind(m_getObject, "HostStub_GetObject");
    Bind(m_getMemoryVisitor, "HostStub_GetMemoryVisitor");
    Bind(m_getLiveBlocks, "HostStub_GetLiveBlocks");
    Bind(m_newLocale, "HostStub_NewLocale");
    Bind(m_setLocaleText, "HostStub_SetLocaleText");
    Bind(m_setLocaleFlag, "HostStub_SetLocaleFlag");
    Bind(m_setLocaleProfileSetting, "HostStub_SetLocaleProfileSetting");
    Bind(m_getLocaleReferences, "HostStub_GetLocaleReferences");
    Bind(m_setServiceMaker, "HostStub_SetServiceMaker");
    Bind(m_setRecording, "HostStub_SetRecording");
    Bind(m_setAllocationProbe, "HostStub_SetAllocationProbe");
  }
  ~HostStubClient() { platform::FreeModule(m_module); }
  HostStubClient(const HostStubClient&) = delete;
  HostStubClient& operator=(const HostStubClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  // The module handle to put into an attach block.
  platform::ModuleHandle Handle() const { return m_module; }

  void Reset() const { m_reset(); }
  void SetLevel(int32_t level) const { m_setLevel(level); }
  void SetFlags(uint32_t flags) const { m_setFlags(flags); }
  void FailType(const char* text) const { m_failType(text); }
  void FailAllocations(int32_t code) const { m_failAllocations(code); }
  // Test-only: switches the call record off (so that it does not grow over a long
  // run, such as an allocation-failure sweep) or on again.
  void SetRecording(bool on) const { m_setRecording(on ? 1 : 0); }
  // Test-only: the allocator asks the probe before each allocation (see above).
  void SetAllocationProbe(HostStubAllocationProbe probe) const { m_setAllocationProbe(probe); }
  void OverrideAnswer(intptr_t subCode, intptr_t answer) const { m_overrideAnswer(subCode, answer); }
  intptr_t GetObject(intptr_t subCode) const { return m_getObject(subCode); }
  void* GetMemoryVisitor() const { return m_getMemoryVisitor(); }
  size_t GetLiveBlocks() const { return m_getLiveBlocks(); }
  void* NewLocale(int32_t profile) const { return m_newLocale(profile); }
  void SetLocaleText(void* locale, int32_t item, const char16_t* text) const { m_setLocaleText(locale, item, text); }
  void SetLocaleFlag(void* locale, int32_t item, int32_t value) const { m_setLocaleFlag(locale, item, value); }
  void SetLocaleProfileSetting(void* locale, const char* key, const char16_t* value) const {
    m_setLocaleProfileSetting(locale, key, value);
  }
  int32_t GetLocaleReferences(void* locale) const { return m_getLocaleReferences(locale); }
  void SetServiceMaker(int32_t kind, int32_t id, const char* name, void* (*make)(void*), void* argument) const {
    m_setServiceMaker(kind, id, name, make, argument);
  }

  size_t CallCount() const { return m_getCallCount(); }
  std::vector<HostStubCall> Calls() const {
    std::vector<HostStubCall> calls(m_getCallCount());
    for (size_t i = 0; i < calls.size(); ++i) m_getCall(i, &calls[i]);
    return calls;
  }
  // The sub-codes of the Execution 3053 calls received, in order.
  std::vector<intptr_t> ServiceSubCodes() const {
    std::vector<intptr_t> codes;
    for (const HostStubCall& call : Calls()) {
      if (std::string(call.szName) == "Execution" && call.anArgs[0] == 3053) codes.push_back(call.anArgs[1]);
    }
    return codes;
  }
  // The recorded calls of one operation.
  std::vector<HostStubCall> CallsNamed(const std::string& name) const {
    std::vector<HostStubCall> found;
    for (const HostStubCall& call : Calls()) {
      if (name == call.szName) found.push_back(call);
    }
    return found;
  }

 private:
  HostStubExecutionFn m_execution = nullptr;
  HostStubResetFn m_reset = nullptr;
  HostStubGetCallCountFn m_getCallCount = nullptr;
  HostStubGetCallFn m_getCall = nullptr;
  HostStubSetLevelFn m_setLevel = nullptr;
  HostStubSetFlagsFn m_setFlags = nullptr;
  HostStubFailTypeFn m_failType = nullptr;
  HostStubFailAllocationsFn m_failAllocations = nullptr;
  HostStubSetRecordingFn m_setRecording = nullptr;
  HostStubSetAllocationProbeFn m_setAllocationProbe = nullptr;
  HostStubOverrideAnswerFn m_overrideAnswer = nullptr;
  HostStubGetObjectFn m_getObject = nullptr;
  HostStubGetMemoryVisitorFn m_getMemoryVisitor = nullptr;
  HostStubGetLiveBlocksFn m_getLiveBlocks = nullptr;
  HostStubNewLocaleFn m_newLocale = nullptr;
  HostStubSetLocaleTextFn m_setLocaleText = nullptr;
  HostStubSetLocaleFlagFn m_setLocaleFlag = nullptr;
  HostStubSetLocaleProfileSettingFn m_setLocaleProfileSetting = nullptr;
  HostStubGetLocaleReferencesFn m_getLocaleReferences = nullptr;
  void (*m_setServiceMaker)(int32_t, int32_t, const char*, void* (*)(void*), void*) = nullptr;
};

}  // namespace qz::standin
#endif
