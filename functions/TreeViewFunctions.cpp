// The tree-view functions over CTreeControl: each form's arguments are read by the
// kinds its signature gives (an image as a number or the host's image value, a path as
// a text or as 0), an argument the form does not carry taking its default.
#include "functions/TreeViewFunctions.h"

#include <string>

#include "controls/framework/element/Element.h"
#include "controls/lists/TreePath.h"
#include "controls/rich/treeview/TreeControl.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "functions/ListCallSupport.h"
#include "platform/TextCodec.h"

namespace qz {
namespace tree_view_functions {

namespace {

// Argument kinds of the signatures (the low byte of a type word).
constexpr uint32_t kArgInteger = 0x08;
// Marks an argument that ReadImage reads through a CHostImageValue pointer; an image argument of
// another kind is read there as a number.
constexpr uint32_t kArgImageValue = 0x1E;

constexpr int32_t kImageNone = 0;
constexpr int32_t kImageDefault = 7;
// Function 159 takes 8 as the sort order when its argument is absent. Any other number makes Run
// pass true to SortChildren.
constexpr int32_t kSortAscending = 8;
// The search code function 175 uses when the form has no fourth argument. SearchSwitches turns it
// into direct off, children on, leaves on.
constexpr int32_t kDefaultSearchCode = 27;

// One call's arguments as its form declares them.
class CTreeArgs {
 public:
  // Function and form numbers count from 1 and the tables from 0: function 141, form 2 reads
  // gstFunctionTable[140].pOverloads[1]. The pair must exist in the table; AllForms in the header
  // takes its form numbers from the catalogue's count.
  CTreeArgs(uint32_t function, uint32_t form, void* const* arguments) : m_arguments(arguments) {
    const COverloadDef& overload = gstFunctionTable[function - 1].pOverloads[form - 1];
    // The low seven bits are the argument count and bit 7 is masked off, so 0x83 means three
    // arguments.
    m_nCount = static_cast<int32_t>(overload.nArgumentCount & 0x7F);
    m_pSignature = overload.pSignature;
  }
  // Positions count from 0, with the tree at 0. The readers below ask this first, so a slot beyond
  // the form's declared arguments is not touched and the caller gets the absent value instead.
  bool Has(int32_t i) const { return i < m_nCount; }
  // Word 0 of the signature belongs to no argument, so argument i is described by word i + 1. An
  // absent argument has kind 0, which equals neither kind constant.
  uint32_t Kind(int32_t i) const { return Has(i) ? m_pSignature[1 + i] & 0xFF : 0; }
  bool IsInteger(int32_t i) const { return Kind(i) == kArgInteger; }
  CElement* Element(int32_t i) const { return Has(i) ? list_args::Element(m_arguments, i) : nullptr; }
  int32_t Int(int32_t i, int32_t absent) const { return Has(i) ? list_args::Int(m_arguments, i) : absent; }
  // A text argument; null when the form does not carry it.
  const char16_t* Text(int32_t i) const {
    // A slot holds the address of the value, here the address of a text pointer, so one
    // dereference gives the text. It can be null even when the form carries the argument; Str
    // turns both cases into an empty text.
    return Has(i) ? *static_cast<const char16_t* const*>(m_arguments[i]) : nullptr;
  }
  const CHostImageValue* Image(int32_t i) const {
    return Has(i) ? *static_cast<const CHostImageValue* const*>(m_arguments[i]) : nullptr;
  }
  void* Pointer(int32_t i) const { return Has(i) ? *static_cast<void* const*>(m_arguments[i]) : nullptr; }

