#pragma once
// The stand-in host's database context: data files of the stand-ins' database
// (standins/data, SQLite underneath) behind IHostDataContext, with the browsing that
// bound lists, tables and loopers do (key order both ways, first, last, next and
// previous, seek, positions, filters, record numbers), every move an indexed query.
//
// Each file has a record buffer (the values of its current record, written by item
// Write and stored by Add or Modify), a current record (0 = none) and the item it was
// last browsed by. An item has one occurrence (subscript 1) unless the file also has
// the columns "ITEM[2]", "ITEM[3]"... (an array item: occurrence k is the k-th of
// them, read and written through the item "ITEM"). Item value types: integer
// columns read as 64-bit integers (database item type 1), text columns as wide texts
// (item type 29), byte columns as binary (item type 16).
//
// It is also the context the row sources browse with (IHostRecordContext): declaring
// and opening files, reads in both directions that run off an end without failing
// (IsOut tells), skips, seeks of equal keys with their found test, range filters,
// emptiness, reads from a record removed meanwhile (the variant reads; a plain read
// from it fails with 70100), comparisons in the key order, and positions. Its error
// codes: 70034 unknown file, 70021 unknown item, 70100 the current record was
// removed; a test can make the next read fail with any code.
//
// Every call of the context is recorded ("Name(arguments)") for tests. Errors leave a
// text that GetErrorText answers and ReportLastError hands over (as error `kind`).
// One thread at a time.
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/lists/RowSourceHost.h"
#include "foundation/errors/XError.h"
#include "standins/data/StandinDatabase.h"

namespace qz::standin {

class CStandinDataItem;

class CStandinDataContext final : public IHostDataContext, public IHostRecordContext {
 public:
  CStandinDataContext();
  ~CStandinDataContext();
  CStandinDataContext(const CStandinDataContext&) = delete;
  CStandinDataContext& operator=(const CStandinDataContext&) = delete;

  // Opens the database at the path (":memory:" by default); files stored there are
  // known again. Item objects handed out before go stale.
  [[nodiscard]] bool Open(const std::string& path = ":memory:");
  data::CDatabase& Database() { return m_db; }

  // Files and records (names are UTF-16 like the interface's).
  [[nodiscard]] bool CreateFile(const char16_t* file, const std::vector<data::Column>& columns);
  // The buffer of a file: set by item Write, filled by every read.
  [[nodiscard]] bool SetBuffer(const char16_t* file, const std::vector<data::Field>& values);
  std::vector<data::Field> Buffer(const char16_t* file) const;
  int64_t Add(const char16_t* file);      // the buffer as a new record: its number, 0 on failure
  [[nodiscard]] bool Modify(const char16_t* file);  // the buffer over the current record
  [[nodiscard]] bool Delete(const char16_t* file);  // marks the current record deleted
  // Groups a bulk load into one transaction.
  void BeginBulk() { m_db.Begin(); }
  void EndBulk() { m_db.Commit(); }

  // Browsing by an item (null or empty: record-number order); each answers true when
  // a record became current. A failed move leaves no current record.
  bool ReadFirst(const char16_t* file, const char16_t* item);
  bool ReadLast(const char16_t* file, const char16_t* item);
  bool ReadNext(const char16_t* file, const char16_t* item);
  bool ReadPrevious(const char16_t* file, const char16_t* item);
  bool Read(const char16_t* file, int64_t record);  // by record number
  // The `place`-th record (1-based) in the item's order.
  bool ReadAt(const char16_t* file, const char16_t* item, int64_t place);
  int64_t RecordNumber(const char16_t* file) const;  // current record, 0 = none
  // 1-based place of the current record in the order of its last browse; 0 = none.
  int64_t PlaceOfCurrent(const char16_t* file);
  int64_t RecordCount(const char16_t* file);  // records the file's browses go through
  // Bounds filter on an item (inclusive; a null bound is open); ClearFilter drops it.
  [[nodiscard]] bool SetFilter(const char16_t* file, const char16_t* item, const data::Field* low,
                               const data::Field* high);
  void ClearFilter(const char16_t* file);
  // Test control: the query text GetSourceQuery answers for a file (empty: none).
  void SetSourceQuery(const char16_t* file, const char16_t* query);

