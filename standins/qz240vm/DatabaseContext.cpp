/*
 * Answers record-file calls (adds, writes, moves, seeks, filters, views, status words) from an
 * in-memory data::CDatabase. OpenAnalysis must come first: it parses a tab-separated description
 * into files and items and creates one table per file. A File holds the record buffer, the current
 * number and a place in the key order; moves and seeks go through Move or SeekTo and end in
 * MakeCurrent or MarkOut, which set the shared current file and the out and found flags. Writes
 * take the buffer through FieldsOf, then call Changed, which forces cursors to be worked out
 * again. Views are stored lists of record numbers that share the buffer of their file.
 */
#include "standins/qz240vm/DatabaseContext.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "platform/TextCodec.h"

namespace qz::standin {
namespace {

using T16 = qz::le::WideText16;

// UTF-16 -> UTF-8 (names, paths and values of the tests are plain texts).
std::string Utf8(T16 text) { return text ? platform::Utf16ToUtf8(text) : std::string(); }

std::u16string Wide(const std::string& text) {
  // Names are ASCII; other bytes map one to one (Latin-1).
  std::u16string out;
  out.reserve(text.size());
  // The unsigned loop variable prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (unsigned char c : text) out.push_back(c);
  return out;
}

// Touches ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// Gives the form under which files, views and items are stored, which makes lookups ignore ASCII
// case. A null name becomes the empty string.
std::string UpperName(T16 name) { return Upper(Utf8(name)); }

// Sign-extends a stored integer to 64 bits: the single byte 0xFF reads as -1. The values are
// copied out with memcpy because items are packed without alignment. Other sizes read as 0, though
// OpenAnalysis refuses them for integer items.
int64_t ReadInteger(const uint8_t* p, uint32_t size) {
  switch (size) {
    case 1:
      return static_cast<int8_t>(p[0]);
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case 8: {
      int64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
    default:
      return 0;
  }
}

void WriteInteger(uint8_t* p, uint32_t size, int64_t v) {
  // Stores the low bytes of the value, so one that is too wide wraps: 300 written to a 1-byte item
  // leaves 44.
  if (size == 1 || size == 2 || size == 4 || size == 8) std::memcpy(p, &v, size);  // little-endian
}

// A non-template overload wins over the template below on an equal match, so texts are logged
// quoted instead of as "out".
std::string ArgText(T16 v) { return v ? "\"" + Utf8(v) + "\"" : "null"; }
template <typename A>
std::string ArgText(A v) {
  // Integers print their value, while non-text pointers print a fixed word, so the addresses of
  // output words and reserved arguments do not make two logs differ.
  if constexpr (std::is_integral_v<A>) {
    return std::to_string(v);
  } else if constexpr (std::is_same_v<A, const void*>) {
    return v ? "ptr" : "null";
  } else {
    return v ? "out" : "null";
  }
}

}  // namespace

template <typename... A>
void StandinDatabaseContext::Trace(const char* name, A... arguments) {
  // With tracing off, no argument is converted to text.
  if (!m_trace) return;
  std::string line = name;
  line += "(";
  // The fold below runs left to right and clears this flag after the first argument, so commas
  // fall between arguments. A call with a file named A and the numbers 3, 0, 1 logs as
  // Write("A",3,0,1).
  bool first = true;
  ((line += (first ? "" : ","), line += ArgText(arguments), first = false), ...);
  line += ")";
  m_log.push_back(std::move(line));
}

// Returns to the state before an analysis was opened, and also drops the log, the mode words and
// the last error, which CloseAnalysis keeps. The trace switch and the last answer text are left
// alone.
void StandinDatabaseContext::ResetDatabase() {
  m_log.clear();
  m_files.clear();
  m_db.Close();
  m_views.clear();
  m_positions.clear();
  m_modes.clear();
  m_analysisPath.clear();
  m_currentFile.clear();
  m_cacheName.clear();
  // This pointer refers to an element of m_files, which has just been emptied, so it has to go
  // together with the files.
  m_cacheFile = nullptr;
  m_out = 1;
  m_found = 0;
  m_lastError = 0;
  m_attached = 0;
}

std::string StandinDatabaseContext::TraceText() const {
  std::string text;
  for (const std::string& line : m_log) text += line + "\n";
  return text;
}

// ---------------------------------------------------------------------------
// Lookups and cursors

StandinDatabaseContext::File* StandinDatabaseContext::FindFile(T16 name) {
  if (!name) return nullptr;
  // Repeated calls with the same spelling skip the conversion and the map search; another case of
  // the same name goes through the map and reaches the same File. The pointer stays good because
  // map elements do not move, and the methods that replace or empty m_files also clear the cache.
  if (m_cacheFile && m_cacheName == name) return m_cacheFile;
  auto it = m_files.find(UpperName(name));
  if (it == m_files.end()) return nullptr;
  m_cacheName = name;
  m_cacheFile = &it->second;
  return m_cacheFile;
}

StandinDatabaseContext::View* StandinDatabaseContext::FindView(T16 name) {
  // With no views the name is not even converted, which keeps failed file lookups cheap.
  if (!name || m_views.empty()) return nullptr;
  auto it = m_views.find(UpperName(name));
  return it == m_views.end() ? nullptr : &it->second;
}

// A file name takes precedence over a view name. A view resolves to the file it was built on, so
// record calls given either name work on one shared buffer and one current number.
StandinDatabaseContext::File* StandinDatabaseContext::FindFileOrViewFile(T16 name) {
  if (File* f = FindFile(name)) return f;
  if (View* v = FindView(name)) {
    auto it = m_files.find(v->file);
    return it == m_files.end() ? nullptr : &it->second;
  }
  return nullptr;
}

// Returns the zero-based place of the item, or -1 for a null, empty or unknown name. If two items
// share a name, the first one is found. Move, Position and ChangeKey take -1 as an order without a
// key, while SeekTo refuses it.
int StandinDatabaseContext::ItemIndex(const File& file, T16 name) const {
  if (!name || !*name) return -1;
  std::string upper = UpperName(name);
  for (size_t i = 0; i < file.items.size(); ++i) {
    if (file.items[i].name == upper) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// The value word of a search or a filter bound as a field of the item's kind: the
// integer itself for an integer item, else the ANSI text at that address (null =
// empty).
data::Field ValueField(char type, intptr_t value) {
  if (type == 'I') return data::Field::Integer(value);
  const char* text = value ? reinterpret_cast<const char*>(value) : "";
  return type == 'T' ? data::Field::Text(text) : data::Field::Bytes(text);
}

// A text item's bytes up to its terminating NUL.
std::string ItemText(const uint8_t* p, uint32_t size) {
  const void* nul = std::memchr(p, 0, size);
  const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : size;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Whether the record's item matches a search value: equal integers, or a text that
// starts with the value (ignoring ASCII case).
bool MatchesValue(const std::vector<uint8_t>& record, char type, uint32_t offset, uint32_t size, intptr_t value) {
  const uint8_t* p = record.data() + offset;
  if (type == 'I') return ReadInteger(p, size) == value;
  const std::string text = value ? reinterpret_cast<const char*>(value) : "";
  // The length test comes first, as a value longer than the item cannot match. The value "MAR"
  // matches an item holding "Martin", and an empty or null value matches whatever text is there.
  return text.size() <= size && data::CDatabase::StartsWithText(ItemText(p, size), text);
}

int CompareToValueText(const std::vector<uint8_t>& record, char type, uint32_t offset, uint32_t size,
                       intptr_t value) {
  const uint8_t* p = record.data() + offset;
  if (type == 'I') {
    const int64_t x = ReadInteger(p, size);
    // Compares instead of subtracting, since the difference of two 64-bit values can overflow.
    return x < value ? -1 : x > value ? 1 : 0;
  }
  return data::CDatabase::CompareText(ItemText(p, size), value ? reinterpret_cast<const char*>(value) : "");
}

}  // namespace

// Combines an order with the file's filter in one query description, so moves, seeks and view
// lists see the same set of records. The filter applies even when the order uses another item than
// the filtered one.
data::Browse StandinDatabaseContext::BrowseOf(const File& file, int keyItem) const {
  data::Browse browse;
  browse.column = keyItem;
  const FilterBounds& f = file.filter;
  // Defined and active are separate so that a filter can be switched off and on again without
  // losing its bounds.
  if (f.defined && f.active && f.item >= 0) {
    browse.filterColumn = f.item;
    browse.hasLow = f.hasLow;
    browse.hasHigh = f.hasHigh;
    browse.low = f.low;
    browse.high = f.high;
  }
  return browse;
}

// Builds the row for the database: one field per item in the order of the table's columns, then
// the raw record as the last field. OpenAnalysis creates the columns in the same order, so a
// change in one place needs the same change in the other.
std::vector<data::Field> StandinDatabaseContext::FieldsOf(const File& file, const std::vector<uint8_t>& record) const {
  std::vector<data::Field> fields;
  fields.reserve(file.items.size() + 1);
  for (const Item& item : file.items) {
    const uint8_t* p = record.data() + item.offset;
    if (item.type == 'I') {
      fields.push_back(data::Field::Integer(ReadInteger(p, item.size)));
    } else if (item.type == 'T') {
      fields.push_back(data::Field::Text(ItemText(p, item.size)));
    } else {
      fields.push_back(data::Field::Bytes(std::string(reinterpret_cast<const char*>(p), item.size)));
    }
  }
  // The raw copy is what RecordBytes reads back. It keeps the bytes after a text's terminating
  // NUL, which the separate text field loses.
  fields.push_back(data::Field::Bytes(std::string(record.begin(), record.end())));
  return fields;
}

bool StandinDatabaseContext::RecordBytes(const File& file, int64_t number, std::vector<uint8_t>& bytes) {
  data::Field field;
  // The raw record is the column after the items, hence the item count as its index. On failure
  // the caller's vector is left as it was.
  if (!m_db.ReadColumn(file.table, number, static_cast<int>(file.items.size()), field)) return false;
  // The result has the file's record size even if the stored field is shorter, so item offsets
  // stay inside the vector.
  bytes.assign(file.size, 0);
  std::memcpy(bytes.data(), field.bytes.data(), std::min<size_t>(field.bytes.size(), bytes.size()));
  return true;
}

void StandinDatabaseContext::BuildOrder(File& file, int keyItem, std::vector<int64_t>& order) {
  // The filter in force at this moment shapes the list; later filter changes do not reach a view
  // until its list is built again.
  order = m_db.Collect(file.table, BrowseOf(file, keyItem));
}

// Makes a record current for its file and for the status calls, refilling the buffer from the
// table. It leaves the place alone, so the caller has to set that itself where the record's
// standing in the order is known.
void StandinDatabaseContext::MakeCurrent(File& file, int64_t number) {
  file.number = number;
  // If the record cannot be read the buffer is zeroed, so data of the previous record does not
  // show under the new number.
  if (!RecordBytes(file, number, file.current)) file.current.assign(file.size, 0);
  m_currentFile = file.name;
  m_out = 0;
  m_found = 1;
}

// Reports a failed move or read. The file's number and buffer stay as they were, so the last good
// record can still be fetched. A null file leaves the current file name unchanged.
void StandinDatabaseContext::MarkOut(File* file) {
  if (file) m_currentFile = file->name;
  m_out = 1;
  m_found = 0;
}

// To be called after a change to records or filter, as old cursor places may no longer hold. View
// cursors are forgotten too, but their lists stay as they are until ExecuteView or SortView
// rebuilds them.
void StandinDatabaseContext::Changed(File& file) {
  file.place = Place::Unknown;
  ++file.version;
  for (auto& [name, view] : m_views) {
    if (view.file == file.name) view.posKnown = false;
  }
}

// A view is a snapshot of record numbers: moves go through its list.
int32_t StandinDatabaseContext::MoveInView(View& view, Step step, int64_t count) {
  auto it = m_files.find(view.file);
  if (it == m_files.end()) {
    m_lastError = 1;
    MarkOut(nullptr);
    return 0;
  }
  File& file = it->second;
  const auto size = static_cast<int64_t>(view.order.size());
  int64_t& pos = view.pos;
  // The cursor is unknown after a change or a failed seek, and is then worked out from the file's
  // current record number.
  if (!view.posKnown) {
    // Find the current record in this order; before the first when it is not there.
    auto found = std::find(view.order.begin(), view.order.end(), file.number);
    pos = found == view.order.end() ? -1 : static_cast<int64_t>(found - view.order.begin());
    // A backward move starts after the end instead. With the list 7, 3, 9 and current record 5,
    // Next goes from -1 to 0 and gives 7, while Previous goes from 3 to 2 and gives 9.
    if (found == view.order.end() && (step == Step::Previous || step == Step::Backward)) pos = size;
    view.posKnown = true;
  }
  switch (step) {
    case Step::First: pos = 0; break;
    case Step::Last: pos = size - 1; break;
    case Step::Next: pos = pos + 1; break;
    case Step::Previous: pos = pos - 1; break;
    case Step::Forward: pos = pos + count; break;
    case Step::Backward: pos = pos - count; break;
  }
  if (pos < 0 || pos >= size) {
    // The cursor rests just one place outside the list however far the move went. In a list of 3,
    // going forward 10 from place 1 gives 11, which becomes 3, so the next Previous lands on the
    // last record. In an empty list First and Last both end here.
    pos = pos < 0 ? -1 : size;
    MarkOut(&file);
    return 0;
  }
  MakeCurrent(file, view.order[static_cast<size_t>(pos)]);
  return 1;
}

// A file's moves are indexed queries from the current record: the record after or
// before it in the key's order, or the first or last of the order.
int32_t StandinDatabaseContext::Move(T16 name, T16 key, Step step, int64_t count) {
  File* file = FindFile(name);
  if (!file) {
    if (View* view = FindView(name)) return MoveInView(*view, step, count);
    m_lastError = 1;
    MarkOut(nullptr);
    return 0;
  }
  const int keyItem = ItemIndex(*file, key);
  const std::string orderKey = keyItem < 0 ? std::string() : file->items[static_cast<size_t>(keyItem)].name;
  // A place such as "after the last" has meaning in one order only, so a change of key makes it
  // unknown while the current number is kept.
  if (file->orderKey != orderKey) {
    file->orderKey = orderKey;
    file->place = Place::Unknown;
  }
  data::Browse browse = BrowseOf(*file, keyItem);
  // Forward and backward by a count; a negative count goes the other way.
  bool forward = true;
  int64_t places = 1;
  switch (step) {
    case Step::First:
    case Step::Next: break;
    case Step::Last:
    case Step::Previous: forward = false; break;
    case Step::Forward: places = count; break;
    case Step::Backward:
      places = count;
      forward = false;
      break;
  }
  // Going forward by -2 becomes two places backward, the same as Back with 2, so the code below
  // deals with positive counts and a direction.
  if (places < 0) {
    places = -places;
    forward = !forward;
  }
  // The place is derived from the current number: on the record if it passes this browse,
  // otherwise outside the end from which the move enters. Next then starts with the first record
  // and Previous with the last.
  if (file->place == Place::Unknown) {
    const bool on = file->number > 0 && m_db.Passes(file->table, browse, file->number);
    file->place = on ? Place::At
                  : (step == Step::Previous || step == Step::Backward) ? Place::AfterLast
                                                                        : Place::BeforeFirst;
  }
  int64_t target = 0;
  if (step == Step::First || step == Step::Last) {
    // Last is found as the first record of the reversed order.
    browse.descending = !forward;
    target = m_db.First(file->table, browse);
  } else if (places == 0) {
    // A count of 0 reads the current record again if the cursor stands on one, and otherwise
    // reports out without moving.
    target = file->place == Place::At ? file->number : 0;
  } else if (file->place == Place::At) {
    // The last argument counts the records skipped beyond the neighbour: Next passes 0, and
    // Advance by 3 passes 2.
    target = m_db.Step(file->table, browse, file->number, forward, places - 1);
  } else if ((file->place == Place::BeforeFirst) == forward) {
    // The cursor enters the order here, forward from before the first or backward from after the
    // last, counting from the end it enters by. Moving further away from either end matches no
    // branch, so the target stays 0.
    browse.descending = !forward;
    target = m_db.First(file->table, browse, places - 1);
  }
  if (target == 0) {
    // Running off an end is remembered, so that a move the other way comes back to the end record.
    // A zero count made from outside keeps the side it was on.
    if (places != 0 || file->place == Place::At) file->place = forward ? Place::AfterLast : Place::BeforeFirst;
    MarkOut(file);
    return 0;
  }
  file->place = Place::At;
  MakeCurrent(*file, target);
  return 1;
}

// Takes the first record whose key is not below the value, then accepts it only if it matches.
// With the keys ADAMS, MARTIN and MILLER, seeking "MAR" lands on MARTIN; seeking "MB" reaches
// MILLER, which does not start with MB, and fails. Failure marks out but sets no error code.
int32_t StandinDatabaseContext::SeekTo(T16 name, T16 key, intptr_t value) {
  File* file = FindFile(name);
  View* view = file ? nullptr : FindView(name);
  if (view) {
    auto it = m_files.find(view->file);
    file = it == m_files.end() ? nullptr : &it->second;
  }
  if (!file) {
    MarkOut(nullptr);
    return 0;
  }
  const int keyItem = ItemIndex(*file, key);
  // A search needs an order to search in, so an unknown key fails here instead of falling back to
  // an order without a key.
  if (keyItem < 0) {
    MarkOut(file);
    return 0;
  }
  const Item& item = file->items[static_cast<size_t>(keyItem)];
  std::vector<uint8_t> bytes;
  // The binary search needs a list sorted by the item sought, so the key has to be the one the
  // view was created or last sorted with.
  if (view) {
    // The first record of the view's list whose key is not below the value.
    auto it = std::lower_bound(view->order.begin(), view->order.end(), value, [&](int64_t number, intptr_t v) {
      // A record that cannot be read counts as not below the value; the search may stop at it, and
      // the check that follows then turns it down.
      return RecordBytes(*file, number, bytes) && CompareToValueText(bytes, item.type, item.offset, item.size, v) < 0;
    });
    // The record is read again because the buffer holds whichever record the search probed last,
    // which need not be the one it settled on.
    if (it == view->order.end() || !RecordBytes(*file, *it, bytes) ||
        !MatchesValue(bytes, item.type, item.offset, item.size, value)) {
      view->posKnown = false;
      MarkOut(file);
      return 0;
    }
    view->pos = it - view->order.begin();
    view->posKnown = true;
    MakeCurrent(*file, *it);
    return 1;
  }
  // The file adopts the key, so a following Next with the same key goes on from the record found
  // instead of finding its place anew.
  if (file->orderKey != item.name) file->orderKey = item.name;
  const int64_t found = m_db.LowerBound(file->table, BrowseOf(*file, keyItem), ValueField(item.type, value));
  if (found == 0 || !RecordBytes(*file, found, bytes) || !MatchesValue(bytes, item.type, item.offset, item.size, value)) {
    // The current number is unchanged after a failed seek, so the next move sets out from the
    // record that was current before it.
    file->place = Place::Unknown;
    MarkOut(file);
    return 0;
  }
  file->place = Place::At;
  MakeCurrent(*file, found);
  return 1;
}


// Keeps the text in one member and hands out a pointer into it, so an answer holds until the next
// call that answers with a text. A caller that needs two at once has to copy the first.
StandinDatabaseContext::T16 StandinDatabaseContext::Answer(std::u16string text) {
  m_answer = std::move(text);
  return m_answer.c_str();
}

// Stores the new value and hands back the one before. A word that was not set yet counts as 1: a
// first call with 0 gives back 1, and a second call gives back 0.
void StandinDatabaseContext::ModeWord(const char* name, int32_t* inOut, int32_t value) {
  auto [it, added] = m_modes.emplace(name, 1);
  int32_t previous = it->second;
  it->second = value;
  if (inOut) *inOut = previous;
}

// ---------------------------------------------------------------------------
// Records

void StandinDatabaseContext::Release() {
  Trace("Release");
  // The count stops at zero. Reaching zero frees nothing; the files and their records stay.
  if (m_attached > 0) --m_attached;
}

// Fills the file's buffer without touching the table; Add, Write or Modify stores it afterwards.
void StandinDatabaseContext::PutRecord(T16 file, const void* buffer, uint32_t size) {
  Trace("PutRecord", file, size);
  File* f = FindFileOrViewFile(file);
  if (!f || !buffer) return;
  // Clearing first means a buffer shorter than the record leaves zeros in the rest, not remains of
  // the previous record.
  std::fill(f->current.begin(), f->current.end(), 0);
  std::memcpy(f->current.data(), buffer, std::min<size_t>(size, f->current.size()));
}

void StandinDatabaseContext::GetRecord(T16 file, void* buffer, uint32_t size) {
  Trace("GetRecord", file, size);
  File* f = FindFileOrViewFile(file);
  if (!f || !buffer) return;
  // The caller's buffer is filled to its full size: for a 60-byte record and a size of 100, 60
  // bytes are copied and 40 are zeroed. With an unknown file it is not touched.
  size_t n = std::min<size_t>(size, f->current.size());
  std::memcpy(buffer, f->current.data(), n);
  std::memset(static_cast<uint8_t*>(buffer) + n, 0, size - n);
}

void StandinDatabaseContext::CurrentFile(char16_t* name) {
  Trace("CurrentFile");
  if (!name) return;
  std::u16string wide = Wide(m_currentFile);
  // The caller has to provide room for 128 characters, which is 127 and the terminator.
  // OpenAnalysis limits file names to 127 bytes, so they fit.
  size_t n = std::min<size_t>(wide.size(), 127);
  std::copy_n(wide.data(), n, name);
  name[n] = 0;
}

void StandinDatabaseContext::Notify() { Trace("Notify"); }

// Like GetMemo below, this logs the call and answers 0; memos are not stored.
int32_t StandinDatabaseContext::SetMemo(T16 file, T16 item, intptr_t a, intptr_t b) {
  Trace("SetMemo", file, item, a, b);
  return 0;
}

int32_t StandinDatabaseContext::GetMemo(T16 file, T16 item, intptr_t a, intptr_t b) {
  Trace("GetMemo", file, item, a, b);
  return 0;
}

int32_t StandinDatabaseContext::IsOut() { return m_out; }

int32_t StandinDatabaseContext::Add(T16 file, int32_t mode) {
  Trace("Add", file, mode);
  File* f = FindFile(file);
  if (!f) return 0;
  // Stores whatever the buffer holds; the database picks the number, with 0 meaning failure.
  const int64_t number = m_db.Add(f->table, FieldsOf(*f, f->current));
  if (number == 0) return 0;
  // Cursors are invalidated before the new record becomes current. The place stays unknown, so the
  // next move works it out from the new number under its own key and filter.
  Changed(*f);
  MakeCurrent(*f, number);
  return 1;
}

int32_t StandinDatabaseContext::Write(T16 file, int32_t record, int32_t zero, int32_t mode) {
  Trace("Write", file, record, zero, mode);
  File* f = FindFile(file);
  // The highest number accepted is one past the last: with 5 records, 6 passes and 7 is refused,
  // so a write cannot leave a gap in the numbering.
  if (!f || record < 1 || record > m_db.LastRecord(f->table) + 1) return 0;
  if (!m_db.Put(f->table, record, FieldsOf(*f, f->current))) return 0;
  Changed(*f);
  MakeCurrent(*f, record);
  return 1;
}

int32_t StandinDatabaseContext::Modify(T16 file, int32_t zero1, int32_t zero2, int32_t mode) {
  Trace("Modify", file, zero1, zero2, mode);
  File* f = FindFileOrViewFile(file);
  // Rewrites the current record and also accepts a view name. A file without a current record has
  // a number below 1 and is refused. Unlike Add and Write, failure here sets the error code.
  if (!f || f->number < 1 || f->number > m_db.LastRecord(f->table) ||
      !m_db.Update(f->table, f->number, FieldsOf(*f, f->current))) {
    m_lastError = 1;
    return 0;
  }
  Changed(*f);
  MakeCurrent(*f, f->number);
  return 1;
}

int32_t StandinDatabaseContext::Delete(T16 file, int32_t zero1, int32_t zero2) {
  Trace("Delete", file, zero1, zero2);
  File* f = FindFileOrViewFile(file);
  // Sets a mark in the table. The file keeps its number and buffer, so the contents can still be
  // fetched after the call.
  if (!f || f->number < 1 || !m_db.SetDeleted(f->table, f->number, true)) return 0;
  Changed(*f);
  return 1;
}

int32_t StandinDatabaseContext::Cross(T16 file, int32_t zero1, int32_t zero2, int32_t mode) {
  Trace("Cross", file, zero1, zero2, mode);
  File* f = FindFileOrViewFile(file);
  // Follows the same path as Delete, but sets the crossed mark.
  if (!f || f->number < 1 || !m_db.SetCrossed(f->table, f->number, true)) return 0;
  Changed(*f);
  return 1;
}

int32_t StandinDatabaseContext::Reset(T16 file, T16 items) {
  Trace("Reset", file, items);
  File* f = FindFile(file);
  if (!f) return 0;
  // Empties the buffer but keeps the current number, so a Modify after this still writes to that
  // record.
  std::fill(f->current.begin(), f->current.end(), 0);
  m_currentFile = f->name;
  m_out = 0;
  return 1;
}

int32_t StandinDatabaseContext::CopyRecord(T16 destination, T16 source, const void* reserved1,
                                           const void* reserved2, int32_t mode) {
  Trace("CopyRecord", destination, source, reserved1, reserved2, mode);
  File* d = FindFile(destination);
  File* s = FindFile(source);
  if (!d || !s) return 0;
  std::fill(d->current.begin(), d->current.end(), 0);
  // Copies bytes by offset, not item by item, so values line up only where both files have the
  // same layout. A longer source is cut and a shorter one leaves zeros.
  std::memcpy(d->current.data(), s->current.data(), std::min(d->current.size(), s->current.size()));
  m_out = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Reads and moves

int32_t StandinDatabaseContext::Read(T16 file, int32_t record, int32_t zero, int32_t mode) {
  Trace("Read", file, record, zero, mode);
  if (View* view = FindView(file)) {
    // A file of the same name takes precedence, as in the other lookups.
    if (!FindFile(file)) {
      auto it = m_files.find(view->file);
      // For a view the number is a place in its list counted from 1, not a record number: 3 takes
      // the entry at index 2.
      if (it == m_files.end() || record < 1 || static_cast<size_t>(record) > view->order.size()) {
        MarkOut(nullptr);
        return 0;
      }
      view->pos = record - 1;
      view->posKnown = true;
      MakeCurrent(it->second, view->order[static_cast<size_t>(record - 1)]);
      return 1;
    }
  }
  File* f = FindFile(file);
  // For a file the number is the record's own. Deleted records are refused, but the filter is not
  // consulted.
  if (!f || record < 1 || record > m_db.LastRecord(f->table) || m_db.IsDeleted(f->table, record)) {
    MarkOut(f);
    return 0;
  }
  // The record may lie outside the filter, so the next move has to test it before stepping on from
  // it.
  f->place = Place::Unknown;
  MakeCurrent(*f, record);
  return 1;
}

// This and the seven moves below differ in the name they log and the step they pass. The count of
// 0 is ignored for these steps, and Next and Previous go by one place. The mode is logged but
// changes nothing.
int32_t StandinDatabaseContext::ReadFirst(T16 file, T16 key, int32_t mode) {
  Trace("ReadFirst", file, key, mode);
  return Move(file, key, Step::First, 0);
}
int32_t StandinDatabaseContext::ReadLast(T16 file, T16 key, int32_t mode) {
  Trace("ReadLast", file, key, mode);
  return Move(file, key, Step::Last, 0);
}
int32_t StandinDatabaseContext::ReadNext(T16 file, T16 key, int32_t mode) {
  Trace("ReadNext", file, key, mode);
  return Move(file, key, Step::Next, 0);
}
int32_t StandinDatabaseContext::ReadPrevious(T16 file, T16 key, int32_t mode) {
  Trace("ReadPrevious", file, key, mode);
  return Move(file, key, Step::Previous, 0);
}
int32_t StandinDatabaseContext::First(T16 file, T16 key, int32_t mode) {
  Trace("First", file, key, mode);
  return Move(file, key, Step::First, 0);
}
int32_t StandinDatabaseContext::Last(T16 file, T16 key, int32_t mode) {
  Trace("Last", file, key, mode);
  return Move(file, key, Step::Last, 0);
}
int32_t StandinDatabaseContext::Next(T16 file, T16 key, int32_t mode) {
  Trace("Next", file, key, mode);
  return Move(file, key, Step::Next, 0);
}
int32_t StandinDatabaseContext::Previous(T16 file, T16 key, int32_t mode) {
  Trace("Previous", file, key, mode);
  return Move(file, key, Step::Previous, 0);
}
int32_t StandinDatabaseContext::Advance(T16 file, T16 key, int32_t count, int32_t zero, int32_t mode) {
  Trace("Advance", file, key, count, zero, mode);
  return Move(file, key, Step::Forward, count);
}
int32_t StandinDatabaseContext::Back(T16 file, T16 key, int32_t count, int32_t zero, int32_t mode) {
  Trace("Back", file, key, count, zero, mode);
  return Move(file, key, Step::Backward, count);
}

int32_t StandinDatabaseContext::ReadSeek(T16 file, T16 key, intptr_t value, int32_t option, int32_t mode) {
  // The value is left out of the log because for text items it is an address. The option is logged
  // but does not alter the search.
  Trace("ReadSeek", file, key, option, mode);
  return SeekTo(file, key, value);
}

int32_t StandinDatabaseContext::Seek(T16 file, T16 key, intptr_t value, int32_t option, int32_t mode) {
  Trace("Seek", file, key, option, mode);
  return SeekTo(file, key, value);
}

// Goes to a rank in the key's order, counted from 1 and within the active filter, where Read takes
// a record number.
int32_t StandinDatabaseContext::Position(T16 file, T16 key, int32_t position, int32_t mode) {
  Trace("Position", file, key, position, mode);
  File* f = FindFile(file);
  if (!f) {
    View* view = FindView(file);
    // A missing view yields the end iterator, and the test below then stops before it would use
    // the null view.
    auto it = view ? m_files.find(view->file) : m_files.end();
    if (it == m_files.end() || position < 1 || static_cast<size_t>(position) > view->order.size()) {
      MarkOut(it == m_files.end() ? nullptr : &it->second);
      return 0;
    }
    view->pos = position - 1;
    view->posKnown = true;
    MakeCurrent(it->second, view->order[static_cast<size_t>(position - 1)]);
    return 1;
  }
  const int keyItem = ItemIndex(*f, key);
  const std::string orderKey = keyItem < 0 ? std::string() : f->items[static_cast<size_t>(keyItem)].name;
  if (f->orderKey != orderKey) {
    f->orderKey = orderKey;
    f->place = Place::Unknown;
  }
  // Skips position - 1 records from the start of the order, so position 1 gives the same record as
  // First.
  const int64_t found = position < 1 ? 0 : m_db.First(f->table, BrowseOf(*f, keyItem), position - 1);
  if (found == 0) {
    MarkOut(f);
    return 0;
  }
  f->place = Place::At;
  MakeCurrent(*f, found);
  return 1;
}

// Sets the order without moving or reading. An unknown key selects the order without a key and
// still succeeds. For a view this just confirms that the view and its file exist; SortView changes
// its order.
int32_t StandinDatabaseContext::ChangeKey(T16 file, T16 key, int32_t mode) {
  Trace("ChangeKey", file, key, mode);
  if (File* f = FindFile(file)) {
    const int keyItem = ItemIndex(*f, key);
    const std::string orderKey = keyItem < 0 ? std::string() : f->items[static_cast<size_t>(keyItem)].name;
    if (f->orderKey != orderKey) {
      f->orderKey = orderKey;
      f->place = Place::Unknown;
    }
    return 1;
  }
  View* view = FindView(file);
  return view && m_files.count(view->file) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Positions, locks, filters

void StandinDatabaseContext::SavePosition(int32_t* out, T16 file, const void* reserved) {
  Trace("SavePosition", out, file, reserved);
  File* f = FindFile(file);
  if (!out) return;
  if (!f) {
    *out = 0;
    return;
  }
  // The handle is the entry's place counted from 1, so 0 can mean none. Entries hold the file name
  // and record number, not the key or filter, and restoring does not remove them, so one handle
  // can be used repeatedly.
  m_positions.emplace_back(f->name, f->number);
  *out = static_cast<int32_t>(m_positions.size());
}

int32_t StandinDatabaseContext::PositionFile(char16_t* name, int32_t bytes, int32_t position) {
  Trace("PositionFile", bytes, position);
  if (!name || bytes < 2 || position < 1 || static_cast<size_t>(position) > m_positions.size()) return 0;
  std::u16string wide = Wide(m_positions[static_cast<size_t>(position - 1)].first);
  // The size is in bytes and one character is kept for the terminator: 10 bytes hold 4 characters
  // and the NUL.
  size_t n = std::min<size_t>(wide.size(), static_cast<size_t>(bytes / 2 - 1));
  std::copy_n(wide.data(), n, name);
  name[n] = 0;
  return 1;
}

int32_t StandinDatabaseContext::RestorePosition(int32_t position, int32_t mode) {
  Trace("RestorePosition", position, mode);
  if (position < 1 || static_cast<size_t>(position) > m_positions.size()) return 0;
  auto& [fileName, number] = m_positions[static_cast<size_t>(position - 1)];
  auto it = m_files.find(fileName);
  if (it == m_files.end()) return 0;
  File& f = it->second;
  f.place = Place::Unknown;
  // A file saved before it had a current record carries the number 0. The handle itself is valid,
  // so the call still returns 1 but marks the file as out.
  if (number < 1 || number > m_db.LastRecord(f.table)) {
    MarkOut(&f);
    return 1;
  }
  MakeCurrent(f, number);
  return 1;
}

// This and the two unlock calls below tell whether the file exists; no lock is held, which is why
// AlreadyLocked can answer 0.
int32_t StandinDatabaseContext::LockFile(T16 file, int32_t mode) {
  Trace("LockFile", file, mode);
  return FindFile(file) ? 1 : 0;
}
int32_t StandinDatabaseContext::UnlockFile(T16 file) {
  Trace("UnlockFile", file);
  return FindFile(file) ? 1 : 0;
}
int32_t StandinDatabaseContext::UnlockRecord(T16 file, int32_t record, int32_t zero) {
  Trace("UnlockRecord", file, record, zero);
  return FindFile(file) ? 1 : 0;
}

// The words a and c are the low and high bounds, and a zero word leaves that side open: on an
// integer item, a = 10 and c = 0 keeps the values from 10 up. The arguments b, d and condition are
// logged but not applied.
void StandinDatabaseContext::Filter(T16* out, T16 file, T16 key, intptr_t a, uint16_t b, intptr_t c, uint16_t d,
                                    T16 condition) {
  // The two bounds are not logged, since for text items they are addresses.
  Trace("Filter", out, file, key, b, d, condition);
  File* f = FindFile(file);
  // Set before the file is looked up, so the caller gets an empty text instead of an unset pointer
  // when the file or key is unknown.
  if (out) *out = Answer(u"");
  if (!f) return;
  // An unknown key leaves the file without a filter, as the old one is dropped before this index
  // is tested.
  int item = ItemIndex(*f, key);
  // The bounds are copied: the words may point at texts the caller frees.
  f->filter = FilterBounds{};
  if (item >= 0) {
    const Item& bounded = f->items[static_cast<size_t>(item)];
    f->filter = FilterBounds{true, true, item, a != 0, c != 0, ValueField(bounded.type, a), ValueField(bounded.type, c)};
  }
  Changed(*f);
  if (out && item >= 0) *out = Answer(Wide(f->items[static_cast<size_t>(item)].name));
}

int32_t StandinDatabaseContext::ActivateFilter(T16 file, const void* reserved) {
  Trace("ActivateFilter", file, reserved);
  File* f = FindFile(file);
  // Fails until Filter has been called with a known key, since there are no bounds to switch on.
  if (!f || !f->filter.defined) return 0;
  f->filter.active = true;
  Changed(*f);
  return 1;
}

int32_t StandinDatabaseContext::DeactivateFilter(T16 file, const void* reserved) {
  Trace("DeactivateFilter", file, reserved);
  File* f = FindFile(file);
  if (!f || !f->filter.defined) return 0;
  // The bounds are kept, so ActivateFilter can bring the same filter back.
  f->filter.active = false;
  Changed(*f);
  return 1;
}

// ---------------------------------------------------------------------------
// Status words

void StandinDatabaseContext::IsOutOfFile(int32_t* out, const void* reserved) {
  Trace("IsOutOfFile", out, reserved);
  if (out) *out = m_out;
}
void StandinDatabaseContext::Found(int32_t* out, const void* reserved) {
  Trace("Found", out, reserved);
  if (out) *out = m_found;
}
// The code stays until another failure overwrites it or ResetDatabase clears it; a successful call
// does not set it back to 0. The kind is ignored.
void StandinDatabaseContext::LastError(int32_t* out, int32_t kind) {
  Trace("LastError", out, kind);
  if (out) *out = m_lastError;
}
// This and the next two calls give a fixed 0, as those conditions are not tracked here.
void StandinDatabaseContext::AlreadyLocked(int32_t* out) {
  Trace("AlreadyLocked", out);
  if (out) *out = 0;
}
void StandinDatabaseContext::Duplicate(int32_t* out) {
  Trace("Duplicate", out);
  if (out) *out = 0;
}
void StandinDatabaseContext::IntegrityError(int32_t* out) {
  Trace("IntegrityError", out);
  if (out) *out = 0;
}

// Counts the records of the current file that are not deleted: a last number of 10 with 3 deleted
// gives 7. Before a file has become current the name is empty, matches no file, and the answer is
// 0.
void StandinDatabaseContext::RecordCount(int64_t* out, const void* reserved, int32_t one) {
  Trace("RecordCount", out, reserved, one);
  if (!out) return;
  *out = 0;
  auto it = m_files.find(m_currentFile);
  if (it == m_files.end()) return;
  *out = m_db.LastRecord(it->second.table) - m_db.CountDeleted(it->second.table);
}

void StandinDatabaseContext::RecordNumber(int64_t* out, const void* reserved) {
  Trace("RecordNumber", out, reserved);
  if (!out) return;
  auto it = m_files.find(m_currentFile);
  *out = it == m_files.end() ? 0 : it->second.number;
}

// Changes the number without reading the record, so the buffer keeps its contents and a Modify
// would write them to the newly numbered record. The next move sets out from this number.
void StandinDatabaseContext::SetRecordNumber(int64_t* out, int64_t record) {
  Trace("SetRecordNumber", out, record);
  auto it = m_files.find(m_currentFile);
  if (it != m_files.end()) {
    it->second.number = record;
    it->second.place = Place::Unknown;
  }
  if (out) *out = record;
}

void StandinDatabaseContext::DeletedCount(int64_t* out, const void* reserved) {
  Trace("DeletedCount", out, reserved);
  if (!out) return;
  *out = 0;
  auto it = m_files.find(m_currentFile);
  if (it == m_files.end()) return;
  *out = m_db.CountDeleted(it->second.table);
}

void StandinDatabaseContext::Version(int32_t* out, T16 file) {
  Trace("Version", out, file);
  File* f = FindFile(file);
  if (out) *out = f ? f->version : 0;
}

void StandinDatabaseContext::SetMode(int32_t* inOut, T16 a, int32_t b, int32_t c) {
  // Logged before ModeWord runs, because that overwrites the caller's word with the previous
  // value. The incoming word is just logged; the new value comes from c. The Manage calls below
  // work the same way.
  Trace("SetMode", inOut ? *inOut : 0, a, b, c);
  ModeWord("mode", inOut, c);
}
void StandinDatabaseContext::ManageDuplicates(int32_t* inOut, T16 a, T16 b, int32_t on) {
  Trace("ManageDuplicates", inOut ? *inOut : 0, a, b, on);
  ModeWord("duplicates", inOut, on);
}
void StandinDatabaseContext::ManageIntegrity(int32_t* inOut, T16 a, T16 b, int32_t kind, int32_t on) {
  Trace("ManageIntegrity", inOut ? *inOut : 0, a, b, kind, on);
  ModeWord("integrity", inOut, on);
}
void StandinDatabaseContext::ManageMemos(int32_t* inOut, T16 a, T16 b, int32_t mode) {
  Trace("ManageMemos", inOut ? *inOut : 0, a, b, mode);
  ModeWord("memos", inOut, mode);
}
void StandinDatabaseContext::ManageDirectory(int32_t* inOut, int32_t on, T16 directory, const void* reserved) {
  Trace("ManageDirectory", inOut ? *inOut : 0, on, directory, reserved);
  ModeWord("directory", inOut, on);
}
void StandinDatabaseContext::CheckIndex(int32_t* out, T16 a, T16 b, int32_t zero) {
  Trace("CheckIndex", out, a, b, zero);
  if (out) *out = 1;
}

// ---------------------------------------------------------------------------
// Analysis and files

int32_t StandinDatabaseContext::OpenAnalysis(T16 path, T16 password) {
  // The log shows that a password was given, not its text.
  Trace("OpenAnalysis", path, password ? u"*" : nullptr);
  std::ifstream in(Utf8(path));
  if (!in) return 0;
  std::map<std::string, File> files;
  std::string required;
  bool passwordGiven = false;
  File* file = nullptr;
  std::string line;
  size_t lines = 0;
  while (std::getline(in, line)) {
    if (++lines > 100000 || line.size() > 4096) return 0;
    // A file with CRLF line ends leaves the CR on the line, where it would become part of the last
    // field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    // A tab at the very end of a line adds no empty field, so it does not change the field count
    // tested below.
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    const std::string tag = Upper(fields[0]);
    if (tag == "PASSWORD" && fields.size() == 2) {
      required = fields[1];
      passwordGiven = true;
    } else if (tag == "FILE" && fields.size() == 2 && !fields[1].empty() && fields[1].size() <= 127) {
      File& f = files[Upper(fields[1])];
      // A second FILE line with the same name starts that file over, without the items read
      // before.
      f = File{};
      f.name = Upper(fields[1]);
      // The pointer stays valid while more files are added, as map elements do not move.
      file = &f;
    } else if (tag == "ITEM" && file && fields.size() >= 4 && fields.size() <= 6) {
      Item item;
      item.name = Upper(fields[1]);
      // A type of more than one letter becomes 0, which the check below refuses.
      item.type = fields[2].size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(fields[2][0]))) : 0;
      char* end = nullptr;
      unsigned long size = std::strtoul(fields[3].c_str(), &end, 10);
      // The end pointer catches trailing characters as in "12x", and an empty field gives 0 and is
      // refused too. Records stay below 65536 bytes: 65000 bytes so far and an item of 536 make
      // 65536, which is refused.
      if (item.name.empty() || (item.type != 'T' && item.type != 'I' && item.type != 'B') || *end || size == 0 ||
          size >= 65536 || file->size + size >= 65536 || file->items.size() >= 4096)
        return 0;
      // These are the widths ReadInteger and WriteInteger handle.
      if (item.type == 'I' && size != 1 && size != 2 && size != 4 && size != 8) return 0;
      item.size = static_cast<uint32_t>(size);
      // Items are packed without padding: a 2-byte item followed by a 4-byte one get the offsets 0
      // and 2.
      item.offset = file->size;
      if (fields.size() >= 5) {
        unsigned long dimension = std::strtoul(fields[4].c_str(), &end, 10);
        if (*end || dimension == 0 || dimension > size) return 0;
        item.dimension = static_cast<uint32_t>(dimension);
      }
      item.key = fields.size() == 6 && Upper(fields[5]) == "KEY";
      file->size += item.size;
      file->items.push_back(item);
    } else {
      return 0;
    }
  }
  // Without a PASSWORD line, a password that is passed in is ignored. Error code 2 tells this
  // failure from a malformed description, which sets no code.
  if (passwordGiven && Utf8(password) != required) {
    m_lastError = 2;
    return 0;
  }
  // A new in-memory database with one table per file: a column per item (KEY items
  // indexed) and the record's bytes.
  data::CDatabase db;
  if (!db.Open(":memory:")) return 0;
  db.Begin();
  for (auto& [name, f] : files) {
    // Sized here once, so item offsets are valid in the buffer even before the first record is
    // read.
    f.current.assign(f.size, 0);
    std::vector<data::Column> columns;
    for (size_t i = 0; i < f.items.size(); ++i) {
      const Item& item = f.items[i];
      const auto kind = item.type == 'I' ? data::Field::kInteger : item.type == 'T' ? data::Field::kText
                                                                                   : data::Field::kBytes;
      // Column names only label the table: items of one name are told apart by place.
      columns.push_back(data::Column{std::to_string(i) + ":" + item.name, kind, item.key});
    }
    // It has to come after the items, because RecordBytes finds it by the item count.
    columns.push_back(data::Column{"record", data::Field::kBytes, false});
    f.table = db.CreateFile(name, columns);
    if (f.table < 0) return 0;
  }
  db.Commit();
  // The former database moves into the local variable and goes away when the method returns. From
  // here on nothing fails, so files and database change together.
  m_db.Swap(db);
  m_files = std::move(files);
  m_views.clear();
  m_positions.clear();
  m_cacheName.clear();
  m_cacheFile = nullptr;
  m_analysisPath = Utf8(path);
  m_currentFile.clear();
  m_out = 1;
  m_found = 0;
  return 1;
}

// Drops the files, views, saved positions and records. The records live in memory, so they are
// lost, while the log, the mode words and the last error remain.
int64_t StandinDatabaseContext::CloseAnalysis() {
  Trace("CloseAnalysis");
  m_files.clear();
  m_db.Close();
  m_views.clear();
  m_positions.clear();
  m_cacheName.clear();
  m_cacheFile = nullptr;
  m_analysisPath.clear();
  m_currentFile.clear();
  return 1;
}

// Checks that the analysis describes the file; its table already exists, so nothing needs opening.
int64_t StandinDatabaseContext::Open(T16 file, const void* reserved, int32_t two) {
  Trace("Open", file, reserved, two);
  if (!FindFile(file)) {
    m_lastError = 2;
    return 0;
  }
  return 1;
}
int64_t StandinDatabaseContext::Close(T16 file) {
  Trace("Close", file);
  return FindFile(file) ? 1 : 0;
}
int64_t StandinDatabaseContext::Create(T16 file, int32_t zero) {
  Trace("Create", file, zero);
  File* f = FindFile(file);
  if (!f) return 0;
  if (!m_db.Clear(f->table)) return 0;
  // The old number no longer names a record, so Modify and Delete refuse until another record
  // becomes current.
  f->number = 0;
  Changed(*f);
  return 1;
}
// Tables are created by OpenAnalysis, so a known file cannot be missing and the name check is
// enough.
int64_t StandinDatabaseContext::CreateIfMissing(T16 file, const void* reserved) {
  Trace("CreateIfMissing", file, reserved);
  return FindFile(file) ? 1 : 0;
}
int64_t StandinDatabaseContext::Free(T16 file) {
  Trace("Free", file);
  File* f = FindFile(file);
  if (!f) return 0;
  if (!m_db.Compact(f->table)) return 0;
  // The cursor is reset as in Create, so an old number is not carried over the compaction.
  f->number = 0;
  Changed(*f);
  return 1;
}
// This and the next four calls are logged and answer 0; names and directories are not redirected.
int64_t StandinDatabaseContext::Alias(T16 a, T16 b, T16 c) {
  Trace("Alias", a, b, c);
  return 0;
}
int64_t StandinDatabaseContext::ExternalAlias(T16 a, T16 b, T16 c) {
  Trace("ExternalAlias", a, b, c);
  return 0;
}
int64_t StandinDatabaseContext::SubstituteName(T16 a, T16 b) {
  Trace("SubstituteName", a, b);
  return 0;
}
int64_t StandinDatabaseContext::SubstituteDirectory(T16 a, T16 b) {
  Trace("SubstituteDirectory", a, b);
  return 0;
}
int64_t StandinDatabaseContext::Assign(T16 a, T16 b) {
  Trace("Assign", a, b);
  return 0;
}
int64_t StandinDatabaseContext::SetPassword(T16 file, T16 password) {
  Trace("SetPassword", file, password ? u"*" : nullptr);
  return FindFile(file) ? 1 : 0;
}
// From here down to DescribeItem the calls leave a log line and return 0 without reading their
// arguments further.
int64_t StandinDatabaseContext::ImportText(T16 a, T16 b, T16 c, T16 d, int16_t n, int32_t zero) {
  Trace("ImportText", a, b, c, d, n, zero);
  return 0;
}
int64_t StandinDatabaseContext::Reindex(T16 a, T16 b, T16 c, int16_t n, int32_t zero) {
  Trace("Reindex", a, b, c, n, zero);
  return 0;
}
int64_t StandinDatabaseContext::DescribeKey(T16 a, T16 b, T16 c, int32_t n) {
  Trace("DescribeKey", a, b, c, n);
  return 0;
}
int64_t StandinDatabaseContext::DescribeFile(T16 a, T16 b, T16 c) {
  Trace("DescribeFile", a, b, c);
  return 0;
}
int64_t StandinDatabaseContext::DescribeItem(T16 a, T16 b, int16_t n) {
  Trace("DescribeItem", a, b, n);
  return 0;
}

// ---------------------------------------------------------------------------
// Lists and items

void StandinDatabaseContext::ListAnalysis(T16* out, T16 a, T16 b) {
  Trace("ListAnalysis", out, a, b);
  if (out) *out = Answer(Wide(m_analysisPath));
}

void StandinDatabaseContext::ListFiles(T16* out, T16 a, T16 b, int32_t n) {
  Trace("ListFiles", out, a, b, n);
  std::string text;
  // Names come out in the map's sorted order, not that of the description, with CRLF between them
  // and none at the end.
  for (const auto& [name, f] : m_files) text += (text.empty() ? "" : "\r\n") + name;
  if (out) *out = Answer(Wide(text));
}

void StandinDatabaseContext::ListItems(T16* out, T16 a, T16 b, T16 c, int32_t n) {
  Trace("ListItems", out, a, b, c, n);
  std::string text;
  // The argument a names the file; the others are just logged. An unknown file gives an empty
  // list.
  if (File* f = FindFile(a)) {
    for (const Item& item : f->items) text += (text.empty() ? "" : "\r\n") + item.name;
  }
  if (out) *out = Answer(Wide(text));
}

void StandinDatabaseContext::ListKeys(T16* out, T16 a, T16 b, T16 c, int32_t n) {
  Trace("ListKeys", out, a, b, c, n);
  std::string text;
  if (File* f = FindFile(a)) {
    for (const Item& item : f->items) {
      if (item.key) text += (text.empty() ? "" : "\r\n") + item.name;
    }
  }
  if (out) *out = Answer(Wide(text));
}

void StandinDatabaseContext::ListLinks(T16* out, T16 a, T16 b, T16 c, int32_t n) {
  Trace("ListLinks", out, a, b, c, n);
  if (out) *out = Answer(u"");
}

void StandinDatabaseContext::ListDirectory(T16* out, T16 a, T16 b, T16 c, int16_t n) {
  Trace("ListDirectory", out, a, b, c, n);
  if (out) *out = Answer(u"");
}

// Writes one line per item with tabs between name, type, offset, size and dimension. A first text
// item NAME of 20 bytes with dimension 1 gives NAME, T, 0, 20, 1.
void StandinDatabaseContext::ListItemsOfFile(T16* out, T16 file, int32_t n) {
  Trace("ListItemsOfFile", out, file, n);
  std::string text;
  if (File* f = FindFile(file)) {
    for (const Item& item : f->items) {
      if (!text.empty()) text += "\r\n";
      text += item.name + "\t" + std::string(1, item.type) + "\t" + std::to_string(item.offset) + "\t" +
              std::to_string(item.size) + "\t" + std::to_string(item.dimension);
    }
  }
  if (out) *out = Answer(Wide(text));
}

void StandinDatabaseContext::GetItem(T16* out, T16 file, int16_t item, int32_t minusOne, const void* reserved) {
  Trace("GetItem", out, file, item, minusOne, reserved);
  if (!out) return;
  *out = Answer(u"");
  File* f = FindFileOrViewFile(file);
  // Items are numbered from 1. A number out of range leaves the empty answer set above.
  if (!f || item < 1 || static_cast<size_t>(item) > f->items.size()) return;
  const Item& it = f->items[static_cast<size_t>(item - 1)];
  const uint8_t* p = f->current.data() + it.offset;
  // Text ends at its first NUL or at the item's full size, and integers are given in decimal.
  // Items of type B keep the empty answer.
  if (it.type == 'T') {
    const void* nul = std::memchr(p, 0, it.size);
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : it.size;
    *out = Answer(Wide(std::string(reinterpret_cast<const char*>(p), n)));
  } else if (it.type == 'I') {
    *out = Answer(Wide(std::to_string(ReadInteger(p, it.size))));
  }
}

// Changes one item in the buffer; as with PutRecord, the table is not touched until the record is
// stored.
int32_t StandinDatabaseContext::ToItem(T16 file, int16_t item, int32_t minusOne, int32_t zero, T16 value) {
  Trace("ToItem", file, item, minusOne, zero, value);
  File* f = FindFile(file);
  if (!f || item < 1 || static_cast<size_t>(item) > f->items.size()) return 0;
  const Item& it = f->items[static_cast<size_t>(item - 1)];
  uint8_t* p = f->current.data() + it.offset;
  std::string text = Utf8(value);
  if (it.type == 'I') {
    // Conversion stops at the first character that is not part of a number: "12abc" gives 12, and
    // a text without digits gives 0.
    WriteInteger(p, it.size, std::strtoll(text.c_str(), nullptr, 10));
  } else {
    std::memset(p, 0, it.size);
    // A text item keeps its last byte for the NUL: "MARTIN" in 5 bytes is stored as "MART". Type B
    // uses the full size. The subtraction cannot go below zero, because OpenAnalysis refuses items
    // of size 0.
    std::memcpy(p, text.data(), std::min<size_t>(text.size(), it.type == 'T' ? it.size - 1 : it.size));
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Views

int32_t StandinDatabaseContext::CreateView(T16 view, T16 file, T16 items, T16 sort, T16 condition, uint8_t a,
                                           int16_t b) {
  Trace("CreateView", view, file, items, sort, condition, a, b);
  File* f = FindFile(file);
  // A view may not take a file's name, since lookups try files first and would not reach it.
  if (!f || !view || !*view || FindFile(view)) return 0;
  // An existing view of this name is replaced.
  View& v = m_views[UpperName(view)];
  v = View{};
  v.file = f->name;
  v.sortItem = ItemIndex(*f, sort);
  // The list follows the sort item and the file's active filter. The items and condition arguments
  // are logged but do not shape it.
  BuildOrder(*f, v.sortItem, v.order);
  return 1;
}

int32_t StandinDatabaseContext::ExecuteView(T16 view, intptr_t b) {
  Trace("ExecuteView", view, b);
  View* v = FindView(view);
  if (!v) return 0;
  auto it = m_files.find(v->file);
  if (it == m_files.end()) return 0;
  // Takes in the records and filter as they are now. The file's current record is left alone, and
  // the next move looks it up in the new list.
  BuildOrder(it->second, v->sortItem, v->order);
  v->posKnown = false;
  return 1;
}

int32_t StandinDatabaseContext::SortView(T16 view, T16 sort) {
  Trace("SortView", view, sort);
  View* v = FindView(view);
  if (!v) return 0;
  auto it = m_files.find(v->file);
  if (it == m_files.end()) return 0;
  // The new item is kept, so later ExecuteView calls use it too. An unknown name gives the order
  // without a key.
  v->sortItem = ItemIndex(it->second, sort);
  BuildOrder(it->second, v->sortItem, v->order);
  v->posKnown = false;
  return 1;
}

int32_t StandinDatabaseContext::ClearView(T16 view) {
  Trace("ClearView", view);
  View* v = FindView(view);
  if (!v) return 0;
  // The view keeps its file and sort item, so ExecuteView can fill the list again.
  v->order.clear();
  v->posKnown = false;
  return 1;
}

int32_t StandinDatabaseContext::DestroyView(T16 view) {
  Trace("DestroyView", view);
  // The file keeps its buffer and current record. A null name becomes the empty key, which
  // CreateView does not allow, so it removes nothing.
  return m_views.erase(UpperName(view)) ? 1 : 0;
}

// Confirms that the view exists; no records are copied.
int32_t StandinDatabaseContext::ViewToFile(T16 view) {
  Trace("ViewToFile", view);
  return FindView(view) ? 1 : 0;
}

int32_t StandinDatabaseContext::Attach() {
  Trace("Attach");
  // Counterpart of Release, which takes the count down again.
  ++m_attached;
  return 1;
}

}  // namespace qz::standin
