/*
 * Keeps a set of database files with one shared record buffer and reading position per file, and
 * serves them through two host interfaces. Calls by file name are resolved by State to a
 * FileState, which holds the current record, its fields, the browse order, the filter and a
 * running scan; moves refill the buffer, and item objects read and write that buffer until Add or
 * Modify stores it. Opening a database or creating a file starts a new generation, which makes
 * earlier item objects stale. Record-context calls first reset the last error, so a caller should
 * fetch it before the next call.
 */
#include "standins/host/StandinDataContext.h"

#include <algorithm>
#include <cstring>

#include "controls/framework/element/HostExecution.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::standin {
namespace {

// Null counts as an empty text, so the lookups and log lines built on this need no null check of
// their own.
std::string Utf8Of(const char16_t* text) { return text ? platform::Utf16ToUtf8(text) : std::string(); }

// File and item names are compared through this key, so "orders" and "Orders" meet as "ORDERS".
// The fold covers a to z, where subtracting 32 gives the capital; the bytes of other UTF-8
// characters stay as they are, so names that differ in the case of an accented letter remain
// different.
std::string UpperKey(const char16_t* text) {
  std::string name = Utf8Of(text);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

// Database item types and language value types of the three column kinds.
constexpr int32_t kItemTypeInteger = 1;   // 64-bit integer values (type 9)
constexpr int32_t kItemTypeText = 29;     // wide texts (type 110)
constexpr int32_t kItemTypeBinary = 16;   // binary values (type 28)
constexpr int32_t kOptionNull = 92;       // item option: the value is null
constexpr int32_t kCodePositionGone = 70018;  // a position that is not (or no longer) known

// A value as a field of the column's kind; false when it cannot be converted.
bool FieldFromValue(const CValue& value, data::Field::Kind kind, data::Field& field) {
  // Null fits a column of whatever kind: a default field stands for it, and the column's kind
  // plays no part.
  if (value.IsNull()) {
    field = data::Field{};
    return true;
  }
  // Reading and converting work on a copy because ConvertTo changes the value it is called on, and
  // the caller's value is const.
  CValue copy(value);
  if (kind == data::Field::kInteger) {
    int64_t n = 0;
    // The direct integer read comes first; a value that does not offer one is converted to a
    // 64-bit integer. If that fails too, the function returns before the field is touched.
    if (copy.GetInt64Widened(n) != kValueDone) {
      if (copy.ConvertTo(kTypeInt64, nullptr, 1) != kValueDone || copy.GetInt64(n) != kValueDone) return false;
    }
    field = data::Field::Integer(n);
    return true;
  }
  // Binary values keep their exact bytes and length, zero bytes included. Any other value meant
  // for a byte column falls through to the text path below and is stored as the UTF-8 bytes of its
  // text.
  if (kind == data::Field::kBytes && copy.GetTypeCode() == kTypeBinary) {
    CRefBuffer bytes;
    if (copy.GetBinary(bytes) != kValueDone) return false;
    field = data::Field::Bytes(std::string(reinterpret_cast<const char*>(bytes.GetBytes()),
                                           static_cast<size_t>(bytes.GetLength())));
    return true;
  }
  const char16_t* text = nullptr;
  if (copy.GetText(&text, nullptr) != kValueDone) return false;
  std::string utf8 = Utf8Of(text);
  field = kind == data::Field::kText ? data::Field::Text(std::move(utf8)) : data::Field::Bytes(std::move(utf8));
  return true;
}

// The counterpart of FieldFromValue: the field's own kind picks the value type, so a null field
// gives a null value even in an integer or text column.
bool ValueFromField(const data::Field& field, CValue& value) {
  switch (field.kind) {
    case data::Field::kInteger: return value.SetInt64(field.integer) == kValueDone;
    case data::Field::kText: {
      // One conversion buffer serves every read (one thread at a time).
      static thread_local std::u16string text;
      text.clear();
      platform::AppendUtf8ToUtf16(field.bytes, text);
      return value.SetText110(text.c_str()) == kValueDone;
    }
    case data::Field::kBytes: {
      CRefBuffer bytes;
      if (bytes.AssignBinary(field.bytes.data(), static_cast<int32_t>(field.bytes.size())) != 0) return false;
      return value.SetBinary(bytes) == kValueDone;
    }
    default:
      // A null value: an empty value of the type, flagged null.
      value.ResetToType(kTypeWideOwned);
      value.Data().m_wType = static_cast<uint16_t>(value.Data().m_wType | kValueNullBit);
      return true;
  }
}

// Fields of different kinds are not equal, so null never matches an integer 0 or an empty text,
// while two nulls do match. Texts go through the database's CompareText, not a byte comparison, so
// spellings it ranks as equal count as the same key.
bool SameField(const data::Field& a, const data::Field& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == data::Field::kInteger) return a.integer == b.integer;
  if (a.kind == data::Field::kText) return data::CDatabase::CompareText(a.bytes, b.bytes) == 0;
  return a.bytes == b.bytes;
}

}  // namespace

// One item of a file, read from and written to the file's record buffer.
class CStandinDataItem final : public IHostDataItem, private IHostItemDescription {
 public:
  // The item remembers the generation in which it was made and a plain pointer to the file's
  // state. That pointer may be followed only while IsCurrent holds, which is why Field checks it
  // first. The reference count starts at 1, the reference the context keeps in m_items.
  CStandinDataItem(CStandinDataContext* context, CStandinDataContext::FileState* state, std::string file,
                   std::vector<int> columns, data::Field::Kind kind)
      : m_context(context), m_state(state), m_file(std::move(file)), m_columns(std::move(columns)), m_kind(kind),
        m_generation(context->m_generation) {}

  // Called by the context's destructor. A caller may still hold a reference to the item
  // afterwards; with the pointer cleared, IsCurrent answers false without reaching into the
  // destroyed context.
  void Detach() { m_context = nullptr; }
  const std::string& File() const { return m_file; }

  bool IsCurrent() override {
    // The files' states stay where they are until the context opens a database or
    // creates a file, which both start a new generation.
    return m_context && m_generation == m_context->m_generation;
  }
  void AddRef() override { ++m_references; }
  void Release() override {
    if (--m_references == 0) delete this;
  }
  bool Read(CValue& value, int32_t subscript, int32_t /*options*/) override {
    // Reading needs a current record, hence the true; Write and SetOption do without it, so the
    // buffer can be filled for a record that is yet to be added.
    const data::Field* field = Field(subscript, true);
    return field && ValueFromField(*field, value);
  }
  bool ReadLinked(CValue& value, int32_t subscript, int32_t options) override {
    return Read(value, subscript, options);
  }
  bool Write(const CValue& value, int32_t subscript, int32_t /*options*/) override {
    // Changes the file's buffer, not the database: the value is stored when Add or Modify is
    // called for the file. The conversion goes into a local field, so a value that does not
    // convert leaves the buffer as it was.
    data::Field* field = Field(subscript);
    data::Field converted;
    if (!field || !FieldFromValue(value, m_kind, converted)) return false;
    *field = std::move(converted);
    return true;
  }
  void SetOption(int32_t subscript, int32_t option, const CValue& value, int32_t /*flags*/) override {
    data::Field* field = Field(subscript);
    CValue copy(value);
    int64_t on = 0;
    // Sets the field to null when the option is the null option and its value is a nonzero
    // integer. A zero value does nothing, so it does not bring an earlier content back; a
    // following Write does replace the null.
    if (field && option == kOptionNull && copy.GetInt64Widened(on) == kValueDone && on != 0) *field = data::Field{};
  }
  int32_t GetValueType() override {
    return m_kind == data::Field::kInteger ? kTypeInt64 : m_kind == data::Field::kText ? kTypeWideOwned : kTypeBinary;
  }
  IHostItemDescription* GetDescription() override { return this; }

 private:
  ~CStandinDataItem() = default;
  // IHostItemDescription
  int32_t GetItemType() override {
    return m_kind == data::Field::kInteger ? kItemTypeInteger
           : m_kind == data::Field::kText  ? kItemTypeText
                                           : kItemTypeBinary;
  }
  bool IsValid() override { return IsCurrent(); }
  bool GetValue(int32_t /*subscript*/, CValue& /*value*/) override { return false; }

