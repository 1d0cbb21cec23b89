#pragma once
// Indexed elements: the short-lived elements through which language code addresses
// one row of a list (LIST[i]), of a table or tree-view table (TABLE[i]), one node of
// a tree, one item of a site map path, and the links of HTML statics and image maps.
// Each designates its row (node, item) in its owner and turns property accesses into
// calls on the owner's services, declared here and implemented by the owning kinds.
//
// Rows are 0-based (1-based in names); -1 designates no row: setters do nothing and
// getters answer empty results. The largest 64-bit row designates the owner's current
// row and is resolved on first use.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/ImageRecord.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class CBreakPair;
class CRefString;
class CXError;

// The row flag of a hidden list row.
inline constexpr uint32_t kListRowHidden = 0x200;

// What a list row asks of its list.
class IIndexedList {
 public:
  // The row's text: mode 0 the value, mode 6 the displayed text.
  virtual void GetRowText(int64_t row, int32_t mode, CValue& out) = 0;
  virtual void StoreRowValue(int64_t row, const CValue& value) = 0;
  // The list's row lookup (an empty text finds the current row); -1 when none.
  virtual int64_t FindRow(const CValue& value) = 0;
  virtual uint32_t GetRowFlags(int64_t row) = 0;
  virtual void SetRowFlags(int64_t row, uint32_t flags) = 0;
  virtual void RedrawRow(int64_t row) = 0;
  virtual bool IsRowHidden(int64_t row) = 0;
  // A list bound to a data file with a search item reads the row's stored value
  // through the file (true); false for any other list.
  virtual bool ReadStoredValueFromFile(int64_t row, CValue& out) = 0;
  // The row's stored value; false when the list has no stored-value item.
  virtual bool GetStoredRowValue(int64_t row, CValue& out) = 0;
  virtual void SelectRow(int64_t row, bool select) = 0;
  virtual bool IsRowSelected(int64_t row) = 0;
  // The row's colour of property 10 (text) or 11 (background) from its row style;
  // false for a list without row styles.
  virtual bool GetRowStyleColour(int64_t /*row*/, int32_t /*property*/, uint32_t& /*colour*/) { return false; }
  // Gives the row its own colour of property 10 or 11 (nothing without row styles).
  virtual void SetRowStyleColour(int64_t /*row*/, int32_t /*property*/, uint32_t /*colour*/) {}

 protected:
  ~IIndexedList() = default;
};

// The snapshot of a table row's properties made around a property access of a list
// held in a table cell.
class CPropertySnapshot {
 public:
  struct CEntry {
    int32_t nProperty = 0;
    std::unique_ptr<CValue> pValue;
  };
  CPropertySnapshot();
  ~CPropertySnapshot();
  CPropertySnapshot(const CPropertySnapshot&) = delete;
  CPropertySnapshot& operator=(const CPropertySnapshot&) = delete;

  std::unordered_map<int32_t, CEntry>& Entries() { return m_entries; }
  int32_t m_tabWords[4] = {-1, -1, -1, -1};
  int32_t m_tabCleared[2] = {0, 0};

 private:
  std::unordered_map<int32_t, CEntry> m_entries;
};

// The table column that holds a list in every row (column kind 14).
class IListColumn {
 public:
  // Fills the snapshot for the table row (the list then shows that row's list).
  virtual void PrepareRowList(CPropertySnapshot& snapshot, int64_t tableRow, CXError& error) = 0;
  virtual void CompleteRowList(CPropertySnapshot& snapshot, CXError& error) = 0;

 protected:
  ~IListColumn() = default;
};

// What a table row asks of its table beyond its cells (ICellTable).
class IIndexedTable {
 public:
  // The 0-based column of that name; -1 when none.
  virtual int32_t FindColumnIndex(const char16_t* name) = 0;
  // The row's own colour of property 10 or 11; false when the row has none.
  virtual bool GetRowColour(int64_t row, int32_t property, uint32_t& colour) = 0;
  // The text colour of the table's effective data for the row.
  virtual bool GetEffectiveRowTextColour(int64_t row, uint32_t& colour) = 0;
  virtual void InsertOrReplaceRow(int64_t row, const CRefString& text) = 0;
  virtual int32_t GetBreakPairCount() = 0;
  virtual CBreakPair* GetBreakPair(int32_t i) = 0;
  // The break's option bit 1.
  virtual bool BreakHasOption1(int32_t i) = 0;
  // The inner container of a column (borrowed); null when it has none.
  virtual CElement* GetColumnContainer(int32_t column) = 0;
  // Whether the row's cell of the column has data of its own.
  virtual bool HasCellData(int64_t row, int32_t column) = 0;

