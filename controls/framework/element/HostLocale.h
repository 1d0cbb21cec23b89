#pragma once
// The host's locale object: the regional conventions of an element (its dates, times,
// numbers, currency, durations, relative-duration captions and disk-size units) and,
// for the locale object that stands for the computer, the system's own regional data.
// The host owns and counts it; the masks keep a counted reference. Texts it answers
// stay valid until the object's next call or its release; the masks copy what they
// keep and bound every length they read (kMaxLocaleTextChars).
#include <cstdint>

namespace qz {

// The longest text the masks take from a locale object; longer texts are cut.
inline constexpr int32_t kMaxLocaleTextChars = 256;

// Date settings: a null or empty text means the locale gives none.
struct CLocaleDateSettings {
  const char16_t* pszShortDateMask;  // in mask letters (JJ/MM/AAAA)
  const char16_t* pszWeekdayNames;   // ";"-separated, Monday first
  const char16_t* pszMonthNames;     // ";"-separated, January first
};

struct CLocaleTimeSettings {
  const char16_t* pszTimeMask;       // in mask letters (HH:MM:SS)
  const char16_t* pszMorningMarker;  // null: "AM"
  const char16_t* pszAfternoonMarker;  // null: "PM"
};

struct CLocaleNumberSettings {
  int32_t nDecimals;
  char16_t cGroupSeparator;
  char16_t cDecimalSeparator;
  int32_t nNegativeFormat;  // 0 "(%s)", 1 "+%s", 2 "+ %s", 3 and 4 "%s +"
};

struct CLocaleCurrencySettings {
  const char16_t* pszSymbol;
  int32_t nDecimals;
  char16_t cGroupSeparator;
  char16_t cDecimalSeparator;
  int32_t nPositiveFormat;  // 0 to 3
  int32_t nNegativeFormat;  // 0 to 15
};

// Kinds of IHostLocale::GetSystemDateName.
inline constexpr int32_t kSystemWeekdayName = 0;    // index 0 = Sunday .. 6
inline constexpr int32_t kSystemMonthName = 1;      // index 1..12
inline constexpr int32_t kSystemMonthAbbreviation = 2;  // index 1..12

class IHostLocale {
 public:
  virtual int32_t AddRef() = 0;   // slot 0
  virtual int32_t Release() = 0;  // slot 1
  // Slot 2: the version of the locale object; captions exist from version 7.
  virtual int32_t GetVersion() = 0;
  // Slots 3 to 6: false when the locale has no such settings (out untouched).
  virtual bool GetDateSettings(CLocaleDateSettings& out) = 0;          // slot 3
  virtual bool GetTimeSettings(CLocaleTimeSettings& out) = 0;          // slot 4
  virtual bool GetNumberSettings(CLocaleNumberSettings& out) = 0;      // slot 5
  virtual bool GetCurrencySettings(CLocaleCurrencySettings& out) = 0;  // slot 6
  // Slot 7: the duration mask; null when the locale has no duration settings.
  virtual const char16_t* GetDurationMask() = 0;
  // Slot 8: caption 0..23 of the relative-duration mask; null when not given.
  virtual const char16_t* GetRelativeCaption(int32_t index) = 0;
  // Slot 9: the ";"-separated disk-size units; null when not given.
  virtual const char16_t* GetDiskUnits() = 0;
  // Slots 10 to 13: whether each group of settings follows the system's.
  virtual bool DateNamesFollowSystem() = 0;  // slot 10
  virtual bool TimeFollowsSystem() = 0;      // slot 11
  virtual bool NumbersFollowSystem() = 0;    // slot 12
  virtual bool CurrencyFollowsSystem() = 0;  // slot 13
  // Slot 14: whether a space group separator is shown as U+FFA0.
  virtual bool UsesNarrowGroupSpace() = 0;
  // Slot 15: the system's regional setting `key` (the "intl" keys): writes at most
  // capacity - 1 characters and a zero, the default text when the key is missing;
  // answers the characters written.
  virtual int32_t GetProfileSetting(const char16_t* key, const char16_t* defaultText, char16_t* buffer,
                                    int32_t capacity) = 0;
  // Slot 16: a weekday or month name of the system (kinds above), written like
  // slot 15; 0 when the system has none.
  virtual int32_t GetSystemDateName(int32_t kind, int32_t index, char16_t* buffer, int32_t capacity) = 0;
  // Slot 17: the Windows character set of the locale's texts (0 and 127: the default
  // set, code page 1252).
  virtual int32_t GetCharset() { return 0; }
  // Slot 18: the locale's language number (0: none).
  virtual int32_t GetLanguage() { return 0; }
  // Slot 19: the locale's kind (0: none). Calendars show kinds 34 and 35 with whole day
  // names over their columns, and kind 40 with the Hebrew letters of the days.
  virtual int32_t GetKind() { return 0; }
  // Slot 20: whether day names keep their own case where one letter stands for a day.
  virtual bool KeepsDayNameCase() { return false; }
  // Slot 21: whether the locale's texts run from right to left.
  virtual bool IsRightToLeft() { return false; }

 protected:
  ~IHostLocale() = default;
};

}  // namespace qz
