/*
 * Answers questions about the current web request and its client, passes scheduled-task work on to
 * that request, and edits the entries of a site-map path control. The public functions unpack raw
 * argument slots, lean on the helpers in the unnamed namespace and give their answers through
 * HandBack; errors are set on the call, and the C++ return value is 0 throughout. Nothing is kept
 * between calls: request, component and host are looked up anew from the call. Tasks travel as
 * records, which the request copies into a temporary list and which are copied again into
 * reference-counted task values before that list is destroyed. The path functions hand nothing
 * back and only change the control.
 */
#include "functions/RequestFunctions.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "engine/host/HostServices.h"
#include "engine/host/PageComponent.h"
#include "engine/ServerVariables.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/ClientCertificate.h"
#include "functions/DeclaredTypes.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// These words go to HandBack beside the address of the answer and must fit the variable at that
// address: an int32_t for Boolean and integer, a CValue for a value, an interface pointer for
// array and task. The low byte of the task word, 0x6F, is 111, the same number as
// kRqTaskElementType.
constexpr uint32_t kRqResultBoolean = 0x01;
constexpr uint32_t kRqResultInteger = 0x08;
constexpr uint32_t kRqResultValue = 0x1F;
constexpr uint32_t kRqResultArray = 0x70;
constexpr uint32_t kRqResultTask = 0x4006F;
// The element type of an array of scheduled task values.
constexpr int32_t kRqTaskElementType = 111;
// Parameters of 310027: the runtime array could not be made.
constexpr int32_t kRqMadeArray = 1;
// The property a site-map path's entries change.
constexpr int32_t kRqPathEntriesProperty = 21;
// The host string service's upper-case mapping.
constexpr uint32_t kRqUpperCaseMapping = 1;
// Function positions (rows) of the second function of the shared task stubs.
constexpr uint32_t kRqModifyTaskRow = 330 - 1;
// Positions count from 0, so function 332 is row 331. The paired functions share their stubs, and
// this row is the only thing that tells a removal from a commit.
constexpr uint32_t kRqRemoveTaskRow = 332 - 1;

// The slot holds the address of a text pointer. A null text is read as the empty one, so callers
// may look at the first character without a test.
const char16_t* RqTextArg(void* const* arguments, int index) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[index]);
  return text ? text : u"";
}
// Keeps a null text null; the entry helpers below turn it into the empty text themselves.
const char16_t* RqTextOrNull(void* const* arguments, int index) {
  return *static_cast<const char16_t* const*>(arguments[index]);
}
int32_t RqIntArg(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}
CElement* RqElementArg(void* const* arguments, int index) { return *static_cast<CElement* const*>(arguments[index]); }
// The cast down from IValueObject is unchecked, so the slot must hold a task value or null.
// Callers test for null.
CScheduledTaskValue* RqTaskArg(void* const* arguments, int index) {
  return static_cast<CScheduledTaskValue*>(*static_cast<IValueObject* const*>(arguments[index]));
}

// An empty text is handed back as a null pointer. The pointer leads into the caller's string,
// which must still be alive when HandBack runs.
void RqHandBackText(const CLanguageCall& call, const CRefString& text, uint32_t resultWord) {
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, resultWord);
}
void RqHandBackInt(const CLanguageCall& call, int32_t value, uint32_t resultWord) { call.HandBack(&value, resultWord); }

// A server variable of the current request as the certificate reader asks for it.
ServerVariableLookup RqRequestVariables(const CLanguageCall& call) {
  // The lambda holds the call by reference, so it must not outlive the stub that made it. When the
  // variable cannot be read, the output string is left untouched.
  return [&call](const char* name, std::u16string& value) {
    CRefString text;
    if (!ReadServerVariable(name, text, call.Error())) return false;
    value.assign(text.GetText(), size_t(text.GetLength()));
    return true;
  };
}

// ---- client address ----

