#pragma once
// The host database as the image-information cache uses it: a database context
// ("JTContextExtended", kind 72, id 7) made by the host main object, on which the
// cache declares its data source and opens one alias per handle. The host implements
// it; the operation numbers of the context are noted at each operation.
#include <cstdint>

namespace qz {

class CRefString;
class CValue;
class CXError;

// One item of the data file.
struct CImageInfoItemDef {
  const char16_t* pszName;
  int32_t nTypeCode;     // the host database's type code
  int32_t nSize;         // bytes, declared when above 0
  int32_t nKeyKind;      // 2060 no key, 2061 unique key, 2062 key
  const char* pszIdentifier;  // 32 hexadecimal digits, fixed
};

// The data source ("JTDataSourceDescription", kind 74, id 7) and its items
// ("JTItemDescription", kind 75, id 7), in item order.
struct CImageInfoSourceDef {
  const char16_t* pszName;
  const char16_t* pszFileName;
  const char16_t* pszDirectory;  // from the caller's context
  const char* pszIdentifier;
  const CImageInfoItemDef* pItems;
  int32_t nItemCount;
};

// An item handle of an open alias.
class IImageInfoItem {
 public:
  virtual void Release() = 0;

 protected:
  ~IImageInfoItem() = default;
};

class IImageInfoDatabase {
 public:
  virtual void Release() = 0;
  // Declares the data source with its items (each: name, type code, size, key setting
  // by kind, identifier, setting 1 of its operation 85; the source's settings 49 and
  // 94 with 1 and 0), then prepares the context: operations 68 (error, out word,
  // 0, 0, 0), 96 (out word, "*", 1031, 1020) and 235 (out word, "*", 0x80000), all
  // of which must succeed. False with the context's error in `error`.
  [[nodiscard]] virtual bool DeclareAndPrepare(const CImageInfoSourceDef& source, CXError& error) = 0;
  // Operations 17 (alias, source name, alias, 0) and 26 (alias, file name).
  [[nodiscard]] virtual bool DeclareAlias(const char16_t* alias, const char16_t* sourceName, const char16_t* fileName,
                                          CXError& error) = 0;
  // Operation 32: opens the alias's file.
  [[nodiscard]] virtual bool OpenFile(const char16_t* alias, CXError& error) = 0;
  // Operation 291: setting `code` of the alias (2: folder, 1: name, 89: extension).
  virtual bool GetAliasSetting(const char16_t* alias, int32_t code, CRefString& out) = 0;
  // Operation 427 (empty text, path): creates the alias's file at that path.
  [[nodiscard]] virtual bool CreateFile(const char16_t* alias, const char16_t* path, CXError& error) = 0;
  // The handle of an item of the alias; null when missing.
  virtual IImageInfoItem* GetItem(const char16_t* alias, const char16_t* itemName) = 0;
  virtual void CloseAlias(const char16_t* alias) = 0;
  // Searches the item for the 20-byte key (option 128): true when a record is found
  // (it becomes the alias's current record).
  virtual bool Search(IImageInfoItem& item, const uint8_t* key) = 0;
  // Operation 46 with 2000: whether the last search failed by an error (not by a
  // missing record).
  virtual bool LastResultIsError() = 0;
  // The item's value in the current record; false on failure.
  [[nodiscard]] virtual bool ReadItem(IImageInfoItem& item, CValue& out) = 0;
  [[nodiscard]] virtual bool AssignItem(IImageInfoItem& item, const CValue& value) = 0;
  // Adds the assigned values as a new record / writes them into the current record
  // (option 128).
  [[nodiscard]] virtual bool AddRecord(const char16_t* alias) = 0;
  [[nodiscard]] virtual bool ModifyRecord(const char16_t* alias) = 0;
  // The context's last error.
  virtual void GetLastError(CXError& out) = 0;

 protected:
  ~IImageInfoDatabase() = default;
};

}  // namespace qz
