/*
 * Implements the tree view control over a tree of text nodes: it finds nodes, reads and changes
 * them for their node elements, renders them to HTML and saves the control's target and options.
 * Node elements keep a handle made from a node's identifier, and each call looks the node up
 * again, so a handle whose node has gone finds nothing. Changes made through those elements are
 * reported by MarkChanged. Rendering first fills a context from the page and the control, then has
 * the nodes written, then wraps them into the whole control. The saved block holds no nodes.
 */
#include "controls/rich/treeview/TreeControl.h"

#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/HostCalls.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/lists/TreePath.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/treeview/TreeFacade.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr uint32_t kLinkTextColour = 0xFF0000;
constexpr uint32_t kLinkBackColour = 0xFFFFFF;
constexpr int32_t kHostFlagServerClick = 16;
constexpr int32_t kStateProperty = 12;
// Both bits are tested but only the upper one may be set: flags 0x20000 ask for a whole change,
// 0x30000 and 0x10000 do not.
constexpr int32_t kApplyWholeMask = 0x30000;
constexpr int32_t kApplyWhole = 0x20000;
// The colour that stands for the control's default.
constexpr uint32_t kDefaultControlColour = static_cast<uint32_t>(-3);

// A value's text (empty when it has none).
std::u16string TextOfValue(const CValue& value) {
  CRefString text;
  // A failed conversion and a missing text buffer both end as an empty string, so callers cannot
  // tell them from a value that is really empty.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return text.GetText();
}

}  // namespace

CTreeControl::CTreeControl(CElement* owner) : CStaticControl(owner) {}

CTreeControl::~CTreeControl() = default;

CElementFacade* CTreeControl::CreateFacade() {
  auto* facade = new CTreeFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CTreeControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // Static because the caller receives a pointer into the rows; the stride is in bytes, 6 for
  // three 16-bit words.
  static const uint16_t kRows[4][3] = {{12, 0xFFFF, 2}, {30, 0xFFFF, 0}, {16, 0xFFFF, 3}, {181, 16, 0}};
  count = 4;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

uint32_t CTreeControl::GetMemoryFootprint(int32_t unused) {
  // Summed in 64 bits and capped at the end, so a huge tree answers UINT32_MAX instead of wrapping
  // to a small number. The target is narrow text and counts one byte per character; the node texts
  // are UTF-16 and count two.
  uint64_t size = CStaticControl::GetMemoryFootprint(unused) + m_sTarget.capacity();
  struct CWalk {
    static uint64_t Of(const CTreeViewNode& node) {
      uint64_t n = sizeof(CTreeViewNode) + node.Children().capacity() * sizeof(void*) + sizeof(void*) * 2 +
                   (node.HasColours() ? 2 * sizeof(uint32_t) : 0) +
                   2 * (node.Text().capacity() + node.m_sHidden.capacity() + node.m_sCollapsedImage.capacity() +
                        node.m_sExpandedImage.capacity() + node.m_sTooltip.capacity() + node.m_sLink.capacity());
      for (const CTreeViewNode* child : node.Children()) n += Of(*child);
      return n;
    }
  };
  for (const CTreeViewNode* child : m_oNodes.Root().Children()) size += CWalk::Of(*child);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

int32_t CTreeControl::AfterCreate() {
  // The base runs first so that the link colours set below are not overwritten by it. Entries 1
  // and 2 are the ones SetNodeColour reads back as the control's text and background colours.
  const int32_t made = CStaticControl::AfterCreate();
  if (auto* record = dynamic_cast<CTreeStyleRecord*>(GetStyleRecord())) {
    record->SetColour(1, kLinkTextColour);
    record->SetColour(2, kLinkBackColour);
  }
  return made;
}

namespace {

// The visible node at a 0-based display position (nodes below a collapsed node are
// skipped); null beyond the last.
CTreeViewNode* VisibleNodeAt(CTreeViewNode& parent, int64_t& position) {
  // The position is shared by reference through the recursion, so each visited node uses up one
  // step whatever its depth. With A expanded over A1 and A2, then B, position 2 passes A and A1
  // and answers A2; with A collapsed, position 1 is B.
  for (CTreeViewNode* child : parent.Children()) {
    if (position == 0) return child;
    --position;
    if (child->IsExpanded()) {
      if (CTreeViewNode* found = VisibleNodeAt(*child, position)) return found;
    }
  }
  return nullptr;
}

}  // namespace

CElementFacade* CTreeControl::GetItemByKey(const CValue& key, CXError* error) {
  CTreeViewNode* node = nullptr;
  // Taken for numeric keys too, because the error message quotes the key as text.
  const std::u16string text = TextOfValue(key);
  if (IsNumberCode(key.GetTypeCode())) {
    // The fraction is dropped before the 1-based key becomes a 0-based position: 2.9 gives 1. Keys
    // 0 and 0.5 give -1 and find nothing.
    int64_t position = static_cast<int64_t>(key.GetDouble()) - 1;
    if (position >= 0) node = VisibleNodeAt(m_oNodes.Root(), position);
  } else {
    node = m_oNodes.FindNodeByPath(text);
  }
  if (!node) {
    if (error) error->SetError(errors::kErrTreePathNotFound, text.c_str());
    return nullptr;
  }
  CElementRef element(new CTreeNodeElement(this, HandleOf(*node)));
  return element->GetFacade();
}

// ---- Node elements ---------------------------------------------------------------------

const void* CTreeControl::HandleOf(const CTreeViewNode& node) {
  // One is added so that identifier 0 does not become a null handle, which stands for no node.
  // NodeOf takes it off again, and code that builds a handle from a bare identifier must add it
  // too.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(node.Id() + 1));
}

// Searches the tree with its own stack, so deep nesting does not use up the call stack. The root
// is not pushed, so its handle finds nothing. Each lookup may visit the whole tree, which matters
// when calling it in a loop.
CTreeViewNode* CTreeControl::NodeOf(const void* handle) {
  // For a null handle the subtraction wraps, which is defined for unsigned values, and the result
  // is dropped by the next test.
  const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)) - 1;
  if (!handle) return nullptr;
  std::vector<CTreeViewNode*> stack(m_oNodes.Root().Children().begin(), m_oNodes.Root().Children().end());
  while (!stack.empty()) {
    CTreeViewNode* node = stack.back();
    stack.pop_back();
    if (node->Id() == id) return node;
    stack.insert(stack.end(), node->Children().begin(), node->Children().end());
  }
  return nullptr;
}

