/*
 * Keeps a tree of named nodes, reads it from saved bytes and finds the node whose conditions best
 * fit a request. Load reads the roots with their descendants, then the loose nodes, and IndexNode
 * links nodes of the same name, ignoring case, into a chain. FindByName loads the tree when the
 * index is empty and returns the head of a chain, which FindBestMatch follows. The lists store raw
 * pointers: the tree owns roots, loose nodes and chain heads, a node owns its children and
 * conditions, and Clear frees the whole. Lists are walked with their own cursor, so walking one
 * also changes where the next insertion goes.
 */
#include "foundation/nodes/NamedNodeTree.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/CaseTables1252.h"
#include "foundation/containers/LanguageTextList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/text/TextCompare.h"
#include "foundation/text/TextConversion.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {

namespace {

// Makes the last node current, so that an insertion after it appends.
void MoveToLast(CCursorList& list) {
  // An empty list has no node to move to, and an insertion then makes the first one. Otherwise the
  // loop counts on the cursor staying on the last node when MoveNext returns null.
  if (list.MoveFirst() == nullptr) return;
  while (list.MoveNext() != nullptr) {
  }
}

// The callback may delete the object it is given, since the list entry holds just a pointer, but
// it must not move this list's cursor or remove entries, because MoveNext goes on from there.
template <typename T, typename F>
void ForEach(CCursorList& list, F f) {
  for (void* e = list.MoveFirst(); e != nullptr;) {
    f(*static_cast<T**>(e));
    e = list.MoveNext();
  }
}

// For the texts of conditions: case and accents are ignored and null counts as empty, so "Été"
// equals "ete".
bool SameText(const char16_t* a, const char16_t* b) {
  return CompareTexts(a ? a : u"", b ? b : u"", kStrIgnoreCase | kStrIgnoreAccents) == 0;
}

// For node names in Equals: compared unit by unit, so "Home" and "HOME" differ here although they
// share a chain in the index.
bool EqualText(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}

// Texts are written tagged UTF-8 ("" as one zero byte) and read tagged or
// zero-terminated in the given code page.
constexpr int32_t kTextWriteMode = kTextModeTaggedOrZero;
constexpr int32_t kTextReadMode = 0;

// The least bytes a saved item can take: a node record (its block length), a
// condition block (length, three int32 and two one-byte texts).
constexpr uint32_t kMinNodeRecord = 4;
constexpr uint32_t kMinConditionBlock = 4 + 12 + 2;

// A count read from saved bytes must be possible in what remains.
void CheckCount(CSerialStream& stream, int32_t count, uint32_t minItemSize) {
  // The product is formed in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and
  // pass. Callers check before they reserve memory or loop, so a damaged count cannot cause a huge
  // allocation.
  const uint32_t remaining = stream.Remaining();
  if (count < 0 || uint64_t(uint32_t(count)) * minItemSize > remaining)
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(remaining));
}

// A saved block being read: its length (counting itself) is checked against
// what remains, reads cannot pass its end, End skips an unread rest.
class ReadBlock {
 public:
  explicit ReadBlock(CSerialStream& stream) : m_stream(stream), m_offset(stream.GetPosition()) {
    stream.DecodeCheck(4);
    if (stream.Remaining() < 4) ThrowModuleError(errors::kErrStreamOverrun, int64_t(4), int64_t(stream.Remaining()));
    const uint32_t end = stream.ReadBlockLength(m_length);
    // The length includes its own 4 bytes, which are already read: a length of 20 needs 16 more.
    // Values below 4 are refused first, as the unsigned subtraction would wrap. The error adds 4
    // back so that both figures count the same way.
    if (m_length < 4 || uint32_t(m_length) - 4 > stream.Remaining())
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(m_length), int64_t(stream.Remaining()) + 4);
    // The bounds of the enclosing block are kept and put back on leaving, which lets blocks nest;
    // they must be left in the reverse order of entering.
    m_previous = stream.EnterBlock(m_offset, end);
    m_open = true;
  }
  ReadBlock(const ReadBlock&) = delete;
  ReadBlock& operator=(const ReadBlock&) = delete;
  // Runs without End when a read fails or throws: it restores the outer bounds but does not check
  // the block's end.
  ~ReadBlock() {
    if (m_open) m_stream.LeaveBlock(m_previous);
  }
  void End() {
    // The block is marked as left before the end is checked, so if the check throws, the
    // destructor does not leave it a second time.
    m_stream.LeaveBlock(m_previous);
    m_open = false;
    CheckBlockEnd(m_stream, m_offset, m_length);
  }

 private:
  CSerialStream& m_stream;
  uint32_t m_offset;
  int32_t m_length = 0;
  CSerialStream::ReadBounds m_previous{0, 0, false};
  bool m_open = false;
};

