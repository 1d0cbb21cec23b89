/*
 * Describes two value types to the host, an uploaded file and a scheduled task, as constant tables
 * of function pointers for creating, copying, resetting, reading and writing them. The host passes
 * objects as IValueObject, and each accessor casts to the class it needs and answers 1 when done
 * or 0 when not, filling in an error only in some cases. Task properties read and write a
 * CScheduledTaskRecord. The task's parameters exist in two forms, saved bytes in the record and a
 * live object held beside it: the object is made from the bytes on first reading, and
 * GetRecordForSave turns it back into bytes.
 */
#include "functions/DeclaredTypes.h"

#include <cstring>
#include <new>
#include <string_view>

#include "controls/basic/upload/UploadControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"

namespace qz {
namespace {

// Run-time identifiers the host gave the two types.
std::atomic<int32_t> g_anTypeIdentifiers[kDeclaredTypeCount];

constexpr uint32_t kFlagsPlain = 0xEB200294u;
constexpr uint32_t kFlagsMarked = 0xEB200295u;
constexpr uint32_t kRowKind = 0x81;
constexpr uint32_t kRowEnd = 0x202;
constexpr uint32_t kCreatorEnd = 0x200;

// VM type codes of the values.
constexpr uint32_t kVmText = 130;
constexpr uint32_t kVmProcedure = 67;
constexpr uint32_t kVmFlag = 1;
constexpr uint32_t kVmObject = 112;
constexpr uint32_t kVmInteger = 8;
constexpr uint32_t kVmDateTime = 26;
constexpr uint32_t kVmRawText = 121;
constexpr uint32_t kVmFileText = 126;

// Parameter of 310027 for each object that could not be made.
constexpr int32_t kMadeTask = 4;
constexpr int32_t kMadeParameters = 1;

// The property rows of the task whose names 310226 and 310228 give.
constexpr int32_t kRowOfParameters = 5;

// An integer of a value (0 when it has none).
int32_t IntOf(const CValue& value) {
  int32_t out = 0;
  // GetInt answers 0 on success. Otherwise the value is read as a double and its fraction is
  // dropped, so 2.9 becomes 2.
  if (value.GetInt(out) == 0) return out;
  return static_cast<int32_t>(value.GetDouble(0));
}

// The object of an object-reference value; null for any other value.
IValueObject* ObjectOf(const CValue& value) {
  if (value.GetTypeWord() != kTypeObjectRef) return nullptr;
  IValueObject* object = nullptr;
  // The payload holds the pointer itself, and memcpy reads it without assuming alignment. No
  // reference is added: the pointer is borrowed from the value, and whoever keeps it must call
  // AddRef, as HoldParameters does.
  std::memcpy(&object, value.GetPayload(), sizeof(object));
  return object;
}

// The date-time of a date-time value.
bool DateTimeOf(const CValue& value, CDateTime& out) {
  if (value.GetTypeCode() != kTypeDateTime) return false;
  // The payload is two 32-bit words, the date first and then the milliseconds of the day.
  uint32_t words[2];
  std::memcpy(words, value.GetPayload(), sizeof(words));
  out.m_date.SetWord(words[0]);
  out.m_nMilliseconds = words[1];
  return true;
}

// A null object and an object of another class both give null, so the single test in each accessor
// covers both.
CScheduledTaskValue* TaskOf(IValueObject* object) { return dynamic_cast<CScheduledTaskValue*>(object); }
CUploadedFile* FileOf(IValueObject* object) { return dynamic_cast<CUploadedFile*>(object); }

// The text of a value (empty for one that is no text).
bool TextOf(const CValue* value, CRefString& out) {
  if (!value) return false;
  // Reading the text from a copy leaves the caller's value as it is, whatever GetTextPtr does to
  // its own. The pointer belongs to that copy, so the text has to be assigned before the function
  // returns. Only a null value fails; one without text succeeds with an empty text.
  CValue copy(*value);
  const char16_t* text = copy.GetTextPtr();
  out.AssignText(text ? text : u"");
  return true;
}

// The sink receives the address of the CRefString, not of its characters, together with the code
// that tells it how to read it. The text often is a local of the accessor, so the address holds
// only during the call.
int32_t HandText(IDeclaredPropertySink* sink, const CRefString& text, uint32_t vmType) {
  if (!sink) return 0;
  sink->SetPropertyValue(&text, vmType);
  return 1;
}

// Serves flags as well as the counter, since both are 32-bit integers and differ only in the code
// passed along.
int32_t HandInt(IDeclaredPropertySink* sink, int32_t value, uint32_t vmType) {
  if (!sink) return 0;
  sink->SetPropertyValue(&value, vmType);
  return 1;
}

// The name of a task property as the host names it (empty without a host).
const char16_t* PropertyName(IDeclaredTypeHost* host, int32_t row) {
  // Rows count from 0 in kTaskRows, so 5 is the parameter object. A missing host or name becomes
  // an empty text, which lets the callers pass the result straight to SetError.
  const char16_t* name = host && kDeclaredTypeCount >= 2 && row >= 0 ? host->GetPropertyName(row) : nullptr;
  return name ? name : u"";
}

// --- Accessors of the task's texts, flags and counter ---

template <CRefString CScheduledTaskRecord::*Field, uint32_t VmType>
int32_t GetTaskText(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  return task ? HandText(sink, task->Record().*Field, VmType) : 0;
}

// The field is a template argument, so each instantiation is an ordinary function with the
// signature that a table row can store. The text goes straight into the record; a null value
// leaves the field as it was.
template <CRefString CScheduledTaskRecord::*Field>
int32_t SetTaskText(IValueObject* object, const CValue* value, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  return task && TextOf(value, task->Record().*Field) ? 1 : 0;
}

// Does the same as SetTaskText, in the shorter signature that the table's second setter column
// takes.
template <CRefString CScheduledTaskRecord::*Field>
int32_t SetTaskTextPlain(IValueObject* object, const CValue* value) {
  CScheduledTaskValue* task = TaskOf(object);
  return task && TextOf(value, task->Record().*Field) ? 1 : 0;
}

template <int32_t CScheduledTaskRecord::*Field>
int32_t GetTaskFlag(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  return task ? HandInt(sink, task->Record().*Field, kVmFlag) : 0;
}

template <int32_t CScheduledTaskRecord::*Field>
int32_t SetTaskFlag(IValueObject* object, const CValue* value, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !value) return 0;
  // Stored as exactly 1 or 0, whatever the value held, so reading the flag back gives one of these
  // two.
  task->Record().*Field = value->GetAsBoolean(0) ? 1 : 0;
  return 1;
}

template <int32_t CScheduledTaskRecord::*Field>
int32_t SetTaskFlagPlain(IValueObject* object, const CValue* value) {
  // The host and error can be null here because SetTaskFlag uses neither.
  return SetTaskFlag<Field>(object, value, nullptr, nullptr);
}

// As GetTaskFlag, but for the flags that sit in the schedule inside the record.
template <int32_t CScheduledTimeRule::*Field>
int32_t GetRuleFlag(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  return task ? HandInt(sink, task->Record().oSchedule.*Field, kVmFlag) : 0;
}

template <int32_t CScheduledTimeRule::*Field>
int32_t SetRuleFlag(IValueObject* object, const CValue* value, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !value) return 0;
  task->Record().oSchedule.*Field = value->GetAsBoolean(0) ? 1 : 0;
  return 1;
}

