/*
 * Keeps one error: its owned texts, message numbers, parameters and child errors.
 * SetErrorFromTable finds the definition row of an id, expands its message through
 * AddResourceMessage and takes the row's code and severity; a missing row or message becomes a
 * line in the context text instead of a failure answer. Parameters are stored and released by the
 * form of their kind, so both sides depend on FormOfKind giving the same answer. Copying
 * duplicates texts and takes new references, while moving takes the pointers over and resets the
 * source. Children are private copies that their parent deletes.
 */
#include "foundation/errors/XError.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/core/Allocation.h"
#include "foundation/core/ComUnknown.h"
#include "foundation/strings/Format.h"
#include "foundation/errors/MessageTexts.h"
#include "platform/SystemError.h"

namespace qz {

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";

// How the value of a typed parameter kind is held:
//   12, 36                            two words by value
//   15, 16, 17, 30, 37, 41, 42, 44    one word by value
//   21                                a CQZUnknown object (reference taken)
//   29                                a plain pointer, not owned
//   38, 43                            a COM-style interface (reference taken)
//   34, 35                            ignored: setting stores nothing
//   every other kind from 1 to 44     an owned text
enum class ParamForm { Invalid, Text, Words, Object, Pointer, Com, Ignored };

// Decides whether a stored value is copied, referenced or kept as a bare word, and so how it is
// released. Kind 12 gives Words, 13 falls through to Text, and 0 or 45 gives Invalid.
ParamForm FormOfKind(int32_t kind) {
  switch (kind) {
    case 12: case 36:
    case 15: case 16: case 17: case 30: case 37: case 41: case 42: case 44:
      return ParamForm::Words;
    case 21:
      return ParamForm::Object;
    case 29:
      return ParamForm::Pointer;
    case 38: case 43:
      return ParamForm::Com;
    case 34: case 35:
      return ParamForm::Ignored;
    default:
      return (kind >= 1 && kind <= 44) ? ParamForm::Text : ParamForm::Invalid;
  }
}

size_t Length(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

}  // namespace

// --- construction -----------------------------------------------------------------

CXError::CXError() { m_refCount = 0; }

// The reference count belongs to the object, not to its content, so it starts at 0 instead of
// being copied.
CXError::CXError(const CXError& other) : CQZUnknown() {
  m_refCount = 0;
  CopyOrClean(other);
}

CXError::CXError(const CXError& other, NoModuleTag) : CQZUnknown() {
  m_refCount = 0;
  // Set before the copy, because CopyFrom compares module numbers: object parameters of an error
  // with another number than 0 are left out.
  m_nModuleNumber = 0;
  CopyOrClean(other);
}

CXError::CXError(int32_t moduleNumber, CXError& other, bool move) : CQZUnknown() {
  m_refCount = 0;
  // Must precede the copy or move, since both compare the two module numbers to decide on object
  // parameters.
  m_nModuleNumber = moduleNumber;
  if (move) {
    MoveFrom(other);
  } else {
    CopyOrClean(other);
  }
}

// A constructor whose copy runs out of memory frees what it had copied (its
// destructor will not run) before the std::bad_alloc goes on.
void CXError::CopyOrClean(const CXError& other) {
  try {
    CopyFrom(other);
  } catch (...) {
    Clear();
    throw;
  }
}

// The returned value is built directly in the caller's object, so the ordinary copy constructor
// does not run in between.
CXError CXError::CopyConstructNoModule(const CXError& other) { return CXError(other, NoModuleTag{}); }

CXError::~CXError() {
  // Most errors end as they began, holding nothing to give back.
  const bool holds = m_pszMessage || m_pszContext || m_pszExtraText1 || m_pszModuleFile || m_pszModuleVersion ||
                     m_pszSystemErrorText || m_pszExtraText2 || m_pszExtraText3 || !m_params.empty() || m_pChildren;
  // m_messageNumbers is not part of the test: it holds plain numbers that need no release by hand.
  if (holds) Clear();
  m_nModuleNumber = 0;
}

// --- text operations ----------------------------------------------------------------

// The text operations throw std::bad_alloc when memory runs out, leaving the text
// they were given as it was: a text is never silently dropped.

char16_t* CXError::DuplicateText(char16_t*& out, const char16_t* text) {
  // The former pointer is overwritten without being freed, so out must own nothing on entry. If
  // the allocation throws, out stays null.
  out = nullptr;
  if (text == nullptr) return nullptr;
  const size_t n = Length(text);
  auto* copy = static_cast<char16_t*>(AllocOrThrow((n + 1) * sizeof(char16_t)));
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  out = copy;
  return out;
}

char16_t* CXError::ReallocText(char16_t*& text, int32_t n) {
  // n counts characters without the zero; a negative n still gives a block of one character. No
  // zero is written here, so the caller must terminate the text.
  if (n < 0) n = 0;
  text = static_cast<char16_t*>(ReallocOrThrow(text, (static_cast<size_t>(n) + 1) * sizeof(char16_t)));
  return text;
}

char16_t* CXError::AssignText(char16_t*& text, const char16_t* other) {
  if (text == other) return text;
  // An empty text is held as null, so callers must expect null for "no text".
  if (other == nullptr || other[0] == 0) {
    FreeText(text);
    return nullptr;
  }
  const size_t n = Length(other);
  // `other` may point into the owned text itself: copy before giving the block up.
  auto* copy = static_cast<char16_t*>(AllocOrThrow((n + 1) * sizeof(char16_t)));
  std::memcpy(copy, other, (n + 1) * sizeof(char16_t));
  std::free(text);
  text = copy;
  return text;
}

char16_t* CXError::AppendText(char16_t*& text, const char16_t* other) {
  if (other == nullptr || other[0] == 0) return text;
  if (text == nullptr) return DuplicateText(text, other);
  const size_t old = Length(text);
  const size_t n = Length(other);
  // A new block instead of a reallocation: other may point into text, and a failed allocation
  // leaves text untouched. "ab" plus "cde" gives old 2, n 3 and a block of 6 characters.
  auto* grown = static_cast<char16_t*>(AllocOrThrow((old + n + 1) * sizeof(char16_t)));
  std::memcpy(grown, text, old * sizeof(char16_t));
  // The n + 1 characters include the closing zero of other.
  std::memcpy(grown + old, other, (n + 1) * sizeof(char16_t));
  std::free(text);
  text = grown;
  return text;
}

void CXError::FreeText(char16_t*& text) {
  std::free(text);
  text = nullptr;
}

// --- state --------------------------------------------------------------------------

void CXError::ResetFields() {
  // Forgets pointers and parameter values without releasing them. Call it only when they have been
  // freed (Clear) or taken over by another error (MoveFrom). The module number is not touched.
  m_nSeverity = kSeverityNone;
  m_nId = 0;
  m_pszMessage = m_pszContext = m_pszExtraText1 = nullptr;
  m_pszModuleFile = m_pszModuleVersion = nullptr;
  m_byExtra = 0;
  m_nCode = 0;
  m_messageNumbers.clear();
  m_params.clear();
  m_nSystemError = 0;
  m_pszSystemErrorText = m_pszExtraText2 = m_pszExtraText3 = nullptr;
  m_wExtra[0] = m_wExtra[1] = 0;
  m_pChildren = nullptr;
  m_nExtraWord = 0;
}

void CXError::Clear() {
  for (char16_t** text : {&m_pszMessage, &m_pszContext, &m_pszExtraText1, &m_pszModuleFile, &m_pszModuleVersion,
                          &m_pszSystemErrorText, &m_pszExtraText2, &m_pszExtraText3}) {
    FreeText(*text);
  }
  m_messageNumbers.clear();
  // Parameters and children must be released before ResetFields, which would otherwise drop the
  // last pointers to them.
  ClearParameters();
  ClearChildErrors();
  ResetFields();
}

// Going from another severity to kSeverityNone empties the whole error. When the severity is
// unchanged nothing happens, so texts stored at kSeverityNone stay.
void CXError::SetSeverity(int32_t severity) {
  if (severity == m_nSeverity) return;
  if (severity == kSeverityNone) {
    Clear();
  } else {
    m_nSeverity = severity;
  }
}

void CXError::SetErrorV(const CErrorSource& source, int32_t id, MessageInserts inserts) {
  // Inserts hold bare pointers, so none may point into this error's own texts: they are freed
  // here, before the expansion reads them.
  Clear();
  SetErrorFromTable(source, id, inserts);
}

void CXError::SetErrorFromTable(const CErrorSource& source, int32_t id, MessageInserts inserts) {
  // The texts of this source replace those of an earlier one, whereas AddResourceMessage on its
  // own keeps the first.
  TakeModuleTexts(source, true);
  const CXErrorDef* row = FindErrorDef(source, id);
  // For an unknown id, m_nId and m_nCode keep their former values; the severity and the context
  // line show the failure.
  if (row == nullptr) {
    SetSeverity(kSeverityError);
    AddContextLine(u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <%u>##",
                   static_cast<uint32_t>(id));
    return;
  }
  m_nId = id;
  // Prepended, so the newest message stands first when the error already holds one.
  AddResourceMessage(source, row->nMessage, inserts, true);
  m_nCode = row->nCode;
  // Comes last: a row with kSeverityNone, set over an error of another severity, clears what was
  // stored above.
  SetSeverity(row->nSeverity);
}

// Uses the row for code and severity but takes the message from the caller. The text is not
// expanded as a template, and no message number is recorded.
void CXError::SetErrorWithText(int32_t id, const char16_t* text) {
  TakeModuleTexts(gModuleErrorSource, true);
  const CXErrorDef* row = FindErrorDef(gModuleErrorSource, id);
  if (row == nullptr) {
    SetSeverity(kSeverityError);
    AddContextLine(u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <%u>##",
                   static_cast<uint32_t>(id));
    return;
  }
  m_nId = id;
  PrependLine(text);
  m_nCode = row->nCode;
  SetSeverity(row->nSeverity);
}

void CXError::AddResourceMessage(const CErrorSource& source, int32_t number, MessageInserts inserts, bool prepend) {
  TakeModuleTexts(source, false);
  // The number is recorded before the text is fetched, so it is kept even when the text is
  // missing. With 5 in the list, adding 7 gives 7, 5 when prepended and 5, 7 otherwise.
  if (prepend) {
    m_messageNumbers.insert(m_messageNumbers.begin(), number);
  } else {
    m_messageNumbers.push_back(number);
  }
  std::u16string messageTemplate;
  if (!GetMessageText(source, number, messageTemplate)) {
    AddContextLine(u"##(CXError)-Ressource <%u> non chargée##", static_cast<uint32_t>(number));
    return;
  }
  std::u16string text;
  AppendFromTemplate(text, messageTemplate.c_str(), inserts);
  if (text.empty()) {
    AddContextLine(u"##(CXError)-Ressource <%u> vide. LastError = <%u>##", static_cast<uint32_t>(number),
                   platform::GetLastSystemError());
    return;
  }
  if (prepend) {
    PrependLine(text.c_str());
  } else {
    // The break goes between two texts, so a first message does not start with an empty line.
    if (m_pszMessage != nullptr && m_pszMessage[0] != 0) AppendText(m_pszMessage, kLineBreak);
    AppendText(m_pszMessage, text.c_str());
  }
}

void CXError::AddContextLine(const char16_t* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list measure;
  // The first pass uses up its argument list, so measuring works on a copy and args stays fresh
  // for the second pass.
  va_copy(measure, args);
  const size_t length = FormatWideV(nullptr, 0, format, measure);
  va_end(measure);
  std::u16string line(length, u'\0');
  // The extra character is the closing zero, which falls on the string's own terminator.
  FormatWideV(line.data(), length + 1, format, args);
  va_end(args);
  AppendContextText(line.c_str());
}

void CXError::AppendContextText(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return;
  // "a" followed by "b" gives "a", CR LF, "b".
  if (m_pszContext != nullptr && m_pszContext[0] != 0) AppendText(m_pszContext, kLineBreak);
  AppendText(m_pszContext, text);
}

void CXError::PrependLine(const char16_t* text) {
  if (text == nullptr || text[0] == 0) return;
  if (m_pszMessage == nullptr || m_pszMessage[0] == 0) {
    AssignText(m_pszMessage, text);
    return;
  }
  // The new text is built aside and the old message freed last, so running out of memory leaves
  // the message whole, and text may point into it.
  char16_t* joined = nullptr;
  DuplicateText(joined, text);
  try {
    AppendText(joined, kLineBreak);
    AppendText(joined, m_pszMessage);
  } catch (...) {
    FreeText(joined);
    throw;
  }
  FreeText(m_pszMessage);
  m_pszMessage = joined;
}

// Drops the text alone; the message numbers, context and severity stay.
void CXError::FreeMessage() { FreeText(m_pszMessage); }

void CXError::SetSystemError(uint32_t code) {
  m_nSystemError = code;
  const char16_t* text = code != 0 ? platform::SystemErrorText(code) : nullptr;
  if (text != nullptr) {
    AssignText(m_pszSystemErrorText, text);
  } else {
    // Code 0, or a code without a text, also removes the former text, so it never describes
    // another code.
    FreeText(m_pszSystemErrorText);
  }
}

void CXError::TakeModuleTexts(const CErrorSource& source, bool replace) {
  // The file name decides for both texts, so file and version come from the same source.
  if (replace || m_pszModuleFile == nullptr || m_pszModuleFile[0] == 0) {
    AssignText(m_pszModuleFile, source.pszFileName);
    AssignText(m_pszModuleVersion, source.pszVersion);
  }
}

// --- parameters ---------------------------------------------------------------------

const CXErrorParam* CXError::FindParameter(int32_t kind, int32_t* index) const {
  // The first match is enough, because StoreParameter replaces a kind that is already present. The
  // answer points into m_params and holds until that list changes.
  for (size_t i = 0; i < m_params.size(); ++i) {
    if (m_params[i].nKind == kind) {
      if (index) *index = static_cast<int32_t>(i);
      return &m_params[i];
    }
  }
  if (index) *index = -1;
  return nullptr;
}

const char16_t* CXError::GetParameterText(int32_t kind) const {
  // In the other forms nValue is a number or an object, not characters. The text returned still
  // belongs to this error.
  if (FormOfKind(kind) != ParamForm::Text) return nullptr;
  const CXErrorParam* param = FindParameter(kind);
  return param ? reinterpret_cast<const char16_t*>(param->nValue) : nullptr;
}

void CXError::ReleaseParameterValue(CXErrorParam& param) {
  switch (FormOfKind(param.nKind)) {
    case ParamForm::Text: {
      auto* text = reinterpret_cast<char16_t*>(param.nValue);
      // This sets just the local pointer to null; the stored word is zeroed after the switch.
      FreeText(text);
      break;
    }
    case ParamForm::Object:
      if (param.nValue) reinterpret_cast<CQZUnknown*>(param.nValue)->Release();
      break;
    case ParamForm::Com:
      if (param.nValue) reinterpret_cast<IComUnknown*>(param.nValue)->Release();
      break;
    // Words and plain pointers are not owned, so there is nothing to give back.
    default:
      break;
  }
  param.nValue = param.nValue2 = 0;
}

// The value words are read by the kind's form: a text pointer is copied, an object or
// interface gets a reference, anything else is stored as given.
bool CXError::StoreParameter(int32_t kind, uintptr_t value, uintptr_t second) {
  const ParamForm form = FormOfKind(kind);
  if (form == ParamForm::Invalid || form == ParamForm::Ignored) return false;
  // Two zero words are refused and the former value of the kind stays; ClearParameter removes one.
  // The pair 0 and 5 is accepted.
  if (value == 0 && second == 0) return false;
  int32_t index = -1;
  FindParameter(kind, &index);
  // The object is already held with one reference; another would have no matching Release.
  if (index >= 0 && form == ParamForm::Object && m_params[index].nValue == value) return true;

  CXErrorParam fresh{kind, value, form == ParamForm::Words ? second : 0};
  switch (form) {
    case ParamForm::Text: {
      char16_t* copy = nullptr;
      // Copied before the old value is released, because the text may be the very one this
      // parameter holds.
      DuplicateText(copy, reinterpret_cast<const char16_t*>(value));
      fresh.nValue = reinterpret_cast<uintptr_t>(copy);
      break;
    }
    case ParamForm::Object:
      reinterpret_cast<CQZUnknown*>(value)->AddRef();
      break;
    case ParamForm::Com:
      reinterpret_cast<IComUnknown*>(value)->AddRef();
      break;
    default:
      break;
  }
  if (index >= 0) {
    // The new value already has its own copy or reference, so setting the same interface again
    // cannot drop its last reference.
    ReleaseParameterValue(m_params[index]);
    m_params[index] = fresh;
    return true;
  }
  try {
    m_params.push_back(fresh);
  } catch (...) {
    // The value did not reach the list, so nothing else would release it.
    ReleaseParameterValue(fresh);
    throw;
  }
  return true;
}

bool CXError::SetParameter(int32_t kind, const char16_t* text) {
  // The form is checked before the cast: text passed for kind 21 would otherwise be used as an
  // object. The overloads below guard their forms in the same way.
  if (FormOfKind(kind) != ParamForm::Text) return false;
  return StoreParameter(kind, reinterpret_cast<uintptr_t>(text), 0);
}

bool CXError::SetParameter(int32_t kind, CQZUnknown* object) {
  if (FormOfKind(kind) != ParamForm::Object) return false;
  return StoreParameter(kind, reinterpret_cast<uintptr_t>(object), 0);
}

bool CXError::SetParameter(int32_t kind, IComUnknown* object) {
  if (FormOfKind(kind) != ParamForm::Com) return false;
  return StoreParameter(kind, reinterpret_cast<uintptr_t>(object), 0);
}

bool CXError::SetParameter(int32_t kind, uintptr_t value, uintptr_t second) {
  const ParamForm form = FormOfKind(kind);
  // A bare number for a text, object or interface kind would be followed as a pointer, so it is
  // refused.
  if (form != ParamForm::Words && form != ParamForm::Pointer) return false;
  return StoreParameter(kind, value, second);
}

void CXError::ClearParameter(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_params.size()) return;
  ReleaseParameterValue(m_params[index]);
  // Later parameters move down by one, so indexes above this one change.
  m_params.erase(m_params.begin() + index);
}

