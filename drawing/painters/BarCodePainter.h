#pragma once
// The bar-code control's painter: a drawer over the host's bar-code service
// ("CodeBarre"), exposed to the control through helper accessor 2.
#include <cstdint>
#include <string>

#include "drawing/painters/Painter.h"

namespace qz {

class CDrawContext;
class CValue;
class IBarCodeControl;
class IHostBarCodeService;

// The drawing interface of accessor 2.
class IBarCodeDrawing {
 public:
  // Prepares for a value (null: keep the encoded one) without a target.
  virtual bool Prepare(const CValue* value) = 0;
  virtual bool Draw(CDrawContext& target) = 0;
  // The last message ("" when none).
  virtual const char16_t* GetMessage() = 0;
  // Pass-throughs to the service's two option operations: 1 when a service exists,
  // else 0 without a call.
  virtual int32_t SetOptionA(int32_t value) = 0;
  virtual int32_t SetOptionB(int32_t value) = 0;

 protected:
  ~IBarCodeDrawing() = default;
};

// The service kept for the drawer's whole life, its last message and the size of the
// box it draws into.
class CBarCodeDrawer {
 public:
  CBarCodeDrawer() = default;
  CBarCodeDrawer(const CBarCodeDrawer&) = delete;
  CBarCodeDrawer& operator=(const CBarCodeDrawer&) = delete;
  ~CBarCodeDrawer();

  // Hands the control's inner box (moved by the target's offset) to the control's
  // parameters, encodes the value when one is given and lets the service grow the box
  // to the bar code's natural size. False on failure (the message says why).
  bool Prepare(IBarCodeControl& control, const CValue* value, CDrawContext* target);
  // Whether the last preparation failed because the service refused to encode its value
  // (the symbol cannot carry it), rather than for want of a service or of room.
  bool EncodingRefused() const { return m_refused; }
  bool Draw(CDrawContext& target);
  const char16_t* GetMessage() const { return m_message.c_str(); }
  // The service, asked for on first need; null when the host has none.
  IHostBarCodeService* GetService();
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

 private:
  void TakeMessage();

  IHostBarCodeService* m_service = nullptr;
  bool m_asked = false;
  bool m_refused = false;
  std::u16string m_message;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class CBarCodePainter final : public CPainter, public IBarCodeDrawing {
 public:
  explicit CBarCodePainter(IBarCodeControl* control);

  IBarCodeDrawing* GetBarCodeDrawing() override { return this; }
  // Reads the pending value (property 16), prepares with it and draws when that worked.
  void Paint(CDrawContext& target) override;

  bool Prepare(const CValue* value) override;
  bool Draw(CDrawContext& target) override { return m_drawer.Draw(target); }
  const char16_t* GetMessage() override { return m_drawer.GetMessage(); }
  int32_t SetOptionA(int32_t value) override;
  int32_t SetOptionB(int32_t value) override;

 private:
  IBarCodeControl* m_pBarCode;
  CBarCodeDrawer m_drawer;
};

}  // namespace qz
