#pragma once
// Relative-duration mask: a stored date or date-time written as a caption relative to
// the present moment ("il y a 3 jours", "demain", "aujourd'hui"). Captions hold unit
// tokens (RAA years, RMM months, RWW weeks, RJJ days, RHH hours, Rmm minutes, RSS
// seconds), "(s)" for a plural ending and date-mask tokens applied to the value.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/basic/masks/DateTimeMask.h"
#include "foundation/time/DateTime.h"

namespace qz {

inline constexpr int32_t kRelativeCaptionCount = 24;
inline constexpr int32_t kRelativeDurationMaskNumber = 74;
// The message whose lines are the default captions.
inline constexpr int32_t kRelativeCaptionsMessage = 25888;

// Unit values, in the order of their inserts.
enum ERelativeUnit : int32_t {
  kUnitYears,
  kUnitMonths,
  kUnitWeeks,
  kUnitDays,
  kUnitHours,
  kUnitMinutes,
  kUnitSeconds,
  kUnitCount
};

// Expands the unit inserts of a caption: "%N!I64d!" where N names one of the seven
// unit values ("%1".."%7", or "%1", "%3", .. "%13" in the XP numbering). Every other
// '%' sequence is copied as text; nothing is read beyond the seven values.
void ExpandUnitInserts(std::u16string_view caption, const std::array<int64_t, kUnitCount>& units,
                       bool xpNumbering, std::u16string& out);

class CRelativeDurationMask : public CDateTimeMask {
 public:
  CRelativeDurationMask(std::u16string_view maskText, const char16_t* storageFormat = nullptr);

  void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) override;
  void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) override;
  int32_t GetPredefinedNumber() const override { return kRelativeDurationMaskNumber; }

  // The caption index for the value against the present (both already set).
  int32_t ChooseCaption();
  // Replaces the caption's unit tokens by their inserts and works the unit values out
  // again; answers whether the deciding unit is plural.
  bool ReplaceUnitTokens(std::u16string& caption);

  const std::u16string& GetCaption(int32_t index) const { return m_captions[static_cast<size_t>(index)]; }
  const std::array<int64_t, kUnitCount>& Units() const { return m_units; }

  // True on the system version whose message inserts count 32-bit words (5.1).
  static bool UsesXpInsertNumbering();

 private:
  std::array<std::u16string, kRelativeCaptionCount> m_captions;
  CDateTime m_value;
  CDateTime m_now;
  bool m_bPast = false;
  int64_t m_nDays = 0;
  int64_t m_nMilliseconds = 0;
  std::array<int64_t, kUnitCount> m_units{};
};

}  // namespace qz