// The forwarded-for header is the client's own text unless a proxy the operator trusts
// wrote it: it is answered as it stands, and is no proof of the client's address.
int32_t CRqlientAddress(const CLanguageCall& call, bool preferForwarded) {
  CRefString address;
  // The forwarded header is read only on request; when it is absent or empty, the connection's own
  // address replaces it. With preferForwarded false the first test already decides, and the header
  // is never looked up.
  if (!preferForwarded || !ReadServerVariable("HTTP_X_FORWARDED_FOR", address, call.Error()) || address.IsEmpty()) {
    (void)ReadServerVariable("REMOTE_ADDR", address, call.Error());
  }
  // The result word is fixed here because both address stubs ignore the one they are given.
  RqHandBackText(call, address, 0x79);
  return 0;
}

// ---- client certificate ----

int32_t CRqlientCertificate(const CLanguageCall& call, int32_t kind, int32_t field) {
  CCertificateAnswer answer;
  CValue value;
  // The kind is tested before the field, so when both are out of range only the kind is reported.
  // Either refusal hands back an empty string value and does not consult the certificate reader.
  if (kind < kCertificateCookie || kind > kCertificateValid) {
    call.SetError(errors::kErrBadParameterValue, kind);
    value = CValue::CValueEmptyString();
  } else if (field < kCertificateWholeName || field > kCertificateLastField) {
    call.SetError(errors::kErrBadParameterValue, field);
    value = CValue::CValueEmptyString();
  } else {
    (void)ReadClientCertificate(kind, field, RqRequestVariables(call), answer);
    // The reader's own result is ignored: bBoolean alone decides whether the answer becomes a
    // Boolean or a text value.
    if (answer.bBoolean) {
      (void)value.SetBoolean(answer.bTrue ? 1 : 0);
    } else {
      CRefString text;
      RequireRefOk(text.Assign(answer.sText.c_str(), int32_t(answer.sText.size())));
      value = CValue::CValueFromString(text);
    }
  }
  call.HandBack(&value, kRqResultValue);
  return 0;
}

// ---- information record ----

const CRequestInfoRecord* RqInfoRecord(const CLanguageCall& call) {
  // The record is borrowed from the request, so callers read it at once and release nothing. It is
  // null outside a request, and also when the request has none.
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  return request ? request->GetInfoRecord() : nullptr;
}

// The index is not checked against the array; the callers pass the constants 1 to 3. Without a
// record the answer is 0.
int32_t RqInfoWord(const CLanguageCall& call, int index) {
  const CRequestInfoRecord* record = RqInfoRecord(call);
  RqHandBackInt(call, record ? record->anWords[index] : 0, kRqResultInteger);
  return 0;
}

int32_t RqInfoValue(const CLanguageCall& call, int32_t form) {
  const CRequestInfoRecord* record = RqInfoRecord(call);
  CValue value;
  // Form 1 gives the record's text as a buffer value, and any other form gives word 4 as an
  // integer. Without a record the value stays as constructed.
  if (record && form == 1) {
    CRefBuffer text;
    // A missing text or a length of 0 or less leaves the buffer empty, so form 1 still answers
    // with a buffer value and not an integer.
    if (record->pszText && record->nTextLength > 0) {
      RequireRefOk(text.AssignBinary(reinterpret_cast<const uint8_t*>(record->pszText), record->nTextLength));
    }
    value = CValue::CValueFromBuffer(text);
  } else if (record) {
    value = CValue::CValueFromInt(record->anWords[4]);
  }
  call.HandBack(&value, kRqResultValue);
  return 0;
}

// ---- scheduled tasks ----

CPageComponent* RqPageComponentOf(const CLanguageCall& call) { return dynamic_cast<CPageComponent*>(call.Component()); }

// The component's task context word (its third word, which the host also sets through
// the control proxy).
int32_t RqTaskContext(const CLanguageCall& call) {
  // The cast yields null both for a missing component and for one that is not a page component;
  // the context is 0 in either case.
  CPageComponent* component = RqPageComponentOf(call);
  return component ? component->m_anWordsA[2] : 0;
}

IDeclaredTypeHost* RqTypeHost(const CLanguageCall& call) {
  IVMCallHost* host = call.Host();
  return host ? host->GetTypeHost() : nullptr;
}

