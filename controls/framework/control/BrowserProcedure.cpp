// A server procedure that the browser called on a control: the parameters go to the
// host, the host runs the procedure, and the returned value leaves as the answer.
#include "controls/framework/control/BrowserProcedure.h"

#include <exception>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/control/ProcedureAnswer.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr int32_t kTrackingNone = 0;
constexpr int32_t kTrackingFull = 2;
constexpr int32_t kTrackingPartial = 3;
constexpr int32_t kAnswerObjectSends = 1;
constexpr const char* kAjaxContentType = "text/xml";
constexpr const char* kAjaxCharset = "utf-8";

// Each posted parameter: as the value the control's handler converts it to, else as
// raw text.
void PushPostedParameters(CControl& control, IBrowserProcedureCall& call) {
  const CIfacePtr<IPostedValueHandler> held(control.GetPostedValueHandler());
  IPostedValueHandler* handler = held.Get();
  const int32_t count = call.GetParameterCount();
  for (int32_t i = 0; i < count; ++i) {
    const char* text = call.GetParameter(i);
    if (!text) text = "";
    CXError error;
    const char* converted = handler ? handler->ParsePostedValue(text, &error) : nullptr;
    if (converted) {
      CValue value;
      RequireRefOk(value.SetText(platform::Utf8ToUtf16(converted).c_str()));
      call.PushArgument(value);
    } else {
      call.PushRawArgument(text);
    }
  }
}

// Ends the request tracking that this call started when anything leaves the call by
// an exception (the host's CXError, a property the host asked for that is not
// implemented, a failed allocation, ...); a call that returns leaves it to the page's
// answer.
class CTrackingOnFailure {
 public:
  explicit CTrackingOnFailure(IPageSite* startedOn) : m_page(startedOn), m_exceptions(std::uncaught_exceptions()) {}
  ~CTrackingOnFailure() {
    if (!m_page || std::uncaught_exceptions() == m_exceptions) return;
    try {
      m_page->EndRequestTracking();
    } catch (...) {
      // Already unwinding: the first failure is the one that passes on.
    }
  }
  CTrackingOnFailure(const CTrackingOnFailure&) = delete;
  CTrackingOnFailure& operator=(const CTrackingOnFailure&) = delete;

 private:
  IPageSite* m_page;
  int m_exceptions;
};

}  // namespace

void CControl::AnswerBrowserProcedureCall(IBrowserProcedureCall& call) {
  IHostExecution* host = GetHostObject();
  if (!host) return;
  IProcedureAnswerObject* answerObject = call.GetAnswerObject();
  const uint32_t flags = call.GetAnswerFlags();
  const bool ajax = (flags & IBrowserProcedureCall::kAnswerAjaxBits) != 0;
  IPageSite* page = GetPage();
  IPageSite* trackingStarted = nullptr;
  if (ajax && page && page->GetRunMode() == kTrackingNone) {
    page->ClearAccessList();
    page->SetRunMode((flags & IBrowserProcedureCall::kAnswerAjaxFull) ? kTrackingFull : kTrackingPartial);
    trackingStarted = page;
  }
  const CTrackingOnFailure endTracking(trackingStarted);
  PushPostedParameters(*this, call);

  CValue result;
  bool ran = false;
  {
    // The facade's reference on the control goes back on every path.
    const CIfacePtr<CElementFacade> facade(GetFacade());
    ran = call.RunProcedure(facade.Get(), answerObject, result);
  }
  if (!ran || !answerObject || answerObject->GetMode() != kAnswerObjectSends ||
      call.GetCallState() == IBrowserProcedureCall::kCallStateNoAnswer) {
    return;
  }

  uint32_t codePage = 1252;
  const bool specific = QueryCodePage(codePage);
  auto* xml = static_cast<IHostXmlService*>(host->GetHostService(kHostServiceXml));
  CProcedureAnswer answer = ChooseProcedureAnswer(result, codePage, specific, xml);
  if (ajax && page) {
    // The page writes its AJAX answer around the body.
    CRefBuffer written;
    try {
      if (page->WriteRequestAnswer(answer.body.GetBytes(), answer.body.GetLength(), written)) {
        answer.body = written;
      }
    } catch (const CXError& error) {
      if (answerObject) answerObject->ReportError(error);
    }
    answer.pszContentType = kAjaxContentType;
    answer.pszCharset = kAjaxCharset;
  }
  CXError error;
  SendProcedureAnswer(PageEngineLinkOf(page), answer, page ? page->GetAnswerPart() : nullptr, &error);
}

}  // namespace qz
