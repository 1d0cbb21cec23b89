/*
 * Measures, places and draws one piece of text in the style's text rectangle, using its font,
 * alignment and effect. Draw asks PlaceText for the text's box, which goes through FitText and
 * MeasureText when an alignment needs the real size, then clamps that box to the text rectangle.
 * It ends in one plain pass, an embossed pair or the passes of an effect, which reach the surface
 * through DrawTextPlain or directly. Measuring and drawing both take their options from
 * FillTextOptions, so line breaking follows the same settings. The line height is measured once
 * and kept until Load resets it.
 */
#include "drawing/styles/TextStyle.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/core/Holders.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

constexpr int32_t kTextCaptionWordVersion = 603;
constexpr int32_t kTextMultiLineVersion = 601;
// Four words of four bytes: the back colour, a word that is skipped, and the two alignments.
constexpr uint32_t kTextHeadBytes = 16;
constexpr int32_t kUnboundedMeasure = 1000;
constexpr int32_t kMissingRectExtent = 10000;
constexpr size_t kLongTextLimit = 40000;
constexpr uint32_t kCodePageUtf8Owner = 65001;
constexpr uint32_t kEmbossLight = 0xF1000000u;
constexpr uint32_t kEmbossDark = 0xF3000000u;

// Offsets of the effect pass by effect number (1..12); above 12 no offset.
struct CEffectOffset {
  int32_t dx;
  int32_t dy;
};
// Entry 0 is a filler that lets the effect number index the table directly; Draw handles effect 0
// before looking here.
constexpr CEffectOffset kEffectOffsets[13] = {{0, 0},  {1, 1},  {-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1},
                                              {-1, 1}, {1, -1}, {0, 1},   {0, -1}, {-1, 0}, {1, 0}};

RECT Shifted(const RECT& r, int32_t dx, int32_t dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A font object of the surface for the style's font, held by the caller.
CIfacePtr<IPaintFontObject> FontObjectFor(const CFontDescriptor& font, IPaintSurface* surface) {
  return CIfacePtr<IPaintFontObject>(font.CreateFontObject(surface));
}

}  // namespace

CTextStyle::CTextStyle(ICodePageSource* owner) : m_font(owner) {}

CTextStyle::~CTextStyle() = default;

void CTextStyle::CopyFrom(const CTextStyle& other) {
  if (&other == this) return;
  m_backColour = other.m_backColour;
  m_hAlign = other.m_hAlign;
  m_vAlign = other.m_vAlign;
  m_textRect = other.m_textRect;
  m_font.CopyFrom(other.m_font);
  m_multiLine = other.m_multiLine;
  m_wordWrap = other.m_wordWrap;
  m_effect = other.m_effect;
  m_effectColour = other.m_effectColour;
  m_effectColour2 = other.m_effectColour2;
  m_singleCall = other.m_singleCall;
  m_optionWord = other.m_optionWord;
  m_noRightAlign = other.m_noRightAlign;
  // The measured line height travels with the font it belongs to, so the copy need not measure
  // again.
  m_cachedLineHeight = other.m_cachedLineHeight;
  m_textInset = other.m_textInset;
}

int32_t CTextStyle::SetWordWrap(int32_t on) {
  const int32_t old = m_wordWrap;
  m_wordWrap = on;
  return old;
}

void CTextStyle::FillTextOptions(CTextDrawOptions& options) const {
  options.nWord4 = 0;
  options.nMultiLine = m_multiLine;
  // Word wrap counts only together with multi-line; alone it has no effect on these options.
  options.nWrap = m_multiLine && m_wordWrap ? 1 : 0;
  options.nWord20 = m_optionWord;
  if (m_hAlign == 1) {
    options.nHorizontalMode = CTextDrawOptions::kAlignCentre;
  } else if (m_hAlign == 2 && m_multiLine && m_noRightAlign == 0) {
    // Single-line text aligned right gets the left mode below, because PlaceText has already moved
    // its box to the right side.
    options.nHorizontalMode = CTextDrawOptions::kAlignRight;
  } else {
    options.nHorizontalMode = CTextDrawOptions::kAlignLeft;
  }
  if (options.nSize > 43) options.nWord68 = m_singleCall;
}

