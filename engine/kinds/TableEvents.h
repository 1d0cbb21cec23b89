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
// Every row, column and break number the browser posts is read exactly, and rows and
// breaks checked against the table's, before anything is taken: one that is not refuses
// the whole post with error 310015, and the table stays as it was.
#include <cstdint>
#include <functional>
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

// A row entry of the posted value, read and checked.
struct CPostedRowEntry {
  int64_t nRow = -1;
  bool bFlag = false;              // the third part is "1": selected, or folded in a tree
  std::vector<int32_t> tabLevels;  // break levels whose group state is set at the row
};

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
  // The third field of the posted value, the row entries (present, maybe empty), read
  // into m_tabPostedRows; false, with its error, when a number is refused. Nothing is
  // changed yet.
  virtual bool ReadPostedRows(std::string_view rows, CXError* error);
  // Takes the rows read.
  virtual void ApplyPostedRows();
  // Reads the entries, each row found by `rowOf` (number, key part; -1: none) among
  // `count`: empty entries and empty break numbers are passed over.
  bool ReadRowEntries(std::string_view rows, int64_t count,
                      const std::function<int64_t(int64_t number, std::string_view key)>& rowOf, CXError* error);

  std::vector<CPostedRowEntry> m_tabPostedRows;
  bool m_bRowsPosted = false;

 private:
  // The column order of the second field: whole numbers that fit 32 bits; false, with
  // its error, when one is not. An order that does not name every column once (the
  // state text's own, which counts them first, among them) is then left out.
  bool ReadColumnOrder(std::string_view field, std::vector<int32_t>& order, CXError* error);
  bool ForwardRowClick(CValue* data, CXError* error);
  bool SelectPostedCell(CValue* data, CXError* error);
  // The row a position token of bound content names; -1 when none.
  int64_t RowOfKey(std::string_view key);

  CTableControl& m_table;
  std::string m_sLayout;
};

}  // namespace qz
