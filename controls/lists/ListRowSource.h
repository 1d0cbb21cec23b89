#pragma once
// CListRowSource: the row source of every list control (and so of tables, loopers and
// tree-view tables). It binds to its owner's source (a data file, ":var" or "@:var"
// for a language variable), reads records both ways with the owner's filters (value
// filters and the per-row event), can take its records from the owner's browse
// procedures, positions by a search value (optionally as a prefix filter), and loads
// a whole file into the owner's memory rows (copy mode).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/lists/RowRecord.h"
#include "controls/lists/RowSourceBase.h"
#include "foundation/values/Value.h"

namespace qz {

// Source kinds of a list.
inline constexpr int32_t kSourceInMemory = 0;
inline constexpr int32_t kSourceBrowsedFile = 1;
inline constexpr int32_t kSourceCopiedFile = 2;
inline constexpr int32_t kSourceMemoryContent = 3;

// Bits of the owner's options word.
inline constexpr int32_t kListOptionProcedures = 1;       // bit 0: browse procedures (source kind 1)
inline constexpr int32_t kListOptionWholeFile = 4;        // bit 2: copy mode reads to the maximum at once
inline constexpr int32_t kListOptionPrefixSearch = 0x10;  // bit 4: the search value filters by prefix

// Events of the owner.
inline constexpr int32_t kEventBrowseFirst = 20;
inline constexpr int32_t kEventBrowseNext = 21;
inline constexpr int32_t kEventBrowsePrevious = 22;
inline constexpr int32_t kEventBrowseLast = 23;
inline constexpr int32_t kEventPerRow = 54;

// Answers of the per-row filter.
inline constexpr int32_t kRowSkip = 0;
inline constexpr int32_t kRowKeep = 1;
inline constexpr int32_t kRowStop = 2;
inline constexpr int32_t kRowError = 4;

// Errors raised here.

// Codes of a following read handed to the owner.
inline constexpr int32_t kOwnerReadErrorCodes[] = {70034, 70150, 70199, 70311};

// The item under which a position is saved when the browse has none.
inline constexpr const char16_t* kBestKeyItem = u"\u0004OBJ_ORDER_THEN_BEST_KEY\u0004";

// Options of the data context's per-mille operations (passed on unchanged).
inline constexpr int32_t kPerMilleOptions = 1041;
inline constexpr int32_t kPerMilleFallbackOptions = 1042;
// Seek options of the position tokens: a record-number token's value, a digest
// token's value.
inline constexpr int32_t kTokenSeekOptions = 0x7000;
inline constexpr int32_t kTokenDigestSeekOptions = 0x6000;
// The row count of a browse in place whose end is not known.
inline constexpr int64_t kOpenEndedCount = 0x7FFFFFFFFFFFFFFF;
// Read-ahead batches: the smallest size, the size from which a batch stops growing,
// and the band of milliseconds a batch should take.
inline constexpr int32_t kMinBatch = 250;
inline constexpr int32_t kBatchGrowthLimit = 0x3FFFFFFF;
inline constexpr uint32_t kBatchFastMs = 125;
inline constexpr uint32_t kBatchSlowMs = 250;
// Below this many rows a jump reads records instead of positioning per mille.
inline constexpr int64_t kPerMilleMinRows = 5000;
// The type code of a tree-view table.
inline constexpr int32_t kTreeViewTableType = 35;

// The batch size after a complete batch that took `elapsed` milliseconds: grown
// when it was fast (tenfold at 0 ms, else by 250 / elapsed, at least twice) while
// below 0x3FFFFFFF, shrunk when slow (by elapsed / 250, at least half), never below
// 250. The products saturate at the largest int.
int32_t AdaptBatchSize(int32_t batch, uint32_t elapsed);

// The per-mille place (0 to 999) of a target row among n rows: the integer part of
// target / n * 1000, at most 999; descending browses count from the other end.
int32_t PerMilleOfRow(int64_t target, int64_t n, bool ascending);

// What the list row source asks of its owner about the rows of a browsed file: the
// row objects it builds from records, and its display of them.
class IListWindowOwner {
 public:
  // A row object built from a record's values (null when the owner cannot).
  virtual IRowObject* MakeRowObject(CValue* values, int32_t count) = 0;
  // A record goes: the owner releases its row object and element.
  virtual void ReleaseRowEntry(IRowObject* object, IHostContentElement* element) = 0;
  // The row (as the owner counts it) shows something new; flags 128 / 256 and 16.
  virtual void RowChanged(int64_t row, int32_t flags) = 0;
  // True while the owner has a current row that it has not handed over yet.
  virtual bool HasPendingCurrentRow() = 0;
  // True when the owner shows an extra first row (an input line) before row 0.
  virtual bool ShowsExtraFirstRow() = 0;
  // True when the new row object shows what the row already shows (tables).
  virtual bool RowMatchesValues(int64_t row, IRowObject* object) = 0;
  // A held record after the owner's columns changed (ForEachRecord).
  virtual void UpdateRecord(CRowRecord& record, int32_t a, int32_t b) = 0;
  // Copy mode: the first displayed row.
  virtual void ScrollToRow(int64_t row) = 0;
  // True when counting should keep its last position for the owner.
  virtual bool KeepsLastPosition() = 0;
  // The number of rows the owner shows.
  virtual int64_t GetOwnerRowCount() = 0;
  // A message for the current request (SendTextToRequest of the owner's element).
  virtual void SendTextToRequest(const char16_t* text) = 0;