IHostExecution* RqExecution(const CLanguageCall& call) {
  CPageComponent* component = RqPageComponentOf(call);
  return component ? static_cast<IHostExecution*>(component->GetCallExecution()) : nullptr;
}

// A task designated by a record, or by a name.
struct CRqTaskDesignation {
  // When set, the record takes precedence over sName. It is not owned and must stay valid until
  // the designation has been used.
  const CScheduledTaskRecord* pRecord = nullptr;
  CRefString sName;
};

// A text: a procedure of that name (the runtime's look-up, reporting nothing) gives its
// full name; any other text is the name itself.
void RqDesignateByText(const CLanguageCall& call, const char16_t* text, CRqTaskDesignation& out) {
  // The plain text is stored first, so every early return below leaves a usable name. Only a
  // successful look-up with a non-empty full name replaces it.
  out.sName.AssignText(text);
  if (!*text) return;
  IDeclaredTypeHost* host = RqTypeHost(call);
  ICodeElementResolver* resolver = host ? host->GetResolver(text, 0, 20) : nullptr;
  if (!resolver) return;
  const char16_t* fullName = nullptr;
  const char16_t* message = nullptr;
  // The full name is copied before the resolver is released, because this function does not own
  // the characters behind the pointer.
  if (resolver->Resolve(fullName, message) && fullName && *fullName) out.sName.AssignText(fullName);
  resolver->Release();
}

// A procedure argument: its name as the runtime gives it; a procedure that does not know
// its name is 310230.
bool RqDesignateByProcedure(const CLanguageCall& call, CRqTaskDesignation& out) {
  IVMCallHost* host = call.Host();
  CFunctionCallContext* context = call.Context();
  // The name comes from the runtime through the call handle and not from the argument slots, which
  // is why the procedure stubs leave their arguments unused. A result of zero or an empty name
  // counts as failure.
  if (host && context && host->GetArgumentText(context->pCallHandle, 1, out.sName, 0, call.Error()) != 0 &&
      !out.sName.IsEmpty()) {
    return true;
  }
  // Only the error is set here; the caller still has to hand back its own neutral answer when this
  // returns false.
  call.SetError(errors::kErrProcedureNotFound, out.sName.GetText());
  return false;
}

int32_t CRqommitOrRemove(const CLanguageCall& call, const CRqTaskDesignation& task) {
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  int32_t done = 0;
  if (request) {
    // Just one of record and name is passed on, the other being null, which tells the request how
    // the task is designated.
    const char16_t* name = task.pRecord ? nullptr : task.sName.GetText();
    // Called as function 332 the position is 331, which equals kRqRemoveTaskRow, and the task is
    // removed. Called as 331 it is 330, and the task is committed. A call without a context
    // commits as well.
    const bool remove = call.Context() && call.Context()->nFunctionPosition == kRqRemoveTaskRow;
    done = remove ? request->RemoveTask(task.pRecord, name, RqTaskContext(call), call.Error())
                  : request->CommitTask(task.pRecord, name, RqTaskContext(call), call.Error());
  }
  RqHandBackInt(call, done != 0 ? 1 : 0, kRqResultBoolean);
  return 0;
}

