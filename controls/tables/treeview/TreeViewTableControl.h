#pragma once
// CTreeViewTableControl: the tree-view table (kind 35, "TVT"). A table whose rows form
// a tree: the list's rows stay in depth-first order and a CTreeNode per row (kept by
// CTreeRows beside the list's row array) gives the structure. One column, the tree
// column, shows the hierarchy with the collapsed and expanded images of the node's
// level and the plus/minus image of the style.
//
// Rows are added under a parent row (InsertChildRow, AddChildRow); every other way the
// table inserts a row goes through the insert context, so that the row always gets a
// node at its place in the tree.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/lists/TreeLinkDescription.h"
#include "controls/tables/table/TableControl.h"
#include "controls/tables/treeview/TreeNode.h"
#include "drawing/styles/StyleRecord.h"

namespace qz {

// The tree block of the saved state.
inline constexpr int32_t kTreeViewVersion = 18101;
inline constexpr int32_t kTreeViewOldestVersion = 18100;
inline constexpr int32_t kTreeViewNewestVersion = 18199;

// Rows that callers outside the tree use as markers: they pass the row check and are
// answered through the row-data lookup (which holds no node for them).
inline constexpr int64_t kTreeReservedRowFirst = 0x7FFF0001;
inline constexpr int64_t kTreeReservedRowLast = 0x7FFF0003;

// Child enumeration options.
inline constexpr int32_t kTreeEnumFirstChild = 4096;
inline constexpr int32_t kTreeEnumNextChild = 4;

// SeekUnderParent flags.
inline constexpr int32_t kTreeSeekWhole = 0x1;
inline constexpr int32_t kTreeSeekAnyParent = 0x400;
inline constexpr int32_t kTreeSeekSkipCollapsed = 0x800;
inline constexpr int32_t kTreeSeekOwnFlags = 0x400 | 0x800 | 0x2000;

// Parent rows of the searches: no restriction.
inline constexpr int64_t kTreeAnyParent = -2;

// An image list: the default image and one image per level (lines separated by CR LF).
struct CTreeImageList {
  std::u16string sDefault;
  std::u16string sPerLevel;
  std::vector<std::u16string> tabLevels;  // sPerLevel cut at CR LF

  void SetPerLevel(std::u16string_view text);
  // The image of a level: its own line when not empty, else the default.
  const std::u16string& ForLevel(int32_t level) const;
};

// The plus/minus block of the style.
struct CTreePlusMinus {
  std::u16string sImage;
  int32_t nFirst = 0;
  int32_t nSecond = 9;
  int32_t nThird = 10;
  // "image;first;1;second;third", as the browser reads it.
  std::u16string ToText() const;
};

// One level of the level description: source;item1;item2;item3;item4.
struct CTreeLevel {
  std::u16string sSource;
  std::u16string sItems[4];
};

// The link description's row count of the first fill, kept apart from the list's own
// maximum: both interfaces call theirs GetMaxRows.
class CTreeLinkFirstFill : public ITreeLinkDescription {
 public:
  int64_t GetMaxRows() final { return GetFirstFillRows(); }

 protected:
  ~CTreeLinkFirstFill() = default;
  // The first-page row count plus one (INT64_MAX for an unlimited page).
  virtual int64_t GetFirstFillRows() = 0;
};

// The properties CTreeViewTableControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_TREE_VIEW_TABLE_PROPERTIES(X) \
  X(20, Binding, GetSet, 0)              \
  X(22, SourceName, Set, 0)              \
  X(72, Collapsed, GetSet, 15)           \
  X(87, CollapsedImage, GetSet, 15)      \
  X(88, ExpandedImage, GetSet, 15)

class CTreeViewTableControl : public CTableControl, public CTreeLinkFirstFill, private ITreeRowStore {
 public:
  explicit CTreeViewTableControl(CElement* owner);
  ~CTreeViewTableControl() override;