 private:
  // Borrowed from the caller of Run. The object must not outlive that call.
  void* const* m_arguments;
  const uint32_t* m_pSignature = nullptr;
  int32_t m_nCount = 0;
};

// Building a std::u16string from a null pointer is undefined, so null becomes the empty text here.
std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The control as a tree view; another kind records 310101 with its name.
CTreeControl* TreeOf(const CLanguageCall& call, CElement* element) {
  // Both the type code and the class must agree. An element with the right code that is not a
  // CTreeControl falls through to the same error as another kind.
  if (element && element->GetTypeCode() == kTypeTreeView) {
    if (auto* tree = dynamic_cast<CTreeControl*>(element)) return tree;
  }
  // A missing element or one without a name is reported with an empty name, so the error message
  // gets a non-null text.
  const char16_t* name = element && element->GetName() ? element->GetName() : u"";
  call.SetError(errors::kErrNotATreeView, name);
  return nullptr;
}

// Run calls this after a function has reported success. The queries return from Run earlier and so
// do not mark the tree as modified.
void Changed(CTreeControl& tree) { (void)MarkPropertyModified(&tree, -1); }

// An image argument: a number (0 none, 7 the default image, anything else 310102) or
// the host's image value (a multilingual value 310103, a text with ESC 310104). An
// absent argument is `absent`: the default image, or null (unchanged).
bool ReadImage(const CLanguageCall& call, const CTreeArgs& args, int32_t i, bool absentIsDefault,
               std::u16string& out, bool& given) {
  // `given` tells the caller whether `out` is to be applied. It ends false just for an absent
  // argument with absentIsDefault off, so Modify can tell "leave the image" from the number 0,
  // which gives an empty image text.
  given = true;
  if (!args.Has(i)) {
    given = absentIsDefault;
    if (absentIsDefault) out = kTreeDefaultImage;
    return true;
  }
  if (args.Kind(i) == kArgImageValue) {
    const CHostImageValue* image = args.Image(i);
    if (image && image->pszOtherLanguage) {
      call.SetError(errors::kErrMultilingualImageName);
      return false;
    }
    // A null image value or a null text inside it ends as the empty text, the same result as the
    // number 0.
    out = image ? Str(image->pszText) : std::u16string();
    if (out.find(u'\x1b') != std::u16string::npos) {
      call.SetError(errors::kErrBadImageNameChar);
      return false;
    }
    return true;
  }
  const int32_t number = args.Int(i, kImageDefault);
  if (number == kImageNone) {
    out.clear();
  } else if (number == kImageDefault) {
    out = kTreeDefaultImage;
  } else {
    call.SetError(errors::kErrBadImageValue);
    return false;
  }
  return true;
}

// A path argument given as a text or as an integer (0: none; other numbers 310106).
bool ReadPath(const CLanguageCall& call, const CTreeArgs& args, int32_t i, std::u16string& out, bool& given,
              int32_t error = errors::kErrPathMustBeText) {
  // The return value says whether the argument was acceptable, `given` whether a text came. Absent
  // and 0 both return true with `given` false and an empty path; a text sets `given` even when it
  // is empty.
  given = false;
  out.clear();
  if (!args.Has(i)) return true;
  if (args.IsInteger(i)) {
    if (args.Int(i, 0) != 0) {
      call.SetError(error);
      return false;
    }
    return true;
  }
  given = true;
  out = Str(args.Text(i));
  return true;
}

// `held` owns the copy that `data` points into, so it must live until HandBack has run. A null
// text and an empty one are both handed back as a null pointer.
void HandBackText(const CLanguageCall& call, const std::u16string* text, uint32_t resultWord) {
  CRefString held;
  if (text) held.AssignText(text->c_str());
  const char16_t* data = held.IsEmpty() ? nullptr : held.GetText();
  call.HandBack(&data, resultWord);
}

// 141: (tree, path, image, image [, hidden value [, flags [, tooltip]]]).
bool Add(const CLanguageCall& call, const CTreeArgs& args, CTreeControl& tree) {
  // Both images are read before the node is added, so a refused image returns false with the tree
  // untouched. The optional texts and flags of shorter forms arrive as empty texts and 0.
  std::u16string collapsed, expanded;
  bool given = false;
  if (!ReadImage(call, args, 2, true, collapsed, given) || !ReadImage(call, args, 3, true, expanded, given)) return false;
  const int32_t added = tree.Nodes().AddNodeByPath(Str(args.Text(1)), collapsed, expanded, Str(args.Text(4)),
                                                   args.Int(5, 0), Str(args.Text(6)));
  return added != 0;
}

// 149: (tree, reference path, text, image, image [, hidden value [, where [, tooltip]]]).
bool Insert(const CLanguageCall& call, const CTreeArgs& args, CTreeControl& tree) {
  std::u16string collapsed, expanded;
  bool given = false;
  if (!ReadImage(call, args, 3, true, collapsed, given) || !ReadImage(call, args, 4, true, expanded, given)) return false;
  // The new node is placed relative to an existing one, so an unknown reference path ends the call
  // with false and no error set here.
  CTreeViewNode* reference = tree.Nodes().FindNodeByPath(Str(args.Text(1)));
  if (!reference) return false;
  const std::u16string text = Str(args.Text(2));
  const std::u16string hidden = Str(args.Text(5));
  const std::u16string tooltip = Str(args.Text(7));
  // The texts are named locals so that they stay alive through InsertSibling.
  const CTreeNodeTexts texts{text, hidden, collapsed, expanded, tooltip};
  if (!tree.Nodes().InsertSibling(*reference, texts, args.Int(6, 0))) return false;
  // The node count is raised separately, and after the insertion has succeeded, so a failed
  // insertion leaves it as it was.
  tree.Nodes().AddToCount(1);
  return true;
}

// 151: (tree, path, new text or 0, image, image [, hidden value [, tooltip]]).
bool Modify(const CLanguageCall& call, const CTreeArgs& args, CTreeControl& tree) {
  // The parts to change go to ModifyNode as pointers, null for a part to leave alone. With new
  // text 0 and images 0 and 7, the text pointer is null, the collapsed image is an empty text and
  // the expanded one is kTreeDefaultImage.
  std::u16string text, collapsed, expanded;
  bool hasText = false, hasCollapsed = false, hasExpanded = false;
  if (!ReadPath(call, args, 2, text, hasText, errors::kErrNewTextNotText)) return false;
  if (!ReadImage(call, args, 3, false, collapsed, hasCollapsed) ||
      !ReadImage(call, args, 4, false, expanded, hasExpanded)) {
    return false;
  }
  const std::u16string hidden = Str(args.Text(5));
  const std::u16string tooltip = Str(args.Text(6));
  // For the hidden value and the tooltip a null text counts as absent too, while an empty text is
  // passed on as a value.
  return tree.Nodes().ModifyNode(Str(args.Text(1)), hasText ? &text : nullptr, hasCollapsed ? &collapsed : nullptr,
                                 hasExpanded ? &expanded : nullptr, args.Has(5) && args.Text(5) ? &hidden : nullptr,
                                 args.Has(6) && args.Text(6) ? &tooltip : nullptr) != 0;
}

// 142 and 143: (tree, source path, destination path or 0 [, flags]).
bool CopyOrMove(const CLanguageCall& call, const CTreeArgs& args, CTreeControl& tree, bool move) {
  std::u16string destination;
  bool given = false;
  if (!ReadPath(call, args, 2, destination, given)) return false;
  const std::u16string source = Str(args.Text(1));
  const char16_t* sourceText = args.Text(1);
  // A null source text stays a null pointer, so the node functions can tell it from an empty path.
  // The destination does the same through `given`.
  const std::u16string* sourcePath = sourceText ? &source : nullptr;
  if (move) return tree.Nodes().MoveNode(sourcePath, given ? &destination : nullptr, args.Int(3, 0)) != 0;
  return tree.Nodes().CopyNode(sourcePath, given ? &destination : nullptr, args.Int(3, 0), call.Error()) != 0;
}

// 144 and 146: the node at a path expanded with its ancestors, or collapsed alone.
bool ExpandOrCollapseOne(const CTreeArgs& args, CTreeControl& tree, bool expand) {
  const std::u16string path = Str(args.Text(1));
  // An empty path returns false before any lookup.
  if (path.empty()) return false;
  CTreeViewNode* node = tree.Nodes().FindNodeByPath(path);
  if (!node) return false;
  if (expand) {
    // An open node shows only when its ancestors are open too, so the loop climbs from the node
    // itself until Parent() gives null.
    for (CTreeViewNode* n = node; n; n = n->Parent()) n->SetExpanded(true);
  } else {
    // Collapsing the root leaves it expanded: IsRoot() is true there and is passed as the new
    // state. Any other node gets false.
    node->SetExpanded(node->IsRoot());
  }
  return true;
}

// 145 and 147: (tree [, path]): the node's subtree expanded (with its ancestors) or collapsed.
bool ExpandOrCollapseAll(const CTreeArgs& args, CTreeControl& tree, bool expand) {
  // In the form without a path Str gives the empty text, and GetNode decides which node that
  // stands for.
  CTreeViewNode* node = tree.Nodes().GetNode(Str(args.Text(1)));
  if (!node) return false;
  if (expand) {
    node->ExpandSubtree();
    // The climb starts at the parent because ExpandSubtree was already called on the node.
    for (CTreeViewNode* n = node->Parent(); n; n = n->Parent()) n->SetExpanded(true);
  } else {
    tree.Nodes().CollapseAll(*node);
  }
  return true;
}

// 175: the search code chooses the switches of the search.
bool SearchSwitches(int32_t code, bool& direct, bool& withChildren, bool& leaves) {
  // Looks the code up in a fixed table: 24 gives direct and children without leaves, and 11 and 38
  // give the same three switches. An unknown code returns false and leaves the outputs unchanged.
  struct CRow {
    int32_t nCode;
    bool bDirect, bWithChildren, bLeaves;
  };
  static constexpr CRow kRows[] = {{11, true, true, true},  {38, true, true, true},   {25, true, false, true},
                                   {13, false, true, false}, {24, true, true, false}, {27, false, true, true},
                                   {14, false, false, true}};
  for (const CRow& row : kRows) {
    if (row.nCode == code) {
      direct = row.bDirect;
      withChildren = row.bWithChildren;
      leaves = row.bLeaves;
      return true;
    }
  }
  return false;
}

}  // namespace

// Dispatches on the function number. Cases that break share the ending that marks the tree and
// hands back `done`; cases that return have already handed back their own kind of result. The
// return value is 0 either way.
int32_t Run(uint32_t function, uint32_t form, const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  const CTreeArgs args(function, form, arguments);
  CTreeControl* tree = TreeOf(call, args.Element(0));
  if (!tree) {
    // The caller still needs a result of the declared kind, so a neutral one is handed back
    // besides the error TreeOf recorded.
    call.HandBackNeutral(resultWord);
    return 0;
  }
  CTreeNodes& nodes = tree->Nodes();
  bool done = false;
  switch (function) {
    case 141: done = Add(call, args, *tree); break;
    case 142: done = CopyOrMove(call, args, *tree, false); break;
    case 143: done = CopyOrMove(call, args, *tree, true); break;
    case 144: done = ExpandOrCollapseOne(args, *tree, true); break;
    case 145: done = ExpandOrCollapseAll(args, *tree, true); break;
    case 146: done = ExpandOrCollapseOne(args, *tree, false); break;
    case 147: done = ExpandOrCollapseAll(args, *tree, false); break;
    case 148: HandBackInteger(call, nodes.GetNodeState(Str(args.Text(1)))); return 0;
    case 149: done = Insert(call, args, *tree); break;
    case 150: {
      std::u16string path;
      bool given = false;
      int32_t count = 0;
      if (ReadPath(call, args, 1, path, given)) {
        CValue user;
        (void)user.SetInt(args.Int(3, 0));
        // A refused path skips this and the count stays 0. A path given as 0 arrives here as an
        // empty text, and an absent procedure as null.
        count = tree->ExportSubtree(path, args.Pointer(2), user, call.Error(), args.Int(4, 0) != 0);
      }
      HandBackInteger(call, count);
      return 0;
    }
    case 151: done = Modify(call, args, *tree); break;
    case 152: {
      std::u16string path;
      bool given = false;
      // -1 stands for a refused path or an unknown node, which keeps them apart from a node with
      // no descendants.
      int32_t count = -1;
      if (ReadPath(call, args, 1, path, given)) {
        if (const CTreeViewNode* node = nodes.GetNode(path)) count = node->CountDescendants(args.Int(2, 0) == 0);
      }
      HandBackInteger(call, count);
      return 0;
    }
    case 153: {
      std::u16string path;
      bool given = false;
      const std::u16string* text = nullptr;
      if (ReadPath(call, args, 1, path, given)) {
        // The text pointer stays null when the path is refused or no node is found. HandBackText
        // copies the text, so nothing here has to free it.
        if (CTreeViewNode* node = nodes.GetNode(path)) text = nodes.NextChild(*node, args.Int(2, 0), call.Error());
      }
      HandBackText(call, text, resultWord);
      return 0;
    }
    case 154: {
      const CTreeViewNode* node = nodes.FindNodeByPath(Str(args.Text(1)));
      HandBackText(call, node ? &node->Text() : nullptr, resultWord);
      return 0;
    }
    case 155:
    // Both numbers do the same work, and success means that DeleteNode reported more than zero.
    case 156: {
      CTreeViewNode* node = nodes.FindNodeByPath(Str(args.Text(1)));
      done = node && nodes.DeleteNode(*node) > 0;
      break;
    }
    // Counts as done without looking at what was there, so an empty tree is marked as modified
    // too.
    case 157: nodes.DeleteAll(); done = true; break;
    case 158: {
      const CTreeViewNode* node = nodes.GetNode(Str(args.Text(1)));
      // 13 means the node has children, 14 that it has none, and -1 that no node was found.
      HandBackInteger(call, !node ? -1 : node->HasChildren() ? 13 : 14);
      return 0;
    }
    case 159: {
      std::u16string path;
      bool given = false;
      if (ReadPath(call, args, 1, path, given)) {
        if (CTreeViewNode* node = nodes.GetNode(path)) {
          // Reaching the node is enough for success; a node without children also reports true.
          node->SortChildren(args.Int(2, kSortAscending) != kSortAscending);
          done = true;
        }
      }
      break;
    }
    case 160: {
      const std::u16string text = platform::Utf8ToUtf16(tree->GetSelectedPath(args.Int(1, 0) != 0));
      HandBackText(call, &text, resultWord);
      return 0;
    }
    case 161: done = nodes.SelectNode(Str(args.Text(1))) != 0; break;
    case 175: {
      bool direct = false, withChildren = false, leaves = false;
      std::u16string found;
      bool hit = false;
      // The code is checked before the search starts. An unknown one records an error and hands
      // back an empty result through `hit`, which stays false.
      if (!SearchSwitches(args.Int(3, kDefaultSearchCode), direct, withChildren, leaves)) {
        call.SetError(errors::kErrUnknownSearchMode);
      } else {
        hit = nodes.FindByHiddenValue(Str(args.Text(1)), Str(args.Text(2)), direct, withChildren, leaves, found,
                                      call.Error());
      }
      HandBackText(call, hit ? &found : nullptr, resultWord);
      return 0;
    }
    default: break;
  }
  // A failed call must not mark the property as modified, so this waits for `done`.
  if (done) Changed(*tree);
  HandBackBoolean(call, done);
  return 0;
}

}  // namespace tree_view_functions
}  // namespace qz
