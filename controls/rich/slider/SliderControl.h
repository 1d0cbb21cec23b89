#pragma once
// CSliderControl: the slider (POT), an integer value between a minimum and a maximum;
// CRangeSliderControl: the range slider (POTI), a slider with a second cursor, the
// upper value, which may be bound to a variable or data item of its own. Both keep
// minimum <= value (<= upper value) <= maximum after every change.
//
// The display settings are stored, saved and handed out; the browser and the slider
// painter give them their meaning. The engine side (client state) lives in
// engine/kinds/SliderKind.{h,cpp}, which also makes the registry's elements.
#include <cstdint>

#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/tables/column/RowControls.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

class CXError;

// The saved block of the slider level.
inline constexpr int32_t kSliderVersion = 6;
inline constexpr int32_t kSliderOldestVersion = 1;
inline constexpr int32_t kSliderNewestVersion = 103;
// The range slider's level.
inline constexpr int32_t kRangeSliderVersion = 18202;
inline constexpr int32_t kRangeSliderOldestVersion = 18200;
inline constexpr int32_t kRangeSliderNewestVersion = 18299;

// Selection modes (m_eSelection): what the band between the cursors shows.
inline constexpr int32_t kSliderSelectNone = 0;
inline constexpr int32_t kSliderSelectFromMinimum = 1;
inline constexpr int32_t kSliderSelectToMaximum = 2;
inline constexpr int32_t kSliderSelectBetween = 3;

#define QZ_SLIDER_PROPERTIES(X) \
  X(1, Value, GetSet, 15)       \
  X(64, Minimum, GetSet, 15)    \
  X(65, Maximum, GetSet, 15)    \
  X(74, Vertical, GetSet, 15)

#define QZ_RANGE_SLIDER_PROPERTIES(X) \
  X(89, LowerValue, GetSet, 15)       \
  X(90, UpperValue, GetSet, 15)

class CSliderControl : public CControl {
 public:
  explicit CSliderControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeSlider; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  int32_t GetUnicodeOption() override { return 1; }
  int32_t IsUnicodeElement() override { return 1; }
  // Kind 1: the slider painter.
  CPainter* CreatePainter(int32_t mode) override;
  // Kind 2: the helper that reads the posted value (ParsePostedValue).
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  // The same helper for a posted value when the slider keeps none (owned by the
  // handler that hands it out).
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  int32_t AfterCreate() override;

  QZ_KIND_ACCESSORS(QZ_SLIDER_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // Keeps the invariant; the range slider's flag 1 says the upper value was the one set.
  virtual void ClampValues(int32_t flag);
  // The posted text's fields given to the value setters; answers the rest of the
  // text after the fields read, null when no comma follows them. A setter's error is
  // copied into the error object and the parse goes on.
  virtual const char* ParsePostedFields(const char* text, CXError* error);

  int32_t GetValue() const { return m_nValue; }
  int32_t GetMinimum() const { return m_nBorneInferieure; }
  int32_t GetMaximum() const { return m_nBorneSuperieure; }
  bool IsVertical() const { return m_bVertical != 0; }
  // The upper value (the value itself on a plain slider).
  virtual int32_t GetUpperValue() const { return m_nValue; }

  // The facade's settings (stored, saved and handed out).
  int32_t m_nSliderOption1 = 10;
  int32_t m_nSliderOption2 = 1;
  int32_t m_nSliderOption3 = 1;
  int32_t m_nSliderOption4 = 1;
  int32_t m_eSelection = kSliderSelectNone;
  int32_t m_bExtensionFond = 0;
  int32_t m_nSliderOption7 = 1;

  // The painter's boxes of the slider: the track across the middle of the inner box,
  // the cursors centred on their positions and the band the selection mode shows.
  void GetSliderBoxes(CSliderBoxes& out);
  // The painter's view of the control.
  ISliderControl& PaintView() { return m_paintView; }

 protected:
  // The manager's default option word (older blocks take option 7 from it).
  virtual int32_t GetDefaultOptionWord() { return 0; }
  // The position of x between the bounds (0 when the maximum is not above the minimum).
  double Fraction(int32_t x) const;
  // The first field of the text as an 8-bit text value given to the setter of the
  // property; answers the rest, null without a comma.
  const char* ParseField(const char* text, int32_t property, CXError* error);

  int32_t m_nValue = 0;
  int32_t m_nBorneSuperieure = 100;
  int32_t m_nBorneInferieure = 0;
  int32_t m_bVertical = 0;

 private:
  class CPaintView final : public ISliderControl {
   public:
    explicit CPaintView(CSliderControl& slider) : m_slider(slider) {}
    int32_t GetInnerWidth() override { return m_slider.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_slider.GetInnerHeight(); }
    bool TestState4() override { return m_slider.TestState4() != 0; }
    void GetSliderBoxes(CSliderBoxes& out) override { m_slider.GetSliderBoxes(out); }

   private:
    CSliderControl& m_slider;
  };
  CPaintView m_paintView{*this};
};

class CRangeSliderControl : public CSliderControl, public IRangeSliderMode {
 public:
  explicit CRangeSliderControl(CElement* owner);
  ~CRangeSliderControl() override;

  int32_t GetTypeCode() const override { return kTypeRangeSlider; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  CPainter* CreatePainter(int32_t mode) override;

  QZ_KIND_ACCESSORS(QZ_RANGE_SLIDER_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // The plain control's, then the upper binding resolves its variable again.
  void PrepareOutput(int32_t argument) override;
  // The upper binding lets its bound item go, then the plain control's.
  void Detach(void* record) override;
  // The plain control's, then the upper binding's.
  void Refresh(int32_t first, int32_t second) override;
  // Both bindings, the control's first, then the upper value's (property 90): 1 only
  // when both did, the reason of the first that did not in the error object.
  [[nodiscard]] int32_t ReadBoundValue(CXError* error) override;
  [[nodiscard]] int32_t WriteBoundValue(CXError* error) override;
  // The selection mode: in a row of a table or looper, mode 3 (between the two cursors)
  // keeps the upper value per row too.
  int32_t GetSliderMode() override { return m_eSelection; }

  void ClampValues(int32_t flag) override;
  // The value's field, then the upper value's.
  const char* ParsePostedFields(const char* text, CXError* error) override;
  int32_t GetUpperValue() const override { return m_nUpperValue; }

  // The upper binding's text (its error is dropped) and its text as it stands.
  void SetUpperBindingText(const char16_t* text);
  const char16_t* GetUpperBindingText() const;

 private:
  int32_t m_nUpperValue = 0;
  CControlBinding m_upperBinding;
};

}  // namespace qz
