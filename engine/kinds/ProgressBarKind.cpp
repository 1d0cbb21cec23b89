/*
 * Supplies the browser with a progress bar's set-up, values and fill length, and pushes value
 * changes out while a request runs. Queries enter through QueryInfo, which routes three kinds to
 * the client state. Value changes enter through NotifyPropertyChange, which passes them to
 * UpdatePosition unless the client state is suspended.
 */
#include "engine/kinds/ProgressBarKind.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <string>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The query's argument as a whole number of pixels (0 when it is none).
int32_t PixelsOf(const char16_t* argument) {
  if (!argument) return 0;
  const std::string text = platform::Utf16ToUtf8(argument);
  int32_t n = 0;
  // Parsing stops at the first character that is no digit, so "12px" gives 12; text without a
  // leading number, or a number too large for 32 bits, gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  (void)end;
  return error == std::errc() ? n : 0;
}

}  // namespace

CProgressBarClientState::CProgressBarClientState(CProgressBarControl& bar) : CClientState(&bar), m_bar(bar) {}

int32_t CProgressBarClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  writer.AddWideStringMember("m_sMasque", false, kJsEscaped, m_bar.GetMaskText().c_str());
  writer.WriteBoolean("m_bAffichePourcentage", false, (m_bar.GetDisplayFlags() & kProgressShowText) != 0);
  writer.WriteBoolean("m_bVideSiNull", last, (m_bar.GetDisplayFlags() & kProgressEmptyIfZero) != 0);
  return 1;
}

int32_t CProgressBarClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  writer.AddRealMember("m_dValeur", false, m_bar.GetValue());
  writer.AddRealMember("m_dBorneMin", false, m_bar.GetMinimum());
  writer.AddRealMember("m_dBorneMax", false, m_bar.GetMaximum());
  writer.AddWideStringMember("m_sValeurAffichee", last, kJsEscaped, m_bar.GetDisplayedText().c_str());
  return 1;
}

int32_t CProgressBarClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() != kQueryProgressPosition) return CClientState::WriteValue(descriptor, answer);
  // The argument is taken off the inner width before scaling: width 200, argument "20" and
  // position 0.5 give 90.000000.
  const double length = double(m_bar.GetInnerWidth()) - PixelsOf(descriptor.GetArgument());
  char text[64];
  std::snprintf(text, sizeof text, "%f", length * m_bar.GetPosition());
  // A result of 100 is turned into the exception for exhausted memory.
  if (answer.oValue.SetBufferFromText(text) == 100) throw std::bad_alloc();
  return 1;
}

int32_t CProgressBarClientState::UpdatePosition(int32_t property, int32_t a, int32_t b) {
  // Only the value takes the live path below; it never reaches the base class's marking.
  if (property != kPropValue) return CClientState::UpdatePosition(property, a, b);
  constexpr uint32_t kPageAllowsLiveProgress = 0x1;
  IPageSite* page = m_bar.GetPage();
  // Without a page, or on one that does not allow live progress, the change is dropped with no
  // warning.
  if (!page || !(page->GetFlagsWord() & kPageAllowsLiveProgress)) return 0;
  IWebRequest* request = FindCurrentRequest(nullptr);
  const CIfacePtr<CElementFacade> facade(m_bar.GetFacade());
  const CRequestObjectPair record{0, facade.Get()};
  CXError refused;
  // Having no current request ends in the same warning as a refusal. The refusal's own details
  // stay in the local error object; the warning carries just the bar's name, or an empty text when
  // it has none.
  if (request && request->NoteControl(&record, &refused)) return 1;
  (void)RaiseControlError(&m_bar, true, errors::kWarnProgressNotSent, m_bar.GetName() ? m_bar.GetName() : u"");
  return 0;
}

void CProgressBarKind::NotifyPropertyChange(int32_t property) {
  CProgressBarControl::NotifyPropertyChange(property);
  // The base class is told first, even while suspended. The suspend count must be back at 0 before
  // a new value is sent, so each increase through SuspendClientState needs its matching decrease.
  if (property == kPropValue && GetClientState().m_nSuspend == 0) (void)GetClientState().UpdatePosition(property, 0, 0);
}

int32_t CProgressBarKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryStaticMembers:
    case kQueryStateMembers: return AnswerFromClientState(GetClientState(), kind, answer);
    // Only this kind passes the query's name along as well.
    case kQueryProgressPosition: return AnswerFromClientState(GetClientState(), kind, answer, query.GetName());
    default: return CProgressBarControl::QueryInfo(query, answer);
  }
}

// Row 83 of the kind catalogue.
int32_t CreateProgressBar(CElement** out, CElement* parent) { return CreateKind<CProgressBarKind>(out, parent); }

}  // namespace qz
