#pragma once
// The nodes of a tree view: a tree of text nodes under a root that has no text, each
// node with its hidden value, images, tooltip, link and colours. Nodes are found by
// path (controls/lists/TreePath.h): each level is looked up among the children of
// the node above through one case-insensitive index of the whole tree, keyed by the
// parent and the case-folded text. Children bearing the same text (told apart by
// their hidden values) hang on a chain from the child the index holds, in order of
// insertion.
//
// CTreeNodes is the tree without the control around it, so that it can be built,
// searched and written on its own; CTreeControl (TreeControl.h) owns one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class CXError;

// The most nodes a tree holds below its root.
inline constexpr int32_t kTreeNodeLimit = 32767;
// The deepest level a node may stand at (1: the top level). Every node's HTML carries
// its whole path, so a deeper tree would cost more per node than its nodes, and a
// browser stops nesting elements not much deeper than this.
inline constexpr int32_t kTreeDepthLimit = 256;

// Position flags of additions.
inline constexpr int32_t kTreeInsertFirst = 0x1000;
inline constexpr int32_t kTreeInsertLast = 0x2000;
inline constexpr int32_t kTreeAllowSameText = 0x4000;

// The image text that stands for the default folder image.
inline constexpr std::u16string_view kTreeDefaultImage = u"?ADEFAUT?";
// A colour not set.
inline constexpr uint32_t kTreeColourUnset = 0xFBADC0DE;

class CTreeViewNode {
 public:
  CTreeViewNode();
  CTreeViewNode(const CTreeViewNode&) = delete;
  CTreeViewNode& operator=(const CTreeViewNode&) = delete;
  ~CTreeViewNode();

  CTreeViewNode* Parent() const { return m_pParent; }
  const std::vector<CTreeViewNode*>& Children() const { return m_tabChildren; }
  bool HasChildren() const { return !m_tabChildren.empty(); }
  bool IsRoot() const { return m_pParent == nullptr; }
  // 0 for the root, 1 for the top level.
  int32_t Level() const { return m_nLevel; }
  // Whether the children are known to stand in ascending order of their texts.
  bool ChildrenSorted() const { return m_bChildrenSorted; }
  bool IsExpanded() const { return m_bExpanded != 0; }
  void SetExpanded(bool expanded) { m_bExpanded = expanded ? 1 : 0; }
  uint64_t Id() const { return m_nId; }
  CTreeViewNode* NextSameText() const { return m_pNextSame; }

  // The node's path from the top level: texts (and, with hidden values, each non-empty
  // hidden value in its ESC "I" form) joined by TAB.
  std::u16string GetPath(bool withHiddenValues) const;
  // The path in UTF-8; with hidden values then in base64.
  std::string GetEncodedPath(bool withHiddenValues) const;
  // Children, or every node below with `recursive`.
  int32_t CountDescendants(bool recursive) const;
  // The node and every node below it expanded.
  void ExpandSubtree();
  // Whether the node is this one or lies below it.
  bool Holds(const CTreeViewNode* node) const;
  // Sorts the children, and theirs, by their texts code unit by code unit (descending
  // with `descending`); the index and chains stay as they are.
  void SortChildren(bool descending);
  // The colour pair: which 0 the text colour, 1 the background colour.
  uint32_t GetColour(int32_t which) const;
  void SetColour(int32_t which, uint32_t colour);
  bool HasColours() const { return m_pColours != nullptr; }

  std::u16string m_sHidden;
  std::u16string m_sCollapsedImage;
  std::u16string m_sExpandedImage;
  std::u16string m_sTooltip;
  std::u16string m_sLink;
  const std::u16string& Text() const { return m_sText; }
  // -1 when the node's children are not being enumerated.
  int32_t m_nEnumIndex = -1;

 private:
  friend class CTreeNodes;
  friend class CTreeIndex;
  void AppendPath(std::u16string& out, bool withHiddenValues) const;