// Needed for the two texts of a node, which depend on the language; names and conditions are read
// in code page 1252 whatever the language.
uint32_t LanguageCodePage(int32_t language) {
  return CharsetToCodePage(static_cast<uint32_t>(LanguageToCharset(language)));
}

}  // namespace

// --- CNamedNode -------------------------------------------------------------

CNamedNode::CNamedNode()
    : m_children(static_cast<int32_t>(sizeof(CNamedNode*))),
      m_conditions(static_cast<int32_t>(sizeof(CNodeCondition*)), 20) {}

CNamedNode::~CNamedNode() {
  // Descendants are freed leaf first without recursion (saved trees may nest
  // deeply): walk down the first children, free a leaf, go back up.
  CNamedNode* node = this;
  // With this node A, its child B and B's child C, the walk goes down to C, frees it, returns to
  // B, frees it, and ends at A with no children left.
  for (;;) {
    void* first = node->m_children.MoveFirst();
    if (first != nullptr) {
      CNamedNode* child = *static_cast<CNamedNode**>(first);
      child->m_pParent = node;  // the way back up
      node = child;
      continue;
    }
    if (node == this) break;
    CNamedNode* up = node->m_pParent;
    // The walk went down through the first child, so the first entry is the node about to be
    // deleted. It must go before the next round, which would otherwise step into freed memory.
    up->m_children.MoveFirst();
    up->m_children.RemoveCurrent();
    // Its own destructor finds no children and stops at once, so the call depth does not grow with
    // the tree.
    delete node;  // childless now
    node = up;
  }
  FreeConditions();
}

void CNamedNode::FreeConditions() {
  for (int32_t i = 0; i < m_conditions.Count(); ++i) delete *static_cast<CNodeCondition**>(m_conditions.At(i));
  m_conditions.Destroy();
}

// A root has no parent but is attached, a loose node is neither. FindBestMatch passes over nodes
// that are not attached.
void CNamedNode::SetParent(CNamedNode* parent, bool attached) {
  m_pParent = parent;
  m_bAttached = parent != nullptr || attached;
}

const CNodeCondition* CNamedNode::Condition(int32_t i) const {
  if (i < 0 || i >= m_conditions.Count()) return nullptr;
  return *static_cast<CNodeCondition* const*>(m_conditions.At(i));
}

// Takes ownership from the moment of the call: if the list cannot grow, the condition is deleted
// here, so callers must not free it themselves.
void CNamedNode::AddCondition(CNodeCondition* condition) {
  try {
    m_conditions.Add(&condition);
  } catch (...) {
    delete condition;
    throw;
  }
}

void CNamedNode::AppendChild(CNamedNode* child) {
  std::unique_ptr<CNamedNode> owned(child);  // until the list holds it
  child->SetParent(this, true);
  MoveToLast(m_children);
  m_children.Insert(&child, false);
  owned.release();
}

