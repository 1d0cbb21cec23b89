/*
 * Works on colour words that hold red in the low byte, then green, then blue, with reserved codes
 * above white. It steps colours lighter or darker, converts to and from hue, lightness and
 * saturation, reads CSS text, writes "#RRGGBB" and picks automatic colours. CSS text is stripped
 * of white space, matched against an ordered table of forms and then range-checked in one place.
 * Automatic colours start from a fixed table entry and, for higher numbers, have their lightness
 * shifted by a trip through HSL. Nothing is kept between calls.
 */
#include "foundation/values/Colour.h"

#include "foundation/core/ModuleServices.h"
#include "foundation/text/CaseTables1252.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace qz {

// Entries are colour words, not CSS order: 0x69BFFF is red 0xFF, green 0xBF, blue 0x69. The length
// of 11 is repeated as a literal in the index arithmetic further down, so the two must change
// together.
const uint32_t kAutoColoursA[11] = {0x69BFFF, 0xC79DFF, 0xF89DD7, 0xFFA3B2, 0xE8AF67, 0xE6C365,
                                    0xCBD75E, 0x71E388, 0x33E4B0, 0x2BEBD8, 0x40D4FF};
const uint32_t kAutoColoursB[11] = {0x2DBF8E, 0xE3BC6A, 0xCC8433, 0x8F8F8F, 0xFB5DAB, 0xF0298D,
                                    0x66B3FF, 0x2F90D6, 0x40D4FF, 0xB164D7, 0xAD33CC};

namespace {

// The grey ladder from light to dark.
constexpr uint32_t kGreyLadder[] = {kColourWhite, 0xF1800000u, 0xF1000000u, 0xF2000000u,
                                    0xF3000000u,  0xF3800000u, kColourBlack};
constexpr int kLadderSize = sizeof(kGreyLadder) / sizeof(kGreyLadder[0]);

// Position of a reserved ladder code (white and black are ordinary RGB words and
// step by components), -1 otherwise.
int LadderCodeIndex(uint32_t colour) {
  // Both ends are left out, so a rung found is 1 to 5 and the callers may read the entry before or
  // after it without a bounds check.
  for (int i = 1; i < kLadderSize - 1; ++i) {
    if (kGreyLadder[i] == colour) return i;
  }
  return -1;
}

uint32_t Red(uint32_t c) { return c & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

int ToComponent(double value) {
  const double scaled = value * 255.0;
  // Written as a negation so that NaN also ends up as 0. Other values are cut, not rounded: 0.5
  // gives 127.5 and so 127.
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 255.0) return 255;
  return static_cast<int>(scaled);
}

// Gives one component for a hue in degrees, between the low level m1 and the high level m2.
// Callers pass a hue of 0 to 360 shifted by at most 120, so a single turn of correction is enough.
double Channel(double h, double m1, double m2) {
  if (h > 360.0) h -= 360.0;
  if (h < 0.0) h += 360.0;
  if (h < 60.0) return m1 + (m2 - m1) * h / 60.0;
  if (h < 180.0) return m2;
  if (h < 240.0) return m1 + (m2 - m1) * (240.0 - h) / 60.0;
  return m1;
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A tiny scanf over the forms of a CSS colour: literal characters, "%1x" and "%2x"
// (hex fields of at most that many digits), "%d" (a signed decimal) and "%lg" (a
// decimal real). Like scanf it answers the count of fields read before the first
// mismatch; what follows the last field is not looked at.
struct CScanFields {
  long long integers[4] = {};
  double real = 0;
};

bool ScanInt(std::u16string_view text, size_t& pos, long long& out) {
  size_t i = pos;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const size_t digitsStart = i;
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Digits past the limit are consumed but not added, so the value stays below 1000000000 and
    // cannot overflow. Such a number is still far above 255 and is refused as a component later.
    if (value < 100000000) value = value * 10 + (text[i] - u'0');  // saturates out of range
  }
  if (i == digitsStart) return false;
  out = negative ? -value : value;
  pos = i;
  return true;
}

bool ScanReal(std::u16string_view text, size_t& pos, double& out) {
  // Collect [sign] digits [. digits] [e [sign] digits] as ASCII and convert in the
  // C locale's way (the decimal point is always '.').
  char buf[64];
  size_t n = 0;
  size_t i = pos;
  auto put = [&](char16_t c) {
    if (n + 1 < sizeof(buf)) buf[n++] = static_cast<char>(c);
  };
  auto isDigit = [&](size_t k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) put(text[i++]);
  size_t mantissaDigits = 0;
  while (isDigit(i)) {
    put(text[i++]);
    ++mantissaDigits;
  }
  if (i < text.size() && text[i] == u'.') {
    put(text[i++]);
    while (isDigit(i)) {
      put(text[i++]);
      ++mantissaDigits;
    }
  }
  // A sign or a point without any digit is no number; pos is left as it was.
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) ++k;
    // The exponent is taken only when a digit follows it: "1e" reads as 1 and leaves the "e"
    // unread.
    if (isDigit(k)) {
      for (size_t j = i; j < k; ++j) put(text[j]);
      i = k;
      while (isDigit(i)) put(text[i++]);
    }
  }
  // Locale-independent conversion: the decimal point is always '.'.
  double value = 0;
  // std::from_chars does not accept a leading plus sign, so it is skipped.
  const char* first = buf[0] == '+' ? buf + 1 : buf;
  if (std::from_chars(first, buf + n, value).ec != std::errc()) return false;
  out = value;
  pos = i;
  return true;
}