// The list the request fills: the records made on its demand, destroyed with it.
class CRqScheduledTaskList final : public IScheduledTaskList {
 public:
  // Returns the number of entries really available: 0 for a count below 1 or when memory runs out.
  // Earlier entries are dropped first, and bad_alloc is caught so that it does not pass through
  // the request that is calling back.
  int32_t Allocate(int32_t count) override {
    m_tabEntries.clear();
    if (count < 1) return 0;
    try {
      m_tabEntries.resize(size_t(count));
    } catch (const std::bad_alloc&) {
      m_tabEntries.clear();
    }
    return int32_t(m_tabEntries.size());
  }
  int32_t SetEntry(int32_t index, const CScheduledTaskView& entry) override {
    // Indexes count from 0 and must lie within the last successful Allocate; others are refused
    // with 0.
    if (index < 0 || size_t(index) >= m_tabEntries.size()) return 0;
    CScheduledTaskRecord& record = m_tabEntries[size_t(index)];
    record.sName.AssignText(entry.pszName ? entry.pszName : u"");
    record.sProcedure.AssignText(entry.pszProcedure ? entry.pszProcedure : u"");
    // Without a schedule the record keeps the one it already has, which after Allocate is the
    // default.
    if (entry.pSchedule) record.oSchedule = *entry.pSchedule;
    if (entry.pParameters && entry.nParameterSize > 0) {
      RequireRefOk(record.oParameters.AssignBinary(entry.pParameters, entry.nParameterSize));
    } else {
      // Emptied explicitly, so that filling the same index twice does not leave the earlier
      // parameters behind.
      record.oParameters.Empty();
    }
    record.nCounter = entry.nCounter;
    record.bOption = entry.bOption;
    record.sFirstText.AssignText(entry.pszFirstText ? entry.pszFirstText : u"");
    record.sSecondText.AssignText(entry.pszSecondText ? entry.pszSecondText : u"");
    record.bExtra = entry.bExtra;
    record.nTime = entry.nTime;
    return 1;
  }
  // The reference is to the list's own storage; a further Allocate invalidates the entries taken
  // from it.
  const std::vector<CScheduledTaskRecord>& Entries() const { return m_tabEntries; }

 private:
  std::vector<CScheduledTaskRecord> m_tabEntries;
};

// The server's tasks; false when there is no request or it cannot list them.
bool RqFillTaskList(const CLanguageCall& call, CRqScheduledTaskList& list) {
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  // The request calls back into the list's Allocate and SetEntry while it runs. On false the
  // callers do not read the list.
  return request && request->ListTasks(&list, RqTaskContext(call), call.Error()) != 0;
}

// A new task value holding a copy of the record (310027 with 4 when it cannot be made).
CScheduledTaskValue* RqNewTaskValue(const CLanguageCall& call, const CScheduledTaskRecord* record) {
  // The caller receives one reference and must release it, directly or through RqHandBackTask. A
  // null record leaves the new task's default record in place.
  auto* task = new (std::nothrow) CScheduledTaskValue();
  if (!task) {
    call.SetError(errors::kErrOutOfMemory, 4);
    return nullptr;
  }
  if (record) task->Record() = *record;
  return task;
}

void RqHandBackTask(const CLanguageCall& call, CScheduledTaskValue* task) {
  // HandBack is given the address of an IValueObject pointer, so the conversion must come first;
  // the address of the derived pointer would have the wrong type. A null task is handed back as a
  // null object.
  IValueObject* object = task;
  call.HandBack(&object, kRqResultTask);
  if (task) task->Release();  // the host took its own
}

int32_t RqFindTask(const CLanguageCall& call, const CRqTaskDesignation& designation) {
  CRqScheduledTaskList list;
  if (!RqFillTaskList(call, list)) {
    RqHandBackTask(call, nullptr);
    return 0;
  }
  const CRefString& wanted = designation.pRecord ? designation.pRecord->sName : designation.sName;
  for (const CScheduledTaskRecord& entry : list.Entries()) {
    // A task matches by its own name or by its procedure's name, compared loosely, and the first
    // match in the server's order wins.
    if (CompareLoose(entry.sName, wanted) == 0 || CompareLoose(entry.sProcedure, wanted) == 0) {
      RqHandBackTask(call, RqNewTaskValue(call, &entry));
      return 0;
    }
  }
  // No match sets an error but still answers with a default task. Null is left for a list that
  // could not be read or a task that could not be made.
  call.SetError(errors::kErrNoTaskMatches);
  RqHandBackTask(call, RqNewTaskValue(call, nullptr));
  return 0;
}

// ---- site-map path entries ----

CSiteMapPathControl* RqPathControl(const CLanguageCall& call, CElement* element) {
  // The type code and the C++ class must both agree. Anything else, a null element included,
  // raises the element error with the path control's type name, and the callers then do nothing.
  if (element && element->GetTypeCode() == kTypeSiteMapPath) {
    if (auto* path = dynamic_cast<CSiteMapPathControl*>(element)) return path;
  }
  call.RaiseElementError(element, GetControlTypeDef(kTypeSiteMapPath).m_nNameMessage);
  return nullptr;
}

