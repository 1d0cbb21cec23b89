// Tree views: the whole view as its selection, expanded nodes and nodes.
#include "engine/ajax/KindAjaxParts.h"

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"

namespace qz {

namespace {

class CTreeViewAjaxParts final : public CKindAjaxParts {
 public:
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    auto* tree = dynamic_cast<IAjaxTreeViewKind*>(element);
    if (!tree) return;
    writer.Raw("<TREEVIEW><SELECT>");
    writer.Wide(tree->GetSelectedPath());
    writer.Raw("</SELECT><DEROULE>");
    writer.Wide(tree->GetExpandedNodes());
    writer.Raw("</DEROULE><DEROULETAB>");
    writer.Wide(tree->GetExpandedNodesTable());
    writer.Raw("</DEROULETAB><NOEUDS>");
    writer.Wide(tree->GetNodes());
    writer.Raw("</NOEUDS></TREEVIEW>");
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsTreeView() {
  static const CTreeViewAjaxParts parts;
  return parts;
}

}  // namespace qz
