// The stand-in host's locale objects: an element's regional conventions, and the
// computer's regional settings and date names (in place of the profile section and
// the system's date formatting). Each object starts from a profile, English (0) or
// French (1), and tests change single settings through the HostStub_ functions.
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <string>

#include "standins/host/StandinText.h"
#include "controls/framework/element/HostLocale.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/HostStub.h"

namespace qz::standin {
namespace {

// Serves regional settings and date names to code that sees only IHostLocale. CStandInLocale holds
// its own CProfile, built by EnglishProfile or FrenchProfile, and its getters either copy values
// out or hand back pointers into that profile's strings. Those pointers last only until the
// matching text is set again or the last reference is released. The element's conventions and the
// computer's settings live in separate fields, so changing one leaves the other as it was. The
// HostStub_ functions create a locale with one reference and then alter texts, flags and profile
// entries on that object alone.
struct CProfile {
  std::map<std::u16string, std::u16string> intl;
  std::array<std::u16string, 7> systemWeekdays;  // Sunday first
  std::array<std::u16string, 13> systemMonths;
  std::array<std::u16string, 13> systemAbbreviations;
  std::u16string shortDate, weekdays, months, timeMask, morning, afternoon, duration, diskUnits, currency;
  CLocaleNumberSettings numbers;
  CLocaleCurrencySettings currencySettings;
  std::array<std::u16string, 24> captions;
  bool hasCaptions;
};

CProfile EnglishProfile() {
  CProfile p;
  p.intl = {{u"iCurrDigits", u"2"}, {u"iCurrency", u"0"},       {u"iDigits", u"2"},
            {u"sCurrency", u"$"},   {u"sDecimal", u"."},        {u"sShortDate", u"M/d/yyyy"},
            {u"sThousand", u","},   {u"sTimeFormat", u"h:mm:ss tt"}, {u"iNegCurr", u"0"}};
  p.systemWeekdays = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  // The months sit at indexes 1 to 12, so index 0 holds an empty filler and GetSystemDateName can
  // use the month number directly.
  p.systemMonths = {u"",     u"January", u"February", u"March",     u"April",   u"May",      u"June",
                    u"July", u"August",  u"September", u"October", u"November", u"December"};
  p.systemAbbreviations = {u"", u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  // The element's masks use J, M and A for day, month and year in both profiles, while the
  // sShortDate entry of intl uses d, M and y. The two notations are read through different getters
  // and must not be mixed.
  p.shortDate = u"MM/JJ/AAAA";
  // This list starts with Monday, unlike systemWeekdays, which starts with Sunday: entry 0 here is
  // Monday, but systemWeekdays[0] is Sunday.
  p.weekdays = u"Monday;Tuesday;Wednesday;Thursday;Friday;Saturday;Sunday";
  p.months = u"January;February;March;April;May;June;July;August;September;October;November;December";
  p.timeMask = u"H:MM AM";
  p.morning = u"AM";
  p.afternoon = u"PM";
  p.duration = u"+2J d HH h MM m";
  p.diskUnits = u"byte(s);KB;MB;GB;TB;PB";
  p.currency = u"$";
  p.numbers = {2, u',', u'.', 1};
  // The symbol pointer stays null here because a pointer into p.currency could dangle once the
  // profile is moved or its text changed. GetCurrencySettings fills it in on each call.
  p.currencySettings = {nullptr, 2, u',', u'.', 0, 1};
  p.captions = {u"RAA year(s) ago",  u"a year ago",       u"RMM month(s) ago",  u"a month ago",
                u"RWW week(s) ago",  u"last week",        u"RJJ day(s) ago",    u"yesterday",
                u"RHH hour(s) ago",  u"Rmm minute(s) ago", u"RSS second(s) ago", u"now",
                u"in RSS second(s)", u"in Rmm minute(s)",  u"in RHH hour(s)",    u"tomorrow",
                u"in RJJ day(s)",    u"next week",        u"in RWW week(s)",    u"next month",
                u"in RMM month(s)",  u"next year",        u"in RAA year(s)",    u"today"};
  p.hasCaptions = true;
  return p;
}

// morning and afternoon are left empty, which GetTimeSettings turns into null pointers: a 24-hour
// clock has no such marks. The captions stay empty as well, and hasCaptions keeps them from being
// handed out.
CProfile FrenchProfile() {
  CProfile p;
  p.intl = {{u"iCurrDigits", u"2"}, {u"iCurrency", u"3"},    {u"iDigits", u"2"},
            {u"sCurrency", u"\u20AC"}, {u"sDecimal", u","},  {u"sShortDate", u"dd/MM/yyyy"},
            {u"sThousand", u" "},   {u"sTimeFormat", u"HH:mm:ss"}, {u"iNegCurr", u"8"}};
  p.systemWeekdays = {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"};
  p.systemMonths = {u"",        u"janvier", u"février",   u"mars",    u"avril",    u"mai",     u"juin",
                    u"juillet", u"août",    u"septembre", u"octobre", u"novembre", u"décembre"};
  p.systemAbbreviations = {u"", u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin",
                           u"juil.", u"août", u"sept.", u"oct.", u"nov.", u"déc."};
  p.shortDate = u"JJ/MM/AAAA";
  p.weekdays = u"lundi;mardi;mercredi;jeudi;vendredi;samedi;dimanche";
  p.months = u"janvier;février;mars;avril;mai;juin;juillet;août;septembre;octobre;novembre;décembre";
  p.timeMask = u"HH:MM";
  p.duration = u"+2J j HH h MM m";
  p.diskUnits = u"octet(s);Ko;Mo;Go;To;Po";
  p.currency = u"\u20AC";
  p.numbers = {2, u' ', u',', 1};
  p.currencySettings = {nullptr, 2, u' ', u',', 3, 8};
  p.hasCaptions = false;  // the module's own captions
  return p;
}

std::string Narrow100(const char16_t* text) { return Narrow(text, 100); }

// Copies as much as fits and always terminates what it writes; the result counts the characters
// without the terminator. With "Wednesday" and a capacity of 5, n is min(9, 4) = 4, so the buffer
// gets "Wedn" and the answer is 4. A null buffer or a capacity of zero or less writes nothing and
// answers 0.
int32_t CopyOut(const std::u16string& text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.size()), capacity - 1);
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

class CStandInLocale final : public IHostLocale {
 public:
  // Any value other than 1 gives the English profile.
  explicit CStandInLocale(int32_t profile) : m_profile(profile == 1 ? FrenchProfile() : EnglishProfile()) {}

  int32_t AddRef() override { return ++m_refs; }
  int32_t Release() override {
    // The count is read once, from the decrement itself. Reading m_refs again afterwards could
    // touch an object that another thread has just deleted.
    const int32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  int32_t GetVersion() override { return m_version; }
  bool GetDateSettings(CLocaleDateSettings& out) override {
    // With the flag off the getter answers false and leaves out unchanged. The time, number and
    // currency getters follow the same rule.
    if (!m_flags[kLocaleHasDate]) return false;
    out = {m_profile.shortDate.c_str(), m_profile.weekdays.c_str(), m_profile.months.c_str()};
    return true;
  }
  bool GetTimeSettings(CLocaleTimeSettings& out) override {
    if (!m_flags[kLocaleHasTime]) return false;
    // An empty mark is passed as null, not as an empty string, so a test can remove AM or PM by
    // setting an empty or null text.
    out = {m_profile.timeMask.c_str(), m_profile.morning.empty() ? nullptr : m_profile.morning.c_str(),
           m_profile.afternoon.empty() ? nullptr : m_profile.afternoon.c_str()};
    return true;
  }
  bool GetNumberSettings(CLocaleNumberSettings& out) override {
    if (!m_flags[kLocaleHasNumbers]) return false;
    out = m_profile.numbers;
    return true;
  }
  bool GetCurrencySettings(CLocaleCurrencySettings& out) override {
    if (!m_flags[kLocaleHasCurrency]) return false;
    out = m_profile.currencySettings;
    out.pszSymbol = m_profile.currency.c_str();
    return true;
  }
  const char16_t* GetDurationMask() override {
    return m_flags[kLocaleHasDuration] ? m_profile.duration.c_str() : nullptr;
  }
  const char16_t* GetRelativeCaption(int32_t index) override {
    // Null means that the locale has no caption of its own for this index; the French profile
    // starts that way for all 24.
    if (!m_profile.hasCaptions || index < 0 || index >= 24) return nullptr;
    return m_profile.captions[static_cast<size_t>(index)].c_str();
  }
  const char16_t* GetDiskUnits() override { return m_profile.diskUnits.c_str(); }
  bool DateNamesFollowSystem() override { return m_flags[kLocaleDateFollows]; }
  bool TimeFollowsSystem() override { return m_flags[kLocaleTimeFollows]; }
  bool NumbersFollowSystem() override { return m_flags[kLocaleNumbersFollow]; }
  bool CurrencyFollowsSystem() override { return m_flags[kLocaleCurrencyFollows]; }
  bool UsesNarrowGroupSpace() override { return m_flags[kLocaleNarrowGroupSpace]; }
  int32_t GetProfileSetting(const char16_t* key, const char16_t* defaultText, char16_t* buffer,
                            int32_t capacity) override {
    RecordHostCall("Locale.GetProfileSetting", {}, Narrow100(key).c_str());
    // Only a missing entry falls back to defaultText. An entry stored with an empty value is
    // found, and gives an empty text and a length of 0.
    const auto found = key ? m_profile.intl.find(key) : m_profile.intl.end();
    if (found == m_profile.intl.end()) return CopyOut(defaultText ? defaultText : u"", buffer, capacity);
    return CopyOut(found->second, buffer, capacity);
  }
  int32_t GetSystemDateName(int32_t kind, int32_t index, char16_t* buffer, int32_t capacity) override {
    // Weekdays count from 0 (Sunday) to 6, months from 1 to 12. Any other kind or index answers 0
    // and does not touch the buffer.
    if (kind == kSystemWeekdayName && index >= 0 && index < 7) {
      return CopyOut(m_profile.systemWeekdays[static_cast<size_t>(index)], buffer, capacity);
    }
    if ((kind == kSystemMonthName || kind == kSystemMonthAbbreviation) && index >= 1 && index <= 12) {
      const auto& names = kind == kSystemMonthName ? m_profile.systemMonths : m_profile.systemAbbreviations;
      return CopyOut(names[static_cast<size_t>(index)], buffer, capacity);
    }
    return 0;
  }

  int32_t GetCharset() override { return m_charset; }
  int32_t GetLanguage() override { return m_language; }
  int32_t GetKind() override { return m_kind; }
  bool KeepsDayNameCase() override { return m_keepsCase; }
  bool IsRightToLeft() override { return m_rightToLeft; }

  void SetText(int32_t item, const char16_t* text) {
    // A null text is stored as an empty one, so the getters still have a string to point at.
    std::u16string value = text ? text : u"";
    switch (item) {
      case kLocaleShortDate: m_profile.shortDate = value; break;
      case kLocaleWeekdays: m_profile.weekdays = value; break;
      case kLocaleMonths: m_profile.months = value; break;
      case kLocaleTimeMask: m_profile.timeMask = value; break;
      case kLocaleMorning: m_profile.morning = value; break;
      case kLocaleAfternoon: m_profile.afternoon = value; break;
      case kLocaleDuration: m_profile.duration = value; break;
      case kLocaleDiskUnits: m_profile.diskUnits = value; break;
      case kLocaleCurrency: m_profile.currency = value; break;
      default:
        if (item >= kLocaleCaption0 && item < kLocaleCaption0 + 24) {
          m_profile.captions[static_cast<size_t>(item - kLocaleCaption0)] = value;
          // Setting one caption switches on the whole table. After only caption 0 is set on a
          // French locale, index 1 answers an empty string where it answered null before.
          m_profile.hasCaptions = true;
        }
        break;
    }
  }
  // Version, character set, language and kind keep the number as given, the other items only
  // whether it is non-zero. The separately stored items are tested first, and the range test at
  // the end keeps an unknown item from writing outside m_flags.
  void SetFlag(int32_t item, int32_t value) {
    if (item == kLocaleVersion) {
      m_version = value;
    } else if (item == kLocaleCharset) {
      m_charset = value;
    } else if (item == kLocaleLanguage) {
      m_language = value;
    } else if (item == kLocaleKind) {
      m_kind = value;
    } else if (item == kLocaleKeepsCase) {
      m_keepsCase = value != 0;
    } else if (item == kLocaleRightToLeft) {
      m_rightToLeft = value != 0;
    } else if (item > kLocaleVersion && item < kFlagCount) {
      m_flags[static_cast<size_t>(item)] = value != 0;
    }
  }
  void SetProfileSetting(const char* key, const char16_t* value) {
    std::u16string wide;
    // The step through unsigned char prevents sign extension: a byte 0xE9 becomes 0x00E9, not
    // 0xFFE9. A null key gives the empty key.
    for (; key && *key; ++key) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*key)));
    if (value) {
      m_profile.intl[wide] = value;
    } else {
      // A null value removes the entry, so that GetProfileSetting answers the caller's default
      // text again.
      m_profile.intl.erase(wide);
    }
  }
  int32_t References() const { return m_refs; }

