/*
 * Writes which rows of a tree table are folded or start a group, and brings a posted text of that
 * form back onto the tree. Both directions identify a row by its path, so a record still finds its
 * row after the numbers have shifted. Taking a post has two steps: ReadPostedRows resolves every
 * record to a row and leaves the tree alone, then ApplyPostedRows changes groups and nodes from
 * the stored m_tabPostedRows.
 */
#include "engine/kinds/TreeViewClientState.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/tables/treeview/TreeViewTableControl.h"
#include "engine/browser/HostValueAnswer.h"
#include "foundation/text/Base64.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The path a posted token holds; false when the token is empty.
bool PathOfToken(std::string_view token, std::u16string& path) {
  if (token.empty()) return false;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  Base64DecodeAlloc(token.data(), token.size(), &bytes, &length);
  if (!bytes) throw std::bad_alloc();
  // The decoded bytes are copied with their explicit length before the buffer is freed, since they
  // need not end in a zero.
  const std::string text(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  path = platform::Utf8ToUtf16(text);
  return true;
}

// The rows by path (the first row of each path), made when a record's number does not
// name its row any more.
class CRowsByPath {
 public:
  explicit CRowsByPath(CTreeViewTableControl& tree) : m_tree(tree) {}

  int64_t Find(const std::u16string& path) {
    if (!m_bBuilt) {
      m_bBuilt = true;
      // Going from the last row to the first lets a smaller number overwrite a larger one: with
      // the same path at rows 7 and 2, the map ends up holding 2.
      for (int64_t row = m_tree.GetEntryCount() - 1; row >= 0; --row) {
        if (m_tree.GetRowNode(row)) m_map[m_tree.GetRowPath(row)] = row;
      }
    }
    const auto found = m_map.find(path);
    return found == m_map.end() ? -1 : found->second;
  }

 private:
  CTreeViewTableControl& m_tree;
  bool m_bBuilt = false;
  std::unordered_map<std::u16string, int64_t> m_map;
};

}  // namespace

// ---- The state text ----------------------------------------------------------------------

CTreeViewClientState::CTreeViewClientState(CTreeViewTableControl& tree) : CTableClientState(tree), m_tree(tree) {}

std::string CTreeViewClientState::RowToken(CTreeViewTableControl& tree, int64_t row) {
  if (!tree.GetRowNode(row)) return {};
  const std::string path = platform::Utf16ToUtf8(tree.GetRowPath(row));
  return path.empty() ? std::string() : Base64Text(path);
}

std::u16string CTreeViewClientState::StateText(CTreeViewTableControl& tree) {
  std::string text = StateTextHead(tree);
  // 3. The records: the tree keeps its rows in memory, whatever their source.
  const int32_t breaks = tree.GetBreakCount();
  bool first = true;
  for (int64_t row = 0; row < tree.GetRowCount(); ++row) {
    int32_t level = breaks > 0 ? tree.GetGroupStartLevel(row) : -1;
    if (level >= 0) {
      int32_t hidden = 0, collapsed = 0, third = 0, groupLevel = 0;
      tree.GetRowGroupInfo(row, hidden, collapsed, third, groupLevel);
      // A row reported hidden loses its break level here, but still gets a record when its node is
      // folded.
      if (hidden) level = -1;
    }
    const CTreeNode* node = tree.GetRowNode(row);
    const bool folded = node && !node->IsExpanded();
    // Unfolded rows that start no group are left out. A folded row 4 with path "A" is written as
    // "4.", its break values, then ".1.QQ==".
    if (level < 0 && !folded) continue;
    if (!first) text += ';';
    first = false;
    text += std::to_string(row);
    text += '.';
    AppendBreakValues(tree, row, level, text);
    text += '.';
    if (folded) text += '1';
    text += '.';
    text += RowToken(tree, row);
  }
  return platform::Utf8ToUtf16(text);
}

int32_t CTreeViewClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() == kQueryTableState) {
    const std::u16string text = StateText(m_tree);
    RequireRefOk(answer.oValue.SetText(text.c_str()));
    answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
    return 1;
  }
  return CTableClientState::WriteValue(descriptor, answer);
}

// ---- The posted records ------------------------------------------------------------------

CTreeViewEventHelper::CTreeViewEventHelper(CTreeViewTableControl& tree) : CTableEventHelper(tree), m_tree(tree) {}

bool CTreeViewEventHelper::ReadPostedRows(std::string_view rows, CXError* error) {
  // Without columns the post is accepted, but m_bRowsPosted is not set here.
  if (m_tree.GetColumnCount() == 0) return true;
  CRowsByPath byPath(m_tree);
  const int64_t count = m_tree.GetEntryCount();
  const auto rowOf = [&](int64_t number, std::string_view token) -> int64_t {
    std::u16string path;
    // With no token only the number is left, and a bound tree does not accept it as a row's
    // identity.
    if (!PathOfToken(token, path)) return m_tree.IsBound() ? -1 : number;
    // The count is tested before the number is used to look up a node. If the token holds "A"
    // while row 3 is now "B" and "A" first stands at row 5, a record numbered 3 resolves to 5.
    if (number >= count || !m_tree.GetRowNode(number) || m_tree.GetRowPath(number) != path) return byPath.Find(path);
    return number;
  };
  if (!ReadRowEntries(rows, count, rowOf, error)) return false;
  m_bRowsPosted = true;
  return true;
}

// Rows without a record keep 0 in the folded array and so end up expanded. Each nRow indexes that
// array directly, so it must lie between 0 and count - 1, and the entry count must not change
// between reading and applying.
void CTreeViewEventHelper::ApplyPostedRows() {
  const int64_t count = m_tree.GetEntryCount();
  std::vector<uint8_t> folded(static_cast<size_t>(count), 0);
  for (const CPostedRowEntry& entry : m_tabPostedRows) {
    if (entry.bFlag) folded[static_cast<size_t>(entry.nRow)] = 1;
    for (int32_t level : entry.tabLevels) m_tree.SetGroupState(entry.nRow, level, 1, 0);
  }
  // Last row first: expanding a node expands its ancestors, which come before it and
  // so are set after it.
  for (int64_t row = count - 1; row >= 0; --row) {
    CTreeNode* node = m_tree.GetRowNode(row);
    if (!node) continue;
    const bool collapse = folded[static_cast<size_t>(row)] != 0;
    // A node already in the wanted state is skipped, so only real differences reach Collapse and
    // Expand.
    if (collapse == !node->IsExpanded()) continue;
    if (collapse) {
      static_cast<void>(m_tree.Collapse(row));
    } else if (node->HasChildren()) {
      static_cast<void>(m_tree.Expand(row));
    } else {
      // A node without children only has its own flag set, with no call to Expand.
      node->SetExpanded(true);
    }
  }
}

}  // namespace qz
