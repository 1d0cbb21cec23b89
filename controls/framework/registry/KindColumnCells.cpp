// The column cells' defaults (the plain text cells), the rules several kinds share, and
// the table of every kind's cells from the catalogue's column-cells column.
#include "controls/framework/registry/KindColumnCells.h"

#include "controls/framework/registry/KindObjectTable.h"
#include "foundation/core/RefBlock.h"
#include "foundation/values/Value.h"

namespace qz {

void CKindColumnCells::ApplyColumnDefaults(CColumnDefaults& /*column*/, CElement* /*control*/) const {}

uint16_t CKindColumnCells::ValueType(CElement* /*control*/) const { return kTypeWideOwned; }

void CKindColumnCells::EmptyValue(CElement* /*control*/, CValue& out) const { RequireRefOk(out.SetText(u"")); }

bool CKindColumnCells::ConvertForDisplay(CElement* /*control*/, const CValue& /*stored*/, CValue& /*out*/,
                                         std::u16string& /*shown*/) const {
  return false;
}

int32_t CKindColumnCells::ConvertPostedInput(bool /*browserRows*/, CElement* /*control*/, CValue& /*value*/,
                                             int64_t /*row*/) const {
  return 0;
}

bool CKindColumnCells::KeepsReferencedContent() const { return false; }

bool CKindColumnCells::KeepsEmptyText(CElement* /*control*/) const { return false; }

bool CKindColumnCells::TakesPlainText(CElement* /*control*/) const { return false; }

bool CKindColumnCells::IsValueAttribute(CElement* /*control*/, int32_t& /*property*/) const { return false; }

EClientCellKind CKindColumnCells::ClientCellKind() const { return EClientCellKind::kText; }

uint16_t COnOffColumnCells::ValueType(CElement* /*control*/) const { return kTypeBoolean; }

void COnOffColumnCells::EmptyValue(CElement* /*control*/, CValue& out) const { out.SetBoolean(0); }

bool COnOffColumnCells::ConvertForDisplay(CElement* /*control*/, const CValue& stored, CValue& out,
                                          std::u16string& /*shown*/) const {
  int32_t on = 0;
  if (stored.GetInt(on) != 0) on = CValue::IsEmptyText(stored) ? 0 : 1;
  out.SetBoolean(on != 0);
  return true;
}

namespace {

class CPlainColumnCells final : public CKindColumnCells {};

class CSharedOnOffColumnCells final : public COnOffColumnCells {};

// Cells that hold a number shown by the kind's drawing (a gauge, stars): a real, 0
// when empty.
class CNumberColumnCells final : public CKindColumnCells {
 public:
  uint16_t ValueType(CElement* /*control*/) const override { return kTypeDouble; }
  void EmptyValue(CElement* /*control*/, CValue& out) const override { out.SetDouble(0.0); }
};

// Cells that hold controls (a cell control, an internal page): their value is of the
// container type, shown as it is.
class CContainerColumnCells final : public CKindColumnCells {
 public:
  uint16_t ValueType(CElement* /*control*/) const override { return kContainerValueType; }

 private:
  static constexpr uint16_t kContainerValueType = 31;
};

#define QZ_COLUMN_CELLS_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, \
                            CLICK, ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                                     \
  __VA_OPT__({CODE, &ColumnCells##__VA_ARGS__},)
constexpr CKindObjectTable<CKindColumnCells> kColumnCells{&ColumnCellsPlain,
                                                           {QZ_CONTROL_TYPE_LIST(QZ_COLUMN_CELLS_ROW)}};
#undef QZ_COLUMN_CELLS_ROW

}  // namespace

const CKindColumnCells& ColumnCellsPlain() {
  static const CPlainColumnCells cells;
  return cells;
}

const CKindColumnCells& ColumnCellsOnOff() {
  static const CSharedOnOffColumnCells cells;
  return cells;
}

const CKindColumnCells& ColumnCellsNumber() {
  static const CNumberColumnCells cells;
  return cells;
}

const CKindColumnCells& ColumnCellsContainer() {
  static const CContainerColumnCells cells;
  return cells;
}

const CKindColumnCells& ColumnCellsOfKind(int32_t typeCode) { return kColumnCells.Of(typeCode); }

}  // namespace qz