 protected:
  ~IIndexedTable() = default;
};

// A list row: LIST[i].
class CIndexedElement : public CElement {
 public:
  CIndexedElement(CElement* owner, int64_t row) : CElement(owner), m_nIndex(row) {}

  int32_t GetTypeCode() const override { return 52; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const char16_t* GetName() const override;
  const char* GetAlias() const override { return ""; }

  void GetProperty0(CValue& result) override;        // "NOM"
  void SetProperty1(const CValue& value) override;   // "VALEUR"
  void GetProperty1(CValue& result) override;
  void SetProperty18(const CValue& value) override;  // "VISIBLE"
  void GetProperty18(CValue& result) override;
  void GetProperty21(CValue& result) override;       // "VALEURAFFICHEE"
  void GetProperty35(CValue& result) override;       // "ALIAS"
  void GetProperty36(CValue& result) override;
  void SetProperty55(const CValue& value) override;  // "SELECTIONNEE"
  void GetProperty55(CValue& result) override;
  // The row's text and background colours (its row style).
  void SetProperty10(const CValue& value) override;
  void GetProperty10(CValue& result) override;
  void SetProperty11(const CValue& value) override;
  void GetProperty11(CValue& result) override;

  int64_t GetIndex() const { return m_nIndex; }

 protected:
  IIndexedList* List() const;
  // Settles the current-row marker; false for row -1 or without list.
  virtual bool ResolveRow();
  void EmptyText(CValue& result);

  int64_t m_nIndex;
  mutable COwnedString m_sIndexedName;
};

// A row of a list that lives in a table column holding a list in every row.
class CCellListRowElement final : public CIndexedElement {
 public:
  CCellListRowElement(CElement* list, int64_t row, IListColumn* column, int64_t tableRow)
      : CIndexedElement(list, row), m_pColumn(column), m_nTableRow(tableRow) {}

  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetProperty1(const CValue& value) override;
  void GetProperty1(CValue& result) override;
  void GetProperty21(CValue& result) override;
  void GetProperty36(CValue& result) override;

 private:
  template <typename Fn>
  void Wrapped(Fn&& access);

  IListColumn* m_pColumn;
  int64_t m_nTableRow;
};

// A table row: TABLE[i].
class CTableRowElement : public CIndexedElement {
 public:
  CTableRowElement(CElement* table, int64_t row) : CIndexedElement(table, row) {}
  ~CTableRowElement() override;

  int32_t GetTypeCode() const override { return 53; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;

  void SetProperty1(const CValue& value) override;
  void SetProperty10(const CValue& value) override;  // "COULEUR"
  void GetProperty10(CValue& result) override;
  void SetProperty11(const CValue& value) override;  // "COULEURFOND"
  void GetProperty11(CValue& result) override;
  void GetProperty36(CValue& result) override;
  void SetProperty55(const CValue& value) override;

 protected:
  ICellTable* CellTable() const;
  IIndexedTable* Table() const;
  bool ResolveRow() override;
  // Keeps the element as the last reference made (the previous one released).
  CElement* KeepLast(CElement* element);
  // A new reference to the cell of this row in the column (0-based).
  virtual CElement* MakeCellRef(int32_t column);
  void SetRowColours(int32_t property, const CValue& value);

  CElement* m_pLastRef = nullptr;
};

// The properties CTreeTableRowElement implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_TREE_TABLE_ROW_PROPERTIES(X) \
  X(72, Collapsed, Base, 15)            \
  X(87, CollapsedImage, Base, 15)       \
  X(88, ExpandedImage, Base, 15)

// A row of a tree-view table: the tree properties on top of the table row's.
class CTreeTableRowElement final : public CTableRowElement {
 public:
  using CTableRowElement::CTableRowElement;
  int32_t GetTypeCode() const override { return 66; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // ROW[i]: a tree row cell reference of column i - 1 among the saved columns.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

 protected:
  // The tree's own cell reference (CTreeRowCellRef).
  CElement* MakeCellRef(int32_t column) override;
};

// What a tree node element asks of its tree. Nodes are the tree's opaque handles.
class ITreeNodes {
 public:
  virtual void GetNodeColour(const void* node, int32_t property, uint32_t& colour) = 0;
  virtual void SetNodeColour(const void* node, int32_t property, uint32_t colour) = 0;
  virtual const char16_t* GetNodeText(const void* node) = 0;
  // The parent node; null for a root node.
  virtual const void* GetNodeParent(const void* node) = 0;
  virtual const char16_t* GetNodeLink(const void* node) = 0;
  virtual void SetNodeLink(const void* node, const char16_t* link) = 0;

