/*
 * Creates the elements of the composite family: each function makes one object through CreateKind,
 * puts it in out and returns the creation result. The template and the internal page serve two
 * creators apiece, and a flag set right after creation tells the variants apart, since their class
 * is the same.
 */
#include "engine/kinds/CompositeKinds.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

namespace {

// A creator whose kind is made and then marked as its variant before its creation step.
template <class Kind, class Mark>
int32_t CreateMarkedKind(CElement** out, CElement* parent, Mark mark) {
  const int32_t created = CreateKind<Kind>(out, parent);
  // The cast down relies on CreateKind<Kind> having put a Kind in out. A failed creation skips the
  // mark, and its result goes back unchanged.
  if (created && *out) mark(*static_cast<Kind*>(*out));
  return created;
}

}  // namespace

int32_t CreateComposite(CElement** out, CElement* parent) { return CreateKind<CCompositeKind>(out, parent); }
int32_t CreateTemplate(CElement** out, CElement* parent) { return CreateKind<CTemplateKind>(out, parent); }
int32_t CreateTemplateContent(CElement** out, CElement* parent) {
  return CreateMarkedKind<CTemplateKind>(out, parent, [](CTemplateKind& kind) { kind.SetUnnamed(true); });
}
int32_t CreatePopup(CElement** out, CElement* parent) { return CreateKind<CPopupKind>(out, parent); }
int32_t CreateCmp(CElement** out, CElement* parent) { return CreateKind<CCmpKind>(out, parent); }
int32_t CreateInternalPage(CElement** out, CElement* parent) { return CreateKind<CInternalPageKind>(out, parent); }
int32_t CreateInternalPageContent(CElement** out, CElement* parent) {
  return CreateMarkedKind<CInternalPageKind>(out, parent, [](CInternalPageKind& kind) { kind.SetDescription(true); });
}

}  // namespace qz
