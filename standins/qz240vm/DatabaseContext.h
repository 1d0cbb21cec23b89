#pragma once
// The database context the stand-in virtual machine hands out through
// nVKEGetJTContext: the stand-ins' database (StandinDatabase.h, an in-memory SQLite
// database) behind IWideDatabaseContext. Each file is a table holding the record bytes
// and one column per item; KEY items are indexed columns.
//
// Files and items come from an analysis file opened with OpenAnalysis(path, password),
// a text file of lines (TAB between fields, '#' starts a comment):
//   PASSWORD <password>                       (optional: OpenAnalysis must give it)
//   FILE     <name>
//   ITEM     <name> <type> <size> [<dimension> [KEY]]
// Types: T text (NUL-terminated within its size), I signed little-endian integer of
// 1, 2, 4 or 8 bytes, B bytes. The record is the items in order without gaps.
//
// Records are numbered from 1. Every file keeps the engine's record of the file (set by
// PutRecord and by every read, read by GetRecord) and a current record. Reads by key
// go through the records in key order (texts ignoring ASCII case, integers by value,
// equal keys by record number); an empty key means record-number order. Deleted and
// crossed records are skipped by key reads; a filter keeps the records whose key lies
// between its bounds. Search values and filter bounds are words: for a text key the
// address of an ANSI text (null = empty), for an integer key the integer itself. A
// search finds the first record whose key starts with (texts) or equals (integers) the
// value; when none does, no record is current.
//
// IsOut answers 1 after a move that left no current record. Views (CreateView) hold
// record numbers of one file, sorted by an item; reads on a view name go through them.
// The status operations answer for the file of the last operation.
//
// Tracing (off by default) records every call as "Name(arguments)" for tests.
// One thread at a time: the LE functions run on their caller's thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "extlang/WideDatabaseContext.h"
#include "standins/data/StandinDatabase.h"

namespace qz::standin {

class StandinDatabaseContext final : public qz::le::IWideDatabaseContext {
 public:
  static constexpr uint32_t kMagic = 0x4A54435Au;  // "ZCTJ"
  uint32_t Magic() const { return m_magic; }

  StandinDatabaseContext() = default;
  StandinDatabaseContext(const StandinDatabaseContext&) = delete;
  StandinDatabaseContext& operator=(const StandinDatabaseContext&) = delete;
  virtual ~StandinDatabaseContext() = default;

  // Test controls.
  void ResetDatabase();
  void SetTrace(bool on) { m_trace = on; }
  std::string TraceText() const;

