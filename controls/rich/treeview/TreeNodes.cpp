/*
 * Keeps a tree of text nodes that is reached by paths, where a path is split into levels and each
 * level is looked up in a hash index by parent and case-folded text. Each parent owns its children
 * as raw pointers, while the index only refers to them, so a node leaves the index before it is
 * freed. Additions run through one creation step that checks the limits, reserves room, places the
 * node among its siblings and then indexes it. Siblings whose texts fold to the same key hang on a
 * chain behind one head, and path lookups try that chain in turn. The selection is stored as a
 * UTF-8 path and not as a pointer, so deletions look it up again afterwards.
 */
#include "controls/rich/treeview/TreeNodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/lists/TreePath.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/text/Base64.h"
#include "foundation/text/HostStringService.h"
#include "foundation/text/TextCompare.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// Identifiers of nodes (HTML identifiers only); requests of several pages make nodes
// at once.
std::atomic<uint64_t> gNextNodeId{0};

constexpr int32_t kMessageEnumeratedParent = 4361;
// The mode that makes NextChild start over at the first child; with any other mode it goes on from
// the stored position.
constexpr int32_t kEnumerateFirst = 4096;
// The value of `where` that makes InsertSibling place before the reference; every other value
// places after it.
constexpr int32_t kInsertBefore = 5;

// The order of children: code unit by code unit.
bool TextBelow(const CTreeViewNode* a, const CTreeViewNode* b) { return a->Text() < b->Text(); }

// Moves the positions of records from `from` on by one, forward or back. In blocks of a
// fixed size, which the compiler turns into vector instructions: it runs over the
// records after every addition and deletion, as the children's own move does.
void ShiftRecords(std::vector<uint32_t>& records, std::vector<uint32_t>::iterator from, bool forward) {
  constexpr size_t kBlock = 16;
  // Adding ~0u to an unsigned 32-bit value wraps round to subtracting one, so 5 becomes 4 and both
  // directions share one loop. Moving back needs every position from `from` on to be at least 1.
  const uint32_t by = forward ? 1u : ~0u;
  uint32_t* p = records.data() + (from - records.begin());
  uint32_t* const end = records.data() + records.size();
  for (; end - p >= std::ptrdiff_t(kBlock); p += kBlock) {
    for (size_t i = 0; i < kBlock; ++i) p[i] += by;
  }
  // The remaining records, fewer than one block, are moved one at a time.
  for (; p != end; ++p) *p += by;
}

}  // namespace

// ---- Keys ------------------------------------------------------------------------------

void FoldTreeKey(std::u16string_view text, std::u16string& key, uint64_t& hash) {
  // Builds the key that lookups compare, and its hash. Pure ASCII text is lower-cased here without
  // calling the locale service; the first other character stops the loop and the whole text is
  // mapped again from the source.
  key.assign(text);
  bool ascii = true;
  for (char16_t& c : key) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  if (!ascii && !key.empty()) {
    // Outside ASCII the locale of the text maps the case.
    std::u16string source(text);
    // The buffer has exactly the length of the source, so a mapping that fails or reports more
    // characters than that falls back to the text with its case unchanged.
    key.assign(source.size(), u'\0');
    const int32_t n = MapTextWithLocale(kStrLocaleOfText | kStrIgnoreCase, source.c_str(),
                                        static_cast<int32_t>(source.size()), key.data());
    if (n <= 0 || static_cast<size_t>(n) > source.size()) {
      key = source;
    } else {
      key.resize(static_cast<size_t>(n));
    }
  }
  // Multiply by 33 and add, over the folded key, wrapping at 64 bits. For "A" the key is "a" and
  // the hash is 5381 * 33 + 97 = 177670. Equal keys give equal hashes, so the index can compare
  // hashes before texts.
  uint64_t h = 5381;
  for (char16_t c : key) h = h * 33 + c;
  hash = h;
}

// ---- Nodes -----------------------------------------------------------------------------

CTreeViewNode::CTreeViewNode() : m_nId(gNextNodeId.fetch_add(1, std::memory_order_relaxed)) {}

// A node owns its children, so deleting one frees the whole branch. The index is not told: whoever
// deletes a node that is indexed takes it out first.
CTreeViewNode::~CTreeViewNode() {
  for (CTreeViewNode* child : m_tabChildren) delete child;
}

// Recurses up to the root and appends on the way back, which puts the topmost level first. The
// root adds nothing, and a child of the root gets no separator in front.
void CTreeViewNode::AppendPath(std::u16string& out, bool withHiddenValues) const {
  if (!m_pParent) return;
  if (m_pParent->m_pParent) {
    m_pParent->AppendPath(out, withHiddenValues);
    out += kPathSeparator;
  }
  out += m_sText;
  // The hidden value stands between two markers directly behind its text. A node without one adds
  // no markers.
  if (withHiddenValues && !m_sHidden.empty()) {
    out += kHiddenMarker;
    out += m_sHidden;
    out += kHiddenMarker;
  }
}

std::u16string CTreeViewNode::GetPath(bool withHiddenValues) const {
  std::u16string out;
  AppendPath(out, withHiddenValues);
  return out;
}

// The two forms differ in encoding as well as in content: without hidden values the result is
// plain UTF-8, with them it is base64 of the UTF-8 path, which SelectNode and ApplyExpandedList
// can read back.
std::string CTreeViewNode::GetEncodedPath(bool withHiddenValues) const {
  std::string utf8 = platform::Utf16ToUtf8(GetPath(withHiddenValues));
  if (!withHiddenValues) return utf8;
  char* text = nullptr;
  size_t length = 0;
  Base64EncodeAlloc(utf8.data(), utf8.size(), &text, &length);
  if (!text) throw std::bad_alloc();
  std::string out(text, length);
  // The encoder hands over a malloc-style buffer, so it is released with free and not with delete.
  std::free(text);
  return out;
}