  int32_t GetTypeCode() const override { return kTypeTreeViewTable; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The table's, with the image texts, the level source texts and each row's node.
  uint32_t GetMemoryFootprint(int32_t unused) override;
  CTreeRows& Tree() { return m_oTree; }

  // --- Rows and nodes ---
  // The node of a row: null for a row out of range (the reserved rows pass the check
  // and answer the row-data lookup's node, which is none).
  CTreeNode* GetRowNode(int64_t row);
  // 13 for a node with children, 14 without, -1 without node.
  int32_t GetRowKind(int64_t row);
  // 1 expanded, 2 collapsed, -1 without node.
  int32_t GetExpandState(int64_t row);
  int32_t GetLevel(int64_t row) { return GetRowNode(row) ? m_oTree.Level(row) : -1; }
  // -2 for a top-level row, -1 without node.
  int64_t GetParentRow(int64_t row) { return GetRowNode(row) ? m_oTree.ParentRow(row) : -1; }
  int64_t GetChildRow(int64_t row, int64_t n) { return m_oTree.ChildRow(row, n); }
  int64_t GetTopLevelRow(int64_t n) const { return m_oTree.TopLevelRow(n); }
  int64_t GetTopLevelCount() const { return m_oTree.TopLevelCount(); }
  int64_t GetChildCount(int64_t row);
  int64_t RowToDisplayIndex(int64_t row) { return m_oTree.DisplayIndex(row); }
  int64_t DisplayIndexToRow(int64_t index) { return m_oTree.RowAtDisplayIndex(index); }
  void GetRowGroupInfo(int64_t row, int32_t& hidden, int32_t& collapsed, int32_t& third, int32_t& level) override;
  int64_t NextVisibleRow(int64_t row, int32_t flags) override;
  int64_t PreviousVisibleRow(int64_t row, int32_t flags) override;
  bool IsRowHiddenByGroups(int64_t row) override;
  // The list's first displayed row, and the display index the tree keeps of it.
  void SetFirstDisplayedTreeRow(int64_t row);
  int32_t GetFirstDisplayedIndex() const { return m_nFirstDisplayedIndex; }

  // --- Expand and collapse ---
  bool Expand(int64_t row);
  bool Collapse(int64_t row);
  // With `raiseEvent` the expand event runs first; false when the page stopped.
  bool Toggle(int64_t row, bool raiseEvent, CXError* error);
  void CollapseAll();
  void ExpandAll();
  void CollapseBelow(int64_t row);
  void ExpandBelow(int64_t row);
  // Event 159 with the row as the table's event row; false when the page stopped.
  bool RunExpandEvent(int64_t row, CXError* error);

  // --- Insertion and deletion ---
  // Inserts a row as the n-th child of `parent` (-1: top level; n -1: last); answers
  // the new row (-1 refused).
  int64_t InsertChildRow(std::vector<CValue>& values, int64_t parent, int64_t n, int32_t mode);
  // The parent's last child (its sorted place while the table keeps sort keys).
  int64_t AddChildRow(std::vector<CValue>& values, int64_t parent);
  int64_t AddChildRowFromText(std::u16string_view text, int64_t parent);
  // Deletes the row with its descendants (last first); false for the input row.
  bool DeleteRow(int64_t row, int32_t flags, CXError* error) override;
  // The sorted top-level place of a new row (the tree's form of the table's).
  int64_t FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values) override;

  // The table's saved content holds cells only: the rows come back in bulk as
  // top-level rows, each with its node.
  bool RestoreContent() override;

  // --- Moves and sorting (errors 310099, 310182) ---
  void SwapSubtrees(int64_t a, int64_t b);
  int64_t MoveSubtree(int64_t row, int64_t target, bool asChild);
  // Sorts every sibling group on the keys, each child with its block.
  bool SortRows(const int32_t* columns, const int32_t* directions, int32_t count, int32_t flags, int32_t word1,
                int32_t word2) override;

  // --- Level description (property 22) ---
  bool IsSingleDescription() const;
  int32_t GetHighestLevel() const;
  // Level n's fields; false when the description has no such level.
  bool ParseLevel(int32_t n, CTreeLevel& level) const;
  // The data source of a row's level (level 0 for row -1, "@" descriptions and top
  // rows); empty without a description.
  std::u16string GetRowSourceName(int64_t row);

  // --- Images ---
  CTreeImageList& CollapsedImages() { return m_oCollapsed; }
  CTreeImageList& ExpandedImages() { return m_oExpanded; }
  // The plus/minus block lives in the style record (saved with the style); without
  // one the defaults are answered, and setting it makes the record.
  CTreePlusMinus GetPlusMinus() const;
  void SetPlusMinus(const CTreePlusMinus& block);
  // The plus/minus image text, borrowed while the style record lives.
  const char16_t* GetPlusMinusImage() const;
  int32_t GetTreeColumn() const { return m_nTreeColumn; }
  // The column that draws the tree (its check boxes take no input in mode 2).
  bool IsTreeColumn(const CTableColumn* column) override {
    return column && IsValidColumnIndex(m_nTreeColumn) && GetTableColumn(m_nTreeColumn) == column;
  }
  // Accepted for 0 <= column < the saved column count.
  bool SetTreeColumn(int32_t column);
  bool GetNewNodesCollapsed() const { return m_bNewNodesCollapsed != 0; }
  // What the browser is sent: "COLHIERARCHIQUE", "IMAGEENROULE", "IMAGEDEROULE",
  // "IMAGEPLUSMOINS" (an image that is "NULL" is left out).
  std::vector<std::pair<const char*, std::u16string>> GetBrowserOptions() const;