// Returns a snapshot, so the caller can work on the list while going through it. The pointers stay
// owned by this node, and the list's cursor is moved.
std::vector<CNamedNode*> CNamedNode::Children() {
  std::vector<CNamedNode*> children;
  children.reserve(size_t(m_children.Count()));
  ForEach<CNamedNode>(m_children, [&](CNamedNode* child) { children.push_back(child); });
  return children;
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
    // Conditions of kind 0 may stand in another order: a=1, b=2 equals b=2, a=1, because the
    // search runs over this node's kind 0 conditions. Other kinds must match at the same index.
    // The node's own two texts are not compared.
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
  // Copying a node onto itself must stop here, since FreeConditions would delete the conditions
  // about to be copied. Children, parent and the attached state are not taken over.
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

bool CNamedNode::Save(CSerialStream& stream, int32_t language) {
  // Two blocks are written: name and conditions, then the texts of the given language. Load reads
  // them in the same order, so a change here needs the same change there. Children are not part of
  // it.
  const uint32_t data = stream.BeginBlock();
  stream.WriteTextInMode(Name(), kTextWriteMode, kCodePage1252);
  const int32_t count = ConditionCount();
  stream.WriteDword(count);
  for (int32_t i = 0; i < count; ++i) {
    const CNodeCondition* condition = Condition(i);
    const uint32_t block = stream.BeginBlock();
    stream.WriteDword(0);
    stream.WriteDword(condition->Kind());
    stream.WriteDword(condition->SecondWord());
    stream.WriteTextInMode(condition->ParameterName(), kTextWriteMode, kCodePage1252);
    stream.WriteTextInMode(condition->ExpectedValue(), kTextWriteMode, kCodePage1252);
    stream.EndBlock(block);
  }
  stream.EndBlock(data);
  const uint32_t texts = stream.BeginBlock();
  stream.WriteTextInMode(FirstText(language), kTextWriteMode, kCodePage1252);
  stream.WriteTextInMode(SecondText(language), kTextWriteMode, kCodePage1252);
  stream.EndBlock(texts);
  return true;
}

bool CNamedNode::Load(CSerialStream& stream, int32_t version, int32_t language) {
  if (version < CNamedNodeTree::kFirstNewFormVersion) return LoadOld(stream, language);
  // Everything is read into locals first, and the node is changed after both blocks have ended, so
  // a failed read leaves it as it was.
  COwnedString name;
  std::vector<std::unique_ptr<CNodeCondition>> conditions;
  {
    ReadBlock data(stream);
    if (!stream.ReadText(name, kTextReadMode, kCodePage1252)) return false;
    const int32_t count = stream.ReadDwordValue();
    // With 40 bytes remaining, two conditions are possible (36 bytes) and three are not (54).
    CheckCount(stream, count, kMinConditionBlock);
    conditions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      ReadBlock block(stream);
      stream.ReadDwordValue();  // always 0
      const int32_t kind = stream.ReadDwordValue();
      const int32_t second = stream.ReadDwordValue();
      COwnedString parameter;
      COwnedString expected;
      if (!stream.ReadText(parameter, kTextReadMode, kCodePage1252) ||
          !stream.ReadText(expected, kTextReadMode, kCodePage1252))
        return false;
      block.End();
      conditions.push_back(std::make_unique<CNodeCondition>(kind, second, parameter.GetText(), expected.GetText()));
    }
    data.End();
  }
  COwnedString first;
  COwnedString second;
  {
    ReadBlock texts(stream);
    const uint32_t codePage = LanguageCodePage(language);
    if (!stream.ReadText(first, kTextReadMode, codePage) || !stream.ReadText(second, kTextReadMode, codePage))
      return false;
    texts.End();
  }
  SetName(name.GetText());
  // The old conditions go first, so loading replaces them instead of adding to them. AddCondition
  // then takes over each released pointer, even when it throws.
  FreeConditions();
  for (auto& condition : conditions) AddCondition(condition.release());
  SetFirstText(first.GetText());
  SetSecondText(second.GetText());
  return true;
}