  // Test controls of the row sources' view: the next read (first, last, next,
  // previous, skip or seek) fails with the code; the kind number of a file (its
  // property 12); the host type number FileDescription gives an item (by default 1
  // for integers, 29 for texts, 16 for bytes).
  void FailNextRead(int32_t code) { m_failCode = code; }
  void SetFileKind(const char16_t* file, int32_t kind);
  void SetItemType(const char16_t* file, const char16_t* item, int32_t type);
  // References taken through AddRef and not yet released.
  int32_t References() const { return m_references; }
  // Saved positions not freed yet.
  size_t PositionCount() const { return m_positions.Size(); }

  // The call record.
  const std::vector<std::string>& Calls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }
  // Recording on (the default) or off (a benchmark measures the context without it).
  void SetRecording(bool on) { m_recording = on; }

  // IHostDataContext
  IHostDataItem* GetItem(const char16_t* source, const char16_t* item) override;
  IHostDataItem* GetItemAlternative(const char16_t* source, const char16_t* item) override;
  bool Seek(const char16_t* source, const char16_t* keyItem, const CValue& value, int32_t options) override;
  bool SavePosition(int32_t* position, const char16_t* source, const char16_t* item, int32_t mode) override;
  bool RestorePosition(int32_t position, int32_t mode) override;
  void FreePosition(int32_t position) override;
  bool GetSourceQuery(const char16_t* source, char16_t** text) override;
  void FreeText(char16_t* text) override;
  void SuspendKey(const char16_t* source, const char16_t* keyItem) override;
  void ResumeKey(const char16_t* source, const char16_t* keyItem) override;
  void ReportLastError(CXError* error, int32_t kind) override;
  void Enter(void* languageContext, int32_t flags) override;
  void Leave() override;
  const char16_t* GetName() override;
  const char16_t* GetErrorText() override;
  // Recorded with the code context's identifier; the contexts served are counted.
  void ShareWithCodeContext(IHostExecution* codeContext) override;
  void DropCodeContext(IHostExecution* codeContext) override;
  // The code contexts shared and not dropped yet, in order.
  const std::vector<IHostExecution*>& ServedCodeContexts() const { return m_served; }