  // The buffer's field of the item, or null (stale item, bad subscript, no buffer;
  // for a read, no current record).
  data::Field* Field(int32_t subscript, bool read = false) {
    // Subscripts count from 1: with m_columns {4, 7}, subscript 2 reaches column 7 and subscript 3
    // gives null. IsCurrent comes first because m_state may point to a state that is gone once the
    // context has opened another database.
    if (!IsCurrent() || subscript < 1 || static_cast<size_t>(subscript) > m_columns.size()) return nullptr;
    if (read && m_state->record == 0) return nullptr;
    std::vector<data::Field>& buffer = m_state->buffer;
    const auto column = static_cast<size_t>(m_columns[static_cast<size_t>(subscript - 1)]);
    // The buffer can be shorter than the file's columns, for example empty right after Open,
    // before a read or SetBuffer has filled it.
    return column < buffer.size() ? &buffer[column] : nullptr;
  }

  CStandinDataContext* m_context;
  CStandinDataContext::FileState* m_state;
  std::string m_file;
  std::vector<int> m_columns;  // occurrence k in m_columns[k - 1]
  data::Field::Kind m_kind;
  uint32_t m_generation;
  int32_t m_references = 1;
};

// A new context gets a database at once, so files can be created without a call to Open; a later
// Open replaces it.
CStandinDataContext::CStandinDataContext() { (void)Open(":memory:"); }

// Detach comes before Release, because an item that someone else still references outlives the
// context and must no longer follow its pointer to it.
CStandinDataContext::~CStandinDataContext() {
  for (auto& [key, item] : m_items) {
    item->Detach();
    item->Release();
  }
}

// Replaces the database and everything known about its files. The cached and last state point into
// m_states and are reset before it is cleared. The item objects stay in m_items: the new
// generation makes them stale, and GetItem exchanges each one when it is next asked for.
bool CStandinDataContext::Open(const std::string& path) {
  ++m_generation;
  m_cachedState = nullptr;
  m_lastState = nullptr;
  m_states.clear();
  m_positions.Clear();
  if (!m_db.Open(path)) return Error(m_db.LastError());
  for (const std::string& name : m_db.FileNames()) {
    FileState& state = m_states[UpperKey(platform::Utf8ToUtf16(name).c_str())];
    state.table = m_db.FindFile(name);
  }
  return true;
}

// Adds one line to the call log while recording is on. Null texts and a zero number are left out,
// but the comma before a present part stays: Read on record 5 of file F gives "Read(F,5)", and
// FreePosition of 3 gives "FreePosition(,3)". A check against the log has to expect exactly this
// form.
void CStandinDataContext::Record(const char* name, const char16_t* a, const char16_t* b, int64_t n) {
  if (!m_recording) return;
  std::string line = name;
  line += "(";
  if (a) line += Utf8Of(a);
  if (b) line += "," + Utf8Of(b);
  if (n) line += "," + std::to_string(n);
  line += ")";
  m_calls.push_back(std::move(line));
}

// Returns false so that a failing method can write "return Error(...)". The message is kept in
// UTF-16 as well, because GetErrorText hands out a pointer to that copy.
bool CStandinDataContext::Error(std::string text) {
  m_error = std::move(text);
  m_errorText = platform::Utf8ToUtf16(m_error);
  return false;
}

// Resolves a file name in any ASCII case to its state, or null. The shortcut compares the exact
// spelling used last; another spelling goes through the map and becomes the cached one. With
// record set to false no message is left, for callers that report the failure with their own code.
CStandinDataContext::FileState* CStandinDataContext::State(const char16_t* file, bool record) {
  // The file of the last call is asked for again and again while a list reads.
  if (file && m_cachedState && m_cachedName == file) return m_cachedState;
  auto it = m_states.find(UpperKey(file));
  if (it == m_states.end()) {
    if (record) Error("unknown file " + Utf8Of(file));
    return nullptr;
  }
  if (file) {
    m_cachedName = file;
    m_cachedState = &it->second;
    m_cachedKey = &it->first;
  }
  return &it->second;
}

// The const lookup uses the cached file but does not update it, and it leaves no error message for
// an unknown name.
const CStandinDataContext::FileState* CStandinDataContext::State(const char16_t* file) const {
  if (file && m_cachedState && m_cachedName == file) return m_cachedState;
  auto it = m_states.find(UpperKey(file));
  return it == m_states.end() ? nullptr : &it->second;
}

// Gives -1 both for no item and for an unknown one, but sets an error message for the unknown one
// alone. Callers that accept a missing item therefore test the name again next to the column. The
// last item found is cached per file by its exact spelling.
int CStandinDataContext::Column(FileState& state, const char16_t* item) {
  if (!item || !*item) return -1;
  if (state.lastColumn >= 0 && state.lastItem == item) return state.lastColumn;
  const int column = m_db.FindColumn(state.table, Utf8Of(item));
  if (column < 0) {
    Error("unknown item " + Utf8Of(item));
  } else {
    state.lastItem = item;
    state.lastColumn = column;
  }
  return column;
}

// Builds the browse passed to the database: the file's filter combined with the given order
// column, where -1 means record-number order. The direction starts as ascending; a caller that
// wants the other one sets it on the returned copy.
data::Browse CStandinDataContext::BrowseOf(const FileState& state, int column) const {
  data::Browse browse = state.filter;
  browse.column = column;
  browse.descending = false;
  return browse;
}

// Reads into a local vector first, so a failed read leaves the record, place and buffer as they
// were. Place::At says that the record belongs to the current browse; callers that reach a record
// in another way set the place to Unknown afterwards.
bool CStandinDataContext::MakeCurrent(FileState& state, int64_t record) {
  std::vector<data::Field> values;
  if (!m_db.Read(state.table, record, values)) return Error(m_db.LastError());
  state.record = record;
  state.place = Place::At;
  state.buffer = std::move(values);
  return true;
}

// Leaves the file without a current record: the number becomes 0 and the buffer gets one null
// field per column. The place tells the next move which end was passed. It returns false with a
// message, so callers for which running off an end is no failure ignore the result and clear the
// message.
bool CStandinDataContext::Out(FileState& state, Place place) {
  state.record = 0;
  state.place = place;
  state.buffer.assign(m_db.Columns(state.table).size(), data::Field{});
  return Error("no current record");
}

// ---------------------------------------------------------------------------
// Files and records

bool CStandinDataContext::CreateFile(const char16_t* file, const std::vector<data::Column>& columns) {
  const std::string name = Utf8Of(file);
  const int table = m_db.CreateFile(name, columns);
  if (table < 0) return Error(m_db.LastError());
  ++m_generation;  // items of a file of that name describe the old one
  FileState& state = m_states[UpperKey(file)];
  // A file created again under a known name starts from nothing. Its cached item column, order,
  // filter and scan belong to the old columns and would point at wrong ones.
  state = FileState{};
  state.table = table;
  state.buffer.assign(columns.size(), data::Field{});
  return true;
}

bool CStandinDataContext::SetBuffer(const char16_t* file, const std::vector<data::Field>& values) {
  FileState* state = State(file);
  if (!state) return false;
  // The vector must have one field per column, null ones included, because items find their fields
  // by column index.
  if (values.size() != m_db.Columns(state->table).size()) return Error("wrong number of values");
  state->buffer = values;
  return true;
}

std::vector<data::Field> CStandinDataContext::Buffer(const char16_t* file) const {
  const FileState* state = State(file);
  return state ? state->buffer : std::vector<data::Field>{};
}

// Stores the buffer as a new record and makes it current. The place becomes Unknown, since the new
// record may lie anywhere in the browse order or outside the filter; the next move works that out.
// Returns 0 on failure, which is no valid record number.
int64_t CStandinDataContext::Add(const char16_t* file) {
  FileState* state = State(file);
  if (!state) return 0;
  const int64_t record = m_db.Add(state->table, state->buffer);
  if (record == 0) return Error(m_db.LastError()), 0;
  state->record = record;
  state->place = Place::Unknown;
  return record;
}

bool CStandinDataContext::Modify(const char16_t* file) {
  FileState* state = State(file);
  if (!state) return false;
  if (state->record == 0) return Error("no current record");
  if (!m_db.Update(state->table, state->record, state->buffer)) return Error(m_db.LastError());
  // The change may have altered the key or taken the record out of the filter, so its place has to
  // be determined anew.
  state->place = Place::Unknown;
  return true;
}

bool CStandinDataContext::Delete(const char16_t* file) {
  FileState* state = State(file);
  if (!state) return false;
  if (state->record == 0) return Error("no current record");
  // The record is marked as deleted and its number stays in the state. RecordState can then tell
  // that it is gone, and the variant reads can go on from where it stood.
  if (!m_db.SetDeleted(state->table, state->record, true)) return Error(m_db.LastError());
  state->place = Place::Unknown;
  return true;
}

// ---------------------------------------------------------------------------
// Browsing

