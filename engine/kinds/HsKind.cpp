// The collapsible pane as the engine meets it: CHsControl with the change tracking's
// questions. Elements of the registry's row 34 are of this class.
#include "controls/rich/pane/HsControl.h"
#include "engine/kinds/KindCreator.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CHsKind final : public CHsControl, public ITrackedKind {
 public:
  explicit CHsKind(CElement* owner) : CHsControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

// Row 34 of the kind catalogue.
int32_t CreateHs(CElement** out, CElement* parent) { return CreateKind<CHsKind>(out, parent); }

}  // namespace qz
