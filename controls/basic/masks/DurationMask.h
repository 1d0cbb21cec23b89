#pragma once
// Duration masks: a stored duration (days, HH, MM, SS, mmm digits) written under a
// duration mask text such as "+2J j HH h MM m SS s CC", showing at most a given
// number of non-empty parts, and typed durations read back.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/basic/masks/InputMask.h"

namespace qz {

class CDuration;

// What "DureeProjetMask" and "UseDatePickerDurationMask" stand for.
inline constexpr std::u16string_view kProjectDurationMask = u"+2J j HH h MM m SS s CC";

class CDurationMask : public CInputMask {
 public:
  // An empty storage format means the default stored form.
  CDurationMask(std::u16string_view maskText, std::u16string_view storageFormat = {});

  void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) override;
  void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) override;

  // Reads a stored text (with the storage format, or the default form when it is
  // empty); a text the reader refuses gives 0.
  static void ReadStoredValue(std::u16string_view storageFormat, std::u16string_view stored, CDuration& out);
  // Writes a duration under a mask text.
  static void Format(std::u16string_view maskText, const CDuration& duration, std::u16string& out);
  // Reads a typed duration into the default stored form; a text without a unit word
  // at its end leaves the out text unchanged.
  static void ParseDisplayText(std::u16string_view typed, std::u16string& out);

  const std::u16string& MaskText() const { return m_sMaskText; }

 private:
  static std::u16string ResolveMaskName(std::u16string_view maskText);

  std::u16string m_sMaskText;
  std::u16string m_sStorageFormat;
  std::u16string m_sGivenMaskText;
};

// A time of day as text: lengths 0, 2, 4 and 6 or more; HH, MM, SS digits, then a
// fraction of 1 to 3 digits (tenths, hundredths or milliseconds). False when refused.
bool ParseTimeOfDay(std::u16string_view text, uint32_t& milliseconds);

}  // namespace qz