// Positions count from 1; a position outside the range does nothing.
void RqInsertEntry(const CLanguageCall& call, CElement* element, int32_t position, bool atEnd, const char16_t* caption,
                 const char16_t* link, const char16_t* third) {
  CSiteMapPathControl* path = RqPathControl(call, element);
  if (!path) return;
  if (!atEnd && position < 1) return;
  // Converts to the control's index from 0: position 2 inserts at 1, and appending to three
  // entries inserts at 3. Too high a position is left for InsertEntry to judge.
  const int32_t at = atEnd ? path->GetItemCount() : position - 1;
  // The property is marked modified only when the entry really went in, so a refused insertion
  // leaves no trace.
  if (path->InsertEntry(at, caption ? caption : u"", link ? link : u"", third ? third : u"")) {
    (void)MarkPropertyModified(path, kRqPathEntriesProperty);
  }
}

void RqModifyEntry(const CLanguageCall& call, CElement* element, int32_t position, const char16_t* caption,
                 const char16_t* link, const char16_t* third) {
  CSiteMapPathControl* path = RqPathControl(call, element);
  // Testing the position first keeps position - 1 from going negative: position 1 changes entry 0,
  // and 0 or less changes nothing.
  if (path && position >= 1 && path->ModifyEntry(position - 1, caption ? caption : u"", link ? link : u"", third ? third : u"")) {
    (void)MarkPropertyModified(path, kRqPathEntriesProperty);
  }
}

}  // namespace

int32_t ClientAddress0(const CLanguageCall& call, void* const*, uint32_t) { return CRqlientAddress(call, false); }
int32_t ClientAddress1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CRqlientAddress(call, RqIntArg(arguments, 0) != 0);
}

int32_t ClientCertificate2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CRqlientCertificate(call, RqIntArg(arguments, 0), RqIntArg(arguments, 1));
}
// The form without a field asks for the whole name.
int32_t ClientCertificate1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CRqlientCertificate(call, RqIntArg(arguments, 0), kCertificateWholeName);
}

// The header's server variable: "HTTP_", the name in upper case, "-" read as "_".
int32_t HttpVariableByName(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  CRefString name;
  // For example, "Accept-Language" becomes "HTTP_ACCEPT-LANGUAGE" here, and the loop below then
  // makes it "HTTP_ACCEPT_LANGUAGE".
  RequireRefOk(name.Concat({u"HTTP_", RqTextArg(arguments, 0)}));
  (void)MapTextInPlace(name, kRqUpperCaseMapping);
  std::string variable;
  bool plain = true;
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name.GetText()[i];
    // A zero character would cut the narrow name short and one from 0x80 up would not survive the
    // cast to char, so either could name a different variable. The look-up is then skipped and the
    // null text handed back.
    if (c == u'\0' || c >= 0x80) plain = false;
    variable.push_back(c == u'-' ? '_' : char(c));
  }
  CRefString value;
  if (plain) (void)ReadServerVariable(variable.c_str(), value, call.Error());
  RqHandBackText(call, value, resultWord);
  return 0;
}

// The n-th "HTTP_" variable of the request (n below 2: the first) as "NAME=value"
// without its prefix; none: the null text.
int32_t HttpVariableAt(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  const int32_t wanted = RqIntArg(arguments, 0) < 2 ? 1 : RqIntArg(arguments, 0);
  static constexpr std::u16string_view kPrefix = u"HTTP_";
  CRefString entry;
  CRefString answer;
  int32_t seen = 0;
  // index runs over all variables while seen counts only the prefixed ones. With "SERVER_NAME=x",
  // "HTTP_HOST=a", "HTTP_ACCEPT=b" and wanted 2, seen reaches 2 at index 2 and the answer is
  // "ACCEPT=b".
  for (int32_t index = 0; ReadServerVariableAt(index, entry, call.Error()); ++index) {
    const std::u16string_view text(entry.GetText(), size_t(entry.GetLength()));
    // The prefix is compared exactly, upper case included. An entry shorter than the prefix is
    // harmless, since substr from 0 simply returns what there is.
    if (text.substr(0, kPrefix.size()) != kPrefix) continue;
    if (++seen == wanted) {
      const std::u16string rest(text.substr(kPrefix.size()));
      RequireRefOk(answer.Assign(rest.c_str(), int32_t(rest.size())));
      break;
    }
  }
  RqHandBackText(call, answer, resultWord);
  return 0;
}

