/*
 * Keeps image records, each a key, a description and a time stamp, in one database file and serves
 * them through named aliases. DeclareAndPrepare fixes the source name, folder and item names,
 * DeclareAlias registers an alias, and OpenFile makes it usable, after CreateFile where no file
 * exists yet. GetItem then hands out the items through which Search, ReadItem and AssignItem work
 * on the alias's current record. Assigned values wait in the alias until AddRecord or ModifyRecord
 * stores them as a row. The database, its path and the file number are shared by the aliases; the
 * current record and waiting values are not.
 */
#include "standins/host/StandinImageInfoDatabase.h"

#include <cstring>
#include <filesystem>
#include <new>

#include "engine/browser/ImageInfoCache.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"
#include "platform/TextCodec.h"

namespace qz::standin {
namespace {

// The error the context reports for everything that fails (its text says what).
// The alias settings the cache asks for.
constexpr int32_t kSettingFolder = 2;
constexpr int32_t kSettingName = 1;
constexpr int32_t kSettingExtension = 89;
// Item order of the data file: the key, the description, the time stamp.
enum ItemIndex { kKeyItem, kJsonItem, kStampItem, kItemCount };

// Holds the alias by name, not by pointer, so an item that outlives CloseAlias finds no alias at
// its next use instead of reaching freed state. The private destructor leaves Release as the way
// to free it.
class CItem final : public IImageInfoItem {
 public:
  CItem(std::u16string alias, int index) : sAlias(std::move(alias)), nIndex(index) {}
  void Release() override { delete this; }
  std::u16string sAlias;
  int nIndex;

