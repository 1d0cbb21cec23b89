/*
 * Passes settings straight through to the social-network control, which holds all the state; the
 * facade adds none of its own. The kind, mode and source setters store what they are given without
 * a range check. The option setters share one bit helper, and the capability queries read a
 * constant table and do not depend on the control's current kind.
 */
#include "controls/rich/social/SocialNetworkFacade.h"

#include "controls/rich/social/SocialNetworkControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CSocialNetworkFacade::CSocialNetworkFacade(CSocialNetworkControl& social) : CControlFacade(social), m_social(social) {}

void CSocialNetworkFacade::SetKind(int32_t kind) noexcept { m_social.m_nKind = kind; }
int32_t CSocialNetworkFacade::GetKind() noexcept { return m_social.m_nKind; }
void CSocialNetworkFacade::SetMode(int32_t mode) noexcept { m_social.m_nMode = mode; }
int32_t CSocialNetworkFacade::GetMode() noexcept { return m_social.m_nMode; }
// Folds the cell to 1 or 0, so a bit set of 15 answers 1; a kind or column outside the table reads
// as 0 and answers 0.
int32_t CSocialNetworkFacade::HasCapability(int32_t kind, int32_t column) noexcept {
  return GuardedEntry([&] { return SocialCapability(kind, column) != 0 ? 1 : 0; });
}
void CSocialNetworkFacade::SetSource(int32_t source) noexcept { m_social.m_nSource = source; }
int32_t CSocialNetworkFacade::GetSource() noexcept { return m_social.m_nSource; }
int32_t CSocialNetworkFacade::HasCapabilityBit(int32_t kind, int32_t column, int32_t bit) noexcept {
  return GuardedEntry([&] {
    // The range test comes before the shift because shifting by a negative count or by the full
    // width is undefined. Kind 0, column 3 holds 8: bit 3 answers 1, bit 2 answers 0.
    return bit >= 0 && bit < 31 && ((SocialCapability(kind, column) >> bit) & 1) != 0 ? 1 : 0;
  });
}
void CSocialNetworkFacade::SetOption(int32_t bit, int32_t on) noexcept {
  // Any non-zero value switches the bit on, and the other bits stay. From options 1, setting bit 4
  // gives 5; clearing bit 1 then gives 4.
  m_social.m_nOptions = on ? (m_social.m_nOptions | bit) : (m_social.m_nOptions & ~bit);
}
void CSocialNetworkFacade::SetOption0(int32_t on) noexcept {
  GuardedEntry([&] { SetOption(kSocialOption0, on); });
}
int32_t CSocialNetworkFacade::GetOption0() noexcept { return (m_social.m_nOptions & kSocialOption0) ? 1 : 0; }
void CSocialNetworkFacade::SetOption1(int32_t on) noexcept {
  GuardedEntry([&] { SetOption(kSocialOption1, on); });
}
int32_t CSocialNetworkFacade::GetOption1() noexcept { return (m_social.m_nOptions & kSocialOption1) ? 1 : 0; }
void CSocialNetworkFacade::SetPlaceholderForms(int32_t on) noexcept {
  GuardedEntry([&] { SetOption(kSocialPlaceholders, on); });
}
int32_t CSocialNetworkFacade::GetPlaceholderForms() noexcept { return (m_social.m_nOptions & kSocialPlaceholders) ? 1 : 0; }
int32_t CSocialNetworkFacade::GetCapability6(int32_t kind) noexcept {
  return GuardedEntry([&] { return SocialCapability(kind, 6); });
}
int32_t CSocialNetworkFacade::GetCapability7(int32_t kind) noexcept {
  return GuardedEntry([&] { return SocialCapability(kind, 7); });
}
int32_t CSocialNetworkFacade::GetCapability8(int32_t kind) noexcept {
  return GuardedEntry([&] { return SocialCapability(kind, 8); });
}

}  // namespace qz