void CXError::ClearParameters() {
  // Each value is released by hand first; emptying the list alone would lose the texts and
  // references.
  for (CXErrorParam& param : m_params) ReleaseParameterValue(param);
  m_params.clear();
}

// --- copies and children ------------------------------------------------------------

void CXError::CopyFrom(const CXError& other) {
  // Without this test, ClearParameters below would empty the list about to be copied.
  if (&other == this) return;
  {
    m_nSeverity = other.m_nSeverity;
    m_nId = other.m_nId;
    m_nExtraWord = other.m_nExtraWord;
    AssignText(m_pszMessage, other.m_pszMessage);
    AssignText(m_pszContext, other.m_pszContext);
    AssignText(m_pszExtraText1, other.m_pszExtraText1);
    AssignText(m_pszModuleFile, other.m_pszModuleFile);
    AssignText(m_pszModuleVersion, other.m_pszModuleVersion);
    AssignText(m_pszSystemErrorText, other.m_pszSystemErrorText);
    AssignText(m_pszExtraText2, other.m_pszExtraText2);
    AssignText(m_pszExtraText3, other.m_pszExtraText3);
    m_nSystemError = other.m_nSystemError;
    m_byExtra = other.m_byExtra;
    m_nCode = other.m_nCode;
    m_wExtra[0] = other.m_wExtra[0];
    m_wExtra[1] = other.m_wExtra[1];
    m_messageNumbers = other.m_messageNumbers;
    ClearParameters();
    for (const CXErrorParam& param : other.m_params) {
      // Object parameters pass only between errors with equal module numbers. From module 3 to
      // module 0, kind 21 is left out while kind 38 is copied.
      if (FormOfKind(param.nKind) == ParamForm::Object && other.m_nModuleNumber != m_nModuleNumber) continue;
      // Takes a new text copy or reference, so both errors release their parameters independently.
      StoreParameter(param.nKind, param.nValue, param.nValue2);
    }
    if (other.m_pChildren != nullptr) {
      // No merging here: the message copied above already holds whatever a child added to it, and
      // merging would append it twice.
      for (CXError* child : *other.m_pChildren) AddChildError(*child, false, true);
    }
  }
}