// The record stores the counter one lower than the caller sees it: a stored 4 reads as 5. The sum
// is made in 64 bits and stopped at INT32_MAX, so the largest stored value does not wrap to a
// negative one.
int32_t GetCounter(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task) return 0;
  const int64_t seen = int64_t{task->Record().nCounter} + 1;
  return HandInt(sink, static_cast<int32_t>(seen > INT32_MAX ? INT32_MAX : seen), kVmInteger);
}

// The reverse of GetCounter: writing 5 stores 4, and writing 0 stores -1. The difference is also
// made in 64 bits and stopped at INT32_MIN.
int32_t SetCounter(IValueObject* object, const CValue* value) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !value) return 0;
  const int64_t stored = int64_t{IntOf(*value)} - 1;
  task->Record().nCounter = static_cast<int32_t>(stored < INT32_MIN ? INT32_MIN : stored);
  return 1;
}

// --- The time ---

int32_t GetTime(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !sink) return 0;
  CDateTime time(0, 1, 1);  // unset: year 0, January 1st, midnight
  // The record keeps the time as seconds since 1970, with -1 for a time that is not set. In that
  // case the caller gets the year 0 date above.
  if (task->Record().nTime != -1) {
    // Builds the date by adding the seconds to 1 January 1970, so 86400 gives 2 January. They are
    // widened before the multiplication, because in 32 bits the milliseconds would overflow after
    // about 25 days.
    time = CDateTime(1970, 1, 1);
    (void)time.AddMilliseconds(int64_t{task->Record().nTime} * 1000);
  }
  sink->SetPropertyValue(&time, kVmDateTime);
  return 1;
}