void CTreeControl::GetNodeColour(const void* node, int32_t property, uint32_t& colour) {
  const CTreeViewNode* found = NodeOf(node);
  colour = found ? found->GetColour(property == kPropBackColour ? 1 : 0) : kTreeColourUnset;
}

void CTreeControl::SetNodeColour(const void* node, int32_t property, uint32_t colour) {
  CTreeViewNode* found = NodeOf(node);
  if (!found) return;
  const int32_t which = property == kPropBackColour ? 1 : 0;
  if (colour == kDefaultControlColour) {
    // The control's link colour, and no pair made for it.
    if (!found->HasColours()) return;
    // A node that already has its own pair gets a copy of the control's present colour: entry 1
    // for text, entry 2 for background. It does not follow later changes of the control's colour,
    // unlike a node without a pair.
    auto* record = dynamic_cast<CTreeStyleRecord*>(GetStyleRecord());
    colour = record ? record->GetColour(which + 1) : kTreeColourUnset;
  }
  found->SetColour(which, colour);
  MarkChanged();
}

const char16_t* CTreeControl::GetNodeText(const void* node) {
  const CTreeViewNode* found = NodeOf(node);
  // The pointer leads into the node's own string, so it is valid only until that text changes or
  // the node is deleted.
  return found ? found->Text().c_str() : nullptr;
}

const void* CTreeControl::GetNodeParent(const void* node) {
  const CTreeViewNode* found = NodeOf(node);
  // A top node answers null, so the internal root is not exposed as a parent.
  return found && found->Parent() && !found->Parent()->IsRoot() ? HandleOf(*found->Parent()) : nullptr;
}

const char16_t* CTreeControl::GetNodeLink(const void* node) {
  const CTreeViewNode* found = NodeOf(node);
  return found ? found->m_sLink.c_str() : nullptr;
}