bool CStandinDataContext::Move(const char* name, const char16_t* file, const char16_t* item, bool first,
                               bool forward) {
  // The shared Read of the record context passes null here, since it has already logged the call
  // under its own name.
  if (name) Record(name, file, item);
  FileState* state = State(file);
  if (!state) return false;
  const int column = Column(*state, item);
  if (item && *item && column < 0) return Out(*state, Place::Unknown);
  // Another item means another order: the record stays current, but its place in the new order is
  // unknown. This also keeps a scan of the old order from being continued.
  if (column != state->column) {
    state->column = column;
    state->place = Place::Unknown;
  }
  // A browse that goes on from where its first read started a scan steps the scan;
  // a first read starts one.
  if (!first && ScanGoesOn(*state, forward)) return ScanStep(*state, forward);
  // From here a scan left over from earlier is of no use: the move is a first read, turns round,
  // changes the order, or follows a change of record or database.
  state->scan.End();
  if (first) {
    data::Browse scan = BrowseOf(*state, column);
    scan.descending = !forward;
    if (m_db.StartScan(state->scan, state->table, scan)) {
      state->scanForward = forward;
      state->scanColumn = column;
      return ScanStep(*state, forward);
    }
  }
  // Reached when the move is not a first read, or when no scan could be started for one; the
  // target is then looked up directly.
  data::Browse browse = BrowseOf(*state, column);
  if (state->place == Place::Unknown) {
    // Settles an unknown place. A current record that passes the browse counts as being in it, and
    // the move goes on from there. Otherwise the move starts outside the end it comes from, so a
    // ReadNext without current record reads the first record and a ReadPrevious reads the last.
    state->place = state->record > 0 && m_db.Passes(state->table, browse, state->record) ? Place::At
                   : forward                                                               ? Place::BeforeFirst
                                                                                           : Place::AfterLast;
  }
  int64_t target = 0;
  if (first || state->place != Place::At) {
    // From an end: the first record in the direction of the move, unless the browse
    // already ran off that side.
    const bool fromEnd = first || (state->place == Place::BeforeFirst) == forward;
    // After running off the end, another ReadNext finds place AfterLast while moving forward, so
    // fromEnd is false and the target stays 0. A ReadPrevious from the same place has fromEnd true
    // and returns to the last record, as the first one in descending order.
    if (fromEnd) {
      browse.descending = !forward;
      target = m_db.First(state->table, browse);
    }
  } else {
    // A forward browse from a record goes on as a scan: the following reads step it.
    if (forward && m_db.StartScanAfter(state->scan, state->table, browse, state->record)) {
      state->scanForward = true;
      state->scanColumn = column;
      return ScanStep(*state, true);
    }
    // Backward moves, and forward ones for which no scan could be started, take a single step from
    // the current record's number.
    target = m_db.Step(state->table, browse, state->record, forward);
  }
  if (target == 0) return Out(*state, forward ? Place::AfterLast : Place::BeforeFirst);
  return MakeCurrent(*state, target);
}

// A scan may be stepped only while the file still stands on the record the scan delivered last, in
// the same order and direction, and the database has not changed since the scan began. If one of
// these fails, the next record of the scan need not be the neighbour of the current one.
bool CStandinDataContext::ScanGoesOn(const FileState& state, bool forward) const {
  return state.scan.IsActive() && state.scan.StartedAt() == m_db.ChangeCount() && state.scanForward == forward &&
         state.scanColumn == state.column && state.place == Place::At && state.record == state.scanRecord;
}

bool CStandinDataContext::ScanStep(FileState& state, bool forward) {
  // Reads the record straight into the file's buffer without a further read by number, which is
  // the gain over MakeCurrent. The number is kept twice so that ScanGoesOn notices when another
  // call has moved the file elsewhere.
  const int64_t record = m_db.ScanNext(state.scan, state.buffer);
  if (record == 0) return Out(state, forward ? Place::AfterLast : Place::BeforeFirst);
  state.record = record;
  state.scanRecord = record;
  state.place = Place::At;
  return true;
}

bool CStandinDataContext::ReadFirst(const char16_t* file, const char16_t* item) {
  return Move("ReadFirst", file, item, true, true);
}
bool CStandinDataContext::ReadLast(const char16_t* file, const char16_t* item) {
  return Move("ReadLast", file, item, true, false);
}
bool CStandinDataContext::ReadNext(const char16_t* file, const char16_t* item) {
  return Move("ReadNext", file, item, false, true);
}
bool CStandinDataContext::ReadPrevious(const char16_t* file, const char16_t* item) {
  return Move("ReadPrevious", file, item, false, false);
}

// Reads by record number, outside any order or filter. The place is therefore set back to Unknown
// after MakeCurrent, and the next ReadNext or ReadPrevious checks whether the record belongs to
// its browse.
bool CStandinDataContext::Read(const char16_t* file, int64_t record) {
  Record("Read", file, nullptr, record);
  FileState* state = State(file);
  if (!state) return false;
  if (!MakeCurrent(*state, record)) return Out(*state, Place::Unknown);
  state->place = Place::Unknown;
  return true;
}

bool CStandinDataContext::ReadAt(const char16_t* file, const char16_t* item, int64_t place) {
  Record("ReadAt", file, item, place);
  FileState* state = State(file);
  if (!state) return false;
  const int column = Column(*state, item);
  // Places count from 1, while First takes the number of records to pass over: place 3 skips 2. A
  // place beyond the last record gives target 0 and leaves the file after the end.
  if ((item && *item && column < 0) || place < 1) return Out(*state, Place::Unknown);
  state->column = column;
  const int64_t target = m_db.First(state->table, BrowseOf(*state, column), place - 1);
  return target ? MakeCurrent(*state, target) : Out(*state, Place::AfterLast);
}

int64_t CStandinDataContext::RecordNumber(const char16_t* file) const {
  const FileState* state = State(file);
  return state ? state->record : 0;
}

// Counts in the order of the last browse and under the filter; 0 means that there is no current
// record or no such file.
int64_t CStandinDataContext::PlaceOfCurrent(const char16_t* file) {
  FileState* state = State(file);
  if (!state || state->record == 0) return 0;
  return m_db.PlaceOf(state->table, BrowseOf(*state, state->column), state->record);
}

int64_t CStandinDataContext::RecordCount(const char16_t* file) {
  FileState* state = State(file);
  // Column -1 leaves the order out, which does not matter for a count; the filter still applies.
  return state ? m_db.Count(state->table, BrowseOf(*state, -1)) : 0;
}

// Limits the file to records whose item lies between the bounds; a null pointer leaves that side
// open. The current record stays, though it may lie outside the filter now, so its place becomes
// unknown. The scan must end because it was started with the former filter.
bool CStandinDataContext::SetFilter(const char16_t* file, const char16_t* item, const data::Field* low,
                                    const data::Field* high) {
  FileState* state = State(file);
  if (!state) return false;
  const int column = Column(*state, item);
  if (column < 0) return false;
  data::Browse filter;
  filter.filterColumn = column;
  filter.hasLow = low != nullptr;
  filter.hasHigh = high != nullptr;
  if (low) filter.low = *low;
  if (high) filter.high = *high;
  state->filter = filter;
  state->place = Place::Unknown;
  state->scan.End();
  return true;
}

void CStandinDataContext::ClearFilter(const char16_t* file) {
  if (FileState* state = State(file)) {
    state->filter = data::Browse{};
    state->place = Place::Unknown;
    state->scan.End();
  }
}

void CStandinDataContext::SetSourceQuery(const char16_t* file, const char16_t* query) {
  if (FileState* state = State(file)) state->query = query ? query : u"";
}

// ---------------------------------------------------------------------------
// IHostDataContext

IHostDataItem* CStandinDataContext::GetItem(const char16_t* source, const char16_t* item) {
  // Returns an item the context keeps and shares: the same file and column give the same object
  // until it turns stale. No reference is added for the caller; ItemAccessor does that.
  Record("GetItem", source, item);
  FileState* state = State(source);
  if (!state) return nullptr;
  const int column = Column(*state, item);
  // Column has already left a message for an unknown name but gives none for a missing one, so
  // that case gets its message here.
  if (column < 0) return item && *item ? nullptr : (Error("no item given"), nullptr);
  const auto key = std::make_pair(UpperKey(source), column);
  auto it = m_items.find(key);
  if (it != m_items.end() && !it->second->IsCurrent()) {
    // A stale item gives up the context's reference only. A holder with its own reference keeps a
    // valid object whose reads and writes fail.
    it->second->Release();
    m_items.erase(it);
    it = m_items.end();
  }
  if (it == m_items.end()) {
    const data::Field::Kind kind = m_db.Columns(state->table)[static_cast<size_t>(column)].kind;
    // The further occurrences of an array item: the columns "ITEM[2]", "ITEM[3]"...
    std::vector<int> columns{column};
    const std::string name = Utf8Of(item);
    // The search stops at the first gap: with ITEM, ITEM[2] and ITEM[4] the item has two
    // occurrences, and ITEM[4] can be reached only under its own name. The kind of the first
    // column is used for all occurrences.
    for (int k = 2;; ++k) {
      const int next = m_db.FindColumn(state->table, name + "[" + std::to_string(k) + "]");
      if (next < 0) break;
      columns.push_back(next);
    }
    it = m_items.emplace(key, new CStandinDataItem(this, state, key.first, std::move(columns), kind)).first;
  }
  return it->second;
}