// The old form is three texts in a row, without blocks or conditions. Conditions the node already
// has are left alone; the tree calls this on new nodes, which have none.
bool CNamedNode::LoadOld(CSerialStream& stream, int32_t language) {
  COwnedString name;
  COwnedString first;
  COwnedString second;
  const uint32_t codePage = LanguageCodePage(language);
  if (!stream.ReadText(name, kTextReadMode, kCodePage1252) || !stream.ReadText(first, kTextReadMode, codePage) ||
      !stream.ReadText(second, kTextReadMode, codePage))
    return false;
  SetName(name.GetText());
  SetFirstText(first.GetText());
  SetSecondText(second.GetText());
  return true;
}

// --- CNamedNodeTree ---------------------------------------------------------

std::u16string CNamedNodeTree::IndexKey(const char16_t* name) {
  // Folding to upper case makes lookups ignore case: "Home" and "HOME" give the same key. A null
  // name gives the empty key.
  std::u16string key(name ? name : u"");
  for (char16_t& c : key) c = UpperCaseWide(c);
  return key;
}

CNamedNodeTree::CNamedNodeTree()
    : m_roots(static_cast<int32_t>(sizeof(CNamedNode*))),
      m_heads(static_cast<int32_t>(sizeof(ChainHead*))),
      m_loose(static_cast<int32_t>(sizeof(CNamedNode*))) {}

CNamedNodeTree::~CNamedNodeTree() { Clear(); }

CNamedNode* CNamedNodeTree::CreateNode() { return new CNamedNode; }

void CNamedNodeTree::AppendRoot(CNamedNode* node) {
  std::unique_ptr<CNamedNode> owned(node);  // until the list holds it
  node->SetParent(nullptr, true);
  MoveToLast(m_roots);
  m_roots.Insert(&node, false);
  // Given up before indexing: from here the list owns the node, and if IndexNode throws, Clear
  // still frees it.
  owned.release();
  IndexNode(node);
}

// Indexes the child alone. Descendants already below it are not entered by this call.
void CNamedNodeTree::AppendChild(CNamedNode* parent, CNamedNode* child) {
  parent->AppendChild(child);
  IndexNode(child);
}

// A loose node can be found by name, but FindBestMatch does not choose it because it is not
// attached.
void CNamedNodeTree::AddLooseNode(CNamedNode* node) {
  std::unique_ptr<CNamedNode> owned(node);  // until the list holds it
  node->SetParent(nullptr, false);
  m_loose.Insert(&node, false);
  owned.release();
  IndexNode(node);
}

// The name must be final, as the key is taken from it now. A new node goes to the front of its
// chain: after A1 and then A2, the chain reads A2, A1. Indexing the same node twice would link it
// to itself, and a walk along the chain would not end.
void CNamedNodeTree::IndexNode(CNamedNode* node) {
  std::u16string key = IndexKey(node->Name());
  const auto found = m_index.find(key);
  if (found != m_index.end()) {
    ChainHead* head = found->second;
    node->m_pNextSameName = head->first;
    head->first = node;
    return;
  }
  // The head belongs to the head list before the index refers to it.
  auto owned = std::make_unique<ChainHead>(ChainHead{COwnedString(node->Name()), node});
  ChainHead* head = owned.get();
  m_heads.Insert(&head, false);
  owned.release();
  m_index.emplace(std::move(key), head);
  node->m_pNextSameName = nullptr;
}