int Scan(std::u16string_view text, std::u16string_view form, CScanFields& fields) {
  size_t t = 0;
  int count = 0;
  int integerIndex = 0;
  for (size_t f = 0; f < form.size();) {
    if (form[f] != u'%') {
      if (t >= text.size() || text[t] != form[f]) return count;
      ++t;
      ++f;
      continue;
    }
    if (form.substr(f, 3) == u"%1x" || form.substr(f, 3) == u"%2x") {
      const size_t width = form[f + 1] - u'0';
      long long value = 0;
      size_t digits = 0;
      // Stops at the first character that is no hex digit, so a two-digit field may be filled by
      // one digit.
      while (digits < width && t < text.size() && HexDigit(text[t]) >= 0) {
        value = value * 16 + HexDigit(text[t++]);
        ++digits;
      }
      if (digits == 0) return count;
      fields.integers[integerIndex++] = value;
      f += 3;
    } else if (form.substr(f, 2) == u"%d") {
      if (!ScanInt(text, t, fields.integers[integerIndex])) return count;
      ++integerIndex;
      f += 2;
    } else {  // "%lg"
      if (!ScanReal(text, t, fields.real)) return count;
      f += 3;
    }
    ++count;
  }
  return count;
}

enum class AlphaFrom { kNone, kHexPair, kHexDigit, kReal };

// The field count must equal the number of % fields in the pattern, since a form is chosen by
// comparing it with Scan's answer.
struct CCssForm {
  std::u16string_view pattern;
  int fields;
  int componentScale;  // 17 for one hex digit, else 1
  AlphaFrom alpha;
};

// Order matters, because text after the last field is ignored. "#112233" would satisfy the
// one-digit forms, so the two-digit ones come first. "rgb(1,2,3,0.5)" would satisfy the
// three-field form and lose its alpha, so the four-field one comes before it.
constexpr CCssForm kCssForms[] = {
    {u"#%2x%2x%2x%2x", 4, 1, AlphaFrom::kHexPair},
    {u"#%2x%2x%2x", 3, 1, AlphaFrom::kNone},
    {u"#%1x%1x%1x%1x", 4, 17, AlphaFrom::kHexDigit},
    {u"#%1x%1x%1x", 3, 17, AlphaFrom::kNone},
    {u"rgb(%d,%d,%d,%lg)", 4, 1, AlphaFrom::kReal},
    {u"rgb(%d,%d,%d)", 3, 1, AlphaFrom::kNone},
    {u"rgba(%d,%d,%d,%lg)", 4, 1, AlphaFrom::kReal},
};

}  // namespace

