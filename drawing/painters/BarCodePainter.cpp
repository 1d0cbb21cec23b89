/*
 * Draws a control's bar code through the host's service. Painting reads the pending value,
 * prepares the service with it and draws only if that worked; Prepare leaves behind the box size
 * that Draw uses, so it has to come first. The drawer asks for the service once, keeps it and
 * releases it in its destructor.
 */
#include "drawing/painters/BarCodePainter.h"

#include <algorithm>

#include "drawing/painters/BarCodeService.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintedControls.h"
#include "foundation/errors/XError.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/values/Value.h"

namespace qz {

CBarCodeDrawer::~CBarCodeDrawer() {
  if (m_service) m_service->Release();
}

IHostBarCodeService* CBarCodeDrawer::GetService() {
  if (m_asked) return m_service;
  // Set before the request, so a host without the service is asked only once. Later calls return
  // null, and the error text from that request stays in m_message.
  m_asked = true;
  IHostMainObject* host = Module().pHostMainObject;
  if (!host) return nullptr;
  CXError error;
  m_service = static_cast<IHostBarCodeService*>(
      host->GetService(kBarCodeServiceKind, kBarCodeServiceNumber, kBarCodeServiceName, &error));
  if (!m_service) m_message = error.GetMessage();
  return m_service;
}

void CBarCodeDrawer::TakeMessage() {
  // Copied because the service's text lasts only until its next call. m_service must not be null
  // here.
  const char16_t* text = m_service->GetMessageText();
  m_message = text ? text : u"";
}

bool CBarCodeDrawer::Prepare(IBarCodeControl& control, const CValue* value, CDrawContext* target) {
  m_refused = false;
  IHostBarCodeService* service = GetService();
  if (!service) return false;
  const int32_t innerWidth = control.GetInnerWidth();
  const int32_t innerHeight = control.GetInnerHeight();
  RECT box{0, 0, innerWidth, innerHeight};
  m_width = innerWidth;
  m_height = innerHeight;
  // Without a target the box stays at the origin. Draw builds its own box from the stored size and
  // its own target's offset.
  if (target) target->OffsetRect(box);
  m_message.clear();
  IBarCodeParameters* parameters = control.GetBarCodeParameters();
  if (parameters) parameters->SetBox(box);
  if (value && service->Encode(parameters, value, control.GetContextWord()) != 0) {
    TakeMessage();
    m_refused = true;
    return false;
  }
  bool done = true;
  if (service->Check(parameters) != 0) {
    // A non-zero Check is not yet a failure. Its message is taken before GetNaturalSize can
    // replace it, and dropped at the end if the larger box is accepted.
    TakeMessage();
    int32_t naturalWidth = 0, naturalHeight = 0;
    if (service->GetNaturalSize(&naturalWidth, &naturalHeight) != 0) {
      done = false;
    } else {
      // A bar code larger than the control is drawn at its natural size; a smaller
      // one is stretched over the inner box.
      const int32_t width = std::max(innerWidth, naturalWidth);
      // Each axis is decided alone: an inner box of 100 x 40 and a natural size of 130 x 30 give
      // 130 x 40.
      const int32_t height = std::max(innerHeight, naturalHeight);
      box.right = box.left + width;
      box.bottom = box.top + height;
      done = service->SetRectangle(&box) == 0;
      if (done) {
        m_width = width;
        m_height = height;
      }
    }
  }
  if (done) m_message.clear();
  return done;
}

bool CBarCodeDrawer::Draw(CDrawContext& target) {
  IHostBarCodeService* service = GetService();
  if (!service) return false;
  RECT box{0, 0, m_width, m_height};
  target.OffsetRect(box);
  (void)service->SetRectangle(&box);
  // This answer alone decides the result; that of SetRectangle is ignored.
  return service->Draw(target.GetSurface(), 0) == 0;
}

CBarCodePainter::CBarCodePainter(IBarCodeControl* control) : CPainter(control), m_pBarCode(control) {}

void CBarCodePainter::Paint(CDrawContext& target) {
  if (!m_pBarCode) return;
  CValue value;
  m_pBarCode->GetPendingValue(value);
  if (m_drawer.Prepare(*m_pBarCode, &value, &target) && m_drawer.GetService()) (void)m_drawer.Draw(target);
}

bool CBarCodePainter::Prepare(const CValue* value) {
  return m_pBarCode && m_drawer.Prepare(*m_pBarCode, value, nullptr);
}

int32_t CBarCodePainter::SetOptionA(int32_t value) {
  IHostBarCodeService* service = m_drawer.GetService();
  if (!service) return 0;
  (void)service->SetOptionA(value);
  return 1;
}

int32_t CBarCodePainter::SetOptionB(int32_t value) {
  IHostBarCodeService* service = m_drawer.GetService();
  if (!service) return 0;
  (void)service->SetOptionB(value);
  return 1;
}

}  // namespace qz