int32_t SetTime(IValueObject* object, const CValue* value) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !value) return 0;
  CDateTime time;
  // Only a true date-time value is accepted. Texts and numbers are refused without an error and
  // the stored time stays.
  if (!DateTimeOf(*value, time)) return 0;
  const int64_t seconds = time.ToUnixMilliseconds() / 1000;  // toward zero
  // The field is 32 bits wide, which ends in January 2038. Later times are refused instead of
  // being cut to a wrong date.
  if (seconds < INT32_MIN || seconds > INT32_MAX) return 0;
  task->Record().nTime = static_cast<int32_t>(seconds);
  return 1;
}

// --- The schedule ---

struct CRuleField {
  // Used only for naming the property in an error. It must follow the order of kTaskRows, or the
  // message names another property.
  int32_t nRow;  // the row's index (for the name 310226 gives)
  void (CScheduledTimeRule::*format)(CRefString&) const;
  bool (CScheduledTimeRule::*parse)(std::u16string_view, int&, int&);
  void (*clear)(CScheduledTimeRule&);
};

// Field is a reference used as a template argument, so the objects passed need static storage, as
// the constants at namespace scope have. One template then serves hours, weekdays, days, months
// and minutes, each row getting a function of its own.
template <const CRuleField& Field>
int32_t GetRule(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task) return 0;
  CRefString text;
  (task->Record().oSchedule.*Field.format)(text);
  return HandText(sink, text, kVmText);
}

// The text parsed into a fresh set; stored only when it parses.
template <const CRuleField& Field>
int32_t SetRule(IValueObject* object, const CValue* value, IDeclaredTypeHost* host, CXError* error) {
  CScheduledTaskValue* task = TaskOf(object);
  CRefString text;
  if (!task || !TextOf(value, text)) return 0;
  // Works on a copy of the whole schedule, so the other parts are carried over and a text that
  // fails to parse leaves the task untouched.
  CScheduledTimeRule parsed = task->Record().oSchedule;
  // Empties just the part being set, so its old entries do not mix with those of the new text.
  Field.clear(parsed);
  int code = 0;
  int position = 0;
  // The parser demands both outputs, but the error raised here names only the property.
  if (!(parsed.*Field.parse)(std::u16string_view(text.GetText()), code, position)) {
    if (error) error->SetError(errors::kErrUnparsableValue, PropertyName(host, Field.nRow));
    return 0;
  }
  task->Record().oSchedule = parsed;
  return 1;
}

// The lambda captures nothing, so it converts to the plain function pointer that the clear member
// needs. The 6 is the position of the hours row, counted from 0 in kTaskRows; inserting a row
// before it means raising this number and those of the constants below.
constexpr CRuleField kHours{6, &CScheduledTimeRule::FormatHours, &CScheduledTimeRule::ParseHours,
                            [](CScheduledTimeRule& r) { r.m_nHours = 0; }};