IHostDataItem* CStandinDataContext::GetItemAlternative(const char16_t* source, const char16_t* item) {
  Record("GetItemAlternative", source, item);
  return GetItem(source, item);
}

bool CStandinDataContext::Seek(const char16_t* source, const char16_t* keyItem, const CValue& value,
                               int32_t options) {
  Record("Seek", source, keyItem, options);
  FileState* state = State(source);
  if (!state) return false;
  const int column = Column(*state, keyItem);
  if (column < 0) return Out(*state, Place::Unknown);
  data::Field wanted;
  if (!FieldFromValue(value, m_db.Columns(state->table)[static_cast<size_t>(column)].kind, wanted)) {
    // Out comes before Error because it sets a message of its own, which would otherwise replace
    // the more telling one.
    Out(*state, Place::Unknown);
    return Error("the value does not convert to the key's type");
  }
  // The first record whose key equals the value, in key order.
  state->column = column;
  const int64_t found = m_db.LowerBound(state->table, BrowseOf(*state, column), wanted);
  data::Field key;
  // LowerBound may deliver a neighbouring record when no key equals the value, so the key found is
  // read back and compared. Sought 20 among the keys 10 and 30, the record of 30 would be rejected
  // here and the file left without a current record.
  if (found == 0 || !m_db.ReadColumn(state->table, found, column, key) || !SameField(key, wanted)) {
    return Out(*state, Place::Unknown);
  }
  return MakeCurrent(*state, found);
}

bool CStandinDataContext::SavePosition(int32_t* position, const char16_t* source, const char16_t* item,
                                       int32_t mode) {
  Record("SavePosition", source, item, mode);
  if (!position) return false;
  *position = -1;
  FileState* state = State(source);
  if (!state) return false;
  // The item of the best key (between two U+0004) is the record order here.
  const bool bestKey = item && item[0] == u'\u0004';
  const int column = bestKey ? -1 : Column(*state, item);
  if (item && *item && !bestKey && column < 0) return false;
  // The file goes into the position by its folded name, not as a pointer, so a position can be
  // checked against the files that exist when it is used.
  const int32_t id =
      m_positions.Add(SavedPosition{state == m_cachedState ? *m_cachedKey : UpperKey(source), state->record, column});
  *position = id;
  return id != -1;
}

bool CStandinDataContext::RestorePosition(int32_t position, int32_t mode) {
  if (m_recording) m_calls.push_back("RestorePosition(" + std::to_string(position) + "," + std::to_string(mode) + ")");
  Begin();
  SavedPosition* found = m_positions.Find(position);
  if (!found) return Fail(kCodePositionGone, "unknown position") != 0;
  // The position is copied before Erase, which would leave the pointer without its target. It is
  // freed when the mode asks for it even if the restoring below fails.
  const SavedPosition saved = *found;
  if (mode & kRestoreAndFree) m_positions.Erase(position);
  auto state = m_states.find(saved.file);
  if (state == m_states.end()) return Error("the file of the position is gone");
  state->second.column = saved.column;
  // A position saved without a current record is restored as exactly that, and counts as success.
  if (saved.record == 0) {
    Out(state->second, Place::Unknown);
    return true;
  }
  if (!MakeCurrent(state->second, saved.record)) return Out(state->second, Place::Unknown);
  // The filter may have changed since the position was saved, so the next move has to check
  // whether the record still belongs to the browse.
  state->second.place = Place::Unknown;
  return true;
}

void CStandinDataContext::FreePosition(int32_t position) {
  Record("FreePosition", nullptr, nullptr, position);
  m_positions.Erase(position);
}

// Hands the caller a copy of the query, ended by a zero, which FreeText releases. A file without a
// query gives false and a null text, as does an unknown file, for which no error message is left.
bool CStandinDataContext::GetSourceQuery(const char16_t* source, char16_t** text) {
  Record("GetSourceQuery", source);
  if (!text) return false;
  *text = nullptr;
  const FileState* state = State(source, false);
  if (!state || state->query.empty()) return false;
  *text = new char16_t[state->query.size() + 1];
  std::memcpy(*text, state->query.c_str(), (state->query.size() + 1) * sizeof(char16_t));
  return true;
}

void CStandinDataContext::FreeText(char16_t* text) { delete[] text; }

void CStandinDataContext::SuspendKey(const char16_t* source, const char16_t* keyItem) {
  Record("SuspendKey", source, keyItem);
}

void CStandinDataContext::ResumeKey(const char16_t* source, const char16_t* keyItem) {
  Record("ResumeKey", source, keyItem);
}

// Passes the message on once: it is cleared afterwards, also when there is no error object to take
// it, so a second call adds nothing.
void CStandinDataContext::ReportLastError(CXError* error, int32_t kind) {
  Record("ReportLastError", nullptr, nullptr, kind);
  // The database's message goes into the error object as an error of the host.
  if (error && !m_error.empty()) {
    error->PrependLine(m_errorText.c_str());
    error->SetSeverity(kSeverityError);
  }
  m_error.clear();
  m_errorText.clear();
}

void CStandinDataContext::Enter(void* /*languageContext*/, int32_t flags) {
  Record("Enter", nullptr, nullptr, flags);
  ++m_entered;
}

void CStandinDataContext::Leave() {
  Record("Leave");
  // A Leave without a matching Enter does not take the counter below zero.
  if (m_entered > 0) --m_entered;
}

const char16_t* CStandinDataContext::GetName() { return u"Stand-in database"; }

void CStandinDataContext::ShareWithCodeContext(IHostExecution* codeContext) {
  Record("ShareWithCodeContext", nullptr, nullptr, codeContext ? int64_t(codeContext->GetContextId()) : 0);
  // The list holds plain pointers without a reference and may hold the same context twice;
  // DropCodeContext takes out one entry per call.
  m_served.push_back(codeContext);
}

void CStandinDataContext::DropCodeContext(IHostExecution* codeContext) {
  Record("DropCodeContext", nullptr, nullptr, codeContext ? int64_t(codeContext->GetContextId()) : 0);
  const auto found = std::find(m_served.begin(), m_served.end(), codeContext);
  if (found != m_served.end()) m_served.erase(found);
}

// ---------------------------------------------------------------------------
// IHostRecordContext