  // --- Searches and paths ---
  int64_t SeekUnderParent(const CValue& value, int32_t column, int32_t flags, int64_t from, int64_t parent);
  int64_t SearchColumn(const CValue& value, int32_t column, int32_t flags, int64_t start, CXError* error) override;
  int64_t FindChildByText(std::u16string_view text, int32_t column, int64_t from, int64_t parent);
  // Tree-column texts separated by TAB, from the children of `parent` (-1 top level).
  int64_t FindRowByPath(std::u16string_view path, int64_t parent);
  // The tree-column texts of the row's ancestors and its own, joined by TAB.
  std::u16string GetRowPath(int64_t row);
  // Child enumeration: option 4096 first child, 4 next child; -1 when there is none.
  // Another option is 310042. `path` (may be null) names the parent instead of `row`:
  // a path that finds no row is 310179.
  int64_t EnumerateChild(int64_t parent, const char16_t* path, int32_t option);
  // Visits the children of the row (-1: top level), depth first: `visit` gets the
  // path, the child's own text and the depth; false stops. Answers the nodes visited.
  int64_t EnumerateSubtree(int64_t row, int32_t depth,
                           const std::function<bool(int64_t, const std::u16string&, const std::u16string&, int32_t)>& visit);

  // Enumeration with a procedure of the page's language: for each child of the row
  // (-1: the top level), depth first, the host receives the table's name, the child's
  // path, its own text (narrowed when the page is not Unicode), the depth (starting at
  // `depth`) and the parameter, then runs the procedure; an answer of 0 stops the whole
  // walk. Answers the nodes visited (0 without a host).
  int64_t EnumerateWithProcedure(int64_t row, void* procedure, const CValue& parameter, int32_t depth,
                                 CXError* error);

  // --- The link description the row source reads the levels through ---
  ITreeLinkDescription* GetLinkDescription() override { return this; }
  bool IsRecursive() override { return IsSingleDescription(); }
  // The link description's GetMaxRows; the row source client's is the list's.
  int64_t GetFirstFillRows() override;
  int32_t GetLevelCount() override { return GetHighestLevel(); }
  int32_t GetLevelNames(int32_t level, std::u16string* file, std::u16string* orderItem, std::u16string* displayItem,
                        std::u16string* linkItem, std::u16string* parentItem) override;
  void ShowError(const CXError& error) override;
  IElementObject* GetBindingOwner() override { return GetElementObject(); }
  IHostContentContext* GetExecutionContext() override { return CTableControl::GetExecutionContext(); }
  void SetCurrentContent(const char16_t* name) override { m_sLevelSourceName = name ? name : u""; }
  const std::u16string& GetCurrentContent() const { return m_sLevelSourceName; }
  int64_t AddNode(int64_t parentRow, CValue* values, int32_t count, int32_t position,
                  IHostContentElement* element) override;
  bool HasTreeColumn() override { return IsValidColumnIndex(m_nTreeColumn); }
  void SetTreeColumnItem(const char16_t* item, IHostContentElement* element) override;
  // Memory content: each level's elements are read through binders of the level's
  // content, the tree column showing the level's display item and every other column
  // bound to an item of that content reading it (an empty text otherwise).
  int32_t BeginElementBinding(IHostContentElement* content, CXError* error) override;
  void EndElementBinding() override;
  int32_t ReadElementValues(CValue* values, int32_t count, IHostContentElement* element, CXError* error) override;
  // The last error the row source showed (the row-limit warning), for the request.
  const CXError* GetShownError() const { return m_pShownError.get(); }

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_TREE_VIEW_TABLE_PROPERTIES)
  // The binding text (property 20) is not the tree's: the levels are bound through
  // the level description.
  // The row element's properties 72, 87, 88 and 99.
  void SetRowProperty(int64_t row, int32_t property, const CValue& value) override;
  void GetRowProperty(int64_t row, int32_t property, CValue& value) override;
  CElement* MakeTableObject(intptr_t argument) override;
  // The table's refusals; a tree has no row to edit otherwise (-1).
  int64_t GetEditRow(bool report) override {
    static_cast<void>(CTableControl::GetEditRow(report));
    return -1;
  }
  // TVT[row][i] reaches the saved columns only.
  int32_t GetIndexedColumnCount() override { return GetSavedColumnCount(); }
  CTableColumn* CreateColumn(const char16_t* name, int32_t kind) override;
  CElementFacade* CreateFacade() override;

  // Reduces the plus/minus image and both image lists to resource paths.
  void PrepareOutput(int32_t argument) override;
  // The facade's table descriptions: the table levels with type code 9, the table
  // part of the style going through a table style record.
  void LoadTableDescription(const CByteBuffer& buffer, IHostLocale* locale);
  void SaveTableDescription(CByteBuffer& buffer);