int32_t CTreeViewNode::CountDescendants(bool recursive) const {
  int32_t n = static_cast<int32_t>(m_tabChildren.size());
  if (recursive) {
    for (const CTreeViewNode* child : m_tabChildren) n += child->CountDescendants(true);
  }
  return n;
}

void CTreeViewNode::ExpandSubtree() {
  m_bExpanded = 1;
  for (CTreeViewNode* child : m_tabChildren) child->ExpandSubtree();
}

// Walks up from `node` through its parents, so a node holds itself and a null pointer is held by
// none.
bool CTreeViewNode::Holds(const CTreeViewNode* node) const {
  for (; node; node = node->m_pParent) {
    if (node == this) return true;
  }
  return false;
}

// Sorts this level and every level below it by code units, not by the folded key.
void CTreeViewNode::SortChildren(bool descending) {
  std::sort(m_tabChildren.begin(), m_tabChildren.end(), [descending](const CTreeViewNode* a, const CTreeViewNode* b) {
    return descending ? b->m_sText < a->m_sText : a->m_sText < b->m_sText;
  });
  // The flag means ascending order, so it is measured again here: after a descending sort it holds
  // only if no text stands above another, as with a single child or equal texts.
  m_bChildrenSorted = std::is_sorted(m_tabChildren.begin(), m_tabChildren.end(), TextBelow);
  // Records are positions in the old order and mean nothing after a sort; MakeRoom builds them
  // again when an ordered insertion needs them.
  m_bRecordsKnown = false;
  m_tabRecords.clear();
  for (CTreeViewNode* child : m_tabChildren) child->SortChildren(descending);
}

// The root has no colours, and an index other than 0 or 1 or a node that was never coloured reads
// as unset.
uint32_t CTreeViewNode::GetColour(int32_t which) const {
  if (!m_pColours || !m_pParent || which < 0 || which > 1) return kTreeColourUnset;
  return m_pColours[static_cast<size_t>(which)];
}

void CTreeViewNode::SetColour(int32_t which, uint32_t colour) {
  if (!m_pParent || which < 0 || which > 1) return;
  // The pair of colours is allocated at the first setting, and both start as unset so that setting
  // one does not give the other a value.
  if (!m_pColours) {
    m_pColours = std::make_unique<uint32_t[]>(2);
    m_pColours[0] = m_pColours[1] = kTreeColourUnset;
  }
  m_pColours[static_cast<size_t>(which)] = colour;
}

// ---- Index -----------------------------------------------------------------------------