void CTreeControl::SetNodeLink(const void* node, const char16_t* link) {
  if (CTreeViewNode* found = NodeOf(node)) {
    found->m_sLink = link ? link : u"";
    MarkChanged();
  }
}

void CTreeControl::MarkChanged() { (void)BrowserServicesOf(*this).MarkPropertyRefModified(*this, -1, -1, -1, -1); }

int32_t CTreeControl::ApplyPendingValue(int32_t flags) {
  if ((flags & kApplyWholeMask) != kApplyWhole) return 0;
  MarkChanged();
  return 1;
}

// ---- Properties ------------------------------------------------------------------------

void CTreeControl::SetProperty1(const CValue& value) {
  // The option is tested here to spare the conversion; ApplyExpandedList tests it again for its
  // direct callers.
  if (!KeepsExpansion() || !IsTextCode(value.GetTypeCode())) return;
  std::string narrow;
  for (char16_t c : TextOfValue(value)) {
    // Preset for characters without a code page 1252 byte: each UTF-16 unit yields one byte, so
    // the list keeps its length.
    uint8_t byte = '?';
    (void)UnicodeToCp1252Char(c, &byte);
    narrow += static_cast<char>(byte);
  }
  ApplyExpandedList(narrow);
}
void CTreeControl::GetProperty1(CValue& result) { (void)result.SetInt(1); }
void CTreeControl::GetProperty14(CValue& result) { (void)result.SetInt(m_oNodes.Count()); }
void CTreeControl::GetProperty16(CValue& result) { (void)result.SetInt(1); }
void CTreeControl::SetProperty20(const CValue& /*value*/) { throw CXPropNomImplemente(); }
void CTreeControl::GetProperty20(CValue& /*result*/) { throw CXPropNomImplemente(); }
// The HTML is handed out as text: the answer's writer encodes it once, in the answer's
// charset.
void CTreeControl::GetProperty21(CValue& result) { SetUtf8Text(result, BuildHtml()); }

// ---- Expansion, selection and HTML -----------------------------------------------------

void CTreeControl::ApplyExpandedList(std::string_view list) {
  if (KeepsExpansion()) m_oNodes.ApplyExpandedList(list);
}

std::string CTreeControl::GetSelectedPath(bool withHiddenValues) const {
  const std::string& stored = m_oNodes.SelectedPath();
  if (withHiddenValues) return stored;
  // The stored path is UTF-8 while the removal works on UTF-16, hence the conversion there and
  // back.
  return platform::Utf16ToUtf8(RemoveHiddenValues(platform::Utf8ToUtf16(stored)));
}