constexpr CRuleField kWeekdays{8, &CScheduledTimeRule::FormatWeekdays, &CScheduledTimeRule::ParseWeekdays,
                               [](CScheduledTimeRule& r) { r.m_nWeekdays = 0; }};
constexpr CRuleField kDays{9, &CScheduledTimeRule::FormatDays, &CScheduledTimeRule::ParseDays,
                           [](CScheduledTimeRule& r) { r.m_nDays = 0; }};
constexpr CRuleField kMonths{11, &CScheduledTimeRule::FormatMonths, &CScheduledTimeRule::ParseMonths,
                             [](CScheduledTimeRule& r) { r.m_nMonths = 0; }};
constexpr CRuleField kMinutes{12, &CScheduledTimeRule::FormatMinutes, &CScheduledTimeRule::ParseMinutes,
                              [](CScheduledTimeRule& r) { r.m_nMinutes = 0; }};

// --- The procedure ---

// An empty text changes nothing and fails without error; a name the host's resolver
// resolves stores its full name; one it cannot resolve is 310230.
int32_t SetProcedure(IValueObject* object, const CValue* value, IDeclaredTypeHost* host, CXError* error) {
  CScheduledTaskValue* task = TaskOf(object);
  CRefString text;
  if (!task || !TextOf(value, text) || text.IsEmpty()) return 0;
  ICodeElementResolver* resolver = host ? host->GetResolver(text.GetText(), 0, 1) : nullptr;
  // Without a host or a resolver nothing is stored and, as for an empty text, no error is set.
  if (!resolver) return 0;
  const char16_t* fullName = nullptr;
  const char16_t* message = nullptr;
  int32_t done = 0;
  // The resolver has to be released however Resolve ends, so an exception is caught, the release
  // is done and the exception goes on to the caller.
  try {
    if (resolver->Resolve(fullName, message)) {
      // Stores the full name the resolver found, which may differ from the text given. The name
      // and the message are both used before the resolver is released, as they may point into it.
      task->Record().sProcedure.AssignText(fullName ? fullName : u"");
      done = 1;
    } else if (error) {
      // The resolver's own message is preferred; without one, the error carries the name that was
      // given.
      error->SetError(errors::kErrProcedureNotFound, message && *message ? message : text.GetText());
    }
  } catch (...) {
    resolver->Release();
    throw;
  }
  resolver->Release();
  return done;
}

// --- The parameter object ---

int32_t GetParameters(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost* host, CXError* error) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !sink) return 0;
  // The object is built from the saved bytes on the first read and then kept, so later reads hand
  // out the same object and see changes made to it.
  if (!task->HeldParameters()) {
    const CRefBuffer& saved = task->Record().oParameters;
    IValueObject* made = host ? host->CreateParameterObject(saved.GetBytes(), saved.GetLength()) : nullptr;
    if (!made) {
      if (error) error->SetError(errors::kErrOutOfMemory, kMadeParameters);
      return 0;
    }
    task->HoldParameters(made);
    // HoldParameters took a reference of its own, so the one that came with the creation is given
    // up here. Without this the object would never be freed.
    made->Release();
  }
  IValueObject* held = task->HeldParameters();
  held->AddRef();  // the receiver's
  // An object is passed as the pointer itself, unlike texts, integers and times, for which the
  // sink gets the address of the value.
  sink->SetPropertyValue(held, kVmObject);
  return 1;
}

int32_t SetParameters(IValueObject* object, const CValue* value, IDeclaredTypeHost* host, CXError* error) {
  CScheduledTaskValue* task = TaskOf(object);
  if (!task || !value) return 0;
  IValueObject* given = ObjectOf(*value);
  // Null or empty clears the parameters. Both forms must go: if the saved bytes stayed, the next
  // GetParameters would rebuild the old object from them.
  if (!given && (value->IsNull() || value->IsEmpty())) {
    task->HoldParameters(nullptr);
    task->Record().oParameters.Empty();
    return 1;
  }
  // An object counts as a parameter object only when the host says so with exactly 1. The saved
  // bytes are left alone here, since GetParameters prefers the held object and GetRecordForSave
  // rewrites them.
  if (given && host && host->CheckParameterObject(given) == 1) {
    if (given != task->HeldParameters()) task->HoldParameters(given);
    return 1;
  }
  // Reached by values that are neither empty nor an accepted object, and also by an object that
  // arrives without a host to check it. The parameters held before are kept.
  if (error) error->SetError(errors::kErrWrongObjectKind, PropertyName(host, kRowOfParameters));
  return 0;
}