CTextExtent CTextStyle::MeasureText(CDrawContext* context, const char16_t* text, CTextExtent box,
                                    int32_t flags) const {
  if (!text || !text[0]) return CTextExtent{};
  // Without a context the shared surface measures, held (locked) until the end.
  std::optional<CSharedSurface> shared;
  // The shared surface is taken only when there is no context at all. A context without a surface
  // answers a zero extent instead.
  IPaintSurface* surface = context ? context->GetSurface() : shared.emplace().Get();
  if (!surface) return CTextExtent{};
  CTextDrawOptions options;
  FillTextOptions(options);
  RECT rect{0, 0, kUnboundedMeasure, kUnboundedMeasure};
  // Measuring in the box forces multi-line and wrapping whatever the style says; without the flag
  // the box is ignored and 1000 by 1000 is used.
  if (flags & kMeasureInBox) {
    rect = RECT{0, 0, box.width, box.height};
    options.nMultiLine = 1;
    options.nWrap = 1;
  }
  // Declared after the shared surface, so the font object is released before the surface is let
  // go.
  const CIfacePtr<IPaintFontObject> font = FontObjectFor(m_font, surface);
  surface->MeasureText(&options, font.Get(), text, &rect);
  return CTextExtent{rect.right - rect.left, rect.bottom - rect.top};
}

int32_t CTextStyle::GetLineHeight(CDrawContext* context) {
  // Below 1 means not known. A failed measurement gives 0 and is therefore tried again at the next
  // call.
  if (m_cachedLineHeight >= 1) return m_cachedLineHeight;
  m_cachedLineHeight = MeasureText(context, u"A", CTextExtent{kUnboundedMeasure, 0}, kMeasureInBox).height;
  return m_cachedLineHeight;
}

CTextExtent CTextStyle::FitText(CDrawContext* context, const char16_t* text, int32_t kind) {
  const int32_t available = m_textRect.right - m_textRect.left - m_textInset;
  const int32_t availableHeight = m_textRect.bottom - m_textRect.top;
  if (!text || !text[0]) return CTextExtent{};
  const std::u16string_view view(text);
  if (m_multiLine && kind == 1) {
    const int32_t lineHeight = GetLineHeight(context);
    // Example: a height of 40 with lines of 13 has room for 3. A line height of 0 gives room for
    // none, which avoids the division and takes the early answer below.
    const int64_t lines = lineHeight > 0 ? availableHeight / lineHeight : 0;
    const std::u16string_view head = view.substr(0, kLongTextLimit);
    const int64_t feeds = std::count(head.begin(), head.end(), u'\n');
    // Three line feeds make four lines, so with room for 3 the text is not measured: the answer is
    // the full width and height 0. Text of 40000 characters or more ends the same way, and no more
    // than that is searched.
    if (feeds >= lines || view.size() >= kLongTextLimit) return CTextExtent{available, 0};
  }
  // The first measurement is without a box, to learn whether the text is wider than the space.
  // Only then is it measured again with wrapping, and never for kind 2.
  CTextExtent extent = MeasureText(context, text, CTextExtent{available, availableHeight}, 0);
  if (m_multiLine && m_wordWrap && kind != 2 && extent.width > available) {
    // Text ending in a full stop may stick out by up to 2 units without being wrapped, so the stop
    // alone does not cause another line.
    const bool nearlyFits = view.back() == u'.' && extent.width - available <= 2;
    if (!nearlyFits) extent = MeasureText(context, text, CTextExtent{available, availableHeight}, kMeasureInBox);
  }
  return extent;
}

