#pragma once
// CVisualElement: the level of every element drawn on a page (the page and every
// control): position and size, margins, borders and paddings, colours, the tooltip,
// cursor and two further texts, the 64-bit state bits, and the helpers it owns: the
// style record, the server-side painter, the browser-event helper, the locale object
// and the resource context.
#include <cstdint>
#include <memory>

#include "controls/framework/control/ControlHelpers.h"
#include "controls/framework/element/ContainerElement.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CInputMask;
class CXError;
class IHostCountedObject;
class IHostLocale;

// A box: left, top, right, bottom.
struct CBox {
  int32_t nLeft = 0;
  int32_t nTop = 0;
  int32_t nRight = 0;
  int32_t nBottom = 0;
  bool operator==(const CBox&) const = default;
};

// The mouse cursor text of an element. Nearly every element keeps the default cursor,
// which is held as a pointer to one shared text rather than a copy of its own; other
// texts are copied. An empty text is held as null, as in an owned string.
class CCursorText {
 public:
  static constexpr char16_t kDefaultText[] = u"31004";

  CCursorText() = default;
  CCursorText(const CCursorText&) = delete;
  CCursorText& operator=(const CCursorText&) = delete;
  ~CCursorText() { Free(); }

  void Set(const char16_t* text);
  // Set with the default text, without comparing.
  void SetDefault() {
    Free();
    m_pText = kDefaultText;
  }
  bool IsDefault() const { return m_pText == kDefaultText; }
  // Never null (an empty text reads as ""), as an owned string's.
  const char16_t* GetText() const { return m_pText ? m_pText : u""; }
  int32_t Length() const;

 private:
  void Free();

  const char16_t* m_pText = nullptr;  // kDefaultText, an owned copy, or null
};

class CVisualElement : public CCaptionedElement {
 public:
  CVisualElement(CElement* owner, int32_t captionState);
  ~CVisualElement() override;

  static constexpr uint32_t kNoBackground = 0xFF000000;
  static constexpr uint32_t kColourDefaultSelector = 0xF2000000;  // the colour -2 selects
  static constexpr const char16_t* kDefaultCursor = CCursorText::kDefaultText;

  // --- Overrides ---
  CVisualElement* AsVisual() override { return this; }
  void PrepareOutput(int32_t argument) override;
  void Detach(void* record) override;
  void CreateHelpers(int32_t argument) override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The captioned levels' blocks, then the visual block (606).
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // Stores the three boxes; calls OnInnerSizeChanged when the inner size changed;
  // answers 1.
  virtual int32_t SetMargins(const CBox& margins, const CBox& borders, const CBox& paddings);
  // The event helper's handler; an element without helper makes a default one, kept
  // until the helpers are dropped.
  virtual IPostedValueHandler* GetPostedValueHandler();

  // --- Operations this level appends ---
  virtual int32_t GetWidth() { return m_nWidth; }
  virtual int32_t GetHeight() { return m_nHeight; }
  // Makes the style record; every creator answers this.
  virtual int32_t AfterCreate();
  virtual void CreateStyleSet();
  virtual void SetTextColour(uint32_t colour) { m_nTextColour = colour; }
  virtual void SetBackColour(uint32_t colour) { m_nBackColour = colour; }
  // Kinds with parts call the visitor's creator for the part.
  virtual void Accept(int32_t /*partKind*/, void* /*visitor*/) {}
  // Mode 1: the server-side painter; mode 2: the client-state writer; null at this level.
  virtual CPainter* CreatePainter(int32_t /*mode*/) { return nullptr; }
  // Kinds with a browser-event helper make it for mode 2 only.
  virtual CControlEventHelperBase* CreateEventHelper(int32_t /*mode*/) { return nullptr; }
  virtual const uint16_t* GetExtraPropertyTable(int32_t& count) {
    count = 0;
    return nullptr;
  }
  virtual void OnInnerSizeChanged(int32_t /*oldWidth*/, int32_t /*oldHeight*/, int32_t /*newWidth*/,
                                  int32_t /*newHeight*/, int32_t /*flag*/) {}
  // Reports 310044 (name, type label) into the error object; answers 0.
  virtual int32_t ReportNotSupported(CXError* error);
  virtual void RefreshValue(int32_t /*first*/, int32_t /*second*/) {}
  // A default helper made on demand for posted values when the kind keeps none; it is
  // deleted when the caller releases its handler.
  virtual CControlEventHelperBase* CreateDefaultEventHelper() { return ::qz::CreateDefaultEventHelper(this, false); }

  // --- Property accessors of this level ---
  void SetProperty4(const CValue& value) override;
  void GetProperty4(CValue& result) override;
  void SetProperty27(const CValue& value) override;
  void GetProperty27(CValue& result) override;
  void SetProperty39(const CValue& value) override;  // "BULLE"
  void GetProperty39(CValue& result) override;
  void SetProperty43(const CValue& value) override;  // "CURSEURSOURIS"
  void GetProperty43(CValue& result) override;

