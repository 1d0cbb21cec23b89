#include "engine/kinds/ImageKind.h"

#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/HostServices.h"
#include "engine/kinds/KindCreator.h"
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
  CElementFacade* facade = GetFacade();
  request->SetChangedElement(facade);
  if (facade) facade->Release();
}

// Row 8 of the kind catalogue.
int32_t CreateImage(CElement** out, CElement* parent) { return CreateKind<CImageKind>(out, parent); }

}  // namespace qz