uint64_t CTreeIndex::Mix(const CTreeViewNode* parent, uint64_t hash) {
  // The parent's address goes into the slot number, so equal texts under different parents spread
  // over the table instead of piling up in one run.
  uint64_t h = hash ^ (reinterpret_cast<uintptr_t>(parent) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

// Linear probing that ends at the matching head or at the first free slot. It needs a table that
// is not empty, whose size is a power of two for the mask to work, and that has a free slot, or a
// search for an absent key would never end.
size_t CTreeIndex::SlotOf(const CTreeViewNode* parent, std::u16string_view key, uint64_t hash) const {
  const size_t mask = m_tabSlots.size() - 1;
  for (size_t at = Mix(parent, hash) & mask;; at = (at + 1) & mask) {
    const CTreeViewNode* head = m_tabSlots[at].pHead;
    if (!head) return at;
    if (head->m_pParent == parent && head->m_nHash == hash && head->m_sKey == key) return at;
  }
}

// Gives the head of the same-text chain, or null; callers follow m_pNextSame for the other nodes
// of that text.
CTreeViewNode* CTreeIndex::Find(const CTreeViewNode* parent, std::u16string_view key, uint64_t hash) const {
  if (m_tabSlots.empty()) return nullptr;
  return m_tabSlots[SlotOf(parent, key, hash)].pHead;
}

void CTreeIndex::Grow() {
  // Sizes go 16, 32, 64 and so on, which keeps them powers of two. The new table is allocated
  // before the swap, so a failed allocation leaves the index as it was.
  std::vector<CSlot> old(std::max<size_t>(16, m_tabSlots.size() * 2));
  old.swap(m_tabSlots);
  for (const CSlot& slot : old) {
    // Only the slot's first head is moved; older heads and chains hang on the nodes themselves and
    // come along.
    if (slot.pHead) m_tabSlots[SlotOf(slot.pHead->m_pParent, slot.pHead->m_sKey, slot.pHead->m_nHash)] = slot;
  }
}

void CTreeIndex::AddHead(CTreeViewNode* node) {
  // Keeps the table at most three quarters full: with 16 slots the 13th head makes it grow, as 13
  // * 4 = 52 is more than 16 * 3 = 48. An empty table grows here too, before SlotOf is used.
  if ((m_nCount + 1) * 4 > m_tabSlots.size() * 3) Grow();
  CSlot& slot = m_tabSlots[SlotOf(node->m_pParent, node->m_sKey, node->m_nHash)];
  // A head already in the slot for this key is not lost: the new node stands in front of it and
  // Find returns the new one. Such a push takes no further slot, so the count stays.
  node->m_pOlderHead = slot.pHead;
  node->m_bIndexed = true;
  if (!slot.pHead) ++m_nCount;
  slot.pHead = node;
}

void CTreeIndex::EraseSlot(size_t at) {
  // Backward-shift deletion keeps every probe sequence unbroken.
  const size_t mask = m_tabSlots.size() - 1;
  m_tabSlots[at].pHead = nullptr;
  --m_nCount;
  for (size_t next = (at + 1) & mask; m_tabSlots[next].pHead; next = (next + 1) & mask) {
    const CTreeViewNode* head = m_tabSlots[next].pHead;
    const size_t home = Mix(head->m_pParent, head->m_nHash) & mask;
    // The entry may move to `at` when `at` lies cyclically between its home and it.
    if (((next - home) & mask) >= ((next - at) & mask)) {
      m_tabSlots[at] = m_tabSlots[next];
      m_tabSlots[next].pHead = nullptr;
      at = next;
    }
  }
}

// Takes one node out, whether it is the newest head, an older head or chained behind one. The slot
// is found from the node's parent and key, so this must run before either of them changes.
void CTreeIndex::Remove(CTreeViewNode* node) {
  if (m_tabSlots.empty()) return;
  const size_t at = SlotOf(node->m_pParent, node->m_sKey, node->m_nHash);
  if (!m_tabSlots[at].pHead) return;
  CTreeViewNode** link = &m_tabSlots[at].pHead;
  // Each older head in turn, and the chain behind it.
  for (CTreeViewNode* head = *link; head; link = &head->m_pOlderHead, head = *link) {
    if (head == node) {
      // The next node of the chain is promoted to head and takes over the link to the older head;
      // without one, the older head moves up.
      CTreeViewNode* next = node->m_pNextSame;
      if (next) {
        next->m_pOlderHead = node->m_pOlderHead;
        next->m_bIndexed = true;
        *link = next;
      } else {
        *link = node->m_pOlderHead;
      }
      node->m_pNextSame = nullptr;
      node->m_pOlderHead = nullptr;
      node->m_bIndexed = false;
      // The slot is given up only when no head is left for this key.
      if (!m_tabSlots[at].pHead) EraseSlot(at);
      return;
    }
    CTreeViewNode* previous = head;
    for (CTreeViewNode* chained = head->m_pNextSame; chained; previous = chained, chained = chained->m_pNextSame) {
      if (chained == node) {
        previous->m_pNextSame = node->m_pNextSame;
        node->m_pNextSame = nullptr;
        return;
      }
    }
  }
}

// Drops whole slots, with their older heads and chains, and leaves the links inside the nodes as
// they are. It suits only children that are about to be destroyed, and they must still be alive,
// since the probing reads their keys.
void CTreeIndex::RemoveChildrenOf(const CTreeViewNode* parent) {
  for (CTreeViewNode* child : parent->m_tabChildren) {
    if (!child->m_bIndexed || m_tabSlots.empty()) continue;
    const size_t at = SlotOf(parent, child->m_sKey, child->m_nHash);
    // The slot may have gone already with a newer head of the same key; then the search ends at a
    // free slot and there is nothing to erase.
    if (m_tabSlots[at].pHead) EraseSlot(at);
  }
}

void CTreeIndex::Clear() {
  m_tabSlots.clear();
  m_nCount = 0;
}

// ---- Positions -------------------------------------------------------------------------

CTreePosition CTreePosition::FromFlags(int32_t flags) {
  CTreePosition position;
  // When both flags are set, first wins over last. With neither, the mode stays as constructed.
  if (flags & kTreeInsertFirst) {
    position.nMode = kTreeInsertFirst;
  } else if (flags & kTreeInsertLast) {
    position.nMode = kTreeInsertLast;
  }
  return position;
}

// ---- The tree --------------------------------------------------------------------------

CTreeNodes::CTreeNodes() { m_oRoot.m_bExpanded = 1; }

CTreeNodes::~CTreeNodes() = default;

CTreeViewNode* CTreeNodes::FindChild(const CTreeViewNode& parent, std::u16string_view text) const {
  std::u16string key;
  uint64_t hash = 0;
  FoldTreeKey(text, key, hash);
  return m_oIndex.Find(&parent, key, hash);
}

// Matches one level and recurses for the rest. If the rest is not found below one node, the next
// node of the same text is tried, so a path can lead through any node of the chain.
CTreeViewNode* CTreeNodes::FindBelow(const CTreeViewNode& node, std::u16string_view path) const {
  bool more = false;
  std::u16string_view rest = path;
  const std::u16string_view level = TakePathLevel(rest, more);
  std::u16string_view text;
  std::u16string_view hidden;
  const bool withHidden = SplitHiddenValue(level, text, hidden);
  for (CTreeViewNode* found = FindChild(node, text); found; found = found->m_pNextSame) {
    // A level that carries a hidden value accepts only nodes with exactly that value; a level
    // without one accepts every node of the text.
    if (withHidden && found->m_sHidden != hidden) continue;
    if (!more) return found;
    if (CTreeViewNode* below = FindBelow(*found, rest)) return below;
  }
  return nullptr;
}

CTreeViewNode* CTreeNodes::FindNodeByPath(std::u16string_view path, const CTreeViewNode* from) const {
  return FindBelow(from ? *from : m_oRoot, path);
}

CTreeViewNode* CTreeNodes::GetNode(std::u16string_view path) {
  // An empty path means the root here, whereas FindNodeByPath returns only nodes below its
  // starting point.
  return path.empty() ? &m_oRoot : FindNodeByPath(path);
}

CTreeViewNode* CTreeNodes::FindNodeByUtf8Path(std::string_view path) const {
  return FindNodeByPath(platform::Utf8ToUtf16(path));
}

bool CTreeNodes::Below(const CTreeViewNode* a, const CTreeViewNode* b) {
  // Counts the comparisons made for placing nodes; Place adds the steps of its linear search to
  // the same counter.
  ++m_nPlacementSteps;
  return TextBelow(a, b);
}

void CTreeNodes::MakeRoom(CTreeViewNode& parent, const CTreePosition& position) {
  std::vector<CTreeViewNode*>& children = parent.m_tabChildren;
  // Reserving ahead means that the later insertion does not allocate. The capacity starts at 20
  // and doubles from there, so that additions do not reallocate one by one.
  if (children.size() == children.capacity()) children.reserve(std::max<size_t>(20, children.size() * 2));
  // Children in order are searched directly and need no records.
  if (parent.m_bChildrenSorted) return;
  std::vector<uint32_t>& records = parent.m_tabRecords;
  if (position.nMode == 0 && !parent.m_bRecordsKnown) {
    records.clear();
    records.reserve(children.capacity());
    for (size_t i = 0; i < children.size(); ++i) {
      // A record is a child whose text stands above all children before it. For the texts b, a, d,
      // c, e the records are the positions 0, 2 and 4.
      if (records.empty() || Below(children[records.back()], children[i])) records.push_back(uint32_t(i));
    }
    parent.m_bRecordsKnown = true;
  }
  // There are never more records than children, so with this capacity RecordInsertion can add one
  // without allocating.
  if (parent.m_bRecordsKnown && records.capacity() < children.capacity()) records.reserve(children.capacity());
}

void CTreeNodes::RecordInsertion(CTreeViewNode& parent, size_t at) {
  std::vector<uint32_t>& records = parent.m_tabRecords;
  const std::vector<CTreeViewNode*>& children = parent.m_tabChildren;
  const CTreeViewNode* node = children[at];
  // Runs after the child is in the list, while the records still hold the old positions: those at
  // `at` or later belong to children that have moved up by one.
  const auto next = std::lower_bound(records.begin(), records.end(), uint32_t(at));
  ShiftRecords(records, next, true);
  // A record when it stands above the last record before it, which stands above every
  // child before it; the records after it that it is not below stop being records.
  if (next != records.begin() && !Below(children[*(next - 1)], node)) return;
  // Example: b, a, d, e has records 0, 2, 3. Inserting another d at 1 shifts them to 0, 3, 4; the
  // new d stands above b, the old d at 3 is no longer above everything before it, and the result
  // is 0, 1, 4.
  auto kept = next;
  while (kept != records.end() && !Below(node, children[*kept])) ++kept;
  if (kept == next) {
    records.insert(next, uint32_t(at));
  } else {
    *next = uint32_t(at);
    records.erase(next + 1, kept);
  }
}

void CTreeNodes::RecordRemoval(CTreeViewNode& parent, size_t at) {
  std::vector<uint32_t>& records = parent.m_tabRecords;
  const std::vector<CTreeViewNode*>& children = parent.m_tabChildren;
  // Runs before the child leaves the list, so all positions here still count it; the shift at the
  // end brings them down.
  auto next = std::lower_bound(records.begin(), records.end(), uint32_t(at));
  if (next != records.end() && *next == at) {
    // The children it stood above, up to the next record, that stand above every child
    // before them become records in its place: added at the end, then turned into place.
    const size_t first = size_t(next - records.begin());
    // Example: b, e, c, d, f has records 0, 1, 4. Removing e looks at positions 2 and 3, where c
    // stands above b and d above c, so both become records: 0, 2, 3, 4, shifted to 0, 1, 2, 3.
    const size_t stop = first + 1 < records.size() ? records[first + 1] : children.size();
    const CTreeViewNode* top = first > 0 ? children[records[first - 1]] : nullptr;
    records.erase(next);
    const size_t kept = records.size();
    for (size_t i = at + 1; i < stop; ++i) {
      if (!top || Below(top, children[i])) {
        records.push_back(uint32_t(i));
        top = children[i];
      }
    }
    std::rotate(records.begin() + std::ptrdiff_t(first), records.begin() + std::ptrdiff_t(kept), records.end());
    next = records.begin() + std::ptrdiff_t(first);
  }
  ShiftRecords(records, next, false);
}

// Unhooks the node from its parent's list without freeing it or touching the index. The node must
// have a parent and be in its list. Taking a child out cannot break an existing order.
void CTreeNodes::TakeFromParent(CTreeViewNode& node) {
  CTreeViewNode& parent = *node.m_pParent;
  std::vector<CTreeViewNode*>& children = parent.m_tabChildren;
  const auto at = std::find(children.begin(), children.end(), &node);
  // Must come before the erase, because RecordRemoval reads the children at their old positions.
  if (!parent.m_bChildrenSorted && parent.m_bRecordsKnown) RecordRemoval(parent, size_t(at - children.begin()));
  children.erase(at);
}

void CTreeNodes::Place(CTreeViewNode& parent, CTreeViewNode* node, const CTreePosition& position) {
  std::vector<CTreeViewNode*>& children = parent.m_tabChildren;
  // Read before the order flag can change below: a parent that was in order until now has no
  // records to update.
  const bool tracked = !parent.m_bChildrenSorted && parent.m_bRecordsKnown;
  // The end is the default: it serves the insert-last mode, a text above all the others, and a
  // reference that is not among the children.
  size_t at = children.size();
  const auto below = [this](const CTreeViewNode* a, const CTreeViewNode* b) { return Below(a, b); };
  if (position.nMode == 0) {
    if (parent.m_bChildrenSorted) {
      // The first child not below the new text: in children in order, found by halving.
      at = size_t(std::lower_bound(children.begin(), children.end(), node, below) - children.begin());
    } else {
      // Out of order, the first child not below the new text is the first record not
      // below it, found by halving the records.
      const std::vector<uint32_t>& records = parent.m_tabRecords;
      // The first child not below the text has only lower texts before it, so it is itself a
      // record. With b, a, d, c, e and the new text c, the records b, d, e lead to d, and the node
      // goes to position 2.
      const auto record =
          std::lower_bound(records.begin(), records.end(), node,
                           [&](uint32_t child, const CTreeViewNode* text) { return Below(children[child], text); });
      if (record != records.end()) at = *record;
    }
  } else if (position.nMode == kTreeInsertFirst) {
    at = 0;
  } else if (position.nMode == 1) {
    const auto after = std::find(children.begin(), children.end(), position.pAfter);
    m_nPlacementSteps += uint64_t(after - children.begin());
    if (after != children.end()) at = size_t(after - children.begin()) + 1;
  }
  // The order holds while the new child stands between its neighbours.
  if (parent.m_bChildrenSorted) {
    // Only the two neighbours are compared, which is enough because the rest was in order already.
    // Equal texts count as in order.
    parent.m_bChildrenSorted =
        (at == 0 || !below(node, children[at - 1])) && (at == children.size() || !below(children[at], node));
  }
  children.insert(children.begin() + std::ptrdiff_t(at), node);
  if (tracked) RecordInsertion(parent, at);
}

// The one place where nodes are made. Returns null when a limit refuses the node and throws when
// memory runs out; in both cases the tree keeps its nodes and its count. `sameTextHead` is the
// head whose chain the node joins, or null to make it a head itself.
CTreeViewNode* CTreeNodes::CreateChild(CTreeViewNode& parent, const CTreeNodeTexts& texts,
                                       const CTreePosition& position, CTreeViewNode* sameTextHead) {
  // The bypass lifts only the limit on the number of nodes; the depth limit below applies to every
  // caller.
  if (!m_bBypassLimit && m_nCount > kTreeNodeLimit - 1) return nullptr;
  if (parent.m_nLevel >= kTreeDepthLimit) return nullptr;
  auto node = std::make_unique<CTreeViewNode>();
  node->m_nLevel = parent.m_nLevel + 1;
  node->m_sHidden = texts.sHidden;
  node->m_sCollapsedImage = texts.sCollapsedImage;
  node->m_sExpandedImage = texts.sExpandedImage;
  node->m_sText = StripHiddenSegments(texts.sText);
  node->m_sTooltip = texts.sTooltip;
  // The key is made from the text without its hidden segments, and it must be set, like the
  // parent, before AddHead computes the slot.
  FoldTreeKey(node->m_sText, node->m_sKey, node->m_nHash);
  node->m_pParent = &parent;
  // Room first, so that placing the node cannot fail once it is made.
  MakeRoom(parent, position);
  // From here on the parent's list owns the node.
  CTreeViewNode* made = node.release();
  Place(parent, made, position);
  if (sameTextHead) {
    // Joins at the end of the chain, so path lookups meet nodes of the same text in the order they
    // were added.
    CTreeViewNode* last = sameTextHead;
    while (last->m_pNextSame) last = last->m_pNextSame;
    last->m_pNextSame = made;
  } else {
    try {
      m_oIndex.AddHead(made);
    } catch (...) {
      // Growing the index can fail; the node is then in the parent's list but not yet indexed or
      // counted, so it is unhooked and freed by hand.
      TakeFromParent(*made);
      delete made;
      throw;
    }
  }
  ++m_nCount;
  return made;
}

// Walks the path and makes the upper levels that are missing, then adds the last level. Returns 1
// when it was added, and 0 when its text is already there without kTreeAllowSameText or a limit
// refuses a node.
int32_t CTreeNodes::AddNodeByPath(std::u16string_view path, std::u16string_view collapsedImage,
                                  std::u16string_view expandedImage, std::u16string_view hidden, int32_t flags,
                                  std::u16string_view tooltip) {
  const CTreePosition position = CTreePosition::FromFlags(flags);
  // A refused or failed addition takes away the levels it made: the first of them, with
  // the others below it, and its parent's order as it was.
  CTreeViewNode* firstMade = nullptr;
  bool parentWasSorted = true;
  const auto undo = [&] {
    if (!firstMade) return;
    CTreeViewNode* parent = firstMade->m_pParent;
    (void)Unlink(*firstMade);
    parent->m_bChildrenSorted = parentWasSorted;
  };
  try {
    CTreeViewNode* node = &m_oRoot;
    std::u16string_view rest = path;
    for (;;) {
      bool more = false;
      const std::u16string_view level = TakePathLevel(rest, more);
      std::u16string_view levelText;
      std::u16string_view levelHidden;
      const bool withHidden = SplitHiddenValue(level, levelText, levelHidden);
      // The last level is compared without its hidden segments, just as CreateChild will store it.
      // The stripped temporary lives until the call ends, so the view into it stays valid.
      CTreeViewNode* found = FindChild(*node, more ? levelText : std::u16string_view(StripHiddenSegments(level)));
      // An upper level may name one of its same-text nodes by its hidden value.
      while (more && withHidden && found && found->m_sHidden != levelHidden) found = found->m_pNextSame;
      if (more) {
        if (!found) {
          // Read before CreateChild, since placing the node may clear the flag that undo has to
          // put back.
          const bool sorted = node->m_bChildrenSorted;
          CTreeNodeTexts texts{level, {}, kTreeDefaultImage, kTreeDefaultImage, {}};
          found = CreateChild(*node, texts, position, nullptr);
          if (!found) break;
          // Only the topmost made level is kept, because the later ones lie below it: if "a"
          // exists and "b" and "c" are made for a refused "d", undoing "b" removes both.
          if (!firstMade) {
            firstMade = found;
            parentWasSorted = sorted;
          }
        }
        node = found;
        continue;
      }
      if (found && !(flags & kTreeAllowSameText)) break;
      const CTreeNodeTexts texts{level, hidden, collapsedImage, expandedImage, tooltip};
      // `found` is null or the head of the nodes with the same text, so an allowed duplicate joins
      // its chain.
      if (CreateChild(*node, texts, position, found)) return 1;
      break;
    }
  } catch (...) {
    undo();
    throw;
  }
  undo();
  return 0;
}

// Places a node beside the reference, ignoring the node limit. The root has no siblings and gives
// null.
CTreeViewNode* CTreeNodes::InsertSibling(CTreeViewNode& reference, const CTreeNodeTexts& texts, int32_t where) {
  CTreeViewNode* parent = reference.m_pParent;
  if (!parent) return nullptr;
  CTreePosition position;
  position.nMode = 1;
  position.pAfter = &reference;
  if (where == kInsertBefore) {
    const auto at = std::find(parent->m_tabChildren.begin(), parent->m_tabChildren.end(), &reference);
    if (at == parent->m_tabChildren.begin()) {
      position.nMode = kTreeInsertFirst;
    } else {
      // Before the reference is the same as after the sibling in front of it, so one mode serves
      // both directions.
      position.pAfter = *(at - 1);
    }
  }
  const bool bypass = m_bBypassLimit;
  m_bBypassLimit = true;
  CTreeViewNode* made = nullptr;
  try {
    made = CreateChild(*parent, texts, position, nullptr);
  } catch (...) {
    // The bypass is put back on this path as well, or later additions would go on ignoring the
    // limit.
    m_bBypassLimit = bypass;
    throw;
  }
  m_bBypassLimit = bypass;
  --m_nCount;  // the caller counts it
  return made;
}

// Changes only the fields whose pointers are not null, and returns 0 when the path names no node.
// A node found by path is never the root, so its parent can be used without a check.
int32_t CTreeNodes::ModifyNode(std::u16string_view path, const std::u16string* text,
                               const std::u16string* collapsedImage, const std::u16string* expandedImage,
                               const std::u16string* hidden, const std::u16string* tooltip) {
  CTreeViewNode* node = FindNodeByPath(path);
  if (!node) return 0;
  // Settled before any change, because the stored selection contains the old text and hidden value
  // and would not find the node afterwards.
  const bool selected = !m_sSelected.empty() && FindNodeByUtf8Path(m_sSelected) == node;
  if (text) {
    std::u16string stripped = StripHiddenSegments(*text);
    std::u16string key;
    uint64_t hash = 0;
    FoldTreeKey(stripped, key, hash);
    // The new key is ready by now, and the node leaves the index while its old key still leads to
    // its slot.
    m_oIndex.Remove(node);
    node->m_sText = std::move(stripped);
    // The node keeps its place among its siblings after a change of text, so neither the order nor
    // the records can be relied on any more.
    node->m_pParent->m_bChildrenSorted = false;
    node->m_pParent->m_bRecordsKnown = false;
    node->m_sKey = std::move(key);
    node->m_nHash = hash;
    if (CTreeViewNode* head = m_oIndex.Find(node->m_pParent, node->m_sKey, node->m_nHash)) {
      // Another node already has this key: the changed one goes in directly behind the head, which
      // stays the first match.
      node->m_pNextSame = head->m_pNextSame;
      head->m_pNextSame = node;
    } else {
      m_oIndex.AddHead(node);
    }
  }
  if (collapsedImage) node->m_sCollapsedImage = *collapsedImage;
  if (expandedImage) node->m_sExpandedImage = *expandedImage;
  if (hidden) node->m_sHidden = *hidden;
  if (tooltip) node->m_sTooltip = *tooltip;
  if (selected) m_sSelected = platform::Utf16ToUtf8(node->GetPath(true));
  return 1;
}

// Copies texts, images, tooltip and link, but neither colours nor the expanded state. It stops at
// the first refused node and returns false; the nodes copied up to then stay.
bool CTreeNodes::CopySubtree(const CTreeViewNode& source, CTreeViewNode& destination, const CTreePosition& position,
                             CTreeViewNode* sameTextHead) {
  const CTreeNodeTexts texts{source.m_sText, source.m_sHidden, source.m_sCollapsedImage, source.m_sExpandedImage,
                             source.m_sTooltip};
  CTreeViewNode* copy = CreateChild(destination, texts, position, sameTextHead);
  if (!copy) return false;
  copy->m_sLink = source.m_sLink;
  CTreePosition last;
  last.nMode = kTreeInsertLast;
  // The source's children as they are now (a copy under itself is refused before).
  const std::vector<CTreeViewNode*> children = source.m_tabChildren;
  for (const CTreeViewNode* child : children) {
    // Children are appended, which keeps the source's order whatever position the top node was
    // given. Looking up each text first lets children of the same text join one chain in the copy.
    if (!CopySubtree(*child, *copy, last, FindChild(*copy, child->m_sText))) return false;
  }
  return true;
}

namespace {

// Whether the destination path names the source or a node below it as text: the
// source's path followed by the end of the path, a TAB or a hidden value.
bool PathStartsWithPath(std::u16string_view destination, std::u16string_view source) {
  // With the source "a", the destination "ab" does not match, as b follows, while "a", TAB, "b"
  // does.
  if (destination.substr(0, source.size()) != source) return false;
  if (destination.size() == source.size()) return true;
  const char16_t next = destination[source.size()];
  return next == kPathSeparator || next == kHiddenMarker[0];
}

}  // namespace

// A null source is an error, but a null or empty destination means the root. Each refusal in this
// method sets its own message if `error` is given.
int32_t CTreeNodes::CopyNode(const std::u16string* source, const std::u16string* destination, int32_t flags,
                             CXError* error) {
  auto fail = [error](int32_t id, const std::u16string* path) {
    if (error) {
      if (path) {
        error->SetError(id, PathForMessage(*path).c_str());
      } else {
        error->SetError(id);
      }
    }
    return 0;
  };
  if (!source) return fail(errors::kErrNoSourcePath, nullptr);
  CTreeViewNode* from = FindNodeByPath(*source);
  if (!from) return fail(errors::kErrTreePathNotFound, source);
  CTreeViewNode* to = &m_oRoot;
  if (destination && !destination->empty()) {
    if (PathStartsWithPath(*destination, *source)) return fail(errors::kErrBranchSwapWithOwn, nullptr);
    to = FindNodeByPath(*destination);
    if (!to) return fail(errors::kErrTreePathNotFound, destination);
    // Texts are compared without case: the destination may still lie inside.
    if (from->Holds(to)) return fail(errors::kErrBranchSwapWithOwn, nullptr);
  }
  CTreeViewNode* same = FindChild(*to, from->m_sText);
  // This also stops a copy into the node's own parent unless same texts are allowed, because the
  // source itself is then the node found.
  if (same && !(flags & kTreeAllowSameText)) return fail(errors::kErrDestinationNameTaken, nullptr);
  return CopySubtree(*from, *to, CTreePosition::FromFlags(flags), same) ? 1 : 0;
}

// Copies the branch and then deletes the original. Any pointer to the old nodes ends here, since
// the moved nodes are new objects.
int32_t CTreeNodes::MoveNode(const std::u16string* source, const std::u16string* destination, int32_t flags) {
  if (!source) return 0;
  CTreeViewNode* from = FindNodeByPath(*source);
  if (!from) return 0;
  CTreeViewNode* to = &m_oRoot;
  if (destination && !destination->empty()) {
    if (PathStartsWithPath(*destination, *source)) return 0;
    to = FindNodeByPath(*destination);
    if (!to || from->Holds(to)) return 0;
  }
  CTreeViewNode* same = FindChild(*to, from->m_sText);
  if (same && !(flags & kTreeAllowSameText)) return 0;
  const bool bypass = m_bBypassLimit;
  // Both branches exist for a moment, so a tree near its limit could otherwise not move a node
  // even though the count ends up the same.
  m_bBypassLimit = true;
  bool copied = false;
  try {
    copied = CopySubtree(*from, *to, CTreePosition::FromFlags(flags), same);
  } catch (...) {
    m_bBypassLimit = bypass;
    throw;
  }
  m_bBypassLimit = bypass;
  if (!copied) {
    ValidateSelection();
    return 0;
  }
  // The source pointer is still good: adding nodes can reallocate the lists of pointers but never
  // moves the nodes themselves.
  DeleteNode(*from);
  return 1;
}

void CTreeNodes::ForgetEnumerationIn(const CTreeViewNode& node) {
  // Drops the enumeration held by the tree if its node lies in the branch about to be freed, so
  // that NextChild does not follow a dead pointer.
  if (m_pEnumNode && node.Holds(m_pEnumNode)) {
    m_pEnumNode = nullptr;
    m_nEnumIndex = -1;
  }
}

void CTreeNodes::DestroyChildren(CTreeViewNode& node, int32_t& removed) {
  // Comes first, while the children and their keys still exist.
  m_oIndex.RemoveChildrenOf(&node);
  for (CTreeViewNode* child : node.m_tabChildren) {
    // The recursion empties the child's own list, so the destructor that runs in the delete finds
    // nothing left to free a second time.
    DestroyChildren(*child, removed);
    ++removed;
    delete child;
  }
  node.m_tabChildren.clear();
  node.m_tabRecords.clear();
  node.m_bRecordsKnown = false;
  // An empty list counts as in order, so the next additions can again be placed by halving.
  node.m_bChildrenSorted = true;
}

int32_t CTreeNodes::DeleteDescendants(CTreeViewNode& node) {
  ++m_nGeneration;
  // Only the children's branches are checked: the node itself survives, and an enumeration over it
  // can still run to its end.
  for (CTreeViewNode* child : node.m_tabChildren) ForgetEnumerationIn(*child);
  int32_t removed = 0;
  DestroyChildren(node, removed);
  m_nCount -= removed;
  return removed;
}

// Removes a node with all below it and returns how many went, the node included. The node must not
// be the root. The selection is not checked, which is left to the caller.
int32_t CTreeNodes::Unlink(CTreeViewNode& node) {
  ForgetEnumerationIn(node);
  ++m_nGeneration;
  const int32_t removed = DeleteDescendants(node);
  // The index needs the node's parent and key, so it comes before the unhooking and the delete.
  m_oIndex.Remove(&node);
  TakeFromParent(node);
  delete &node;
  --m_nCount;
  return removed + 1;
}

int32_t CTreeNodes::DeleteNode(CTreeViewNode& node) {
  if (!node.m_pParent) return 0;
  const int32_t removed = Unlink(node);
  ValidateSelection();
  return removed;
}

void CTreeNodes::DeleteAll() {
  m_sSelected.clear();
  DeleteDescendants(m_oRoot);
  m_oIndex.Clear();
  m_nCount = 0;
}

void CTreeNodes::CollapseAll(CTreeViewNode& node) {
  // The root stays expanded; otherwise GetNodeState, which looks at every ancestor, would report
  // each node as 2.
  node.m_bExpanded = node.m_pParent ? 0 : 1;
  for (CTreeViewNode* child : node.m_tabChildren) CollapseAll(*child);
}

// Gives -1 when the path names no node, 2 when the node or any ancestor is collapsed, and 1 when
// all of them up to the root are expanded.
int32_t CTreeNodes::GetNodeState(std::u16string_view path) const {
  const CTreeViewNode* node = FindNodeByPath(path);
  if (!node) return -1;
  for (; node; node = node->m_pParent) {
    if (!node->m_bExpanded) return 2;
  }
  return 1;
}

bool DecodeBase64Strict(std::string_view text, std::string& out) {
  auto valid = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  };
  // From here on the text has at least four characters, so looking at the last two is in range.
  if (text.empty() || text.size() % 4 != 0) return false;
  size_t padding = 0;
  // At most two padding signs are accepted. "QQ==" passes and decodes to "A", while in "Q===" the
  // second character is checked as data and rejected.
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    if (!valid(text[i])) return false;
  }
  uint8_t* bytes = nullptr;
  size_t length = 0;
  Base64DecodeAlloc(text.data(), text.size(), &bytes, &length);
  if (!bytes) throw std::bad_alloc();
  out.assign(reinterpret_cast<const char*>(bytes), length);
  std::free(bytes);
  return true;
}

