#pragma once
// The stand-ins' one database: data files kept as SQLite tables, with the navigation
// that the host database contexts offer (key order both ways, first, last, next and
// previous, seek, positions in key order, bounds filters, record numbers) answered by
// indexed queries.
//
// A data file is a table whose rows are its records. The record number is the rowid
// (1, 2, 3 ... in the order of addition). Every file has two flags per record,
// deleted and crossed: navigation skips both, reads by number refuse deleted records.
// A column marked as key gets an index, so browsing and seeking by it never scans.
//
// Nothing that a caller passes reaches SQL as code: file and column names are kept
// as values in a catalogue and the tables and columns are given generated
// identifiers ("f7", "c2"); every value is bound as a parameter.
//
// Text columns compare case-insensitively for ASCII letters (letters folded to upper
// case, then byte order), the way the host's keys order texts; equal keys are in
// record-number order. A null key is below every other key (first in ascending order),
// and a browse goes through the records with null keys like any other.
//
// Errors: operations that can fail answer false (or 0 for a record number) and leave
// the message in LastError(). One thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qz::standin::data {

// One value of a column.
struct Field {
  enum Kind : uint8_t { kNull, kInteger, kText, kBytes };
  Kind kind = kNull;
  int64_t integer = 0;
  std::string bytes;  // text (any bytes, compared as described above) or raw bytes

  static Field Integer(int64_t value) { return Field{kInteger, value, {}}; }
  static Field Text(std::string value) { return Field{kText, 0, std::move(value)}; }
  static Field Bytes(std::string value) { return Field{kBytes, 0, std::move(value)}; }
};

struct Column {
  std::string name;
  Field::Kind kind = Field::kText;
  bool key = false;  // indexed
};

// What a browse goes through: the order (a column, or the record number when
// `column` is -1), its direction, and the bounds filter on one column (inclusive;
// either bound may be absent).
struct Browse {
  int column = -1;
  bool descending = false;
  int filterColumn = -1;
  bool hasLow = false;
  bool hasHigh = false;
  Field low;
  Field high;
};

class CDatabase;

// A scan: the records of a browse read one after the other in its order, each with
// all its values, through one statement stepped along (the cheap road of a browse
// that goes through a file). It says nothing valid once the database changed; the
// database ends its scans before it closes and before it creates, drops or
// rebuilds a file (which an unfinished statement would block).
class CScan {
 public:
  CScan() = default;
  ~CScan() { End(); }
  CScan(CScan&& other) noexcept { *this = std::move(other); }
  CScan& operator=(CScan&& other) noexcept;
  CScan(const CScan&) = delete;
  CScan& operator=(const CScan&) = delete;

  bool IsActive() const { return m_statement != nullptr; }
  // The change count of the database when the scan started.
  int64_t StartedAt() const { return m_changes; }
  void End();

 private:
  friend class CDatabase;
  CDatabase* m_owner = nullptr;
  sqlite3_stmt* m_statement = nullptr;
  int64_t m_changes = -1;
};

class CDatabase {
 public:
  CDatabase() = default;
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Opens (or creates) the database at the path; ":memory:" keeps it in memory. The
  // files already stored there are known again.
  [[nodiscard]] bool Open(const std::string& path);
  void Close();
  // Exchanges the two databases (a new one can be built aside, then put in place).
  void Swap(CDatabase& other) noexcept;
  bool IsOpen() const { return m_db != nullptr; }
  const std::string& LastError() const { return m_error; }

  // A file: its number (>= 0), or -1 when no file has the name (names compare
  // ignoring ASCII case).
  int FindFile(const std::string& name) const;
  // Creates the file with its columns, replacing any file of the same name; answers
  // its number, or -1 (empty or duplicate column names, a name holding a NUL, no
  // columns).
  int CreateFile(const std::string& name, const std::vector<Column>& columns);
  [[nodiscard]] bool DropFile(int file);
  const std::vector<Column>& Columns(int file) const;
  int FindColumn(int file, const std::string& name) const;  // ignoring ASCII case; -1 when none
  std::vector<std::string> FileNames() const;