 protected:
  ~IListWindowOwner() = default;
};

class CRowPositionToken;

// The host's kind number of a file (its property 12), 0 when the host gives none.
int32_t HostFileKind(IHostRecordContext* context, const char16_t* file);
// The item of the file's active filter; empty when the file has none.
std::u16string HostFilterItem(IHostRecordContext* context, const char16_t* file);

// What the list row source asks of its owning list control.
class IListRowSourceOwner {
 public:
  virtual IRowSourceClient* GetRowSourceClient() = 0;
  virtual int32_t GetSourceKind() = 0;
  // The bound source name (the text at row -1, column -1).
  virtual const char16_t* GetBoundSourceName() = 0;
  virtual int32_t GetOptionsWord() = 0;
  virtual bool IsBrowsingDataFile() = 0;
  // Rows of a first page (the largest int: all).
  virtual int32_t GetFirstPageRows() = 0;
  // False for an AJAX request while bit 2 of the host flags word is clear: then a
  // copy-mode load reads to the maximum at once.
  virtual bool MayFillFirstPageOnly() = 0;
  // Value filters.
  virtual bool HasValueFilters() = 0;
  virtual bool AreValueFiltersSuspended() = 0;
  // 1 keeps the row; other answers are passed on as they are.
  virtual int32_t TestValueFilters(CValue* values, int32_t count) = 0;
  // The host's flag for an event of the control (non-zero: the control has code for it).
  virtual int32_t QueryHostEvent(int32_t event, int32_t defaultValue) = 0;
  // Runs the per-row event with the element made available to it; the value the code
  // returned lands in `result` (left empty when it returns none).
  virtual void RunRowEvent(IHostContentElement* element, CXError* error, CValue& result) = 0;
  virtual void RunBrowseProcedure(int32_t event, CXError* error) = 0;
  // An error of the data context during a following read.
  virtual void ReportDataError(const CXError& error) = 0;
  virtual int32_t GetTypeCode() = 0;
  virtual void UpdateRowCountDisplay() = 0;
  // The item a search value looks in (empty: the browse item).
  virtual const char16_t* GetSearchItem() = 0;
  // The host's extra description of the bound name handed over with the declaration.
  virtual int64_t GetDeclarationExtra() = 0;
  virtual bool IsPageFlag3() = 0;
  // A message for the current request of the owner's page (nothing for an owner of no
  // page).
  virtual void SendTextToRequest(const char16_t* /*text*/) {}
  // Memory rows.
  virtual void ReserveMemoryRows(int64_t count) = 0;
  virtual void DeleteMemoryRow(int64_t row) = 0;
  virtual void SwapMemoryRows(int64_t a, int64_t b) = 0;
  // Sorting after a copy-mode load: the owner asks for its own order; the list
  // compares texts with its own comparer and sorts its rows itself.
  virtual bool WantsOwnSort() = 0;
  virtual bool UsesOwnComparer() = 0;
  virtual void SortRows() = 0;