void CTreeNodes::ApplyExpandedList(std::string_view list) {
  // The list replaces the expanded state rather than adding to it. Only the named nodes are
  // expanded, so an ancestor that is not in the list stays collapsed.
  CollapseAll(m_oRoot);
  static constexpr std::string_view kSeparator = "%26%26";
  std::string decoded;
  while (!list.empty()) {
    const size_t at = list.find(kSeparator);
    const std::string_view piece = list.substr(0, at);
    // The separator contains percent signs, which are not in the base64 alphabet, so it cannot
    // occur inside a valid piece.
    list = at == std::string_view::npos ? std::string_view{} : list.substr(at + kSeparator.size());
    if (piece.empty() || piece == "''") continue;
    // A piece that is not base64 or names no node is passed over.
    if (!DecodeBase64Strict(piece, decoded)) continue;
    if (CTreeViewNode* node = FindNodeByUtf8Path(decoded)) node->m_bExpanded = 1;
  }
}

// Returns a pointer to the text stored in the child, good only while that child lives and keeps
// its text, or null at the end. The position is kept twice, in the node and in the tree; the
// tree's copy serves calls for a node that is not being enumerated.
const std::u16string* CTreeNodes::NextChild(CTreeViewNode& node, int32_t mode, CXError* error) {
  if (mode == kEnumerateFirst) {
    node.m_nEnumIndex = 0;
    m_pEnumNode = &node;
    m_nEnumIndex = 0;
    return node.m_tabChildren.empty() ? nullptr : &node.m_tabChildren.front()->m_sText;
  }
  if (node.m_nEnumIndex >= 0) {
    const int32_t next = node.m_nEnumIndex + 1;
    m_pEnumNode = &node;
    m_nEnumIndex = next;
    if (static_cast<size_t>(next) >= node.m_tabChildren.size()) {
      // Marks the node as no longer being enumerated, so a further call without a new start takes
      // the path with the error message.
      node.m_nEnumIndex = -1;
      return nullptr;
    }
    node.m_nEnumIndex = next;
    return &node.m_tabChildren[static_cast<size_t>(next)]->m_sText;
  }
  // Not being enumerated: the enumeration the tree holds goes on.
  if (error) {
    error->SetError(errors::kErrBranchGone, PathForMessage(node.GetPath(false)).c_str(), node.m_sText.c_str());
    // A second message is added when the parent is in the middle of its own enumeration.
    if (node.m_pParent && node.m_pParent->m_nEnumIndex >= 0) {
      error->AppendResourceMessage(gModuleErrorSource, kMessageEnumeratedParent,
                                   PathForMessage(node.m_pParent->GetPath(false)).c_str());
    }
  }
  if (!m_pEnumNode) return nullptr;
  // The text returned from here may belong to a child of another node, the one enumerated last.
  ++m_nEnumIndex;
  if (m_nEnumIndex < 0 || static_cast<size_t>(m_nEnumIndex) >= m_pEnumNode->m_tabChildren.size()) {
    m_pEnumNode = nullptr;
    m_nEnumIndex = -1;
    return nullptr;
  }
  return &m_pEnumNode->m_tabChildren[static_cast<size_t>(m_nEnumIndex)]->m_sText;
}