  // The code page of the element's texts; true when a specific code page applies.
  // In host mode 4: the code page of the locale found on the element and up its
  // pages (1252 without one), answering true; otherwise GetCodePageFor with the
  // element's host object, the page's host object and the page's forcing flag.
  bool QueryCodePage(uint32_t& codePage);
  // The element's locale object, with a reference (the caller releases it); null
  // when none. Outside host mode 4 the host makes it for the element; in host mode 4
  // the first locale set on the element, then on its pages.
  IHostLocale* GetLocale();
  // The code page of GetLocale's character set; 1252 without a locale.
  uint32_t GetLocaleCodePage();
  // Takes a reference on the new locale and releases the old one.
  void SetLocale(IHostLocale* locale);
  // The locale set on this element (no reference).
  IHostLocale* GetOwnLocale() const { return VisualRareView().pLocale; }
  // Hands a format object the element's locale and its code page (flags OR 4); defined
  // beside the masks (controls/basic/masks/MaskElementLocale.cpp).
  void ApplyLocale(CInputMask& format, uint32_t flags);

  // --- Non-virtual services ---
  // The painter's notifications: none when the painter is absent or suspended; the
  // first and third also none under host flag 4.
  void PainterNotify(int32_t a, int32_t b);
  void PainterNotifyState(int32_t a, int32_t b);
  void PainterNotifyEx(int32_t a, int32_t b);
  // Negative values become 0; OnInnerSizeChanged when the inner size changed.
  void SetSize(int32_t width, int32_t height);
  int32_t GetInnerWidth();
  int32_t GetInnerHeight();
  // Drops the painter and the event helper, then makes them with the two modes.
  void CreatePainterAndHelper(int32_t painterMode, int32_t helperMode);
  void DropPainterAndHelper();
  // Host mode 4 only: paints through the painter (made with mode 1 when absent) at the
  // origin moved by the left and top of the three boxes; 1 when painted.
  int32_t DrawContent(int32_t x, int32_t y, void* target, int32_t argument);

  int32_t GetX() const { return m_nX; }
  int32_t GetY() const { return m_nY; }
  const CBox& GetMargins() const { return VisualRareView().rcMargins; }
  const CBox& GetBorders() const { return VisualRareView().rcBorders; }
  const CBox& GetPaddings() const { return VisualRareView().rcPaddings; }
  uint64_t GetStateBits() const { return VisualRareView().nStateBits; }
  void SetStateBits(uint64_t bits) {
    if (m_pVisualRare || bits != ~uint64_t{0}) VisualRare().nStateBits = bits;
  }
  CPainter* GetPainter() const { return m_pPainter.get(); }
  CControlEventHelperBase* GetEventHelper() const { return m_pEventHelper.get(); }
  IElementStyleRecord* GetStyleRecord() const { return m_pStyle.get(); }
  const char16_t* GetTooltip() const { return VisualRareView().sTooltip.GetText(); }
  uint32_t GetDefaultTextColour() const { return m_nDefaultTextColour; }
  uint32_t GetDefaultBackColour() const { return m_nDefaultBackColour; }
  // The element's own resource context (host mode 4), null when it has none; setting
  // one hands it over (a previous one is released).
  IHostCountedObject* GetResourceContext() const { return m_pVisualRare ? m_pVisualRare->pResourceContext : nullptr; }
  void SetResourceContext(IHostCountedObject* context);
  // The x and y words as they are (the facade's position setter).
  void SetPositionWords(int32_t x, int32_t y) {
    m_nX = x;
    m_nY = y;
  }
  // A word of the border box: its second for kind 5, else its first.
  void SetBorderWord(int32_t kind, int32_t value) {
    const CVisualRare& rare = VisualRareView();
    CBox borders = rare.rcBorders;
    (kind == 5 ? borders.nTop : borders.nLeft) = value;
    StoreInnerBoxes(CBox(rare.rcMargins), borders, CBox(rare.rcPaddings));
  }

 protected:
  // Every setter of the common levels tells the painter (second notification).
  void NotifyPropertyChange(int32_t property) override { PainterNotifyState(property, 0); }
  void StoreInnerBoxes(const CBox& margins, const CBox& borders, const CBox& paddings);
  // The tooltip and texts 4 and 27 of a saved block, in that order.
  void ReadVisualTexts(CSerialStream& stream, int32_t mode, uint32_t codePage);
  void ReadCursor(CSerialStream& stream, int32_t mode);

  // The 32-bit words first and last (see CElement's last member).
  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint32_t m_nTextColour = 0;
  uint32_t m_nBackColour = kNoBackground;
  uint32_t m_nDefaultTextColour = 0;
  std::unique_ptr<IElementStyleRecord> m_pStyle;
  CCursorText m_sCursor;
  std::unique_ptr<CPainter> m_pPainter;
  std::unique_ptr<CControlEventHelperBase> m_pEventHelper;

  // The parts most visual elements never set, made at their first set: the tooltip,
  // texts 4 and 27, the three boxes, the resource context, the state bits and the
  // locale.
  struct CVisualRare {
    COwnedString sTooltip;
    CRefString sText4;
    CRefString sText27;
    CBox rcMargins;
    CBox rcBorders;
    CBox rcPaddings;
    IHostCountedObject* pResourceContext = nullptr;  // owned, released by its own operation
    uint64_t nStateBits = ~uint64_t{0};
    IHostLocale* pLocale = nullptr;  // counted
  };
  CVisualRare& VisualRare() {
    if (!m_pVisualRare) m_pVisualRare = std::make_unique<CVisualRare>();
    return *m_pVisualRare;
  }
  // The rare parts as they read (their defaults when none were set).
  const CVisualRare& VisualRareView() const;
  std::unique_ptr<CVisualRare> m_pVisualRare;
  uint32_t m_nDefaultBackColour = kNoBackground;
};

}  // namespace qz
