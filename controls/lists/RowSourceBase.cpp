/*
 * Moves a host data file record by record, or memory content element by element, and hands each
 * one to the client as a value array. Open declares and opens a file, and ReadAll then repeats one
 * step: position the context on a record, let the client read the values, save the record's
 * position, add the row. Memory content is filled while the source is still being opened, and a
 * content name that is set later turns the write methods to elements instead of records. File
 * writes act on the context's current record, so a row's saved position is restored before its
 * record is changed or deleted.
 */
#include "controls/lists/RowSourceBase.h"

#include <algorithm>
#include <string>

#include "controls/basic/masks/NumericMask.h"
#include "controls/lists/ContentEnumerators.h"
#include "foundation/core/HostCallInfo.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/InlineValueArray.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// Host item types whose values are ranges of a key (numbers, dates and the like).
constexpr int32_t kRangeItemTypes[] = {1, 3, 4, 5, 6, 7, 8, 9, 12, 13, 17, 19, 20, 22, 26, 27, 28, 31};

// Releases a counted host object when it leaves the scope.
template <typename T>
struct ReleaseOnExit {
  // Must be a reference the scope owns, since it is given back on every way out; null is allowed.
  T* object;
  ~ReleaseOnExit() {
    if (object) object->Release();
  }
};

}  // namespace

CRowSourceBase::~CRowSourceBase() {
  // The walk and the caches go before the context: FreePosition does nothing without one, so a
  // position the walk still holds could not be freed after the last step.
  FreeLinkWalk();
  m_oCaches.Clear();
  SetDataContext(nullptr);
}

void CRowSourceBase::SetDataContext(IHostRecordContext* context) {
  if (context == m_pDataContext) return;
  // The new context is referenced before the old one is released, so it cannot vanish if the old
  // one held its last other reference.
  if (context) context->AddRef();
  if (m_pDataContext) m_pDataContext->Release();
  m_pDataContext = context;
}

// The plain option is always present: flags 0 give 0x80, flags 2 (used by ReadAll) give 0x400080,
// and flags 3 give 0x402080.
int32_t CRowSourceBase::ReadOptions(int32_t flags) {
  return kReadPlain | ((flags & 1) ? kReadFlag8192 : 0) | ((flags & 2) ? kReadFlag400000 : 0);
}

// Without a context the answer is 0, which is in neither list of read errors, so the callers then
// copy nothing.
int32_t CRowSourceBase::TakeLastError() {
  int32_t code = 0;
  return m_pDataContext ? m_pDataContext->LastError(&code, kContextLastErrorKind) : 0;
}

void CRowSourceBase::CopyContextError(CXError* error) {
  if (error && m_pDataContext) error->CopyFrom(m_pDataContext->ErrorObject());
}

bool CRowSourceBase::IsOutNow(const char16_t* file) {
  // Starts as "out", and a query that fails counts as out too: a record that cannot be confirmed
  // never becomes a row.
  int32_t out = 1;
  if (!m_pDataContext || !m_pDataContext->IsOut(&out, file)) return true;
  return out != 0;
}

// ---------------------------------------------------------------------------
// Virtual operations

int32_t CRowSourceBase::SetSource(const char16_t* fileName, const char16_t* itemName) {
  if (m_pClient && m_pClient->IsMemoryContent()) return 1;
  // A null name is stored as an empty one, which makes the getters below ask the client instead.
  m_sFileName = fileName ? fileName : u"";
  m_sItemName = itemName ? itemName : u"";
  return 0;
}

// The source's own name wins over the client's. The pointer is borrowed from m_sFileName or from
// the client, so it must not be used after SetSource or anything else that changes the name.
const char16_t* CRowSourceBase::GetFileName() {
  if (!m_sFileName.empty() || !m_pClient) return m_sFileName.c_str();
  const char16_t* name = m_pClient->GetFileName();
  return name ? name : u"";
}

