#pragma once
// Sub-element references: short-lived elements that stand for a control repeated in
// a row of a looper or table (CRowSubElementRef, "X[1].Y"), for a cell of a table
// (CRowCellRef, "C[5]"; CTreeRowCellRef in a tree-view table) and for the break row
// of a looper (CBreakRowElement). They keep the parent (their owner), the row and
// what they designate; their properties are read and written through the parent.
//
// Rows are 0-based (1-based in names). Row -1 designates no row: such a reference
// reads empty values and ignores writes. The largest 64-bit row designates the
// parent's current row: it is replaced by that row at first use and kept.
//
// Each is handed out with one reference, which the receiver owns.
#include <cstdint>
#include <limits>

#include "controls/framework/element/Element.h"
#include "controls/framework/refs/RowStorage.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

inline constexpr int64_t kNoRow = -1;
inline constexpr int64_t kCurrentRow = std::numeric_limits<int64_t>::max();

// The number under which a control's property is kept per row.
int32_t EffectivePropertyNumber(CElement* control, int32_t property);

class CSubElementRef : public CElement {
 public:
  CSubElementRef(CElement* parent, int64_t row) : CElement(parent), m_nRow(row) {}
  int64_t GetRow() const { return m_nRow; }
  const char* GetAlias() const override { return m_sAlias.GetText(); }
  CElementFacade* CreateFacade() override;
  void GetProperty0(CValue& result) override;
  void GetProperty35(CValue& result) override;

 protected:
  mutable CRefBuffer m_sAlias;
  int64_t m_nRow;
};

class CRowSubElementRef final : public CSubElementRef {
 public:
  CRowSubElementRef(CElement* control, CElement* parent, int64_t row)
      : CSubElementRef(parent, row), m_pControl(control) {}

  int32_t GetTypeCode() const override { return 54; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const char16_t* GetName() const override;
  CHostObjectHolder* GetContextHolder() override;
  CElement* FindEnclosing(int32_t flags) override;
  int32_t GetUnicodeOption() override;
  int32_t GetValueType(int32_t kind) override;
  const char* GetAlias() const override;
  int32_t IsVisibleSelf() override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

  CElement* GetControl() const { return m_pControl; }
  static bool IsSupported(int32_t property);

 private:
  CElement* Target() const { return m_pControl ? m_pControl : m_pOwner; }
  IRowAttributeStorage* Storage();
  // Settles a row of INT64 maximum on the storage's current row; false for row -1.
  bool SettleRow(IRowAttributeStorage& storage);
  // The attribute index of (control, P'), found (or made when `create`).
  bool AttributeIndex(IRowAttributeStorage& storage, int32_t property, bool create, int32_t& index);

  CElement* m_pControl;  // not referenced: it lives as long as its parent
};

class CRowCellRef : public CSubElementRef {
 public:
  CRowCellRef(CElement* parent, int64_t row, int32_t column) : CSubElementRef(parent, row), m_nColumn(column) {}
  ~CRowCellRef() override;

  int32_t GetTypeCode() const override { return 54; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  int32_t GetValueType(int32_t kind) override;
  const char* GetAlias() const override;
  int32_t IsVisibleSelf() override;
  CHostObjectHolder* GetContextHolder() override;
  int32_t GetUnicodeOption() override;
  int32_t IsUnicodeElement() override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;
  // The per-cell data of the cell, asked of the first table up the owner chain; null
  // when none encloses the reference or the cell has none.
  CCellData* GetCellData() const;

 protected:
  ICellTable* Table() const;
  CElement* Column() const;

  int32_t m_nColumn;
  CElement* m_pInner = nullptr;
};

class CTreeRowCellRef final : public CRowCellRef {
 public:
  using CRowCellRef::CRowCellRef;
  int32_t GetTypeCode() const override { return 67; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;
};

// The header or footer row of a looper break for one row.
class CBreakRowElement final : public CElement {
 public:
  CBreakRowElement(CElement* looper, CElement* breakElement, int64_t row)
      : CElement(looper), m_nRow(row), m_pBreak(breakElement) {}
  int32_t GetTypeCode() const override { return 54; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // A control of the break yields a CRowSubElementRef of this row (one reference).
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

 private:
  int64_t m_nRow;
  CElement* m_pBreak;
};

// A reference to the control named `name` in row `row` of the parent (one reference,
// owned by the caller), or null when the parent has no such control.
CRowSubElementRef* MakeRowSubElementRef(CElement* parent, const char16_t* name, int64_t row);

}  // namespace qz
