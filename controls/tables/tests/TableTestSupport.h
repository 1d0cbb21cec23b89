#pragma once
// What the table tests share: texts as values and back, and a table whose events and
// data-file writes are recorded (a write can be made to fail).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::test {

inline CValue TableText(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
  return value;
}

inline std::string TableAsText(const CValue& value) {
  if (value.IsEmpty()) return "<empty>";
  // A wide text of either kind reads as it is; other kinds go through the conversion
  // that the host binds (bound or not, depending on the tests run before).
  const char16_t* wide = nullptr;
  if (value.GetTypeCode() == kTypeWideOwned && const_cast<CValue&>(value).GetText(&wide, nullptr) == 0 && wide)
    return platform::Utf16ToUtf8(wide);
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) == 0 && text.GetText())
    return platform::Utf16ToUtf8(text.GetText());
  int64_t number = 0;
  if (value.GetInt64Widened(number) == 0) return std::to_string(number);
  return "<none>";
}

class CRecordingTable final : public CTableControl {
 public:
  CRecordingTable() : CTableControl(nullptr) { SetName(u"TABLE"); }

  // Events as "<event>:<column index or T>".
  std::vector<std::string> events;
  // Writes as "add <row>" / "modify <row>"; a failing write throws `writeError`.
  std::vector<std::string> writes;
  int32_t writeError = 0;
  // A browsed file of `fileRows` rows, read `step` at a time.
  int64_t fileRows = 0;

  using CTableControl::SetBrowseState;

 protected:
  int32_t RunTableEvent(CElement* element, int32_t event, CXError* error) override {
    (void)error;
    const int32_t column = IndexOfColumn(element);
    events.push_back(std::to_string(event) + ":" + (column < 0 ? std::string("T") : std::to_string(column)));
    return 1;
  }
  void WriteRowRecord(int64_t row, bool isNew) override {
    writes.push_back((isNew ? "add " : "modify ") + std::to_string(row));
    if (writeError != 0) ThrowModuleError(writeError);
  }
  bool ReadMoreRows(int32_t count) override {
    reads.push_back(count);
    const int64_t last = std::min<int64_t>(lastRead + count, fileRows - 1);
    const bool end = last >= fileRows - 1;
    lastRead = last;
    SetBrowseState(last, end, fileRows);
    return !end;
  }

 public:
  std::vector<int32_t> reads;
  int64_t lastRead = -1;
};

using TablePtr = std::unique_ptr<CRecordingTable, void (*)(CElement*)>;

// A table with one edit column per name (captions are the names).
inline TablePtr MakeTable(std::initializer_list<const char16_t*> columns) {
  TablePtr table(new CRecordingTable(), [](CElement* e) { e->Release(); });
  for (const char16_t* name : columns) EXPECT_GE(table->AddColumn(name, kTypeEdit, -1, false), 0);
  return table;
}

// The texts of a row's cells joined by '|'.
inline std::string RowCells(CTableControl& table, int64_t row) {
  CTableCells* cells = table.GetRowCells(row);
  if (!cells) return "<none>";
  std::string out;
  for (size_t i = 0; i < cells->size(); ++i) out += (i ? "|" : "") + TableAsText((*cells)[i].oValue);
  return out;
}

}  // namespace qz::test