 private:
  ~CItem() = default;
};

// A path of the host (either separator) as this system's file name.
std::string FileNameOf(const std::u16string& path) {
  std::string name = platform::Utf16ToUtf8(path);
  // Replacing single bytes is enough: in UTF-8 a backslash byte is never part of a longer
  // character.
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// Null becomes the empty text, since constructing a string from a null pointer is undefined.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

void* CStandinImageInfoDatabase::Make(void* /*argument*/) {
  // The cast comes before the conversion to void*, so the receiver can turn the pointer straight
  // back into the interface.
  return static_cast<IImageInfoDatabase*>(new CStandinImageInfoDatabase());
}

// Returns false so that callers can fail in one statement. Methods without an error object pass
// null, and their text is then fetched through GetLastError.
bool CStandinImageInfoDatabase::Fail(CXError* error, const std::string& text) {
  m_sError = text;
  if (error) error->SetError(errors::kErrStreamOverrun, platform::Utf8ToUtf16(text).c_str());
  return false;
}

// Looks up without inserting. The pointer stays valid until the alias is closed, because map
// entries do not move.
CStandinImageInfoDatabase::Alias* CStandinImageInfoDatabase::Find(const char16_t* alias) {
  auto found = m_aliases.find(Text(alias));
  return found == m_aliases.end() ? nullptr : &found->second;
}

bool CStandinImageInfoDatabase::DeclareAndPrepare(const CImageInfoSourceDef& source, CXError& error) {
  // The exact count matters: the item positions are used as column numbers and as indexes into
  // rows of kItemCount fields.
  if (!source.pszName || !source.pItems || source.nItemCount != kItemCount) return Fail(&error, "bad data source");
  m_sSourceName = source.pszName;
  m_sDirectory = Text(source.pszDirectory);
  m_asItems.clear();
  for (int32_t i = 0; i < source.nItemCount; ++i) m_asItems.push_back(Text(source.pItems[i].pszName));
  return true;
}

bool CStandinImageInfoDatabase::DeclareAlias(const char16_t* alias, const char16_t* sourceName,
                                             const char16_t* /*fileName*/, CXError& error) {
  if (!alias || !*alias || Text(sourceName) != m_sSourceName) return Fail(&error, "unknown data source");
  // Declaring an existing alias again resets it: path, current record and waiting values are
  // dropped.
  m_aliases[alias] = Alias{};
  return true;
}

bool CStandinImageInfoDatabase::GetAliasSetting(const char16_t* alias, int32_t code, CRefString& out) {
  if (!Find(alias)) return Fail(nullptr, "unknown alias");
  const std::u16string text = code == kSettingFolder      ? m_sDirectory
                              : code == kSettingName      ? u"." + m_sSourceName
                              : code == kSettingExtension ? m_sExtension
                                                          : std::u16string();
  // Any other code yields an empty text and false, without recording an error. A failed text
  // allocation is thrown, not returned.
  if (out.SetText(text.c_str()) != 0) throw std::bad_alloc();
  return code == kSettingFolder || code == kSettingName || code == kSettingExtension;
}

bool CStandinImageInfoDatabase::OpenFile(const char16_t* alias, CXError& error) {
  Alias* state = Find(alias);
  if (!state) return Fail(&error, "unknown alias");
  // The file lies where the alias's settings put it, unless it was made elsewhere.
  std::u16string path = m_sOpenPath;
  // Once a database has been opened or created, its path wins over the settings for every alias.
  // Otherwise folder "/tmp", source "IMG" and extension ".db" give "/tmp/.IMG.db".
  if (path.empty()) {
    if (m_sDirectory.empty()) return Fail(&error, "no folder for the data file");
    path = m_sDirectory + u"/." + m_sSourceName + m_sExtension;
  }
  const std::string name = FileNameOf(path);
  std::error_code ignored;
  // Checked before Open, because CreateFile makes new files through the same call and a missing
  // one could otherwise come into being here. The error-code overload answers false instead of
  // throwing.
  if (!std::filesystem::is_regular_file(name, ignored)) return Fail(&error, "no data file " + name);
  if (m_sOpenPath != path || !m_db.IsOpen()) {
    if (!m_db.Open(name)) return Fail(&error, m_db.LastError());
    m_sOpenPath = path;
  }
  m_nFile = m_db.FindFile(platform::Utf16ToUtf8(m_sSourceName));
  if (m_nFile < 0) return Fail(&error, "the data file holds no " + platform::Utf16ToUtf8(m_sSourceName));
  state->sPath = path;
  return true;
}

bool CStandinImageInfoDatabase::CreateFile(const char16_t* alias, const char16_t* path, CXError& error) {
  if (!Find(alias) || !path) return Fail(&error, "unknown alias");
  // Only in a folder the caller named: never the current directory.
  const std::string name = FileNameOf(path);
  // A non-empty folder also shows that DeclareAndPrepare has run, so the three item names read
  // below exist. The path must be absolute after conversion: "cache/x.db" is refused.
  if (m_sDirectory.empty() || name.empty() || name.front() != '/') return Fail(&error, "no folder for the data file");
  if (!m_db.Open(name)) return Fail(&error, m_db.LastError());
  m_sOpenPath = path;
  // The columns follow ItemIndex, since Search, ReadItem and Write address them by those numbers.
  const std::vector<data::Column> columns = {
      {platform::Utf16ToUtf8(m_asItems[kKeyItem]), data::Field::kBytes, true},
      {platform::Utf16ToUtf8(m_asItems[kJsonItem]), data::Field::kText, false},
      {platform::Utf16ToUtf8(m_asItems[kStampItem]), data::Field::kInteger, true},
  };
  // The alias's own path stays empty here, so GetItem returns null until OpenFile has run for it.
  m_nFile = m_db.CreateFile(platform::Utf16ToUtf8(m_sSourceName), columns);
  return m_nFile >= 0 || Fail(&error, m_db.LastError());
}

IImageInfoItem* CStandinImageInfoDatabase::GetItem(const char16_t* alias, const char16_t* itemName) {
  Alias* state = Find(alias);
  if (!state || state->sPath.empty()) return nullptr;
  for (size_t i = 0; i < m_asItems.size(); ++i) {
    if (m_asItems[i] == Text(itemName)) return new CItem(alias, static_cast<int>(i));
  }
  return nullptr;
}

// Only the alias goes; the database stays open, and a later OpenFile reuses it.
void CStandinImageInfoDatabase::CloseAlias(const char16_t* alias) { m_aliases.erase(Text(alias)); }

bool CStandinImageInfoDatabase::Search(IImageInfoItem& item, const uint8_t* key) {
  auto& handle = static_cast<CItem&>(item);
  Alias* state = Find(handle.sAlias.c_str());
  // Lets LastResultIsError tell a search that could not run from one that merely found no such
  // key; both return false.
  m_bLastError = !state || !key || m_nFile < 0 || handle.nIndex != kKeyItem;
  if (m_bLastError) return Fail(nullptr, "search on a closed alias");
  // Cleared first, so that after a miss ReadItem and ModifyRecord fail rather than use the
  // previous record.
  state->nCurrent = 0;
  const data::Field wanted = data::Field::Bytes(std::string(reinterpret_cast<const char*>(key), kImageKeySize));
  data::Browse browse;
  browse.column = kKeyItem;
  // LowerBound gives the first record at or after the key, which may hold a larger one, hence the
  // comparison for equality below.
  const int64_t record = m_db.LowerBound(m_nFile, browse, wanted);
  data::Field found;
  if (record == 0 || !m_db.ReadColumn(m_nFile, record, kKeyItem, found)) return false;
  if (found.bytes != wanted.bytes) return false;
  state->nCurrent = record;
  return true;
}

bool CStandinImageInfoDatabase::ReadItem(IImageInfoItem& item, CValue& out) {
  auto& handle = static_cast<CItem&>(item);
  Alias* state = Find(handle.sAlias.c_str());
  data::Field field;
  if (!state || state->nCurrent == 0 || !m_db.ReadColumn(m_nFile, state->nCurrent, handle.nIndex, field)) {
    return Fail(nullptr, "no current record");
  }
  int32_t answer = 0;
  switch (handle.nIndex) {
    case kKeyItem: {
      CRefBuffer bytes;
      if (bytes.Assign(field.bytes.data(), static_cast<int32_t>(field.bytes.size())) != 0) throw std::bad_alloc();
      answer = out.SetBinary(bytes);
      break;
    }
    case kJsonItem: {
      CRefBuffer text;
      if (text.Assign(field.bytes.data(), static_cast<int32_t>(field.bytes.size())) != 0) throw std::bad_alloc();
      answer = out.SetBuffer(text);
      break;
    }
    default: {
      // The date word and the milliseconds, as the value's two payload words.
      const auto stamp = static_cast<uint64_t>(field.integer);
      // Reverses the packing in AssignItem: a stored 21474836487 gives the words 5 and 7.
      answer = out.SetDateTime(static_cast<uint32_t>(stamp >> 32), static_cast<uint32_t>(stamp));
      break;
    }
  }
  return answer < kValueFirstError;
}

bool CStandinImageInfoDatabase::AssignItem(IImageInfoItem& item, const CValue& value) {
  auto& handle = static_cast<CItem&>(item);
  Alias* state = Find(handle.sAlias.c_str());
  if (!state) return Fail(nullptr, "unknown alias");
  state->values.resize(kItemCount);
  state->assigned.resize(kItemCount, false);
  state->assigned[static_cast<size_t>(handle.nIndex)] = true;
  CValue copy;
  copy.Assign(value);
  data::Field& field = state->values[static_cast<size_t>(handle.nIndex)];
  CRefBuffer bytes;
  switch (handle.nIndex) {
    case kKeyItem:
      // Search compares whole keys of kImageKeySize bytes, so a record with a key of another
      // length could never be found.
      if (copy.GetBinary(bytes) != 0 || bytes.GetLength() != kImageKeySize) return Fail(nullptr, "bad key");
      field = data::Field::Bytes(std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength())));
      return true;
    case kJsonItem:
      if (copy.GetBuffer(bytes) != 0) return Fail(nullptr, "bad description");
      field = data::Field::Text(std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength())));
      return true;
    default: {
      // The type is checked before two words are copied out of the payload, as only a date-time
      // value is known to hold them.
      if (copy.GetTypeCode() != kTypeDateTime) return Fail(nullptr, "bad time stamp");
      uint32_t words[2];
      std::memcpy(words, copy.GetPayload(), sizeof words);
      // The first word becomes the high half: 5 and 7 give 5 * 2^32 + 7 = 21474836487.
      field = data::Field::Integer(static_cast<int64_t>((uint64_t{words[0]} << 32) | words[1]));
      return true;
    }
  }
}