bool IsSystemColour(uint32_t colour) {
  for (uint32_t code : kSystemColours) {
    if (code == colour) return true;
  }
  return false;
}

// The result is meant for component arithmetic: system colours count as white, and the unset,
// transparent and none codes become a word whose three components are all 255. Any other code
// comes back unchanged.
uint32_t SpecialColourToRgb(uint32_t colour) {
  if (IsSystemColour(colour)) return kColourWhite;
  if (colour == kColourUnset || colour == kColourTransparent || colour == kColourNone) return 0xFFFFFFFFu;
  return colour;
}

uint32_t ResolveColour(uint32_t colour, IColourResolver* resolver) {
  if (colour < kColourFirstSpecial) return colour;
  return resolver != nullptr ? resolver->ResolveColour(colour) : kColourWhite;
}

uint32_t DarkerColour(uint32_t colour) {
  const int rung = LadderCodeIndex(colour);
  // Ladder codes are stepped by position, as their low bytes are not real components. The last
  // rung, 0xF3800000, goes to black.
  if (rung >= 0) return kGreyLadder[rung + 1];
  if (colour == kColourTransparent) return colour;
  const uint32_t rgb = SpecialColourToRgb(colour);
  // The components are unsigned, so without the test 40 - 64 would wrap to a huge number instead
  // of stopping at 0.
  auto lower = [](uint32_t c) { return c <= 64 ? 0u : c - 64; };
  return Rgb(lower(Red(rgb)), lower(Green(rgb)), lower(Blue(rgb)));
}

uint32_t LighterColour(uint32_t colour) {
  const int rung = LadderCodeIndex(colour);
  if (rung >= 0) return kGreyLadder[rung - 1];
  if (colour == kColourTransparent) return colour;
  const uint32_t rgb = SpecialColourToRgb(colour);
  // From 192 up, adding 64 would pass 255 and spill into the next component.
  auto raise = [](uint32_t c) { return c >= 192 ? 255u : c + 64; };
  return Rgb(raise(Red(rgb)), raise(Green(rgb)), raise(Blue(rgb)));
}

uint32_t ContrastingTextColour(uint32_t background) {
  const double luma = Red(background) * 0.299 + Green(background) * 0.587 + Blue(background) * 0.114;
  // White text is chosen while the truncated luma is 189 or less. Mid grey 0x808080 has 128 and
  // gets white; 0x00FFFF (yellow) has 225 and gets black.
  return 255 - static_cast<int>(luma) > 65 ? kColourWhite : kColourBlack;
}

void RgbToHsl(uint32_t colour, CHslColour& out) {
  const double r = Red(colour) / 255.0;
  const double g = Green(colour) / 255.0;
  const double b = Blue(colour) / 255.0;
  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  const double l = (max + min) / 2.0;
  double h = 0;
  double s = 0;
  // For a grey max equals min: hue and saturation stay 0, and the divisions by d are avoided.
  if (max != min) {
    const double d = max - min;
    s = l <= 0.5 ? d / (max + min) : d / (2.0 - max - min);
    const double rc = (max - r) / d;
    const double gc = (max - g) / d;
    const double bc = (max - b) / d;
    if (r == max) {
      // The 6 keeps the hue positive when red is largest, giving 300 to 420 degrees before the
      // fold below. Pure red comes out as 360, not 0, which Channel handles alike.
      h = bc - gc + 6.0;
    } else if (g == max) {
      h = rc - bc + 2.0;
    } else {
      h = gc - rc + 4.0;
    }
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    if (h > 360.0) h -= 360.0;
  }
  out.hue = h;
  out.lightness = std::fmax(std::fmin(l * 100.0, 100.0), 0.0);
  out.saturation = std::fmax(std::fmin(s * 100.0, 100.0), 0.0);
}