const char16_t* CRowSourceBase::GetItemName() {
  if (!m_sItemName.empty() || !m_pClient) return m_sItemName.c_str();
  const char16_t* name = m_pClient->GetBrowseItemName();
  return name ? name : u"";
}

// The caller owns the position returned. Open, for example, hands it to RestorePosition with
// kRestoreFree and does not free it separately.
int32_t CRowSourceBase::SaveCurrentPosition(bool withoutItem) {
  int32_t position = -1;
  const char16_t* file = GetFileName();
  if (!SavePosition(&position, file, withoutItem ? u"" : GetItemName())) return -1;
  return position;
}

// A failure is shown in the value itself: it takes the unreadable text and the client gets a
// warning. Without a context the value stays as it was.
void CRowSourceBase::ReadItemValue(CValue& value, const char16_t* item) {
  if (!m_pDataContext) return;
  const char16_t* file = GetFileName();
  IHostDataItem* accessor = m_pDataContext->ItemAccessor(file, item);
  ReleaseOnExit<IHostDataItem> release{accessor};
  if (!accessor) {
    RequireRefOk(value.SetText(kUnreadableValue));
    if (m_pClient) m_pClient->Report(0, errors::kWarnItemUnreadable, {item, file, DataContextErrorText(m_pDataContext)});
    return;
  }
  // Cleared first, so that after a good read m_oError does not hold the error of an earlier item.
  m_oError.Clear();
  if (accessor->Read(value, 1, 0)) return;
  m_oError.CopyFrom(m_pDataContext->ErrorObject());
  RequireRefOk(value.SetText(kUnreadableValue));
  if (m_pClient) m_pClient->Report(0, errors::kWarnItemUnreadable, {item, file, m_oError.GetMessage()});
}

bool CRowSourceBase::ReadFirstAsRow(int32_t flags, CXError* error) {
  // Sized anew for each call, unlike ReadAll, which shares one array among its rows. Without a
  // client the size is 0 and ReadAsRow answers false.
  CInlineValueArray values(m_pClient ? m_pClient->GetValueCount() : 0);
  return ReadAsRow(true, flags, values, error);
}

bool CRowSourceBase::ReadNextAsRow(CXError* error) {
  CInlineValueArray values(m_pClient ? m_pClient->GetValueCount() : 0);
  return ReadAsRow(false, 0, values, error);
}

int32_t CRowSourceBase::ApplyRowFilter(CContentEnumerator* /*plain*/, CKeyedContentEnumerator* /*keyed*/,
                                       IHostContentElement** /*element*/, CXError* /*error*/) {
  // Reached only when a derived class turns HasRowFilter on without overriding this method; 2 then
  // ends the fill as failed at the first element.
  return 2;
}

// ---------------------------------------------------------------------------
// Opening and reading

int32_t CRowSourceBase::OpenSource(IRowSourceClient* client, int32_t flags, IHostRecordContext* context,
                                   CXError* error) {
  // Kept as a plain pointer with no reference taken, so the client must outlive its use here. It
  // and the context stay set even when opening fails further down.
  m_pClient = client;
  SetDataContext(context);
  m_bOpen = 0;
  if (!client) return 0;
  const bool memory = client->IsMemoryContent();
  // Only memory content can be read without a data context.
  if (!context && !memory) return 0;
  const char16_t* file = GetFileName();
  const char16_t* item = GetItemName();
  if (!file || !*file) return 0;
  // The content name starts at the second character: u"~Items" opens u"Items". The test for an
  // empty name above keeps file + 1 inside the string.
  if (memory) return OpenMemoryContent(file + 1, error);
  if (!client->CanBind(context)) return 0;
  // The declaration stores the two name pointers, not copies, so both names must stay unchanged
  // until DeclareSource returns.
  CSourceDeclaration declaration(file, item, flags, client->GetWriteCapabilities());
  IHostCountedObject* description = client->GetSourceDescription();
  const int32_t declared = context->DeclareSource(description, declaration);
  if (description) description->Release();
  if (!declared) {
    CopyContextError(error);
    return 0;
  }
  if (m_nReadAheadHint > 0) context->SetReadAheadHint(file, m_nReadAheadHint);
  if (!context->OpenFile(file, 0, 2)) {
    CopyContextError(error);
    return 0;
  }
  return 1;
}

