/*
 * Lets a test steer and observe the cache's database traffic. CCacheServices owns the FakeDisk and
 * hands out CFakeDatabase contexts that refer to it, so records outlive a context and the services
 * must outlive every context. Within an alias, Search selects the current record, ReadItem reads
 * from it, and AssignItem only collects values until AddRecord or ModifyRecord writes them.
 * Constructors and Release keep the counts of live objects, by which tests detect leaks. None of
 * these classes takes a lock.
 */
#pragma once
// Doubles for the image-information cache's tests: a host database context over an
// in-memory data file, browser services that hand it out with the store, and a caller
// context that records its reports.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/browser/ImageInfoCache.h"
#include "engine/browser/ImageInfoDatabase.h"
#include "engine/browser/tests/FakeBrowserServices.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"

namespace qz::test {

using Key = std::array<uint8_t, kImageKeySize>;

// Bytes count up from the seed and wrap past 255: seed 0xA0 gives A0 to B3. Distinct seeds differ
// in the first byte, so keys sort by seed.
inline Key MakeKey(uint8_t seed) {
  Key key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + i);
  return key;
}

// The data file of the double: records by key, and what failed or happened.
struct FakeDisk {
  struct Record {
    std::string json;
    CDateTime stamp;
  };
  std::map<Key, Record> records;
  // Cleared by a test to make OpenFile fail until CreateFile sets it again.
  bool fileExists = true;
  bool failPrepare = false;
  bool failSearch = false;
  bool failWrite = false;
  int contexts = 0;  // alive
  // Calls in order: "prepare", "open", "add" and "modify". Each is logged before its failure flag
  // is looked at, so failed attempts count too.
  std::vector<std::string> log;
  std::u16string createdPath;
  std::u16string directory;
};

// Keeps its own copy of the alias, so it does not depend on the string passed to GetItem. `index`
// selects the slot in AliasState::values.
class CFakeItem final : public IImageInfoItem {
 public:
  CFakeItem(std::u16string alias, int index) : alias(std::move(alias)), index(index) {}
  void Release() override { delete this; }
  std::u16string alias;
  int index;
};

// The host database context over the fake disk; one current record and one set of
// assigned values per alias.
class CFakeDatabase final : public IImageInfoDatabase {
 public:
  explicit CFakeDatabase(FakeDisk& disk) : m_disk(disk) { ++disk.contexts; }
  // The only place that lowers the count, so a context destroyed any other way would look leaked.
  void Release() override {
    --m_disk.contexts;
    delete this;
  }
  bool DeclareAndPrepare(const CImageInfoSourceDef& source, CXError& error) override {
    m_disk.log.push_back("prepare");
    m_disk.directory = source.pszDirectory;
    // The cache's fixed description of its data source is checked here, in each test that opens
    // the file.
    EXPECT_EQ(std::u16string(source.pszName), u"klimageinfocache");
    EXPECT_EQ(std::u16string(source.pszFileName), u".klimageinfocache");
    EXPECT_EQ(source.nItemCount, 3);
    EXPECT_EQ(std::strlen(source.pszIdentifier), 32u);
    if (m_disk.failPrepare) {
      error.SetError(310011, 1, 2);
      return false;
    }
    return true;
  }
  bool DeclareAlias(const char16_t* alias, const char16_t*, const char16_t*, CXError&) override {
    // Indexing creates the state: an all-zero current key and no assigned values.
    m_aliases[alias];
    return true;
  }
  bool OpenFile(const char16_t*, CXError& error) override {
    m_disk.log.push_back("open");
    // The error is filled in even though the cache may go on to create the file, in which case it
    // must not be reported.
    if (!m_disk.fileExists) error.SetError(310011, 3, 4);
    return m_disk.fileExists;
  }
  bool GetAliasSetting(const char16_t*, int32_t code, CRefString& out) override {
    (void)out.SetText(code == 2 ? u"/data" : code == 1 ? u"cache" : u".fic");
    return true;
  }
  bool CreateFile(const char16_t*, const char16_t* path, CXError&) override {
    m_disk.createdPath = path;
    m_disk.fileExists = true;
    return true;
  }
  // The caller owns the returned item and ends it with Release; an unknown name gives null.
  IImageInfoItem* GetItem(const char16_t* alias, const char16_t* name) override {
    const std::u16string item = name;
    const int index = item == u"ID_1" ? 0 : item == u"JSON_1" ? 1 : item == u"ACCES15J_1" ? 2 : -1;
    return index < 0 ? nullptr : new CFakeItem(alias, index);
  }
  void CloseAlias(const char16_t* alias) override { m_aliases.erase(alias); }
  bool Search(IImageInfoItem& item, const uint8_t* key) override {
    // Set on every search, so a later good search clears an earlier error. It is what separates
    // "not found" from "failed", as both return false.
    m_lastError = m_disk.failSearch;
    if (m_disk.failSearch) return false;
    Key k;
    std::memcpy(k.data(), key, k.size());
    auto& alias = m_aliases[static_cast<CFakeItem&>(item).alias];
    // Remembered even when no record exists, so Write can fall back on this key.
    alias.current = k;
    return m_disk.records.count(k) != 0;
  }
  bool LastResultIsError() override { return m_lastError; }
  bool ReadItem(IImageInfoItem& item, CValue& out) override {
    auto& fake = static_cast<CFakeItem&>(item);
    // Needs a successful Search on this alias first: `at` throws if the current key has no record.
    const FakeDisk::Record& record = m_disk.records.at(m_aliases[fake.alias].current);
    if (fake.index == 1) {
      CRefBuffer text(record.json.c_str());
      RequireRefOk(out.SetBuffer(text));
    } else if (fake.index == 2) {
      out.SetDateTime(record.stamp);
    }
    return true;
  }
  bool AssignItem(IImageInfoItem& item, const CValue& value) override {
    auto& fake = static_cast<CFakeItem&>(item);
    m_aliases[fake.alias].values[fake.index] = value;
    return true;
  }
  bool AddRecord(const char16_t* alias) override { return Write(alias, "add"); }
  bool ModifyRecord(const char16_t* alias) override { return Write(alias, "modify"); }
  void GetLastError(CXError& out) override { out.SetError(310011, 5, 6); }

