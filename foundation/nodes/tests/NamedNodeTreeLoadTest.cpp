#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/errors/ErrorTable.h"
#include "foundation/nodes/NamedNodeTree.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes SavedData(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

int32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CXError& e) {
    return e.GetId();
  } catch (...) {
    return -1;
  }
  return 0;
}

CNamedNode* MakeNode(const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> conditions,
                     const char16_t* first = u"", const char16_t* second = u"") {
  auto* node = new CNamedNode;
  node->SetName(name);
  node->SetFirstText(first);
  node->SetSecondText(second);
  int32_t kind = 0;
  for (const auto& [parameter, expected] : conditions)
    node->AddCondition(new CNodeCondition(kind++ % 2, 7, parameter, expected));
  return node;
}

// Writes saved collections the way the site map's designer does.
struct CollectionWriter {
  CSerialStream s;
  uint32_t block = 0;

  void Record(CNamedNode& node) {
    const uint32_t record = s.BeginBlock();
    EXPECT_TRUE(node.Save(s, 0));
    s.WriteDword(node.ChildCount());
    s.EndBlock(record);
    CCursorList& children = *node.ChildList();
    for (void* e = children.MoveFirst(); e != nullptr; e = children.MoveNext()) Record(**static_cast<CNamedNode**>(e));
  }
  void Write(int32_t version, std::vector<CNamedNode*> roots, std::vector<CNamedNode*> loose) {
    s.WriteDword(version);
    uint32_t b = s.BeginBlock();
    s.WriteDword(int32_t(roots.size()));
    for (CNamedNode* root : roots) Record(*root);
    s.EndBlock(b);
    b = s.BeginBlock();
    s.WriteDword(int32_t(loose.size()));
    for (CNamedNode* node : loose) {
      const uint32_t nb = s.BeginBlock();
      EXPECT_TRUE(node->Save(s, 0));
      s.EndBlock(nb);
    }
    s.EndBlock(b);
    for (CNamedNode* n : roots) delete n;
    for (CNamedNode* n : loose) delete n;
  }
};

void PutInto(CNamedNodeTree& tree, const Bytes& bytes) {
  tree.SavedData().Reset();
  tree.SavedData().Write(bytes.data(), uint32_t(bytes.size()));
}

Bytes SampleCollection(int32_t version = 4260) {
  CollectionWriter w;
  CNamedNode* home = MakeNode(u"Home", {}, u"Accueil", u"Start");
  CNamedNode* list = MakeNode(u"List", {{u"P1", u"a"}}, u"Liste");
  list->AppendChild(MakeNode(u"Item", {{u"id", u"*"}, {u"P2", u"x"}}, u"Article \u00e9"));
  list->AppendChild(MakeNode(u"item", {}, u"Other"));
  home->AppendChild(list);
  CNamedNode* help = MakeNode(u"Help", {});
  w.Write(version, {home, help}, {MakeNode(u"Item", {{u"loose", u"1"}}, u"Loose")});
  return SavedData(w.s);
}

TEST(NamedNodeSaveTest, WritesTheExactBlocksAndRoundTrips) {
  CNamedNode small;
  small.SetName(u"a");
  CSerialStream s;
  ASSERT_TRUE(small.Save(s, 0));
  const Bytes expected = {0x16, 0, 0, 0, 0xFF, 0xCE, 0x88, 0xF1, 0x0E, 0, 0, 0, 'a', 0, 0xFE, 0xED, 0x98, 0xE1,
                          0,    0, 0, 0, 0x06, 0,    0,    0,    0,    0};
  EXPECT_EQ(SavedData(s), expected);

  // A node with conditions of both kinds and non-ASCII texts reads back and
  // writes the same bytes again.
  std::unique_ptr<CNamedNode> full(MakeNode(u"N\u00f8de", {{u"p", u"v"}, {u"q", u"*"}}, u"\u00e9t\u00e9", u"\u20ac"));
  CSerialStream first;
  EXPECT_TRUE(full->Save(first, 0));
  first.Rewind();
  CNamedNode loaded;
  ASSERT_TRUE(loaded.Load(first, 4252, 0));
  EXPECT_EQ(first.GetPosition(), first.GetLength());
  EXPECT_TRUE(loaded.Equals(*full));
  EXPECT_EQ(loaded.Condition(1)->Kind(), 1);
  EXPECT_EQ(loaded.Condition(1)->SecondWord(), 7);
  EXPECT_EQ(std::u16string(loaded.SecondText(0)), u"\u20ac");
  CSerialStream again;
  static_cast<void>(loaded.Save(again, 0));
  EXPECT_EQ(SavedData(again), SavedData(first));
}