// --- The uploaded file ---

template <bool Path>
int32_t GetFileText(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost*, CXError*) {
  CUploadedFile* file = FileOf(object);
  if (!file) return 0;
  CRefString text;
  const std::u16string& held = Path ? file->GetTempPath() : file->GetClientName();
  text.AssignText(held.c_str());
  return HandText(sink, text, kVmFileText);
}

// Path chooses between the temporary path (true) and the client's file name (false), as in
// GetFileText. Only the stored text changes; nothing is done to a file on disk here.
template <bool Path>
int32_t SetFileText(IValueObject* object, const CValue* value) {
  CUploadedFile* file = FileOf(object);
  CRefString text;
  if (!file || !TextOf(value, text)) return 0;
  if (Path) {
    file->SetTempPath(text.GetText());
  } else {
    file->SetClientName(text.GetText());
  }
  return 1;
}

// --- Type functions ---

IValueObject* CreateUploadedFile(CXError*) { return new CUploadedFile(nullptr, 0); }

// Allocates without throwing, so running out of memory turns into an error on the host's object
// and a null result.
IValueObject* CreateScheduledTask(CXError* error) {
  auto* task = new (std::nothrow) CScheduledTaskValue();
  if (!task && error) error->SetError(errors::kErrOutOfMemory, kMadeTask);
  return task;
}

int32_t CopyUploadedFile(IValueObject* into, IValueObject* from) {
  CUploadedFile* target = FileOf(into);
  CUploadedFile* source = FileOf(from);
  if (!target || !source) return 0;
  // Copying an object onto itself is skipped, because the pointers passed would then point into
  // the very texts being replaced.
  if (target != source) {
    target->SetClientName(source->GetClientName().c_str());
    target->SetTempPath(source->GetTempPath().c_str());
  }
  return 1;
}

int32_t CopyScheduledTask(IValueObject* into, IValueObject* from) {
  CScheduledTaskValue* target = TaskOf(into);
  CScheduledTaskValue* source = TaskOf(from);
  if (!target || !source) return 0;
  if (target != source) target->Record() = source->Record();
  return 1;
}

// The host calls this with nothing but the identifier, so the type's index is fixed at compile
// time: 0 for the file, 1 for the task. These must match the order of gstDeclaredTypes and the
// index given to DeclaredTypeIdentifier.
template <uint32_t Type>
void StoreIdentifier(int32_t identifier) {
  g_anTypeIdentifiers[Type].store(identifier);
}

int32_t CommonHook() { return 0; }
// Fills the reset slot of the file type, so both descriptors carry a callable function there.
void ResetNothing(IValueObject*) {}
void ResetTask(IValueObject* object) {
  if (CScheduledTaskValue* task = TaskOf(object)) task->Reset();
}

using R = CScheduledTaskRecord;
using T = CScheduledTimeRule;

