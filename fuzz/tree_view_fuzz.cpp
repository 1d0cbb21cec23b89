// The tree view's readers of outside bytes and texts. The first byte picks one:
//   0  the tree's saved block, after the blocks of the levels below it as a new tree
//      saves them; a tree that loads saves bytes that load and save the same again;
//   1  the posted list of expanded nodes and the posted selection, over a small tree;
//   2  paths: the rest, read as UTF-16 texts separated by NUL characters, drives
//      additions, lookups, renames, copies, moves and deletions; the count of nodes
//      must stay the number of nodes below the root, no node may stand deeper than the
//      depth limit, children said to be in order must be, and the HTML must write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/treeview/TreeControl.h"
#include "controls/rich/treeview/TreeHtml.h"
#include "controls/rich/treeview/TreeNodes.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "fuzz/FuzzSupport.h"

namespace tree_view_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

class CTreeFuzzOwner final : public CContainerElement {
 public:
  CTreeFuzzOwner() : CContainerElement(nullptr) { CElement::SetName(u"OWNER"); }
  int32_t GetTypeCode() const override { return 40; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

CTreeControl* MakeTree(CTreeFuzzOwner& owner) {
  CElement* made = nullptr;
  if (!CreateControl(kTypeTreeView, &owner, false, made) || !made) std::abort();
  owner.AddChild(made, true);
  made->Release();
  auto* tree = dynamic_cast<CTreeControl*>(made);
  if (!tree) std::abort();
  return tree;
}

// A new tree's bytes with its own block (the last: version 3, its length, the target
// "_self" and the option word) replaced by the input.
CByteBuffer Framed(CTreeControl& tree, const uint8_t* data, size_t size) {
  CByteBuffer saved;
  tree.SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  const size_t own = 4 + 4 + tree.GetTarget().size() + 1 + 4;
  if (bytes.size() < own) std::abort();
  bytes.resize(bytes.size() - own);
  bytes.insert(bytes.end(), data, data + size);
  CByteBuffer framed;
  framed.Assign(bytes.data(), int32_t(bytes.size()));
  return framed;
}

void Block(const uint8_t* data, size_t size) {
  auto* owner = new CTreeFuzzOwner();
  CTreeControl* tree = MakeTree(*owner);
  const CByteBuffer input = Framed(*tree, data, size);
  CTreeControl* loaded = MakeTree(*owner);
  if (Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
    CByteBuffer first;
    loaded->SaveToBuffer(first);
    CTreeControl* again = MakeTree(*owner);
    if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    if (!SameBytes(first, second)) std::abort();
  }
  owner->Release();
}

void Check(CTreeNodes& tree) {
  if (tree.Count() != tree.Root().CountDescendants(true)) std::abort();
  // Every node one level below its parent and no deeper than the limit; children said
  // to be in order are.
  std::vector<const CTreeViewNode*> stack{&tree.Root()};
  while (!stack.empty()) {
    const CTreeViewNode* node = stack.back();
    stack.pop_back();
    const std::vector<CTreeViewNode*>& children = node->Children();
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i]->Level() != node->Level() + 1 || children[i]->Level() > kTreeDepthLimit) std::abort();
      if (node->ChildrenSorted() && i > 0 && children[i]->Text() < children[i - 1]->Text()) std::abort();
      stack.push_back(children[i]);
    }
  }
  CTreeRenderContext context;
  context.sAlias = "T";
  context.sWebFolderUrl = u"Site";
  context.SetImages();
  std::string html, expanded, script;
  WriteTreeNodesHtml(tree, context, html, expanded, script);
  // No markup of a text gets out of its place.
  if (html.find("<script") != std::string::npos || html.find("<x") != std::string::npos) std::abort();
}

void PostedList(const uint8_t* data, size_t size) {
  CTreeNodes tree;
  for (const char16_t* path : {u"A\tB", u"A\tC\tD", u"E"}) {
    (void)tree.AddNodeByPath(path, u"", u"", u"", 0, u"");
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  tree.ApplyExpandedList(text);
  (void)tree.SelectNode(std::u16string(text.begin(), text.end()));
  tree.ValidateSelection();
  Check(tree);
}

void Paths(const uint8_t* data, size_t size) {
  std::vector<std::u16string> texts(1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t c = 0;
    std::memcpy(&c, data + i, 2);
    if (c == 0) {
      if (texts.size() >= 64) break;
      texts.emplace_back();
    } else if (texts.back().size() < 2048) {  // a path may name more levels than a tree holds
      texts.back() += c;
    }
  }
  CTreeNodes tree;
  CXError error;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::u16string& text = texts[i];
    const std::u16string& other = texts[(i + 1) % texts.size()];
    const int32_t flags = text.empty() ? 0 : (text[0] & 0x7000);
    switch (text.empty() ? 0 : text.back() % 8) {
      case 0:
      case 1:
      case 2: (void)tree.AddNodeByPath(text, u"", kTreeDefaultImage, other, flags, other); break;
      case 3: (void)tree.CopyNode(&text, &other, flags, &error); break;
      case 4: (void)tree.MoveNode(&text, &other, flags); break;
      case 5: (void)tree.ModifyNode(text, &other, nullptr, nullptr, &other, nullptr); break;
      case 6:
        if (CTreeViewNode* node = tree.FindNodeByPath(text)) (void)tree.DeleteNode(*node);
        break;
      default:
        if (CTreeViewNode* node = tree.GetNode(text)) {
          (void)tree.NextChild(*node, text.size() % 2 ? 4096 : 4, &error);
          node->SortChildren(text.size() % 3 == 0);
          node->ExpandSubtree();
        }
        break;
    }
    (void)tree.GetNodeState(other);
    std::u16string found;
    (void)tree.FindByHiddenValue(other, text, false, true, true, found, &error);
  }
  Check(tree);
}

}  // namespace tree_view_fuzz

extern "C" int QzFuzz_tree_view(const uint8_t* data, size_t size) {
  using namespace tree_view_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x4000) return 0;
  switch (data[0] % 3) {
    case 0: Block(data + 1, size - 1); break;
    case 1: PostedList(data + 1, size - 1); break;
    default: Paths(data + 1, size - 1); break;
  }
  return 0;
}
