/*
 * Supplies a list control with rows from a file read through a data context, or from in-memory
 * content when the bound name marks one. Open calls Bind, which stores the names and opens the
 * source. The rows then come from the content, from the linked levels of a tree, from a full copy
 * made by LoadFile, or from counting and window reads. The record reads turn list order into file
 * order, and FilterLoop reads on until a record is kept. Host events can close the source while a
 * read is running, so m_bInEvent, m_bClosedInEvent and m_pDataContext tie Close to the reads.
 * Saved positions and filters have to be given up before the data context goes.
 */
#include "controls/lists/ListRowSource.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "controls/lists/ContentEnumerators.h"
#include "foundation/containers/SortByCallbacks.h"
#include "foundation/core/HostCallInfo.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/InlineValueArray.h"

namespace qz {
namespace {

// Host item types of texts: a search in them filters by prefix.
constexpr int32_t kTextItemTypes[] = {2, 10, 14, 15};
// File kinds whose emptiness may change without a reload.
bool IsLiveFileKind(int32_t kind) { return kind == 55 || kind == 57 || (kind >= 60 && kind <= 76); }
// File kinds that a "$" name does not close at unbinding.
constexpr int32_t kKeptFileKinds[] = {0, 51, 52, 55, 79};
// Type codes of narrow texts.
constexpr int32_t kNarrowTextTypes[] = {17, 18, 19, 21, 22, 23, 134};

// The largest int stays itself; other counts grow by one.
int32_t PlusOne(int32_t rows) { return rows == INT_MAX ? INT_MAX : rows + 1; }

// The host allocates the text, so it is copied first and then handed back to the same context to
// free. A null text gives an empty string.
std::u16string TakeHostText(IHostRecordContext* context, char16_t* text) {
  std::u16string out = text ? text : u"";
  if (text) context->FreeText(text);
  return out;
}

// The sort of a copy-mode load: rows and their order values swapped together.
struct RowSort {
  // CompareRows goes through the source because the file's own comparison needs its data context
  // and bound name.
  CListRowSource* source;
  IListRowSourceOwner* owner;
  // Parallel to the loaded rows: key i is the order value of row firstRow + i.
  std::vector<CValue>* keys;
  const char16_t* item;
  // The sort counts from 0, so the owner's row is found by adding this base, which requires the
  // loaded rows to be consecutive. With firstRow 5, sort index 2 is row 7.
  int64_t firstRow;
};

// Compares the order values read during the load, so no record has to be read again while sorting.
int CompareRows(void* context, int32_t i, int32_t j) {
  auto* sort = static_cast<RowSort*>(context);
  return sort->source->CompareValues((*sort->keys)[static_cast<size_t>(i)], (*sort->keys)[static_cast<size_t>(j)],
                                     sort->item);
}

// The key and the row move in the same step. If just one of them moved, later comparisons would
// judge a row by another row's key.
void SwapRows(void* context, int32_t i, int32_t j) {
  auto* sort = static_cast<RowSort*>(context);
  std::swap((*sort->keys)[static_cast<size_t>(i)], (*sort->keys)[static_cast<size_t>(j)]);
  sort->owner->SwapMemoryRows(sort->firstRow + i, sort->firstRow + j);
}

}  // namespace

// Closing here gives back filters, saved positions and counting while the members they depend on
// still exist.
CListRowSource::~CListRowSource() { Close(); }

// ---------------------------------------------------------------------------
// Overrides

int32_t CListRowSource::SetSource(const char16_t* fileName, const char16_t* itemName) {
  // A source that holds list content refuses new names with 1. Otherwise the names are just stored
  // and 0 returned; no file is opened or read here.
  if (!m_sContentName.empty()) return 1;
  m_sBoundName = fileName ? fileName : u"";
  m_sItemName = itemName ? itemName : u"";
  return 0;
}

// An item set on the source wins over the client's browse item. Procedure mode yields null, not an
// empty string, because the procedure chooses the order itself; callers that can run in that mode
// must allow for it.
const char16_t* CListRowSource::GetItemName() {
  if (m_bProcedureMode) return nullptr;
  if (!m_sItemName.empty()) return m_sItemName.c_str();
  const char16_t* item = m_pClient ? m_pClient->GetBrowseItemName() : nullptr;
  return item ? item : u"";
}

int32_t CListRowSource::SaveCurrentPosition(bool withoutItem) {
  const char16_t* item = u"";
  if (!withoutItem) {
    item = m_bProcedureMode ? m_sProcItem.c_str() : GetItemName();
    // Without a known item the position is saved with kBestKeyItem. The empty item is passed on
    // just when the caller asked for a position without one.
    if (!item || !*item) item = kBestKeyItem;
  }
  int32_t position = -1;
  return SavePosition(&position, m_sBoundName.c_str(), item) ? position : -1;
}

// The per-row event counts in both modes, while the owner's value filters count outside copy mode.
// Skips and emptiness tests rely on this answer to decide whether a record equals a row.
bool CListRowSource::HasRowFilter() {
  return m_bHasRowEvent || (m_pOwner && m_pOwner->HasValueFilters() && !m_bCopyMode);
}

// Returns 0 with an accepted element in the caller's slot, the fetch's own code when the elements
// run out, or 2 when the filter stops or fails. A rejected element is released before the next one
// is fetched into the same slot, so no reference is lost.
int32_t CListRowSource::ApplyRowFilter(CContentEnumerator* plain, CKeyedContentEnumerator* keyed,
                                       IHostContentElement** element, CXError* error) {
  if (!HasRowFilter()) return 0;
  CHostCallInfo call(m_pClient ? m_pClient->GetExecutionContext() : nullptr, error);
  int32_t answer = RowFilter(error, *element);
  while (answer == kRowSkip) {
    if (*element) (*element)->Release();
    *element = nullptr;
    // Without either enumerator there is nothing to step through, so a rejected element ends the
    // fetch.
    const int32_t fetched = plain ? plain->Next(&call, element) : keyed ? keyed->Next(&call, element) : kFetchEnd;
    if (fetched != kFetchElement) {
      if (*element) (*element)->Release();
      *element = nullptr;
      return fetched;
    }
    answer = RowFilter(error, *element);
  }
  return answer == kRowKeep ? 0 : 2;
}

// ---------------------------------------------------------------------------
// Binding, opening, closing

int32_t CListRowSource::Bind(IListRowSourceOwner* owner, IRowSourceClient* client, int32_t declareFlag,
                             IHostRecordContext* context, CXError* error) {
  // Returns 1 once the file is open or the content is read. For a file m_bOpen is left at 0, and
  // Open sets it afterwards.
  m_pOwner = owner;
  m_nRowsCounted = 0;
  if (!owner || !client) return 0;
  m_nValueCount = client->GetValueCount();
  if (m_nValueCount == 0 && owner->IsPageFlag3()) return 0;
  m_pClient = client;
  m_bCopyMode = owner->GetSourceKind() == kSourceCopiedFile ? 1 : 0;

  const char16_t* bound = owner->GetBoundSourceName();
  std::u16string name = bound ? bound : u"";
  // An optional "@" may precede the colon that marks list content. Both ":abc" and "@:abc" open
  // the content "abc", while "@abc" is taken as a file whose bound name keeps the "@".
  const size_t start = !name.empty() && name[0] == u'@' ? 1 : 0;
  const bool memory = name.size() > start && name[start] == u':';
  // Must precede SetDataContext: the old records free their positions through the context they
  // were saved in.
  Reset();
  if (!context && !memory) return 0;
  SetDataContext(context);

  m_sBoundName = name;
  m_sContentName.clear();
  if (m_sBoundName.empty()) {
    Close();
    return 0;
  }
  // HasRowFilter depends on this flag, so it is set before the content below can deliver a row.
  m_bHasRowEvent = owner->QueryHostEvent(kEventPerRow, 0) != 0 ? 1 : 0;
  if (memory) return OpenListContent(m_sBoundName.c_str() + start + 1, error);

  const char16_t* file = m_sBoundName.c_str();
  bool declared = false;
  if (client->CanBind(context)) {
    CSourceDeclaration declaration(file, GetItemName(), declareFlag ? kOpenDeclareOption : 0,
                                   client->GetWriteCapabilities(), owner->GetDeclarationExtra());
    IHostCountedObject* description = client->GetSourceDescription();
    declared = context->DeclareSource(description, declaration) != 0;
    if (description) description->Release();
    // DeclareLinkLevels stands left of the || so that it runs even when the bound file is already
    // declared.
    if (client->GetLinkDescription()) declared = DeclareLinkLevels(declareFlag) || declared;
  }
  if (declared) {
    // In procedure mode the rows come from the owner's browse events. Without one for the first
    // record nothing could be read, so binding fails with an error that names the control.
    if (m_bProcedureMode && owner->QueryHostEvent(kEventBrowseFirst, 1) == 0) {
      m_bOpen = 0;
      if (error) error->SetError(errors::kErrNoBrowseProcedure, client->GetControlName());
      return 0;
    }
    if (m_nReadAheadHint > 0) context->SetReadAheadHint(file, m_nReadAheadHint);
    if (context->OpenFile(file, 0, 2)) return 1;
  }
  m_bOpen = 0;
  // Reached when nothing could be declared or the file did not open; the context's error is then
  // passed to the caller.
  CopyContextError(error);
  return 0;
}

int32_t CListRowSource::OpenListContent(const char16_t* name, CXError* error) {
  m_sContentName = name;
  // Without an execution context the content cannot be resolved. Binding still succeeds, with the
  // content name kept and no row read.
  if (!m_pClient->GetExecutionContext()) return 1;
  IHostContent* content = ResolveContent(m_sContentName.c_str(), error);
  if (!content) return 0;
  const int64_t count = content->GetElementCount();
  // Small contents grow row by row: 1024 elements reserve nothing, 1025 reserve 1025 rows at once.
  if (count > 1024) m_pOwner->ReserveMemoryRows(count);
  m_bOpen = 1;
  m_bKeyedContent = 0;
  if (m_pClient->GetLinkDescription()) {
    m_bOpen = ReadLinkedTree(0, error);  // the levels of a tree-view table
  } else {
    m_bOpen = m_pClient->UsesKeyedContent() ? ReadKeyedContent(content, error) : ReadContent(content, error);
  }
  content->Release();
  // The outcome of the read becomes both the open state and the answer, so a failed read leaves
  // the source closed.
  return m_bOpen;
}

int32_t CListRowSource::Open(IListRowSourceOwner* owner, int32_t declareFlag, int32_t copyFlag,
                             IHostRecordContext* context, CXError* error) {
  m_bOpen = 0;
  if (!owner || !Bind(owner, owner->GetRowSourceClient(), declareFlag, context, error)) return 0;
  // Reset cleared the flag during Bind. It has to be 1 before TestEmpty below, which does nothing
  // on a source that is not open.
  m_bOpen = 1;
  // Records carried over a refresh are kept again before any row is read, so that
  // the window finds them.
  if (!m_bCopyMode && m_sContentName.empty()) AdoptCarriedRecords();
  // The rows of list content were already read inside Bind.
  if (!m_sContentName.empty()) return 1;
  // A tree-view table's levels are read level by level, whatever its source kind.
  if (m_pClient->GetLinkDescription()) return ReadLinkedTree(copyFlag, error);
  if (m_bCopyMode) return LoadFile(copyFlag, error);
  TestEmpty();
  // A list that browses in place fills its window itself (FillWindow); otherwise the
  // first page is read and counting starts, when the owner keeps a window.
  if (!m_bMayHaveRows || BrowsesInPlace() || !m_pWindowOwner) return 1;
  return StartCounting(0, error);
}

void CListRowSource::Close() {
  // The close itself goes ahead at once. The flag tells the read that is waiting for the event to
  // give up when the event returns.
  if (m_bInEvent) m_bClosedInEvent = 1;
  // The filter is reset before UndoPrefixFilter, which clears the two names needed here.
  if (m_pDataContext && !m_sFilterFile.empty())
    m_pDataContext->ResetFilter(m_sFilterFile.c_str(), m_sFilterItem.c_str());
  UndoPrefixFilter();
  // Records free their positions through the data context: before it goes.
  ReleaseRecords();
  FreeLinkWalk();
  StopCounting();
  // Everything above may still call the context, so it is dropped after them.
  SetDataContext(nullptr);
  m_bOpen = 0;
}

// Returns the window, count and end marks to the state before a first read. Names, data context
// and search value are kept, so the same source can be read again.
void CListRowSource::Reset() {
  ReleaseRecords();
  m_nWindowFirst = 0;
  m_bRenumbered = 0;
  // -1 means not yet known, as opposed to the 0 that ReadFirstRecord stores when it finds no
  // record.
  m_nRecordCount = -1;
  m_bOpen = 0;
  m_bAtStart = 1;
  m_bPerMilleSeek = 0;
  SetEndKnown(false, -1);
  StopCounting();
}

void CListRowSource::Unbind() {
  StopCounting();
  if (m_pDataContext && !m_sBoundName.empty()) {
    // FileKind answers 0 when the kind cannot be read, and 0 is in the kept list, so such a file
    // is released and not closed.
    if (m_sBoundName.find(u'$') != std::u16string::npos && !IsCodeListed(kKeptFileKinds, FileKind())) {
      m_pDataContext->CloseFile(m_sBoundName.c_str());
    } else {
      m_pDataContext->ReleaseSource(0, m_sBoundName.c_str(), 0, 8, 1, 0);
    }
  }
  // Comes last because the calls above, FileKind included, need the data context that Close drops.
  Close();
}

// Saves the place in the file without a browse item; -1 stands for no context, no name or a failed
// save.
int32_t CListRowSource::SaveFilePosition() {
  if (!m_pDataContext || m_sBoundName.empty()) return -1;
  int32_t position = -1;
  return SavePosition(&position, m_sBoundName.c_str(), u"") ? position : -1;
}

int32_t CListRowSource::RestoreAndTest(int32_t position, int32_t* out) {
  const int32_t restored = RestorePosition(position, kRestoreCurrent | kRestoreFree, 0);
  // Tested after the restore, so the answer describes the place the file has now, even when the
  // restore failed.
  if (out) *out = IsOutNow(m_sBoundName.c_str()) ? 1 : 0;
  return restored;
}

// ---------------------------------------------------------------------------
// Reading

int32_t CListRowSource::RunProcedure(int32_t event, CXError* error) {
  // A read made from inside a running event does not start the procedure again. It answers 1 and
  // leaves the file where it stands.
  if (m_bInEvent) return 1;
  m_bInEvent = 1;
  m_pOwner->RunBrowseProcedure(event, error);
  m_bInEvent = 0;
  // The procedure may have closed the list. The pending mark is cleared and the read reports no
  // record, before anything touches the missing context.
  if (m_bClosedInEvent || !m_pDataContext) {
    m_bClosedInEvent = 0;
    return 0;
  }
  const char16_t* file = m_sBoundName.c_str();
  // The procedure may have browsed by an item of its own; SaveCurrentPosition needs its name to
  // save the position in the same order.
  m_sProcItem = TakeHostText(m_pDataContext, m_pDataContext->CurrentItem(file));
  (void)m_pDataContext->IsFound(file);
  return IsOutNow(file) ? 0 : 1;
}

// The file end to read from is the first when ascending differs from last. An ascending list's
// first row and a descending list's last row both come from the file's first record; the other two
// cases use its last.
int32_t CListRowSource::SearchRead(bool last) {
  const char16_t* file = m_sBoundName.c_str();
  const bool ascending = IsAscending();
  if (m_pOwner->GetOptionsWord() & kListOptionPrefixSearch) {
    // The range filter confines the file to matching records, so a plain read of either end finds
    // the first or last match.
    InstallPrefixFilter();
    const int32_t read = (ascending != last) ? m_pDataContext->ReadFirst(file, GetItemName(), kReadPlain)
                                             : m_pDataContext->ReadLast(file, GetItemName(), kReadLastOptions);
    (void)TakeLastError();
    // A read can succeed and still leave the file outside its records, so both conditions are
    // tested.
    return read && !IsOutNow(file) ? 1 : 0;
  }
  // The seek uses the owner's search item when it has one, otherwise the item the list browses by.
  const char16_t* item = m_pOwner->GetSearchItem();
  if (!item || !*item) item = GetItemName();
  const int32_t read = (ascending != last) ? m_pDataContext->SeekFirst(file, item, m_vSearch, kSeekOptions)
                                           : m_pDataContext->SeekLast(file, item, m_vSearch, kSeekOptions);
  (void)TakeLastError();
  return read && !IsOutNow(file) ? 1 : 0;
}

// Picks one of three ways to the first row: browse event, search or plain read. A descending list
// starts at the file's last record. The row filter is not applied here; callers run it on the
// record found.
int32_t CListRowSource::ReadFirstRecord(int32_t flags, CXError* error) {
  if (!m_pDataContext || !m_pOwner) return 0;
  const char16_t* file = m_sBoundName.c_str();
  int32_t found = 0;
  if (m_bProcedureMode) {
    found = RunProcedure(IsAscending() ? kEventBrowseFirst : kEventBrowseLast, error);
  } else if (HasSearchValue()) {
    found = SearchRead(false);
  } else {
    const int32_t options = ReadOptions(flags);
    const int32_t read = IsAscending() ? m_pDataContext->ReadFirst(file, GetItemName(), options)
                                       : m_pDataContext->ReadLast(file, GetItemName(), options);
    const int32_t code = TakeLastError();
    if (read) {
      found = IsOutNow(file) ? 0 : 1;
    } else if (IsCodeListed(kFirstReadErrorCodes, code) || code == 70150) {
      CopyContextError(error);
    }
  }
  // Bit 4 protects the state of the whole list. ReadFirstLinked sets it below a parent row, where
  // an empty child level would otherwise set the record count to 0.
  if (!(flags & 4)) {
    m_bAtStart = found ? 0 : 1;
    if (!found) m_nRecordCount = 0;
  }
  return found;
}

// Mirrors ReadFirstRecord from the other end, but leaves the start flag and the record count alone
// and reports no error to the caller.
int32_t CListRowSource::ReadLastRecord() {
  if (!m_pDataContext || !m_pOwner) return 0;
  const char16_t* file = m_sBoundName.c_str();
  if (m_bProcedureMode) return RunProcedure(IsAscending() ? kEventBrowseLast : kEventBrowseFirst, nullptr);
  if (HasSearchValue()) return SearchRead(true);
  const int32_t read = IsAscending() ? m_pDataContext->ReadLast(file, GetItemName(), kReadLastOptions)
                                     : m_pDataContext->ReadFirst(file, GetItemName(), kReadLastOptions);
  (void)TakeLastError();
  return read && !IsOutNow(file) ? 1 : 0;
}

// Codes outside the list are dropped, and the reads that call this return 0 for either kind, so
// their callers see the same result as at the end of the rows.
void CListRowSource::HandleReadFailure(int32_t code) {
  if (IsCodeListed(kOwnerReadErrorCodes, code) && m_pOwner && m_pDataContext) {
    m_pOwner->ReportDataError(m_pDataContext->ErrorObject());
  }
}

// After a seek the file can hold further records beyond the matching ones, so IsFound has to
// confirm the match. A prefix search already has its range filter, and there being inside the file
// is enough.
int32_t CListRowSource::AfterRead(const char16_t* file) {
  if (HasSearchValue() && !(m_pOwner->GetOptionsWord() & kListOptionPrefixSearch)) {
    return m_pDataContext->IsFound(file) ? 1 : 0;
  }
  return IsOutNow(file) ? 0 : 1;
}

// Reads one step down the list, which is a step back in the file when the order is descending. A
// null file means the bound one. Returns 1 when the record reached belongs to the list, before the
// row filter is asked.
int32_t CListRowSource::ReadNextRecord(const char16_t* file, int32_t* outVariant, int32_t variantFlag) {
  if (!m_pDataContext || !m_pOwner) return 0;
  if (m_bProcedureMode) return RunProcedure(IsAscending() ? kEventBrowseNext : kEventBrowsePrevious, nullptr);
  if (!file) file = m_sBoundName.c_str();
  const char16_t* item = GetItemName();
  const bool forward = IsAscending();
  // With a row filter the variant read is given up, and records are read the plain way.
  const bool variant = variantFlag && !HasRowFilter();
  auto read = [&](bool useVariant) {
    if (useVariant) {
      return forward ? m_pDataContext->ReadNextVariant(file, item, kReadPlain)
                     : m_pDataContext->ReadPreviousVariant(file, item, kReadPlain);
    }
    return forward ? m_pDataContext->ReadNext(file, item, kReadPlain)
                   : m_pDataContext->ReadPrevious(file, item, kReadPlain);
  };
  int32_t done = read(variant);
  int32_t code = TakeLastError();
  // The retry happens just for callers that pass outVariant. It is set to 1 here and not cleared
  // elsewhere, so the caller must initialise it.
  if (!done && outVariant && code == kContextRecordRemoved) {
    // The record at the position was removed: read the one that follows it.
    done = read(true);
    code = TakeLastError();
    *outVariant = 1;
  }
  if (!done) {
    HandleReadFailure(code);
    return 0;
  }
  return AfterRead(file);
}

// One step up the list: previous in the file when ascending, next when descending. Unlike
// ReadNextRecord it does not read again after a removed record.
int32_t CListRowSource::ReadPreviousRecord(int32_t variantFlag) {
  if (!m_pDataContext || !m_pOwner) return 0;
  if (m_bProcedureMode) return RunProcedure(IsAscending() ? kEventBrowsePrevious : kEventBrowseNext, nullptr);
  const char16_t* file = m_sBoundName.c_str();
  const char16_t* item = GetItemName();
  const bool backward = IsAscending();
  const bool variant = variantFlag && !HasRowFilter();
  int32_t done = 0;
  if (variant) {
    done = backward ? m_pDataContext->ReadPreviousVariant(file, item, kReadPlain)
                    : m_pDataContext->ReadNextVariant(file, item, kReadPlain);
  } else {
    done = backward ? m_pDataContext->ReadPrevious(file, item, kReadPlain)
                    : m_pDataContext->ReadNext(file, item, kReadPlain);
  }
  const int32_t code = TakeLastError();
  if (!done) {
    HandleReadFailure(code);
    return 0;
  }
  return AfterRead(file);
}

int32_t CListRowSource::SkipForward(int64_t count) {
  if (count == 0) return 1;
  if (!m_pDataContext) return 0;
  // When records and rows match one to one, the context can jump in a single call. For 5 rows it
  // gets 5 in an ascending list and -5 in a descending one.
  if (!HasSearchValue() && !m_bProcedureMode && !HasRowFilter()) {
    const char16_t* file = m_sBoundName.c_str();
    const int32_t moved = m_pDataContext->Skip(file, GetItemName(), IsAscending() ? count : -count, kReadPlain);
    (void)TakeLastError();
    return moved && !IsOutNow(file) ? 1 : 0;
  }
  // Otherwise records may lie between the rows that must not be counted. Each turn reads one
  // record and lets FilterLoop move on to a kept one, so a turn equals a row. Running out early
  // returns 0 and leaves the file where the reading stopped.
  for (int64_t i = 0; i < count; ++i) {
    if (!ReadNextRecord(nullptr, nullptr, 0) || !FilterLoop(false, nullptr)) return 0;
  }
  return 1;
}

int32_t CListRowSource::SkipBackward(int64_t count) {
  if (count == 0) return 1;
  if (!m_pDataContext) return 0;
  // The same choice as in SkipForward with the sign turned round: 5 rows up are -5 records when
  // ascending and 5 when descending.
  if (!HasSearchValue() && !m_bProcedureMode && !HasRowFilter()) {
    const char16_t* file = m_sBoundName.c_str();
    const int32_t moved = m_pDataContext->Skip(file, GetItemName(), IsAscending() ? -count : count, kReadPlain);
    (void)TakeLastError();
    return moved && !IsOutNow(file) ? 1 : 0;
  }
  for (int64_t i = 0; i < count; ++i) {
    if (!ReadPreviousRecord(0) || !FilterLoop(true, nullptr)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Filtering

int32_t CListRowSource::RowFilter(CXError* error, IHostContentElement* element) {
  if (!m_pOwner || !m_pClient) return kRowKeep;
  // The owner's value filters come first; the per-row event runs just for rows that pass them.
  if (m_pOwner->HasValueFilters() && !m_pOwner->AreValueFiltersSuspended()) {
    CInlineValueArray values(m_nValueCount);
    if (!m_sContentName.empty()) {
      for (CValue& value : values) value.ResetToType(kTypeWideText);
      if (!m_pClient->ReadElementValues(values.Values(), values.Count(), element, error)) return kRowError;
    } else {
      m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
    }
    const int32_t tested = m_pOwner->TestValueFilters(values.Values(), values.Count());
    if (tested != kRowKeep) return tested;
  }
  if (!m_bHasRowEvent) return kRowKeep;
  if (!m_pDataContext) return kRowStop;
  // Reads made inside a running event do not raise it again, which would recurse. The value
  // filters above still apply to them.
  if (m_bInEvent) return kRowKeep;

  CXError local;
  CXError* sink = error ? error : &local;
  // Clears what the caller's error held before, so that the severity test below sees the event's
  // own outcome.
  sink->Clear();
  CValue result;
  m_bInEvent = 1;
  m_pOwner->RunRowEvent(element, sink, result);
  m_bInEvent = 0;
  if (sink->GetSeverity() == kSeverityError) return kRowError;
  // The event may have closed the list; without a context there is no next record to read.
  if (!m_pDataContext) return kRowStop;
  if (m_bClosedInEvent) {
    m_bClosedInEvent = 0;
    return kRowStop;
  }
  // An event that returns nothing accepts the row.
  if (result.IsEmpty()) return kRowKeep;
  int64_t answer = 0;
  if (result.GetInt64Widened(answer) != kValueDone) {
    // Converts a copy, so that the error message can still quote the answer as it was given.
    CValue converted(result);
    if (converted.ConvertTo(kTypeInt64, nullptr, 1) != kValueDone || converted.GetInt64(answer) != kValueDone) {
      sink->SetError(errors::kErrBadReturnValue, result.GetTextPtr());
      return kRowError;
    }
  }
  // Numbers other than the three known answers are reported as a bad return value and do not fall
  // back to keeping the row.
  if (answer == kRowSkip || answer == kRowKeep || answer == kRowStop) return static_cast<int32_t>(answer);
  sink->SetError(errors::kErrBadReturnValue, answer);
  return kRowError;
}

// Starts with the current record and moves in list direction until one is kept. The 0 covers the
// end of the rows, a stop and an error alike; just the error object tells them apart.
int32_t CListRowSource::FilterLoop(bool backward, CXError* error) {
  if (!HasRowFilter()) return 1;
  int32_t answer = RowFilter(error, nullptr);
  while (answer == kRowSkip) {
    const int32_t read = backward ? ReadPreviousRecord(0) : ReadNextRecord(nullptr, nullptr, 0);
    if (!read) return 0;
    answer = RowFilter(error, nullptr);
  }
  return answer == kRowKeep ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The search value

bool CListRowSource::IsSearchValue(const CValue& value) {
  // Decides whether a value starts a search. Empty and null do not, but the number 0 does, since
  // it counts as a number and not as a blank.
  if (value.IsEmpty() || value.IsNull()) return false;
  // One or two zero bytes count as no search: {0} and {0,0} give false, {0,1} gives true. Three
  // bytes or more are a search even when they are zeros.
  if (value.GetTypeWord() == kTypeBinary) {
    CValue copy(value);
    CRefBuffer bytes;
    if (copy.GetBinary(bytes) != kValueDone) return false;
    const int32_t length = bytes.GetLength();
    const uint8_t* data = bytes.GetBytes();
    if (length > 2) return true;
    if (length == 2) return data[0] != 0 || data[1] != 0;
    return length == 1 && data[0] != 0;
  }
  // A number's text is never empty.
  int64_t number = 0;
  if (value.GetInt64Widened(number) == kValueDone) return true;
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return false;
  return text.GetLength() > 0;
}

void CListRowSource::InstallPrefixFilter() {
  if (!m_pDataContext || !m_pOwner) return;
  const char16_t* item = m_pOwner->GetSearchItem();
  if (!item || !*item) item = GetItemName();
  if (!item) item = u"";
  // Copied because the name belongs to the owner, the client or this source, and several calls
  // follow before its last use.
  const std::u16string filterItem = item;
  const char16_t* file = m_sBoundName.c_str();
  // The earlier filter is undone before the position is saved, so that the saved place is the one
  // from before filtering.
  UndoPrefixFilter();
  int32_t saved = -1;
  (void)SavePosition(&saved, file, filterItem.c_str());
  // These three members are what UndoPrefixFilter and Close need to take the filter back.
  m_nFilterPos = saved;
  m_sFilterItem = filterItem;
  m_sFilterFile = m_sBoundName;

  bool text = false;
  if (IHostFileDescription* description = m_pDataContext->FileDescription(file)) {
    const int32_t type = description->GetItemType(filterItem.c_str());
    const int32_t first = description->GetFirstComponentType(filterItem.c_str());
    description->Release();
    // For an item made of several parts the first part decides, since the prefix applies to the
    // start of the key.
    text = IsCodeListed(kTextItemTypes, type) || IsCodeListed(kTextItemTypes, first);
  }
  // Non-text items have no prefix, so both bounds are the value itself and the range holds exact
  // matches.
  if (!text) {
    (void)m_pDataContext->SetRangeFilter(file, m_sFilterItem.c_str(), m_vSearch, m_vSearch, 0);
    (void)TakeLastError();
    return;
  }
  // Every text that begins with the value: up to the value followed by the highest
  // character.
  CRefString value;
  (void)CValue::CopyAsString(m_vSearch, 0, nullptr, value);
  // For the value "ab" the range runs from "ab" to "ab" followed by the top character: "ab" and
  // "abc" lie inside, "ac" lies outside.
  std::u16string low(value.GetText() ? value.GetText() : u"", static_cast<size_t>(value.GetLength()));
  CValue lowValue;
  CValue highValue;
  IHostContentContext* execution = m_pClient ? m_pClient->GetExecutionContext() : nullptr;
  // Narrow texts cannot hold U+FFFF, so their upper bound ends in U+00FF and both bounds are
  // stored as buffers.
  if (execution && execution->UsesNarrowTexts()) {
    const std::u16string high = low + u'\u00FF';
    (void)lowValue.SetBufferFromWide(low.c_str(), static_cast<int32_t>(low.size()));
    (void)highValue.SetBufferFromWide(high.c_str(), static_cast<int32_t>(high.size()));
  } else {
    const std::u16string high = low + u'\uFFFF';
    (void)lowValue.SetText(low.c_str());
    (void)highValue.SetText(high.c_str());
  }
  (void)m_pDataContext->SetRangeFilter(file, m_sFilterItem.c_str(), lowValue, highValue, 1);
  (void)TakeLastError();
}

// Brings the file back to its earlier browse while keeping the record it stands on now. The range
// itself is not reset here; Close and SetSearchValue call ResetFilter beforehand. Calling it with
// nothing installed does nothing.
void CListRowSource::UndoPrefixFilter() {
  if (m_sFilterFile.empty() && m_nFilterPos == -1) return;
  if (m_pDataContext) {
    int32_t now = -1;
    const bool saved = m_pDataContext->SavePosition(&now, m_sFilterFile.c_str(), u"", 0);
    const int32_t code = TakeLastError();
    // When the current position is gone, neither restore is tried and the old identifier is just
    // freed.
    if (!saved && code == kContextPositionGone) {
      FreePosition(m_nFilterPos);
    } else {
      // First where the file stood before the filter (with its browse), then where it
      // stands now; both identifiers are freed afterwards.
      if (m_nFilterPos != -1) (void)m_pDataContext->RestorePosition(m_nFilterPos, kRestoreBrowse);
      if (saved && now != -1) (void)m_pDataContext->RestorePosition(now, 0);
      FreePosition(m_nFilterPos);
      if (saved) FreePosition(now);
    }
  }
  // Forgotten even without a context, so that a second call returns at once and no identifier is
  // freed twice.
  m_nFilterPos = -1;
  m_sFilterItem.clear();
  m_sFilterFile.clear();
}

void CListRowSource::SetSearchValue(const CValue& value) {
  const bool had = HasSearchValue();
  m_vSearch = value;
  // Just the change from a search to none takes the filter away. Replacing one search value by
  // another leaves it in place, because InstallPrefixFilter undoes the old filter at the next
  // read.
  if (had && !HasSearchValue()) {
    if (m_pDataContext && m_pOwner && (m_pOwner->GetOptionsWord() & kListOptionPrefixSearch) &&
        !m_sFilterFile.empty()) {
      m_pDataContext->ResetFilter(m_sFilterFile.c_str(), m_sFilterItem.c_str());
    }
    UndoPrefixFilter();
  }
  // The search value decides whether the emptiness of the file can be trusted, so the flag is
  // worked out again.
  TestEmpty();
}

// ---------------------------------------------------------------------------
// State of the file

void CListRowSource::TestEmpty() {
  if (!m_bOpen || !m_sContentName.empty() || !m_pDataContext) return;
  // With a filter, a search or a procedure, the file's own emptiness does not tell whether the
  // list has rows. Rows are assumed until a read shows otherwise.
  if (HasRowFilter() || HasSearchValue() || m_bProcedureMode) {
    m_bMayHaveRows = 1;
    return;
  }
  int32_t empty = 0;
  const bool tested = m_pDataContext->IsEmpty(&empty, m_sBoundName.c_str(), GetItemName());
  (void)TakeLastError();
  // A failed test counts as possibly having rows, so that a list is not shown empty because of it.
  m_bMayHaveRows = !tested || !empty ? 1 : 0;
}

// Returns 1 when the list can stay as it is and 0 when its state no longer fits the file. A closed
// source has nothing to compare and answers 1.
int32_t CListRowSource::RefreshIfChanged() {
  if (!m_bOpen) return 1;
  if (!m_pDataContext) return 0;
  IHostFileDescription* description = m_pDataContext->FileDescription(m_sBoundName.c_str());
  if (!description) return 0;
  // The description is fetched just to learn whether the context still knows the file.
  description->Release();
  const int32_t before = m_bMayHaveRows;
  TestEmpty();
  if (before == m_bMayHaveRows) return 1;
  // Going from empty to filled gives 0 for each file kind. Going from filled to empty is accepted
  // for live kinds alone; a running count is then stopped and the display updated.
  if (!before || !IsLiveFileKind(FileKind())) return 0;
  if (m_bCounting) {
    StopCounting();
    if (m_pOwner) m_pOwner->UpdateRowCountDisplay();
  }
  return 1;
}

// The 0 covers a missing context, a property that cannot be read and a value that is not an
// integer, so callers cannot tell these apart.
int32_t HostFileKind(IHostRecordContext* context, const char16_t* file) {
  if (!context) return 0;
  CValue kind;
  if (!context->FileProperty(file ? file : u"", 12, kind)) return 0;
  int32_t n = 0;
  return kind.GetInt(n) == kValueDone ? n : 0;
}

// A missing context looks the same as a file without a filter: both give an empty name.
std::u16string HostFilterItem(IHostRecordContext* context, const char16_t* file) {
  return context ? TakeHostText(context, context->FilterItem(file ? file : u"")) : std::u16string();
}

int32_t CListRowSource::FileKind() { return HostFileKind(m_pDataContext, m_sBoundName.c_str()); }

int32_t CListRowSource::CompareValues(const CValue& a, const CValue& b, const char16_t* item) {
  int32_t order = 0;
  // The file's own comparison for the item goes first, so that rows sorted here follow the order
  // the file would use. The code below is the fallback when the context is missing or cannot
  // compare.
  if (m_pDataContext && m_pDataContext->CompareValues(&order, m_sBoundName.c_str(), item, a, b)) return order;
  if (IsCodeListed(kNarrowTextTypes, a.GetTypeCode()) && IsCodeListed(kNarrowTextTypes, b.GetTypeCode())) {
    CRefBuffer x;
    CRefBuffer y;
    (void)CValue::CopyAsBuffer(a, 0, 1252, x);
    (void)CValue::CopyAsBuffer(b, 0, 1252, y);
    const size_t nx = static_cast<size_t>(x.GetLength());
    const size_t ny = static_cast<size_t>(y.GetLength());
    // An empty side skips memcmp, whose pointers must be valid even for length 0. When the common
    // part is equal the shorter text comes first: "ab" and "abc" agree over 2 bytes, and the
    // lengths then give -1.
    const int c = nx && ny ? std::memcmp(x.GetBytes(), y.GetBytes(), std::min(nx, ny)) : 0;
    return c != 0 ? c : (nx < ny ? -1 : nx > ny ? 1 : 0);
  }
  CRefString x;
  CRefString y;
  (void)CValue::CopyAsString(a, 0, nullptr, x);
  (void)CValue::CopyAsString(b, 0, nullptr, y);
  // Other types are compared as texts by their UTF-16 code units, without language rules.
  const std::u16string_view vx(x.GetText() ? x.GetText() : u"", static_cast<size_t>(x.GetLength()));
  const std::u16string_view vy(y.GetText() ? y.GetText() : u"", static_cast<size_t>(y.GetLength()));
  return vx.compare(vy) < 0 ? -1 : vx == vy ? 0 : 1;
}

bool CListRowSource::GetFilterItem(std::u16string& item) {
  item = HostFilterItem(m_pDataContext, m_sBoundName.c_str());
  return !item.empty();
}

// Finds out whether the file's filter admits a single value, by comparing its two bounds. The
// exact range set by InstallPrefixFilter qualifies; a prefix range "ab" to "ab" plus the top
// character does not. The item name may be filled even when the answer is false, but value is
// written on success alone.
bool CListRowSource::GetExactFilterValue(std::u16string& item, CValue& value) {
  if (!GetFilterItem(item)) return false;
  CValue low;
  CValue high;
  const char16_t* file = m_sBoundName.c_str();
  if (!m_pDataContext->FileProperty(file, 103, low) || !m_pDataContext->FileProperty(file, 104, high)) return false;
  if (CompareValues(low, high, item.c_str()) != 0) return false;
  value = low;
  return true;
}

// ---------------------------------------------------------------------------
// Copy mode

int32_t CListRowSource::LoadFile(int32_t copyFlag, CXError* error) {
  if (!m_pDataContext || !m_pOwner || !m_pClient) return 0;
  const char16_t* file = m_sBoundName.c_str();

  // The order of the rows: the browse item, or the file's default key. A filter on
  // the file browses by its own item; the rows are then sorted by the wanted one.
  std::u16string wanted = m_pClient->GetBrowseItemName() ? m_pClient->GetBrowseItemName() : u"";
  if (wanted.empty()) {
    if (IHostFileDescription* description = m_pDataContext->FileDescription(file)) {
      const char16_t* key = description->GetDefaultKey();
      wanted = key ? key : u"";
      description->Release();
    }
  }
  std::u16string filterItem;
  bool sortHere = false;
  if (GetFilterItem(filterItem)) {
    // GetItemName now returns the filter's item, so the reads below browse inside the filter. The
    // wanted order is made afterwards by sorting.
    m_sItemName = filterItem;
    sortHere = filterItem != wanted;
  }
  sortHere = sortHere || m_pOwner->WantsOwnSort();

  const int64_t most = m_pClient->GetMaxRows();
  int64_t limit = most;
  // A sort made here needs the complete set of rows, so a first page is not enough in that case.
  if (!sortHere && m_pOwner->MayFillFirstPageOnly()) {
    const int32_t page = PlusOne(m_pOwner->GetFirstPageRows());
    // A first page as large as the maximum reads up to the maximum: it is the
    // maximum's read, which stops there and reports it.
    if (!(m_pOwner->GetOptionsWord() & kListOptionWholeFile)) limit = std::min<int64_t>(page, most);
  }

  std::vector<CValue> keys;
  CInlineValueArray values(m_nValueCount);
  int64_t firstRow = -1;
  int64_t lastRow = -1;
  int64_t rows = 0;
  auto addCurrent = [&]() {
    m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
    int32_t position = -1;
    (void)SavePosition(&position, file, u"");
    const int64_t row = m_pClient->AddRow(values.Values(), values.Count(), position, nullptr);
    // A refused row takes no ownership of the position, so it is freed here and the load fails.
    if (row == -1) {
      FreePosition(position);
      return false;
    }
    if (firstRow == -1) firstRow = row;
    lastRow = row;
    ++rows;
    // The order value is read while its record is still the current one, and appended so that key
    // i matches the row added i-th.
    if (sortHere) {
      keys.emplace_back();
      ReadItemValue(keys.back(), wanted.c_str());
    }
    return true;
  };

  // The next accepted record: 1 read, 0 end of the file, -1 the fill fails (an
  // error of the first read, a per-row event that stopped it or answered wrongly).
  auto next = [&](bool first) -> int {
    int32_t read = first ? ReadFirstRecord(copyFlag | 2, error) : ReadNextRecord(file, nullptr, 0);
    while (read) {
      if (!HasRowFilter()) return 1;
      const int32_t answer = RowFilter(error, nullptr);
      if (answer == kRowKeep) return 1;
      if (answer != kRowSkip) return -1;
      read = ReadNextRecord(file, nullptr, 0);
    }
    return first && error && error->GetSeverity() == kSeverityError ? -1 : 0;
  };

  // True when the loop made its full number of reads without meeting the end; it does not mean
  // that the file is exhausted.
  bool allRead = false;
  int got = next(true);
  if (got < 0) return 0;
  if (got > 0) {
    if (!addCurrent()) return 0;
    allRead = true;
    // The first record is already in, so the load takes up to limit + 1. With a maximum of 1000
    // and a page of 20 rows the limit is 21 and 22 records are read. With the limit at 1000, a
    // file of exactly 1000 records ends at counter 1000 and is not over the maximum.
    for (int64_t counter = 1; counter <= limit; ++counter) {
      got = next(false);
      if (got < 0 || (got > 0 && !addCurrent())) return 0;  // the rows read so far stay
      if (got == 0) {
        allRead = false;
        break;
      }
    }
  }

  // Filling a first page also ends with allRead set, so the limit must be the maximum itself for
  // this to count as too many.
  const bool overMaximum = allRead && limit == most;
  if (overMaximum) {
    // More records than the maximum: the one read beyond it goes again.
    m_pOwner->DeleteMemoryRow(lastRow);
    // The extra key goes with its row. Both leave before the sort, after which the last row could
    // be another record.
    if (sortHere) keys.pop_back();
    --rows;
  }
  // The sort swaps keys and rows together. The owner's own comparer is used just when no sort by
  // the wanted item was needed.
  if (sortHere && rows > 1) {
    RowSort sort{this, m_pOwner, &keys, wanted.c_str(), firstRow};
    SortByCallbacks(&sort, static_cast<int32_t>(rows), CompareRows, SwapRows);
  } else if (!sortHere && m_pOwner->UsesOwnComparer()) {
    m_pOwner->SortRows();
  }
  if (overMaximum) {
    m_nRowsCounted = most;
    ReportRowLimit(error, most);
    // The rows up to the maximum stay in the list, sorted and counted, although the load reports
    // failure.
    return 0;
  }
  m_nRowsCounted = rows;
  // The batch becomes the number of rows just loaded: limit 21 gives 22. The cap keeps the cast to
  // int32_t in range.
  if (allRead) SetBatchSize(static_cast<int32_t>(std::min<int64_t>(limit + 1, INT_MAX)));
  return 1;
}

// ---------------------------------------------------------------------------
// Tree levels: the list's reads of a level's records, with its filtering

bool CListRowSource::DeclareLinkLevels(int32_t declareFlag) {
  // A tree's levels 1 and 2 when they are other files than the bound one.
  bool declared = false;
  for (int32_t level = 1; level <= 2; ++level) {
    std::u16string file;
    std::u16string order;
    // The bound file was declared by Bind, so a level that names it again is passed over, as is a
    // level without a file.
    if (!NamesOf(level, &file, &order, nullptr, nullptr, nullptr) || file.empty() || file == m_sBoundName) continue;
    CSourceDeclaration declaration(file.c_str(), order.c_str(), declareFlag ? kOpenDeclareOption : 0,
                                   m_pClient->GetWriteCapabilities(), m_pOwner->GetDeclarationExtra());
    IHostCountedObject* description = m_pClient->GetSourceDescription();
    // The call stands left of the || so that level 2 is declared even after level 1 succeeded. One
    // success is enough for the answer.
    declared = m_pDataContext->DeclareSource(description, declaration) != 0 || declared;
    if (description) description->Release();
    (void)TakeLastError();
  }
  return declared;
}

// A source without an owner may pause too, since nobody then asks for the complete fill.
bool CListRowSource::MayPauseLinkedFill() { return !m_pOwner || m_pOwner->MayFillFirstPageOnly(); }

// List content is read by the base class; a file goes through the list's own reads, so that
// direction, search and filters apply to tree levels as well.
bool CListRowSource::ReadFirstLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) {
  if (!m_sContentName.empty()) return CRowSourceBase::ReadFirstLinked(flags, parentRow, row, error);
  *row = parentRow;
  // Under a parent row the start flag stays as the top level left it.
  const int32_t readFlags = parentRow != -1 ? (flags | 4) : flags;
  // The order matters: FilterLoop may move on to a later record, and AddLinkedRecord must add the
  // one finally kept. It gets the caller's flags without the added bit.
  return ReadFirstRecord(readFlags, error) && FilterLoop(false, error) && AddLinkedRecord(flags, parentRow, row);
}

bool CListRowSource::ReadNextLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) {
  if (!m_sContentName.empty()) return CRowSourceBase::ReadNextLinked(flags, parentRow, row, error);
  *row = parentRow;
  // Continues from the file's current position, so nothing may move the file between two calls
  // without putting it back.
  return ReadNextRecord(m_sBoundName.c_str(), nullptr, 0) && FilterLoop(false, error) &&
         AddLinkedRecord(flags, parentRow, row);
}

// Tells the link which item the tree column shows at this level. The flag is 1 unless the level
// merely leads to the next one.
void CListRowSource::NameLevelItem(int32_t level, int32_t* flag) {
  *flag = 1;
  ITreeLinkDescription* link = m_pClient ? m_pClient->GetLinkDescription() : nullptr;
  if (!link || !link->HasTreeColumn()) return;
  const bool recursive = link->IsRecursive();
  std::u16string file;
  std::u16string display;
  if (!NamesOf(level, &file, nullptr, &display, nullptr, nullptr)) return;
  if (!m_sContentName.empty()) {
    // List content has no file name to put before the item, so the element currently held in the
    // lookup cache is passed along with it.
    CLookupCache* entry = Caches().GetCurrent();
    link->SetTreeColumnItem(display.c_str(), entry ? entry->Current() : nullptr);
    return;
  }
  std::u16string nextDisplay;
  if (!recursive && display.empty() && NamesOf(level + 1, nullptr, nullptr, &nextDisplay, nullptr, nullptr) &&
      !nextDisplay.empty()) {
    // The level only leads to the next one, which shows the item.
    link->SetTreeColumnItem(u"", nullptr);
    *flag = 0;
    return;
  }
  // A file's item is named with its file: file "City" and item "Name" give "City.Name".
  link->SetTreeColumnItem((file + u"." + display).c_str(), nullptr);
}

}  // namespace qz
