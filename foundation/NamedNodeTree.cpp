/*
 * Builds a tree of named nodes and picks the node whose conditions best fit a request. Nodes enter
 * as roots, children or loose nodes, and IndexNode links them into chains of equal names, whose
 * heads the hash index finds. FindBestMatch walks one chain and has ConditionsHold ask the context
 * for parameter values. Set the name before adding a node, because a later SetName does not move
 * it to another chain. The tree owns its roots and loose nodes, and a node owns its children and
 * conditions.
 */
#include "foundation/NamedNodeTree.h"

#include <string>

#include "foundation/CaseTables1252.h"
#include "foundation/TextCompare.h"

namespace qz {

namespace {

// Makes the last node current, so that an insertion after it appends.
void MoveToLast(CCursorList& list) {
  // MoveNext leaves the cursor on the last node when it answers null, so the walk ends there. An
  // append therefore costs one pass over the list.
  if (list.MoveFirst() == nullptr) return;
  while (list.MoveNext() != nullptr) {
  }
}

// The cursor moves on after the call, so f may delete the object an element points to but must not
// change the list itself. The list nodes survive, hence the RemoveAll that callers run afterwards.
template <typename T, typename F>
void ForEach(CCursorList& list, F f) {
  for (void* e = list.MoveFirst(); e != nullptr;) {
    f(*static_cast<T**>(e));
    e = list.MoveNext();
  }
}

bool SameText(const char16_t* a, const char16_t* b) {
  return CompareTexts(a ? a : u"", b ? b : u"", kStrIgnoreCase | kStrIgnoreAccents) == 0;
}

bool EqualText(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

}  // namespace

// --- CNamedNode -------------------------------------------------------------

CNamedNode::CNamedNode()
    : m_children(static_cast<int32_t>(sizeof(CNamedNode*))),
      m_conditions(static_cast<int32_t>(sizeof(CNodeCondition*)), 20) {}

CNamedNode::~CNamedNode() {
  ForEach<CNamedNode>(m_children, [](CNamedNode* child) { delete child; });
  m_children.RemoveAll();
  FreeConditions();
}

void CNamedNode::FreeConditions() {
  for (int32_t i = 0; i < m_conditions.Count(); ++i) delete *static_cast<CNodeCondition**>(m_conditions.At(i));
  m_conditions.Destroy();
}

void CNamedNode::SetParent(CNamedNode* parent, bool attached) {
  m_pParent = parent;
  m_bAttached = parent != nullptr || attached;
}

const CNodeCondition* CNamedNode::Condition(int32_t i) const {
  if (i < 0 || i >= m_conditions.Count()) return nullptr;
  return *static_cast<CNodeCondition* const*>(m_conditions.At(i));
}

void CNamedNode::AddCondition(CNodeCondition* condition) {
  // Ownership passes on entry: if the array cannot grow, the condition is deleted here and the
  // caller must not delete it again.
  try {
    m_conditions.Add(&condition);
  } catch (...) {
    delete condition;
    throw;
  }
}

// Does not index the child; CNamedNodeTree::AppendChild does that as a second step.
void CNamedNode::AppendChild(CNamedNode* child) {
  child->SetParent(this, true);
  MoveToLast(m_children);
  m_children.Insert(&child, false);
}

bool CNamedNode::Equals(const CNamedNode& other) const {
  if (!EqualText(Name(), other.Name())) return false;
  const int32_t count = ConditionCount();
  if (count != other.ConditionCount()) return false;
  for (int32_t i = 0; i < count; ++i) {
    const CNodeCondition* mine = Condition(i);
    const CNodeCondition* theirs = other.Condition(i);
    if (mine->Kind() != theirs->Kind()) return false;
    auto same = [theirs](const CNodeCondition* c) {
      return SameText(c->ParameterName(), theirs->ParameterName()) &&
             SameText(c->ExpectedValue(), theirs->ExpectedValue());
    };
    // Kind 0 is searched at any position, while other kinds must agree at their own index. Two
    // conditions A, B of kind 0 therefore equal B, A.
    if (theirs->Kind() == 0) {
      bool found = false;
      for (int32_t k = 0; k < count && !found; ++k) found = Condition(k)->Kind() == 0 && same(Condition(k));
      if (!found) return false;
    } else if (!same(mine)) {
      return false;
    }
  }
  return true;
}

void CNamedNode::CopyFrom(const CNamedNode& other, int32_t language) {
  // Without this test FreeConditions would delete the very conditions about to be copied.
  if (&other == this) return;
  SetName(other.Name());
  FreeConditions();
  for (int32_t i = 0; i < other.ConditionCount(); ++i) {
    const CNodeCondition* c = other.Condition(i);
    AddCondition(new CNodeCondition(c->Kind(), c->SecondWord(), c->ParameterName(), c->ExpectedValue()));
  }
  SetFirstText(other.FirstText(language));
  SetSecondText(other.SecondText(language));
}

// --- CNamedNodeTree ---------------------------------------------------------

uint32_t CNamedNodeTree::NameIndex::Hash(const void* key) const {
  // Must fold case as KeyEquals does, or names that compare equal could hash apart.
  return HashTextSumUpper(static_cast<const char16_t*>(key));
}

bool CNamedNodeTree::NameIndex::KeyEquals(const void* storedKey, const void* key) const {
  const auto* a = static_cast<const char16_t*>(storedKey);
  const auto* b = static_cast<const char16_t*>(key);
  for (;; ++a, ++b) {
    if (UpperCaseWide(*a) != UpperCaseWide(*b)) return false;
    if (*a == 0) return true;
  }
}

CNamedNodeTree::CNamedNodeTree()
    : m_roots(static_cast<int32_t>(sizeof(CNamedNode*))),
      m_heads(static_cast<int32_t>(sizeof(ChainHead*))),
      m_loose(static_cast<int32_t>(sizeof(CNamedNode*))) {}

CNamedNodeTree::~CNamedNodeTree() { Clear(); }

CNamedNode* CNamedNodeTree::CreateNode() { return new CNamedNode; }

void CNamedNodeTree::AppendRoot(CNamedNode* node) {
  node->SetParent(nullptr, true);
  MoveToLast(m_roots);
  m_roots.Insert(&node, false);
  IndexNode(node);
}

void CNamedNodeTree::AppendChild(CNamedNode* parent, CNamedNode* child) {
  parent->AppendChild(child);
  IndexNode(child);
}

void CNamedNodeTree::AddLooseNode(CNamedNode* node) {
  node->SetParent(nullptr, false);
  m_loose.Insert(&node, false);
  IndexNode(node);
}

void CNamedNodeTree::IndexNode(CNamedNode* node) {
  void* found = nullptr;
  if (m_index.Find(node->Name(), &found)) {
    auto* head = static_cast<ChainHead*>(found);
    node->m_pNextSameName = head->first;
    head->first = node;
    return;
  }
  // The head keeps its own copy of the name as the key, so the key does not depend on a node whose
  // name may be set anew.
  auto* head = new ChainHead{COwnedString(node->Name()), node};
  node->m_pNextSameName = nullptr;
  m_heads.Insert(&head, false);
  m_index.Insert(head->name.GetText(), head);
}

CNamedNode* CNamedNodeTree::FindByName(const char16_t* name, int32_t /*language*/) {
  void* found = nullptr;
  if (name == nullptr || !m_index.Find(name, &found)) return nullptr;
  return static_cast<ChainHead*>(found)->first;
}

bool CNamedNodeTree::ConditionsHold(const CNamedNode& node, INodeMatchContext& context) const {
  for (int32_t i = 0; i < node.ConditionCount(); ++i) {
    const CNodeCondition* condition = node.Condition(i);
    const std::u16string_view expected(condition->ExpectedValue());
    if (expected == u"*") continue;
    const char16_t* parameter = condition->ParameterName();
    COwnedString value;
    bool present = false;
    // "P<n>": the element's positional parameter n, when the element has them,
    // n is written exactly (no leading zeros, no sign) and within the count.
    int32_t position = 0;
    // Starting the first digit at 1 rejects "P0" and "P07"; an empty name fails at its first
    // character, before the second is read.
    bool positional = context.UsesPositionalParameters() && parameter[0] == u'P' && parameter[1] >= u'1' &&
                      parameter[1] <= u'9';
    for (int32_t k = 1; positional && parameter[k] != 0; ++k) {
      // Keeps the next step within int32_t: 100000000 still takes one more digit, giving at most
      // 1000000009, and any digit after that makes the name an ordinary one.
      if (parameter[k] < u'0' || parameter[k] > u'9' || position > 100000000) {
        positional = false;
      } else {
        position = position * 10 + (parameter[k] - u'0');
      }
    }
    // With three positional parameters, "P12" parses to 12, exceeds the count and is asked for as
    // a request parameter of that name.
    if (positional && position <= context.PositionalParameterCount()) {
      present = context.GetPositionalParameter(position, value);
    } else {
      present = context.GetRequestParameter(parameter, value);
    }
    // An absent parameter fails the condition even when the expected value is empty. The
    // comparison is exact, case included.
    if (!present || std::u16string_view(value.GetText()) != expected) return false;
  }
  return true;
}

CNamedNode* CNamedNodeTree::FindBestMatch(INodeMatchContext& context) {
  CNamedNode* best = nullptr;
  // Starting below zero lets a node without conditions match as the fallback.
  int32_t bestCount = -1;
  for (CNamedNode* node = FindByName(context.NodeName(), context.Language()); node != nullptr;
       node = node->NextOfSameName()) {
    // Skipping equal counts keeps the node met first, which is the one indexed later. With counts
    // 1, 2, 2, 0 along the chain and all conditions holding, the second node wins and the last two
    // are not tested.
    if (!node->IsAttached() || node->ConditionCount() <= bestCount) continue;
    if (ConditionsHold(*node, context)) {
      best = node;
      bestCount = node->ConditionCount();
    }
  }
  return best;
}

void CNamedNodeTree::Clear() {
  // Deleting a root deletes its whole subtree through the node destructor.
  ForEach<CNamedNode>(m_roots, [](CNamedNode* node) { delete node; });
  m_roots.RemoveAll();
  ForEach<CNamedNode>(m_loose, [](CNamedNode* node) { delete node; });
  m_loose.RemoveAll();
  // The index is emptied before the heads are deleted, because its entries point to them.
  m_index.Clear();
  ForEach<ChainHead>(m_heads, [](ChainHead* head) { delete head; });
  m_heads.RemoveAll();
}

}  // namespace qz
