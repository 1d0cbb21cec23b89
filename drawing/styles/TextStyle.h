#pragma once
// CTextStyle: how one text is drawn on the server: colours, alignment, rectangle,
// font and a text effect, with its saved form.
#include <cstdint>

#include "drawing/fonts/FontDescriptor.h"
#include "drawing/styles/FrameStyle.h"

namespace qz {

struct CTextDrawOptions;
class IPaintSurface;

// Width and height of a measured text.
struct CTextExtent {
  int32_t width = 0;
  int32_t height = 0;
};

class CTextStyle : public CStyleObject {
 public:
  static constexpr int32_t kVersion = 601;
  static constexpr int32_t kEffectVersion = 602;  // written when the effect is set
  static constexpr int32_t kUnversioned = 600;
  static constexpr int32_t kNewestVersion = 605;
  static constexpr uint32_t kDefaultEffectColour = 0x808080u;
  // Measure flag: limit the measure to the box, multi-line and wrapped.
  static constexpr int32_t kMeasureInBox = 1;

  explicit CTextStyle(ICodePageSource* owner = nullptr);
  ~CTextStyle() override;

  // Every field; the font texts are shared, the font handle stays with its owner.
  void CopyFrom(const CTextStyle& other);

  CFontDescriptor& Font() { return m_font; }
  const CFontDescriptor& Font() const { return m_font; }
  uint32_t GetTextColour() const { return m_font.GetColour(); }
  void SetTextColour(uint32_t colour) { m_font.SetColour(colour); }
  uint32_t GetBackColour() const { return m_backColour; }
  void SetBackColour(uint32_t colour) { m_backColour = colour; }
  int32_t GetHAlign() const { return m_hAlign; }
  int32_t GetVAlign() const { return m_vAlign; }
  void SetAlignment(int32_t vertical, int32_t horizontal) {
    m_vAlign = vertical;
    m_hAlign = horizontal;
  }
  const RECT& GetTextRect() const { return m_textRect; }
  void SetTextRect(const RECT& rect) { m_textRect = rect; }
  int32_t GetMultiLine() const { return m_multiLine; }
  void SetMultiLine(int32_t on) { m_multiLine = on; }
  int32_t GetWordWrap() const { return m_wordWrap; }
  // Answers the old value.
  int32_t SetWordWrap(int32_t on);
  int32_t GetEffect() const { return m_effect; }
  void SetEffect(int32_t effect, uint32_t colour, uint32_t secondColour) {
    m_effect = effect;
    m_effectColour = colour;
    m_effectColour2 = secondColour;
  }
  uint32_t GetEffectColour() const { return m_effectColour; }
  uint32_t GetEffectColour2() const { return m_effectColour2; }
  int32_t GetSingleCall() const { return m_singleCall; }
  void SetSingleCall(int32_t on) { m_singleCall = on; }
  int32_t GetOptionWord() const { return m_optionWord; }
  void SetOptionWord(int32_t word) { m_optionWord = word; }
  void SetNoRightAlign(int32_t on) { m_noRightAlign = on; }
  int32_t GetTextInset() const { return m_textInset; }
  void SetTextInset(int32_t inset) { m_textInset = inset; }
  int32_t GetCachedLineHeight() const { return m_cachedLineHeight; }

  void FillTextOptions(CTextDrawOptions& options) const;
  // The height of one line ("A" measured 1000 wide), cached; context may be null.
  int32_t GetLineHeight(CDrawContext* context);
  // 0 x 0 for an empty text or without a surface; context may be null.
  CTextExtent MeasureText(CDrawContext* context, const char16_t* text, CTextExtent box, int32_t flags) const;
  // The text's extent fitted into the text rectangle (kind 1: with the line check
  // of multi-line texts; kind 2: never wrapped again).
  CTextExtent FitText(CDrawContext* context, const char16_t* text, int32_t kind);
  // Where the text goes in the text rectangle by the alignments.
  void PlaceText(CDrawContext* context, const char16_t* text, RECT& out);
  // Draws the text in its place with its effect; answers 1, or 0 without surface.
  int32_t Draw(CDrawContext& context, const char16_t* text, bool embossed);
  void DrawOutlined(CDrawContext& context, const char16_t* text, const RECT& rect, bool embossed);
  // The background (unless none), then the text in the colour.
  void DrawTextAt(CDrawContext& context, const char16_t* text, const RECT* rect, uint32_t colour);
  void DrawTextPlain(CDrawContext& context, const char16_t* text, const RECT* rect, uint32_t colour);

  void Save(CSerialStream& stream) const;
  // Versions 600 (no version word: a first word of 600 or less, or above 605) to
  // 605; captionFlag (may be null) receives the caption word of 603 and later, -1
  // when absent. Overruns raise 310011.
  void Load(CSerialStream& stream, int32_t* captionFlag = nullptr);

 private:
  void DrawPass(CDrawContext& context, const char16_t* text, const RECT& rect, uint32_t colour, bool fill);

  uint32_t m_backColour = kStyleColourNone;
  int32_t m_hAlign = 0;  // 0 left, 1 centre, 2 right
  int32_t m_vAlign = 0;  // 0 top, 1 centre, 2 bottom
  RECT m_textRect{0, 0, 0, 0};
  CFontDescriptor m_font;  // its colour is the text colour
  int32_t m_multiLine = 0;
  int32_t m_wordWrap = 1;
  int32_t m_effect = 0;
  uint32_t m_effectColour = kDefaultEffectColour;
  uint32_t m_effectColour2 = 0;
  int32_t m_singleCall = 1;
  int32_t m_optionWord = 1;
  int32_t m_noRightAlign = 0;
  int32_t m_cachedLineHeight = 0;
  int32_t m_textInset = 0;
};

}  // namespace qz
