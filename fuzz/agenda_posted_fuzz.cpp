// What the browser posts to an organizer or a scheduler ("first date,second date,
// structure"), read by the control's event helper and followed by one of its events, on
// a page of the stand-in host with two appointments (the scheduler's on two resources,
// the structure naming a resource by its index). In AJAX exchanges the structure names its
// appointment by a token, whose text is imported, decoded and matched here. Whatever
// the bytes: no crash, no third appointment beyond one created, the appointment's
// token still finds it, and the client state the answer carries keeps every text closed
// on its line and cannot end a script (no "</").
//
// The first byte: bit 0 an AJAX exchange; bits 1 to 3 the event (10 to 15, or 16, one
// the organizer refuses); bit 4 the text is instead a token text matched alone; bit 5 a
// scheduler rather than an organizer. The rest is the posted text, cut at its first NUL
// as the browser's text would be.
//
// The stand-in (libqzhostrt.so) is found in the build's library folder beside bin/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/organizer/AppointmentToken.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/kinds/OrganizerKind.h"
#include "engine/kinds/SchedulerKind.h"
#include "engine/page/Page.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/writers/JsObjectWriter.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/Module.h"
#include "standins/host/HostWebServerStub.h"

namespace agenda_posted_fuzz {

using namespace qz;

struct CAgendaFuzzHost {
  const fuzz::CFuzzStandInHost& standIn = fuzz::CFuzzStandInHost::Attached();
  IHostExecution* execution = nullptr;
  standin::HostWebClient* web = nullptr;
  void* request = nullptr;
};

CAgendaFuzzHost& AgendaHost() {
  static CAgendaFuzzHost* host = [] {
    auto* h = new CAgendaFuzzHost();
    h->execution = static_cast<IHostExecution*>(h->standIn.Get<void* (*)()>("HostStub_GetExecutionObject")());
    h->web = new standin::HostWebClient(h->standIn.GetModule());
    h->request = h->web->NewRequest();
    h->web->SetThreadRequest(h->request);
    std::atexit([] {
      if (CPageEngine* manager = GetPageEngine()) manager->GetRequestHolder()->SetCurrentRequest(nullptr);
    });
    return h;
  }();
  return *host;
}

CDateTime AgendaAt(int day, int hour) {
  CDateTime t;
  t.m_date = CDate(2024, 3, day);
  t.m_nMilliseconds = uint32_t(hour * 3600000);
  return t;
}

// The writer's object is a script's object (its dates are "new Date(...)"), not JSON:
// every text in it is closed, and none holds a raw line break.
bool AgendaStringsClosed(std::string_view text) {
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inside) {
      inside = c == '"';
    } else if (c == '\\') {
      ++i;
    } else if (c == '"') {
      inside = false;
    } else if (c == '\n' || c == '\r') {
      return false;
    }
  }
  return !inside;
}

}  // namespace agenda_posted_fuzz

extern "C" int QzFuzz_agenda_posted(const uint8_t* data, size_t size) {
  using namespace agenda_posted_fuzz;
  CAgendaFuzzHost& host = AgendaHost();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool ajax = (mode & 1) != 0;
  const int32_t event = 10 + ((mode >> 1) & 7);

  host.web->ResetRequest(host.request);
  host.web->SetAnswer(host.request, "GetRequestKind", ajax ? 1 : 0);
  GetPageEngine()->GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(host.request));

  auto* page = new CPage(nullptr, 0);
  page->SetAlias("PAGE");
  page->GetContextHolder()->Attach(host.execution, page);
  page->SetFlagsBits(0x5);  // events run, appointment events wanted
  if (ajax) page->SetPageMode(4);
  const bool scheduling = (mode & 32) != 0;
  CElement* made = nullptr;
  if (!CreateControl(scheduling ? kTypeScheduler : kTypeOrganizer, page, false, made) || !made) std::abort();
  auto* organizer = dynamic_cast<COrganizerControl*>(made);
  auto* orgKind = dynamic_cast<COrganizerKind*>(made);
  auto* schKind = dynamic_cast<CSchedulerKind*>(made);
  if (!organizer || !organizer->GetPlanning() || (!orgKind && !schKind)) std::abort();
  organizer->SetName(scheduling ? u"SCH_Agenda" : u"ORG_Agenda");
  page->AddChild(organizer, true);
  organizer->Release();
  organizer->ShowNow();
  const CDateTime times[] = {AgendaAt(5, 9), AgendaAt(5, 10), AgendaAt(6, 0)};
  IPlanningAppointment* first = organizer->GetPlanning()->Add(0, &times[0], &times[1], 0xFF000001u, 0, 0, 0, 0);
  IPlanningAppointment* second = organizer->GetPlanning()->Add(1, &times[2], &times[2], 0xFF000001u, 0, 0, 0, 0);
  if (!first || !second) std::abort();
  first->SetText(kPlanningTitle, u"Revue");
  second->SetText(kPlanningTitle, u"Salon");
  if (schKind) {
    schKind->AddResource(u"Salle A");
    schKind->AddResource(u"Salle B");
    first->SetText(kPlanningResource, u"Salle A");
    second->SetText(kPlanningResource, u"Salle B");
  }
  CAgendaClientState& state = orgKind ? static_cast<CAgendaClientState&>(orgKind->GetClientState())
                                      : static_cast<CAgendaClientState&>(schKind->GetClientState());

  CXError error;
  if (mode & 16) {
    int32_t index = -2;
    IPlanningAppointment* found = FindAppointmentByToken(*organizer, text.c_str(), index);
    if ((found == nullptr) != (index == -1) || (found && organizer->GetAt(index) != found)) std::abort();
  } else {
    CIfacePtr<CElementFacade> facade(organizer->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) std::abort();
    (void)handler->ParsePostedValue(text.c_str(), &error);
    CXError eventError;
    (void)handler->HandlePosted(event, nullptr, &eventError);
    handler->Release();
  }
  if (organizer->GetCount() > 3) std::abort();
  // Every appointment stands on a resource the scheduler's list knows.
  for (int32_t i = 0; schKind && i < organizer->GetCount(); ++i) {
    if (schKind->FindResource(organizer->GetAt(i)->GetText(kPlanningResource)) < 0) std::abort();
  }
  // A token made now still names its appointment.
  for (int32_t i = 0; i < organizer->GetCount(); ++i) {
    IPlanningAppointment* appointment = organizer->GetAt(i);
    const std::string token = AppointmentTokenText(*organizer, *appointment);
    int32_t index = -1;
    if (token.empty() || FindAppointmentByToken(*organizer, token.c_str(), index) == nullptr) std::abort();
  }
  for (int32_t kind : {kQueryStaticMembers, kQueryStateMembers}) {
    CJsObjectWriter writer;
    writer.AppendByte('{');
    if (kind == kQueryStaticMembers) {
      (void)state.WriteStaticMembers(true, writer);
    } else {
      (void)state.WriteStateMembers(true, writer);
    }
    writer.AppendByte('}');
    const std::string_view written = writer.View();
    if (!AgendaStringsClosed(written)) std::abort();
    if (written.find("</") != std::string_view::npos) std::abort();
  }
  page->GetContextHolder()->Detach(false, false);
  page->Release();
  GetPageEngine()->GetRequestHolder()->SetCurrentRequest(nullptr);
  return 0;
}