void CTextStyle::PlaceText(CDrawContext* context, const char16_t* text, RECT& out) {
  const int32_t l = m_textRect.left, t = m_textRect.top, r = m_textRect.right, b = m_textRect.bottom;
  const int32_t inset = m_textInset;
  int32_t w = r - l - inset;
  int32_t h = b - t;
  // Left and top alignment needs no text size: the box is then the whole text rectangle less the
  // inset, and nothing is measured.
  if (m_hAlign != 0 || m_vAlign != 0) {
    const CTextExtent extent = FitText(context, text, 1);
    w = extent.width;
    h = extent.height;
  }
  int32_t x = l + inset;
  int32_t width = w;
  if (m_hAlign == 1) {
    // Example: 40 wide text in a rectangle from 0 to 100 without inset starts at 30 and ends at
    // 70.
    x = l + inset + (r - l - inset - w) / 2;
  } else if (m_hAlign == 2) {
    width = w + 1;
    x = r - inset - 1 - width;
  }
  int32_t y = t;
  if (m_vAlign == 1) {
    // Text higher than the rectangle gives a negative offset and starts above it; Draw cuts the
    // box back.
    y = t + (b - t - h) / 2;
  } else if (m_vAlign == 2) {
    y = b - h;
  }
  out = RECT{x, y, x + width, y + h};
}

void CTextStyle::DrawPass(CDrawContext& context, const char16_t* text, const RECT& rect, uint32_t colour,
                          bool fill) {
  if (fill) {
    DrawTextAt(context, text, &rect, colour);
  } else {
    DrawTextPlain(context, text, &rect, colour);
  }
}

int32_t CTextStyle::Draw(CDrawContext& context, const char16_t* text, bool embossed) {
  if (!context.GetSurface()) return 0;
  RECT rect;
  PlaceText(&context, text, rect);
  if (embossed) {
    // The light copy of embossed text lies one unit right and down, so the box grows by one before
    // it is clamped.
    rect.right += 1;
    rect.bottom += 1;
  }
  rect.left = std::max(rect.left, m_textRect.left);
  rect.top = std::max(rect.top, m_textRect.top);
  rect.right = std::min(rect.right, m_textRect.right);
  rect.bottom = std::min(rect.bottom, m_textRect.bottom);
  // Embossing takes precedence: a style with an effect set is still drawn as the embossed pair.
  if (m_effect == 0 || embossed) {
    DrawOutlined(context, text, rect, embossed);
    return 1;
  }
  // Numbers outside 1 to 12 get no offset, so the effect pass falls exactly under the text.
  const CEffectOffset offset = m_effect <= 12 && m_effect > 0 ? kEffectOffsets[m_effect] : CEffectOffset{0, 0};
  // Effects 5 to 8 have two edges. For 5, with offset (1,1), the second colour is drawn at
  // (-1,-1), then the first at (1,1). The text comes last so that it lies on top of both.
  if (m_effect >= 5 && m_effect <= 8) DrawPass(context, text, Shifted(rect, -offset.dx, -offset.dy), m_effectColour2, false);
  DrawPass(context, text, Shifted(rect, offset.dx, offset.dy), m_effectColour, false);
  DrawPass(context, text, rect, GetTextColour(), false);
  return 1;
}

void CTextStyle::DrawOutlined(CDrawContext& context, const char16_t* text, const RECT& rect, bool embossed) {
  // A text colour of none suppresses the embossed form too, although that uses its own two
  // colours.
  if (IsStyleColourNone(GetTextColour())) return;
  if (!embossed) {
    DrawTextAt(context, text, &rect, GetTextColour());
    return;
  }
  const RECT moved = Shifted(rect, 1, 1);
  if (m_multiLine) {
    IPaintSurface* surface = context.GetSurface();
    if (!surface) return;
    const CIfacePtr<IPaintFontObject> font = FontObjectFor(m_font, surface);
    CTextDrawOptions options;
    FillTextOptions(options);
    // Light goes first and dark over it at the unshifted place. Multi-line text calls DrawText
    // directly, where DrawTextPlain might choose the clipped call.
    for (const auto& [r, colour] : {std::pair{moved, kEmbossLight}, std::pair{rect, kEmbossDark}}) {
      // OffsetRect changes its argument, so each pass works on its own copy.
      RECT shifted = r;
      context.OffsetRect(shifted);
      options.nColour = colour;
      surface->DrawText(font.Get(), &options, text, &shifted);
    }
    return;
  }
  DrawTextPlain(context, text, &moved, kEmbossLight);
  DrawTextPlain(context, text, &rect, kEmbossDark);
}

