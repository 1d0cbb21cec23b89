#pragma once
// The bar code as the engine meets it: CBarCodeControl with the image family's answers
// to change tracking and the AJAX answer writer, and its client-state writer: the image
// family's, holding its own drawer over the host's bar-code service. Elements of the
// registry's row 91 are of this class.
#include <cstdint>
#include <memory>

#include "controls/rich/barcode/BarCodeControl.h"
#include "drawing/painters/BarCodePainter.h"
#include "engine/kinds/ImageFamilyKinds.h"

namespace qz {

class CBarCodeClientState final : public CImageClientState {
 public:
  explicit CBarCodeClientState(CBarCodeControl& barCode)
      : CImageClientState(&barCode), m_painter(&barCode.PaintView()) {}

  // The bar-code drawing of the writer's own drawer: lay out for a value, draw, the
  // last message and the two integers handed to the service.
  IBarCodeDrawing& Drawing() { return m_painter; }

 private:
  CBarCodePainter m_painter;
};

class CBarCodeKind final : public CImageFamilyKind<CBarCodeControl> {
 public:
  explicit CBarCodeKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CBarCodeClientState& GetBarCodeState() {
    if (!m_pState) m_pState = std::make_unique<CBarCodeClientState>(*this);
    return *m_pState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 protected:
  // The current request's changed element becomes this control's facade.
  void NoteImageToRequest() override;

 private:
  std::unique_ptr<CBarCodeClientState> m_pState;
};

}  // namespace qz
