/*
 * Stores numbered records in SQLite tables and walks them in record or key order through filtered
 * browses. Open loads the catalogue into m_files; a file number is an index into that vector, and
 * Info checks it before a table is touched. Calls then build SQL from generated names, take a
 * cached statement from Prepare and bind values to it, with Conditions and OrderTerm supplying the
 * shared filter and order. A scan instead owns its statement and is registered in m_scans, so that
 * Close, Swap and the calls that restructure or empty a table can end it first.
 */
#include "standins/data/StandinDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace qz::standin::data {
namespace {

// SqlType spells the same name out, and table definitions on disk carry it. The two must stay
// equal, and a database already written needs this name registered before its text columns can be
// compared.
constexpr const char* kTextCollation = "QZTEXT";

// Folds single bytes to upper case: 'a' (97) becomes 'A' (65). Bytes from 128 up pass unchanged,
// so accented letters in UTF-8 keep their case. Because the fold goes upwards, '_' (95) sorts
// after the ASCII letters, not between the two cases.
unsigned char FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Orders by the first folded byte that differs, then by length: "AB" against "abc" ties over two
// bytes, and the shorter one comes first, giving -1. Indexes on text columns are stored in this
// order, so a change here would leave those of existing databases wrongly sorted until rebuilt.
int CompareFolded(const void* a, size_t aLength, const void* b, size_t bLength) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  const size_t n = std::min(aLength, bLength);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char p = FoldAscii(x[i]);
    const unsigned char q = FoldAscii(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return aLength == bLength ? 0 : aLength < bLength ? -1 : 1;
}

// SQLite hands over byte lengths and strings that need not end in a NUL, so the comparison goes by
// length alone. CompareText uses the same function, which keeps comparisons made in C++ in step
// with the order SQL returns.
int CollateText(void* /*unused*/, int aLength, const void* a, int bLength, const void* b) {
  return CompareFolded(a, static_cast<size_t>(aLength), b, static_cast<size_t>(bLength));
}

// ASCII case does not count: "Price" and "PRICE" name the same file or column.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareFolded(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The collation is part of the column's definition, so comparisons, ORDER BY and indexes on a text
// column use it without naming it in each query.
const char* SqlType(Field::Kind kind) {
  switch (kind) {
    case Field::kInteger: return "INTEGER";
    case Field::kText: return "TEXT COLLATE QZTEXT";
    default: return "BLOB";
  }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the field may change or go away once this
// returns. Scans depend on that, as their statements outlive the browse they were bound from. An
// empty string is bound as an empty value, not as null, because data() is not a null pointer.
void BindField(sqlite3_stmt* statement, int index, const Field& field) {
  switch (field.kind) {
    case Field::kInteger: sqlite3_bind_int64(statement, index, field.integer); break;
    case Field::kText:
      sqlite3_bind_text64(statement, index, field.bytes.data(), field.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    case Field::kBytes:
      sqlite3_bind_blob64(statement, index, field.bytes.data(), field.bytes.size(), SQLITE_TRANSIENT);
      break;
    default: sqlite3_bind_null(statement, index); break;
  }
}

// The text or blob pointer is fetched before its size, since fetching may convert the value. It
// lasts only until the statement moves on or is reset, hence the copy. An empty blob comes back as
// a null pointer with size 0, which the "" stands in for.
Field ColumnField(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: return Field::Integer(sqlite3_column_int64(statement, index));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      return Field::Text(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, index))));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
      return Field::Bytes(std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, index))));
    }
    // The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
    case SQLITE_FLOAT: return Field::Integer(static_cast<int64_t>(sqlite3_column_double(statement, index)));
    default: return Field{};
  }
}

// Columns are known by position, from c0 up, so the order of a file's column list must match the
// one its table was created with.
std::string ColumnName(int column) { return "c" + std::to_string(column); }

}  // namespace