bool CStandinImageInfoDatabase::Write(const char16_t* alias, bool add) {
  Alias* state = Find(alias);
  // The values have no size until the first AssignItem, so a write with nothing ever assigned
  // stops here.
  if (!state || m_nFile < 0 || state->values.size() != kItemCount) return Fail(nullptr, "nothing to write");
  // Items not assigned since the last write keep the current record's values (a new
  // record has none).
  std::vector<data::Field> row(kItemCount);
  // With only the description assigned, a modify takes key and time stamp from the stored row and
  // replaces the description alone.
  if (!add) {
    if (state->nCurrent == 0 || !m_db.Read(m_nFile, state->nCurrent, row)) return Fail(nullptr, "no current record");
  }
  for (size_t i = 0; i < row.size(); ++i) {
    if (state->assigned[i]) row[i] = state->values[i];
  }
  // Cleared before the store runs, so after a failed Add or Update the items must be assigned
  // again.
  state->assigned.assign(kItemCount, false);
  if (add) {
    const int64_t record = m_db.Add(m_nFile, row);
    if (record == 0) return Fail(nullptr, m_db.LastError());
    // The new record becomes current, so ReadItem and ModifyRecord can follow without a Search.
    state->nCurrent = record;
    return true;
  }
  return m_db.Update(m_nFile, state->nCurrent, row) || Fail(nullptr, m_db.LastError());
}

bool CStandinImageInfoDatabase::AddRecord(const char16_t* alias) { return Write(alias, true); }

bool CStandinImageInfoDatabase::ModifyRecord(const char16_t* alias) { return Write(alias, false); }

// Gives the text of the latest failure; successful calls do not clear it.
void CStandinImageInfoDatabase::GetLastError(CXError& out) {
  out.SetError(errors::kErrStreamOverrun, platform::Utf8ToUtf16(m_sError).c_str());
}

}  // namespace qz::standin