  // IHostRecordContext (SavePosition, RestorePosition, FreePosition and FreeText are
  // shared with IHostDataContext)
  void AddRef() override { ++m_references; }
  void Release() override { --m_references; }
  int32_t LastError(int32_t* code, int32_t kind) override;
  const CXError& ErrorObject() override { return m_errorObject; }
  bool IsOut(int32_t* out, const char16_t* file) override;
  int32_t DeclareSource(IHostCountedObject* description, ISourceDeclaration& declaration) override;
  int32_t OpenFile(const char16_t* file, int32_t mode, int32_t access) override;
  void SetReadAheadHint(const char16_t* file, int32_t count) override;
  int32_t ReadFirst(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t ReadLast(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t ReadNext(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t ReadPrevious(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t ReadNextVariant(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t ReadPreviousVariant(const char16_t* file, const char16_t* item, int32_t options) override;
  int32_t Skip(const char16_t* file, const char16_t* item, int64_t count, int32_t options) override;
  int32_t SeekFirst(const char16_t* file, const char16_t* item, const CValue& value, int32_t options) override;
  int32_t SeekLast(const char16_t* file, const char16_t* item, const CValue& value, int32_t options) override;
  int32_t IsFound(const char16_t* file) override;
  int32_t CopyPosition(int32_t* out, int32_t position) override;
  int32_t IsPositionValid(int32_t position) override;
  int32_t SamePosition(int32_t a, int32_t b) override;
  int32_t RecordCount(int64_t* count, const char16_t* file, int32_t mode) override;
  char16_t* FilterItem(const char16_t* file) override;
  IHostFileDescription* FileDescription(const char16_t* file) override;
  IHostDataItem* ItemAccessor(const char16_t* file, const char16_t* item) override;
  int32_t SetRangeFilter(const char16_t* file, const char16_t* item, const CValue& low, const CValue& high,
                         int32_t flags) override;
  void ResetFilter(const char16_t* file, const char16_t* item) override;
  bool IsEmpty(int32_t* empty, const char16_t* file, const char16_t* item) override;
  bool CompareValues(int32_t* order, const char16_t* file, const char16_t* item, const CValue& a,
                     const CValue& b) override;
  char16_t* CurrentItem(const char16_t* file) override;
  bool FileProperty(const char16_t* file, int32_t property, CValue& value) override;
  void CloseFile(const char16_t* file) override;
  void ReleaseSource(int32_t a, const char16_t* name, int32_t b, int32_t c, int32_t d, int32_t e) override;
  int64_t PositionRecordNumber(int32_t position) override;
  int64_t CurrentRecordNumber(const char16_t* file) override;
  int32_t ReadRecordNumber(const char16_t* file, int64_t number, int32_t options) override;
  int32_t RecordState(const char16_t* file) override;
  int32_t SeekPerMille(const char16_t* file, const char16_t* item, int32_t perMille, int32_t options) override;
  int32_t PerMilleOfCurrent(const char16_t* file, const char16_t* item, int32_t options) override;
  int64_t SkipCounted(const char16_t* file, const char16_t* item, int64_t count, int32_t options) override;
  bool CanSkip(const char16_t* file) override;
  void SetBrowseItem(const char16_t* file, const char16_t* item) override;
  // Counts the whole browse in one query when counting by itself is switched on (off by
  // default: the context then answers that it cannot); nothing remains after it.
  bool CountRecords(const char16_t* file, const char16_t* item, int32_t batch, int64_t* count, int32_t* more) override;
  void SetCountsItself(bool on) { m_countsItself = on; }
  // Writing records through the record context: the buffer added or written over the
  // current record, the current record deleted (70034 unknown file, 70101 no current
  // record, 70102 refused by the database). A test can make the next write fail.
  int32_t AddRecord(const char16_t* file) override;
  int32_t ModifyRecord(const char16_t* file) override;
  int32_t DeleteRecord(const char16_t* file) override;
  void FailNextWrite(int32_t code) { m_failWriteCode = code; }

  // Data sources the language hands over: the records of a file in the order of an
  // item (null or empty: record-number order), with the items given (empty: every item
  // of the file, in its order), known by `name` when one is given. Answers the handle
  // (1, 2, ...), or 0 when the file or an item is unknown. OpenDataSource also takes
  // the name of a file: all its items in record-number order. An unknown handle or
  // name is 70034. Each source is read by one scan of the database.
  int32_t DefineDataSource(const char16_t* file, const char16_t* orderItem,
                           const std::vector<std::u16string>& items = {}, const char16_t* name = nullptr);
  IHostDataSource* OpenDataSource(int32_t handle, const char16_t* name) override;
  // The file a defined data source reads (as it was created); null for an unknown handle.
  char16_t* DataSourceFile(int32_t handle) override;

  // The moves of the row sources' view made so far (reads, skips, seeks, per-mille
  // positionings, reads by number), counted whether the call record is on or not.
  int64_t Moves() const { return m_moves; }
  // Test control: the context cannot tell per-mille places (PerMilleOfCurrent 0).
  void SetPerMilleKnown(bool known) { m_perMilleKnown = known; }

  // The mode bit of RestorePosition that also frees the identifier.
  static constexpr int32_t kRestoreAndFree = 4;

 private:
  friend class CStandinDataItem;
  enum class Place { Unknown, At, BeforeFirst, AfterLast };
  struct FileState {
    int table = -1;
    int64_t record = 0;
    int column = -1;  // browse item, -1 = record number
    Place place = Place::Unknown;
    std::vector<data::Field> buffer;
    data::Browse filter;  // filterColumn -1 = none
    std::u16string query;
    int seekColumn = -1;  // the item of the last seek; -1 = the last read was no seek
    data::Field seekKey;
    int32_t kind = 0;
    std::map<int, int32_t> itemTypes;
    // The scan of the browse since its last first read (CDatabase::StartScan).
    data::CScan scan;
    bool scanForward = true;
    int scanColumn = -1;
    int64_t scanRecord = 0;
    // The item last named and its column.
    std::u16string lastItem;
    int lastColumn = -1;
  };
  struct DataSourceDefinition {
    int table = -1;
    int orderColumn = -1;
    std::vector<int> columns;
    std::u16string name;
  };
  friend class CStandinDataSource;
  struct SavedPosition {
    std::string file;
    int64_t record = 0;
    int column = -1;
  };
  // Saved positions by identifier (1, 2, ...; a freed identifier is given again).
  class CPositionTable {
   public:
    SavedPosition* Find(int32_t id) {
      if (id < 1 || static_cast<size_t>(id) > m_slots.size() || !m_slots[static_cast<size_t>(id) - 1].live)
        return nullptr;
      return &m_slots[static_cast<size_t>(id) - 1].position;
    }
    // -1 when every identifier is taken.
    int32_t Add(SavedPosition position) {
      int32_t id = -1;
      if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
      } else if (m_slots.size() < static_cast<size_t>(INT32_MAX)) {
        m_slots.emplace_back();
        id = static_cast<int32_t>(m_slots.size());
      } else {
        return -1;
      }
      Slot& slot = m_slots[static_cast<size_t>(id) - 1];
      slot.position = std::move(position);
      slot.live = true;
      ++m_live;
      return id;
    }
    void Erase(int32_t id) {
      if (!Find(id)) return;
      m_slots[static_cast<size_t>(id) - 1].live = false;
      m_free.push_back(id);
      --m_live;
    }
    size_t Size() const { return m_live; }
    void Clear() {
      m_slots.clear();
      m_free.clear();
      m_live = 0;
    }

   private:
    struct Slot {
      SavedPosition position;
      bool live = false;
    };
    std::vector<Slot> m_slots;
    std::vector<int32_t> m_free;
    size_t m_live = 0;
  };

  FileState* State(const char16_t* file, bool record = true);
  const FileState* State(const char16_t* file) const;
  int Column(FileState& state, const char16_t* item);
  data::Browse BrowseOf(const FileState& state, int column) const;
  bool MakeCurrent(FileState& state, int64_t record);
  bool Out(FileState& state, Place place);
  bool ScanGoesOn(const FileState& state, bool forward) const;
  bool ScanStep(FileState& state, bool forward);
  bool Move(const char* name, const char16_t* file, const char16_t* item, bool first, bool forward);
  bool Error(std::string text);
  // A failure of the row sources' view: the code, the text and the error object.
  int32_t Fail(int32_t code, std::string text);
  // Starts a call of the row sources' view: clears the last error.
  void Begin();
  // The state of a file for a read (70034 when unknown) and its item's column (70021).
  FileState* ReadState(const char16_t* file, const char16_t* item, int& column);
  int32_t Read(const char* name, const char16_t* file, const char16_t* item, int32_t options, bool first, bool forward,
               bool variant);
  // The writes of the record context's view (how: 0 add, 1 modify, 2 delete).
  int32_t WriteRecord(const char* name, const char16_t* file, int how);
  int32_t SeekEqual(const char* name, const char16_t* file, const char16_t* item, const CValue& value, bool last);
  void Record(const char* name, const char16_t* a = nullptr, const char16_t* b = nullptr, int64_t n = 0);

  data::CDatabase m_db;
  std::vector<DataSourceDefinition> m_dataSources;
  std::map<std::string, FileState> m_states;  // by upper-case UTF-8 name
  std::map<std::pair<std::string, int>, CStandinDataItem*> m_items;
  CPositionTable m_positions;
  uint32_t m_generation = 1;
  int32_t m_entered = 0;
  std::string m_error;
  std::u16string m_errorText;
  std::vector<std::string> m_calls;
  bool m_recording = true;
  // The file last named and its state.
  mutable std::u16string m_cachedName;
  mutable FileState* m_cachedState = nullptr;
  mutable const std::string* m_cachedKey = nullptr;
  int32_t m_references = 0;
  int32_t m_lastCode = 0;
  int32_t m_failCode = 0;
  int64_t m_moves = 0;
  bool m_perMilleKnown = true;
  bool m_countsItself = false;
  int32_t m_failWriteCode = 0;
  CXError m_errorObject;
  const FileState* m_lastState = nullptr;  // the file of the last read
  std::vector<IHostExecution*> m_served;
};

}  // namespace qz::standin