 protected:
  ~ITreeNodes() = default;
};

class CTreeNodeElement final : public CElement {
 public:
  CTreeNodeElement(CElement* tree, const void* node) : CElement(tree), m_pNode(node) {}

  int32_t GetTypeCode() const override { return 59; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;
  void GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) override;

  void GetProperty0(CValue& result) override;
  void SetProperty1(const CValue& value) override;
  void GetProperty1(CValue& result) override;
  void SetProperty10(const CValue& value) override;
  void SetProperty11(const CValue& value) override;
  void SetProperty38(const CValue& value) override;  // "URL"
  void GetProperty38(CValue& result) override;

 private:
  ITreeNodes* Tree() const;
  const void* m_pNode;
};

// What a site map path item asks of its control.
class ISiteMapPath {
 public:
  // Item texts: 3 the caption, 38 the link, 39 the tooltip.
  virtual int32_t GetItemCount() = 0;
  virtual const char16_t* GetItemText(int32_t item, int32_t property) = 0;
  virtual void SetItemText(int32_t item, int32_t property, const char16_t* text) = 0;

 protected:
  ~ISiteMapPath() = default;
};

class CSiteMapPathItemElement final : public CElement {
 public:
  CSiteMapPathItemElement(CElement* control, int32_t item) : CElement(control), m_nItem(item) {}

  int32_t GetTypeCode() const override { return 64; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

 private:
  ISiteMapPath* Path() const;
  int32_t m_nItem;
};

// A link of an HTML static or an image map.
class CChildLinkElement final : public CElement {
 public:
  static constexpr int32_t kVersion = 20800;
  static constexpr int32_t kNewestVersion = 20899;

  explicit CChildLinkElement(CElement* owner) : CElement(owner), m_oLink(1, 0) {}

  int32_t GetTypeCode() const override { return 101; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const char* GetAlias() const override { return m_sAlias.GetText() ? m_sAlias.GetText() : ""; }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The owner numbers its links: the name becomes the owner's alias, "L", the number.
  void SetLinkNumber(int32_t number);
  CImageRecord& Link() { return m_oLink; }

 private:
  CRefBuffer m_sAlias;
  CImageRecord m_oLink;
};

// The second interface of a child link's facade: the host's direct access to the link
// record (what the host stores for an image map's zone lies there: the map keeps no
// geometry of its own).
class QZ_HOST_CALLED CChildLinkRecordAccess {
 public:
  explicit CChildLinkRecordAccess(CImageRecord& record) : m_record(record) {}
  virtual ~CChildLinkRecordAccess() = default;
  virtual void SetWords(int32_t kind, int32_t value) noexcept;
  virtual void GetWords(int32_t& kind, int32_t& value) noexcept;
  virtual void SetText(const char16_t* text) noexcept;
  virtual CRefString& Text() noexcept { return m_record.m_sImageName; }
  // The owned text; a null or empty text empties it.
  virtual void SetOwnedText(const char16_t* text) noexcept;
  virtual const char16_t* GetOwnedText() noexcept;
  virtual void SetNumber(int32_t number) noexcept;
  virtual int32_t GetNumber() noexcept { return m_record.m_nNumber; }
  // The record from a saved block; false when the block cannot be read.
  [[nodiscard]] virtual bool AssignFromBlock(const void* bytes, uint32_t length) noexcept;
  virtual CImageRecord* GetData() noexcept { return &m_record; }
  // Kind 2: the flag 1 and its value; kind 3: the text only; other kinds nothing.
  virtual int32_t QueryLinkKind(int32_t& value, const char16_t*& text) noexcept;
  virtual void SetCount(int32_t count) noexcept;

 private:
  CImageRecord& m_record;
};

// The facade of a child link: the element facade, and the link record's interface
// (GetRecordAccess), which the host reaches through the facade it holds.
class CChildLinkFacade final : public CElementFacade {
 public:
  explicit CChildLinkFacade(CChildLinkElement& link) : CElementFacade(link), m_access(link.Link()) {}
  CChildLinkRecordAccess& GetRecordAccess() { return m_access; }

 private:
  CChildLinkRecordAccess m_access;
};

// Element makers of the indexed kinds (one reference each).
CElement* MakeListRow(CElement* list, int64_t row);
CElement* MakeTableRow(CElement* table, int64_t row);

}  // namespace qz
