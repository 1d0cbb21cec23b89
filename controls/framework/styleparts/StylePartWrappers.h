#pragma once
// Style part wrappers: short-lived elements through which language code sets the
// colours, fonts, alignments and opacity of one part of a control's look (its frame,
// its caption, a part of a complex control's style set). A wrapper holds the control
// (with a reference) and the style record it edits in place; with flag bit 0 a change
// also goes to the control itself. The control makes them through the visitor.
#include <cstdint>

#include "controls/framework/element/Element.h"
#include "drawing/fonts/LogFont.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class CElementStyle;
class CFrameStyle;
class CTextFrameStyle;
class CTextStyle;

// What a wrapper asks of its control beyond its properties.
class IStylePartHost {
 public:
  // The control's style notifier: a wrapper is done.
  virtual void OnStylePartUpdate() = 0;
  // Whether the control tracks its style entries, and the tracking calls (1 made,
  // 0 destroyed, with the entry number).
  virtual bool IsEntryTracking() = 0;
  virtual void OnStyleEntryTracked(int32_t made, int32_t entry) = 0;
  // The control's identifier text number n (indexed parts).
  virtual void GetPartIdentifierText(int32_t n, COwnedString& out) = 0;

 protected:
  ~IStylePartHost() = default;
};

// The control's whole style set, as the style-set wrapper edits it.
class IStyleSetAccess {
 public:
  virtual int32_t GetLayoutWord(int32_t i) = 0;
  virtual void SetLayoutWord(int32_t i, int32_t word) = 0;
  // Texts 0 and 1 (false: not set).
  virtual bool GetStyleSetText(int32_t i, COwnedString& out) = 0;
  virtual void SetStyleSetText(int32_t i, const char16_t* text) = 0;

 protected:
  ~IStyleSetAccess() = default;
};

enum EStylePartKind : int32_t {
  kPartAppearance = 0,
  kPartBorder = 1,
  kPartCaption = 2,
  kPartTrackedFrame = 3,
  kPartStyleSet = 4,
  kPartIndexed = 5,
  kPartStyleEntry = 6,
};

class CStylePartWrapper : public CElement {
 public:
  static constexpr uint32_t kFlagApplyToControl = 0x1;
  static constexpr uint32_t kFlagTransparentAsNone = 0x2;
  // The font attributes kind 3 records in its option bits.
  static constexpr uint32_t kFontFace = 0x1;
  static constexpr uint32_t kFontBold = 0x2;
  static constexpr uint32_t kFontItalic = 0x4;
  static constexpr uint32_t kFontUnderline = 0x8;
  static constexpr uint32_t kFontWhole = 0x10;
  static constexpr uint32_t kFontSize = 0x20;

  CStylePartWrapper(CElement* control, uint32_t flags, int32_t kind);
  ~CStylePartWrapper() override;

  int32_t GetTypeCode() const override { return m_pControl->GetTypeCode(); }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  CElement* FindEnclosing(int32_t flags) override { return m_pControl->FindEnclosing(flags); }
  const char* GetAlias() const override { return ""; }
  int32_t GetUnicodeOption() override { return 1; }
  int32_t IsUnicodeElement() override { return 1; }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

  // The record's font (kinds 0, 2, 3, 6), then, for a colour other than 0xFBADC0DE,
  // the wrapper's own property 10 with that colour as plain RGB.
  void SetPartFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour);
  // The record's font; CXPropNomImplemente for the kinds without one.
  void GetPartFont(LOGFONTW& font);
  // The element font of the properties 46 to 51: SetPartFont and GetPartFont.
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;
  void GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) override;

  // --- The wrapper's own interface ---
  void GetIdentifier(const char16_t* const* texts, int32_t count, CRefBuffer& out);
  int32_t GetStyleSetWords(int32_t& second);
  void SetStyleSetWords(int32_t first, uint32_t colour);
  // 0 for index 0 or 1; any other index n answers n-1.
  [[nodiscard]] int32_t SetStyleSetText(int32_t index, const char16_t* text);
  // The text of index 0 or 1 (empty when not set); false for other indexes.
  bool GetStyleSetText(int32_t index, COwnedString& out);
  void SetBorderKind(int32_t kind);
  int32_t GetBorderKind();
  void SetBorderWidth(int32_t width);
  int32_t GetBorderInset();
  void SetBorderColour(uint32_t colour);

  int32_t GetKind() const { return m_nKind; }
  uint32_t GetPartFlags() const { return m_nPartFlags; }
  CElement* GetControl() const { return m_pControl; }
  uint32_t NormaliseColour(uint32_t colour) const;

 protected:
  // The frame record of kinds 1 to 3 (null for the others).
  virtual CFrameStyle* Frame() { return nullptr; }
  // The text-frame record of kinds 2 and 3.
  virtual CTextFrameStyle* TextFrame() { return nullptr; }
  // The look of kind 0 (a text style: colours, alignments, font).
  virtual CTextStyle* Look() { return nullptr; }
  virtual IStyleSetAccess* StyleSet() { return nullptr; }
  virtual CElementStyle* Entry() { return nullptr; }
  virtual void AfterBorderChange() {}
  // Told after a font property was set (kind 3 notes which attributes were given).
  virtual void NoteFontProperty(int32_t /*property*/, const CValue& /*value*/) {}
  IStylePartHost* Host() const;
  void ForwardToControl(int32_t property, const CValue& value);
  void SetColourProperty(int32_t property, const CValue& value);
  void SetAlignment(int32_t property, const CValue& value);

  CElement* m_pControl;  // referenced
  uint32_t m_nPartFlags;
  int32_t m_nKind;
};

