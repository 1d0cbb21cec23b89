#pragma once
// The stand-in host's database context of the image-information cache
// ("JTContextExtended", kind 72, id 7): the data file that the cache declares is a
// file of the stand-ins' database (standins/data, SQLite underneath), kept in the
// database file at the path of the alias (folder, name and extension settings); the
// 20-byte key item is indexed. It works on the module's values, so it lives beside
// the host's data context in qzhostdata. One thread at a time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/browser/ImageInfoDatabase.h"
#include "standins/data/StandinDatabase.h"

namespace qz::standin {

class CStandinImageInfoDatabase final : public IImageInfoDatabase {
 public:
  // `extension`: the alias's extension setting (89).
  explicit CStandinImageInfoDatabase(std::u16string extension = u".db") : m_sExtension(std::move(extension)) {}

  void Release() override { delete this; }
  bool DeclareAndPrepare(const CImageInfoSourceDef& source, CXError& error) override;
  bool DeclareAlias(const char16_t* alias, const char16_t* sourceName, const char16_t* fileName,
                    CXError& error) override;
  bool OpenFile(const char16_t* alias, CXError& error) override;
  bool GetAliasSetting(const char16_t* alias, int32_t code, CRefString& out) override;
  bool CreateFile(const char16_t* alias, const char16_t* path, CXError& error) override;
  IImageInfoItem* GetItem(const char16_t* alias, const char16_t* itemName) override;
  void CloseAlias(const char16_t* alias) override;
  bool Search(IImageInfoItem& item, const uint8_t* key) override;
  bool LastResultIsError() override { return m_bLastError; }
  bool ReadItem(IImageInfoItem& item, CValue& out) override;
  bool AssignItem(IImageInfoItem& item, const CValue& value) override;
  bool AddRecord(const char16_t* alias) override;
  bool ModifyRecord(const char16_t* alias) override;
  void GetLastError(CXError& out) override;

  // Makes one for the stand-in host's main object (HostStub_SetServiceMaker).
  static void* Make(void* argument);

 private:
  ~CStandinImageInfoDatabase() = default;
  struct Alias {
    std::u16string sPath;             // the database file, once opened or created
    int64_t nCurrent = 0;             // the current record (0: none)
    std::vector<data::Field> values;  // assigned, in item order
    std::vector<bool> assigned;       // since the last write
  };
  bool Fail(CXError* error, const std::string& text);
  Alias* Find(const char16_t* alias);
  bool Write(const char16_t* alias, bool add);

  std::u16string m_sExtension;
  std::u16string m_sDirectory;
  std::u16string m_sSourceName;
  std::vector<std::u16string> m_asItems;
  std::map<std::u16string, Alias> m_aliases;
  data::CDatabase m_db;  // the open database file (one for every alias)
  std::u16string m_sOpenPath;
  int m_nFile = -1;
  bool m_bLastError = false;
  std::string m_sError;
};

}  // namespace qz::standin