// Each row fills one of two setter columns: the first takes the host and an error object, the
// second only the object and the value. The procedure name appears twice, once through
// SetProcedure, which resolves it, and once in the last row, which stores the text as given. The
// order matters, because kRowOfParameters and the CRuleField constants refer to rows by index.
constexpr CDeclaredPropertyRow kTaskRows[] = {
    {992, 0x0B88092F, 0, kFlagsPlain, kRowKind, kVmText, &GetTaskText<&R::sName, kVmText>, 0, &SetTaskText<&R::sName>,
     nullptr, kRowEnd},
    {993, 0x689FC5AE, 0, kFlagsPlain, kRowKind, kVmProcedure, &GetTaskText<&R::sProcedure, kVmProcedure>, 0,
     &SetProcedure, nullptr, kRowEnd},
    {994, 0xA46A1121, 0, kFlagsPlain, kRowKind, kVmFlag, &GetTaskFlag<&R::bOption>, 0, &SetTaskFlag<&R::bOption>,
     nullptr, kRowEnd},
    {995, 0x9B6FFA00, 0, kFlagsPlain, kRowKind, kVmText, &GetTaskText<&R::sFirstText, kVmText>, 0,
     &SetTaskText<&R::sFirstText>, nullptr, kRowEnd},
    {996, 0xFE150EFA, 0, kFlagsPlain, kRowKind, kVmText, &GetTaskText<&R::sSecondText, kVmText>, 0,
     &SetTaskText<&R::sSecondText>, nullptr, kRowEnd},
    {997, 0x9B1653E6, 0, kFlagsPlain, kRowKind, kVmObject, &GetParameters, 0, &SetParameters, nullptr, kRowEnd},
    {998, 0x0D3D2EFE, 0, kFlagsPlain, kRowKind, kVmText, &GetRule<kHours>, 0, &SetRule<kHours>, nullptr, kRowEnd},
    {999, 0x79E32AEA, 0, kFlagsPlain, kRowKind, kVmFlag, &GetRuleFlag<&T::m_nLocalTime>, 0,
     &SetRuleFlag<&T::m_nLocalTime>, nullptr, kRowEnd},
    {1000, 0xCDEC8C9D, 0, kFlagsPlain, kRowKind, kVmText, &GetRule<kWeekdays>, 0, &SetRule<kWeekdays>, nullptr,
     kRowEnd},
    {1001, 0x11F25736, 0, kFlagsPlain, kRowKind, kVmText, &GetRule<kDays>, 0, &SetRule<kDays>, nullptr, kRowEnd},
    {1002, 0xEE4395D2, 0, kFlagsPlain, kRowKind, kVmFlag, &GetRuleFlag<&T::m_nDayCombination>, 0,
     &SetRuleFlag<&T::m_nDayCombination>, nullptr, kRowEnd},
    {1003, 0x7C88A27D, 0, kFlagsPlain, kRowKind, kVmText, &GetRule<kMonths>, 0, &SetRule<kMonths>, nullptr, kRowEnd},
    {1004, 0xC0D17437, 0, kFlagsPlain, kRowKind, kVmText, &GetRule<kMinutes>, 0, &SetRule<kMinutes>, nullptr,
     kRowEnd},
    {1005, 0x16B7F2EC, 0, kFlagsPlain, kRowKind, kVmFlag, &GetTaskFlag<&R::bExtra>, 0, nullptr,
     &SetTaskFlagPlain<&R::bExtra>, kRowEnd},
    {1006, 0x89908D12, 0, kFlagsMarked, kRowKind, kVmInteger, &GetCounter, 0, nullptr, &SetCounter, kRowEnd},
    {1007, 0x6A08B5D3, 0, kFlagsMarked, kRowKind, kVmDateTime, &GetTime, 0, nullptr, &SetTime, kRowEnd},
    {1008, 0x18160918, 0, kFlagsPlain, kRowKind, kVmRawText, &GetTaskText<&R::sProcedure, kVmRawText>, 0, nullptr,
     &SetTaskTextPlain<&R::sProcedure>, kRowEnd},
};

constexpr CDeclaredPropertyRow kFileRows[] = {
    {989, 0x685C62FF, 0, kFlagsPlain, kRowKind, kVmFileText, &GetFileText<false>, 0, nullptr, &SetFileText<false>,
     kRowEnd},
    {990, 0x13A4B255, 0, kFlagsPlain, kRowKind, kVmFileText, &GetFileText<true>, 0, nullptr, &SetFileText<true>,
     kRowEnd},
};

// The creators' signature word.
constexpr uint32_t kCreatorSignature = 0;
constexpr CDeclaredCreatorRow kFileCreator[] = {{&CreateUploadedFile, {0, 0}, kCreatorSignature, kCreatorEnd}};
constexpr CDeclaredCreatorRow kTaskCreator[] = {{&CreateScheduledTask, {0, 0}, kCreatorSignature, kCreatorEnd}};

