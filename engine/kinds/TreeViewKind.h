#pragma once
// The tree view as the engine meets it: its page's options in the rendering, and the
// three lists and nodes of its AJAX part. Elements of the registry's row 25 are of
// this class.
#include <string>

#include "controls/rich/treeview/TreeControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CTreeViewKind final : public CTreeControl, public ITrackedKind, public IAjaxTreeViewKind {
 public:
  explicit CTreeViewKind(CElement* owner) : CTreeControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  void GetTreeParts(std::string& selected, std::string& expanded, std::string& script, std::string& nodes) override;

 protected:
  // The target names a frame element (camera or inline frame) of a page: the page's
  // name, "_" and the element's alias.
  void FillRenderContext(CTreeRenderContext& context) override;
  // Page option 5.
  bool HasAjaxClickOption() override;
};

}  // namespace qz