 protected:
  ~IListRowSourceOwner() = default;
};

class CListRowSource final : public CRowSourceBase, private IRowRecordHome {
 public:
  CListRowSource() = default;
  ~CListRowSource() override;

  // Overrides.
  int32_t SetSource(const char16_t* fileName, const char16_t* itemName) override;
  const char16_t* GetFileName() override { return m_sBoundName.c_str(); }
  const char16_t* GetItemName() override;
  int32_t SaveCurrentPosition(bool withoutItem) override;
  bool HasRowFilter() override;
  int32_t ApplyRowFilter(CContentEnumerator* plain, CKeyedContentEnumerator* keyed, IHostContentElement** element,
                         CXError* error) override;
  void SetBatchSize(int32_t rows) override;
  bool ReadFirstLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) override;
  bool ReadNextLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) override;
  void NameLevelItem(int32_t level, int32_t* flag) override;

  // Binding and opening.
  [[nodiscard]] int32_t Open(IListRowSourceOwner* owner, int32_t declareFlag, int32_t copyFlag,
                             IHostRecordContext* context, CXError* error);
  [[nodiscard]] int32_t Bind(IListRowSourceOwner* owner, IRowSourceClient* client, int32_t declareFlag,
                             IHostRecordContext* context, CXError* error);
  void Close();
  void Reset();
  void Unbind();
  void SetProcedureMode(bool on) { m_bProcedureMode = on ? 1 : 0; }
  bool IsCopyMode() const { return m_bCopyMode != 0; }
  int64_t GetRowsCounted() const { return m_nRowsCounted; }
  bool IsCounting() const { return m_bCounting != 0; }
  bool IsCountPending() const { return m_bCountPending != 0; }
  void SetCountingAllowed(bool on) { m_bCountingAllowed = on ? 1 : 0; }
  int32_t GetBatchSize() const { return m_nBatchSize; }
  bool MayHaveRows() const { return m_bMayHaveRows != 0; }
  bool IsAtStart() const { return m_bAtStart != 0; }

  int32_t SaveFilePosition();
  int32_t RestoreAndTest(int32_t position, int32_t* out);

  // Reading: 1 when positioned on a record.
  int32_t ReadFirstRecord(int32_t flags, CXError* error);
  int32_t ReadLastRecord();
  int32_t ReadNextRecord(const char16_t* file, int32_t* outVariant, int32_t variantFlag);
  int32_t ReadPreviousRecord(int32_t variantFlag);
  int32_t SkipForward(int64_t count);
  int32_t SkipBackward(int64_t count);

  // Filtering: kRowSkip, kRowKeep, kRowStop or kRowError.
  int32_t RowFilter(CXError* error, IHostContentElement* element);
  // 1 when an accepted record was reached.
  int32_t FilterLoop(bool backward, CXError* error);

  // The search value.
  void SetSearchValue(const CValue& value);
  bool HasSearchValue() const { return IsSearchValue(m_vSearch); }
  // Whether a value counts as a search value (an empty text, for one, does not).
  static bool IsSearchValue(const CValue& value);
  // True while the owner's per-row event or one of its browse procedures runs.
  bool IsInEvent() const { return m_bInEvent != 0; }
  const CValue& GetSearchValue() const { return m_vSearch; }

  void TestEmpty();
  int32_t RefreshIfChanged();
  int32_t FileKind();
  int32_t CompareValues(const CValue& a, const CValue& b, const char16_t* item);
  bool GetFilterItem(std::u16string& item);
  bool GetExactFilterValue(std::u16string& item, CValue& value);

  // Copy mode: the file into the owner's memory rows.
  int32_t LoadFile(int32_t copyFlag, CXError* error);

  // --- Row records, positions, marks and tokens (ListRowRecords.cpp) ---
  // The owner of the window's row objects (the list control). Without it nothing is
  // buffered: window operations answer failure.
  void AttachWindowOwner(IListWindowOwner* owner) { m_pWindowOwner = owner; }
  // A new record (one reference) for the row object with the data context's position
  // saved without item; null (the object released) when no position could be saved.
  CRowRecord* NewRecordHere(IRowObject* object);
  CRowRecord* RecordOfRow(int64_t row, bool windowOnly);
  int32_t PositionIdOfRow(int64_t row, bool windowOnly);
  int64_t RecordNumberOfRow(int64_t row);
  int64_t RecordNumberOfCounting();
  int32_t IsRowCurrentRecord(int64_t row);
  int32_t RestoreRow(int64_t row);
  int32_t RestoreRowOfSlot(int32_t slot, int32_t flags);
  int64_t FindRowOfPosition(int32_t position);
  int32_t SelectRowRecord(int64_t row, int32_t flags);
  int32_t LoadRecordOfRow(int64_t row);
  int32_t LoadRecordOfRowKeeping(int64_t row);
  int32_t ReloadRowRecord(int64_t row, int32_t flags);
  void ForEachRecord(int32_t a, int32_t b);
  int32_t MarkRow(int64_t row, CRowRecord** record);
  void UnmarkRow(int64_t row);
  void ShiftMarks(int64_t delta, int64_t fromRow);
  // The table's input line: the row of the record being added (no slot).
  void SetAddedRow(int64_t row);
  int64_t GetAddedRow() const { return m_nAddedRow; }
  void NotePendingRecord(int64_t row, bool committed);
  void ClearPending(bool alsoAddedRow);
  void ClearAddedRow();
  size_t PendingCount() const { return m_lPending.size(); }
  const CRowPosition& CurrentPosition() const { return m_oCurrent; }
  const CRowPosition& SecondPosition() const { return m_oSecond; }
  CRowPositionArray& Marks() { return m_aMarks; }
  CRowPositionArray& Kept() { return m_aKept; }
  // The owner keeps a row's record (keep) or lets it go: a kept record stays, with its
  // row object, while the window moves away, and is the row's record again when the
  // window comes back to it (rows as the row source counts them). 0 when the row has
  // no record.
  int32_t KeepRow(int64_t row, bool keep);
  // Over a refresh of the file: the kept records' row objects and copies of their
  // positions are taken out before the row source closes (CarryKeptRecords); the next
  // Open keeps them again, their rows unknown until they are read; what an Open did not
  // take is freed by DropCarriedRecords.
  void CarryKeptRecords();
  void DropCarriedRecords();

  // Tokens. PrepareToken sets the token up for the bound file (its kind, the linked
  // item, the key items); SaveToken writes the position of a row (the data context
  // is put on the row's record first) or the empty position.
  bool PrepareToken(CRowPositionToken& token, const char16_t* linkedItem);
  int32_t SaveToken(CRowPositionToken& token, int64_t row, bool empty);
  // The position of the data context's current record (the caller put it there): the
  // linked item's value, then the record number `number` or the digest of the key
  // values, by the token's kind.
  int32_t SaveTokenOfCurrent(CRowPositionToken& token, int64_t number);
  // The digest of the current record's key values, as a token of that kind holds it.
  bool DigestOfCurrent(CRowPositionToken& token, uint8_t* digest) { return TokenDigestOfCurrent(token, digest); }
  int32_t RestoreFromToken(int64_t row, bool continueCounting, CRowPositionToken& token, int32_t* found,
                           CXError* error);
  int64_t RowOfToken(int64_t rowHint, CRowPositionToken& token, int32_t* found, CXError* error);

  // --- Record window, row count and read-ahead (ListRowWindow.cpp) ---
  int64_t GetRowCount(bool exactOnly);
  int32_t IsCountExact();
  void SetEndKnown(bool known, int64_t row);
  int32_t WindowReachesEnd();
  int64_t GetWindowFirst() const { return m_nWindowFirst; }
  int32_t GetWindowCount() const { return static_cast<int32_t>(m_aWindow.size()); }
  CRowRecord* Slot(int32_t slot) const {
    return slot >= 0 && slot < GetWindowCount() ? m_aWindow[static_cast<size_t>(slot)] : nullptr;
  }
  int32_t SlotOfRow(int64_t row) const;
  int64_t RowOfSlot(int32_t slot) const;
  bool IsPerMilleSeek() const { return m_bPerMilleSeek != 0; }
  bool IsEndKnown() const { return m_bEndKnown != 0; }
  int64_t GetEndRow() const { return m_nEndRow; }
  void SetExactCount(int64_t row) { m_nExactCount = row; }

  void FillWindow(int32_t count);
  int32_t ExtendWindow(int32_t count, int32_t* moved);
  int32_t LoadWindowAt(int64_t row, int64_t* first, int32_t exact);
  void ScrollWindow(int64_t row);
  int32_t ScrollWindowDown(int64_t row);
  int32_t ResizeWindow(int32_t count, bool pad);
  int32_t Refill();
  void ShowLastPage(int32_t count);
  int32_t StoreRecord(int32_t slot, IRowObject* object, int32_t flags);
  int32_t StoreRecordAndNotify(int32_t slot, IRowObject* object, int32_t flags);
  void ClearWindow();
  void AppendEmpty(int32_t count);
  void DropLast();
  void RemoveSlot(int32_t slot);
  void InsertEmptyAtTop();
  void TruncateWindow(int32_t count);
  int32_t ReadRowAt(int32_t slot);
  int32_t ReadPreviousRowAt(int32_t slot);

  int32_t StartCounting(int32_t flag, CXError* error);
  int32_t ContinueCounting();
  void StopCounting();
  void StopCountingKeep();

  int64_t RowOfCurrentRecord(const char16_t* item, int32_t flags, int32_t* exact);
  int32_t SeekRowRelative(int64_t delta, int64_t base);
  int64_t SeekValue(const CValue& value, const char16_t* item, int32_t flags, int64_t* first);
  int32_t DeleteRecordAtRow(int64_t row, bool alreadyDeleted, int32_t* refilled, CXError* error);

  // --- A list browsing in place (ListRowInPlace.cpp) ---
  // Moves the window by `delta` records and fills it to `count` slots: the rows it
  // moved (negative upwards), 0 when it could not move.
  int64_t MoveInPlace(int64_t delta, int32_t count);
  // The window restarts at the data context's current record, which becomes row 0,
  // and holds `count` slots; 0 when the record cannot be read.
  int32_t RestartInPlaceHere(int32_t count);
  // The window put on the last `count` records; the end is then known (the rows are
  // counted from the start when the count was exact, else from the last page).
  void ShowLastPageInPlace(int32_t count);
  // Reads the records after the window's last one (from the file's first record with
  // `fromFirst`) until `match` accepts the row object made from one: 1 with the data
  // context left on that record, 0 (the data context put back) when none does. The
  // window stays as it is.
  int32_t FindRecordInPlace(bool fromFirst, const std::function<bool(IRowObject*)>& match);
  // In place: row 0 is not known to be the file's first record (the window restarted
  // on a record, or the last page was shown before the end was counted), so the top
  // of the file is reached by reading from its first record.
  bool IsRenumbered() const { return m_bRenumbered != 0; }
  // The record before the window's first one (accepted by the filters), with one
  // reference for the caller: null at the file's top or when it cannot be read. The
  // window and the data context's position stay as they were.
  CRowRecord* ReadRecordAboveWindow();

 private:
  bool IsAscending() { return !m_pClient || m_pClient->IsAscending(); }
  bool MayPauseLinkedFill() override;
  // Declares a tree's levels 1 and 2 (other files than the bound one): true when one was.
  bool DeclareLinkLevels(int32_t declareFlag);
  int32_t RunProcedure(int32_t event, CXError* error);
  int32_t SearchRead(bool last);
  void InstallPrefixFilter();
  void UndoPrefixFilter();
  // The outcome of a failed following read: the owner hears of the listed codes.
  void HandleReadFailure(int32_t code);
  int32_t AfterRead(const char16_t* file);
  int32_t OpenListContent(const char16_t* name, CXError* error);
  // IRowRecordHome
  void ReleaseRecordParts(CRowRecord& record) override;
  // The window, the positions, the marks and the pending entries are released.
  void ReleaseRecords();
  bool BrowsesInPlace() { return m_pOwner && m_pOwner->IsBrowsingDataFile(); }
  int32_t FileKindCached();
  // A row object from the data context's current record (null: none made).
  IRowObject* ReadRowObject(bool empty, int32_t flags);
  // The record a mark or the kept rows hold at the same record as the position (null
  // when none).
  CRowRecord* HeldRecordAt(int32_t position);
  // A kept record read again at a row: the row is its row now.
  void NoteKeptRow(const CRowRecord* record, int64_t row);
  void AdoptCarriedRecords();
  // The record that a pending entry puts between rows instead of reading (see
  // ReadRowAt): 1 when the data context was put on it, 0 when there is none, -1 when
  // there is no further row in that direction.
  int32_t PendingNeighbour(int32_t slot, bool forward);
  int32_t ReadAcross(int32_t slot, bool forward);
  void ForgetRecordCount() { m_nRecordCount = -1; }
  int32_t CountBefore();
  int32_t CountBySkip();
  int32_t CountByReading(int32_t count);
  int32_t LoadCopyBatch();
  bool CanCountFast();
  int32_t PositionByToken(CRowPositionToken& token, CXError* error);
  bool TokenDigestOfCurrent(CRowPositionToken& token, uint8_t* digest);

  IListRowSourceOwner* m_pOwner = nullptr;
  std::u16string m_sBoundName;
  int32_t m_nValueCount = 1;
  CValue m_vSearch;
  int32_t m_bProcedureMode = 0;
  int32_t m_bClosedInEvent = 0;
  int32_t m_bInEvent = 0;
  int32_t m_bCounting = 0;
  int64_t m_nRowsCounted = 0;
  IListWindowOwner* m_pWindowOwner = nullptr;
  std::vector<CRowRecord*> m_aWindow;  // null: a slot not read yet
  int64_t m_nWindowFirst = 0;
  CRowPosition m_oCurrent;
  CRowPosition m_oSecond;
  CRowPositionArray m_aMarks;
  CRowPositionArray m_aKept;
  struct CCarriedRecord {
    int32_t nPosition;
    IRowObject* pObject;
  };
  std::vector<CCarriedRecord> m_aCarried;
  IHostRecordContext* m_pCarriedContext = nullptr;
  std::u16string m_sCarriedName;  // the file the carried records are records of
  int32_t m_bPerMilleSeek = 0;
  std::vector<CPendingEntry> m_lPending;
  CPendingEntry m_oAdded;  // the record being added, and its neighbours
  int64_t m_nAddedRow = -1;
  int32_t m_bCountingAllowed = 1;
  int32_t m_nCountPos = -1;
  int32_t m_bCountPending = 0;
  int32_t m_nLastPos = -1;
  int64_t m_nLastRow = 0;
  int32_t m_bEndKnown = 0;
  int64_t m_nEndRow = -1;
  int64_t m_nExactCount = -1;
  std::u16string m_sProcItem;
  int32_t m_bAtStart = 1;
  int32_t m_bMayHaveRows = 0;
  std::u16string m_sFilterItem;
  std::u16string m_sFilterFile;
  int32_t m_nFilterPos = -1;
  int64_t m_nRecordCount = -1;
  int32_t m_bCopyMode = 0;
  int32_t m_bHasRowEvent = 0;
  int32_t m_bRenumbered = 0;
};

}  // namespace qz
