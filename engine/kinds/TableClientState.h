#pragma once
// CTableClientState: what the browser's scripts keep of a table of the family (tables
// and loopers) that builds its rows itself (client mode 2): its rows and cells
// ("m_tabLignes": every memory row; the displayed page of a browsed file's window, so
// that the file is not read to its end), the list part of its current window in client mode 1 (value kind
// 17), and the compact state text the browser sends back unchanged (value kind 19): the
// filters as base64, the column order, and the row records (rows that start a group or
// are hidden).
//
// Cells are written as JSON strings, escaped by the writer. A column whose cells hold
// HTML (its cell control is an HTML text) is marked by "m_bHTML" beside its content:
// the browser's scripts decide to insert it as markup, the JSON stays a plain string.
#include <cstdint>
#include <string>

#include "engine/browser/ClientState.h"

namespace qz {

class CRefBuffer;
class CTableControl;

inline constexpr int32_t kQueryTableState = 19;
// The table's list part of the AJAX answer (client mode 1).
inline constexpr int32_t kQueryTableListPart = 17;

class CTableClientState : public CClientState {
 public:
  explicit CTableClientState(CTableControl& table);

  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // The list part of the table's current window (what kind 17 answers); false when it
  // could not be written.
  bool WriteListPart(CRefBuffer& out);
  // The state text of kind 19.
  static std::u16string StateText(CTableControl& table);
  // Its first two sections (filters, column order) with the comma after each.
  static std::string StateTextHead(CTableControl& table);
  // A record's break values: the row's group states from the level on, '!'-separated
  // (nothing for level -1).
  static void AppendBreakValues(CTableControl& table, int64_t row, int32_t level, std::string& text);
  static std::string Base64Text(const std::string& bytes);

 protected:
  CTableControl& Table() const { return m_table; }

 private:
  CTableControl& m_table;
};

}  // namespace qz