int32_t InfoRecordIsOne(const CLanguageCall& call, void* const*, uint32_t) {
  const CRequestInfoRecord* record = RqInfoRecord(call);
  // A missing record answers false, just as a word other than 1 does.
  RqHandBackInt(call, record && record->anWords[0] == 1 ? 1 : 0, kRqResultBoolean);
  return 0;
}
int32_t InfoRecordWord1(const CLanguageCall& call, void* const*, uint32_t) { return RqInfoWord(call, 1); }
int32_t InfoRecordWord2(const CLanguageCall& call, void* const*, uint32_t) { return RqInfoWord(call, 2); }
int32_t InfoRecordWord3(const CLanguageCall& call, void* const*, uint32_t) { return RqInfoWord(call, 3); }
int32_t InfoRecordValue1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RqInfoValue(call, RqIntArg(arguments, 0));
}
// The 0 is a form, not a word index: it selects word 4 of the record.
int32_t InfoRecordValue0(const CLanguageCall& call, void* const*, uint32_t) { return RqInfoValue(call, 0); }

int32_t AddOrModifyTask(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  CScheduledTaskValue* task = RqTaskArg(arguments, 0);
  int32_t done = 0;
  if (request && task) {
    const CScheduledTaskRecord& record = task->GetRecordForSave(RqTypeHost(call), call.Error());
    // The component's pending text goes along with the task; a missing component or an empty text
    // is passed as null.
    const CPendingText* pending = call.Component() ? &call.Component()->GetPendingText() : nullptr;
    const char16_t* text = pending && !pending->oText.IsEmpty() ? pending->oText.GetText() : nullptr;
    // Function 330 arrives with position 329 and modifies; function 329 arrives with 328 and adds.
    // A call without a context adds.
    const bool modify = call.Context() && call.Context()->nFunctionPosition == kRqModifyTaskRow;
    done = modify ? request->ModifyTask(&record, text, call.Error()) : request->AddTask(&record, text, call.Error());
  }
  RqHandBackInt(call, done != 0 ? 1 : 0, kRqResultBoolean);
  return 0;
}

int32_t CommitOrRemoveTaskValue(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CScheduledTaskValue* task = RqTaskArg(arguments, 0);
  if (!task) {
    RqHandBackInt(call, 0, kRqResultBoolean);
    return 0;
  }
  CRqTaskDesignation designation;
  // Only the address is kept, not a copy, so the designation must be used before this call ends.
  designation.pRecord = &task->GetRecordForSave(RqTypeHost(call), call.Error());
  return CRqommitOrRemove(call, designation);
}
int32_t CommitOrRemoveTaskProcedure(const CLanguageCall& call, void* const*, uint32_t) {
  CRqTaskDesignation designation;
  if (!RqDesignateByProcedure(call, designation)) {
    RqHandBackInt(call, 0, kRqResultBoolean);
    return 0;
  }
  return CRqommitOrRemove(call, designation);
}
int32_t CommitOrRemoveTaskName(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRqTaskDesignation designation;
  RqDesignateByText(call, RqTextArg(arguments, 0), designation);
  return CRqommitOrRemove(call, designation);
}

