/*
 * Passes integer and pointer calls on to the rating control. The two drawing switches are written
 * straight into the control's public fields and then announced to its painter. ComputePictureSize
 * needs the rating painter to exist already, and PainterOperation2 is the call here that can
 * create it.
 */
#include "controls/rich/rating/RatingFacade.h"

#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/rating/RatingControl.h"
#include "drawing/painters/RatingPainter.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CRatingFacade::CRatingFacade(CRatingControl& rating) : CControlFacade(rating), m_rating(rating) {}

int32_t CRatingFacade::GetGranularity() noexcept {
  return GuardedEntry([&] { return m_rating.GetGranularity(); });
}
void CRatingFacade::SetGranularity(int32_t granularity) noexcept {
  GuardedEntry([&] { m_rating.SetGranularity(granularity); });
}
void CRatingFacade::GetTwoZeros(int32_t* first, int32_t* second) noexcept {
  if (first) *first = 0;
  if (second) *second = 0;
}
int32_t CRatingFacade::GetImagePerValue() noexcept { return m_rating.m_bUnePlancheParValeur; }
void CRatingFacade::SetImagePerValue(int32_t on) noexcept {
  GuardedEntry([&] {
    m_rating.m_bUnePlancheParValeur = on;
    // The field is written before the notification because the painter reads it back through the
    // control's paint view, as UsesImagePerStar.
    m_rating.PainterNotifyState(kRatingNotifyDisplayMode, 0);
  });
}
int32_t CRatingFacade::GetDrawPreviousWithZero() noexcept { return m_rating.m_bDessinValeurPrevAvec0; }
void CRatingFacade::SetDrawPreviousWithZero(int32_t on) noexcept {
  GuardedEntry([&] {
    m_rating.m_bDessinValeurPrevAvec0 = on;
    m_rating.PainterNotifyState(kRatingNotifyDisplayMode, 0);
  });
}
void CRatingFacade::PainterOperation2(void* /*first*/, void* /*second*/) noexcept {
  GuardedEntry([&] {
    // An existing painter is kept; creation happens only when there is none.
    if (HasHostFlag4() && m_rating.GetPainter() == nullptr) m_rating.CreatePainterAndHelper(kHelperKindPainter, 0);
  });
}
void CRatingFacade::SetText2(const char16_t* text) noexcept {
  // A string view cannot be built from a null pointer, so null becomes an empty text.
  GuardedEntry([&] { m_rating.SetText2(text ? std::u16string_view(text) : std::u16string_view()); });
}
void CRatingFacade::ComputePictureSize(const RECT* box) noexcept {
  GuardedEntry([&] {
    // The cast gives null both for no painter and for one of another type; the stored size then
    // stays as it was.
    auto* painter = dynamic_cast<CRatingPainter*>(m_rating.GetPainter());
    if (!painter || !box) return;
    const CPaintSize size = painter->GetStripSize(*box);
    m_rating.SetImageSize(size.nWidth, size.nHeight);
  });
}
void CRatingFacade::PainterOperation3(void* /*first*/, void* /*second*/, void* /*third*/) noexcept {}

}  // namespace qz
