#pragma once
// Date and time masks: a mask text of letter tokens (JJ/MM/AAAA, HH:MM, Jjjj J Mmmm
// AAAA) shows a stored digit text ("AAAAMMJJ", "HHMMSS" or a date-time form) and
// reads typed texts back. Letters are French: J or D day, M month, A or Y year, H
// hour, MM or mm minute, S second, C hundredths or milliseconds, L weekday initial;
// the case of a name token's letters chooses the case of the name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/basic/masks/InputMask.h"

namespace qz {

inline constexpr uint16_t kFieldUnset = 0xFFFF;

// The parsed value: every field 0xFFFF (unset) in a fresh record.
struct CMaskDateFields {
  uint16_t wYear = kFieldUnset;
  uint16_t wMonth = kFieldUnset;    // 1..12
  uint16_t wWeekday = kFieldUnset;  // 0 = Sunday .. 6
  uint16_t wDay = kFieldUnset;
  uint16_t wHour = kFieldUnset;
  uint16_t wMinute = kFieldUnset;
  uint16_t wSecond = kFieldUnset;
  uint16_t wMillisecond = kFieldUnset;
};

// What a mask token stands for.
enum class EMaskTokenKind : uint8_t {
  kLiteral,
  kYear4,
  kYear2,
  kMonthName,
  kMonthAbbreviation,
  kMonth2,
  kMonth1,
  kWeekdayName,
  kWeekdayAbbreviation,
  kDay2,
  kDay1,
  kWeekdayInitial,
  kHour2,
  kHour1,
  kMinute2,
  kSecond2,
  kMillisecond3,
  kHundredths2,
  kMarker,
};

// Case forms of name tokens, in the order of each group of four.
inline constexpr uint8_t kNameAsGiven = 0;      // "MMMM"
inline constexpr uint8_t kNameCapitalised = 1;  // "Mmmm"
inline constexpr uint8_t kNameSmall = 2;        // "mmmm"
inline constexpr uint8_t kNameUpper = 3;        // "MMMm"

struct CMaskToken {
  EMaskTokenKind kind = EMaskTokenKind::kLiteral;
  uint8_t caseForm = kNameAsGiven;
  uint8_t row = 0;       // 1..45, 0 for a literal
  char16_t literal = 0;  // the character of a literal
  char16_t next = 0;     // the mask character after the token, 0 at the end
};

// Which rows of the token table a mask tries.
enum class EMaskRows : uint8_t { kDate, kTime, kAll };

// A mask text read into tokens, with what parsing asks of the whole mask.
struct CParsedMask {
  std::vector<CMaskToken> tokens;
  size_t length = 0;  // characters of the mask text
  bool twelveHour = false;
  bool hasMonthName = false;
  bool hasDayToken = false;  // rows 15 to 34
};

// FormatValue flag: abbreviated month tokens ask for the system's abbreviation.
inline constexpr uint32_t kFormatSystemAbbreviation = 0x20;

// Limits of the storage texts ParseDisplayText writes.
inline constexpr size_t kMaxDateStorageChars = 32;
inline constexpr size_t kMaxTimeStorageChars = 9;

// The named masks.
inline constexpr std::u16string_view kUseSystemMask = u"UseSystemMask";

class CDateTimeMask : public CInputMask {
 public:
  // A null storage format gives "AAAAMMJJ" for a date mask, "HHMMSS" for a time mask.
  CDateTimeMask(std::u16string_view maskText, bool isDate, const char16_t* storageFormat = nullptr);

  void FormatValue(std::u16string_view stored, std::u16string& out, CElement* owner) override;
  void SetRange(const CValue* lower, const CValue* upper) override;
  void SetLocale(IHostLocale* locale, uint32_t flags, int32_t codePage) override;
  int32_t GetMaskText(std::u16string& out) const override;
  CDateTimeMask* AsDateTimeMask() override { return this; }

  // Writes the stored text under the mask (flags 0 or kFormatSystemAbbreviation);
  // answers 1.
  int32_t FormatValueWithFlags(std::u16string_view stored, std::u16string& out, uint32_t flags);
  // Reads a typed text into the storage form; an empty out text when the text does
  // not give a whole value.
  void ParseDisplayText(std::u16string_view display, std::u16string& out);

  // Reads a text along a mask; answers 0 when the text does not fit the mask (the
  // fields read so far stay), 1 otherwise.
  int32_t Parse(std::u16string_view text, const CParsedMask& mask, CMaskDateFields& fields);
  int32_t Parse(std::u16string_view text, std::u16string_view maskText, CMaskDateFields& fields);
  // Writes fields along a mask.
  void Format(const CMaskDateFields& fields, const CParsedMask& mask, std::u16string& out, uint32_t flags = 0);
  void Format(const CMaskDateFields& fields, std::u16string_view maskText, std::u16string& out, uint32_t flags = 0);

  // The mask text a named mask stands for (the text itself when it names none).
  std::u16string ResolveMaskName(std::u16string_view maskText);
  std::u16string GetSystemDateMask();
  std::u16string GetSystemTimeMask();
  // Names; false (and an empty text) when there is none.
  bool GetWeekdayName(int weekday, std::u16string& out);
  bool GetMonthName(int month, bool abbreviated, bool systemAbbreviation, std::u16string& out);
  // The first month whose name under the options equals the text; -1 when none.
  int FindMonthByName(std::u16string_view text, bool abbreviated, uint8_t caseForm, bool systemAbbreviation,
                      bool ignoreCase);
  std::u16string GetMorningMarker();
  std::u16string GetAfternoonMarker();

  // Reads a mask text into tokens with the rows this mask tries.
  CParsedMask ParseMask(std::u16string_view maskText) const { return ParseMask(maskText, RowsTried()); }
  static CParsedMask ParseMask(std::u16string_view maskText, EMaskRows rows);
  EMaskRows RowsTried() const;

  bool IsDateMask() const { return m_bDate; }
  const std::u16string& GetStorageFormat() const { return m_sStorageFormat; }
  const std::u16string& MaskText() const { return m_sMaskText; }
  int GetLowerYear() const { return m_nLowerYear; }
  int GetUpperYear() const { return m_nUpperYear; }

  static bool IsDateTimeStorageFormat(std::u16string_view format);
  static bool IsTwelveHourMask(std::u16string_view maskText);
  static char16_t MapCharToUpper(char16_t c);
  static char16_t MapCharToLower(char16_t c);

 protected:
  // Replaces the mask text and reads it into tokens.
  void SetMaskText(std::u16string text);
  // Forgets the names read from the locale (after a change of locale).
  void ForgetNames();

  std::u16string m_sMaskText;
  bool m_bDate;
  int m_nLowerYear = 1900;
  int m_nUpperYear = 2999;
  std::u16string m_sStorageFormat;
  std::u16string m_sGivenMaskText;

 private:
  // The full names as their source gives them, read on first use.
  struct CNameCache {
    bool loaded = false;
    std::array<std::u16string, 13> months;          // 1..12
    std::array<bool, 13> monthsFromSystem{};
    std::array<std::u16string, 13> systemAbbreviations;  // 1..12, empty when none
    std::array<std::u16string, 7> weekdays;
    std::u16string morning;
    std::u16string afternoon;
  };
  void LoadNames();
  void WriteName(std::u16string_view name, uint8_t caseForm, bool isWeekday, std::u16string& out) const;
  bool MonthNameFor(int month, bool abbreviated, bool systemAbbreviation, std::u16string& out);

  CParsedMask m_parsedMask;
  CParsedMask m_parsedStorage;
  CNameCache m_names;
};

}  // namespace qz