// A prepared statement borrowed from the cache, reset and unbound when done.
class CDatabase::Statement {
 public:
  // The cache keeps ownership, so the destructor does not finalize. Two wrappers for the same SQL
  // text would share one sqlite3_stmt, and the first to go would reset the other; a method must
  // therefore not call another that prepares the same text while its own wrapper is in use.
  explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
  ~Statement() {
    if (m_statement) {
      // A reader left standing on a row would keep its read open and make a later DROP TABLE fail
      // as locked. The reset does not drop bound values, so they are cleared separately, and the
      // next user starts with nulls.
      sqlite3_reset(m_statement);
      sqlite3_clear_bindings(m_statement);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return m_statement != nullptr; }
  sqlite3_stmt* get() const { return m_statement; }
  // SQLite numbers parameters from 1, so fields[0] goes to ?1, matching the numbers Conditions
  // writes into the SQL.
  void Bind(const std::vector<const Field*>& fields, int first = 1) {
    for (size_t i = 0; i < fields.size(); ++i) BindField(m_statement, first + static_cast<int>(i), *fields[i]);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(m_statement); }
  int64_t Integer(int column) { return sqlite3_column_int64(m_statement, column); }

 private:
  sqlite3_stmt* m_statement;
};

// m_scans holds the addresses of live scans, so moving one must replace the old address with the
// new. Without that the database would later end a scan object that no longer holds the statement,
// or no longer exists. Whatever this scan was running is ended first.
CScan& CScan::operator=(CScan&& other) noexcept {
  if (this != &other) {
    End();
    if (other.m_statement) {
      other.m_owner->m_scans.erase(&other);
      m_owner = other.m_owner;
      m_owner->m_scans.insert(this);
    }
    m_statement = other.m_statement;
    m_changes = other.m_changes;
    other.m_statement = nullptr;
    other.m_changes = -1;
    other.m_owner = nullptr;
  }
  return *this;
}

// Safe to repeat: with no statement it only resets the fields. The owner is needed to leave
// m_scans, so it is cleared last.
void CScan::End() {
  if (m_statement) {
    sqlite3_finalize(m_statement);
    m_owner->m_scans.erase(this);
  }
  m_statement = nullptr;
  m_changes = -1;
  m_owner = nullptr;
}

// Each End takes its scan out of m_scans, which is what makes the loop finish. The first element
// is fetched anew each time because the erase invalidates an iterator to it.
void CDatabase::EndScans() {
  while (!m_scans.empty()) (*m_scans.begin())->End();
}

// A running total for the connection, not for one file: a write to another table raises it as
// well. -1 stands for no open database and cannot be mistaken for a real total.
int64_t CDatabase::ChangeCount() const { return m_db ? static_cast<int64_t>(sqlite3_total_changes64(m_db)) : -1; }

// Starts a walk of the whole browse, with the record number in column 0 and the file's columns
// after it, the layout ScanNext expects. An earlier walk of this scan is ended even if the new one
// cannot start.
bool CDatabase::StartScan(CScan& scan, int file, const Browse& browse) {
  scan.End();
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  std::vector<const Field*> binds;
  std::string sql = "SELECT rowid";
  for (size_t i = 0; i < info->columns.size(); ++i) sql += ", " + ColumnName(static_cast<int>(i));
  sql += " FROM " + Table(*info) + Conditions(*info, browse, binds) + OrderTerm(browse, false);
  // A statement of its own: the cached ones serve one call at a time.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return Fail("prepare");
  }
  // The pointers in binds lead into browse, so this must happen before the call returns;
  // afterwards the statement has its own copies.
  for (size_t i = 0; i < binds.size(); ++i) BindField(statement, static_cast<int>(i) + 1, *binds[i]);
  scan.m_statement = statement;
  // The total at the start of the walk, against which a later ChangeCount can be compared.
  scan.m_changes = ChangeCount();
  scan.m_owner = this;
  m_scans.insert(&scan);
  return true;
}

// Starts a walk just behind the record from. Only ascending order is served, and in key order the
// record must exist and have a key that is not null. The false returned for other cases leaves the
// scan ended; Step does handle them, one record at a time.
bool CDatabase::StartScanAfter(CScan& scan, int file, const Browse& browse, int64_t from) {
  scan.End();
  const FileInfo* info = Info(file);
  if (!info || browse.descending) return false;
  Field key;
  if (browse.column >= 0 && (!ReadColumn(file, from, browse.column, key) || key.kind == Field::kNull)) return false;
  std::vector<const Field*> binds;
  std::string term;
  if (browse.column < 0) {
    term = "rowid > :record";
  } else {
    const std::string column = ColumnName(browse.column);
    // The first part gives the index a range to start from; the second skips equal keys up to and
    // including the given record. With key 5 in records 2 and 7 and key 9 in record 1, a walk
    // after record 2 gives 7, then 1.
    term = column + " >= :key AND (" + column + " > :key OR rowid > :record)";
  }
  std::string sql = "SELECT rowid";
  for (size_t i = 0; i < info->columns.size(); ++i) sql += ", " + ColumnName(static_cast<int>(i));
  sql += " FROM " + Table(*info) + Conditions(*info, browse, binds) + " AND " + term + OrderTerm(browse, false);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return Fail("prepare");
  }
  for (size_t i = 0; i < binds.size(); ++i) BindField(statement, static_cast<int>(i) + 1, *binds[i]);
  // Named parameters take the numbers after the ?N ones of Conditions, so they are looked up by
  // name. In record order the text has no :key and the lookup gives 0.
  const int keyAt = sqlite3_bind_parameter_index(statement, ":key");
  if (keyAt > 0) BindField(statement, keyAt, key);
  sqlite3_bind_int64(statement, sqlite3_bind_parameter_index(statement, ":record"), from);
  scan.m_statement = statement;
  scan.m_changes = ChangeCount();
  scan.m_owner = this;
  m_scans.insert(&scan);
  return true;
}

// Returns the record number of the next row, or 0 once there is none; records count from 1, so 0
// is free for that. Any step result other than a row ends the scan. The caller's fields are
// overwritten in place, which lets their string buffers be reused from row to row, so each case
// must set all three members.
int64_t CDatabase::ScanNext(CScan& scan, std::vector<Field>& values) {
  if (!scan.m_statement) return 0;
  if (sqlite3_step(scan.m_statement) != SQLITE_ROW) {
    scan.End();
    return 0;
  }
  // Column 0 is the record number, so the file's values are one fewer and start at column 1.
  const int count = sqlite3_column_count(scan.m_statement) - 1;
  values.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Field& field = values[static_cast<size_t>(i)];
    const int column = i + 1;
    switch (sqlite3_column_type(scan.m_statement, column)) {
      case SQLITE_INTEGER:
        field.kind = Field::kInteger;
        field.integer = sqlite3_column_int64(scan.m_statement, column);
        field.bytes.clear();
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const bool text = sqlite3_column_type(scan.m_statement, column) == SQLITE_TEXT;
        const void* bytes = text ? static_cast<const void*>(sqlite3_column_text(scan.m_statement, column))
                                 : sqlite3_column_blob(scan.m_statement, column);
        const auto size = static_cast<size_t>(sqlite3_column_bytes(scan.m_statement, column));
        field.kind = text ? Field::kText : Field::kBytes;
        field.integer = 0;
        field.bytes.assign(bytes ? static_cast<const char*>(bytes) : "", bytes ? size : 0);
        break;
      }
      case SQLITE_FLOAT:
        field.kind = Field::kInteger;
        field.integer = static_cast<int64_t>(sqlite3_column_double(scan.m_statement, column));
        field.bytes.clear();
        break;
      default: field = Field{};
    }
  }
  return sqlite3_column_int64(scan.m_statement, 0);
}

