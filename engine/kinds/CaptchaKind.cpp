/*
 * Passes the captcha's facade to the current web request, either registered as a request object or
 * set as the changed element. Both paths look the request up first and do nothing without one.
 */
#include "engine/kinds/CaptchaKind.h"

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"

namespace qz {

bool CCaptchaKind::RegisterWithRequest(CXError* error) {
  IWebRequest* request = FindCurrentRequest(nullptr);
  if (request == nullptr) return false;
  const CIfacePtr<CElementFacade> facade(GetFacade());
  const CRequestObjectPair pair{kRequestObjectFacade, facade.Get()};
  CXError local;
  // A caller without an error object of its own gets the local one, which is dropped on return.
  return request->RegisterRequestObject(&pair, error ? error : &local) != 0;
}

void CCaptchaKind::NoteImageToRequest() {
  IWebRequest* request = FindCurrentRequest(nullptr);
  if (!request) return;
  const CIfacePtr<CElementFacade> facade(GetFacade());
  request->SetChangedElement(facade.Get());
}

// Row 82 of the kind catalogue.
int32_t CreateCaptcha(CElement** out, CElement* parent) { return CreateKind<CCaptchaKind>(out, parent); }

}  // namespace qz
