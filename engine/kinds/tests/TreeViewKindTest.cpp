// Tree views on the production road: made by their catalogue row on a page, their
// saved block read back at every version and refused when bad, the posted expanded
// list, their nodes as elements, and the tree's part of the AJAX answer read back as
// a browser's parser reads it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/treeview/TreeControl.h"
#include "controls/rich/treeview/TreeFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/text/Base64.h"

namespace qz::test {
namespace tree_view_kind_test {

// The buffer starts at the length Base64EncodedLength gives for the input, then is cut to the
// count Base64EncodeTo returns, so no filler byte is left at the end to spoil a comparison.
std::string Base64Of(const std::string& bytes) {
  std::string out(Base64EncodedLength(bytes.size()), '\0');
  out.resize(Base64EncodeTo(bytes.data(), bytes.size(), out.data()));
  return out;
}

CValue WideValue(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}

class TreeViewKindTest : public AjaxFixture {
 protected:
  // Three paths make four nodes: A with its children B and C, then D. A is created on the way to
  // its children. Callers that load or refuse blocks pass another alias; a null from AddKind is
  // handed on without touching the nodes.
  CTreeControl* Tree(const char* alias = "ARBRE") {
    CTreeControl* tree = AddKind<CTreeControl>(m_page, kTypeTreeView, alias);
    if (tree) {
      for (const char16_t* path : {u"A\tB", u"A\tC", u"D"}) {
        (void)tree->Nodes().AddNodeByPath(path, kTreeDefaultImage, kTreeDefaultImage, u"", 0, u"");
      }
    }
    return tree;
  }
};

// The tree's saved bytes with its block (last in the bytes) replaced by `block`.
std::vector<uint8_t> WithTreeBlock(CTreeControl* tree, const std::vector<uint8_t>& block) {
  CByteBuffer saved;
  tree->SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  // The size of the block as just saved: version, length, the target with one byte for its end,
  // and the options. For the target "garde" that is 4 + 4 + 5 + 1 + 4 = 18 bytes. The sum must
  // follow the saved layout, or the cut would fall inside the block or inside the levels before
  // it.
  const size_t ownBlock = 4 + 4 + tree->GetTarget().size() + 1 + 4;
  bytes.resize(bytes.size() - ownBlock);
  bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}

// The length is written as the caller gives it, not worked out, so a case can state a wrong one.
// The right one counts the version and the length field too: for "xy" it is 4 + 4 + 3 + 4 = 15.
std::vector<uint8_t> TreeBlock(int32_t version, int32_t length, const char* target, int32_t options) {
  CSerialStream s(0, 0);
  s.WriteFields(version, length);
  s.WriteText(target);
  s.WriteDword(options);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// Turns a CXError thrown by the load into its number, with 0 for a load that went through. Other
// exceptions pass on to the test.
int32_t LoadError(CTreeControl* tree, const std::vector<uint8_t>& bytes) {
  CByteBuffer buffer;
  buffer.Assign(bytes.data(), int32_t(bytes.size()));
  try {
    tree->LoadFromBuffer(buffer, nullptr);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

TEST_F(TreeViewKindTest, TheBlockLoadsAtEveryVersionAndBadOnesAreRefused) {
  CPage* loaded = LoadedBackPage(u"PAGE_Arbres", [](CPage* page) {
    auto* tree = AddKind<CTreeControl>(page, kTypeTreeView, "ARBRE");
    tree->SetTarget("cadre");
    tree->SetOption(kTreeReserveImageCell, true);
  });
  auto* tree = dynamic_cast<CTreeControl*>(loaded->FindElementByName("ARBRE", false));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetTarget(), "cadre");
  // The keep flag is expected although the page's setup sets the image cell flag alone.
  EXPECT_EQ(tree->GetOptions(), kTreeKeepExpansion | kTreeReserveImageCell);
  // The tree was found in this page, so its last use comes before the release.
  loaded->Release();

  // The lowest and highest versions taken, and one between: the same layout loads at all three,
  // and the option bits come back as written. The table below refuses the neighbours, -1 and 100.
  for (int32_t version : {0, 3, 99}) {
    CTreeControl* old = Tree("ARBRE_Ancien");
    ASSERT_EQ(LoadError(old, WithTreeBlock(old, TreeBlock(version, 4 + 4 + 3 + 4, "xy", 0x12))), 0) << version;
    EXPECT_EQ(old->GetTarget(), "xy");
    EXPECT_EQ(old->GetOptions(), 0x12u);
  }
  std::vector<uint8_t> cut = TreeBlock(3, 15, "xy", 1);
  // The last two bytes of the options go while the length still says 15, so the bytes run out
  // inside a field. In the two cases with a short length it is the target that does not fit: 9
  // leaves one byte after version and length, 10 leaves two, with no room for the end of the text.
  cut.resize(cut.size() - 2);
  const struct {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  } cases[] = {
      {"below 0", TreeBlock(-1, 15, "xy", 1), errors::kErrVersionTooOld},
      {"100", TreeBlock(100, 15, "xy", 1), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a length too short", TreeBlock(3, 9, "xy", 1), errors::kErrStreamOverrun},
      {"a target without its end", TreeBlock(3, 10, "xyzzyzzy", 1), errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    CTreeControl* kept = Tree("ARBRE_Refus");
    // Set before WithTreeBlock saves the tree, as the size of the block to cut depends on the
    // target. The same text then shows that a refused block leaves the target as it was.
    kept->SetTarget("garde");
    EXPECT_EQ(LoadError(kept, WithTreeBlock(kept, c.block)), c.error) << c.what;
    EXPECT_EQ(kept->GetTarget(), "garde") << c.what;
  }
}

TEST_F(TreeViewKindTest, TheOlderFormReadsItsFlagsByVersion) {
  // The words that follow the target grow with the version. Without words the image cell flag is
  // on and the keep flag off; version 1 adds a word for the keep flag, and from version 2 a second
  // word lets the image cell flag be cleared as well.
  const struct {
    int32_t version;
    std::vector<int32_t> words;
    uint32_t options;
  } cases[] = {
      {0, {}, kTreeReserveImageCell},
      {1, {1}, kTreeKeepExpansion | kTreeReserveImageCell},
      {2, {0, 0}, 0},
      {3, {1, 1}, kTreeKeepExpansion | kTreeReserveImageCell},
  };
  for (const auto& c : cases) {
    CSerialStream s(0, 0);
    const uint32_t at = s.BeginBlock();
    // Below version 3 the text has one byte for each accented letter, E9; at version 3 it is
    // UTF-8, C3 A9. Both must end as the same UTF-8 target.
    s.WriteText(c.version < 3 ? "\xE9t\xE9" : "\xC3\xA9t\xC3\xA9");
    for (int32_t word : c.words) s.WriteDword(word);
    s.EndBlock(at);
    std::vector<uint8_t> block;
    // The version stands in front of the block and outside what BeginBlock and EndBlock enclose,
    // so it goes into a second stream ahead of the finished bytes.
    CSerialStream withVersion(0, 0);
    withVersion.WriteDword(c.version);
    withVersion.Write(s.GetData(), s.GetLength());
    block.assign(withVersion.GetData(), withVersion.GetData() + withVersion.GetLength());
    CTreeControl* tree = Tree("ARBRE_Ancien");
    CSerialStream stream(0, 0);
    stream.Write(block.data(), uint32_t(block.size()));
    // Writing left the position at the end; the load has to start at the version.
    stream.Rewind();
    CSerialOptions options{1u << CSerialOptions::kLoadLegacy, kTypeTreeView, -1};
    // Only this level's block: the levels below are read through their own tests.
    try {
      tree->LoadTreeLevel(stream, options);
    } catch (const CXError& error) {
      ADD_FAILURE() << error.GetId();
    }
    EXPECT_EQ(tree->GetOptions(), c.options) << c.version;
    EXPECT_EQ(tree->GetTarget(), "\xC3\xA9t\xC3\xA9") << c.version;
  }
}

TEST_F(TreeViewKindTest, ThePostedListExpandsOnlyWithTheKeepFlag) {
  CTreeControl* tree = Tree();
  const std::string a = Base64Of("A");
  // Base64 text is plain ASCII, so widening it byte by byte is enough. The new tree has its keep
  // flag on, and the posted path expands A.
  tree->SetPropertyByNumber(1, WideValue(std::u16string(a.begin(), a.end()).c_str()), 0);
  EXPECT_TRUE(tree->Nodes().FindNodeByPath(u"A")->IsExpanded());
  EXPECT_EQ(ValueText(tree, 1), "1");
  EXPECT_EQ(ValueText(tree, 14), "4");
  CIfacePtr<CElementFacade> facade(tree->GetFacade());
  auto* treeFacade = dynamic_cast<CTreeFacade*>(facade.Get());
  ASSERT_NE(treeFacade, nullptr);
  treeFacade->SetKeepExpansion(0);
  // With the flag off a posted list is not applied: A, expanded above, stays expanded.
  tree->SetPropertyByNumber(1, WideValue(u"''"), 0);
  EXPECT_TRUE(tree->Nodes().FindNodeByPath(u"A")->IsExpanded());
  // The facade takes wide text and the tree holds UTF-8, so the one character becomes two bytes.
  treeFacade->SetTarget(u"\u00e9");
  EXPECT_EQ(tree->GetTarget(), "\xC3\xA9");
}

TEST_F(TreeViewKindTest, NodesAreElementsByPathOrVisiblePosition) {
  CTreeControl* tree = Tree();
  CXError error;
  CValue position;
  (void)position.SetInt(2);  // A collapsed: A, D
  CIfacePtr<CElementFacade> second(tree->GetItemByKey(position, &error));
  ASSERT_TRUE(second);
  EXPECT_EQ(ValueText(&second->GetElement(), 1), "D");
  // A text key is a path whose letters match in either case: "a\tb" finds A\tB. It also reaches a
  // node hidden under the collapsed A, which a position could not name.
  CIfacePtr<CElementFacade> b(tree->GetItemByKey(WideValue(u"a\tb"), &error));
  ASSERT_TRUE(b);
  EXPECT_EQ(ValueText(&b->GetElement(), 1), "A\tB");
  CValue red;
  (void)red.SetInt(0x0000FF);
  b->GetElement().SetPropertyByNumber(10, red, 0);
  EXPECT_EQ(tree->Nodes().FindNodeByPath(u"A\tB")->GetColour(0), 0x0000FFu);
  // A path that names no node gives a null element and leaves the reason in the error.
  EXPECT_EQ(tree->GetItemByKey(WideValue(u"Q"), &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrTreePathNotFound);
  // A node element kept after its node went finds nothing.
  tree->Nodes().DeleteNode(*tree->Nodes().FindNodeByPath(u"A\tB"));
  EXPECT_EQ(ValueText(&b->GetElement(), 1), "");
}

TEST_F(TreeViewKindTest, TheAjaxPartCarriesSelectionListsAndNodes) {
  CTreeControl* tree = Tree();
  ASSERT_EQ(tree->Nodes().AddNodeByPath(u"<b>&", u"", u"", u"", 0, u""), 1);
  tree->Nodes().FindNodeByPath(u"A")->SetExpanded(true);
  ASSERT_EQ(tree->Nodes().SelectNode(u"A\tC"), 1);
  CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
  const std::string answer = Answer({{tree, -1}}, renderer);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(answer.c_str())) << answer;
  const pugi::xml_node part = document.select_node("//TREEVIEW").node();
  ASSERT_TRUE(part) << answer;
  // The selection travels as the Base64 of the whole path, tab included: "A\tC" becomes "QQlD".
  EXPECT_EQ(std::string(part.child("SELECT").text().get()), Base64Of("A\tC"));
  EXPECT_EQ(std::string(part.child("DEROULE").text().get()), Base64Of("A"));
  EXPECT_EQ(std::string(part.child("DEROULETAB").text().get()), Base64Of("A"));
  std::string html, expanded, script;
  tree->WriteNodesHtml(html, expanded, script);
  // The parser takes off the escaping of the XML answer, so what is left must equal the HTML
  // written directly. The node's own escaping, checked next, is a separate layer and has to
  // survive.
  EXPECT_EQ(std::string(part.child("NOEUDS").text().get()), html);
  EXPECT_NE(html.find("&lt;b&gt;&amp;</a>"), std::string::npos);
}

// The tree's HTML is handed out as text: each character of a node reaches the answer
// once, in either of its charsets, never as the two characters its UTF-8 bytes would make.
TEST_F(TreeViewKindTest, TextsOutsideAsciiReachTheAnswerOnce) {
  CTreeControl* tree = Tree();
  ASSERT_EQ(tree->Nodes().AddNodeByPath(u"Caf\u00e9", u"", u"", u"", 0, u""), 1);
  const std::string html = ValueText(tree, kPropDisplayedValue);
  EXPECT_NE(html.find(">Caf\u00e9</a>"), std::string::npos) << html;
  // If the bytes C3 A9 were taken for two characters, the first would be U+00C3; finding it means
  // the text was converted twice.
  EXPECT_EQ(html.find("\u00c3"), std::string::npos) << html;
  for (const bool utf8 : {true, false}) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    const std::string answer = Answer({{tree, kPropDisplayedValue}}, renderer, nullptr, nullptr, utf8);
    SCOPED_TRACE(answer);
    EXPECT_NE(answer.find(utf8 ? "Caf\xC3\xA9" : "Caf\xE9"), std::string::npos);
    // In UTF-8 the wrong character would show as C3 83. In the single-byte charset a lone C3 is
    // already wrong, as the right letter is E9 there.
    EXPECT_EQ(answer.find(utf8 ? "\xC3\x83" : "\xC3"), std::string::npos);
  }
}

// Every node writes its whole path, so a deep chain of long texts with many leaves
// would write nodes x depth x text: the rendering stops at its bound with 310027 and
// hands nothing out, through the host's road to the property.
TEST_F(TreeViewKindTest, TheHtmlOfATreeIsBounded) {
  CTreeControl* tree = Tree();
  // A path of 100 levels with 1000 characters each, about 100,000 in all. With 400 leaves under it
  // the leaves' paths alone come to some 40 million characters, while the chain with one leaf
  // needs about 5 million.
  std::u16string chain;
  for (int32_t level = 0; level < 100; ++level) {
    chain += (level ? u"\t" : u"") + std::u16string(1000, u'a' + level % 26);
  }
  for (int32_t leaf = 0; leaf < 400; ++leaf) {
    const std::string name = "f" + std::to_string(leaf);
    ASSERT_EQ(tree->Nodes().AddNodeByPath(chain + u"\t" + std::u16string(name.begin(), name.end()), u"", u"", u"",
                                          kTreeInsertLast, u""),
              1);
  }
  CIfacePtr<CElementFacade> facade(tree->GetFacade());
  ASSERT_TRUE(facade);
  CValue html;
  CXError error;
  EXPECT_EQ(facade->GetProperty(kPropDisplayedValue, html, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory);
  // The chain with one leaf renders whole.
  tree->Nodes().DeleteNode(*tree->Nodes().FindNodeByPath(chain.substr(0, chain.find(u'\t'))));
  ASSERT_EQ(tree->Nodes().AddNodeByPath(chain + u"\tf", u"", u"", u"", 0, u""), 1);
  // A fresh error, since the first one still holds the number of the refused rendering.
  CXError none;
  EXPECT_EQ(facade->GetProperty(kPropDisplayedValue, html, &none), 1);
  EXPECT_EQ(none.GetId(), 0);
}

}  // namespace tree_view_kind_test
}  // namespace qz::test