CDatabase::~CDatabase() { Close(); }

// Adds SQLite's text for the connection's latest failure, so it has to run before another SQLite
// call replaces that text. The constant false lets callers return the call directly.
bool CDatabase::Fail(const char* what) {
  m_error = what;
  if (m_db) {
    m_error += ": ";
    m_error += sqlite3_errmsg(m_db);
  }
  return false;
}

// Runs several statements separated by semicolons and stops at the first that fails; those before
// it stay done unless a transaction around them is rolled back. SQLite allocates the message, so
// sqlite3_free releases it.
bool CDatabase::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  m_error = message ? message : "SQL failure";
  sqlite3_free(message);
  return false;
}

// SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so one database object must not be
// used by two threads at once. A failed open can still yield a handle, from which Fail reads its
// message before Close releases it.
bool CDatabase::Open(const std::string& path) {
  Close();
  if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    Fail("open");
    Close();
    return false;
  }
  // The checks here compare only with SQLITE_OK, SQLITE_ROW and SQLITE_DONE, which extended codes
  // leave as they are.
  sqlite3_extended_result_codes(m_db, 1);
  // The collation is registered before any file's table is used, since SQLite rejects statements
  // that need an unknown one. With the journal in memory ROLLBACK still works, which CreateFile
  // and Compact rely on, but a process that dies in the middle of a write can leave the database
  // file damaged.
  if (sqlite3_create_collation_v2(m_db, kTextCollation, SQLITE_UTF8, nullptr, CollateText, nullptr) != SQLITE_OK ||
      !Exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"
            "CREATE TABLE IF NOT EXISTS qz_files(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS qz_columns(file INTEGER NOT NULL, position INTEGER NOT NULL,"
            " name TEXT NOT NULL, kind INTEGER NOT NULL, indexed INTEGER NOT NULL,"
            " PRIMARY KEY(file, position));") ||
      !LoadCatalogue()) {
    std::string error = m_error;
    Close();
    m_error = error;
    return false;
  }
  return true;
}

// Statements go before the connection, because sqlite3_close refuses to close one that still has
// any. A transaction still open is rolled back by the close. m_error is left alone so that the
// reason for a failure can still be read.
void CDatabase::Close() {
  EndScans();
  for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
  m_statements.clear();
  m_files.clear();
  m_transactions = 0;
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// A scan points to its database object, not to the connection, so it would end up with the wrong
// owner after the exchange. Cached statements belong to a connection and therefore move with it.
void CDatabase::Swap(CDatabase& other) noexcept {
  EndScans();
  other.EndScans();
  std::swap(m_db, other.m_db);
  std::swap(m_error, other.m_error);
  std::swap(m_files, other.m_files);
  std::swap(m_statements, other.m_statements);
  std::swap(m_transactions, other.m_transactions);
}

// Rebuilds m_files in id order without gaps, so file numbers hold only while the database stays
// open. With ids 1, 2 and 3 at indexes 0, 1 and 2, dropping the second and reopening moves id 3
// from index 2 to index 1.
bool CDatabase::LoadCatalogue() {
  m_files.clear();
  {
    Statement files(Prepare("SELECT id, name FROM qz_files ORDER BY id"));
    if (!files) return false;
    while (files.Step() == SQLITE_ROW) {
      FileInfo info;
      info.id = files.Integer(0);
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(files.get(), 1));
      info.name = name ? name : "";
      info.live = true;
      m_files.push_back(std::move(info));
    }
  }
  for (FileInfo& info : m_files) {
    Statement columns(Prepare("SELECT name, kind, indexed FROM qz_columns WHERE file = ?1 ORDER BY position"));
    if (!columns) return false;
    sqlite3_bind_int64(columns.get(), 1, info.id);
    while (columns.Step() == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
      const int64_t kind = columns.Integer(1);
      // The catalogue stores the numeric values of Field::Kind, so renumbering that enum would
      // change the meaning of existing databases. The range is checked before the cast.
      if (kind < Field::kInteger || kind > Field::kBytes) return Fail("catalogue");
      info.columns.push_back(Column{name ? name : "", static_cast<Field::Kind>(kind), columns.Integer(2) != 0});
    }
  }
  return true;
}

// The SQL text is the cache key, so values belong in parameters: written into the text, each would
// add another statement that stays until Close or DropFile. Callers borrow the result and must not
// finalize it.
sqlite3_stmt* CDatabase::Prepare(const std::string& sql) {
  if (!m_db) {
    m_error = "database not open";
    return nullptr;
  }
  auto it = m_statements.find(sql);
  if (it != m_statements.end()) return it->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    Fail("prepare");
    return nullptr;
  }
  m_statements.emplace(sql, statement);
  return statement;
}

