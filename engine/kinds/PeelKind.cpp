// The peel as the engine meets it: CPeelControl with the change tracking's questions.
// Elements of the registry's row 79 are of this class.
#include "controls/rich/peel/PeelControl.h"
#include "engine/kinds/KindCreator.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CPeelKind final : public CPeelControl, public ITrackedKind {
 public:
  explicit CPeelKind(CElement* owner) : CPeelControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

// Row 79 of the kind catalogue.
int32_t CreatePeel(CElement** out, CElement* parent) { return CreateKind<CPeelKind>(out, parent); }

}  // namespace qz