 private:
  // Indexed by the flag items of HostStub.h.
  static constexpr int32_t kFlagCount = kLocaleNarrowGroupSpace + 1;

  // Starts at 1: the reference that belongs to the caller of HostStub_NewLocale.
  std::atomic<int32_t> m_refs{1};
  int32_t m_version = 7;
  int32_t m_charset = 0;
  int32_t m_language = 0;
  int32_t m_kind = 0;
  bool m_keepsCase = false;
  bool m_rightToLeft = false;
  // Position 0 belongs to the version item, which has its own field, so SetFlag never writes it.
  // Items 1 to 5 start on and 6 to 10 start off. The assertion below stops the build if the flag
  // items change in number without this list being looked at.
  std::array<bool, kFlagCount> m_flags{false, true, true, true, true, true, false, false, false, false, false};
  static_assert(kFlagCount == 11);
  CProfile m_profile;
};

}  // namespace
}  // namespace qz::standin

using qz::standin::CStandInLocale;

QZ_EXPORT void* HostStub_NewLocale(int32_t profile) {
  // The pointer becomes an IHostLocale before it becomes void*, because the other functions cast
  // it back through that same type. Both sides must name the same type for the address to be
  // right.
  return static_cast<qz::IHostLocale*>(new CStandInLocale(profile));
}

QZ_EXPORT void HostStub_SetLocaleText(void* locale, int32_t item, const char16_t* text) {
  if (locale) static_cast<CStandInLocale*>(static_cast<qz::IHostLocale*>(locale))->SetText(item, text);
}

QZ_EXPORT void HostStub_SetLocaleFlag(void* locale, int32_t item, int32_t value) {
  if (locale) static_cast<CStandInLocale*>(static_cast<qz::IHostLocale*>(locale))->SetFlag(item, value);
}

QZ_EXPORT void HostStub_SetLocaleProfileSetting(void* locale, const char* key, const char16_t* value) {
  if (locale) static_cast<CStandInLocale*>(static_cast<qz::IHostLocale*>(locale))->SetProfileSetting(key, value);
}

// Lets a test see whether the code it ran gave back the references it took; a null locale answers
// 0.
QZ_EXPORT int32_t HostStub_GetLocaleReferences(void* locale) {
  return locale ? static_cast<CStandInLocale*>(static_cast<qz::IHostLocale*>(locale))->References() : 0;
}
