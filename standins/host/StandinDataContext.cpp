#include "standins/host/StandinDataContext.h"

#include <cstring>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::standin {
namespace {

std::string Utf8Of(const char16_t* text) { return text ? platform::Utf16ToUtf8(text) : std::string(); }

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

// A value as a field of the column's kind; false when it cannot be converted.
bool FieldFromValue(const CValue& value, data::Field::Kind kind, data::Field& field) {
  if (value.IsNull()) {
    field = data::Field{};
    return true;
  }
  CValue copy(value);
  if (kind == data::Field::kInteger) {
    int64_t n = 0;
    if (copy.GetInt64Widened(n) != kValueDone) {
      if (copy.ConvertTo(kTypeInt64, nullptr, 1) != kValueDone || copy.GetInt64(n) != kValueDone) return false;
    }
    field = data::Field::Integer(n);
    return true;
  }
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

bool ValueFromField(const data::Field& field, CValue& value) {
  switch (field.kind) {
    case data::Field::kInteger: return value.SetInt64(field.integer) == kValueDone;
    case data::Field::kText:
      return value.SetText110(platform::Utf8ToUtf16(field.bytes).c_str()) == kValueDone;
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
  CStandinDataItem(CStandinDataContext* context, std::string file, std::vector<int> columns, data::Field::Kind kind)
      : m_context(context), m_file(std::move(file)), m_columns(std::move(columns)), m_kind(kind),
        m_generation(context->m_generation) {}

  void Detach() { m_context = nullptr; }
  const std::string& File() const { return m_file; }

  bool IsCurrent() override {
    return m_context && m_generation == m_context->m_generation && m_context->m_states.count(m_file);
  }
  void AddRef() override { ++m_references; }
  void Release() override {
    if (--m_references == 0) delete this;
  }
  bool Read(CValue& value, int32_t subscript, int32_t /*options*/) override {
    const data::Field* field = Field(subscript, true);
    return field && ValueFromField(*field, value);
  }
  bool ReadLinked(CValue& value, int32_t subscript, int32_t options) override {
    return Read(value, subscript, options);
  }
  bool Write(const CValue& value, int32_t subscript, int32_t /*options*/) override {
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
    if (!IsCurrent() || subscript < 1 || static_cast<size_t>(subscript) > m_columns.size()) return nullptr;
    auto it = m_context->m_states.find(m_file);
    if (read && it->second.record == 0) return nullptr;
    std::vector<data::Field>& buffer = it->second.buffer;
    const auto column = static_cast<size_t>(m_columns[static_cast<size_t>(subscript - 1)]);
    return column < buffer.size() ? &buffer[column] : nullptr;
  }

  CStandinDataContext* m_context;
  std::string m_file;
  std::vector<int> m_columns;  // occurrence k in m_columns[k - 1]
  data::Field::Kind m_kind;
  uint32_t m_generation;
  int32_t m_references = 1;
};

CStandinDataContext::CStandinDataContext() { (void)Open(":memory:"); }

CStandinDataContext::~CStandinDataContext() {
  for (auto& [key, item] : m_items) {
    item->Detach();
    item->Release();
  }
}

bool CStandinDataContext::Open(const std::string& path) {
  ++m_generation;
  m_states.clear();
  m_positions.clear();
  if (!m_db.Open(path)) return Error(m_db.LastError());
  for (const std::string& name : m_db.FileNames()) {
    FileState& state = m_states[UpperKey(platform::Utf8ToUtf16(name).c_str())];
    state.table = m_db.FindFile(name);
  }
  return true;
}

void CStandinDataContext::Record(const char* name, const char16_t* a, const char16_t* b, int64_t n) {
  std::string line = name;
  line += "(";
  if (a) line += Utf8Of(a);
  if (b) line += "," + Utf8Of(b);
  if (n) line += "," + std::to_string(n);
  line += ")";
  m_calls.push_back(std::move(line));
}

bool CStandinDataContext::Error(std::string text) {
  m_error = std::move(text);
  m_errorText = platform::Utf8ToUtf16(m_error);
  return false;
}

CStandinDataContext::FileState* CStandinDataContext::State(const char16_t* file, bool record) {
  auto it = m_states.find(UpperKey(file));
  if (it == m_states.end()) {
    if (record) Error("unknown file " + Utf8Of(file));
    return nullptr;
  }
  return &it->second;
}

const CStandinDataContext::FileState* CStandinDataContext::State(const char16_t* file) const {
  auto it = m_states.find(UpperKey(file));
  return it == m_states.end() ? nullptr : &it->second;
}

int CStandinDataContext::Column(const FileState& state, const char16_t* item) {
  if (!item || !*item) return -1;
  const int column = m_db.FindColumn(state.table, Utf8Of(item));
  if (column < 0) Error("unknown item " + Utf8Of(item));
  return column;
}

data::Browse CStandinDataContext::BrowseOf(const FileState& state, int column) const {
  data::Browse browse = state.filter;
  browse.column = column;
  browse.descending = false;
  return browse;
}

bool CStandinDataContext::MakeCurrent(FileState& state, int64_t record) {
  std::vector<data::Field> values;
  if (!m_db.Read(state.table, record, values)) return Error(m_db.LastError());
  state.record = record;
  state.place = Place::At;
  state.buffer = std::move(values);
  return true;
}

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
  state = FileState{};
  state.table = table;
  state.buffer.assign(columns.size(), data::Field{});
  return true;
}

bool CStandinDataContext::SetBuffer(const char16_t* file, const std::vector<data::Field>& values) {
  FileState* state = State(file);
  if (!state) return false;
  if (values.size() != m_db.Columns(state->table).size()) return Error("wrong number of values");
  state->buffer = values;
  return true;
}

std::vector<data::Field> CStandinDataContext::Buffer(const char16_t* file) const {
  const FileState* state = State(file);
  return state ? state->buffer : std::vector<data::Field>{};
}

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
  state->place = Place::Unknown;
  return true;
}

bool CStandinDataContext::Delete(const char16_t* file) {
  FileState* state = State(file);
  if (!state) return false;
  if (state->record == 0) return Error("no current record");
  if (!m_db.SetDeleted(state->table, state->record, true)) return Error(m_db.LastError());
  state->place = Place::Unknown;
  return true;
}

// ---------------------------------------------------------------------------
// Browsing

bool CStandinDataContext::Move(const char* name, const char16_t* file, const char16_t* item, bool first,
                               bool forward) {
  Record(name, file, item);
  FileState* state = State(file);
  if (!state) return false;
  const int column = Column(*state, item);
  if (item && *item && column < 0) return Out(*state, Place::Unknown);
  if (column != state->column) {
    state->column = column;
    state->place = Place::Unknown;
  }
  data::Browse browse = BrowseOf(*state, column);
  if (state->place == Place::Unknown) {
    state->place = state->record > 0 && m_db.Passes(state->table, browse, state->record) ? Place::At
                   : forward                                                               ? Place::BeforeFirst
                                                                                           : Place::AfterLast;
  }
  int64_t target = 0;
  if (first || state->place != Place::At) {
    // From an end: the first record in the direction of the move, unless the browse
    // already ran off that side.
    const bool fromEnd = first || (state->place == Place::BeforeFirst) == forward;
    if (fromEnd) {
      browse.descending = !forward;
      target = m_db.First(state->table, browse);
    }
  } else {
    target = m_db.Step(state->table, browse, state->record, forward);
  }
  if (target == 0) return Out(*state, forward ? Place::AfterLast : Place::BeforeFirst);
  return MakeCurrent(*state, target);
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
  if ((item && *item && column < 0) || place < 1) return Out(*state, Place::Unknown);
  state->column = column;
  const int64_t target = m_db.First(state->table, BrowseOf(*state, column), place - 1);
  return target ? MakeCurrent(*state, target) : Out(*state, Place::AfterLast);
}

int64_t CStandinDataContext::RecordNumber(const char16_t* file) const {
  const FileState* state = State(file);
  return state ? state->record : 0;
}

int64_t CStandinDataContext::PlaceOfCurrent(const char16_t* file) {
  FileState* state = State(file);
  if (!state || state->record == 0) return 0;
  return m_db.PlaceOf(state->table, BrowseOf(*state, state->column), state->record);
}

int64_t CStandinDataContext::RecordCount(const char16_t* file) {
  FileState* state = State(file);
  return state ? m_db.Count(state->table, BrowseOf(*state, -1)) : 0;
}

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
  return true;
}