// The server's tasks as an array of task values; null when the request cannot list them
// or the array cannot be made (310027 with 1).
int32_t ListTasksFunction(const CLanguageCall& call, void* const*, uint32_t) {
  CRqScheduledTaskList list;
  IHostValueArray* array = nullptr;
  if (RqFillTaskList(call, list)) {
    IHostExecution* execution = RqExecution(call);
    array = execution ? execution->CreateValueArray() : nullptr;
    // A missing execution and a failed creation are reported alike. A server without tasks is
    // different: it gives an array initialised with 0 elements, not null.
    if (!array) {
      call.SetError(errors::kErrOutOfMemory, kRqMadeArray);
    } else if (array->Initialise(int32_t(list.Entries().size()), kRqTaskElementType) == 0) {
      array->Release();
      array = nullptr;
    } else {
      int32_t index = 0;
      for (const CScheduledTaskRecord& entry : list.Entries()) {
        CScheduledTaskValue* task = RqNewTaskValue(call, &entry);
        const bool stored = task && array->Store(index++, task, call.Error()) != 0;
        // The reference from RqNewTaskValue is given up whether or not the store succeeded; a
        // stored task lives on through the array's own reference.
        if (task) task->Release();
        if (!stored) {
          // The answer is all or nothing: one task that cannot be made or stored discards the
          // whole array, and null is handed back.
          array->Release();
          array = nullptr;
          break;
        }
      }
    }
  }
  call.HandBack(&array, kRqResultArray);
  if (array) array->Release();  // the host took its own
  return 0;
}

int32_t FindTaskByProcedure(const CLanguageCall& call, void* const*, uint32_t) {
  CRqTaskDesignation designation;
  if (!RqDesignateByProcedure(call, designation)) {
    // The error is already set by the failed designation, so only the null task remains to be
    // handed back.
    RqHandBackTask(call, nullptr);
    return 0;
  }
  return RqFindTask(call, designation);
}
int32_t FindTaskByName(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRqTaskDesignation designation;
  RqDesignateByText(call, RqTextArg(arguments, 0), designation);
  return RqFindTask(call, designation);
}

int32_t AppendPathEntry3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // The position 0 is only a filler, since atEnd makes RqInsertEntry ignore it.
  RqInsertEntry(call, RqElementArg(arguments, 0), 0, true, RqTextOrNull(arguments, 1), RqTextOrNull(arguments, 2), nullptr);
  return 0;
}
int32_t AppendPathEntry4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RqInsertEntry(call, RqElementArg(arguments, 0), 0, true, RqTextOrNull(arguments, 1), RqTextOrNull(arguments, 2),
              RqTextOrNull(arguments, 3));
  return 0;
}
int32_t InsertPathEntry4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RqInsertEntry(call, RqElementArg(arguments, 0), RqIntArg(arguments, 1), false, RqTextOrNull(arguments, 2),
              RqTextOrNull(arguments, 3), nullptr);
  return 0;
}
int32_t InsertPathEntry5(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RqInsertEntry(call, RqElementArg(arguments, 0), RqIntArg(arguments, 1), false, RqTextOrNull(arguments, 2),
              RqTextOrNull(arguments, 3), RqTextOrNull(arguments, 4));
  return 0;
}
int32_t ModifyPathEntry4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RqModifyEntry(call, RqElementArg(arguments, 0), RqIntArg(arguments, 1), RqTextOrNull(arguments, 2), RqTextOrNull(arguments, 3),
              nullptr);
  return 0;
}
int32_t ModifyPathEntry5(const CLanguageCall& call, void* const* arguments, uint32_t) {
  RqModifyEntry(call, RqElementArg(arguments, 0), RqIntArg(arguments, 1), RqTextOrNull(arguments, 2), RqTextOrNull(arguments, 3),
              RqTextOrNull(arguments, 4));
  return 0;
}
int32_t RemovePathEntry(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CSiteMapPathControl* path = RqPathControl(call, RqElementArg(arguments, 0));
  const int32_t position = RqIntArg(arguments, 1);
  // Positions count from 1 here too: 3 removes entry 2, and 0 or less does nothing. The property
  // is marked only after a real removal.
  if (path && position >= 1 && path->RemoveEntry(position - 1)) (void)MarkPropertyModified(path, kRqPathEntriesProperty);
  return 0;
}
int32_t RemoveAllPathEntries(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CSiteMapPathControl* path = RqPathControl(call, RqElementArg(arguments, 0));
  if (path) {
    // RemoveAllEntries is not asked for a result, so the property is marked modified even when the
    // path had no entries.
    path->RemoveAllEntries();
    (void)MarkPropertyModified(path, kRqPathEntriesProperty);
  }
  return 0;
}

}  // namespace qz