int32_t CRowSourceBase::Open(IRowSourceClient* client, int32_t flags, IHostRecordContext* context, CXError* error) {
  m_bOpen = 0;
  if (!OpenSource(client, flags, context, error)) return 0;
  m_bOpen = 1;
  // Memory content was already read inside OpenSource; reading on from here would be meant for a
  // file.
  if (!m_sContentName.empty() || !m_pDataContext) return 1;
  // Saved before the fill, because reading moves the context's current record. It is restored
  // below whether or not the fill succeeds.
  const int32_t kept = (flags & kOpenKeepPosition) ? SaveCurrentPosition(true) : -1;
  const int32_t filled = ReadAll(error);
  if (kept != -1) RestorePosition(kept, kRestoreFree, 0);
  if (!filled) m_bOpen = 0;
  return filled;
}

int32_t CRowSourceBase::ReadFirst(int32_t flags, CXError* error) {
  if (!m_pDataContext || !m_pClient) return 0;
  const char16_t* file = GetFileName();
  const char16_t* item = GetItemName();
  const int32_t options = ReadOptions(flags);
  // For a descending client the first row is the last record, and ReadNext correspondingly steps
  // backwards.
  const int32_t read = m_pClient->IsAscending() ? m_pDataContext->ReadFirst(file, item, options)
                                                : m_pDataContext->ReadLast(file, item, options);
  // Taken straight after the read, before IsOutNow makes another call on the context that could
  // replace the code.
  const int32_t code = TakeLastError();
  if (read) return IsOutNow(file) ? 0 : 1;
  // End of browse (70019) is not in this list, so an empty file answers 0 and leaves the error
  // object alone.
  if (IsCodeListed(kFirstReadErrorCodes, code)) CopyContextError(error);
  return 0;
}

int32_t CRowSourceBase::ReadNext(CXError* error) {
  if (!m_pDataContext || !m_pClient) return 0;
  const char16_t* file = GetFileName();
  const char16_t* item = GetItemName();
  const int32_t read = m_pClient->IsAscending() ? m_pDataContext->ReadNext(file, item, kReadPlain)
                                                : m_pDataContext->ReadPrevious(file, item, kReadPlain);
  const int32_t code = TakeLastError();
  if (read) return IsOutNow(file) ? 0 : 1;
  // Unlike the list for first reads, this one contains 70019, so a read that fails at the end of
  // the browse does fill the error object. ReadAll still answers 1 in that case.
  if (IsCodeListed(kNextReadErrorCodes, code)) CopyContextError(error);
  return 0;
}

// Needs a client, which ReadAsRow has checked. The position is saved before AddRow so that the row
// can take it over; when saving fails the row is still added, with position -1.
bool CRowSourceBase::AddCurrentRecord(CInlineValueArray& values) {
  m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
  const int32_t position = SavePositionForRow();
  if (m_pClient->AddRow(values.Values(), values.Count(), position, nullptr) != -1) return true;
  FreePosition(position);  // a refused row keeps no position
  return false;
}

// False means either that no record was read or that the client refused the row; callers cannot
// tell the two apart.
bool CRowSourceBase::ReadAsRow(bool first, int32_t flags, CInlineValueArray& values, CXError* error) {
  if (!m_pClient) return false;
  if (!(first ? ReadFirst(flags, error) : ReadNext(error))) return false;
  return AddCurrentRecord(values);
}

