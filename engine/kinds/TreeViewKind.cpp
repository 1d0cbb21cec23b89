/*
 * Connects the tree control to its page: rendering asks the page for an option and resolves the
 * target frame to a name, and the AJAX answer gets the selection, the expanded nodes and the node
 * markup as separate texts.
 */
#include "engine/kinds/TreeViewKind.h"

#include <cstdlib>

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/kinds/KindCreator.h"
#include "engine/page/Page.h"
#include "foundation/text/Base64.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kPageOptionAjaxClicks = 5;
constexpr int32_t kFindAnywhere = 15;

CPage* PageOfElement(CElement& element) {
  IPageSite* site = element.GetPage();
  return site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr;
}

}  // namespace

bool CTreeViewKind::HasAjaxClickOption() {
  CPage* page = PageOfElement(*this);
  return page && page->HasOption(kPageOptionAjaxClicks);
}

// The base fills the context first, so each early return leaves the target as the base set it. A
// frame with alias "M2" on page "Home" gives "Home_M2".
void CTreeViewKind::FillRenderContext(CTreeRenderContext& context) {
  CTreeControl::FillRenderContext(context);
  if (GetTarget().empty()) return;
  const std::u16string name = platform::Utf8ToUtf16(GetTarget());
  CElement* frame = FindElement(name.c_str(), nullptr, kFindAnywhere);
  if (!frame || !HasKindFlag(frame->GetTypeCode(), kKindNamedFrame)) return;
  CPage* page = PageOfElement(*frame);
  if (!page) return;
  const char16_t* pageName = page->GetName();
  context.sTarget = platform::Utf16ToUtf8(pageName ? pageName : u"") + "_" + (frame->GetAlias() ? frame->GetAlias() : "");
}

void CTreeViewKind::GetTreeParts(std::string& selected, std::string& expanded, std::string& script,
                                 std::string& nodes) {
  // The nodes come first here, unlike in GetTreeParts; all three are strings, so a swap would
  // still compile.
  WriteNodesHtml(nodes, expanded, script);
  const std::string& path = Nodes().SelectedPath();
  // The text is sized for the encoding first, then cut to the length actually written.
  selected.resize(Base64EncodedLength(path.size()));
  selected.resize(Base64EncodeTo(path.data(), path.size(), selected.data()));
}

// Row 25 of the kind catalogue.
int32_t CreateTreeView(CElement** out, CElement* parent) { return CreateKind<CTreeViewKind>(out, parent); }

}  // namespace qz