class CAppearancePartWrapper final : public CStylePartWrapper {
 public:
  CAppearancePartWrapper(CElement* control, uint32_t flags, CTextStyle* record)
      : CStylePartWrapper(control, flags, kPartAppearance), m_pRecord(record) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  CTextStyle* Look() override { return m_pRecord; }

 private:
  CTextStyle* m_pRecord;
};

class CBorderPartWrapper final : public CStylePartWrapper {
 public:
  CBorderPartWrapper(CElement* control, uint32_t flags, CFrameStyle* record)
      : CStylePartWrapper(control, flags, kPartBorder), m_pRecord(record) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  CFrameStyle* Frame() override { return m_pRecord; }

 private:
  CFrameStyle* m_pRecord;
};

class CCaptionPartWrapper final : public CStylePartWrapper {
 public:
  CCaptionPartWrapper(CElement* control, uint32_t flags, CTextFrameStyle* record)
      : CStylePartWrapper(control, flags, kPartCaption), m_pRecord(record) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  CFrameStyle* Frame() override;
  CTextFrameStyle* TextFrame() override { return m_pRecord; }

 private:
  CTextFrameStyle* m_pRecord;
};

class CTrackedFramePartWrapper final : public CStylePartWrapper {
 public:
  static constexpr uint32_t kOptionOwnBorder = 0x80;
  static constexpr uint32_t kOptionVAlign = 0x100;
  static constexpr uint32_t kOptionHAlign = 0x200;

  CTrackedFramePartWrapper(CElement* control, uint32_t flags, CElementStyle* record, CElementStyle* reference)
      : CStylePartWrapper(control, flags, kPartTrackedFrame), m_pRecord(record), m_pReference(reference) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  CFrameStyle* Frame() override;
  CTextFrameStyle* TextFrame() override;
  CElementStyle* Entry() override { return m_pRecord; }
  void AfterBorderChange() override;
  void NoteFontProperty(int32_t property, const CValue& value) override;

 private:
  CElementStyle* m_pRecord;
  CElementStyle* m_pReference;
};

class CStyleSetPartWrapper final : public CStylePartWrapper {
 public:
  CStyleSetPartWrapper(CElement* control, uint32_t flags, IStyleSetAccess* set)
      : CStylePartWrapper(control, flags, kPartStyleSet), m_pSet(set) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  IStyleSetAccess* StyleSet() override { return m_pSet; }

 private:
  IStyleSetAccess* m_pSet;
};

class CIndexedPartWrapper final : public CStylePartWrapper {
 public:
  CIndexedPartWrapper(CElement* control, uint32_t flags, int32_t index)
      : CStylePartWrapper(control, flags, kPartIndexed), m_nIndex(index) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetIndex() const { return m_nIndex; }

 private:
  int32_t m_nIndex;
};

class CStyleEntryPartWrapper final : public CStylePartWrapper {
 public:
  CStyleEntryPartWrapper(CElement* control, uint32_t flags, CElementStyle* entry, int32_t index);
  ~CStyleEntryPartWrapper() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetIndex() const { return m_nIndex; }

 protected:
  CElementStyle* Entry() override { return m_pEntry; }

 private:
  CElementStyle* m_pEntry;
  int32_t m_nIndex;
};

// The visitor a control is given to make the wrapper of one of its parts: each
// operation makes the wrapper of its kind, which replaces (and releases) the one made
// before; the visitor answers the last wrapper's facade.
class CStylePartVisitor {
 public:
  explicit CStylePartVisitor(CElement* control) : m_pControl(control) {}
  CStylePartVisitor(const CStylePartVisitor&) = delete;
  CStylePartVisitor& operator=(const CStylePartVisitor&) = delete;
  ~CStylePartVisitor();

  void MakeAppearancePart(uint32_t flags, CTextStyle* record);
  void MakeBorderPart(uint32_t flags, CFrameStyle* record);
  void MakeCaptionPart(uint32_t flags, CTextFrameStyle* record);
  void MakeTrackedFramePart(uint32_t flags, CElementStyle* record, CElementStyle* reference);
  void MakeStyleSetPart(uint32_t flags, IStyleSetAccess* set);
  void MakeIndexedPart(uint32_t flags, int32_t index);
  void MakeStyleEntryPart(uint32_t flags, CElementStyle* entry, int32_t index);

  CStylePartWrapper* GetWrapper() const { return m_pWrapper; }
  // The last wrapper's facade with a reference; null when none was made.
  CElementFacade* TakeFacade();

 private:
  void Keep(CStylePartWrapper* wrapper);

  CElement* m_pControl;
  CStylePartWrapper* m_pWrapper = nullptr;
};

}  // namespace qz