  CTreeViewNode* m_pParent = nullptr;
  std::vector<CTreeViewNode*> m_tabChildren;  // owned, in display order
  CTreeViewNode* m_pNextSame = nullptr;       // next child of the parent with the same text
  CTreeViewNode* m_pOlderHead = nullptr;      // an older index entry with the same key
  std::unique_ptr<uint32_t[]> m_pColours;
  std::u16string m_sText;
  std::u16string m_sKey;  // the text case-folded
  uint64_t m_nHash = 0;
  uint64_t m_nId;
  int32_t m_bExpanded = 0;
  int32_t m_nLevel = 0;
  bool m_bIndexed = false;  // a head of the index (or an older head behind one)
  // The children stand in ascending order of their texts (a sorted addition then finds
  // its place by halving); cleared when an addition or a new text breaks the order.
  bool m_bChildrenSorted = true;
  // While the children are out of order: whether m_tabRecords is up to date.
  bool m_bRecordsKnown = false;
  // The positions among the children of the children whose text is above the text of
  // every child before them (in ascending order of position and so of text). The first
  // child not below a text is one of them, so a sorted addition among children out of
  // order still finds its place by halving. Kept up to date by every addition and
  // deletion, built again on first use after a rename; while known, it has room for
  // every child, so that keeping it up to date never allocates.
  std::vector<uint32_t> m_tabRecords;
};

// The case-insensitive index of a tree: (parent, folded text) -> the child that heads
// the chain of that text. Open addressing over a power-of-two table.
class CTreeIndex {
 public:
  CTreeViewNode* Find(const CTreeViewNode* parent, std::u16string_view key, uint64_t hash) const;
  // The node becomes the head for its key, ahead of an older head of the same key.
  void AddHead(CTreeViewNode* node);
  // The node leaves the index or its chain; a head with successors hands its place to
  // the next node of its chain, else to the older head of its key.
  void Remove(CTreeViewNode* node);
  // Every entry of a parent's children goes (the children are being destroyed).
  void RemoveChildrenOf(const CTreeViewNode* parent);
  void Clear();
  size_t Size() const { return m_nCount; }

 private:
  struct CSlot {
    CTreeViewNode* pHead = nullptr;
  };
  size_t SlotOf(const CTreeViewNode* parent, std::u16string_view key, uint64_t hash) const;
  void Grow();
  void EraseSlot(size_t at);
  static uint64_t Mix(const CTreeViewNode* parent, uint64_t hash);

  std::vector<CSlot> m_tabSlots;
  size_t m_nCount = 0;
};

// Folds a text for the index (case ignored) and hashes it with djb2 over the folded
// code units.
void FoldTreeKey(std::u16string_view text, std::u16string& key, uint64_t& hash);

// Where an addition goes among the children: sorted, first, last, or after a node.
struct CTreePosition {
  int32_t nMode = 0;  // 0 sorted, kTreeInsertFirst, kTreeInsertLast, or 1: after pAfter
  CTreeViewNode* pAfter = nullptr;
  static CTreePosition FromFlags(int32_t flags);
};

// What a new node carries.
struct CTreeNodeTexts {
  std::u16string_view sText;
  std::u16string_view sHidden;
  std::u16string_view sCollapsedImage;
  std::u16string_view sExpandedImage;
  std::u16string_view sTooltip;
};

class CTreeNodes {
 public:
  CTreeNodes();
  CTreeNodes(const CTreeNodes&) = delete;
  CTreeNodes& operator=(const CTreeNodes&) = delete;
  ~CTreeNodes();

  CTreeViewNode& Root() { return m_oRoot; }
  const CTreeViewNode& Root() const { return m_oRoot; }
  int32_t Count() const { return m_nCount; }
  // Grows with every deletion (walks that call out find their nodes again after one).
  uint64_t Generation() const { return m_nGeneration; }
  // The steps taken since the tree was made to find where new children go and to keep
  // the records of children out of order up to date: children's texts compared and
  // children passed over one by one.
  uint64_t PlacementSteps() const { return m_nPlacementSteps; }

  // --- Lookup ---
  // The child of `parent` with that text (case ignored): the head of its chain.
  CTreeViewNode* FindChild(const CTreeViewNode& parent, std::u16string_view text) const;
  // The node of a path below `from` (the root by default); null when none.
  CTreeViewNode* FindNodeByPath(std::u16string_view path, const CTreeViewNode* from = nullptr) const;
  // The root for an empty path.
  CTreeViewNode* GetNode(std::u16string_view path);
  // A UTF-8 path.
  CTreeViewNode* FindNodeByUtf8Path(std::string_view path) const;