  // --- Saved state: the table's blocks, then the tree block (18101) ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // --- Levels read from files of their own ---
  // The row source binds the level-0 file.
  const char16_t* GetRowSourceFile() override;
  // The nodes go with the rows before the levels are read again.
  bool ReadLinkedLevels(IHostRecordContext* context, CXError* error) override;
  // A record of the level being read: a column bound to an item of the level's file
  // reads it; a column bound to another file gets an empty text; the others their
  // empty value.
  void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) override;
  // The row's record is written to its level's file, the row source switched to that
  // level and the tree column bound to the level's display item first. A new row is
  // refused (310186): the tree adds no records.
  void WriteRowRecord(int64_t row, bool isNew) override;
  // The record's link item takes the key of the row's parent (for a recursive link's
  // top-level row, the empty key of the top nodes).
  void BeforeRecordWritten(IHostRecordContext& context, const char16_t* file) override;
  std::u16string RecordFileOfRow(int64_t row) override;
  bool IsColumnOfFile(const CTableColumn& column, const std::u16string& file) override;

  void BeforeRowInserted(int64_t position) override;
  void AfterRowInserted(int64_t row) override;
  void AfterRowDeleted(int64_t row) override;
  void AfterAllRowsDeleted() override;
  // The list released its rows itself: their nodes go, no node stays behind.
  void AfterRowEntriesReleased() override;
  // The table's filters rebuild the shown rows: the nodes of every row, shown or not,
  // are kept by the rows' serials; a shown row brings back its ancestors.
  void BeforeRowsRebuilt() override;
  bool KeepMoreFilteredRows(std::vector<uint8_t>& kept) override;
  void AfterRowsRebuilt(const std::vector<uint64_t>& serials) override;

 private:
  void PermuteRows(int64_t first, const std::vector<int64_t>& order) override;
  // Whether the rows come from the levels' data files (not memory content).
  bool ReadsLevelFiles();
  // The row source switched to the level of the row (its depth); false without one.
  bool SwitchToRowLevel(int64_t row);
  // One row deleted by the table's rule (its record from its level's file).
  bool DeleteOneRow(int64_t row, CXError* error);
  void Refresh();
  std::u16string CellText(int64_t row, int32_t column);
  // Whether the row lies under the parent of a search (-2 any, -1 top level).
  bool IsUnderSearchParent(int64_t row, int64_t parent);
  void ParseLevelZero();
  CTreeViewTableStyleRecord* TreeStyle() const;
  CTreeViewTableStyleRecord& MakeTreeStyle();
  // While filtered: the serial of each shown row (0 for a row the list of all rows
  // does not hold), and the entry index of each serial.
  std::vector<uint64_t> ShownRowSerials();
  // While filtered: drops the hidden rows under a shown row (its shown rows are the
  // caller's to delete).
  void DropHiddenDescendants(int64_t row);

  CTreeRows m_oTree;
  int32_t m_nTreeColumn = 0;
  int64_t m_nInsertParent = -1;
  int64_t m_nInsertChild = -1;
  int32_t m_bNewNodesCollapsed = 0;
  CTreeImageList m_oCollapsed;
  CTreeImageList m_oExpanded;
  int32_t m_nEnumDefault = 0;
  std::unordered_map<int64_t, int32_t> m_mapEnumCursors;
  std::u16string m_sLevelZeroSource;
  std::u16string m_sLastLevelSource;
  std::u16string m_sLevelSourceName;
  int32_t m_nFirstDisplayedIndex = 0;
  std::unique_ptr<CXError> m_pShownError;
  // The node of each row while the table filters, by the row's serial (the parent is
  // a serial too, 0 for a top-level row).
  struct CFilteredNode {
    uint64_t nParent = 0;
    bool bExpanded = true;
    std::u16string sCollapsedImage;
    std::u16string sExpandedImage;
  };
  std::unordered_map<uint64_t, CFilteredNode> m_mapFiltered;

  // Writing a level file's record: the link item and the key it takes, read from the
  // parent's record before the row's own record is touched.
  struct CRecordLink {
    bool bSet = false;
    std::u16string sItem;
    CValue vKey;
  };
  CRecordLink m_oRecordLink;
  // Memory content: the item the tree column shows for the level being read, and the
  // binders of the columns' items (null: the column reads nothing) while it is read.
  bool ReadsMemoryContent() { return !RowSource().GetContentName().empty(); }
  std::u16string m_sTreeColumnItem;
  std::vector<IHostItemBinder*> m_tabElementBinders;
  // The link item and key of the row's record; false when its level has none or its
  // parent has no record.
  bool ParentKeyOfRow(int64_t row, CRecordLink& link);
};

}  // namespace qz