void CXError::MoveFrom(CXError& other) {
  if (&other == this) return;
  // Releases this error's own content before its pointers are overwritten, and leaves empty lists
  // for the swaps below.
  Clear();
  m_nSeverity = other.m_nSeverity;
  m_nId = other.m_nId;
  m_pszMessage = other.m_pszMessage;
  m_pszContext = other.m_pszContext;
  m_pszExtraText1 = other.m_pszExtraText1;
  m_pszModuleFile = other.m_pszModuleFile;
  m_pszModuleVersion = other.m_pszModuleVersion;
  m_byExtra = other.m_byExtra;
  m_nCode = other.m_nCode;
  m_messageNumbers.swap(other.m_messageNumbers);
  if (other.m_nModuleNumber != m_nModuleNumber) {
    // Objects of another module's family stay behind (and are released with it).
    for (int32_t i = static_cast<int32_t>(other.m_params.size()) - 1; i >= 0; --i) {
      // ClearParameter erases from the list, so going from the last index down keeps the remaining
      // indexes valid.
      if (FormOfKind(other.m_params[i].nKind) == ParamForm::Object) other.ClearParameter(i);
    }
  }
  m_params.swap(other.m_params);
  m_nSystemError = other.m_nSystemError;
  m_pszSystemErrorText = other.m_pszSystemErrorText;
  m_pszExtraText2 = other.m_pszExtraText2;
  m_wExtra[0] = other.m_wExtra[0];
  m_wExtra[1] = other.m_wExtra[1];
  m_pChildren = other.m_pChildren;
  m_pszExtraText3 = other.m_pszExtraText3;
  m_nExtraWord = other.m_nExtraWord;
  // The texts and children now belong to this error; the source must forget them, or both would
  // free them.
  other.ResetFields();
}

