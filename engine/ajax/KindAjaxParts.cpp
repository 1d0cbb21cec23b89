/*
 * Gives the behaviour a kind's parts inherit when they override nothing, and finds the parts
 * object that serves a type code or an element. The defaults pass the work back to the writer's
 * generic routines, write nothing, or answer a fixed value. Both lookups go through one table
 * built from the control type list, with the generic parts as its fallback; the element lookup
 * also hands over the virtual that lets a kind class answer for itself.
 */
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/KindObjectTable.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ajax/AjaxListKinds.h"
#include "foundation/values/Value.h"

namespace qz {

void CKindAjaxParts::WriteValue(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const {
  writer.WriteGenericValue(element, property);
}

void CKindAjaxParts::WriteState(CAjaxAnswerWriter& writer, CElement* /*element*/, int32_t state) const {
  writer.WriteGenericState(state);
}

void CKindAjaxParts::WriteWhole(CAjaxAnswerWriter& /*writer*/, CElement* /*element*/) const {}

bool CKindAjaxParts::WholeCarriesText(CElement* /*element*/) const { return false; }

const char* CKindAjaxParts::CaptionAttribute(CAjaxAnswerWriter& /*writer*/, CElement* /*element*/,
                                             std::string& /*value*/) const {
  return nullptr;
}

bool CKindAjaxParts::SizeLeavesOutSides() const { return true; }

void CKindAjaxParts::AfterText(CAjaxAnswerWriter& /*writer*/, CElement* /*element*/) const {}

// The text format is forced here, whereas WriteValue leaves the choice of format to the writer.
void CKindAjaxParts::WriteAssistedRows(CAjaxAnswerWriter& writer, CElement* element, int32_t property) const {
  writer.WriteGeneric(element, property, CAjaxAnswerWriter::kFormatText);
}

void CKindAjaxParts::PrepareColumnCells(CAjaxAnswerWriter& /*writer*/, CElement* /*control*/, CElement* /*column*/,
                                        CColumnCellPrelude& /*prelude*/) const {}

void CKindAjaxParts::WriteColumnAttributes(CAjaxAnswerWriter& /*writer*/, IAjaxListColumn& /*column*/) const {}

void CKindAjaxParts::EndColumnHeader(CAjaxAnswerWriter& writer, CElement* /*column*/) const { writer.Raw(" />"); }

bool CKindAjaxParts::CellsCarryValue() const { return true; }

void CKindAjaxParts::WriteCellValue(CAjaxAnswerWriter& writer, IAjaxListColumn& column, int64_t row,
                                    const CColumnCellPrelude& /*prelude*/) const {
  if (const CValue* stored = column.FindStoredCell(row)) {
    writer.ValueText(*stored);
    return;
  }
  // The column fills a fresh value. If producing it throws, this method has not yet written any
  // text for the cell.
  CValue value;
  column.GetCellValue(row, value);
  writer.ValueText(value);
}

void CKindAjaxParts::AfterCell(CAjaxAnswerWriter& /*writer*/, CElement* /*column*/, int64_t /*row*/,
                               const CAjaxRowContext& /*context*/) const {}

namespace {

// The parts of every code, from the catalogue's AJAX column.
#define QZ_AJAX_PARTS_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, \
                          CLICK, ATTACHED, ORDER, REFRESH, PART, ...)                                                   \
  {CODE, &AjaxParts##PART},
// The rows hold addresses of the accessor functions, not the objects they return, so the table can
// be constexpr while each object lives in its kind's file. The macro's parameters must follow the
// column order of the control type list: PART is picked by position.
constexpr CKindObjectTable<CKindAjaxParts> kAjaxParts{&AjaxPartsGeneric, {QZ_CONTROL_TYPE_LIST(QZ_AJAX_PARTS_ROW)}};
#undef QZ_AJAX_PARTS_ROW

}  // namespace

const CKindAjaxParts& AjaxPartsOfKind(int32_t typeCode) { return kAjaxParts.Of(typeCode); }

// The base answer is the row's own, so a class that overrides this can still call it for the codes
// it does not treat specially.
const CKindAjaxParts& IAjaxPartsKind::GetAjaxParts(int32_t typeCode) { return AjaxPartsOfKind(typeCode); }

const CKindAjaxParts& AjaxPartsOf(CElement* element) {
  return kAjaxParts.OfElement(element, &IAjaxPartsKind::GetAjaxParts);
}

}  // namespace qz