  using T16 = qz::le::WideText16;
  void Release() override;
  void PutRecord(T16 file, const void* buffer, uint32_t size) override;
  void GetRecord(T16 file, void* buffer, uint32_t size) override;
  void CurrentFile(char16_t* name) override;
  void Notify() override;
  int32_t SetMemo(T16 file, T16 item, intptr_t a, intptr_t b) override;
  int32_t GetMemo(T16 file, T16 item, intptr_t a, intptr_t b) override;
  int32_t IsOut() override;
  int32_t ActivateFilter(T16 file, const void* reserved) override;
  int32_t Add(T16 file, int32_t mode) override;
  int64_t Alias(T16 a, T16 b, T16 c) override;
  int32_t Advance(T16 file, T16 key, int32_t count, int32_t zero, int32_t mode) override;
  int32_t LockFile(T16 file, int32_t mode) override;
  int32_t ChangeKey(T16 file, T16 key, int32_t mode) override;
  int64_t SubstituteName(T16 a, T16 b) override;
  int64_t Assign(T16 a, T16 b) override;
  int32_t CopyRecord(T16 destination, T16 source, const void* reserved1, const void* reserved2,
                     int32_t mode) override;
  int64_t Create(T16 file, int32_t zero) override;
  int64_t CreateIfMissing(T16 file, const void* reserved) override;
  int32_t CreateView(T16 view, T16 file, T16 items, T16 sort, T16 condition, uint8_t a, int16_t b) override;
  int64_t ExternalAlias(T16 a, T16 b, T16 c) override;
  int32_t UnlockFile(T16 file) override;
  int32_t UnlockRecord(T16 file, int32_t record, int32_t zero) override;
  int32_t Last(T16 file, T16 key, int32_t mode) override;
  int32_t DeactivateFilter(T16 file, const void* reserved) override;
  int32_t DestroyView(T16 view) override;
  int32_t Write(T16 file, int32_t record, int32_t zero, int32_t mode) override;
  int32_t ClearView(T16 view) override;
  void IsOutOfFile(int32_t* out, const void* reserved) override;
  void LastError(int32_t* out, int32_t kind) override;
  void AlreadyLocked(int32_t* out) override;
  void Duplicate(int32_t* out) override;
  void IntegrityError(int32_t* out) override;
  int32_t ExecuteView(T16 view, intptr_t b) override;
  int64_t Close(T16 file) override;
  int64_t CloseAnalysis() override;
  void Filter(T16* out, T16 file, T16 key, intptr_t a, uint16_t b, intptr_t c, uint16_t d, T16 condition) override;
  int32_t PositionFile(char16_t* name, int32_t bytes, int32_t position) override;
  void ManageDuplicates(int32_t* inOut, T16 a, T16 b, int32_t on) override;
  void ManageIntegrity(int32_t* inOut, T16 a, T16 b, int32_t kind, int32_t on) override;
  void ManageMemos(int32_t* inOut, T16 a, T16 b, int32_t mode) override;
  void ManageDirectory(int32_t* inOut, int32_t on, T16 directory, const void* reserved) override;
  int64_t ImportText(T16 a, T16 b, T16 c, T16 d, int16_t n, int32_t zero) override;
  int64_t Free(T16 file) override;
  void ListAnalysis(T16* out, T16 a, T16 b) override;
  void ListKeys(T16* out, T16 a, T16 b, T16 c, int32_t n) override;
  void ListFiles(T16* out, T16 a, T16 b, int32_t n) override;
  void ListLinks(T16* out, T16 a, T16 b, T16 c, int32_t n) override;
  void ListDirectory(T16* out, T16 a, T16 b, T16 c, int16_t n) override;
  void ListItems(T16* out, T16 a, T16 b, T16 c, int32_t n) override;
  void ListItemsOfFile(T16* out, T16 file, int32_t n) override;
  int32_t Read(T16 file, int32_t record, int32_t zero, int32_t mode) override;
  int32_t ReadLast(T16 file, T16 key, int32_t mode) override;
  int32_t ReadPrevious(T16 file, T16 key, int32_t mode) override;
  int32_t ReadFirst(T16 file, T16 key, int32_t mode) override;
  int32_t ReadSeek(T16 file, T16 key, intptr_t value, int32_t option, int32_t mode) override;
  int32_t ReadNext(T16 file, T16 key, int32_t mode) override;
  void SetMode(int32_t* inOut, T16 a, int32_t b, int32_t c) override;
  int32_t Modify(T16 file, int32_t zero1, int32_t zero2, int32_t mode) override;
  void RecordCount(int64_t* out, const void* reserved, int32_t one) override;
  void RecordNumber(int64_t* out, const void* reserved) override;
  void SetRecordNumber(int64_t* out, int64_t record) override;
  int64_t Open(T16 file, const void* reserved, int32_t two) override;
  int32_t OpenAnalysis(T16 path, T16 password) override;
  int64_t SetPassword(T16 file, T16 password) override;
  int32_t Position(T16 file, T16 key, int32_t position, int32_t mode) override;
  int32_t Previous(T16 file, T16 key, int32_t mode) override;
  int32_t First(T16 file, T16 key, int32_t mode) override;
  int32_t Cross(T16 file, int32_t zero1, int32_t zero2, int32_t mode) override;
  int32_t Reset(T16 file, T16 items) override;
  int32_t Seek(T16 file, T16 key, intptr_t value, int32_t option, int32_t mode) override;
  int32_t Back(T16 file, T16 key, int32_t count, int32_t zero, int32_t mode) override;
  void GetItem(T16* out, T16 file, int16_t item, int32_t minusOne, const void* reserved) override;
  int64_t Reindex(T16 a, T16 b, T16 c, int16_t n, int32_t zero) override;
  int32_t RestorePosition(int32_t position, int32_t mode) override;
  void SavePosition(int32_t* out, T16 file, const void* reserved) override;
  int64_t SubstituteDirectory(T16 a, T16 b) override;
  int32_t Next(T16 file, T16 key, int32_t mode) override;
  int32_t Delete(T16 file, int32_t zero1, int32_t zero2) override;
  int32_t SortView(T16 view, T16 sort) override;
  void Found(int32_t* out, const void* reserved) override;
  void CheckIndex(int32_t* out, T16 a, T16 b, int32_t zero) override;
  void Version(int32_t* out, T16 file) override;
  int32_t ToItem(T16 file, int16_t item, int32_t minusOne, int32_t zero, T16 value) override;
  int32_t ViewToFile(T16 view) override;
  int64_t DescribeKey(T16 a, T16 b, T16 c, int32_t n) override;
  int64_t DescribeFile(T16 a, T16 b, T16 c) override;
  int64_t DescribeItem(T16 a, T16 b, int16_t n) override;
  void DeletedCount(int64_t* out, const void* reserved) override;
  int32_t Attach() override;