 private:
  struct AliasState {
    Key current{};
    CValue values[3];
  };
  // Adding and modifying do the same work, as indexing the map creates or finds the record; only
  // the log entry differs. Items never assigned leave the record's old field untouched.
  bool Write(const char16_t* alias, const char* what) {
    m_disk.log.push_back(what);
    if (m_disk.failWrite) return false;
    AliasState& state = m_aliases[alias];
    CRefBuffer key;
    Key k = state.current;
    // An assigned key wins only if it is binary and exactly kImageKeySize long; otherwise the key
    // last searched for is written.
    if (state.values[0].GetBinary(key) == 0 && key.GetLength() == kImageKeySize) {
      std::memcpy(k.data(), key.GetText(), k.size());
    }
    FakeDisk::Record& record = m_disk.records[k];
    CRefBuffer json;
    if (state.values[1].GetBuffer(json) == 0) record.json.assign(json.GetText(), static_cast<size_t>(json.GetLength()));
    if (state.values[2].GetTypeCode() == kTypeDateTime) {
      // The first word packs the date as year, month and day, the second is the time in
      // milliseconds. For 2024-02-29 the first is 0x07E8021D: 0x07E8 is 2024, 0x02 the month, 0x1D
      // day 29.
      uint32_t words[2];
      std::memcpy(words, state.values[2].GetPayload(), sizeof words);
      record.stamp = CDateTime(static_cast<int>(words[0] >> 16), static_cast<int>((words[0] >> 8) & 0xFF),
                               static_cast<int>(words[0] & 0xFF), words[1]);
    }
    return true;
  }

  FakeDisk& m_disk;
  std::map<std::u16string, AliasState> m_aliases;
  bool m_lastError = false;
};

class CCacheServices final : public CFakeBrowserServices {
 public:
  IImageInfoDatabase* CreateImageInfoDatabase(CXError& error) override {
    if (!databaseAvailable) {
      error.SetError(310011, 7, 8);
      return nullptr;
    }
    return new CFakeDatabase(disk);
  }
  CImageInfoCache* GetImageInfoCache() override { return cache; }
  // Each call creates a new counted object, which the receiver must release for `storageObjects`
  // to return to 0.
  IRequestStorageObject* GetStorageObject() override { return new CStorage(storageObjects); }

  class CStorage final : public IRequestStorageObject {
   public:
    explicit CStorage(int& alive) : m_alive(alive) { ++alive; }
    void Release() override {
      --m_alive;
      delete this;
    }

   private:
    int& m_alive;
  };

  FakeDisk disk;
  bool databaseAvailable = true;
  // Null until the fixture's SetUp fills it in; not owned here.
  CImageInfoCache* cache = nullptr;
  int storageObjects = 0;
};

class CRecordingCaller final : public IImageInfoCaller {
 public:
  // Keeps one id per report without merging equal ones, so the vector's size tells how often the
  // cache reported.
  void ReportError(const CXError& error) override { reported.push_back(error.GetId()); }
  void GetDirectory(CRefString& out) override { (void)out.SetText(u"/srv/app"); }
  std::vector<int32_t> reported;
};

}  // namespace qz::test