int32_t CTreeControl::ExportSubtree(std::u16string_view path, void* procedure, const CValue& user, CXError* error,
                                    bool withHiddenValues) {
  CTreeViewNode* start = m_oNodes.GetNode(path);
  // The start node itself is not handed over, only the nodes below it.
  if (!start || !GetHostObject()) return 0;
  int32_t count = 0;
  bool going = true;
  CValue values[5];
  // The control's name and the user value stay the same for the whole walk; entries 1 to 3 are
  // filled again for each node.
  RequireRefOk(values[0].SetText(GetName() ? GetName() : u""));
  values[4] = user;
  struct CWalk {
    CTreeControl& tree;
    void* procedure;
    CXError* error;
    bool hidden;
    int32_t& count;
    bool& going;
    CValue* values;
    void Children(const CTreeViewNode& start, int32_t level) {
      // Taken once before any call, so the siblings of this level are all given the same parent
      // path, even if the procedure changes the parent meanwhile.
      std::u16string parentPath = start.GetPath(hidden);
      if (!parentPath.empty()) parentPath += kPathSeparator;
      // The children as they are now: the procedure may change the tree. After a
      // deletion the parent and each child are found again by their identifiers.
      const uint64_t parentId = start.Id();
      const bool root = start.IsRoot();
      // Nodes added to this level during the walk are not in the list and are not handed over.
      std::vector<uint64_t> ids;
      for (const CTreeViewNode* child : start.Children()) ids.push_back(child->Id());
      uint64_t generation = tree.Nodes().Generation();
      const CTreeViewNode* parent = &start;
      for (size_t i = 0; i < ids.size() && going; ++i) {
        if (generation != tree.Nodes().Generation()) {
          generation = tree.Nodes().Generation();
          // The root needs its own case because NodeOf does not find it. If the parent has gone,
          // only this level ends and the outer levels go on.
          parent = root ? &tree.Nodes().Root() : tree.NodeOf(reinterpret_cast<const void*>(uintptr_t(parentId + 1)));
          if (!parent) return;
        }
        const CTreeViewNode* node = nullptr;
        const std::vector<CTreeViewNode*>& children = parent->Children();
        // The same index is tried first, which is enough while nothing has moved. If children 5,
        // 6, 7 lose 5 during its call, index 1 now holds 7, so the scan below finds 6 at index 0.
        // A child that has gone is skipped.
        if (i < children.size() && children[i]->Id() == ids[i]) node = children[i];
        for (size_t j = 0; !node && j < children.size(); ++j) {
          if (children[j]->Id() == ids[i]) node = children[j];
        }
        if (!node) continue;
        // Counted before the call, so the node at which the procedure answers false is included in
        // the result.
        ++count;
        std::u16string text = node->Text();
        if (hidden && !node->m_sHidden.empty()) text += kHiddenMarker + node->m_sHidden + kHiddenMarker;
        // Set again for each child, because walking the previous child's subtree left that child's
        // path in the shared values.
        RequireRefOk(values[1].SetText(parentPath.c_str()));
        RequireRefOk(values[2].SetText(text.c_str()));
        (void)values[3].SetInt(level);
        const uint64_t before = tree.Nodes().Generation();
        // The flag is shared by reference, so a false answer stops the outer levels as well.
        going = CallProcedureWithValues(tree, procedure, values, 5, error) != 0;
        if (!going) return;
        if (before != tree.Nodes().Generation()) {
          // The procedure may have deleted the node it was just given, so the old pointer must not
          // be used for the descent until the node is found again.
          node = tree.NodeOf(reinterpret_cast<const void*>(uintptr_t(ids[i] + 1)));
          if (!node) continue;
        }
        Children(*node, level + 1);
      }
    }
  };
  CWalk walk{*this, procedure, error, withHiddenValues, count, going, values};
  // Levels are relative to the start node: its direct children are level 1 wherever it stands in
  // the tree.
  walk.Children(*start, 1);
  return count;
}

bool CTreeControl::HasServerClick(bool& ajax) {
  // Cleared first so that the caller gets a definite value on the early return too.
  ajax = false;
  if (!QueryHostFlag(kHostFlagServerClick, 0)) return false;
  ajax = HasAjaxClickOption() || QueryHostFlag16(0) != 0;
  return true;
}

void CTreeControl::FillRenderContext(CTreeRenderContext& context) {
  context.sAlias = GetAlias() ? GetAlias() : "";
  if (IPageSite* page = GetPage()) {
    CRefString folder;
    BrowserServicesOf(page).GetWebFolderUrl(*page, folder);
    if (folder.GetText()) context.sWebFolderUrl = folder.GetText();
  }
  context.sWebFolderName = context.sWebFolderUrl;
  context.SetImages();
  context.bServerClick = HasServerClick(context.bAjaxClick);
  // The browser code of event 30, whose code is 0.
  if (GetPageVersion() <= kLastPlainProcedureGeneration) {
    // For alias TREE1 the older page generations get "_TREE1_CLI", the later ones
    // "clQZUtil.pfGetTraitement('TREE1',0)".
    context.sBrowserClickCode = "_" + context.sAlias + "_CLI";
  } else {
    context.sBrowserClickCode = "clQZUtil.pfGetTraitement('" + context.sAlias + "',0)";
  }
  // SetTarget and a loaded block can leave the target empty; the links then open in the same
  // frame.
  context.sTarget = m_sTarget.empty() ? "_self" : m_sTarget;
  context.sStyleClass = context.sAlias;
  context.sAlignment = " align=\"center\"";
  CValue state;
  GetPropertyByNumber(kStateProperty, state);
  context.nState = static_cast<int32_t>(state.GetDouble());
  context.bAjaxAnswer = BrowserServicesOf(*this).IsAjaxRequest();
  context.bReserveImageCell = ReservesImageCell();
  context.SetClickHref();
}

