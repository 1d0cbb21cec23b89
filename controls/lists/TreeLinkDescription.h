#pragma once
// ITreeLinkDescription: how the levels of a tree-view table are linked, as the row
// source reads them depth first. The tree-view table implements it and hands it out
// through IRowSourceClient::GetLinkDescription; the row source never owns it.
//
// A level is named by its source (a data file, or for memory content the content's
// name with its marker character first), the item that orders it, the item shown in
// the tree column, the item whose value links a row to its parent row, and the item
// whose value the next level's link item must equal. A recursive link ("@source")
// names the same source at every level, down to level 1000.
#include <cstdint>
#include <string>

namespace qz {

class CValue;
class CXError;
class IElementObject;
class IHostContentContext;
class IHostContentElement;

// The recursive link's deepest level.
inline constexpr int32_t kRecursiveLinkLevels = 1000;

class ITreeLinkDescription {
 public:
  // 0: the bound source name starts with "@" (the same source at every level).
  virtual bool IsRecursive() = 0;
  // 1: rows of the first fill: the first-page row count plus one (INT64_MAX stays).
  virtual int64_t GetMaxRows() = 0;
  // 2: the index of the deepest level: kRecursiveLinkLevels for a recursive link,
  // otherwise the number of TAB characters in the bound source name.
  virtual int32_t GetLevelCount() = 0;
  // 3: the names of a level; 1 when the level exists. Any output may be null; the
  // texts are the caller's.
  virtual int32_t GetLevelNames(int32_t level, std::u16string* file, std::u16string* orderItem,
                                std::u16string* displayItem, std::u16string* linkItem, std::u16string* parentItem) = 0;
  // 4: an error for the current request (the row-limit warning).
  virtual void ShowError(const CXError& error) = 0;
  // 5: the object that item bindings on memory content are made for.
  virtual IElementObject* GetBindingOwner() = 0;
  // 6.
  virtual IHostContentContext* GetExecutionContext() = 0;
  // 7: the content name of the level being read.
  virtual void SetCurrentContent(const char16_t* name) = 0;
  // 8: not asked by the row source.
  // 9: a node under the parent row (-1: the top level) with the row's values, the
  // record's saved position (-1: none) and, for memory content, its element (null:
  // none; the node takes its own reference). The new row, -1 when refused.
  virtual int64_t AddNode(int64_t parentRow, CValue* values, int32_t count, int32_t position,
                          IHostContentElement* element) = 0;

  // The tree column, for the item each level shows in it.
  // True when the table has a tree column.
  virtual bool HasTreeColumn() = 0;
  // Gives the tree column the item it shows for the level being read: "FILE.ITEM"
  // for a data file, the item's name for memory content (then `element` is the
  // element the column reads it from; null for a file), the empty text when the
  // level shows nothing itself.
  virtual void SetTreeColumnItem(const char16_t* item, IHostContentElement* element) = 0;

 protected:
  ~ITreeLinkDescription() = default;
};

}  // namespace qz
