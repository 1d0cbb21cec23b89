/*
 * Splits a frame's rectangle into a content area and a caption strip, or puts the caption inside
 * the content, then draws frame, background and text. SetRect and SetTextAlignment run Layout at
 * once, while SetCaption counts the lines of the text, measures the font if needed and lays out
 * again when either has changed. Layout hands the caption its rectangle through the text style,
 * which then places and draws the text in it. It acts only when the host flag or a live
 * CServerDrawingScope asks for it. Save and Load share one word order in which later versions add
 * words.
 */
#include "drawing/styles/TextFrameStyle.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/core/Holders.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {
namespace {

constexpr int32_t kFrameTextLayoutWordVersion = 602;
constexpr int32_t kFrameTextLineHeightVersion = 603;
constexpr int32_t kFrameTextBlockVersion = 604;
constexpr int32_t kFrameTextPaddingVersion = 605;
// Caption text moves this far from the side it is aligned to inside the frame.
constexpr int32_t kInsideTextMargin = 2;

// Scopes alive on this thread. A scope must end on the thread that opened it, or the counts of
// both threads go wrong.
thread_local int32_t t_serverDrawings = 0;

bool ServerLayout() { return (Module().nHostFlags & kHostFlag4) != 0 || t_serverDrawings > 0; }

// SubtractRect: the first rectangle less the second when the second covers it
// completely along one axis and overlaps one of its sides; else the first.
RECT SubtractRectangle(const RECT& a, const RECT& b) {
  // Example: {0,0,100,50} less {0,13,100,50} takes the second test of the first branch, sets
  // bottom to 13 and leaves the strip {0,0,100,13}.
  RECT out = a;
  if (b.left <= a.left && b.right >= a.right) {
    if (b.top <= a.top && b.bottom > a.top) {
      out.top = b.bottom < a.bottom ? b.bottom : a.bottom;
    } else if (b.bottom >= a.bottom && b.top < a.bottom) {
      out.bottom = b.top > a.top ? b.top : a.top;
    }
  } else if (b.top <= a.top && b.bottom >= a.bottom) {
    if (b.left <= a.left && b.right > a.left) {
      out.left = b.right < a.right ? b.right : a.right;
    } else if (b.right >= a.right && b.left < a.right) {
      out.right = b.left > a.left ? b.left : a.left;
    }
  }
  // Full cover leaves no width or height; such a result becomes all zeros, so it carries no stray
  // position.
  if (out.right <= out.left || out.bottom <= out.top) out = RECT{0, 0, 0, 0};
  return out;
}

}  // namespace

CServerDrawingScope::CServerDrawingScope() { ++t_serverDrawings; }
CServerDrawingScope::~CServerDrawingScope() { --t_serverDrawings; }

CTextFrameStyle::CTextFrameStyle(ICodePageSource* owner) : CFrameStyle(kKindFilled), m_textStyle(owner) {}

CTextFrameStyle::~CTextFrameStyle() = default;

void CTextFrameStyle::SetRect(const RECT& rect) {
  m_frameRect = rect;
  Layout();
}

void CTextFrameStyle::GetContentRect(RECT& out) const { GetInnerRect(m_frameRect, out); }

// Only stores the values: unlike SetRect and SetTextAlignment it runs no Layout, so new padding
// shows at the next one.
void CTextFrameStyle::SetPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_padding[0] = left;
  m_padding[1] = top;
  m_padding[2] = right;
  m_padding[3] = bottom;
}

void CTextFrameStyle::SetInsideInsets(int32_t a, int32_t b, int32_t c, int32_t d) {
  m_insideInsets[0] = a;
  m_insideInsets[1] = b;
  m_insideInsets[2] = c;
  m_insideInsets[3] = d;
}

void CTextFrameStyle::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText) {
  m_textStyle.Font().SetLogFont(font, sizeText, faceText);
  // -1 means not measured. The next SetCaption or GetCaptionHeight measures the new font, and
  // SetCaption then also lays out again.
  m_lineHeight = -1;
}

void CTextFrameStyle::SetTextAlignment(int32_t vertical, int32_t horizontal) {
  m_textStyle.SetAlignment(vertical, horizontal);
  Layout();
}