void CTreeControl::WriteNodesHtml(std::string& html, std::string& expanded, std::string& script) {
  CTreeRenderContext context;
  FillRenderContext(context);
  // The size of the previous HTML goes in and is replaced afterwards; BuildHtml shares the same
  // field, so either call updates it for the other.
  WriteTreeNodesHtml(m_oNodes, context, html, expanded, script, m_nLastHtmlSize);
  m_nLastHtmlSize = html.size();
}

std::string CTreeControl::BuildHtml() {
  CTreeRenderContext context;
  FillRenderContext(context);
  std::string html;
  std::string expanded;
  std::string script;
  WriteTreeNodesHtml(m_oNodes, context, html, expanded, script, m_nLastHtmlSize);
  m_nLastHtmlSize = html.size();
  // Both forms of the selected path are passed on, first with the hidden values and then without.
  return BuildTreeHtml(context, GetSelectedPath(true), GetSelectedPath(false), html, expanded, script);
}

// ---- Saved state -----------------------------------------------------------------------

void CTreeControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::SaveState(stream, options);
  // The base level is written in any case; this level's block follows only when the options name
  // this type or none. LoadState makes the same test, so both need the same options.
  if (!OwnsLevel(options, kTypeTreeView)) return;
  CRichBlockWriter block(stream, kTreeVersion);
  // Target first, then the option word: LoadTreeLevel reads them in this order.
  stream.WriteText(m_sTarget.c_str());
  stream.WriteDword(static_cast<int32_t>(m_nOptions));
  block.End();
}

void CTreeControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CStaticControl::LoadState(stream, options);
  if (OwnsLevel(options, kTypeTreeView)) LoadTreeLevel(stream, options);
}

void CTreeControl::LoadTreeLevel(CSerialStream& stream, const CSerialOptions& options) {
  CRichBlockReader block(stream, kTreeOldestVersion, kTreeNewestVersion);
  CRefBuffer target;
  if (!stream.ReadNarrowText(target)) ThrowModuleError(errors::kErrStreamOverrun);
  std::string text(target.GetText(), static_cast<size_t>(target.GetLength()));
  // Starts from the current options so that the older form, which carries only two flags, keeps
  // the other bits.
  uint32_t optionWord = m_nOptions;
  if (!options.Has(CSerialOptions::kLoadLegacy)) {
    optionWord = static_cast<uint32_t>(stream.ReadDwordValue());
  } else {
    if (block.Version() < 3) {
      std::u16string wide;
      // Each byte is widened on its own before the UTF-8 conversion: byte 0xE9 becomes U+00E9 and
      // then the two bytes C3 A9.
      for (char c : text) wide += Cp1252ToUnicode(static_cast<uint8_t>(c));
      text = platform::Utf16ToUtf8(wide);
    }
    // Only the lowest bit of each word counts, and a word is read only if the version has it, or
    // the stream would be out of step. Version 1 with a keep word of 1 gives option bits 0x3,
    // since the image cell is on by default; version 0 gives 0x2.
    const bool keep = block.Version() >= 1 ? (stream.ReadDwordValue() & 1) != 0 : false;
    const bool reserve = block.Version() >= 2 ? (stream.ReadDwordValue() & 1) != 0 : true;
    optionWord = (optionWord & ~(kTreeKeepExpansion | kTreeReserveImageCell)) | (keep ? kTreeKeepExpansion : 0u) |
                 (reserve ? kTreeReserveImageCell : 0u);
  }
  block.End();
  // The members change only after the block has been read and closed, so an error thrown before
  // this leaves the target and options as they were.
  m_sTarget = std::move(text);
  m_nOptions = optionWord;
}

// Uses the same property list as the accessor declarations in the class, so a new property is
// added to that list and its accessors are defined above.
QZ_KIND_PROPERTY_TABLE(TreeView, QZ_TREE_PROPERTIES)

}  // namespace qz
