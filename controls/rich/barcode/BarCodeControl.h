#pragma once
// CBarCodeControl: the bar code (BCOD), a control of the image family whose picture is
// drawn on the server from its value by the host's bar-code service ("CodeBarre"),
// with the control's parameter object. The control keeps the parameters, saves the
// words the service gives their meaning to, and rebuilds its picture whenever a
// parameter changes.
//
// Its bar-code model is the drawer over the service (made at creation outside host
// mode 4, on the facade's first need in it): it takes the value, the colours and the
// control's box and draws the bar code.
#include <cstdint>
#include <memory>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/barcode/BarCodeParameters.h"
#include "drawing/painters/BarCodePainter.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

inline constexpr int32_t kBarCodeVersion = 3;
inline constexpr int32_t kBarCodeOldestVersion = 1;
inline constexpr int32_t kBarCodeNewestVersion = 101;
// The versions from which the block holds the two options, then the extension word.
inline constexpr int32_t kBarCodeOptionsVersion = 2;
inline constexpr int32_t kBarCodeExtensionVersion = 3;
// The image family's state word after a load.
inline constexpr int32_t kBarCodeLoadedImageKind = kImageKindAuto;
inline constexpr const char16_t* kBarCodeDefaultText = u"01234567890";

#define QZ_BAR_CODE_PROPERTIES(X)        \
  X(1, Value, GetSet, 15)                \
  X(53, HorizontalAlignment, GetSet, 15) \
  X(54, VerticalAlignment, GetSet, 15)

class CBarCodeControl : public CImageControl {
 public:
  explicit CBarCodeControl(CElement* owner);
  ~CBarCodeControl() override;

  int32_t GetTypeCode() const override { return kTypeBarCode; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  int32_t AfterCreate() override;
  // Kind 1: the bar-code painter.
  CPainter* CreatePainter(int32_t mode) override;

  // The bar colour and the background colour are the parameters'.
  void GetTextColour(uint32_t& colour) override { colour = m_parameters.GetBarColour(); }
  void GetBackColour(uint32_t& colour) override { colour = m_parameters.GetBackgroundColour(); }
  void GetEffectiveBackColour(uint32_t& colour) override { colour = m_parameters.GetBackgroundColour(); }
  // A colour that differs is stored, handed to the model and the picture rebuilt.
  void SetTextColour(uint32_t colour) override;
  void SetBackColour(uint32_t colour) override;
  // A colour given as -3 (the control's default) always counts as a change.
  void SetProperty10(const CValue& value) override;
  void SetProperty11(const CValue& value) override;

  // Property 1: a value the service refuses to encode (its symbol cannot carry it) is
  // refused with 310151 and the service's reason as context; the control keeps its last
  // value and its last picture.
  QZ_KIND_ACCESSORS(QZ_BAR_CODE_PROPERTIES)

  // The picture rebuilt, then the image family's.
  void PrepareOutput(int32_t argument) override;
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t flag) override;
  // The image family's drawing, then the bar code over it.
  void Draw(CDrawContext& context, bool transparent) override;

  // Block 3: the kind word, the flags word, the two options, the extension word.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // Nothing in host mode 4 or without a model; otherwise the model takes the value (a
  // refresh without one), the drawings are let go and the image marked changed. Answers
  // whether the model has a bar code to draw.
  bool RebuildPicture(const CValue* value);
  // Makes the model when it has none (host mode 4: given the pending value).
  void EnsureModel();
  bool HasModel() const { return m_pModel != nullptr; }
  bool HasPicture() const { return m_bPicture; }
  // The last message of the service ("" when none).
  const char16_t* GetModelMessage() const { return m_pModel ? m_pModel->GetMessage() : u""; }
  // Property 1 set again with the control's value (where the page lets it), then the
  // picture rebuilt: after a change of the kind or extension word.
  void ReapplyValue();

  CBarCodeParameters& Parameters() { return m_parameters; }
  IBarCodeControl& PaintView() { return m_paintView; }

 private:
  class CPaintView final : public IBarCodeControl {
   public:
    explicit CPaintView(CBarCodeControl& control) : m_control(control) {}
    int32_t GetInnerWidth() override { return m_control.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_control.GetInnerHeight(); }
    bool TestState4() override { return m_control.TestState4() != 0; }
    IBarCodeParameters* GetBarCodeParameters() override { return &m_control.m_parameters; }
    intptr_t GetContextWord() override;
    void GetPendingValue(CValue& out) override { m_control.CControl::GetProperty16(out); }

   private:
    CBarCodeControl& m_control;
  };

  // The model's preparation becomes the picture: the drawings are let go and the image
  // marked changed.
  void TakePicture(bool prepared);
  // Gives the model the kept value again and throws 310151 for the value it refused.
  [[noreturn]] void RefuseValue(const CRefString& kept);

  CBarCodeParameters m_parameters;
  CPaintView m_paintView{*this};
  std::unique_ptr<CBarCodeDrawer> m_pModel;
  bool m_bPicture = false;
  bool m_bDefaultColourGiven = false;  // while a colour property given as -3 is set
};

}  // namespace qz