  // Records. Add answers the new record number (0 on failure).
  int64_t Add(int file, const std::vector<Field>& values);
  // Replaces record n's values; n may be one past the last record (then it adds).
  // Put clears the record's deleted and crossed flags; Update keeps them.
  [[nodiscard]] bool Put(int file, int64_t record, const std::vector<Field>& values);
  [[nodiscard]] bool Update(int file, int64_t record, const std::vector<Field>& values);
  [[nodiscard]] bool Read(int file, int64_t record, std::vector<Field>& values);
  // One column of one record.
  [[nodiscard]] bool ReadColumn(int file, int64_t record, int column, Field& value);
  [[nodiscard]] bool SetDeleted(int file, int64_t record, bool deleted);
  [[nodiscard]] bool SetCrossed(int file, int64_t record, bool crossed);
  bool IsDeleted(int file, int64_t record);
  // Removes every record; numbering starts again at 1.
  [[nodiscard]] bool Clear(int file);
  // Removes the deleted records and numbers the others again from 1, in order.
  [[nodiscard]] bool Compact(int file);
  int64_t LastRecord(int file);  // highest record number, 0 when empty
  int64_t CountDeleted(int file);
  // Records the browse goes through.
  int64_t Count(int file, const Browse& browse);

  // Navigation. Every answer is a record number, 0 when there is none.
  // The first (skip 0) or a later record of the browse.
  int64_t First(int file, const Browse& browse, int64_t skip = 0);
  // The record `skip` + 1 places after (forward) or before the given record in the
  // browse's order. The given record need not pass the browse's filter: its key
  // places it.
  int64_t Step(int file, const Browse& browse, int64_t from, bool forward, int64_t skip = 0);
  // Whether the record is one the browse goes through.
  bool Passes(int file, const Browse& browse, int64_t record);
  // 1-based place of a record that the browse goes through (0 when it does not).
  int64_t PlaceOf(int file, const Browse& browse, int64_t record);
  // The first record of the browse (in its order) whose column is not below the value
  // (ascending) or not above it (descending).
  int64_t LowerBound(int file, const Browse& browse, const Field& value);
  // The records of the browse in order (for snapshots such as views).
  std::vector<int64_t> Collect(int file, const Browse& browse);

  // Compares two texts the way text columns do (< 0, 0, > 0); `prefix` compares
  // only the first `b.size()` bytes of `a`.
  static int CompareText(const std::string& a, const std::string& b);
  static bool StartsWithText(const std::string& text, const std::string& prefix);

  // Starts a scan of the browse's records in its order (any scan the object held ends
  // first); false on failure.
  [[nodiscard]] bool StartScan(CScan& scan, int file, const Browse& browse);
  // Starts a scan of the records after `from` towards greater keys in the browse's
  // order (the records a step forward goes through); false when it cannot (a null
  // key at `from`, which the plain steps serve).
  [[nodiscard]] bool StartScanAfter(CScan& scan, int file, const Browse& browse, int64_t from);
  // The next record of the scan with its values (the vector and its texts are reused):
  // its number, 0 at the end (the scan then ends).
  int64_t ScanNext(CScan& scan, std::vector<Field>& values);
  // Grows with every change of a record; a scan is good while it has not moved.
  int64_t ChangeCount() const;

  // Transactions group many changes (a bulk load); they nest by count.
  void Begin();
  void Commit();

 private:
  struct FileInfo {
    std::string name;
    int64_t id = 0;  // catalogue number: table "f<id>", columns "c<i>"
    std::vector<Column> columns;
    bool live = false;
  };
  class Statement;

  sqlite3_stmt* Prepare(const std::string& sql);
  bool Exec(const char* sql);
  bool Fail(const char* what);
  const FileInfo* Info(int file) const;
  std::string Table(const FileInfo& info) const;
  // WHERE terms of the browse (deleted and crossed records excluded, the filter),
  // with the values to bind after the ones already counted.
  std::string Conditions(const FileInfo& info, const Browse& browse, std::vector<const Field*>& binds) const;
  std::string OrderTerm(const Browse& browse, bool reversed) const;
  std::string KeyExpression(const Browse& browse) const;
  // The record `skip` places into the browse's records that also meet `term` (whose
  // values are bound by name: ":key", ":record"), in the browse's order or against it;
  // 0 when there are not that many, and then `met` (when given) receives how many
  // records meet the term.
  int64_t NthOf(const FileInfo& info, const Browse& browse, const std::string& term, const Field* key,
                const Field* record, bool reversed, int64_t skip, int64_t* met);
  bool LoadCatalogue();

  friend class CScan;
  void EndScans();

  sqlite3* m_db = nullptr;
  std::set<CScan*> m_scans;
  std::string m_error;
  std::vector<FileInfo> m_files;
  std::map<std::string, sqlite3_stmt*> m_statements;
  int m_transactions = 0;
};

}  // namespace qz::standin::data
