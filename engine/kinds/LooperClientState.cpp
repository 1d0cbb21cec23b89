#include "engine/kinds/LooperClientState.h"

#include <new>
#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/loopers/LooperControl.h"
#include "engine/browser/HostValueAnswer.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

bool ColumnShowsKind(CTableColumn& column, std::initializer_list<int32_t> kinds) {
  CElement* target = column.GetAttributeControl();
  for (int32_t kind : kinds) {
    if (column.GetCellKind() == kind || (target && target->GetTypeCode() == kind)) return true;
  }
  return false;
}

}  // namespace

CLooperClientState::CLooperClientState(CLooperControl& looper, bool looperFlag)
    : CClientState(&looper), m_looper(looper), m_bLooperFlag(looperFlag) {}

int32_t CLooperClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  if (!m_bLooperFlag || m_looper.GetClientMode() != 2) return 1;
  const int64_t rows = m_looper.GetRowCount();
  if (rows <= 0) return 1;
  const int32_t columns = m_looper.GetColumnCount();
  writer.AddMemberName("m_tabLignes");
  writer.AppendByte('[');
  for (int64_t row = 0; row < rows; ++row) {
    writer.AppendText("{\"m_tabCellules\":[");
    for (int32_t i = 0; i < columns; ++i) {
      CTableColumn& column = *m_looper.GetTableColumn(i);
      CValue value;
      m_looper.GetCellValue(value, row, i);
      CRefString text;
      const bool copied = CValue::CopyAsString(value, 0, nullptr, text) == kValueDone && text.GetText();
      const char16_t* content = copied ? text.GetText() : u"";
      writer.AppendByte('{');
      // The markup of an HTML column reaches the browser as it is, inside a JavaScript
      // string like every other cell: written bare it could end the state's object.
      if (ColumnShowsKind(column, {kTypeImage})) {
        CRefString reduced;
        const bool found = BrowserServices().ReduceResourcePath(m_looper, content, reduced) && reduced.GetText();
        writer.AddWideStringMember("m_oContenu", true, kJsEscaped, found ? reduced.GetText() : content);
      } else {
        writer.AddWideStringMember("m_oContenu", true, kJsEscaped, content);
      }
      writer.AppendByte('}');
      if (i + 1 < columns) writer.AppendByte(',');
    }
    writer.AppendText("]}");
    if (row + 1 < rows) writer.AppendByte(',');
  }
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
  return 1;
}

std::string CLooperClientState::StateText() const {
  if (!m_bLooperFlag) return {};
  std::string text = ",";
  const std::vector<int32_t>& order = m_looper.GetColumnOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) text += ';';
    text += std::to_string(order[i]);
  }
  text += ',';
  // Rows kept in memory: a looper that does not browse a data file and has columns.
  if (m_looper.IsBrowsingDataFile() || m_looper.GetColumnCount() == 0) return text;
  bool first = true;
  for (int64_t row = 0; row < m_looper.GetRowCount(); ++row) {
    const int32_t level = m_looper.GroupStartLevel(row);
    const bool hidden = m_looper.IsRowHidden(row);
    if (level < 0 && !hidden) continue;
    if (!first) text += ';';
    first = false;
    text += std::to_string(row);
    text += '.';
    for (int32_t k = level < 0 ? m_looper.GetBreakCount() : level; k < m_looper.GetBreakCount(); ++k) {
      if (k != level) text += '!';
      text += m_looper.GetGroupState(row, k) ? '1' : '0';
    }
    text += '.';
    if (hidden) text += '1';
    text += '.';
  }
  return text;
}

int32_t CLooperClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  switch (descriptor.GetKind()) {
    case kQueryCurrentRow:
      if (!m_bLooperFlag) break;
      answer.oValue.SetInt64(m_looper.GetCurrentRow() + 1);
      answer.nFlags |= CHostValueAnswer::kFlagValue;
      return 1;
    case kQueryTableStateText: {
      const std::string text = StateText();
      if (answer.oValue.SetText(platform::Utf8ToUtf16(text).c_str()) == 100) throw std::bad_alloc();
      answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
      return 1;
    }
    default: break;
  }
  return CClientState::WriteValue(descriptor, answer);
}

}  // namespace qz