TEST(NamedNodeTreeLoadTest, LoadsOnFirstLookupWithTreeLooseNodesAndChains) {
  CNamedNodeTree tree;
  PutInto(tree, SampleCollection());
  CNamedNode* item = tree.FindByName(u"ITEM", 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(tree.RootCount(), 2);
  // Children are indexed before their parents, loose nodes last: the chain
  // runs loose node, second child, first child.
  EXPECT_EQ(std::u16string(item->FirstText(0)), u"Loose");
  EXPECT_FALSE(item->IsAttached());
  EXPECT_EQ(item->Parent(), nullptr);
  CNamedNode* second = item->NextOfSameName();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::u16string(second->FirstText(0)), u"Other");
  CNamedNode* firstChild = second->NextOfSameName();
  ASSERT_NE(firstChild, nullptr);
  EXPECT_EQ(firstChild->NextOfSameName(), nullptr);
  EXPECT_EQ(std::u16string(firstChild->FirstText(0)), u"Article \u00e9");
  EXPECT_EQ(firstChild->ConditionCount(), 2);
  EXPECT_TRUE(firstChild->IsAttached());
  CNamedNode* list = tree.FindByName(u"list", 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(firstChild->Parent(), list);
  EXPECT_EQ(list->ChildCount(), 2);
  EXPECT_EQ(std::u16string(list->Parent()->Name()), u"Home");
  EXPECT_EQ(std::u16string(tree.FindByName(u"Home", 0)->SecondText(0)), u"Start");
  EXPECT_NE(tree.FindByName(u"help", 0), nullptr);

  // Loading again starts from an empty tree.
  EXPECT_EQ(tree.Load(0), 1);
  EXPECT_EQ(tree.RootCount(), 2);
  int chain = 0;
  for (CNamedNode* n = tree.FindByName(u"Item", 0); n != nullptr; n = n->NextOfSameName()) ++chain;
  EXPECT_EQ(chain, 3);
}

TEST(NamedNodeTreeLoadTest, ReadsTheOldFormInCodePages) {
  // Version 4251: loose and tree nodes hold zero-terminated texts without
  // blocks (name in code page 1252, texts in the language's code page).
  CSerialStream s;
  s.WriteDword(4251);
  uint32_t roots = s.BeginBlock();
  s.WriteDword(1);
  uint32_t record = s.BeginBlock();
  s.Write("R\xE9s\0Caf\xE9\0\0", sizeof("R\xE9s\0Caf\xE9\0\0") - 1);
  s.WriteDword(0);
  s.EndBlock(record);
  s.EndBlock(roots);
  uint32_t loose = s.BeginBlock();
  s.WriteDword(1);
  uint32_t node = s.BeginBlock();
  s.WriteTextInMode(u"Tagged", kTextModeTaggedOrZero, 0);  // tagged texts are accepted too
  s.Write("\x80\0x\0", 4);
  s.EndBlock(node);
  s.EndBlock(loose);

  CNamedNodeTree tree;
  PutInto(tree, SavedData(s));
  EXPECT_EQ(tree.Load(0), 1);
  CNamedNode* root = tree.FindByName(u"r\u00c9s", 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::u16string(root->FirstText(0)), u"Caf\u00e9");
  EXPECT_TRUE(root->IsAttached());
  CNamedNode* tagged = tree.FindByName(u"tagged", 0);
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(std::u16string(tagged->FirstText(0)), u"\u20ac");
  EXPECT_EQ(std::u16string(tagged->SecondText(0)), u"x");
  EXPECT_FALSE(tagged->IsAttached());
}

TEST(NamedNodeTreeLoadTest, OtherVersionsAndEmptyDataLoadNothing) {
  CNamedNodeTree tree;
  EXPECT_EQ(tree.Load(0), 0);
  EXPECT_EQ(tree.FindByName(u"Home", 0), nullptr);
  for (int32_t version : {4250, 4301, 0, -1}) {
    Bytes bytes = SampleCollection(4260);
    bytes[0] = uint8_t(version);
    bytes[1] = uint8_t(version >> 8);
    bytes[2] = uint8_t(version >> 16);
    bytes[3] = uint8_t(version >> 24);
    PutInto(tree, bytes);
    EXPECT_EQ(tree.Load(0), 0) << version;
    EXPECT_EQ(tree.RootCount(), 0);
  }
  PutInto(tree, SampleCollection(4300));
  EXPECT_EQ(tree.Load(0), 1);
}

TEST(NamedNodeTreeLoadTest, TruncatedDataIsRefusedAndLeavesTheTreeEmpty) {
  const Bytes full = SampleCollection();
  CNamedNodeTree tree;
  for (size_t n = 1; n < full.size(); ++n) {
    PutInto(tree, Bytes(full.begin(), full.begin() + std::ptrdiff_t(n)));
    int answer = -1;
    const int32_t error = ErrorOf([&] { answer = tree.Load(0); });
    EXPECT_TRUE(error == errors::kErrStreamOverrun || (error == 0 && answer == 0)) << n << " " << error;
    EXPECT_EQ(tree.RootCount(), 0) << n;
    EXPECT_EQ(tree.SavedData().Remaining(), tree.SavedData().GetLength() - tree.SavedData().GetPosition());
  }
}

// Offsets in SampleCollection: version 0, roots block 4, root count 8, the
// first record's block 12, its data block 16, its name at 20.
TEST(NamedNodeTreeLoadTest, ForgedCountsAndLengthsRaiseOverrun) {
  const Bytes full = SampleCollection();
  auto forged = [&](size_t offset, int32_t value) {
    Bytes bytes = full;
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    return bytes;
  };
  // The offset of Home's condition count: after its tagged name.
  const size_t homeConditions = 20 + 13 + 4;
  // Home's child count follows its data block and texts block.
  const size_t homeTexts = 16 + 4 + 13 + 4 + 4;
  const size_t homeChildren = homeTexts + 4 + (13 + 7) + (13 + 5);
  ASSERT_EQ(full[homeChildren], 1);
  const struct {
    size_t offset;
    int32_t value;
  } cases[] = {
      {8, 0x7FFFFFFF},             {8, -1},
      {4, 0x7FFFFFF0},             {4, 2},
      {12, 0x40000000},            {16, -5},
      {homeConditions, 0x10000000}, {homeConditions, -1},
      {homeChildren, 0x7FFFFFFF},  {homeChildren, -2},
  };
  CNamedNodeTree tree;
  for (const auto& c : cases) {
    PutInto(tree, forged(c.offset, c.value));
    EXPECT_EQ(ErrorOf([&] { static_cast<void>(tree.Load(0)); }), errors::kErrStreamOverrun)
        << c.offset << " " << c.value;
    EXPECT_EQ(tree.RootCount(), 0);
    // A lookup on the empty index loads again and meets the same error.
    EXPECT_EQ(ErrorOf([&] { tree.FindByName(u"Home", 0); }), errors::kErrStreamOverrun);
  }
}

// A chain of nodes "n", each the only child of the one before.
Bytes NestedCollection(int32_t depth, bool looseCount) {
  CSerialStream s;
  s.WriteDword(4260);
  const uint32_t roots = s.BeginBlock();
  s.WriteDword(1);
  CNamedNode node;
  node.SetName(u"n");
  for (int32_t i = 0; i < depth; ++i) {
    const uint32_t record = s.BeginBlock();
    static_cast<void>(node.Save(s, 0));
    s.WriteDword(i + 1 < depth ? 1 : 0);
    s.EndBlock(record);
  }
  s.EndBlock(roots);
  const uint32_t loose = s.BeginBlock();
  if (looseCount) s.WriteDword(0);
  s.EndBlock(loose);
  return SavedData(s);
}

// The full depth would overflow the stack of a loader or destructor that recursed; the
// sanitizers' run checks the same paths for memory errors at a tenth of it.
TEST(NamedNodeTreeLoadTest, DeeplyNestedTreesLoadAndFreeWithoutRecursion) {
#ifdef QZ_SANITIZER_TEST_SIZES
  constexpr int32_t kDepth = 20000;
#else
  constexpr int32_t kDepth = 200000;
#endif
  CNamedNodeTree tree;
  // The loose nodes' block lacks its count: the tree loads, then the count
  // overruns and the tree is freed again.
  PutInto(tree, NestedCollection(kDepth, false));
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(tree.Load(0)); }), errors::kErrStreamOverrun);
  EXPECT_EQ(tree.RootCount(), 0);

  PutInto(tree, NestedCollection(kDepth, true));
  ASSERT_EQ(tree.Load(0), 1);
  int32_t depth = 0;
  for (CNamedNode* n = tree.FindByName(u"N", 0); n != nullptr; n = n->NextOfSameName()) ++depth;
  EXPECT_EQ(depth, kDepth);
  // Children are indexed first: the chain starts at the root.
  EXPECT_EQ(tree.FindByName(u"n", 0)->Parent(), nullptr);
}

}  // namespace
}  // namespace qz
