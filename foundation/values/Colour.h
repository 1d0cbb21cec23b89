#pragma once
// Colour words. Every colour property is an unsigned 32-bit word: 0x00BBGGRR for an
// RGB colour (red in the low byte), a band of reserved codes above it for system and
// default colours that the drawing side resolves, and codes for "no colour".
#include <cstdint>
#include <string_view>

namespace qz {

class CRefString;
class CValue;

inline constexpr uint32_t kColourBlack = 0x00000000u;
inline constexpr uint32_t kColourWhite = 0x00FFFFFFu;
// Transparent: both codes.
inline constexpr uint32_t kColourTransparent = 0xFF000000u;
inline constexpr uint32_t kColourTransparentAlt = 0xFFFFFFFFu;  // -1
inline constexpr uint32_t kColourNone = 0xFF000001u;
// A colour that was never given.
inline constexpr uint32_t kColourUnset = 0xFBADC0DEu;
// The first word that is not an RGB colour.
inline constexpr uint32_t kColourFirstSpecial = 0x01000000u;

// The system and default colours, resolved by the drawing side. The grey ladder
// from light to dark is white, 0xF1800000, 0xF1000000, 0xF2000000, 0xF3000000,
// 0xF3800000, black.
inline constexpr uint32_t kSystemColours[16] = {
    0xF1000000u, 0xF1800000u, 0xF2000000u, 0xF3000000u, 0xF3800000u, 0xF4000000u,
    0xF4800000u, 0xF5000000u, 0xF5800000u, 0xF6000000u, 0xF6800000u, 0xF7000000u,
    0xF7000001u, 0xF7800000u, 0xF7900001u, 0xF7900002u,
};

bool IsSystemColour(uint32_t colour);

// The drawing side's resolution of a reserved colour code to RGB.
class IColourResolver {
 public:
  virtual uint32_t ResolveColour(uint32_t colour) = 0;

 protected:
  ~IColourResolver() = default;
};

// System and default codes give white; 0xFBADC0DE, 0xFF000000 and 0xFF000001 give
// 0xFFFFFFFF; every other word is returned unchanged.
uint32_t SpecialColourToRgb(uint32_t colour);
// RGB words as they are; others through the resolver (white without one).
uint32_t ResolveColour(uint32_t colour, IColourResolver* resolver);
// One step darker / lighter: ladder codes step along the grey ladder; other words
// lose / gain 64 on each component.
uint32_t DarkerColour(uint32_t colour);
uint32_t LighterColour(uint32_t colour);
// True for the transparent codes 0xFF000000 and 0xFFFFFFFF.
inline bool IsColourNone(uint32_t colour) {
  return colour == kColourTransparent || colour == kColourTransparentAlt;
}
// White on dark backgrounds, black on light ones.
uint32_t ContrastingTextColour(uint32_t background);

// Hue in degrees 0..360, lightness 0..100, saturation 0..100, in this order.
struct CHslColour {
  double hue = 0;
  double lightness = 0;
  double saturation = 0;
};
void RgbToHsl(uint32_t colour, CHslColour& out);
// The top byte of the result is 0.
void HslToRgb(uint32_t& out, double hue, double lightness, double saturation);

// Succeeds when red, green and blue are 0..255 and alpha is in 0..1 or exactly -1;
// the colour becomes red | green << 8 | blue << 16.
[[nodiscard]] bool MakeColourFromParts(int red, int green, double alpha, int blue, uint32_t& colour, double& outAlpha);
// A CSS colour text ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(r,g,b)",
// "rgb(r,g,b,a)", "rgba(r,g,b,a)"; white space anywhere is ignored) to a colour
// and an alpha (-1 when the text gave none). False leaves the outputs unset.
[[nodiscard]] bool ParseCssColour(std::u16string_view text, uint32_t& colour, double& alpha);

// The text form of a colour in a language value: "#RRGGBB" for a colour up to
// 0x00FFFFFF (true); a larger word gives an empty text and false.
[[nodiscard]] bool ColourToValueText(uint32_t colour, CRefString& text);
// The same into a language value, which becomes a wide text ("#RRGGBB", or empty
// and false for a larger word).
[[nodiscard]] bool ColourToValueText(uint32_t colour, CValue& value);
// Reads the source value as an integer colour word and continues with
// ColourToValueText. False, with the value untouched, when the source cannot be
// read as an integer (a conversion answer of 100 or more).
[[nodiscard]] bool ColourValueToText(const CValue& source, CValue& value);

// The automatic colours of the items of a series (stored 0x00BBGGRR): table A for
// modes 0 and below and above 3, table B for modes 1 and 2.
extern const uint32_t kAutoColoursA[11];
extern const uint32_t kAutoColoursB[11];
// Item n's colour from an 11-entry table: the entries themselves for the first 11
// items (except in mode 2), then lighter and darker cycles of them.
uint32_t GetTableColour(int64_t n, int mode, const uint32_t (&table)[11]);
// The palettes that mode 3 of the automatic colours asks: those of the page-engine
// manager that the asking control's page belongs to (or, for a language function, the
// manager the call runs under).
class IPaletteColours {
 public:
  // The colour (0x00BBGGRR) of palette entry `colourNumber`, `defaultColour` when no
  // palette has it.
  virtual uint32_t PaletteColour(int64_t colourNumber, uint32_t defaultColour) = 0;

 protected:
  ~IPaletteColours() = default;
};
// The automatic colour of item n of a series: mode 3 takes entry (3n - 1) mod 11 of
// table A and the palette colour (n mod 11) + 123 through the palettes (the entry
// itself without any); modes 1 and 2 use table B, the others table A (GetTableColour).
uint32_t GetAutoColour(int64_t n, int mode, IPaletteColours* palettes);
// The series index of a text: 0 when empty, n - 1 for a leading number n > 0,
// otherwise a hash of the upper-cased text (mod 11 in mode 3, else mod 33).
int ColourIndexOfText(std::u16string_view text, int mode);

}  // namespace qz
