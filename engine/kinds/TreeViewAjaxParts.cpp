// Tree views: the whole view as its selection, expanded nodes and nodes.
#include "engine/ajax/KindAjaxParts.h"

#include <string>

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
    std::string selected;
    std::string expanded;
    std::string script;
    std::string nodes;
    tree->GetTreeParts(selected, expanded, script, nodes);
    // Each text is escaped for the answer's XML by the writer.
    writer.Raw("<TREEVIEW><SELECT>");
    writer.Utf8(selected);
    writer.Raw("</SELECT><DEROULE>");
    writer.Utf8(expanded);
    writer.Raw("</DEROULE><DEROULETAB>");
    writer.Utf8(script);
    writer.Raw("</DEROULETAB><NOEUDS>");
    writer.Utf8(nodes);
    writer.Raw("</NOEUDS></TREEVIEW>");
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsTreeView() {
  static const CTreeViewAjaxParts parts;
  return parts;
}

}  // namespace qz
