#include "engine/kinds/ImageKind.h"

#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/core/Holders.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

constexpr int32_t kModeWithoutSource = 2;

}  // namespace

// --- CImageKind ---

bool CImageKind::HasImageSource() {
  if (ImageStyle().GetMode() == kModeWithoutSource) return false;
  return !GetImagePath().empty() || !GetImageValue().IsEmpty();
}

void CImageKind::NoteImageToRequest() {
  IWebRequest* request = FindCurrentRequest(nullptr);
  if (!request) return;
  // The host's call may throw: the facade's reference is held, not carried bare.
  const CIfacePtr<CElementFacade> facade(GetFacade());
  request->SetChangedElement(facade.Get());
}

// Row 8 of the kind catalogue.
int32_t CreateImage(CElement** out, CElement* parent) { return CreateKind<CImageKind>(out, parent); }

}  // namespace qz