// Mind the parameter order: lightness comes before saturation. Hue is in degrees, the other two in
// percent.
void HslToRgb(uint32_t& out, double hue, double lightness, double saturation) {
  if (saturation == 0.0) {
    const int grey = ToComponent(lightness / 100.0);
    out = Rgb(grey, grey, grey);
    return;
  }
  const double l = lightness / 100.0;
  const double s = saturation / 100.0;
  // m2 is the highest component and m1 the lowest. Hue 240, lightness 50, saturation 100 give m2 =
  // 1 and m1 = 0; only the blue channel, asked at 120 degrees, gets m2, so the word is 0xFF0000.
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  out = Rgb(ToComponent(Channel(hue + 120.0, m1, m2)), ToComponent(Channel(hue, m1, m2)),
            ToComponent(Channel(hue - 120.0, m1, m2)));
}

// Alpha sits between green and blue in the parameter list. An alpha of -1 means that none was
// given. On failure both outputs are left untouched.
bool MakeColourFromParts(int red, int green, double alpha, int blue, uint32_t& colour, double& outAlpha) {
  if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) return false;
  if (!((alpha >= 0.0 && alpha <= 1.0) || alpha == -1.0)) return false;
  colour = Rgb(red, green, blue);
  outAlpha = alpha;
  return true;
}

bool ParseCssColour(std::u16string_view text, uint32_t& colour, double& alpha) {
  // The text without any white space anywhere.
  std::u16string clean;
  clean.reserve(text.size());
  for (char16_t c : text) {
    // Dropping the spaces lets "rgb( 1, 2, 3 )" match a pattern written without them.
    if (!IsSpace(c)) clean.push_back(c);
  }
  if (clean.empty()) return false;
  for (const CCssForm& form : kCssForms) {
    CScanFields fields;
    // "#123" fills two fields of each two-digit form and three of the four-field one-digit form,
    // so it falls through to the last hex form, where 1, 2, 3 become 0x11, 0x22, 0x33.
    if (Scan(clean, form.pattern, fields) != form.fields) continue;
    const long long* v = fields.integers;
    const auto component = [&](int i) -> int {
      const long long c = v[i] * form.componentScale;
      // Anything outside -1 to 256 becomes -1, so the narrowing to int keeps its meaning and
      // MakeColourFromParts refuses it.
      return c < -1 || c > 256 ? -1 : static_cast<int>(c);
    };
    double a = -1.0;
    switch (form.alpha) {
      case AlphaFrom::kNone: break;
      case AlphaFrom::kHexPair: a = static_cast<double>(v[3]) / 255.0; break;
      // A single digit is doubled as in the components: 8 counts as 0x88, and 136 / 255 is about
      // 0.53.
      case AlphaFrom::kHexDigit: a = static_cast<double>(v[3] * 17) / 255.0; break;
      case AlphaFrom::kReal: a = fields.real; break;
    }
    // The first form with a full field count decides. "rgb(300,0,0)" fails here and no further
    // form is tried.
    return MakeColourFromParts(component(0), component(1), a, component(2), colour, alpha);
  }
  return false;
}

bool ColourToValueText(uint32_t colour, CRefString& text) {
  // Every word above white is a reserved code or no colour at all, and has no hex text.
  if (colour > kColourWhite) {
    text.Empty();
    return false;
  }
  // The word is 0x00BBGGRR; the text shows red first.
  static const char16_t kHex[] = u"0123456789ABCDEF";
  // Swaps red and blue: the word 0x0080FF becomes 0xFF8000 and is written as "#FF8000".
  const uint32_t rrggbb = (Red(colour) << 16) | (Green(colour) << 8) | Blue(colour);
  char16_t out[7] = {u'#'};
  for (int i = 0; i < 6; ++i) out[1 + i] = kHex[(rrggbb >> (20 - 4 * i)) & 0xF];
  return text.Assign(out, 7) == 0;
}

bool ColourToValueText(uint32_t colour, CValue& value) {
  CRefString text;
  const bool done = ColourToValueText(colour, text);
  // The value is set even when the colour had no text, so the caller then finds an empty string
  // along with false.
  if (value.SetString(text) >= kValueFirstError) return false;
  return done;
}

