#pragma once
// CFontDescriptor: a font as the page description or a program set it (a LOGFONTW),
// with the two CSS texts the browser side uses for the same font (a size: keyword,
// length or percentage; a family: face names in order of preference) and the text
// colour. On demand it resolves the concrete LOGFONTW to draw with: the first
// installed face of the family list and the CSS size as a pixel height. Embedded by
// value in the text styles and style records, never shared.
#include <cstdint>

#include "drawing/fonts/GdiFont.h"
#include "drawing/fonts/LogFont.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CDrawContext;
class CSerialStream;
class IPaintFontObject;
class IPaintSurface;

// The owning element's code-page source.
class ICodePageSource {
 public:
  virtual uint32_t GetCodePage() = 0;  // slot 0
  // Slot 1: whether captions of the element's styles are laid out on the server
  // (non-zero: yes, which is what an element answers unless it says otherwise).
  virtual int32_t LaysOutCaptions() { return 1; }

 protected:
  ~ICodePageSource() = default;
};

// Point sizes of the CSS size keywords xx-small .. xx-large and beyond, by index.
inline constexpr int32_t kCssPointSizes[8] = {7, 10, 12, 14, 18, 24, 36, 48};
inline constexpr int32_t kDefaultPointsSerif = 12;
inline constexpr int32_t kDefaultPointsSansSerif = 10;
inline constexpr const char16_t* kFallbackFace = u"Times New Roman";

// Index of a CSS size keyword or relative size ("+1", "-2", "x-large", "smaller"),
// not clamped; texts compared exactly. `serif` is 1 or 0.
int32_t CssSizeKeywordIndex(const char16_t* text, int32_t serif);
// Height of a CSS length ("12pt", "1.5cm", "50%"); 12 for a unit it does not take.
// Results beyond 32 bits saturate.
int32_t CssLengthToHeight(const char16_t* text, int32_t serif);

class CFontDescriptor {
 public:
  static constexpr uint32_t kTag = 0xdb3450bbu;
  static constexpr int32_t kVersion = 12202;
  static constexpr int32_t kOldestVersion = 12200;
  static constexpr int32_t kNewestVersion = 12299;
  static constexpr int32_t kFamilyTextVersion = 12201;  // first version with the family text

  explicit CFontDescriptor(ICodePageSource* owner = nullptr);
  ~CFontDescriptor();
  CFontDescriptor(const CFontDescriptor&) = delete;
  CFontDescriptor& operator=(const CFontDescriptor&) = delete;

  // Keeps the LOGFONTW; a non-empty size text is kept and zeroes the kept height, an
  // empty or null one clears it; an empty or null face text takes the LOGFONTW's face.
  void SetLogFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText);
  // Any output may be null. The face text is the family text, else the LOGFONTW's
  // face, else empty.
  void GetLogFont(LOGFONTW* font, CRefString* sizeText, CRefString* faceText) const;
  // LOGFONTW, texts and colour; the owner, resolved font and handle stay.
  void CopyFrom(const CFontDescriptor& other);
  bool IsSameFont(const CFontDescriptor& other) const;
  // Deletes the handle and empties both texts.
  void ClearFont();

  // The LOGFONTW to draw with, the family list searched on the surface (may be null).
  void ResolveLogFont(IPaintSurface* surface, LOGFONTW& out) const;
  // A font handle for the context, cached while the resolved LOGFONTW stays the same.
  HFONT CreateFont(CDrawContext& context);
  // A font object of the surface set to the resolved LOGFONTW (the caller releases
  // it); null when the surface has none or refuses the font.
  IPaintFontObject* CreateFontObject(IPaintSurface* surface) const;
  // The size text, else the height as "<n>px", else "12pt".
  CRefString GetSizeText() const;

  void Save(CSerialStream& stream) const;
  // Strict: 310011 on an overrun or a malformed text, 310014/310084 on a version
  // outside 12200..12299; a failed load leaves the descriptor as it was.
  void Load(CSerialStream& stream);
  // Save, then a block of version 12202 holding the note as a narrow text.
  void SaveWithNote(CSerialStream& stream, const char* note) const;

  const LOGFONTW& GetKeptLogFont() const { return m_logFont; }
  const CRefString& GetSizeTextKept() const { return m_sizeText; }
  const CRefString& GetFamilyText() const { return m_familyText; }
  uint32_t GetColour() const { return m_colour; }
  void SetColour(uint32_t colour) { m_colour = colour; }
  ICodePageSource* GetOwner() const { return m_owner; }
  // Field access for the styles that merge parts of one font into another.
  LOGFONTW& KeptLogFont() { return m_logFont; }
  void SetSizeTextKept(const CRefString& text) { m_sizeText = text; }
  void SetFamilyText(const CRefString& text) { m_familyText = text; }

 private:
  LOGFONTW m_logFont{};
  CRefString m_sizeText;
  CRefString m_familyText;
  uint32_t m_colour = 0;
  ICodePageSource* m_owner = nullptr;
  LOGFONTW m_resolvedLogFont{};
  HFONT m_fontHandle = nullptr;
};

}  // namespace qz
