#pragma once
// CTableEventHelper: the browser-event helper of the table family. During AJAX
// exchanges the table posts its layout, its column order and its selection as its
// value; it reports a row click with event 1 and a chosen cell with event 16.
//
// The posted value, comma-separated: base64 of the layout text (UTF-8), the column
// indexes in the new display order (';'-separated: every column exactly once, else the
// order stays), and row entries (';'-separated, each "row.levels.selected.key": the
// break levels collapsed at the row, '!'-separated; a bound table names the row by
// its position token instead of its number).
// Every row and column number the browser posts is range-checked before use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

// The parts of a posted text between separators (an empty text is one empty part).
std::vector<std::string_view> SplitPostedText(std::string_view text, char separator);
// A posted decimal number of digits only that fits 63 bits (ParsePostedIntegerInRange).
bool ParsePostedRowNumber(std::string_view text, int64_t& out);

class CTableControl;

inline constexpr int32_t kTableEventRowClick = 1;
inline constexpr int32_t kTableEventCellChosen = 16;

class CTableEventHelper : public CControlEventHelper {
 public:
  explicit CTableEventHelper(CTableControl& table);

  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override;
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;
  // Applies the posted value; the handler consumes it (no value for the host to set).
  const char* ParsePostedValue(const char* text, CXError* error) override;

  // Whether the table takes cell events: always in its cell mode; otherwise not when
  // it browses a data file or has no column, and with the option test only with its
  // option bit 1.
  static bool AcceptsCellEvents(CTableControl& table, bool withOption);
  // The last layout text the browser posted (decoded).
  const std::string& GetPostedLayout() const { return m_sLayout; }

 protected:
  // The third field of the posted value, the row entries (present, maybe empty).
  virtual void ApplyPostedRows(std::string_view rows);

 private:
  bool ForwardRowClick(CValue* data, CXError* error);
  bool SelectPostedCell(CValue* data, CXError* error);
  // The row a position token of bound content names; -1 when none.
  int64_t RowOfKey(std::string_view key);

  CTableControl& m_table;
  std::string m_sLayout;
};

}  // namespace qz