bool ColourValueToText(const CValue& source, CValue& value) {
  int64_t number = 0;
  if (source.GetInt64Widened(number) != kValueDone) {
    // Any other type goes through the runtime's conversion, on a copy.
    CValue converted(source);
    if (converted.ConvertTo(kTypeInt32, nullptr, 1) >= kValueFirstError) return false;
    int32_t word = 0;
    if (converted.GetInt(word) != kValueDone) return false;
    // A negative number is allowed, since a code with its top bit set looks like one when signed:
    // -251658240 casts back to 0xF1000000.
    number = word;
  }
  // A colour word is 32 bits: an integer outside them is no colour (an empty text
  // and false below), never a colour of its low bits.
  const uint32_t colour = number >= INT32_MIN && number <= UINT32_MAX ? static_cast<uint32_t>(number)
                                                                      : kColourTransparentAlt;
  return ColourToValueText(colour, value);
}

// The remainder of n by 11 picks the entry and the lap k shifts its lightness. For n = 25 that is
// entry 3 on lap 2, made 9 points lighter. Laps 3 to 10 darken by 4.5 up to 36 points, and lap 11
// starts again with the plain entries.
uint32_t GetTableColour(int64_t n, int mode, const uint32_t (&table)[11]) {
  if (n < 0) return 0;
  if (n < 11 && mode != 2) return table[n];
  const uint32_t entry = table[n % 11];
  const int64_t k = (n / 11) % 11;
  if (k == 0 && mode != 2) return entry;
  CHslColour hsl;
  RgbToHsl(entry, hsl);
  double l = hsl.lightness;
  if (k == 1 || k == 2) {
    l += 4.5 * static_cast<double>(k);
  } else if (k > 2) {
    l -= 4.5 * static_cast<double>(k - 2);
  }
  if (mode == 2) {
    // Mode 2 gives pale colours only: lightness 50 becomes 75 and is lifted to 80, 60 becomes 90,
    // and anything from 66 up stops at 99.
    l = std::fmin(std::fmax(80.0, 1.5 * l), 99.0);
  } else {
    l = std::fmin(std::fmax(l, 10.0), 92.0);
  }
  uint32_t out = 0;
  HslToRgb(out, hsl.hue, l, hsl.saturation);
  return out;
}

int ColourIndexOfText(std::u16string_view text, int mode) {
  if (text.empty()) return 0;
  if (text[0] >= u'0' && text[0] <= u'9') {
    long long number = 0;
    for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
      number = number * 10 + (text[i] - u'0');
      // Capping after each digit keeps a long run of digits from overflowing and the answer within
      // int.
      if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;
    }
    // Numbers in text count from 1, so "12abc" gives index 11. A text starting with zero only,
    // such as "0", goes on to the hash.
    if (number > 0) return static_cast<int>(number - 1);
  }
  uint32_t h = 0;
  // A plain sum of upper-cased characters ignores their order: "AB" and "BA" both give 131, hence
  // index 6, or 10 in mode 3.
  for (char16_t c : text) h += UpperCaseWide(c);
  if (mode == 3) return static_cast<int>(h % 11);
  return static_cast<int>((743u * h + 89u) % 33u);
}

uint32_t GetAutoColour(int64_t n, int mode, IPaletteColours* palettes) {
  if (mode == 3) {
    // Steps through the table by threes, reaching each of the 11 entries once in 11 consecutive
    // numbers. The second + 11 and % 11 keep a negative remainder in range: n = 0 gives -1 and
    // then 10.
    const int64_t index = ((3 * n - 1) % 11 + 11) % 11;
    const uint32_t entry = kAutoColoursA[index];
    if (!palettes) return entry;
    // The palette slot follows n itself, not the stepped index, and lies between 123 and 133; the
    // table entry goes along as the second argument.
    return palettes->PaletteColour((n % 11 + 11) % 11 + 123, entry);
  }
  return GetTableColour(n, mode, mode == 1 || mode == 2 ? kAutoColoursB : kAutoColoursA);
}

}  // namespace qz