void CStandinDataContext::ClearFilter(const char16_t* file) {
  if (FileState* state = State(file)) {
    state->filter = data::Browse{};
    state->place = Place::Unknown;
  }
}

void CStandinDataContext::SetSourceQuery(const char16_t* file, const char16_t* query) {
  if (FileState* state = State(file)) state->query = query ? query : u"";
}

// ---------------------------------------------------------------------------
// IHostDataContext

IHostDataItem* CStandinDataContext::GetItem(const char16_t* source, const char16_t* item) {
  Record("GetItem", source, item);
  FileState* state = State(source);
  if (!state) return nullptr;
  const int column = Column(*state, item);
  if (column < 0) return item && *item ? nullptr : (Error("no item given"), nullptr);
  const auto key = std::make_pair(UpperKey(source), column);
  auto it = m_items.find(key);
  if (it != m_items.end() && !it->second->IsCurrent()) {
    it->second->Release();
    m_items.erase(it);
    it = m_items.end();
  }
  if (it == m_items.end()) {
    const data::Field::Kind kind = m_db.Columns(state->table)[static_cast<size_t>(column)].kind;
    // The further occurrences of an array item: the columns "ITEM[2]", "ITEM[3]"...
    std::vector<int> columns{column};
    const std::string name = Utf8Of(item);
    for (int k = 2;; ++k) {
      const int next = m_db.FindColumn(state->table, name + "[" + std::to_string(k) + "]");
      if (next < 0) break;
      columns.push_back(next);
    }
    it = m_items.emplace(key, new CStandinDataItem(this, key.first, std::move(columns), kind)).first;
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
    Out(*state, Place::Unknown);
    return Error("the value does not convert to the key's type");
  }
  // The first record whose key equals the value, in key order.
  state->column = column;
  const int64_t found = m_db.LowerBound(state->table, BrowseOf(*state, column), wanted);
  data::Field key;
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
  const int column = Column(*state, item);
  if (item && *item && column < 0) return false;
  if (m_nextPosition == INT32_MAX) m_nextPosition = 1;
  const int32_t id = m_nextPosition++;
  m_positions[id] = SavedPosition{UpperKey(source), state->record, column};
  *position = id;
  return true;
}

bool CStandinDataContext::RestorePosition(int32_t position, int32_t mode) {
  Record("RestorePosition", nullptr, nullptr, position);
  auto it = m_positions.find(position);
  if (it == m_positions.end()) return Error("unknown position");
  const SavedPosition saved = it->second;
  if (mode == kRestoreAndFree) m_positions.erase(it);
  auto state = m_states.find(saved.file);
  if (state == m_states.end()) return Error("the file of the position is gone");
  state->second.column = saved.column;
  if (saved.record == 0) {
    Out(state->second, Place::Unknown);
    return true;
  }
  if (!MakeCurrent(state->second, saved.record)) return Out(state->second, Place::Unknown);
  state->second.place = Place::Unknown;
  return true;
}

void CStandinDataContext::FreePosition(int32_t position) {
  Record("FreePosition", nullptr, nullptr, position);
  m_positions.erase(position);
}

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
  if (m_entered > 0) --m_entered;
}

const char16_t* CStandinDataContext::GetName() { return u"Stand-in database"; }

const char16_t* CStandinDataContext::GetErrorText() { return m_errorText.c_str(); }

}  // namespace qz::standin
