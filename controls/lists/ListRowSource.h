#pragma once
// CListRowSource: the row source of every list control (and so of tables, loopers and
// tree-view tables). It binds to its owner's source (a data file, ":var" or "@:var"
// for a language variable), reads records both ways with the owner's filters (value
// filters and the per-row event), can take its records from the owner's browse
// procedures, positions by a search value (optionally as a prefix filter), and loads
// a whole file into the owner's memory rows (copy mode).
#include <cstdint>
#include <string>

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

class CListRowSource final : public CRowSourceBase {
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
  void SetBatchSize(int32_t rows) override { m_nBatchSize = rows; }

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
  bool HasSearchValue() const;
  const CValue& GetSearchValue() const { return m_vSearch; }

  void TestEmpty();
  int32_t RefreshIfChanged();
  int32_t FileKind();
  int32_t CompareValues(const CValue& a, const CValue& b, const char16_t* item);
  bool GetFilterItem(std::u16string& item);
  bool GetExactFilterValue(std::u16string& item, CValue& value);

  // Copy mode: the file into the owner's memory rows.
  int32_t LoadFile(int32_t copyFlag, CXError* error);

 private:
  bool IsAscending() { return !m_pClient || m_pClient->IsAscending(); }
  int32_t RunProcedure(int32_t event, CXError* error);
  int32_t SearchRead(bool last);
  void InstallPrefixFilter();
  void UndoPrefixFilter();
  // The outcome of a failed following read: the owner hears of the listed codes.
  void HandleReadFailure(int32_t code);
  int32_t AfterRead(const char16_t* file);
  int32_t OpenListContent(const char16_t* name, CXError* error);
  void StopCounting() { m_bCounting = 0; }

  IListRowSourceOwner* m_pOwner = nullptr;
  std::u16string m_sBoundName;
  int32_t m_nValueCount = 1;
  CValue m_vSearch;
  int32_t m_bProcedureMode = 0;
  int32_t m_bClosedInEvent = 0;
  int32_t m_bInEvent = 0;
  int32_t m_bCounting = 0;
  int64_t m_nRowsCounted = 0;
  std::u16string m_sProcItem;
  int32_t m_bAtStart = 1;
  int32_t m_bMayHaveRows = 0;
  std::u16string m_sFilterItem;
  std::u16string m_sFilterFile;
  int32_t m_nFilterPos = -1;
  int64_t m_nRecordCount = -1;
  int32_t m_bCopyMode = 0;
  int32_t m_bHasRowEvent = 0;
};

}  // namespace qz