  // --- Changes ---
  // The path's levels created as needed; 1 added, 0 refused (a node with the last level
  // exists and flags lack kTreeAllowSameText, the node limit, or a level deeper than
  // kTreeDepthLimit).
  int32_t AddNodeByPath(std::u16string_view path, std::u16string_view collapsedImage,
                        std::u16string_view expandedImage, std::u16string_view hidden, int32_t flags,
                        std::u16string_view tooltip);
  // A new sibling of the reference node: where 5 before it, else after it. No chain,
  // no limit; the caller counts it (AddToCount).
  CTreeViewNode* InsertSibling(CTreeViewNode& reference, const CTreeNodeTexts& texts, int32_t where);
  void AddToCount(int32_t n) { m_nCount += n; }
  // New texts for a node (null: unchanged). 0 when the path designates no node.
  int32_t ModifyNode(std::u16string_view path, const std::u16string* text, const std::u16string* collapsedImage,
                     const std::u16string* expandedImage, const std::u16string* hidden,
                     const std::u16string* tooltip);
  // Copies the node at `source` (and its subtree) under the node at `destination`
  // (null: the top level). 1 when every node was copied; errors 310097, 310098,
  // 310099, 310100 in `error`.
  int32_t CopyNode(const std::u16string* source, const std::u16string* destination, int32_t flags, CXError* error);
  // The same, then the source deleted; refusals record nothing.
  int32_t MoveNode(const std::u16string* source, const std::u16string* destination, int32_t flags);
  // Removes the node and its subtree (never the root); answers the nodes removed.
  int32_t DeleteNode(CTreeViewNode& node);
  // Removes every node below the node; answers how many (the count is lowered).
  int32_t DeleteDescendants(CTreeViewNode& node);
  void DeleteAll();

  // --- Expansion ---
  void CollapseAll(CTreeViewNode& node);
  // -1 no node; 1 the node and every ancestor expanded; else 2.
  int32_t GetNodeState(std::u16string_view path) const;
  // The posted expanded list: the tree collapsed, then every listed node expanded.
  void ApplyExpandedList(std::string_view list);

  // --- Enumeration and search ---
  // The next child's text (null: none). `mode` 4096 starts over.
  const std::u16string* NextChild(CTreeViewNode& node, int32_t mode, CXError* error);
  // The path (with hidden values) of the first node whose hidden value matches; false
  // when none (310106 when the start node is missing).
  bool FindByHiddenValue(std::u16string_view value, std::u16string_view start, bool directChildrenOnly,
                         bool withChildren, bool leaves, std::u16string& out, CXError* error);

  // --- Selection (the path with hidden values, UTF-8) ---
  const std::string& SelectedPath() const { return m_sSelected; }
  void SetSelectedPath(std::string path) { m_sSelected = std::move(path); }
  // The path as text, else as base64 of UTF-8: 1 when it designates a node.
  int32_t SelectNode(std::u16string_view text);
  // Clears the selected path when it designates no node.
  void ValidateSelection();

  // The node-limit bypass (a move's copy step).
  bool m_bBypassLimit = false;

 private:
  CTreeViewNode* FindBelow(const CTreeViewNode& node, std::u16string_view path) const;
  // A new child of `parent` (null when the limit refuses it).
  CTreeViewNode* CreateChild(CTreeViewNode& parent, const CTreeNodeTexts& texts, const CTreePosition& position,
                             CTreeViewNode* sameTextHead);
  // Every allocation placing a child may need, made before the child is: then Place
  // cannot fail.
  void MakeRoom(CTreeViewNode& parent, const CTreePosition& position);
  void Place(CTreeViewNode& parent, CTreeViewNode* node, const CTreePosition& position);
  // The records of a parent out of order after a child came at `at`, or before the child
  // at `at` goes; neither allocates.
  void RecordInsertion(CTreeViewNode& parent, size_t at);
  void RecordRemoval(CTreeViewNode& parent, size_t at);
  // The node out of its parent's children (and records), without allocating.
  void TakeFromParent(CTreeViewNode& node);
  // a's text below b's, counted as a step.
  bool Below(const CTreeViewNode* a, const CTreeViewNode* b);
  // Takes a node and its subtree out of the tree without allocating (the selection is
  // not looked at); answers the nodes removed.
  int32_t Unlink(CTreeViewNode& node);
  bool CopySubtree(const CTreeViewNode& source, CTreeViewNode& destination, const CTreePosition& position,
                   CTreeViewNode* sameTextHead);
  void DestroyChildren(CTreeViewNode& node, int32_t& removed);
  void ForgetEnumerationIn(const CTreeViewNode& node);

  CTreeViewNode m_oRoot;
  CTreeIndex m_oIndex;
  int32_t m_nCount = 0;
  std::string m_sSelected;
  CTreeViewNode* m_pEnumNode = nullptr;
  int32_t m_nEnumIndex = -1;
  uint64_t m_nGeneration = 0;
  uint64_t m_nPlacementSteps = 0;
};

// Decodes standard base64 strictly (alphabet, length a multiple of four, padding only
// at the end); false for anything else.
bool DecodeBase64Strict(std::string_view text, std::string& out);

}  // namespace qz
