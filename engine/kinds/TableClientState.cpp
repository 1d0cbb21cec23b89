#include "engine/kinds/TableClientState.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/table/TableControl.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxRenderer.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/page/Page.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/Base64.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

std::u16string StateValueText(const CValue& value) {
  CRefString text;
  if (value.IsEmpty() || CValue::CopyAsString(value, 0, nullptr, text) != 0 || !text.GetText()) return {};
  return text.GetText();
}

std::string Base64Of(const std::string& bytes) {
  char* text = nullptr;
  size_t length = 0;
  Base64EncodeAlloc(bytes.data(), bytes.size(), &text, &length);
  if (!text) throw std::bad_alloc();
  std::string out(text, length);
  std::free(text);
  return out;
}

}  // namespace

CTableClientState::CTableClientState(CTableControl& table) : CClientState(&table), m_table(table) {}

int32_t CTableClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  if (m_table.GetClientMode() != 2) return 1;
  int64_t first = 0;
  int64_t rows = 0;
  if (m_table.KeepsRowsInWindow()) {
    // A browsed file's rows are its displayed page, read into the window already: the
    // file is not read to its end for them (the browser asks for other rows by window
    // requests).
    first = m_table.GetFirstDisplayedRow();
    rows = std::clamp<int64_t>(m_table.GetRowCount() - first, 0, std::max(m_table.GetDisplayedCount(), 0));
  } else {
    rows = m_table.GetRowCount();
    if (rows == 0) rows = m_table.ComputeRowCount(-1);
  }
  // A table that shows no rows writes no rows member.
  if (rows <= 0) return 1;
  const int32_t columns = m_table.GetColumnCount();
  writer.AddMemberName("m_tabLignes");
  writer.AppendByte('[');
  for (int64_t n = 0; n < rows; ++n) {
    const int64_t row = first + n;
    writer.AppendByte('{');
    writer.AddMemberName("m_tabCellules");
    writer.AppendByte('[');
    for (int32_t column = 0; column < columns; ++column) {
      CTableColumn* col = m_table.GetTableColumn(column);
      CValue value;
      m_table.GetCellValue(value, row, column);
      std::u16string text = StateValueText(value);
      const EClientCellKind kind = ColumnCellsOfKind(col->GetCellKind()).ClientCellKind();
      if (kind == EClientCellKind::kImage && !text.empty()) {
        CRefString reduced;
        if (BrowserServicesOf(m_table).ReduceResourcePath(m_table, text.c_str(), reduced) && reduced.GetText()) {
          text = reduced.GetText();
        }
      }
      writer.AppendByte('{');
      writer.AddWideStringMember("m_oContenu", kind != EClientCellKind::kHtml, kJsEscaped, text.c_str(),
                                 static_cast<int32_t>(text.size()));
      if (kind == EClientCellKind::kHtml) writer.WriteBoolean("m_bHTML", true, true);
      writer.AppendByte('}');
      if (column + 1 < columns) writer.AppendByte(',');
    }
    writer.AppendText("]}");
    if (n + 1 < rows) writer.AppendByte(',');
  }
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
  return 1;
}

std::string CTableClientState::Base64Text(const std::string& bytes) { return Base64Of(bytes); }

std::string CTableClientState::StateTextHead(CTableControl& table) {
  // 1. The filters: "index TAB name TAB mode TAB value TAB type" per line.
  std::u16string exchange;
  table.GetFilterList().ToExchangeText(exchange, table);
  const std::string filters = platform::Utf16ToUtf8(exchange);
  std::string text = filters.empty() ? std::string() : Base64Of(filters);
  // 2. The columns in display order: the count, then the indexes.
  text += ",";
  const std::vector<int32_t>& order = table.GetColumnOrder();
  text += std::to_string(order.size());
  for (int32_t index : order) text += ";" + std::to_string(index);
  text += ",";
  return text;
}

void CTableClientState::AppendBreakValues(CTableControl& table, int64_t row, int32_t level, std::string& text) {
  const int32_t breaks = table.GetBreakCount();
  for (int32_t k = level < 0 ? breaks : level; k < breaks; ++k) {
    if (k != level) text += '!';
    text += table.GetGroupState(row, k) ? '1' : '0';
  }
}

std::u16string CTableClientState::StateText(CTableControl& table) {
  std::string text = StateTextHead(table);
  // 3. Row records, for rows kept in memory: "row.levels.[1]." for each row that starts
  // a group (its group states from its level on, separated by '!') or is hidden ('1').
  // A browsed file's rows are not (in place or not): the browser's row entries are not
  // taken for them either (CTableEventHelper::AcceptsCellEvents). The tree-view table
  // writes its own (TreeViewClientState.cpp).
  if (table.GetSourceKind() == kSourceBrowsedFile || table.GetColumnCount() == 0) {
    return platform::Utf8ToUtf16(text);
  }
  const int32_t breaks = table.GetBreakCount();
  bool first = true;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    int32_t level = breaks > 0 ? table.GetGroupStartLevel(row) : -1;
    // A row its collapsed groups skip has no record of its level.
    if (level >= 0 && table.IsRowHiddenByGroups(row)) level = -1;
    const bool hidden = table.IsRowHidden(row);
    if (level < 0 && !hidden) continue;
    if (!first) text += ';';
    first = false;
    text += std::to_string(row);
    text += '.';
    AppendBreakValues(table, row, level, text);
    text += '.';
    if (hidden) text += '1';
    text += '.';
  }
  return platform::Utf8ToUtf16(text);
}

bool CTableClientState::WriteListPart(CRefBuffer& out) {
  uint32_t codePage = 1252;
  const bool utf8 = m_table.QueryCodePage(codePage);
  CAjaxPageInfo info;
  IPageSite* site = m_table.GetPage();
  if (auto* page = site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr) page->FillAjaxPageInfo(info);
  CPlainAjaxRenderer renderer(IAjaxRenderer::kWantElementParts);
  CAjaxAnswerWriter writer(utf8, codePage, false, info, &renderer);
  const int32_t start = writer.GetUsed();
  try {
    if (!writer.WriteCurrentListPart(&m_table)) return false;
  } catch (const CXError&) {
    return false;
  }
  const std::string_view part = writer.View().substr(static_cast<size_t>(start));
  RequireRefOk(out.Assign(part.data(), static_cast<int32_t>(part.size())));
  return true;
}

int32_t CTableClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() == kQueryTableListPart) {
    if (m_table.GetClientMode() != 1) return 0;
    CRefBuffer part;
    const bool written = WriteListPart(part);
    RequireRefOk(answer.oValue.SetBuffer(part));
    answer.nFlags |= written ? 0x1u : 0x2u;
    return 1;
  }
  if (descriptor.GetKind() == kQueryTableState) {
    const std::u16string text = StateText(m_table);
    RequireRefOk(answer.oValue.SetText(text.c_str()));
    answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
    return 1;
  }
  return CClientState::WriteValue(descriptor, answer);
}

}  // namespace qz