int32_t CTextFrameStyle::GetLineHeight() const {
  if (!m_hasCaption) return 0;
  // The caption font's cell height as the system's screen measures it.
  {
    CSharedSurface screen;
    if (const CIfacePtr<IPaintFontObject> font{m_textStyle.Font().CreateFontObject(screen.Get())}) {
      CPaintTextMetrics metrics{};
      if (font->GetTextMetrics(metrics) == 0) return metrics.nHeight;
    }
  }
  // Without a font object or its metrics the height comes from the resolved LOGFONT. Its lfHeight
  // is negative when it gives the character height, so -13 counts as 13.
  LOGFONTW resolved;
  m_textStyle.Font().ResolveLogFont(nullptr, resolved);
  return std::abs(resolved.lfHeight);
}

int32_t CTextFrameStyle::GetCaptionHeight() {
  if (m_lineHeight == -1) m_lineHeight = GetLineHeight();
  // The product is formed in 64 bits because a loaded line height can be large enough to overflow
  // a 32-bit multiplication.
  return int32_t(int64_t(m_lineHeight) * m_lineCount);
}

void CTextFrameStyle::Layout() {
  if (!ServerLayout()) return;
  ICodePageSource* owner = m_textStyle.Font().GetOwner();
  // An owner can switch the layout off as well. Either early return leaves both the content and
  // the caption rectangle as they were.
  if (owner && owner->LaysOutCaptions() == 0) return;
  m_rect = m_frameRect;
  if (!m_hasCaption) return;
  // Starts from the present caption rectangle, so a layout mode not handled below keeps it
  // unchanged.
  RECT text = m_textStyle.GetTextRect();
  if (m_layoutMode == kModeBeside) {
    const int32_t height = GetCaptionHeight();
    // The caption takes its height off the top or bottom of the content. With middle alignment
    // nothing is taken, and the strip computed below is empty.
    if (m_textStyle.GetVAlign() == 0) m_rect.top += height;
    if (m_textStyle.GetVAlign() == 2) m_rect.bottom -= height;
    // A caption taller than the frame turns the content rectangle upside down; the subtraction
    // then removes nothing and the caption gets the whole frame.
    text = SubtractRectangle(m_frameRect, m_rect);
    text.left += m_padding[0];
    text.top += m_padding[1];
    text.right -= m_padding[2];
    text.bottom -= m_padding[3];
  } else if (m_layoutMode == kModeInside || m_layoutMode == kModeInsideInset) {
    // The qualified call bypasses this class's override, which would answer from m_frameRect.
    CFrameStyle::GetContentRect(text);
    text.left += m_padding[0];
    text.top += m_padding[1];
    text.right -= m_padding[2];
    text.bottom -= m_padding[3];
    if (m_textStyle.GetHAlign() == 0) text.left += kInsideTextMargin;
    if (m_textStyle.GetHAlign() == 2) text.left -= kInsideTextMargin;
    if (m_layoutMode == kModeInsideInset) {
      // Of the four inside insets only the second and fourth take part in the layout; the others
      // are just stored, copied and saved.
      text.top += m_insideInsets[1];
      text.bottom -= m_insideInsets[3];
    }
    if (m_textStyle.GetVAlign() == 0) text.top += m_topOffset;
  }
  m_textStyle.SetTextRect(text);
}

int32_t CTextFrameStyle::SetCaption(CDrawContext* context, const char16_t* text) {
  int32_t lines = 1;
  if (m_textStyle.GetMultiLine() && text) {
    const std::u16string_view view(text);
    // Each CR LF pair adds a line: "a\r\nb\r\nc" counts as 3. Null text, or a style that is not
    // multi-line, counts as 1.
    for (size_t at = view.find(u"\r\n"); at != std::u16string_view::npos; at = view.find(u"\r\n", at + 2)) ++lines;
  }
  if (m_lineHeight == -1) {
    m_lineHeight = GetLineHeight();
    Layout();
  }
  // The caption height depends on the line count, so in beside mode a second line moves the border
  // between caption and content.
  if (lines != m_lineCount) {
    m_lineCount = lines;
    Layout();
  }
  if (ServerLayout()) {
    RECT placed;
    m_textStyle.PlaceText(context, text, placed);
    // With left and top alignment PlaceText does not measure, so this is the width available and
    // not that of the text.
    m_textWidth = placed.right - placed.left;
  }
  return 1;
}