// The 2 before kFileRows is the number of its rows and is written by hand, so it has to change
// together with the table.
const CDeclaredTypeDescriptor gstUploadedFileType = {
    988, {0, 0}, "+:031:0:PAGE:FichierUpload\xC3\xA9", kFlagsMarked, 0x81, 2,
    &CopyUploadedFile, &StoreIdentifier<0>, {0, 0},
    kFileCreator, 1, {0, 0, 0, 0, 0, 0}, 2, kFileRows, {0, 0, 0, 0, 0, 0},
    &CommonHook, {0, 0, 0, 0}, &ResetNothing, 0,
};
// The name is split into several literals on purpose. A hexadecimal escape takes in every hex
// digit that follows, so the c after \xA2 and the e after \xA9 would become part of the escape if
// the literals were joined.
const CDeclaredTypeDescriptor gstScheduledTaskType = {
    991, {0, 0}, "+:031:1:PAGE:serveurAppliT\xC3\xA2" "chePlanifi\xC3\xA9" "e", kFlagsPlain, 0x81, 2,
    &CopyScheduledTask, &StoreIdentifier<1>, {0, 0},
    kTaskCreator, 1, {0, 0, 0, 0, 0, 0}, 17, kTaskRows, {0, 0, 0, 0, 0, 0},
    &CommonHook, {0, 0, 0, 0}, &ResetTask, 0,
};

// Stops the build when a row is added or removed, as a reminder to correct the 17 in the
// descriptor above as well.
static_assert(sizeof(kTaskRows) / sizeof(kTaskRows[0]) == 17);

}  // namespace

// The position in this array is the type's index used by StoreIdentifier and
// DeclaredTypeIdentifier, so the entries cannot be reordered alone.
const CDeclaredTypeDescriptor* const gstDeclaredTypes[kDeclaredTypeCount] = {&gstUploadedFileType,
                                                                             &gstScheduledTaskType};

// Gives 0 for an index out of range and also for a type whose identifier the host has not stored
// yet, since the static array starts out zeroed. The atomic makes each load and store whole when
// threads overlap.
int32_t DeclaredTypeIdentifier(uint32_t type) {
  return type < kDeclaredTypeCount ? g_anTypeIdentifiers[type].load() : 0;
}

// --- CScheduledTaskValue ---

CScheduledTaskValue::~CScheduledTaskValue() { HoldParameters(nullptr); }

void CScheduledTaskValue::Release() {
  // The last release destroys the task, and its destructor then lets go of the parameter object.
  // The caller must not use the pointer after giving up its own reference.
  if (--m_nRefs == 0) delete this;
}

// The new object gains its reference before the old one loses its own. In the other order, passing
// the object already held could destroy it between the two steps. Null just drops the current
// object.
void CScheduledTaskValue::HoldParameters(IValueObject* object) {
  if (object) object->AddRef();
  if (m_pParameters) m_pParameters->Release();
  m_pParameters = object;
}

// Returns the task to a new one's state: the record goes back to its defaults and the live
// parameter object is let go, so neither form of the parameters survives.
void CScheduledTaskValue::Reset() {
  m_oRecord = CScheduledTaskRecord();
  HoldParameters(nullptr);
}

CScheduledTaskRecord& CScheduledTaskValue::GetRecordForSave(IDeclaredTypeHost* host, CXError*) {
  const uint8_t* bytes = nullptr;
  int32_t size = 0;
  // The bytes are refreshed only when an object is held and the host manages to save it. Otherwise
  // the record keeps its earlier bytes, which is right for parameters that were never read and so
  // never turned into an object.
  if (m_pParameters && host && host->SaveParameterObject(m_pParameters, bytes, size)) {
    RequireRefOk(m_oRecord.oParameters.AssignBinary(bytes, size));
  }
  // A reference to the task's own record, not a copy, so it is valid only as long as the task
  // lives.
  return m_oRecord;
}

}  // namespace qz