 private:
  struct Item {
    std::string name;  // upper case
    char type = 'B';
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t dimension = 1;
    bool key = false;
  };
  struct FilterBounds {
    bool defined = false;
    bool active = false;
    int item = -1;
    bool hasLow = false;
    bool hasHigh = false;
    data::Field low;
    data::Field high;
  };
  // Where a file's browse stands: on its current record, before the first or after
  // the last record, or not known yet (found from the current record at the next move).
  enum class Place { Unknown, At, BeforeFirst, AfterLast };
  struct File {
    std::string name;  // upper case
    std::vector<Item> items;
    uint32_t size = 0;
    int table = -1;                // the file's table in the database
    std::vector<uint8_t> current;  // the engine's record of the file
    int64_t number = 0;            // current record, 0 = none
    int32_t version = 0;
    FilterBounds filter;
    std::string orderKey;  // item of the last browse (empty: record number)
    Place place = Place::Unknown;
  };
  struct View {
    std::string file;
    int sortItem = -1;
    std::vector<int64_t> order;
    int64_t pos = -1;
    bool posKnown = false;
  };
  enum class Step { First, Last, Next, Previous, Forward, Backward };

  template <typename... A>
  void Trace(const char* name, A... arguments);
  File* FindFile(T16 name);
  File* FindFileOrViewFile(T16 name);
  View* FindView(T16 name);
  void BuildOrder(File& file, int keyItem, std::vector<int64_t>& order);
  int ItemIndex(const File& file, T16 name) const;
  data::Browse BrowseOf(const File& file, int keyItem) const;
  std::vector<data::Field> FieldsOf(const File& file, const std::vector<uint8_t>& record) const;
  bool RecordBytes(const File& file, int64_t number, std::vector<uint8_t>& bytes);
  int32_t Move(T16 file, T16 key, Step step, int64_t count);
  int32_t MoveInView(View& view, Step step, int64_t count);
  int32_t SeekTo(T16 file, T16 key, intptr_t value);
  void MakeCurrent(File& file, int64_t number);
  void MarkOut(File* file);
  void Changed(File& file);
  T16 Answer(std::u16string text);
  void ModeWord(const char* name, int32_t* inOut, int32_t value);

  uint32_t m_magic = kMagic;
  bool m_trace = false;
  std::vector<std::string> m_log;
  data::CDatabase m_db;
  std::map<std::string, File> m_files;
  std::map<std::string, View> m_views;
  std::vector<std::pair<std::string, int64_t>> m_positions;
  std::map<std::string, int32_t> m_modes;
  std::string m_analysisPath;
  std::string m_currentFile;
  std::u16string m_answer;
  // One-entry lookup cache: the last name asked for and its file.
  std::u16string m_cacheName;
  File* m_cacheFile = nullptr;
  int32_t m_out = 1;
  int32_t m_found = 0;
  int32_t m_lastError = 0;
  int32_t m_attached = 0;
};

}  // namespace qz::standin