int CNamedNodeTree::Load(int32_t language) {
  CSerialStream& stream = m_savedData;
  // Without saved data the present tree stays as it is. After this point a return of 0 or an
  // exception leaves the tree empty, and 1 means that both lists were read in full.
  if (stream.GetLength() == 0) return 0;
  stream.Seek(0, kSeekFromStart);
  // Emptied before reading, so that loading again replaces the nodes instead of doubling them.
  Clear();
  bool loaded = true;
  try {
    const int32_t version = stream.ReadDwordValue();
    if (version < kFirstVersion || version > kLastVersion) return 0;
    {
      ReadBlock roots(stream);
      const int32_t count = stream.ReadDwordValue();
      CheckCount(stream, count, kMinNodeRecord);
      for (int32_t i = 0; i < count && loaded; ++i) {
        // The record ends after the root's last descendant, where LoadNode stops.
        std::unique_ptr<CNamedNode> owned(LoadNode(stream, nullptr, language, version));
        if (owned == nullptr) {
          loaded = false;
        } else {
          CNamedNode* root = owned.get();
          // The list was empty after Clear and its cursor stays on the node last inserted, so the
          // roots keep their saved order without a MoveToLast.
          m_roots.Insert(&root, false);
          owned.release();
        }
      }
      if (loaded) roots.End();
    }
    if (loaded) {
      ReadBlock looseNodes(stream);
      const int32_t count = stream.ReadDwordValue();
      CheckCount(stream, count, kMinNodeRecord);
      for (int32_t i = 0; i < count && loaded; ++i) {
        // A loose record is one node in a block of its own, with no child count and no
        // descendants, unlike the records that LoadNode reads.
        ReadBlock block(stream);
        std::unique_ptr<CNamedNode> node(CreateNode());
        if (!node->Load(stream, version, language)) {
          loaded = false;
        } else {
          node->SetParent(nullptr, false);
          CNamedNode* loose = node.get();
          m_loose.Insert(&loose, false);
          node.release();
          IndexNode(loose);
          block.End();
        }
      }
      if (loaded) looseNodes.End();
    }
  } catch (...) {
    // A partly built tree must not remain: FindByName would take its filled index for a loaded
    // tree and not read again.
    Clear();
    throw;
  }
  if (!loaded) {
    Clear();
    return 0;
  }
  return 1;
}

CNamedNode* CNamedNodeTree::LoadNode(CSerialStream& stream, CNamedNode* parent, int32_t language, int32_t version) {
  // One node record: the node (attached to its parent) and its child count.
  auto readRecord = [&](CNamedNode* owner, int32_t& childCount) -> std::unique_ptr<CNamedNode> {
    ReadBlock record(stream);
    std::unique_ptr<CNamedNode> node(CreateNode());
    node->SetParent(owner, true);
    if (!node->Load(stream, version, language)) return nullptr;
    childCount = stream.ReadDwordValue();
    record.End();
    // The children's records follow this one instead of lying inside it, so their count is
    // measured after the block has ended.
    CheckCount(stream, childCount, kMinNodeRecord);
    return node;
  };

  // Descendants are read with an explicit stack (saved trees may nest deeply)
  // and indexed once the whole record has loaded, children before parents.
  struct Pending {
    CNamedNode* node;
    int32_t childrenLeft;
  };
  int32_t childCount = 0;
  std::unique_ptr<CNamedNode> top = readRecord(parent, childCount);
  if (top == nullptr) return nullptr;
  // For a root R with children A and B, where A has a child A1, records are read in the order R,
  // A, A1, B and finished in the order A1, A, B, R.
  std::vector<Pending> pending{{top.get(), childCount}};
  std::vector<CNamedNode*> loaded;
  while (!pending.empty()) {
    if (pending.back().childrenLeft == 0) {
      loaded.push_back(pending.back().node);
      pending.pop_back();
      continue;
    }
    // Counted down and the owner copied out before the push below, which may move the vector's
    // elements and invalidate references to them.
    --pending.back().childrenLeft;
    CNamedNode* owner = pending.back().node;
    std::unique_ptr<CNamedNode> child = readRecord(owner, childCount);
    if (child == nullptr) return nullptr;  // top frees what was read
    CNamedNode* node = child.get();
    owner->m_children.Insert(&node, false);  // the cursor stays on the last child
    child.release();
    pending.push_back({node, childCount});
  }
  // Waiting until here means that no chain refers to a node that a failed read frees. Since
  // IndexNode puts the newest in front, a parent comes before its descendants of the same name,
  // and a later sibling before an earlier one.
  for (CNamedNode* node : loaded) IndexNode(node);
  return top.release();
}

CNamedNode* CNamedNodeTree::FindByName(const char16_t* name, int32_t language) {
  // The language matters just for this load; once the index is filled, another language does not
  // cause a reload. The load comes before the null check, so a null name also fills the tree.
  // Exceptions from damaged bytes pass through to the caller.
  if (m_index.empty()) static_cast<void>(Load(language));  // a tree that cannot load finds nothing
  if (name == nullptr) return nullptr;
  const auto found = m_index.find(IndexKey(name));
  return found == m_index.end() ? nullptr : found->second->first;
}

