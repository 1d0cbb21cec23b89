#pragma once
// The host's string service: locale-aware comparison and case/accent mapping of
// texts. The module carries no locale tables; it hands texts to this service.
// Texts are UTF-16 unless said otherwise; a length of -1 means zero-terminated;
// comparisons answer negative, 0 or positive.
#include <cstdint>

namespace qz {

// Service flags.
inline constexpr uint32_t kStrIgnoreCase = 0x1;
inline constexpr uint32_t kStrIgnoreAccents = 0x2;
// The module's own bit: take the locale the service derives from the text
// (removed before the flags reach the service).
inline constexpr uint32_t kStrLocaleOfText = 0x10000000;
// Added by the module when it compares pieces of texts.
inline constexpr uint32_t kStrPieces = 0x20000000;
// The loose narrow comparison.
inline constexpr uint32_t kStrLooseNarrow = 0x40000003;

// Fixed locales: the user default for comparisons, 1036 for mappings.
inline constexpr int32_t kLocaleUserDefault = 1024;
inline constexpr int32_t kLocaleMapping = 1036;

class IHostStringService {
 public:
  // Slots 0 to 2 belong to the host; the module never calls them.
  virtual void Reserved0() = 0;  // slot 0
  virtual void Reserved1() = 0;  // slot 1
  virtual void Reserved2() = 0;  // slot 2
  // Slot 3: a parameterless query whose answer the element code uses as a
  // fallback value.
  virtual int32_t GetFallbackValue() = 0;
  // Slot 4: the locale of a text (a host may also take a locale number here).
  virtual int32_t GetLocaleOfText(const char16_t* text) = 0;
  // Slot 5: compare in the locale of the text.
  virtual int32_t CompareInTextLocale(uint32_t flags, const char16_t* text1, int32_t length1,
                                      const char16_t* text2, int32_t length2) = 0;
  virtual void Reserved6() = 0;  // slot 6
  // Slot 7: compare in a locale.
  virtual int32_t Compare(int32_t locale, uint32_t flags, const char16_t* text1, int32_t length1,
                          const char16_t* text2, int32_t length2) = 0;
  // Slot 8: compare narrow texts.
  virtual int32_t CompareNarrow(int32_t locale, uint32_t flags, const char* text1, int32_t length1,
                                const char* text2, int32_t length2) = 0;
  virtual void Reserved9() = 0;   // slot 9
  virtual void Reserved10() = 0;  // slot 10
  // Slot 11: map characters with a mapping mode; answers the characters written.
  virtual int32_t MapChars(uint32_t mode, char16_t* output, int32_t outputCapacity,
                           const char16_t* input, int32_t inputLength) = 0;
  virtual void Reserved12() = 0;  // slot 12
  // Slot 13: map a text in a locale; answers the characters written.
  virtual int32_t MapText(int32_t locale, uint32_t flags, const char16_t* input, int32_t inputLength,
                          char16_t* output, int32_t outputLength) = 0;
  // Slot 14: map a narrow text in a locale; answers the bytes written.
  virtual int32_t MapNarrowText(int32_t locale, uint32_t flags, char* output, int32_t outputLength,
                                const char* input, int32_t inputLength) = 0;

 protected:
  ~IHostStringService() = default;
};

// The module-wide service (the module's services): bound at attach, replaced only by
// the host's replacement command. Null until a host gives one.
IHostStringService* GetHostStringService();
// The host's service, or, without a host, the module's standalone service.
IHostStringService& StringService();
// The parameterless query of the host's service; 0 without one.
int32_t QueryStringServiceFallback();

}  // namespace qz