namespace {

// Codes of the row sources' view.
constexpr int32_t kCodeUnknownFile = 70034;
constexpr int32_t kCodeUnknownItem = 70021;
constexpr int32_t kCodeRecordRemoved = 70100;

// Allocates with new[], which matches the delete[] in FreeText; the caller owns the copy, and the
// terminating zero is part of it.
char16_t* HostText(const std::u16string& text) {
  auto* copy = new char16_t[text.size() + 1];
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

// A file's description: the host type numbers of its items.
class CStandinFileDescription final : public IHostFileDescription {
 public:
  CStandinFileDescription(std::vector<std::pair<std::u16string, int32_t>> items, std::u16string key,
                          std::vector<std::u16string> keys)
      : m_items(std::move(items)), m_key(std::move(key)), m_keys(std::move(keys)) {}
  // There is no reference count: the one holder's Release destroys the description, and with it
  // the text behind GetDefaultKey.
  void Release() override { delete this; }
  // Names match in any ASCII case; -1 says that the file has no such item.
  int32_t GetItemType(const char16_t* item) override {
    const std::string wanted = UpperKey(item);
    for (const auto& [name, type] : m_items) {
      if (UpperKey(name.c_str()) == wanted) return type;
    }
    return -1;
  }
  int32_t GetFirstComponentType(const char16_t* /*item*/) override { return -1; }
  const char16_t* GetDefaultKey() override { return m_key.c_str(); }
  bool IsKeyItem(const char16_t* item) override {
    const std::string wanted = UpperKey(item);
    for (const std::u16string& key : m_keys) {
      if (UpperKey(key.c_str()) == wanted) return true;
    }
    return false;
  }

 private:
  ~CStandinFileDescription() = default;
  std::vector<std::pair<std::u16string, int32_t>> m_items;
  std::u16string m_key;
  std::vector<std::u16string> m_keys;
};

int32_t DefaultItemType(data::Field::Kind kind) {
  return kind == data::Field::kInteger ? kItemTypeInteger
         : kind == data::Field::kText  ? kItemTypeText
                                       : kItemTypeBinary;
}

// Orders two fields for CompareValues. Callers may rely on the sign alone, since the text and byte
// comparisons need not give exactly -1 or 1.
int CompareFields(const data::Field& a, const data::Field& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;  // null below everything
  if (a.kind == data::Field::kInteger) return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  if (a.kind == data::Field::kText) return data::CDatabase::CompareText(a.bytes, b.bytes);
  return a.bytes.compare(b.bytes);
}

}  // namespace

// Starts a record-context call with no error, so that LastError tells about that call and not
// about an earlier one. The message texts stay; the methods that treat a miss as success clear
// them on their own.
void CStandinDataContext::Begin() {
  m_lastCode = 0;
  if (!m_errorObject.IsCleared()) m_errorObject.Clear();
}

// Reports a failure in all the forms a caller may ask for: the code for LastError, the message
// texts and the error object. The text is taken by value, so m_error itself can be passed although
// Error overwrites it. The result 0 is the failure answer of the calling methods.
int32_t CStandinDataContext::Fail(int32_t code, std::string text) {
  m_lastCode = code;
  Error(text);
  m_errorObject.Clear();
  m_errorObject.PrependLine(m_errorText.c_str());
  m_errorObject.SetSeverity(kSeverityError);
  return 0;
}

void CStandinDataContext::SetFileKind(const char16_t* file, int32_t kind) {
  if (FileState* state = State(file)) state->kind = kind;
}

void CStandinDataContext::SetItemType(const char16_t* file, const char16_t* item, int32_t type) {
  FileState* state = State(file);
  const int column = state ? Column(*state, item) : -1;
  // Overrides the type number that FileDescription gives for the column; the item objects go on
  // answering by the column's kind.
  if (column >= 0) state->itemTypes[column] = type;
}

int32_t CStandinDataContext::LastError(int32_t* code, int32_t /*kind*/) {
  const int32_t last = m_lastCode;
  // Fetching the code also clears it, so a second call in a row gives 0.
  m_lastCode = 0;
  if (code) *code = last;
  return last;
}

bool CStandinDataContext::IsOut(int32_t* out, const char16_t* file) {
  // Without a file name the question concerns the file that ReadState resolved last, whichever
  // record-context method asked for it.
  const FileState* state = file ? State(file) : m_lastState;
  if (!out || !state) return false;
  *out = state->record == 0 ? 1 : 0;
  return true;
}

int32_t CStandinDataContext::DeclareSource(IHostCountedObject* /*description*/, ISourceDeclaration& declaration) {
  Begin();
  if (m_recording)
    m_calls.push_back("DeclareSource(" + Utf8Of(declaration.GetFileName()) + "," + Utf8Of(declaration.GetItemName()) +
                      "," + std::to_string(declaration.GetModuleNumber()) + "," +
                      std::to_string(declaration.GetOptionFlag()) + "," + std::to_string(declaration.GetWriteOption()) +
                      "," + std::to_string(declaration.GetKind()) + "," + std::to_string(declaration.GetExtra()) + ")");
  // A known file name is all that is needed for success; nothing of the declaration is kept beyond
  // its log line.
  if (!State(declaration.GetFileName(), false)) {
    return Fail(kCodeUnknownFile, "unknown file " + Utf8Of(declaration.GetFileName()));
  }
  return 1;
}

int32_t CStandinDataContext::OpenFile(const char16_t* file, int32_t mode, int32_t access) {
  Begin();
  if (m_recording)
    m_calls.push_back("OpenFile(" + Utf8Of(file) + "," + std::to_string(mode) + "," + std::to_string(access) + ")");
  if (!State(file, false)) return Fail(kCodeUnknownFile, "unknown file " + Utf8Of(file));
  return 1;
}

void CStandinDataContext::SetReadAheadHint(const char16_t* file, int32_t count) {
  Record("SetReadAheadHint", file, nullptr, count);
}

// Common entry of the record-context methods that name a file and an item. It fails with the
// matching code, or gives the state and the column, where -1 stands for record-number order: no
// item named, or the best-key item that begins with U+0004. The file becomes the last one used
// even if its item is then refused.
CStandinDataContext::FileState* CStandinDataContext::ReadState(const char16_t* file, const char16_t* item,
                                                               int& column) {
  column = -1;
  FileState* state = State(file, false);
  if (!state) {
    Fail(kCodeUnknownFile, "unknown file " + Utf8Of(file));
    return nullptr;
  }
  m_lastState = state;
  if (item && *item && item[0] != u'\u0004') {
    column = Column(*state, item);
    if (column < 0) {
      Fail(kCodeUnknownItem, "unknown item " + Utf8Of(item));
      return nullptr;
    }
  }
  return state;
}

int32_t CStandinDataContext::Read(const char* name, const char16_t* file, const char16_t* item, int32_t options,
                                  bool first, bool forward, bool variant) {
  // All six record-context reads end here. The answer 1 means that the call worked, not that a
  // record was found: the caller learns from IsOut or IsFound whether there is one.
  Begin();
  ++m_moves;
  Record(name, file, item, options);
  if (m_failCode) {
    // A failure code set beforehand refuses one call and is cleared, so the next one runs
    // normally. SeekEqual uses up the same code.
    const int32_t code = m_failCode;
    m_failCode = 0;
    return Fail(code, "read refused");
  }
  int column = -1;
  FileState* state = ReadState(file, item, column);
  if (!state) return 0;
  // A first or last read gives up the key of an earlier seek, so IsFound afterwards asks for a
  // current record only. The next and previous reads keep the key, which lets a caller walk
  // through equal keys until IsFound turns 0.
  if (first) state->seekColumn = -1;
  // A record removed under a running scan would have changed the database.
  if (!first && state->record > 0 && !ScanGoesOn(*state, forward) && m_db.IsDeleted(state->table, state->record)) {
    // The plain reads refuse to go on from a removed record, while the two variants step on from
    // it.
    if (!variant) return Fail(kCodeRecordRemoved, "the current record was removed");
    // From where the removed record stood: its key still places it.
    state->column = column;
    const int64_t target = m_db.Step(state->table, BrowseOf(*state, column), state->record, forward);
    if (target == 0)
      Out(*state, forward ? Place::AfterLast : Place::BeforeFirst);
    else
      (void)MakeCurrent(*state, target);
    return 1;
  }
  // Running off an end is no failure: the file then has no current record.
  (void)Move(nullptr, file, item, first, forward);
  // Move leaves "no current record" behind when it passes an end. Since that is reported as
  // success here, the texts are cleared and cannot turn up in a later report.
  m_error.clear();
  m_errorText.clear();
  return 1;
}

int32_t CStandinDataContext::ReadFirst(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadFirst", file, item, options, true, true, false);
}
int32_t CStandinDataContext::ReadLast(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadLast", file, item, options, true, false, false);
}
int32_t CStandinDataContext::ReadNext(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadNext", file, item, options, false, true, false);
}
int32_t CStandinDataContext::ReadPrevious(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadPrevious", file, item, options, false, false, false);
}
int32_t CStandinDataContext::ReadNextVariant(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadNextVariant", file, item, options, false, true, true);
}
int32_t CStandinDataContext::ReadPreviousVariant(const char16_t* file, const char16_t* item, int32_t options) {
  return Read("ReadPreviousVariant", file, item, options, false, false, true);
}

int32_t CStandinDataContext::Skip(const char16_t* file, const char16_t* item, int64_t count, int32_t /*options*/) {
  Begin();
  ++m_moves;
  Record("Skip", file, item, count);
  int column = -1;
  FileState* state = ReadState(file, item, column);
  if (!state) return 0;
  // Skipping by 0 succeeds without moving, and without checking that there is a current record.
  if (count == 0) return 1;
  const bool forward = count > 0;
  const int64_t steps = forward ? count : -count;
  // The move follows the item named, from the current record wherever its key
  // places it in that order.
  state->column = column;
  state->scan.End();
  if (state->record == 0) {
    Out(*state, Place::Unknown);
    m_error.clear();
    return 1;
  }
  // Step's last argument counts the records to pass over before the target: skipping by 3 passes
  // over 2, and skipping by 1 passes over none. If too few records follow, the file ends up beyond
  // the end, unlike with SkipCounted, which stops at the last one.
  const int64_t target = m_db.Step(state->table, BrowseOf(*state, column), state->record, forward, steps - 1);
  if (target == 0)
    Out(*state, forward ? Place::AfterLast : Place::BeforeFirst);
  else
    (void)MakeCurrent(*state, target);
  m_error.clear();
  return 1;
}

// Finds the first or the last record whose item equals the value. No match is a successful call
// that leaves the file without a current record; a return of 0 is kept for an unknown file or
// item, a value that does not convert, or a refusal set beforehand.
int32_t CStandinDataContext::SeekEqual(const char* name, const char16_t* file, const char16_t* item,
                                       const CValue& value, bool last) {
  Begin();
  ++m_moves;
  Record(name, file, item);
  if (m_failCode) {
    const int32_t code = m_failCode;
    m_failCode = 0;
    return Fail(code, "seek refused");
  }
  int column = -1;
  FileState* state = ReadState(file, item, column);
  if (!state) return 0;
  // ReadState accepts a missing item, but a seek needs a column to compare, so that case is
  // refused here.
  if (column < 0) return Fail(kCodeUnknownItem, "no item to seek by");
  data::Field wanted;
  if (!FieldFromValue(value, m_db.Columns(state->table)[static_cast<size_t>(column)].kind, wanted)) {
    return Fail(kCodeUnknownItem, "the value does not convert to the item's type");
  }
  state->column = column;
  // The key is remembered before the search, so that IsFound can compare the records read later
  // with it.
  state->seekColumn = column;
  state->seekKey = wanted;
  data::Browse browse = BrowseOf(*state, column);
  // In descending order the search meets the equal keys from their other end: among the keys 10,
  // 20, 20, 30 a seek for 20 then gives the second 20.
  browse.descending = last;
  const int64_t found = m_db.LowerBound(state->table, browse, wanted);
  data::Field key;
  if (found == 0 || !m_db.ReadColumn(state->table, found, column, key) || !SameField(key, wanted)) {
    Out(*state, Place::Unknown);
    m_error.clear();
    return 1;
  }
  (void)MakeCurrent(*state, found);
  return 1;
}

int32_t CStandinDataContext::SeekFirst(const char16_t* file, const char16_t* item, const CValue& value,
                                       int32_t /*options*/) {
  return SeekEqual("SeekFirst", file, item, value, false);
}

int32_t CStandinDataContext::SeekLast(const char16_t* file, const char16_t* item, const CValue& value,
                                      int32_t /*options*/) {
  return SeekEqual("SeekLast", file, item, value, true);
}

// After a seek, the answer is whether the buffer still holds the sought key. With the keys 5, 5
// and 6, a SeekFirst for 5 and one ReadNext give 1; a second ReadNext arrives at 6 and gives 0.
// The buffer is compared, not the stored record, so a Write to that item changes the answer too.
int32_t CStandinDataContext::IsFound(const char16_t* file) {
  const FileState* state = State(file);
  if (!state || state->record == 0) return 0;
  if (state->seekColumn < 0) return 1;
  const size_t column = static_cast<size_t>(state->seekColumn);
  return column < state->buffer.size() && SameField(state->buffer[column], state->seekKey) ? 1 : 0;
}

int32_t CStandinDataContext::CopyPosition(int32_t* out, int32_t position) {
  Record("CopyPosition", nullptr, nullptr, position);
  if (!out) return 0;
  *out = -1;
  const SavedPosition* found = m_positions.Find(position);
  if (!found) return 0;
  // Copied before Add, because adding to the table may move the entry that the pointer refers to.
  const SavedPosition copy = *found;
  *out = m_positions.Add(copy);
  return *out != -1 ? 1 : 0;
}

int32_t CStandinDataContext::IsPositionValid(int32_t position) {
  const SavedPosition* found = m_positions.Find(position);
  if (!found) return 0;
  auto state = m_states.find(found->file);
  // A position without a record stays valid as long as its file exists; one with a record becomes
  // invalid when the record is deleted.
  return state != m_states.end() && (found->record == 0 || !m_db.IsDeleted(state->second.table, found->record)) ? 1 : 0;
}

int32_t CStandinDataContext::SamePosition(int32_t a, int32_t b) {
  const SavedPosition* x = m_positions.Find(a);
  const SavedPosition* y = m_positions.Find(b);
  if (!x || !y) return 0;
  // The order saved with each position is not compared: the same record reached by two different
  // items counts as the same position.
  return x->file == y->file && x->record == y->record ? 1 : 0;
}

int32_t CStandinDataContext::RecordCount(int64_t* count, const char16_t* file, int32_t /*mode*/) {
  if (!count) return 0;
  FileState* state = State(file, false);
  if (!state) return 0;
  *count = m_db.Count(state->table, BrowseOf(*state, -1));
  return 1;
}

// Null when the file has no filter; otherwise a text that the caller owns.
char16_t* CStandinDataContext::FilterItem(const char16_t* file) {
  const FileState* state = State(file);
  if (!state || state->filter.filterColumn < 0) return nullptr;
  const std::string& name = m_db.Columns(state->table)[static_cast<size_t>(state->filter.filterColumn)].name;
  return HostText(platform::Utf8ToUtf16(name));
}

IHostFileDescription* CStandinDataContext::FileDescription(const char16_t* file) {
  const FileState* state = State(file);
  if (!state) return nullptr;
  std::vector<std::pair<std::u16string, int32_t>> items;
  std::u16string key;
  std::vector<std::u16string> keys;
  const std::vector<data::Column>& columns = m_db.Columns(state->table);
  for (size_t i = 0; i < columns.size(); ++i) {
    // A type set through SetItemType goes before the default that follows from the column's kind.
    auto type = state->itemTypes.find(static_cast<int>(i));
    items.emplace_back(platform::Utf8ToUtf16(columns[i].name),
                       type != state->itemTypes.end() ? type->second : DefaultItemType(columns[i].kind));
    if (columns[i].key) keys.push_back(platform::Utf8ToUtf16(columns[i].name));
  }
  // The first key column in column order serves as the default key; a file without key columns
  // gets an empty name.
  if (!keys.empty()) key = keys.front();
  return new CStandinFileDescription(std::move(items), std::move(key), std::move(keys));
}

IHostDataItem* CStandinDataContext::ItemAccessor(const char16_t* file, const char16_t* item) {
  IHostDataItem* accessor = GetItem(file, item);
  // The caller gets a reference of its own and has to release it; the one in m_items stays with
  // the context.
  if (accessor) accessor->AddRef();
  return accessor;
}

int32_t CStandinDataContext::SetRangeFilter(const char16_t* file, const char16_t* item, const CValue& low,
                                            const CValue& high, int32_t flags) {
  Begin();
  CValue lowCopy(low);
  CValue highCopy(high);
  if (m_recording)
    m_calls.push_back("SetRangeFilter(" + Utf8Of(file) + "," + Utf8Of(item) + "," + Utf8Of(lowCopy.GetTextPtr()) + "," +
                      std::to_string(flags) + ")");
  int column = -1;
  FileState* state = ReadState(file, item, column);
  if (!state) return 0;
  if (column < 0) return Fail(kCodeUnknownItem, "no item to filter by");
  const data::Field::Kind kind = m_db.Columns(state->table)[static_cast<size_t>(column)].kind;
  data::Field from;
  data::Field to;
  // Both bounds are converted before the filter is set, so a bound that does not convert leaves
  // the former filter in force. Both are then passed on, so this call has no open side: a null
  // value becomes a null bound.
  if (!FieldFromValue(low, kind, from) || !FieldFromValue(high, kind, to)) {
    return Fail(kCodeUnknownItem, "the bounds do not convert to the item's type");
  }
  return SetFilter(file, item, &from, &to) ? 1 : Fail(kCodeUnknownItem, m_error);
}

void CStandinDataContext::ResetFilter(const char16_t* file, const char16_t* item) {
  Record("ResetFilter", file, item);
  ClearFilter(file);
}

bool CStandinDataContext::IsEmpty(int32_t* empty, const char16_t* file, const char16_t* item) {
  Begin();
  Record("IsEmpty", file, item);
  int column = -1;
  // Looks for a first record under the filter without making it current; the file's record and
  // buffer stay untouched.
  FileState* state = ReadState(file, item, column);
  if (!state || !empty) return false;
  *empty = m_db.First(state->table, BrowseOf(*state, column)) == 0 ? 1 : 0;
  return true;
}

bool CStandinDataContext::CompareValues(int32_t* order, const char16_t* file, const char16_t* item, const CValue& a,
                                        const CValue& b) {
  FileState* state = State(file, false);
  if (!state || !order) return false;
  const int column = Column(*state, item);
  if (column < 0) return false;
  const data::Field::Kind kind = m_db.Columns(state->table)[static_cast<size_t>(column)].kind;
  data::Field x;
  data::Field y;
  // Both values are brought to the column's kind first, so the column decides how they compare: as
  // numbers in an integer column, 10 ranks above 9 even if both arrive as texts. A value that does
  // not convert gives false and leaves the order unset.
  if (!FieldFromValue(a, kind, x) || !FieldFromValue(b, kind, y)) return false;
  *order = CompareFields(x, y);
  return true;
}

char16_t* CStandinDataContext::CurrentItem(const char16_t* file) {
  const FileState* state = State(file);
  // In record-number order there is no current item, and the answer is null.
  if (!state || state->column < 0) return nullptr;
  return HostText(platform::Utf8ToUtf16(m_db.Columns(state->table)[static_cast<size_t>(state->column)].name));
}

bool CStandinDataContext::FileProperty(const char16_t* file, int32_t property, CValue& value) {
  const FileState* state = State(file);
  if (!state) return false;
  // Property 12 gives the kind set through SetFileKind, 103 and 104 the lower and upper bound of
  // the filter. A kind of 0 and a bound that is not there count as not available, like every other
  // number.
  switch (property) {
    case 12: return state->kind != 0 && value.SetInt(state->kind) == kValueDone;
    case 103:
      return state->filter.filterColumn >= 0 && state->filter.hasLow && ValueFromField(state->filter.low, value);
    case 104:
      return state->filter.filterColumn >= 0 && state->filter.hasHigh && ValueFromField(state->filter.high, value);
    default: return false;
  }
}

void CStandinDataContext::CloseFile(const char16_t* file) { Record("CloseFile", file); }

void CStandinDataContext::ReleaseSource(int32_t a, const char16_t* name, int32_t b, int32_t c, int32_t d, int32_t e) {
  if (m_recording)
    m_calls.push_back("ReleaseSource(" + std::to_string(a) + "," + Utf8Of(name) + "," + std::to_string(b) + "," +
                      std::to_string(c) + "," + std::to_string(d) + "," + std::to_string(e) + ")");
}

// The pointer refers to the context's own text and holds until the next error or clearing changes
// it.
const char16_t* CStandinDataContext::GetErrorText() { return m_errorText.c_str(); }

int64_t CStandinDataContext::PositionRecordNumber(int32_t position) {
  const SavedPosition* found = m_positions.Find(position);
  // The answer 0 covers both an unknown position and one that was saved without a current record.
  return found ? found->record : 0;
}

int64_t CStandinDataContext::CurrentRecordNumber(const char16_t* file) {
  const FileState* state = State(file);
  return state ? state->record : 0;
}

int32_t CStandinDataContext::ReadRecordNumber(const char16_t* file, int64_t number, int32_t options) {
  Begin();
  ++m_moves;
  Record("ReadRecordNumber", file, nullptr, number);
  (void)options;
  int column = -1;
  FileState* state = ReadState(file, nullptr, column);
  if (!state) return 0;
  state->scan.End();
  // A number below 1 is refused before the database is asked, and a deleted record counts as
  // missing. Out runs before Fail here as well, so that the message of Fail is the one that
  // remains.
  if (number < 1 || m_db.IsDeleted(state->table, number) || !MakeCurrent(*state, number)) {
    Out(*state, Place::Unknown);
    return Fail(kCodeRecordRemoved, "no record of that number");
  }
  state->place = Place::Unknown;
  return 1;
}

int32_t CStandinDataContext::RecordState(const char16_t* file) {
  const FileState* state = State(file);
  if (!state || state->record == 0) return 0;
  // Three answers are possible: 0 without a current record, 1 for a record that is present, 3 for
  // one deleted since it became current.
  return m_db.IsDeleted(state->table, state->record) ? 3 : 1;
}

int32_t CStandinDataContext::SeekPerMille(const char16_t* file, const char16_t* item, int32_t perMille,
                                          int32_t options) {
  Begin();
  ++m_moves;
  Record("SeekPerMille", file, item, perMille);
  (void)options;
  int column = -1;
  FileState* state = ReadState(file, item, column);
  if (!state) return 0;
  state->scan.End();
  state->column = column;
  const int64_t count = m_db.Count(state->table, BrowseOf(*state, column));
  // Values outside 1 to 1000 are moved to the nearer limit, which keeps the skip below the number
  // of records. With 250 records, 500 gives a skip of 499 * 250 / 1000 = 124, so place 125, and
  // 1000 gives a skip of 249, the last record.
  const int64_t mille = perMille < 1 ? 1 : perMille > 1000 ? 1000 : perMille;
  // The first record of the per-mille slice: place 1 + (p - 1) * count / 1000.
  const int64_t skip = count > 0 ? (mille - 1) * count / 1000 : 0;
  const int64_t target = count > 0 ? m_db.First(state->table, BrowseOf(*state, column), skip) : 0;
  if (target == 0) {
    Out(*state, Place::AfterLast);
  } else {
    (void)MakeCurrent(*state, target);
  }
  m_error.clear();
  return 1;
}

int32_t CStandinDataContext::PerMilleOfCurrent(const char16_t* file, const char16_t* item, int32_t options) {
  (void)options;
  Record("PerMilleOfCurrent", file, item);
  if (!m_perMilleKnown) return 0;
  FileState* state = State(file);
  if (!state || state->record == 0) return 0;
  const int column = Column(*state, item);
  if (item && *item && column < 0) return 0;
  const data::Browse browse = BrowseOf(*state, column);
  const int64_t count = m_db.Count(state->table, browse);
  const int64_t place = m_db.PlaceOf(state->table, browse, state->record);
  // A record outside the filter has no place, and the answer is then 0, as for an unknown file.
  if (count <= 0 || place <= 0) return 0;
  // Place 125 of 250 gives 1 + 124 * 1000 / 250 = 497. SeekPerMille with 497 skips 496 * 250 /
  // 1000 = 124 and returns to place 125, though the first way there may have been by 500. The last
  // record does not give 1000 here but 997.
  return static_cast<int32_t>(1 + (place - 1) * 1000 / count);
}

int64_t CStandinDataContext::SkipCounted(const char16_t* file, const char16_t* item, int64_t count,
                                         int32_t /*options*/) {
  Begin();
  ++m_moves;
  Record("SkipCounted", file, item, count);
  int column = -1;
  FileState* state = ReadState(file, item, column);
  // Returns the number of records actually moved, without a sign for the direction; 0 also covers
  // a failure and a file without a current record.
  if (!state || count == 0 || state->record == 0) return 0;
  const bool forward = count > 0;
  // The smallest 64-bit number has no positive counterpart, so it is replaced by the largest one
  // before the sign is turned.
  const int64_t steps = forward ? count : (count == INT64_MIN ? INT64_MAX : -count);
  state->column = column;
  state->scan.End();
  const data::Browse browse = BrowseOf(*state, column);
  const int64_t target = m_db.Step(state->table, browse, state->record, forward, steps - 1);
  if (target != 0) {
    (void)MakeCurrent(*state, target);
    return steps;
  }
  // Fewer records than asked: go to the last one in that direction.
  const int64_t place = m_db.PlaceOf(state->table, browse, state->record);
  const int64_t total = m_db.Count(state->table, browse);
  // From place 8 of 10, a skip of 5 finds no target; 10 - 8 = 2 records remain, and the file moves
  // to place 10 and returns 2. Backward from place 3, 3 - 1 = 2 remain. On the end itself the
  // result is 0 and the record stays current.
  const int64_t moved = place <= 0 ? 0 : forward ? total - place : place - 1;
  if (moved > 0) {
    const int64_t last = m_db.Step(state->table, browse, state->record, forward, moved - 1);
    if (last != 0) (void)MakeCurrent(*state, last);
  }
  m_error.clear();
  return moved;
}

bool CStandinDataContext::CanSkip(const char16_t* /*file*/) { return true; }

bool CStandinDataContext::CountRecords(const char16_t* file, const char16_t* item, int32_t batch, int64_t* count,
                                       int32_t* more) {
  Record("CountRecords", file, item, batch);
  FileState* state = State(file);
  // With m_countsItself off the context declines to count, and the caller gets neither a number
  // nor a hint that more follows. Otherwise the whole count is made in one call, whatever the
  // batch size, so nothing is left to continue.
  if (!m_countsItself || !state || !count || !more) return false;
  *count = m_db.Count(state->table, BrowseOf(*state, -1));
  *more = 0;
  return true;
}

void CStandinDataContext::SetBrowseItem(const char16_t* file, const char16_t* item) {
  Record("SetBrowseItem", file, item);
  FileState* state = State(file);
  if (!state) return;
  const int column = Column(*state, item);
  // An unknown name keeps the present order. A missing item or the best-key item leads on with
  // column -1, the record-number order.
  if (item && *item && item[0] != u'\u0004' && column < 0) return;
  if (column != state->column) {
    state->column = column;
    // The record stays current and nothing is read; the next move finds out where the record
    // stands in the new order.
    state->place = Place::Unknown;
  }
}

// ---------------------------------------------------------------------------
// Writing records (the record context's view)

namespace {
constexpr int32_t kCodeNoCurrentRecord = 70101;
constexpr int32_t kCodeWriteRefused = 70102;
}  // namespace

int32_t CStandinDataContext::AddRecord(const char16_t* file) { return WriteRecord("AddRecord", file, 0); }
int32_t CStandinDataContext::ModifyRecord(const char16_t* file) { return WriteRecord("ModifyRecord", file, 1); }
int32_t CStandinDataContext::DeleteRecord(const char16_t* file) { return WriteRecord("DeleteRecord", file, 2); }

// Common path of the three writes: 0 adds the buffer as a new record, 1 stores it in the current
// one, 2 deletes the current one. A refusal set beforehand applies to one write and is independent
// of the one for reads and seeks.
int32_t CStandinDataContext::WriteRecord(const char* name, const char16_t* file, int how) {
  Begin();
  Record(name, file);
  if (m_failWriteCode) {
    const int32_t code = m_failWriteCode;
    m_failWriteCode = 0;
    return Fail(code, "write refused");
  }
  FileState* state = State(file, false);
  if (!state) return Fail(kCodeUnknownFile, "unknown file " + Utf8Of(file));
  // Checked before the write so that a missing or deleted record gets its own code instead of the
  // general refusal below. Adding needs no current record.
  if (how != 0 && (state->record == 0 || m_db.IsDeleted(state->table, state->record)))
    return Fail(kCodeNoCurrentRecord, "no current record");
  const bool written = how == 0 ? Add(file) != 0 : how == 1 ? Modify(file) : Delete(file);
  if (!written) return Fail(kCodeWriteRefused, m_error);
  m_error.clear();
  m_errorText.clear();
  return 1;
}

// ---- Data sources handed over by the language ----

// One reading of a defined source: a scan of its file in the source's order, each
// record's fields kept until the next one.
class CStandinDataSource final : public IHostDataSource {
 public:
  // The definition is copied, so sources defined later cannot disturb an open reading. The context
  // is held by reference and must outlive it. The reading has its own scan and fields: it neither
  // moves the file's current record nor follows the file's filter.
  CStandinDataSource(CStandinDataContext& context, const CStandinDataContext::DataSourceDefinition& definition)
      : m_context(context), m_definition(definition) {
    const std::vector<data::Column>& columns = context.m_db.Columns(definition.table);
    for (int column : definition.columns) m_names.push_back(platform::Utf8ToUtf16(columns[size_t(column)].name));
  }
  void Release() override { delete this; }
  int32_t GetItemCount() override { return static_cast<int32_t>(m_names.size()); }
  const char16_t* GetItemName(int32_t item) override {
    return item >= 0 && size_t(item) < m_names.size() ? m_names[size_t(item)].c_str() : nullptr;
  }
  // Gives 1 for a record, 0 at the end and -1 on failure. The scan starts with the first call, not
  // in the constructor. Once the reading has ended, also by a failure, further calls give 0.
  int32_t Next() override {
    m_current = false;
    if (m_ended) return 0;
    if (!m_scan.IsActive()) {
      // An inactive scan is normal before the first record; after that it means that the scan was
      // ended from outside.
      if (m_started) {
        // The database changed under the scan: the reading cannot go on.
        m_ended = true;
        m_context.Fail(kCodeSourceChanged, "the data source changed while it was read");
        return -1;
      }
      m_started = true;
      data::Browse browse;
      browse.column = m_definition.orderColumn;
      if (!m_context.m_db.StartScan(m_scan, m_definition.table, browse)) {
        m_ended = true;
        m_context.Fail(kCodeSourceChanged, m_context.m_db.LastError());
        return -1;
      }
    }
    if (m_context.m_db.ScanNext(m_scan, m_fields) == 0) {
      m_ended = true;
      return 0;
    }
    m_current = true;
    return 1;
  }
  bool ReadItem(int32_t item, CValue& value) override {
    // Items can be read only after Next has returned 1. The index counts from 0 within the source,
    // not the file: with the columns {2, 0}, item 0 reads field 2 of the record.
    if (!m_current || item < 0 || size_t(item) >= m_definition.columns.size()) return false;
    const size_t column = size_t(m_definition.columns[size_t(item)]);
    return column < m_fields.size() && ValueFromField(m_fields[column], value);
  }

