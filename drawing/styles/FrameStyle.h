#pragma once
// The small style values that say how a rectangle of a control is drawn on the
// server and how its state is saved: the common head of the style objects and
// CFrameStyle (background, border, a list of names, opacity). Text styles and
// captioned frames (TextStyle.h, TextFrameStyle.h) build on them.
#include <cstdint>

#include "drawing/painters/PaintRecords.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class CDrawContext;
class CSerialStream;
class CTextFrameStyle;

// Colour words the styles use besides RGB values.
inline constexpr uint32_t kStyleColourNone = 0xFF000000u;     // nothing drawn
inline constexpr uint32_t kStyleColourNoneAlt = 0xFF000001u;  // nothing drawn either
inline constexpr uint32_t kStyleColourUnset = 0xFBADC0DEu;    // not set
inline constexpr uint32_t kDefaultBorderColour = 0xF1000000u;
inline constexpr uint32_t kDefaultShadowColour = 0xF3000000u;

// True for the three words that draw nothing: 0xFF000000, 0xFF000001 and -1.
inline bool IsStyleColourNone(uint32_t colour) {
  return colour == kStyleColourNone || colour == kStyleColourNoneAlt || colour == 0xFFFFFFFFu;
}

// An object that paints a background into a rectangle in place of the colour fill
// (shared, reference counted). A non-zero answer means it painted and ends the fill.
class IBackgroundPainter {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  virtual int32_t Paint(CDrawContext& context, const RECT& rect) = 0;  // slot 2

 protected:
  ~IBackgroundPainter() = default;
};

// A companion object that a style may hand out (none is ever made by the styles
// themselves; one given is released with the style).
class IStyleCompanion {
 public:
  virtual void Release() = 0;

 protected:
  ~IStyleCompanion() = default;
};

// The head shared by the frame, text and captioned-frame styles: a reference count
// that starts at 1 and counts without a lock, and a cached companion object.
class CStyleObject {
 public:
  CStyleObject() = default;
  CStyleObject(const CStyleObject&) = delete;
  CStyleObject& operator=(const CStyleObject&) = delete;
  virtual ~CStyleObject();                                     // slot 0
  virtual void DoNothing() {}                                  // slot 1
  virtual IStyleCompanion* GetCompanion();                     // slot 2: made on first use
  virtual int32_t AddRef() { return ++m_refCount; }            // slot 3
  // Slot 4: drops a reference; the object is not deleted (owned copies of element
  // styles delete themselves at zero, ElementStyle.h).
  virtual int32_t Release() { return --m_refCount; }
  virtual void CreateCompanion() {}  // slot 5: makes nothing

  int32_t GetRefCount() const { return m_refCount; }

 protected:
  int32_t m_refCount = 1;
  IStyleCompanion* m_companion = nullptr;
};

class CFrameStyle : public CStyleObject {
 public:
  static constexpr int32_t kVersion = 610;
  static constexpr int32_t kUnversioned = 600;      // data without version word
  static constexpr int32_t kLastUnversionedWord = 16;
  static constexpr int32_t kNewestVersion = 701;
  static constexpr int32_t kKindFilled = 1;
  static constexpr int32_t kKindBordered = 2;
  static constexpr int32_t kKindTopLeftLine = 32;

  explicit CFrameStyle(int32_t kind = kKindFilled);
  ~CFrameStyle() override;

  // Frame operations, after the common six.
  virtual void GetInnerRect(const RECT& rect, RECT& out) const;  // slot 6
  virtual void SetRect(const RECT& rect) { m_rect = rect; }       // slot 7
  virtual void GetContentRect(RECT& out) const;                   // slot 8
  virtual CTextFrameStyle* AsTextFrame() { return nullptr; }      // slot 9

  // Sets the kind and the frame flag; kind 32 forces the width to 1, kind 2 raises
  // a width of 0 to 1.
  void SetKind(int32_t kind);
  int32_t GetKind() const { return m_kind; }
  // The shadow follows: two steps darker for an RGB value, one for a reserved code,
  // unset for unset.
  void SetBorderColour(uint32_t colour);
  uint32_t GetBorderColour() const { return m_borderColour; }
  uint32_t GetShadowColour() const { return m_shadowColour; }
  void SetShadowColour(uint32_t colour) { m_shadowColour = colour; }
  void SetBackColour(uint32_t colour) { m_backColour = colour; }
  uint32_t GetBackColour() const { return m_backColour; }
  // The drawn border width: the width for kind 2, 1 for kind 32, else 0.
  int32_t GetBorderWidth() const;
  int32_t GetKeptBorderWidth() const { return m_borderWidth; }
  void SetBorderWidth(int32_t width) { m_borderWidth = width; }
  int32_t GetOpacity() const { return m_opacity; }
  void SetOpacity(int32_t opacity) { m_opacity = opacity; }
  int32_t GetFrameFlag() const { return m_frameFlag; }
  void SetFrameFlag(int32_t flag) { m_frameFlag = flag; }
  const CRefBuffer& GetStyleNames() const { return m_styleNames; }
  CRefBuffer& StyleNames() { return m_styleNames; }
  const RECT& GetRect() const { return m_rect; }
  void SetBackAlpha(uint8_t alpha) { m_backAlpha = alpha; }
  IBackgroundPainter* GetBackgroundPainter() const { return m_backgroundPainter; }
  // Takes a reference to the new painter and releases the old one.
  void SetBackgroundPainter(IBackgroundPainter* painter);

  // Kind, three colours, width, frame flag and opacity; withShared also the names
  // (shared) and the background painter (a shared reference).
  void CopyFrom(const CFrameStyle& other, bool withShared);

  // Drawing through the context's painter surface; nothing without a surface.
  void FillBackground(CDrawContext& context);
  void DrawBorderOnly(CDrawContext& context);
  // DrawBorderOnly with the fill switched off for its duration.
  void DrawFrame(CDrawContext& context);
  // Fills the rectangle with the background colour resolved to RGB, on the device
  // of the context; none colours fill nothing.
  void FillOpaque(CDrawContext& context, const RECT& rect);
  // The background painter into the content rectangle; its answer (0 without one).
  int32_t DrawWithPainter(CDrawContext& context);

  void Save(CSerialStream& stream) const;
  // Versions 600 (first word 16 or below: no version word) to 701; 17..599 raise
  // 310014, 702 and above 310084; overruns 310011.
  void Load(CSerialStream& stream);

 protected:
  void CopyFrameFrom(const CFrameStyle& other, bool withShared);

  int32_t m_kind;
  uint32_t m_backColour = kStyleColourNone;
  uint32_t m_borderColour = kDefaultBorderColour;
  uint32_t m_shadowColour = kDefaultShadowColour;
  int32_t m_borderWidth = 1;
  CRefBuffer m_styleNames;  // UTF-8, space-separated
  int32_t m_opacity = 100;
  IBackgroundPainter* m_backgroundPainter = nullptr;
  int32_t m_frameFlag = 1;
  RECT m_rect{0, 0, 0, 0};
  uint8_t m_backAlpha = 255;
  int32_t m_drawing = 0;  // 1 while DrawFrame runs: fills are skipped
};

// Fills a chevron in the content rectangle of the frame style: pointing right for
// direction 0, left for 1. Nothing when the rectangle is too small for it.
void DrawChevron(const CFrameStyle& frame, CDrawContext& context, int32_t direction, uint32_t colour);

}  // namespace qz