void CXError::Assign(const CXError& other) {
  // This error keeps its own module number, which decides whether object parameters come along.
  if (&other != this) CopyFrom(other);
}

void CXError::AddChildError(CXError& child, bool move, bool noMerge) {
  {
    if (m_pChildren == nullptr) {
      m_pChildren = new std::vector<CXError*>();
      m_pChildren->reserve(10);
    }
    // The copy takes this error's module number, so object parameters from another module are not
    // carried over. With move set, the caller's child is left empty.
    auto* copy = new CXError(m_nModuleNumber, child, move);
    try {
      m_pChildren->push_back(copy);
    } catch (...) {
      // The list does not own the copy yet, so it is deleted here.
      delete copy;
      throw;
    }
    // Just the first child adds its message to the parent: "A" with the children "B" and "C" reads
    // "A", CR LF, "B". The size is 1 because the copy is already in the list.
    if (!noMerge && m_pChildren->size() == 1 && copy->m_pszMessage != nullptr && copy->m_pszMessage[0] != 0) {
      if (m_pszMessage != nullptr && m_pszMessage[0] != 0) AppendText(m_pszMessage, kLineBreak);
      AppendText(m_pszMessage, copy->m_pszMessage);
    }
  }
}

void CXError::ClearChildErrors() {
  if (m_pChildren == nullptr) return;
  // Deleting a child releases its own children in turn. Pointers obtained from GetChild are
  // invalid afterwards.
  for (CXError* child : *m_pChildren) delete child;
  delete m_pChildren;
  m_pChildren = nullptr;
}

const CXError* CXError::GetChild(int32_t i) const {
  // The child returned stays owned by this error; a negative index is caught before the cast would
  // turn it into a huge one.
  if (m_pChildren == nullptr || i < 0 || static_cast<size_t>(i) >= m_pChildren->size()) return nullptr;
  return (*m_pChildren)[static_cast<size_t>(i)];
}

}  // namespace qz
