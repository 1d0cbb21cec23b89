// Writing the answer of a tracked AJAX request.
#include "controls/framework/element/HostExecution.h"
#include "engine/host/HostServices.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/page/Page.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

namespace {

constexpr int32_t kAnswerKindPlain = 1;
constexpr int32_t kAnswerKindList = 2;

// The answer flags of a request that gave no renderer, by the tracking state: a page
// request and a full procedure call want both parts, a partial call only the variables.
uint32_t FlagsOfTrackingState(int32_t state) {
  if (state == CPage::kTrackSyncOnly) return IAjaxRenderer::kWantSyncVariables;
  return IAjaxRenderer::kWantElementParts | IAjaxRenderer::kWantSyncVariables;
}

// Releases the request's list and pending answer when the answer is done, on every path.
class CAnswerRelease {
 public:
  explicit CAnswerRelease(CPage& page) : m_page(page) {}
  CAnswerRelease(const CAnswerRelease&) = delete;
  CAnswerRelease& operator=(const CAnswerRelease&) = delete;
  ~CAnswerRelease() { m_page.EndRequestTracking(); }

 private:
  CPage& m_page;
};

}  // namespace

void CPage::FillAjaxPageInfo(CAjaxPageInfo& info) {
  info.nFormat = m_nFormat;
  info.nGeneration = GetPageVersion();
  info.nPageMode = m_nPageMode;
  info.tabSyncVariables.clear();
  for (const CSyncVariable& entry : m_aSyncVariables) {
    CAjaxSyncVariable variable;
    variable.sParentName = entry.sParentName;
    variable.nParentType = entry.nParentType;
    if (auto* source = dynamic_cast<IAjaxSyncVariable*>(entry.pVariable)) {
      variable.sName = source->GetVariableName();
      variable.bHasValue = source->GetVariableValue(variable.sValue);
    }
    info.tabSyncVariables.push_back(std::move(variable));
  }
}

int32_t CPage::WriteRequestAnswer(int32_t escape, const void* result, void* request, void* output) {
  if (m_oTracking.State() == kTrackIdle) return 0;
  // Changes made while the answer is written are not recorded.
  const int32_t state = m_oTracking.TakeState();
  CAnswerRelease release(*this);

  uint32_t codePage = 1252;
  const bool utf8 = QueryCodePage(codePage);
  CAjaxPageInfo info;
  FillAjaxPageInfo(info);
  CPlainAjaxRenderer plain(FlagsOfTrackingState(state));
  auto* renderer = request ? static_cast<IAjaxRenderer*>(request) : &plain;
  CAjaxAnswerWriter writer(utf8, codePage, escape != 0, info, renderer, m_pImageSet.get());
  const auto* body = static_cast<const CRefBuffer*>(result);
  bool written = writer.WritePageAnswer(m_oTracking.AccessList(), m_oTracking.PendingListAnswer(), body ? body->GetBytes() : nullptr,
                                        body ? body->GetLength() : 0);
  if (output) {
    // An answer that could not be handed over is not written: the caller's buffer is
    // left empty and the answer says so.
    auto* handed = static_cast<CRefBuffer*>(output);
    if (written && handed->Assign(writer.GetData(), writer.GetUsed()) != kRefOk) {
      handed->Empty();
      written = false;
    }
  } else {
    CXError error;
    const intptr_t kind = m_oTracking.PendingListAnswer() ? kAnswerKindList : kAnswerKindPlain;
    // A failed send is reported by the request service and goes no further.
    (void)SendXmlAnswer(nullptr, writer, kind, &m_oTarget, &error);
  }
  return written ? 1 : 0;
}

bool CPage::WriteRequestAnswer(const uint8_t* body, int32_t length, CRefBuffer& answer) {
  if (m_oTracking.State() == kTrackIdle) return false;
  const int32_t state = m_oTracking.TakeState();
  CAnswerRelease release(*this);

  CAjaxPageInfo info;
  FillAjaxPageInfo(info);
  CPlainAjaxRenderer renderer(FlagsOfTrackingState(state));
  // The caller sends the answer as UTF-8 XML.
  CAjaxAnswerWriter writer(true, 1252, false, info, &renderer, m_pImageSet.get());
  static const uint8_t kEmpty[1] = {0};
  (void)writer.WritePageAnswer(m_oTracking.AccessList(), m_oTracking.PendingListAnswer(), body ? body : kEmpty, body ? length : 0);
  return answer.Assign(writer.GetData(), writer.GetUsed()) == kRefOk;
}

}  // namespace qz
