/*
 * Checks how a tree of named nodes picks the node that best fits a request, and how nodes compare
 * and copy. Each tree test builds nodes with a helper, hangs them in a tree and queries it through
 * a fake request context whose fields the test changes between lookups. The order in which nodes
 * are added matters, because it settles ties between nodes with equally many conditions.
 */
#include "foundation/nodes/NamedNodeTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qz {
namespace {

// Returns a heap node that the caller must hand to a tree or hold in a smart pointer. Every
// condition gets kind 0.
CNamedNode* Node(const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> conditions,
                 const char16_t* text = u"") {
  auto* node = new CNamedNode;
  node->SetName(name);
  node->SetFirstText(text);
  for (const auto& [parameter, expected] : conditions) node->AddCondition(new CNodeCondition(0, 0, parameter, expected));
  return node;
}

struct Context : INodeMatchContext {
  const char16_t* NodeName() override { return name.c_str(); }
  int32_t Language() override { return 0; }
  bool GetRequestParameter(const char16_t* parameter, COwnedString& value) override {
    auto it = request.find(parameter);
    if (it == request.end()) return false;
    value.Set(it->second.c_str());
    return true;
  }
  bool UsesPositionalParameters() override { return !positional.empty(); }
  int32_t PositionalParameterCount() override { return static_cast<int32_t>(positional.size()); }
  // Positions count from 1, so n = 2 reads positional[1]; at() throws when n is outside the list.
  bool GetPositionalParameter(int32_t n, COwnedString& value) override {
    value.Set(positional.at(static_cast<size_t>(n - 1)).c_str());
    return true;
  }
  std::u16string name;
  std::map<std::u16string, std::u16string> request;
  std::vector<std::u16string> positional;
};

TEST(NamedNodeTreeTest, BestMatchPrefersMoreConditionsThenTheChainOrder) {
  CNamedNodeTree tree;
  CNamedNode* root = Node(u"Home", {});
  tree.AppendRoot(root);
  CNamedNode* plain = Node(u"Page", {}, u"plain");
  CNamedNode* any = Node(u"Page", {{u"id", u"*"}}, u"any");
  tree.AppendChild(root, plain);
  tree.AppendChild(root, any);
  Context context;
  context.name = u"PAGE";  // names ignore case
  // The request is still empty, so "*" accepts an absent parameter, and one condition beats none.
  EXPECT_EQ(tree.FindBestMatch(context), any);

  CNamedNode* id7 = Node(u"page", {{u"id", u"7"}, {u"mode", u"*"}}, u"id7");
  CNamedNode* id7b = Node(u"page", {{u"id", u"7"}, {u"x", u"*"}}, u"id7b");
  tree.AppendChild(any, id7);
  tree.AppendChild(any, id7b);  // indexed last: first in the chain
  EXPECT_EQ(tree.FindByName(u"page", 0), id7b);
  context.request[u"id"] = u"8";
  EXPECT_EQ(tree.FindBestMatch(context), any);
  context.request[u"id"] = u"7";
  // Both nodes now hold with two conditions each, so the chain order decides.
  EXPECT_EQ(tree.FindBestMatch(context), id7b);

  // Loose nodes are indexed but never match.
  CNamedNode* loose = Node(u"page", {{u"a", u"*"}, {u"b", u"*"}, {u"c", u"*"}});
  // Its three wildcards would outrank the two conditions of id7b if loose nodes took part.
  tree.AddLooseNode(loose);
  EXPECT_EQ(tree.FindByName(u"Page", 0), loose);
  EXPECT_EQ(tree.FindBestMatch(context), id7b);
  EXPECT_EQ(root->ChildCount(), 2);
  EXPECT_EQ(id7->Parent(), any);

  tree.Clear();
  EXPECT_EQ(tree.FindByName(u"page", 0), nullptr);
  EXPECT_EQ(tree.RootCount(), 0);
}

TEST(NamedNodeTreeTest, PositionalParameters) {
  CNamedNodeTree tree;
  CNamedNode* byPosition = Node(u"p", {{u"P2", u"b"}});
  CNamedNode* padded = Node(u"p", {{u"P02", u"b"}});
  tree.AppendRoot(byPosition);
  tree.AppendRoot(padded);
  Context context;
  context.name = u"p";
  context.positional = {u"a", u"b"};
  EXPECT_EQ(tree.FindBestMatch(context), byPosition);  // "P02" is looked up in the request
  context.request[u"P02"] = u"b";
  // Each node now meets its single condition, and the one appended last wins the tie.
  EXPECT_EQ(tree.FindBestMatch(context), padded);
  context.positional = {u"b"};  // P2 beyond the count: taken from the request, absent
  // Without this, the leftover P02 would still match the padded node.
  context.request.clear();
  EXPECT_EQ(tree.FindBestMatch(context), nullptr);
}

TEST(NamedNodeTreeTest, EqualsAndCopy) {
  std::unique_ptr<CNamedNode> a(Node(u"n", {{u"x", u"1"}, {u"y", u"2"}}, u"t"));
  // The conditions are in another order and the text differs, yet neither affects equality.
  std::unique_ptr<CNamedNode> b(Node(u"n", {{u"Y", u"2"}, {u"x", u"1"}}));
  EXPECT_TRUE(a->Equals(*b));  // kind 0 matches any kind-0 condition, case ignored
  std::unique_ptr<CNamedNode> c(Node(u"N", {{u"x", u"1"}, {u"y", u"2"}}));
  EXPECT_FALSE(a->Equals(*c));  // names are ordinal
  std::unique_ptr<CNamedNode> d(Node(u"n", {{u"x", u"1"}}));
  EXPECT_FALSE(a->Equals(*d));
  CNamedNode copy;
  copy.CopyFrom(*a, 0);
  EXPECT_TRUE(copy.Equals(*a));
  // Checked separately, since Equals does not compare the text.
  EXPECT_EQ(std::u16string(copy.FirstText(0)), u"t");
}

}  // namespace
}  // namespace qz