int32_t CTextFrameStyle::DrawCaption(CDrawContext& context, const char16_t* text, int32_t flags) {
  if (!m_hasCaption || !text) return 0;
  if (!(flags & kCaptionMeasured)) SetCaption(&context, text);
  return m_textStyle.Draw(context, text, (flags & kCaptionEmbossed) != 0);
}

int32_t CTextFrameStyle::Draw(CDrawContext& context, const char16_t* text, bool embossed) {
  // Must come before any filling, since a changed line count moves m_rect and with it the strip
  // filled below.
  if (text && text[0] && m_hasCaption) SetCaption(&context, text);
  if (!context.GetSurface()) return 0;
  if (m_layoutMode == kModeBeside && m_hasCaption) FillOpaque(context, SubtractRectangle(m_frameRect, m_rect));
  if (m_backgroundPainter) {
    DrawFrame(context);
    const int32_t painted = DrawWithPainter(context);
    // A nonzero answer from the painter ends the drawing here, without the separate border and
    // caption steps.
    if (painted != 0) return painted;
  }
  DrawBorderOnly(context);
  DrawCaption(context, text, embossed ? kCaptionEmbossed | kCaptionMeasured : kCaptionMeasured);
  return 1;
}

void CTextFrameStyle::CopyFrom(const CTextFrameStyle& other) {
  if (&other == this) return;
  CopyFrameFrom(other, true);
  m_rect = other.m_rect;
  m_hasCaption = other.m_hasCaption;
  m_textStyle.CopyFrom(other.m_textStyle);
  m_layoutMode = other.m_layoutMode;
  for (int i = 0; i < 4; ++i) {
    m_padding[i] = other.m_padding[i];
    m_insideInsets[i] = other.m_insideInsets[i];
  }
  m_layoutWord = other.m_layoutWord;
  m_lineHeight = other.m_lineHeight;
  m_lineCount = other.m_lineCount;
  m_frameRect = other.m_frameRect;
  m_topOffset = other.m_topOffset;
  m_textWidth = other.m_textWidth;
}

void CTextFrameStyle::Save(CSerialStream& stream) const {
  CFrameStyle::Save(stream);
  stream.WriteDword(kVersion);
  stream.WriteDword(m_hasCaption);
  m_textStyle.Save(stream);
  stream.WriteDword(m_layoutMode);
  for (int32_t word : m_insideInsets) stream.WriteDword(word);
  stream.WriteDword(m_layoutWord);
  stream.WriteDword(m_lineHeight);
  CStateBlockWriter block(stream);
  for (int32_t word : m_padding) stream.WriteDword(word);
  block.End();
}

void CTextFrameStyle::Load(CSerialStream& stream, int32_t* captionFlag) {
  CFrameStyle::Load(stream);
  int32_t version = stream.ReadDwordValue();
  if (version < kOldestVersion || version > kNewestVersion) {
    // The word read was already the caption flag of an unversioned stream, so it is put back to be
    // read again as such.
    stream.Seek(-4, kSeekFromPosition);
    version = kUnversioned;
  }
  m_hasCaption = stream.ReadDwordValue();
  m_textStyle.Load(stream, captionFlag);
  int32_t words[5];
  stream.Read(words, sizeof words);
  m_layoutMode = words[0] < 0 ? 0 : words[0];
  for (int i = 0; i < 4; ++i) m_insideInsets[i] = words[i + 1];
  // Older streams carry no padding; clearing it keeps values from before the load from surviving.
  if (version < kFrameTextPaddingVersion) SetPadding(0, 0, 0, 0);
  if (version >= kFrameTextLayoutWordVersion) m_layoutWord = stream.ReadDwordValue();
  if (version >= kFrameTextLineHeightVersion) {
    const int32_t height = stream.ReadDwordValue();
    // Any negative height is brought to -1, the one value that the other methods take as not
    // measured.
    m_lineHeight = height < 0 ? -1 : height;
  }
  std::optional<CStateBlockReader> block;
  // Version 604 has the block but no padding in it, so there it is opened and ended without
  // reading a word between.
  if (version >= kFrameTextBlockVersion) block.emplace(stream, LengthOnlyBlock{version});
  if (version >= kFrameTextPaddingVersion) {
    for (int32_t& word : m_padding) word = stream.ReadDwordValue();
  }
  if (block) block->End();
}

}  // namespace qz