int32_t CRowSourceBase::ReadAll(CXError* error) {
  if (!m_pClient) return 0;
  // The levels of a tree-view table are read level by level.
  if (m_pClient->GetLinkDescription()) return ReadLinkedTree(0, error);
  // One value array serves every row: the client fills it from each record.
  CInlineValueArray values(m_pClient->GetValueCount());
  if (!ReadAsRow(true, 2, values, error)) {
    OnReadFailed();
    // An empty file is a success: only a severity in the error object makes this 0. The object
    // should therefore arrive cleared, as an older error in it would count as a failed read.
    return error && error->GetSeverity() != kSeverityNone ? 0 : 1;
  }
  const int64_t most = m_pClient->GetMaxRows();
  // Starts at 1 with the first record already added: a maximum of 100 gives up to 101 rows, a
  // maximum of 0 gives one. A refused row also ends the loop, and the answer stays 1.
  for (int64_t counter = 1; counter <= most; ++counter) {
    if (!ReadAsRow(false, 0, values, error)) {
      OnReadFailed();
      break;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Positions

bool CRowSourceBase::SavePosition(int32_t* position, const char16_t* file, const char16_t* item) {
  *position = -1;
  if (!m_pDataContext) return false;
  if (m_pDataContext->SavePosition(position, file, item, 0)) return true;
  *position = -1;
  // Whatever the failed call may have written is replaced by -1, so callers such as
  // SavePositionForRow can ignore the answer and test the position alone.
  return false;
}

// Accepts -1, so callers can pass on the result of a failed save untested.
void CRowSourceBase::FreePosition(int32_t position) {
  if (position != -1 && m_pDataContext) m_pDataContext->FreePosition(position);
}

// Mode and flags are separate bit sets: 8 means kRestoreBrowse in mode but kRestoreIfValid in
// flags, so the two must not be mixed.
int32_t CRowSourceBase::RestorePosition(int32_t position, int32_t mode, int32_t flags) {
  if (position == -1 || !m_pDataContext) return 0;
  if ((flags & kRestoreIfValid) && !m_pDataContext->IsPositionValid(position)) return 0;
  // The browse bit is decided here and not by the caller's mode: mode 2 becomes 10 normally and
  // stays 2 during a refresh. kRestoreForceBrowse is tested last and wins, giving 10 again.
  if ((flags & kRestoreWithoutBrowse) || m_bInRefresh) {
    mode &= ~kRestoreBrowse;
  } else {
    mode |= kRestoreBrowse;
  }
  if (flags & kRestoreForceBrowse) mode |= kRestoreBrowse;
  return m_pDataContext->RestorePosition(position, mode) ? 1 : 0;
}

int32_t CRowSourceBase::CopyPosition(int32_t* out, int32_t position) {
  *out = -1;
  if (position == -1 || !m_pDataContext) return 0;
  return m_pDataContext->CopyPosition(out, position) ? 1 : 0;
}

int32_t CRowSourceBase::SavePositionForRow() {
  int32_t position = -1;
  (void)SavePosition(&position, GetFileName(), GetItemName());
  return position;
}

int32_t CRowSourceBase::SamePosition(int32_t a, int32_t b) {
  // Two missing positions do not count as the same. Different identifiers can still mark one
  // record, so unequal numbers are left to the host to compare.
  if (a == -1 || b == -1) return 0;
  if (a == b) return 1;
  return m_pDataContext && m_pDataContext->SamePosition(a, b) ? 1 : 0;
}

int64_t CRowSourceBase::RecordCount(const char16_t* file) {
  int64_t count = 0;
  // A failed count answers 0, just like an empty file.
  if (!m_pDataContext || !m_pDataContext->RecordCount(&count, file, 1)) return 0;
  return count;
}

bool CRowSourceBase::IsFileFiltered() {
  if (!m_pDataContext) return false;
  // The text is the caller's to free through the context, so its first character is tested before
  // FreeText.
  char16_t* item = m_pDataContext->FilterItem(GetFileName());
  if (!item) return false;
  const bool filtered = *item != 0;
  m_pDataContext->FreeText(item);
  return filtered;
}

// ---------------------------------------------------------------------------
// Writing rows back

int32_t CRowSourceBase::WriteIntoElement(int64_t row, IHostContentElement* element, CXError* error) {
  if (!m_pClient->BeginElementBinding(element, error)) {
    // The binding is ended even when beginning it failed; ReadElements keeps the same pairing.
    m_pClient->EndElementBinding();
    return 0;
  }
  const int32_t written = m_pClient->WriteElementValues(row, element, error);
  m_pClient->EndElementBinding();
  return written ? 1 : 0;
}

int32_t CRowSourceBase::WriteBackRow(int64_t row, CXError* error) {
  if (row < 0 || !m_bOpen || !m_pClient || !(m_pClient->GetWriteCapabilities() & kRowsModify)) return 1;
  if (!m_sContentName.empty()) {
    IHostContentElement* element = nullptr;
    if (!m_pClient->GetRowElement(row, &element) || !element) return 1;
    ReleaseOnExit<IHostContentElement> release{element};
    return WriteIntoElement(row, element, error);
  }
  if (!m_pDataContext) return 1;
  int32_t position = -1;
  switch (m_pClient->GetRowPosition(row, &position)) {
    // The context must stand on this row's record before values are written, or ModifyRecord would
    // change whichever record is current. A row without a position uses the current record as it
    // is.
    case kRowWithPosition:
      if (!RestorePosition(position, kRestoreCurrent, 0)) {
        CopyContextError(error);
        return 0;
      }
      break;
    case kRowWithoutPosition: break;
    default: return 1;  // no such row: nothing to write
  }
  if (!m_pClient->WriteRecordValues(m_pDataContext, row, error)) return 0;
  if (!m_pClient->ModifyRecord(m_pDataContext, GetFileName())) {
    // A reason the client has already set is kept; the context's error fills in only when there is
    // none.
    if (error && error->IsCleared()) CopyContextError(error);
    return 0;
  }
  return 1;
}

int32_t CRowSourceBase::InsertRow(int64_t row, CXError* error) {
  if (row < 0 || !m_bOpen || !m_pClient || !(m_pClient->GetWriteCapabilities() & kRowsAdd)) return 1;
  if (!m_sContentName.empty()) {
    IHostContent* content = ResolveContent(m_sContentName.c_str(), error);
    if (!content) return 0;
    ReleaseOnExit<IHostContent> releaseContent{content};
    IHostContentElement* element = content->AppendElement(error);
    if (!element) return 0;
    // Locals are destroyed in reverse order, so the element is released before the content it was
    // appended to.
    ReleaseOnExit<IHostContentElement> release{element};
    return WriteIntoElement(row, element, error);
  }
  if (!m_pDataContext) return 0;
  const char16_t* file = GetFileName();
  if (!m_pClient->WriteRecordValues(m_pDataContext, row, error)) return 0;
  if (!m_pClient->AddRecord(m_pDataContext, file)) {
    if (error && error->IsCleared()) CopyContextError(error);
    return 0;
  }
  // The added record is read back, so the row shows the values the context now holds and gets the
  // new record's position.
  CInlineValueArray values(m_pClient->GetValueCount());
  m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
  const int32_t position = SavePositionForRow();
  const int32_t stored = m_pClient->SetRow(row, values.Values(), values.Count(), position, nullptr);
  // The client owns the position only when it stored the row.
  if (!stored) FreePosition(position);
  return stored;
}

int32_t CRowSourceBase::DeleteRow(int64_t row, CXError* error) {
  if (row < 0 || !m_bOpen || !m_pClient || !(m_pClient->GetWriteCapabilities() & kRowsDelete)) return 1;
  if (!m_sContentName.empty()) {
    // Memory content is left as it is: deleting a row changes only the control.
    (void)m_pClient->GetExecutionContext();
    return 1;
  }
  if (!m_pDataContext) return 1;
  int32_t position = -1;
  switch (m_pClient->GetRowPosition(row, &position)) {
    case kRowWithPosition:
      // As in WriteBackRow, a failed restore stops here, before DeleteRecord could remove a
      // different record.
      if (!RestorePosition(position, kRestoreCurrent, 0)) {
        CopyContextError(error);
        return 0;
      }
      break;
    case kRowWithoutPosition: break;
    default: return 1;
  }
  if (m_pClient->DeleteRecord(m_pDataContext, GetFileName())) return 1;
  if (error && error->IsCleared()) CopyContextError(error);
  return 0;
}

// The answer tells whether the row exists, not whether its position was restored: a failed restore
// also gives 1.
int32_t CRowSourceBase::RestoreRowPosition(int64_t row) {
  if (!m_pDataContext || row == -1 || !m_pClient) return 0;
  int32_t position = -1;
  switch (m_pClient->GetRowPosition(row, &position)) {
    case kRowWithPosition: (void)RestorePosition(position, kRestoreCurrent, 0); return 1;
    case kRowWithoutPosition: return 1;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Memory content

IHostContent* CRowSourceBase::ResolveContent(const char16_t* name, CXError* error) {
  // The caller owns the reference on the content returned. Without a client, an execution context
  // or a name the answer is null and no message is added.
  IHostContentContext* execution = m_pClient ? m_pClient->GetExecutionContext() : nullptr;
  if (!execution || !name) return nullptr;
  IHostContent* content = execution->FindContent(name, error);
  if (!content && error) {
    const char16_t* control = m_pClient->GetControlName();
    error->PrependResourceMessage(gModuleErrorSource, kMsgContentNotFound, name, control ? control : u"");
    // The message alone may leave the error counting as cleared; the severity makes the failure
    // visible to callers that test it.
    if (error->IsCleared()) error->SetSeverity(kSeverityError);
  }
  return content;
}

int32_t CRowSourceBase::OpenMemoryContent(const char16_t* name, CXError* error) {
  m_sContentName = name ? name : u"";
  // Without an execution context nothing is read, yet the answer is 1, so Open treats the source
  // as open with no rows.
  if (!m_pClient || !m_pClient->GetExecutionContext()) return 1;
  IHostContent* content = ResolveContent(m_sContentName.c_str(), error);
  if (!content) return 0;
  ReleaseOnExit<IHostContent> release{content};
  // Set before the fill, so the source counts as open while the client receives its rows; the
  // result of the fill then replaces it.
  m_bOpen = 1;
  m_bKeyedContent = 0;
  // The levels of a tree-view table are read level by level.
  if (m_pClient->GetLinkDescription()) {
    m_bOpen = ReadLinkedTree(0, error);
    return m_bOpen;
  }
  m_bOpen = m_pClient->UsesKeyedContent() ? ReadKeyedContent(content, error) : ReadContent(content, error);
  return m_bOpen;
}

int32_t CRowSourceBase::ReadContent(IHostContent* content, CXError* error) {
  CContentEnumerator enumerator(content);
  if (!enumerator.IsAvailable()) {
    if (error) error->SetError(errors::kErrContentNotFound, m_sContentName.c_str(), m_pClient->GetControlName());
    return 0;
  }
  return ReadElements(&enumerator, nullptr, content, error);
}

int32_t CRowSourceBase::ReadKeyedContent(IHostContent* content, CXError* error) {
  CKeyedContentEnumerator enumerator(content);
  if (!enumerator.IsAvailable()) {
    if (error) error->SetError(errors::kErrContentNotFound, m_sContentName.c_str(), m_pClient->GetControlName());
    return 0;
  }
  // Content with keys is read through this enumerator. Content without them is an error if the
  // client insists on keys, and is otherwise read from its start by ReadContent.
  if (enumerator.IsKeyed()) {
    m_bKeyedContent = 1;
    return ReadElements(nullptr, &enumerator, content, error);
  }
  if (m_pClient->RequiresKeyedContent()) {
    if (error) error->SetError(errors::kErrContentWithoutKeys, m_sContentName.c_str(), m_pClient->GetControlName());
    return 0;
  }
  return ReadContent(content, error);
}

// Exactly one of plain and keyed must be given; the other is null and selects which enumerator is
// stepped.
int32_t CRowSourceBase::ReadElements(CContentEnumerator* plain, CKeyedContentEnumerator* keyed, IHostContent* content,
                                     CXError* error) {
  CXError local;
  // The calls below get an error object even when the caller passed none.
  CXError* sink = error ? error : &local;
  if (!m_pClient->BeginElementBinding(content, sink)) {
    m_pClient->EndElementBinding();
    return 0;
  }
  CHostCallInfo call(m_pClient->GetExecutionContext(), sink);
  const bool keep = keyed != nullptr;
  IHostContentElement* element = nullptr;
  int32_t fetched = plain ? plain->First(&call, &element) : keyed->First(&call, &element);
  // -1 means undecided: the loop runs until a filter or a refused row sets 0 or 1, or until no
  // further element is fetched.
  int32_t result = -1;
  while (fetched == kFetchElement && result == -1) {
    if (HasRowFilter()) {
      const int32_t filtered = ApplyRowFilter(plain, keyed, &element, sink);
      if (filtered != 0) {
        if (element) element->Release();
        element = nullptr;
        // 2 ends the fill as failed; any other non-zero answer ends it early as a success, with
        // the rows added so far.
        result = filtered == 2 ? 0 : 1;
        break;
      }
    }
    const bool added = AddElementAsRow(element, sink, keep) != 0;
    // Gives back the loop's own reference; a row of keyed content holds a separate one from
    // AddElementAsRow.
    if (element) element->Release();
    element = nullptr;
    if (!added) {
      result = 0;
      break;
    }
    fetched = plain ? plain->Next(&call, &element) : keyed->Next(&call, &element);
  }
  if (element) element->Release();
  // Running out of elements is the only good end of the enumeration; any other fetch result makes
  // the fill fail.
  if (result == -1) result = fetched == kFetchEnd ? 1 : 0;
  m_pClient->EndElementBinding();
  return result;
}

int32_t CRowSourceBase::AddElementAsRow(IHostContentElement* element, CXError* error, bool keep) {
  CInlineValueArray values(m_pClient->GetValueCount());
  // The client starts from text values instead of whatever type a fresh value has.
  for (CValue& value : values) value.ResetToType(kTypeWideText);
  if (!m_pClient->ReadElementValues(values.Values(), values.Count(), element, error)) return 0;
  if (keep && element) element->AddRef();  // the row keeps this reference
  // Elements have no file position, hence -1. Only keyed content passes its element along; a
  // refused row gives that extra reference back below.
  const int64_t row = m_pClient->AddRow(values.Values(), values.Count(), -1, keep ? element : nullptr);
  if (row == -1) {
    if (keep && element) element->Release();
    return 0;
  }
  // When attaching fails the row has already been added, but the 0 stops ReadElements and fails
  // the fill.
  return m_pClient->AttachElement(row, element, error) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Helpers

void CRowSourceBase::ReportRowLimit(CXError* error, int64_t count) {
  if (!error) return;
  const CNumericMask mask(u"999 999 999 999 999");
  std::u16string text;
  const std::string digits = std::to_string(count);
  // std::to_string yields only ASCII characters here, so widening them one by one is exact.
  const std::u16string number(digits.begin(), digits.end());
  // If the mask cannot format the number, the plain digits are shown, so the message carries the
  // count either way.
  if (!mask.FormatNumber(number, text)) text = number;
  error->SetError(errors::kErrRowLimit, text.c_str());
}

// The text belongs to the context's error object and should be used before a further call changes
// it.
const char16_t* CRowSourceBase::DataContextErrorText(IHostRecordContext* context) {
  return context ? context->ErrorObject().GetMessage() : u"";
}

bool CRowSourceBase::IsRangeItemType(IHostRecordContext* context, const char16_t* file, const char16_t* item) {
  if (!context) return false;
  IHostFileDescription* description = context->FileDescription(file);
  if (!description) return false;
  // The type is read before the description's reference is given back. Type 13 is listed and
  // counts as a range, type 10 does not; a missing context or description also answers false.
  const int32_t type = description->GetItemType(item);
  description->Release();
  return IsCodeListed(kRangeItemTypes, type);
}

}  // namespace qz
