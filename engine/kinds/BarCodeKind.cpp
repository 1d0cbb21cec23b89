/*
 * Answers the host's static and state member queries from the bar code's client state, and hands
 * the control's facade to the current request as its changed element.
 */
#include "engine/kinds/BarCodeKind.h"

#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/core/Holders.h"

namespace qz {

int32_t CBarCodeKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryStaticMembers:
    // GetBarCodeState builds the state on the first such query and keeps it for later ones.
    case kQueryStateMembers: return AnswerFromClientState(GetBarCodeState(), kind, answer);
    default: return CBarCodeControl::QueryInfo(query, answer);
  }
}

void CBarCodeKind::NoteImageToRequest() {
  IWebRequest* request = FindCurrentRequest(nullptr);
  // With no current request, nothing is recorded.
  if (!request) return;
  const CIfacePtr<CElementFacade> facade(GetFacade());
  request->SetChangedElement(facade.Get());
}

// Row 91 of the kind catalogue.
int32_t CreateBarCode(CElement** out, CElement* parent) { return CreateKind<CBarCodeKind>(out, parent); }

}  // namespace qz
