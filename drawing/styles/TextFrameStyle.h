#pragma once
// CTextFrameStyle: a frame with a caption laid out inside or beside it.
#include <cstdint>

#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/TextStyle.h"

namespace qz {

// While one lives on a thread, the captions of that thread's frames are laid out as for
// a host that draws its pages itself: a painter that draws its control on the server
// opens one for its drawing, whatever host the module serves. Scopes nest.
class CServerDrawingScope {
 public:
  CServerDrawingScope();
  ~CServerDrawingScope();
  CServerDrawingScope(const CServerDrawingScope&) = delete;
  CServerDrawingScope& operator=(const CServerDrawingScope&) = delete;
};

class CTextFrameStyle : public CFrameStyle {
 public:
  static constexpr int32_t kVersion = 605;
  static constexpr int32_t kUnversioned = 601;
  static constexpr int32_t kOldestVersion = 602;
  static constexpr int32_t kNewestVersion = 701;
  // Caption layout modes.
  static constexpr int32_t kModeBeside = 0;
  static constexpr int32_t kModeInside = 3;
  static constexpr int32_t kModeInsideInset = 4;
  // DrawCaption flags.
  static constexpr int32_t kCaptionEmbossed = 1;
  static constexpr int32_t kCaptionMeasured = 2;

  explicit CTextFrameStyle(ICodePageSource* owner = nullptr);
  ~CTextFrameStyle() override;

  void SetRect(const RECT& rect) override;
  // The inner rectangle of the frame rectangle.
  void GetContentRect(RECT& out) const override;
  CTextFrameStyle* AsTextFrame() override { return this; }
  virtual const RECT& GetTextRect() const { return m_frameRect; }
  virtual int32_t SetCaption(CDrawContext* context, const char16_t* text);

  CTextStyle& Caption() { return m_textStyle; }
  const CTextStyle& Caption() const { return m_textStyle; }
  int32_t HasCaption() const { return m_hasCaption; }
  void SetHasCaption(int32_t on) { m_hasCaption = on; }
  int32_t GetLayoutMode() const { return m_layoutMode; }
  void SetLayoutMode(int32_t mode) { m_layoutMode = mode; }
  const int32_t* GetPadding() const { return m_padding; }
  void SetPadding(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const int32_t* GetInsideInsets() const { return m_insideInsets; }
  void SetInsideInsets(int32_t a, int32_t b, int32_t c, int32_t d);
  int32_t GetLayoutWord() const { return m_layoutWord; }
  void SetLayoutWord(int32_t word) { m_layoutWord = word; }
  int32_t GetKeptLineHeight() const { return m_lineHeight; }
  void SetLineHeight(int32_t height) { m_lineHeight = height; }
  int32_t GetLineCount() const { return m_lineCount; }
  void SetTopOffset(int32_t offset) { m_topOffset = offset; }
  int32_t GetTextWidth() const { return m_textWidth; }
  const RECT& GetFrameRect() const { return m_frameRect; }

  // The caption font; the line height is measured again.
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText);
  void SetTextAlignment(int32_t vertical, int32_t horizontal);
  // 0 without caption; else the height of a line of the caption font.
  int32_t GetLineHeight() const;
  int32_t GetCaptionHeight();
  // Places the content and caption rectangles within the frame rectangle (only when
  // captions are laid out on the server).
  void Layout();
  // The frame, the background and the caption; answers 0 without a surface.
  int32_t Draw(CDrawContext& context, const char16_t* text, bool embossed);
  int32_t DrawCaption(CDrawContext& context, const char16_t* text, int32_t flags);
  // The frame (names and background painter shared), the caption and the layout.
  void CopyFrom(const CTextFrameStyle& other);

  void Save(CSerialStream& stream) const;
  // The frame, then versions 601 (no version word: a word outside 602..701) to 701.
  // captionFlag (may be null) receives the caption text style's caption word.
  void Load(CSerialStream& stream, int32_t* captionFlag = nullptr);

 protected:
  int32_t m_hasCaption = 1;
  CTextStyle m_textStyle;
  int32_t m_layoutMode = kModeBeside;
  int32_t m_padding[4] = {0, 0, 0, 0};
  int32_t m_insideInsets[4] = {0, 0, 0, 0};
  int32_t m_layoutWord = 0;
  int32_t m_lineHeight = -1;
  int32_t m_lineCount = 1;
  RECT m_frameRect{0, 0, 0, 0};
  int32_t m_topOffset = 0;
  int32_t m_textWidth = 0;
};

}  // namespace qz
