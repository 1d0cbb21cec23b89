/*
 * Forwards the facades' calls to the slider and range slider controls. The settings go straight to
 * and from the control's public fields with no range check, so a caller reads back exactly what
 * was stored. Calls that work with the painter or the upper binding run inside GuardedEntry,
 * because these methods are noexcept and an escaping exception would end the process.
 */
#include "controls/rich/slider/SliderFacade.h"

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/slider/SliderControl.h"
#include "drawing/painters/SliderPainter.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CSliderFacade::CSliderFacade(CSliderControl& slider) : CControlFacade(slider), m_slider(slider) {}

int32_t CSliderFacade::GetOption2() noexcept { return m_slider.m_nSliderOption2; }
int32_t CSliderFacade::GetOption3() noexcept { return m_slider.m_nSliderOption3; }
int32_t CSliderFacade::GetOption1() noexcept { return m_slider.m_nSliderOption1; }
void CSliderFacade::SetOption2(int32_t value) noexcept { m_slider.m_nSliderOption2 = value; }
void CSliderFacade::SetOption3(int32_t value) noexcept { m_slider.m_nSliderOption3 = value; }
void CSliderFacade::SetOption4(int32_t value) noexcept { m_slider.m_nSliderOption4 = value; }
int32_t CSliderFacade::GetOption4() noexcept { return m_slider.m_nSliderOption4; }
void CSliderFacade::SetOption1(int32_t value) noexcept { m_slider.m_nSliderOption1 = value; }

// Either pointer may be null; that result is then skipped.
void CSliderFacade::GetTwoZeros(int32_t* first, int32_t* second) noexcept {
  if (first) *first = 0;
  if (second) *second = 0;
}

void CSliderFacade::SetPainterImages(IPaintImage* track, IPaintImage* band, IPaintImage* first,
                                     IPaintImage* second) noexcept {
  GuardedEntry([&] {
    // A painter is made only when there is none; one of another type stays in place and the images
    // are then not taken.
    if (HasHostFlag4() && m_slider.GetPainter() == nullptr) m_slider.CreatePainterAndHelper(kHelperKindPainter, 0);
    // The cast gives null both for a missing painter and for one of another type, so one test
    // covers the two cases.
    auto* painter = dynamic_cast<CSliderPainter*>(m_slider.GetPainter());
    if (!painter) return;
    painter->SetImage(kSliderTrack, track);
    painter->SetImage(kSliderRange, band);
    painter->SetImage(kSliderFirstCursor, first);
    painter->SetImage(kSliderSecondCursor, second);
  });
}

void CSliderFacade::SetSelectionMode(int32_t mode) noexcept { m_slider.m_eSelection = mode; }
int32_t CSliderFacade::GetSelectionMode() noexcept { return m_slider.m_eSelection; }
void CSliderFacade::SetBackgroundExtension(int32_t on) noexcept { m_slider.m_bExtensionFond = on; }
int32_t CSliderFacade::GetBackgroundExtension() noexcept { return m_slider.m_bExtensionFond; }

int32_t CSliderFacade::PainterOperation(void* /*first*/, void* /*second*/, void* /*third*/) noexcept {
  return GuardedEntry([&]() -> int32_t {
    CPainter* painter = m_slider.GetPainter();
    // Unlike SetPainterImages this makes no painter, so a control that has none yet answers 0 even
    // with host flag 4.
    if (!painter || !HasHostFlag4()) return 0;
    return dynamic_cast<CSliderPainter*>(painter) ? 0 : 1;
  });
}

// m_range refers to the same object as the base's m_slider, typed so that the upper binding can be
// reached.
CRangeSliderFacade::CRangeSliderFacade(CRangeSliderControl& slider) : CSliderFacade(slider), m_range(slider) {}

void CRangeSliderFacade::SetUpperBinding(const char16_t* text) noexcept {
  GuardedEntry([&] { m_range.SetUpperBindingText(text); });
}

const char16_t* CRangeSliderFacade::GetUpperBinding() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] {
    const char16_t* text = m_range.GetUpperBindingText();
    return text ? text : u"";
  });
}

}  // namespace qz