void CTextStyle::DrawTextAt(CDrawContext& context, const char16_t* text, const RECT* rect, uint32_t colour) {
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  if (rect && !IsStyleColourNone(m_backColour)) {
    RECT fill = *rect;
    context.OffsetRect(fill);
    const CBrushSpec brush(m_backColour);
    surface->FillRect(&brush, 0, fill.left, fill.top, fill.right - fill.left, fill.bottom - fill.top);
  }
  // Passes the original rectangle, not the moved copy: DrawTextPlain applies the context's offset
  // itself, and it would otherwise count twice.
  DrawTextPlain(context, text, rect, colour);
}

void CTextStyle::DrawTextPlain(CDrawContext& context, const char16_t* text, const RECT* rect, uint32_t colour) {
  IPaintSurface* surface = context.GetSurface();
  if (!surface || !text) return;
  RECT target = rect ? *rect : RECT{0, 0, kMissingRectExtent, kMissingRectExtent};
  context.OffsetRect(target);
  CTextDrawOptions options;
  FillTextOptions(options);
  options.nColour = colour;
  ICodePageSource* owner = m_font.GetOwner();
  // Any one of three conditions selects the plain DrawText call: the style's own flag, an owner
  // with the UTF-8 code page, or a tab in the text.
  const bool singleCall = m_singleCall || (owner && owner->GetCodePage() == kCodePageUtf8Owner) ||
                          std::u16string_view(text).find(u'\t') != std::u16string_view::npos;
  const CIfacePtr<IPaintFontObject> font = FontObjectFor(m_font, surface);
  if (singleCall) {
    surface->DrawText(font.Get(), &options, text, &target);
  } else {
    // The same rectangle serves for placing and for clipping, so the text cannot paint outside it.
    surface->DrawTextClipped(font.Get(), &options, text, &target, &target);
  }
}

void CTextStyle::Save(CSerialStream& stream) const {
  // The longer form is written only when there is an effect; with effect 0 the two effect colours
  // are not saved.
  const int32_t version = m_effect != 0 ? kEffectVersion : kVersion;
  stream.WriteDword(version);
  stream.WriteDword(int32_t(m_backColour));
  // Fills the word that Load reads and throws away, which keeps the alignments at their place.
  stream.WriteDword(0);
  stream.WriteDword(m_hAlign);
  stream.WriteDword(m_vAlign);
  m_font.Save(stream);
  stream.WriteDword(m_multiLine);
  if (version == kEffectVersion) {
    stream.WriteDword(m_effect);
    stream.WriteDword(int32_t(m_effectColour));
    stream.WriteDword(int32_t(m_effectColour2));
  }
}

void CTextStyle::Load(CSerialStream& stream, int32_t* captionFlag) {
  int32_t version = stream.ReadDwordValue();
  // A word outside the known range belongs to an unversioned stream and is already its first data
  // word, so the position goes back by four bytes.
  if (version <= kUnversioned || version > kNewestVersion) {
    stream.Seek(-4, kSeekFromPosition);
    version = kUnversioned;
  }
  // With fewer than 16 bytes left the colour and alignments keep their present values, and the
  // font is read next.
  if (stream.Remaining() >= kTextHeadBytes) {
    m_backColour = uint32_t(stream.ReadDwordValue());
    stream.ReadDwordValue();
    m_hAlign = stream.ReadDwordValue();
    m_vAlign = stream.ReadDwordValue();
  }
  m_font.Load(stream);
  // The font has just been replaced, so a height measured with the old one must not be used.
  m_cachedLineHeight = 0;
  if (version >= kTextMultiLineVersion) m_multiLine = stream.ReadDwordValue();
  if (version >= kEffectVersion) {
    m_effect = stream.ReadDwordValue();
    m_effectColour = uint32_t(stream.ReadDwordValue());
    m_effectColour2 = uint32_t(stream.ReadDwordValue());
  } else {
    m_effect = 0;
  }
  // The caller can tell three cases apart: -1 when the version has no caption word, else 0 or 1,
  // with any nonzero word brought to 1.
  int32_t caption = -1;
  if (version >= kTextCaptionWordVersion) caption = stream.ReadDwordValue() != 0 ? 1 : 0;
  if (captionFlag) *captionFlag = caption;
}

}  // namespace qz