bool CTreeNodes::FindByHiddenValue(std::u16string_view value, std::u16string_view start, bool directChildrenOnly,
                                   bool withChildren, bool leaves, std::u16string& out, CXError* error) {
  CTreeViewNode* from = GetNode(start);
  if (!from) {
    if (error) error->SetError(errors::kErrPathMustBeText);
    return false;
  }
  // The starting node itself can match, whatever `withChildren` and `leaves` say, but not when it
  // is the root or only direct children are wanted.
  if (from->m_pParent && !directChildrenOnly && from->m_sHidden == value) {
    out = from->GetPath(true);
    return true;
  }
  // Depth first, without recursion on the call stack's depth of the tree.
  struct CFrame {
    const CTreeViewNode* pNode;
    size_t nNext;
  };
  std::vector<CFrame> stack{{from, 0}};
  while (!stack.empty()) {
    CFrame& frame = stack.back();
    if (frame.nNext >= frame.pNode->m_tabChildren.size()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before the push below, which may reallocate the stack and leave
    // `frame` dangling.
    const CTreeViewNode* child = frame.pNode->m_tabChildren[frame.nNext++];
    // The two flags decide only which nodes may match; a node that is left out is still searched
    // below.
    const bool included = child->HasChildren() ? withChildren : leaves;
    if (included && child->m_sHidden == value) {
      out = child->GetPath(true);
      return true;
    }
    if (!directChildrenOnly) stack.push_back({child, 0});
  }
  return false;
}

// Tries the text as a plain path first and as an encoded one second. When neither names a node it
// returns 0 and the former selection stays.
int32_t CTreeNodes::SelectNode(std::u16string_view text) {
  if (!text.empty()) {
    if (CTreeViewNode* node = FindNodeByPath(text)) {
      // Stored with hidden values, so that the right one of several nodes with the same text is
      // found again.
      m_sSelected = platform::Utf16ToUtf8(node->GetPath(true));
      return 1;
    }
  }
  // Else base64 of the UTF-8 path, the text read as code page 1252.
  std::string narrow;
  for (char16_t c : text) {
    // Characters above 0xFF do not fit in a byte; cutting them down could turn them into valid
    // base64 letters.
    if (c > 0xFF) return 0;
    narrow += static_cast<char>(c);
  }
  std::string decoded;
  if (!DecodeBase64Strict(narrow, decoded)) return 0;
  if (!FindNodeByUtf8Path(decoded)) return 0;
  m_sSelected = std::move(decoded);
  return 1;
}

void CTreeNodes::ValidateSelection() {
  // The check is by path, so the selection also survives when another node now answers to the same
  // path.
  if (!m_sSelected.empty() && !FindNodeByUtf8Path(m_sSelected)) m_sSelected.clear();
}

}  // namespace qz
