#pragma once
// CBreakControl: a band of a table's or looper's break (kind 65, "BRK"). A break pair
// holds a header band, shown above every group of rows, and a footer band, shown below
// it; the band's children are the controls it shows. The band answers the table's
// column host for the controls it holds, with itself as the host element.
#include <cstdint>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/tables/TableColumnHost.h"

namespace qz {

class CTableControl;

// The band's blocks.
inline constexpr int32_t kBreakVersion = 1003;
inline constexpr int32_t kBreakOldestVersion = 1001;
inline constexpr int32_t kBreakNewestVersion = 1100;

// The properties CBreakControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_BREAK_PROPERTIES(X) \
  X(72, Collapsed, GetSet, 15)

class CBreakControl : public CContainerElement, public IBreakBand, public IBandColumnHost {
 public:
  // The registry makes headers.
  explicit CBreakControl(CElement* owner, bool header = true);

  int32_t GetTypeCode() const override { return kTypeBreak; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // Collapses (true) or expands, through the table's group states, the group of the
  // table's current row at the band's break; footers refuse it (310170).
  QZ_KIND_ACCESSORS(QZ_BREAK_PROPERTIES)

  bool IsHeader() const { return m_bHeader != 0; }
  void SetHeader(bool header) { m_bHeader = header ? 1 : 0; }
  // The band's height is its integer.
  void SetBandHeader(bool header) override { SetHeader(header); }
  int32_t GetBandHeight() override { return m_nInteger; }
  void SetBandHeight(int32_t height) override { m_nInteger = height; }
  int32_t GetInteger() const { return m_nInteger; }
  void SetInteger(int32_t value) { m_nInteger = value; }

  // The table (or looper) the band belongs to (its owner), null outside one.
  CTableControl* GetTable() const;
  // The index of the table's break pair that holds the band; -1 when none.
  int32_t GetBreakIndex() const;
  // The column host the band's controls register with.
  ITableColumnHost& ColumnHost() { return m_oHost; }
  ITableColumnHost& BandColumnHost() override { return m_oHost; }

 private:
  void LoadLegacy(CSerialStream& stream, const CSerialOptions& options);

  // Forwards every operation to the table, except that the band is the host element.
  class CBandHost final : public ITableColumnHost {
   public:
    explicit CBandHost(CBreakControl& band) : m_band(band) {}
    bool HasAttributeColumn(CElement* control, int32_t property) override;
    CTableColumn* FindAttributeColumn(CElement* control, int32_t property, int32_t& index) override;
    CTableColumn* CreateAttributeColumnFor(CElement* control, int32_t property, int32_t& index) override;
    bool IsBoundToTableSource(CElement* control) override;
    const char16_t* GetTableName() override;
    int64_t AddEmptyRow() override;
    bool IsInputPlaceholderRow(int64_t row) override;
    bool SetCellValue(int32_t column, int64_t row, const CValue& value) override;
    const CValue* GetCellValuePtr(int32_t column, int64_t row) override;
    CElement* GetTable() override;
    CElement* GetTable2() override { return &m_band; }
    bool CopyBindingToColumn(CElement* control, CTableColumn* column, int32_t flag) override;

   private:
    ITableColumnHost* Table() const;
    CBreakControl& m_band;
  };

  CBandHost m_oHost{*this};
  int32_t m_nInteger = 24;
  int32_t m_bHeader;
};

}  // namespace qz