// The conditions must hold together, and the first that fails decides. A node without conditions
// fits whatever the request.
bool CNamedNodeTree::ConditionsHold(const CNamedNode& node, INodeMatchContext& context) const {
  for (int32_t i = 0; i < node.ConditionCount(); ++i) {
    const CNodeCondition* condition = node.Condition(i);
    const std::u16string_view expected(condition->ExpectedValue());
    // "*" accepts any value and even a missing parameter, because the context is not asked at all.
    if (expected == u"*") continue;
    const char16_t* parameter = condition->ParameterName();
    COwnedString value;
    bool present = false;
    // "P<n>": the element's positional parameter n, when the element has them,
    // n is written exactly (no leading zeros, no sign) and within the count.
    int32_t position = 0;
    bool positional = context.UsesPositionalParameters() && parameter[0] == u'P' && parameter[1] >= u'1' &&
                      parameter[1] <= u'9';
    for (int32_t k = 1; positional && parameter[k] != 0; ++k) {
      // Stopping above 100000000 prevents overflow: the largest result is 100000000 x 10 + 9 =
      // 1000000009, which fits in 32 bits. For "P12" the position goes from 1 to 12; "P1a" ends up
      // as an ordinary name.
      if (parameter[k] < u'0' || parameter[k] > u'9' || position > 100000000) {
        positional = false;
      } else {
        position = position * 10 + (parameter[k] - u'0');
      }
    }
    // A position beyond the count is looked up by name instead: with three positional parameters,
    // "P5" asks for a request parameter called P5.
    if (positional && position <= context.PositionalParameterCount()) {
      present = context.GetPositionalParameter(position, value);
    } else {
      present = context.GetRequestParameter(parameter, value);
    }
    // Compared exactly, with case and accents, unlike the comparison of conditions in Equals.
    if (!present || std::u16string_view(value.GetText()) != expected) return false;
  }
  return true;
}

CNamedNode* CNamedNodeTree::FindBestMatch(INodeMatchContext& context) {
  CNamedNode* best = nullptr;
  // Starts below 0 so that a node without conditions can be chosen when nothing more specific
  // fits.
  int32_t bestCount = -1;
  for (CNamedNode* node = FindByName(context.NodeName(), context.Language()); node != nullptr;
       node = node->NextOfSameName()) {
    // More conditions win. After a fit with two, nodes with two or fewer are skipped without
    // asking the context, so on a tie the one nearer the front of the chain stays, which is the
    // one indexed later.
    if (!node->IsAttached() || node->ConditionCount() <= bestCount) continue;
    if (ConditionsHold(*node, context)) {
      best = node;
      bestCount = node->ConditionCount();
    }
  }
  return best;
}

std::vector<CNamedNode*> CNamedNodeTree::Roots() {
  std::vector<CNamedNode*> roots;
  roots.reserve(size_t(m_roots.Count()));
  ForEach<CNamedNode>(m_roots, [&](CNamedNode* root) { roots.push_back(root); });
  return roots;
}

// Deleting a root or loose node frees its descendants too, so pointers got from earlier searches
// are invalid afterwards. The saved bytes are kept, and the next FindByName loads the tree from
// them again.
void CNamedNodeTree::Clear() {
  ForEach<CNamedNode>(m_roots, [](CNamedNode* node) { delete node; });
  m_roots.RemoveAll();
  ForEach<CNamedNode>(m_loose, [](CNamedNode* node) { delete node; });
  m_loose.RemoveAll();
  // The index holds plain pointers to the chain heads, so it is emptied before the heads are
  // deleted.
  m_index.clear();
  ForEach<ChainHead>(m_heads, [](ChainHead* head) { delete head; });
  m_heads.RemoveAll();
}

}  // namespace qz