// The pointer leads into m_files and is void once that vector grows or is reloaded, so it should
// not be kept past the current call.
const CDatabase::FileInfo* CDatabase::Info(int file) const {
  if (file < 0 || static_cast<size_t>(file) >= m_files.size() || !m_files[static_cast<size_t>(file)].live) {
    return nullptr;
  }
  return &m_files[static_cast<size_t>(file)];
}

// Built from the catalogue id, not the file number: the id survives a reopen, the number may not.
std::string CDatabase::Table(const FileInfo& info) const { return "f" + std::to_string(info.id); }

int CDatabase::FindFile(const std::string& name) const {
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_files[i].live && SameName(m_files[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> CDatabase::FileNames() const {
  std::vector<std::string> names;
  for (const FileInfo& info : m_files) {
    if (info.live) names.push_back(info.name);
  }
  return names;
}

// An unknown file gives an empty list. The reference leads into m_files, so it must not be held
// across CreateFile, Open, Close or Swap.
const std::vector<Column>& CDatabase::Columns(int file) const {
  static const std::vector<Column> kNone;
  const FileInfo* info = Info(file);
  return info ? info->columns : kNone;
}

int CDatabase::FindColumn(int file, const std::string& name) const {
  const FileInfo* info = Info(file);
  if (!info) return -1;
  for (size_t i = 0; i < info->columns.size(); ++i) {
    if (SameName(info->columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Creates a file, replacing one of the same name, and returns its file number or -1. The catalogue
// rows, table and indexes are written in one transaction, and m_files learns of the file only
// after that.
int CDatabase::CreateFile(const std::string& name, const std::vector<Column>& columns) {
  EndScans();
  if (!m_db) return Fail("database not open"), -1;
  if (name.empty() || columns.empty()) return m_error = "a file needs a name and columns", -1;
  // The catalogue keeps names as SQL texts, which end at a NUL: such a name would come
  // back shorter after a reopen, so it is refused here.
  if (name.find('\0') != std::string::npos) return m_error = "a file name holds a NUL", -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name.empty() || columns[i].kind == Field::kNull) return m_error = "bad column", -1;
    if (columns[i].name.find('\0') != std::string::npos) return m_error = "a column name holds a NUL", -1;
    for (size_t j = 0; j < i; ++j) {
      // Without regard to case, because FindColumn looks names up that way and would not reach the
      // second of two such columns.
      if (SameName(columns[i].name, columns[j].name)) return m_error = "duplicate column " + columns[i].name, -1;
    }
  }
  const int existing = FindFile(name);
  if (existing >= 0 && !DropFile(existing)) return -1;

  Begin();
  FileInfo info;
  info.name = name;
  info.columns = columns;
  info.live = true;
  bool ok = false;
  {
    Statement add(Prepare("INSERT INTO qz_files(name) VALUES(?1)"));
    if (add) {
      sqlite3_bind_text(add.get(), 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      ok = add.Step() == SQLITE_DONE;
      // Read at once, since the inserts into qz_columns that follow change the last row id. It
      // names the table and links the column rows to the file.
      info.id = sqlite3_last_insert_rowid(m_db);
    }
  }
  for (size_t i = 0; ok && i < columns.size(); ++i) {
    Statement column(Prepare("INSERT INTO qz_columns VALUES(?1, ?2, ?3, ?4, ?5)"));
    if (!column) {
      ok = false;
      break;
    }
    sqlite3_bind_int64(column.get(), 1, info.id);
    sqlite3_bind_int64(column.get(), 2, static_cast<int64_t>(i));
    sqlite3_bind_text(column.get(), 3, columns[i].name.c_str(), static_cast<int>(columns[i].name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(column.get(), 4, columns[i].kind);
    sqlite3_bind_int(column.get(), 5, columns[i].key ? 1 : 0);
    ok = column.Step() == SQLITE_DONE;
  }
  // Generated identifiers only: the names given stay in the catalogue as values.
  const std::string table = Table(info);
  // For id 4 with an integer and a text key this gives CREATE TABLE f4(c0 INTEGER, c1 TEXT COLLATE
  // QZTEXT, ...) and CREATE INDEX f4_c1 ON f4(c1). No column is an INTEGER PRIMARY KEY, so the
  // hidden rowid serves as the record number. SQLite ends index entries with the rowid, so the
  // index also fits the order by key, then record.
  std::string sql = "CREATE TABLE " + table + "(";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += ColumnName(static_cast<int>(i)) + " " + SqlType(columns[i].kind) + ", ";
  }
  sql += "qz_deleted INTEGER NOT NULL DEFAULT 0, qz_crossed INTEGER NOT NULL DEFAULT 0);";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].key) continue;
    const std::string column = ColumnName(static_cast<int>(i));
    sql += "CREATE INDEX " + table + "_" + column + " ON " + table + "(" + column + ");";
  }
  ok = ok && Exec(sql.c_str());
  if (!ok) {
    // ROLLBACK ends the whole transaction, including one a caller began outside, so the depth goes
    // to 0 and the caller's own Commit then does nothing.
    Exec("ROLLBACK");
    m_transactions = 0;
    return -1;
  }
  Commit();
  m_files.push_back(std::move(info));
  return static_cast<int>(m_files.size() - 1);
}

bool CDatabase::DropFile(int file) {
  // An unfinished reader would make DROP TABLE fail as locked.
  EndScans();
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  const std::string sql = "DROP TABLE IF EXISTS " + Table(*info) + ";";
  {
    Statement files(Prepare("DELETE FROM qz_files WHERE id = ?1"));
    Statement columns(Prepare("DELETE FROM qz_columns WHERE file = ?1"));
    if (!files || !columns) return false;
    sqlite3_bind_int64(files.get(), 1, info->id);
    sqlite3_bind_int64(columns.get(), 1, info->id);
    if (files.Step() != SQLITE_DONE || columns.Step() != SQLITE_DONE) return Fail("drop");
  }
  // Statements of the dropped table would fail from now on: forget them.
  const std::string table = Table(*info);
  for (auto it = m_statements.begin(); it != m_statements.end();) {
    // The blank in front and the blank or parenthesis behind keep a drop of f1 from also matching
    // f12.
    if (it->first.find(" " + table + " ") != std::string::npos || it->first.find(" " + table + "(") != std::string::npos) {
      sqlite3_finalize(it->second);
      it = m_statements.erase(it);
    } else {
      ++it;
    }
  }
  if (!Exec(sql.c_str())) return false;
  // The entry stays as a dead slot, so the numbers of the files after it do not shift.
  m_files[static_cast<size_t>(file)].live = false;
  return true;
}

// ---------------------------------------------------------------------------
// Records

int64_t CDatabase::Add(int file, const std::vector<Field>& values) {
  const int64_t next = LastRecord(file) + 1;
  return next > 0 && Put(file, next, values) ? next : 0;
}

bool CDatabase::Put(int file, int64_t record, const std::vector<Field>& values) {
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  if (values.size() != info->columns.size()) return m_error = "wrong number of values", false;
  const int64_t last = LastRecord(file);
  // Writing is allowed over an existing record or directly behind the last, so numbers stay
  // without gaps: with 5 records, 1 to 6 are accepted.
  if (record < 1 || record > last + 1) return m_error = "no such record", false;
  // REPLACE keeps the record number; a replaced record is neither deleted nor crossed.
  std::string sql = "INSERT OR REPLACE INTO " + Table(*info) + " (rowid";
  std::string marks = "?1";
  for (size_t i = 0; i < values.size(); ++i) {
    sql += ", " + ColumnName(static_cast<int>(i));
    // ?1 is the record number, so the value at index 0 is ?2; the binding below uses the same
    // shift.
    marks += ", ?" + std::to_string(i + 2);
  }
  sql += ") VALUES(" + marks + ")";
  Statement put(Prepare(sql));
  if (!put) return false;
  sqlite3_bind_int64(put.get(), 1, record);
  for (size_t i = 0; i < values.size(); ++i) BindField(put.get(), static_cast<int>(i) + 2, values[i]);
  return put.Step() == SQLITE_DONE || Fail("write");
}

bool CDatabase::Update(int file, int64_t record, const std::vector<Field>& values) {
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  if (values.size() != info->columns.size()) return m_error = "wrong number of values", false;
  std::string sql = "UPDATE " + Table(*info) + " SET ";
  for (size_t i = 0; i < values.size(); ++i) {
    sql += (i ? ", " : "") + ColumnName(static_cast<int>(i)) + " = ?" + std::to_string(i + 2);
  }
  sql += " WHERE rowid = ?1";
  Statement update(Prepare(sql));
  if (!update) return false;
  sqlite3_bind_int64(update.get(), 1, record);
  for (size_t i = 0; i < values.size(); ++i) BindField(update.get(), static_cast<int>(i) + 2, values[i]);
  // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count tells whether the
  // record exists. Marked records are matched too, and their marks stay as they are.
  return (update.Step() == SQLITE_DONE && sqlite3_changes(m_db) == 1) || (m_error = "no such record", false);
}

// Records marked deleted are refused, crossed ones are not, unlike in a browse, where Conditions
// leaves out both.
bool CDatabase::Read(int file, int64_t record, std::vector<Field>& values) {
  values.clear();
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  std::string sql = "SELECT ";
  for (size_t i = 0; i < info->columns.size(); ++i) sql += (i ? ", " : "") + ColumnName(static_cast<int>(i));
  sql += " FROM " + Table(*info) + " WHERE rowid = ?1 AND qz_deleted = 0";
  Statement read(Prepare(sql));
  if (!read) return false;
  sqlite3_bind_int64(read.get(), 1, record);
  if (read.Step() != SQLITE_ROW) return m_error = "no such record", false;
  for (size_t i = 0; i < info->columns.size(); ++i) values.push_back(ColumnField(read.get(), static_cast<int>(i)));
  return true;
}

// Takes no notice of the marks, so Step can go on from a record that was deleted or crossed after
// it was reached.
bool CDatabase::ReadColumn(int file, int64_t record, int column, Field& value) {
  value = Field{};
  const FileInfo* info = Info(file);
  if (!info || column < 0 || static_cast<size_t>(column) >= info->columns.size()) return m_error = "no such item", false;
  Statement read(Prepare("SELECT " + ColumnName(column) + " FROM " + Table(*info) + " WHERE rowid = ?1"));
  if (!read) return false;
  sqlite3_bind_int64(read.get(), 1, record);
  if (read.Step() != SQLITE_ROW) return m_error = "no such record", false;
  value = ColumnField(read.get(), 0);
  return true;
}

// Only sets a mark: the row keeps its number and values, and passing false brings it back. Compact
// is what removes marked rows.
bool CDatabase::SetDeleted(int file, int64_t record, bool deleted) {
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  Statement set(Prepare("UPDATE " + Table(*info) + " SET qz_deleted = ?2 WHERE rowid = ?1"));
  if (!set) return false;
  sqlite3_bind_int64(set.get(), 1, record);
  sqlite3_bind_int(set.get(), 2, deleted ? 1 : 0);
  return (set.Step() == SQLITE_DONE && sqlite3_changes(m_db) == 1) || (m_error = "no such record", false);
}

bool CDatabase::SetCrossed(int file, int64_t record, bool crossed) {
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  Statement set(Prepare("UPDATE " + Table(*info) + " SET qz_crossed = ?2 WHERE rowid = ?1"));
  if (!set) return false;
  sqlite3_bind_int64(set.get(), 1, record);
  sqlite3_bind_int(set.get(), 2, crossed ? 1 : 0);
  return (set.Step() == SQLITE_DONE && sqlite3_changes(m_db) == 1) || (m_error = "no such record", false);
}

bool CDatabase::IsDeleted(int file, int64_t record) {
  const FileInfo* info = Info(file);
  if (!info) return false;
  Statement read(Prepare("SELECT qz_deleted FROM " + Table(*info) + " WHERE rowid = ?1"));
  if (!read) return false;
  sqlite3_bind_int64(read.get(), 1, record);
  return read.Step() == SQLITE_ROW && read.Integer(0) != 0;
}

// Removes the rows themselves, marked or not, so numbering starts again at 1.
bool CDatabase::Clear(int file) {
  EndScans();
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  Statement clear(Prepare("DELETE FROM " + Table(*info)));
  return (clear && clear.Step() == SQLITE_DONE) || Fail("clear");
}

// Drops the marked records and closes the gaps: of records 1 to 4 with 2 deleted, 1, 3 and 4
// become 1, 2 and 3. Record numbers held by callers are out of date afterwards. The crossed mark
// is carried over, while qz_deleted takes its default of 0.
bool CDatabase::Compact(int file) {
  EndScans();
  const FileInfo* info = Info(file);
  if (!info) return m_error = "no such file", false;
  const std::string table = Table(*info);
  std::string columns;
  for (size_t i = 0; i < info->columns.size(); ++i) columns += ", " + ColumnName(static_cast<int>(i));
  const std::string sql = "DROP TABLE IF EXISTS temp.qz_compact;"
                          "CREATE TEMP TABLE qz_compact AS SELECT rowid AS qz_record" + columns +
                          ", qz_crossed FROM " + table + " WHERE qz_deleted = 0;"
                          "DELETE FROM " + table + ";"
                          "INSERT INTO " + table + "(rowid" + columns + ", qz_crossed) SELECT row_number() OVER "
                          "(ORDER BY qz_record)" + columns + ", qz_crossed FROM temp.qz_compact ORDER BY qz_record;"
                          "DROP TABLE temp.qz_compact;";
  Begin();
  if (!Exec(sql.c_str())) {
    Exec("ROLLBACK");
    m_transactions = 0;
    return false;
  }
  Commit();
  return true;
}

// Includes deleted and crossed records. max of an empty table is null, which reads as 0; -1 means
// an unknown file or a failed query.
int64_t CDatabase::LastRecord(int file) {
  const FileInfo* info = Info(file);
  if (!info) return -1;
  Statement last(Prepare("SELECT max(rowid) FROM " + Table(*info)));
  return last && last.Step() == SQLITE_ROW ? last.Integer(0) : -1;
}

int64_t CDatabase::CountDeleted(int file) {
  const FileInfo* info = Info(file);
  if (!info) return 0;
  Statement count(Prepare("SELECT count(*) FROM " + Table(*info) + " WHERE qz_deleted <> 0"));
  return count && count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
}

// ---------------------------------------------------------------------------
// Navigation

std::string CDatabase::KeyExpression(const Browse& browse) const {
  return browse.column < 0 ? std::string("rowid") : ColumnName(browse.column);
}

// The direction flips when exactly one of descending and reversed is set. The rowid follows the
// same direction, so equal keys have a fixed order and the reversed walk is its exact mirror. A
// descending browse on column 2 gives ORDER BY c2 DESC, rowid DESC.
std::string CDatabase::OrderTerm(const Browse& browse, bool reversed) const {
  const char* direction = browse.descending != reversed ? " DESC" : "";
  if (browse.column < 0) return " ORDER BY rowid" + std::string(direction);
  return " ORDER BY " + ColumnName(browse.column) + direction + ", rowid" + direction;
}

// Appends pointers into browse, which must outlive the binding, and numbers parameters by the size
// of binds. Bounds 10 and 20 on column 3 give c3 >= ?1 AND (c3 <= ?2 OR c3 IS NULL). A comparison
// with null is not true, so with a low bound set the null keys drop out despite the second part.
std::string CDatabase::Conditions(const FileInfo& info, const Browse& browse,
                                  std::vector<const Field*>& binds) const {
  std::string sql = " WHERE qz_deleted = 0 AND qz_crossed = 0";
  if (browse.filterColumn >= 0 && static_cast<size_t>(browse.filterColumn) < info.columns.size()) {
    const std::string column = ColumnName(browse.filterColumn);
    // Null is below every value: a null low bound is no bound, a null high bound keeps
    // the null keys only, and any high bound keeps them.
    if (browse.hasLow && browse.low.kind != Field::kNull) {
      binds.push_back(&browse.low);
      sql += " AND " + column + " >= ?" + std::to_string(binds.size());
    }
    if (browse.hasHigh && browse.high.kind == Field::kNull) {
      sql += " AND " + column + " IS NULL";
    } else if (browse.hasHigh) {
      binds.push_back(&browse.high);
      sql += " AND (" + column + " <= ?" + std::to_string(binds.size()) + " OR " + column + " IS NULL)";
    }
  }
  return sql;
}

int64_t CDatabase::Count(int file, const Browse& browse) {
  const FileInfo* info = Info(file);
  if (!info) return 0;
  std::vector<const Field*> binds;
  Statement count(Prepare("SELECT count(*) FROM " + Table(*info) + Conditions(*info, browse, binds)));
  if (!count) return 0;
  count.Bind(binds);
  return count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
}

// Returns the record that lies skip places behind the start of the browse, or 0 if the browse is
// shorter.
int64_t CDatabase::First(int file, const Browse& browse, int64_t skip) {
  const FileInfo* info = Info(file);
  if (!info || skip < 0) return 0;
  std::vector<const Field*> binds;
  // The conditions first: they number the parameters before the offset's.
  std::string sql = "SELECT rowid FROM " + Table(*info) + Conditions(*info, browse, binds);
  sql += OrderTerm(browse, false) + " LIMIT 1 OFFSET ?" + std::to_string(binds.size() + 1);
  Statement first(Prepare(sql));
  if (!first) return 0;
  first.Bind(binds);
  sqlite3_bind_int64(first.get(), static_cast<int>(binds.size()) + 1, skip);
  return first.Step() == SQLITE_ROW ? first.Integer(0) : 0;
}

// Finds the record skip places into the part of the browse that term selects, or returns 0. If
// that part is too short and met is given, it receives the part's size, so the caller can take it
// off skip and go on in the next part.
int64_t CDatabase::NthOf(const FileInfo& info, const Browse& browse, const std::string& term, const Field* key,
                         const Field* record, bool reversed, int64_t skip, int64_t* met) {
  std::vector<const Field*> binds;
  // The filter's values are numbered first; the term's are bound by name after them.
  const std::string where = Conditions(info, browse, binds) + (term.empty() ? "" : " AND " + term);
  const std::string table = Table(info);
  // Used for both queries. A name absent from the text has index 0 and is passed over, so one
  // routine fits terms with or without :key and :record.
  auto bindNamed = [&](Statement& statement) {
    statement.Bind(binds);
    const int keyAt = sqlite3_bind_parameter_index(statement.get(), ":key");
    const int recordAt = sqlite3_bind_parameter_index(statement.get(), ":record");
    if (key && keyAt > 0) BindField(statement.get(), keyAt, *key);
    if (record && recordAt > 0) sqlite3_bind_int64(statement.get(), recordAt, record->integer);
  };
  {
    Statement nth(
        Prepare("SELECT rowid FROM " + table + where + OrderTerm(browse, reversed) + " LIMIT 1 OFFSET :skip"));
    if (!nth) return 0;
    bindNamed(nth);
    sqlite3_bind_int64(nth.get(), sqlite3_bind_parameter_index(nth.get(), ":skip"), skip);
    if (nth.Step() == SQLITE_ROW) return nth.Integer(0);
  }
  if (met) {
    *met = 0;
    Statement count(Prepare("SELECT count(*) FROM " + table + where));
    if (!count) return 0;
    bindNamed(count);
    if (count.Step() == SQLITE_ROW) *met = count.Integer(0);
  }
  return 0;
}

// Moves from a record to the one skip + 1 places away in browse order, or returns 0 past the end.
// The starting record need not pass the filter; in key order it must exist, because its key is
// read first.
int64_t CDatabase::Step(int file, const Browse& browse, int64_t from, bool forward, int64_t skip) {
  const FileInfo* info = Info(file);
  if (!info || skip < 0) return 0;
  Field key;
  if (browse.column >= 0 && !ReadColumn(file, from, browse.column, key)) return 0;
  // Towards greater keys when moving forward in an ascending browse or backward in a
  // descending one. The range term on the key alone lets the index serve it.
  const bool up = forward != browse.descending;
  const Field record = Field::Integer(from);
  if (browse.column < 0) {
    return NthOf(*info, browse, std::string("rowid ") + (up ? ">" : "<") + " :record", nullptr, &record, !forward, skip,
                 nullptr);
  }
  // Null keys are below every other key. The records on the way are first those of the
  // given key's side (null keys, or the others), then all those of the other side:
  // going up from a null key, every key that is not null; going down from another key,
  // every null key.
  const std::string column = ColumnName(browse.column);
  std::string near;
  std::string far;
  if (key.kind == Field::kNull) {
    near = column + " IS NULL AND rowid " + (up ? ">" : "<") + " :record";
    if (up) far = column + " IS NOT NULL";
  } else {
    // The same range as in StartScanAfter, in either direction. Null keys fail both comparisons,
    // hence the separate term for them on the way down.
    near = column + (up ? " >= " : " <= ") + ":key AND (" + column + (up ? " > " : " < ") + ":key OR rowid " +
           (up ? "> " : "< ") + ":record)";
    if (!up) far = column + " IS NULL";
  }
  int64_t met = 0;
  const int64_t found = NthOf(*info, browse, near, &key, &record, !forward, skip, far.empty() ? nullptr : &met);
  if (found != 0 || far.empty()) return found;
  // If the near side held 3 records and skip was 5, met is 3 and the search goes on 2 places into
  // the far side.
  return NthOf(*info, browse, far, nullptr, nullptr, !forward, skip - met, nullptr);
}

bool CDatabase::Passes(int file, const Browse& browse, int64_t record) {
  const FileInfo* info = Info(file);
  if (!info) return false;
  std::vector<const Field*> binds;
  const Field number = Field::Integer(record);
  std::string sql = "SELECT 1 FROM " + Table(*info) + Conditions(*info, browse, binds);
  // Added after Conditions has numbered its own values, so the size of binds is this parameter's
  // number. The pointer leads to a local that lives until the query is done.
  binds.push_back(&number);
  sql += " AND rowid = ?" + std::to_string(binds.size());
  Statement passes(Prepare(sql));
  if (!passes) return false;
  passes.Bind(binds);
  return passes.Step() == SQLITE_ROW;
}

// Gives the place counted from 1, or 0 if the record is not in the browse, by counting the records
// in front of it. Ascending, with a null key in record 4 and key 5 in records 2 and 7, record 7
// has two before it and is at place 3.
int64_t CDatabase::PlaceOf(int file, const Browse& browse, int64_t record) {
  const FileInfo* info = Info(file);
  if (!info || !Passes(file, browse, record)) return 0;
  Field key;
  if (browse.column >= 0 && !ReadColumn(file, record, browse.column, key)) return 0;
  std::vector<const Field*> binds;
  std::string sql = "SELECT count(*) FROM " + Table(*info) + Conditions(*info, browse, binds);
  const char* before = browse.descending ? ">" : "<";
  if (browse.column < 0) {
    sql += std::string(" AND rowid ") + before + " :record";
  } else {
    // The records placed before it; null keys are below every other key.
    const std::string column = ColumnName(browse.column);
    if (key.kind == Field::kNull) {
      sql += browse.descending ? " AND (" + column + " IS NOT NULL OR rowid > :record)"
                               : " AND " + column + " IS NULL AND rowid < :record";
    } else {
      const std::string ordered =
          column + " " + before + "= :key AND (" + column + " " + before + " :key OR rowid " + before + " :record)";
      sql += browse.descending ? " AND " + ordered : " AND (" + column + " IS NULL OR (" + ordered + "))";
    }
  }
  Statement place(Prepare(sql));
  if (!place) return 0;
  place.Bind(binds);
  if (const int at = sqlite3_bind_parameter_index(place.get(), ":key")) BindField(place.get(), at, key);
  sqlite3_bind_int64(place.get(), sqlite3_bind_parameter_index(place.get(), ":record"), record);
  return place.Step() == SQLITE_ROW ? place.Integer(0) + 1 : 0;
}

// Finds the first record, in browse order, whose key has reached the value. With keys 3, 5 and 8
// and the value 6, an ascending browse stops at 8 and a descending one at 5.
int64_t CDatabase::LowerBound(int file, const Browse& browse, const Field& value) {
  const FileInfo* info = Info(file);
  if (!info) return 0;
  if (browse.column < 0 || value.kind != Field::kNull) {
    const int64_t found = NthOf(*info, browse, KeyExpression(browse) + (browse.descending ? " <= :key" : " >= :key"),
                                &value, nullptr, false, 0, nullptr);
    // Null keys are below every value: a descending browse ends on them.
    if (found != 0 || browse.column < 0 || !browse.descending) return found;
  } else if (!browse.descending) {
    return First(file, browse);  // every key is at least null
  }
  return NthOf(*info, browse, ColumnName(browse.column) + " IS NULL", nullptr, nullptr, false, 0, nullptr);
}

// The list is complete on return, so later changes to the file do not alter it, unlike a scan
// still in progress.
std::vector<int64_t> CDatabase::Collect(int file, const Browse& browse) {
  std::vector<int64_t> records;
  const FileInfo* info = Info(file);
  if (!info) return records;
  std::vector<const Field*> binds;
  Statement all(Prepare("SELECT rowid FROM " + Table(*info) + Conditions(*info, browse, binds) +
                        OrderTerm(browse, false)));
  if (!all) return records;
  all.Bind(binds);
  while (all.Step() == SQLITE_ROW) records.push_back(all.Integer(0));
  return records;
}

int CDatabase::CompareText(const std::string& a, const std::string& b) {
  return CompareFolded(a.data(), a.size(), b.data(), b.size());
}

// The length is checked first because the comparison reads prefix.size() bytes of text. An empty
// prefix matches any text.
bool CDatabase::StartsWithText(const std::string& text, const std::string& prefix) {
  return prefix.size() <= text.size() && CompareFolded(text.data(), prefix.size(), prefix.data(), prefix.size()) == 0;
}

// Calls nest, and only the outermost pair reaches SQLite: a caller's Begin makes the depth 1,
// CreateFile's own makes it 2, its Commit only returns it to 1. If BEGIN fails the depth goes back
// to 0, and writes then take effect one by one.
void CDatabase::Begin() {
  if (m_transactions++ == 0 && !Exec("BEGIN")) m_transactions = 0;
}

// At depth 0 this does nothing, which lets a caller's Commit run harmlessly after an inner failure
// has rolled everything back.
void CDatabase::Commit() {
  if (m_transactions > 0 && --m_transactions == 0) Exec("COMMIT");
}

}  // namespace qz::standin::data
