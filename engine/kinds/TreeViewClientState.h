#pragma once
// What the browser keeps of a tree-view table, and what it posts back.
//
// CTreeViewClientState: the rows and cells of client mode 2 and the list part of
// client mode 1 are the table family's; the state text (value kind 19) is the tree's
// own. After the table's two first sections (the filters, the column order) it holds a
// record for every row whose node is collapsed or that starts a group of a break,
// records separated by ';', each "row.levels.flag.token":
//   - row: the row's number, as the list part of the AJAX answer numbers it (NUMERO);
//   - levels: the row's group states from its break level on, as the table writes them;
//   - flag: "1" when the row's node is collapsed (a leaf too: its first child will be
//     hidden);
//   - token: the row's path, base64 of its UTF-8 text: the tree-column texts of the
//     row's ancestors and its own, joined by TAB (the form the path lookups read and
//     the enumeration hands to the page's procedures). A row whose path is empty has
//     no token.
//
// CTreeViewEventHelper takes the records back in the third field of the posted value
// (the table's first two fields stand). The records are the whole state: the nodes they
// name are collapsed and every other node is expanded, so an empty third field expands
// every node. A record names its row by its token: the row of the record's number when
// that row's path is the token's, else the first row, in row order, whose path is the
// token's (the rows may have moved since the text was written: the levels read again,
// rows added, deleted or sorted). Without a token the number names the row, unless the
// tree's rows are bound to a source. A record whose row cannot be found, or whose
// number is not a number, is passed over; the group states of its levels are set as the
// table sets them.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/kinds/TableClientState.h"
#include "engine/kinds/TableEvents.h"

namespace qz {

class CTreeViewTableControl;

class CTreeViewClientState final : public CTableClientState {
 public:
  explicit CTreeViewClientState(CTreeViewTableControl& tree);

  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // The tree's state text of kind 19.
  static std::u16string StateText(CTreeViewTableControl& tree);
  // The token of a row: base64 of its path in UTF-8; empty for a row without node or
  // with an empty path.
  static std::string RowToken(CTreeViewTableControl& tree, int64_t row);

 private:
  CTreeViewTableControl& m_tree;
};

class CTreeViewEventHelper final : public CTableEventHelper {
 public:
  explicit CTreeViewEventHelper(CTreeViewTableControl& tree);

 protected:
  // A record names its row by its number, or by the path its token holds when the
  // number names another row now; a bound tree's record needs its token.
  bool ReadPostedRows(std::string_view rows, CXError* error) override;
  // The records' break levels, then every row folded as its record says (a row without
  // record unfolded).
  void ApplyPostedRows() override;

 private:
  CTreeViewTableControl& m_tree;
};

}  // namespace qz