 private:
  static constexpr int32_t kCodeSourceChanged = 70103;
  ~CStandinDataSource() = default;
  CStandinDataContext& m_context;
  CStandinDataContext::DataSourceDefinition m_definition;
  std::vector<std::u16string> m_names;
  data::CScan m_scan;
  std::vector<data::Field> m_fields;
  bool m_started = false;
  bool m_ended = false;
  bool m_current = false;
};

// Stores a definition and returns its handle, or 0 if the file, the order item or one of the items
// is unknown; nothing is stored then. An empty item list takes every column in file order.
int32_t CStandinDataContext::DefineDataSource(const char16_t* file, const char16_t* orderItem,
                                              const std::vector<std::u16string>& items, const char16_t* name) {
  const FileState* state = State(file, false);
  if (!state) return 0;
  DataSourceDefinition definition;
  definition.table = state->table;
  if (orderItem && *orderItem) {
    definition.orderColumn = m_db.FindColumn(state->table, Utf8Of(orderItem));
    if (definition.orderColumn < 0) return 0;
  }
  if (items.empty()) {
    for (size_t i = 0; i < m_db.Columns(state->table).size(); ++i) definition.columns.push_back(static_cast<int>(i));
  }
  for (const std::u16string& item : items) {
    const int column = m_db.FindColumn(state->table, Utf8Of(item.c_str()));
    if (column < 0) return 0;
    definition.columns.push_back(column);
  }
  definition.name = name ? name : u"";
  m_dataSources.push_back(std::move(definition));
  // The handle is the position counted from 1, which keeps 0 free for failure; OpenDataSource
  // takes 1 off again.
  return static_cast<int32_t>(m_dataSources.size());
}

IHostDataSource* CStandinDataContext::OpenDataSource(int32_t handle, const char16_t* name) {
  Begin();
  if (m_recording) m_calls.push_back("OpenDataSource(" + std::to_string(handle) + "," + Utf8Of(name) + ")");
  // A name takes precedence over the handle, which is then ignored. Defined sources are searched
  // before files, so a definition with a file's name hides that file, and of two definitions with
  // the same name the earlier one is opened. Definitions without a name are skipped and can be
  // reached by handle.
  if (name) {
    const std::string wanted = UpperKey(name);
    for (const DataSourceDefinition& definition : m_dataSources) {
      if (!definition.name.empty() && UpperKey(definition.name.c_str()) == wanted) {
        return new CStandinDataSource(*this, definition);
      }
    }
    // A file's name: every item, in record-number order.
    if (const FileState* state = State(name, false)) {
      DataSourceDefinition whole;
      whole.table = state->table;
      for (size_t i = 0; i < m_db.Columns(state->table).size(); ++i) whole.columns.push_back(static_cast<int>(i));
      return new CStandinDataSource(*this, whole);
    }
    Fail(kCodeUnknownFile, "unknown data source " + Utf8Of(name));
    return nullptr;
  }
  if (handle < 1 || size_t(handle) > m_dataSources.size()) {
    Fail(kCodeUnknownFile, "unknown data source " + std::to_string(handle));
    return nullptr;
  }
  // The caller owns the returned reading and ends it with Release.
  return new CStandinDataSource(*this, m_dataSources[size_t(handle) - 1]);
}

char16_t* CStandinDataContext::DataSourceFile(int32_t handle) {
  if (m_recording) m_calls.push_back("DataSourceFile(" + std::to_string(handle) + ")");
  if (handle < 1 || size_t(handle) > m_dataSources.size()) return nullptr;
  const int table = m_dataSources[size_t(handle) - 1].table;
  // The definition keeps the table number alone, so the name is found by looking up each file
  // until the numbers agree. The caller owns the returned text.
  for (const std::string& name : m_db.FileNames()) {
    if (m_db.FindFile(name) == table) return HostText(platform::Utf8ToUtf16(name));
  }
  return nullptr;
}

}  // namespace qz::standin
