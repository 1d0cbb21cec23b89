/*
 * Edits one part of a control's look in place, through elements that translate property numbers
 * into calls on a style record. The base class does the shared work and reaches the record through
 * virtual accessors that return null for kinds without such a record, so each operation picks its
 * target by which accessor answers. Colours, images and cursors can also be forwarded to the
 * control, depending on a flag. The tracked frame additionally marks in option bits which
 * attributes were given. The visitor creates the wrappers, owns the latest one and hands out its
 * facade.
 */
#include "controls/framework/styleparts/StylePartWrappers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/FontProperties.h"
#include "controls/framework/facades/ElementFacade.h"
#include "drawing/fonts/FontValue.h"
#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/TextStyle.h"
#include "foundation/strings/NameText.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kPartTextColour = 10;
constexpr int32_t kPartBackColour = 11;
constexpr int32_t kPartImage = 34;
constexpr int32_t kPartCursor = 43;
constexpr int32_t kPartWholeFont = 46;
constexpr int32_t kPartBold = 47;
constexpr int32_t kPartItalic = 48;
constexpr int32_t kPartFace = 49;
constexpr int32_t kPartUnderline = 50;
constexpr int32_t kPartSize = 51;
constexpr int32_t kPartOpacity = 52;
constexpr int32_t kPartAlignH = 53;
constexpr int32_t kPartAlignV = 54;
constexpr int32_t kPartOpacityMax = 100;
constexpr uint32_t kPartNoColour = 0xFF000001u;
constexpr int32_t kFrameFilledKind = 1;
constexpr int32_t kLastStyleSetText = 1;

// Relies on the six font property numbers being contiguous, 46 to 51.
bool IsFontPart(int32_t property) { return property >= kPartWholeFont && property <= kPartSize; }

// These are the kinds whose classes override Frame(), which is why the opacity cases use Frame()
// without a null test once this has passed.
bool HasFrame(int32_t kind) { return kind == kPartBorder || kind == kPartCaption || kind == kPartTrackedFrame; }

// Non-empty input replaces the contents of out rather than adding to them; empty input leaves out
// as it was.
void AppendWideFromUtf8(const CRefBuffer& utf8, std::u16string& out) {
  if (utf8.GetLength() > 0) out = platform::Utf8ToUtf16(std::string_view(utf8.GetText(), size_t(utf8.GetLength())));
}

}  // namespace

CStylePartWrapper::CStylePartWrapper(CElement* control, uint32_t flags, int32_t kind)
    : CElement(control), m_pControl(control), m_nPartFlags(flags), m_nKind(kind) {
  m_pControl->AddRef();
}

// The host is notified before the release because Host() is the same control object, and the
// release may drop its last reference. By now the derived part is gone, so the virtual accessors
// would answer with the base versions.
CStylePartWrapper::~CStylePartWrapper() {
  if (IStylePartHost* host = Host()) host->OnStylePartUpdate();
  m_pControl->Release();
}

CElementFacade* CStylePartWrapper::CreateFacade() {
  auto* facade = new CStylePartFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Null when the control does not implement the host interface, so callers test the result.
IStylePartHost* CStylePartWrapper::Host() const { return dynamic_cast<IStylePartHost*>(m_pControl); }

// Maps a "none" colour to the single value kPartNoColour, but only when the transparent flag is
// set; otherwise the colour passes through unchanged.
uint32_t CStylePartWrapper::NormaliseColour(uint32_t colour) const {
  if ((m_nPartFlags & kFlagTransparentAsNone) && IsColourNone(colour)) return kPartNoColour;
  return colour;
}

void CStylePartWrapper::ForwardToControl(int32_t property, const CValue& value) {
  if (m_nPartFlags & kFlagApplyToControl) m_pControl->SetPropertyByNumber(property, value, 1);
}

// The record gets the normalised colour, while the control gets the caller's original value. Kinds
// whose accessors all return null store nothing here but still forward.
void CStylePartWrapper::SetColourProperty(int32_t property, const CValue& value) {
  const auto keep = static_cast<int32_t>(kNoColour);
  const uint32_t colour = NormaliseColour(static_cast<uint32_t>(ValueToIntegerOrDefault(this, true, value, keep, keep)));
  if (property == kPartTextColour) {
    if (m_nKind == kPartStyleSet) PropertyNotImplemented();
    if (CTextStyle* look = Look()) look->SetTextColour(colour);
    if (CTextFrameStyle* frame = TextFrame()) frame->Caption().SetTextColour(colour);
    // The kind is tested because a tracked frame also has an Entry(), and its caption was already
    // coloured through TextFrame() above.
    if (m_nKind == kPartStyleEntry && Entry()) Entry()->Caption().SetTextColour(colour);
  } else {
    if (m_nKind == kPartStyleSet) PropertyNotImplemented();
    if (CTextStyle* look = Look()) look->SetBackColour(colour);
    if (CFrameStyle* frame = Frame()) frame->SetBackColour(colour);
  }
  ForwardToControl(property, value);
}

// The record's setters take both axes, vertical first, so the axis not being changed is read back
// and passed again. Alignment is not forwarded to the control.
void CStylePartWrapper::SetAlignment(int32_t property, const CValue& value) {
  const int32_t word = ValueToInteger(this, true, value);
  const bool horizontal = property == kPartAlignH;
  if (CTextStyle* look = Look()) {
    look->SetAlignment(horizontal ? look->GetVAlign() : word, horizontal ? word : look->GetHAlign());
    return;
  }
  CTextFrameStyle* frame = TextFrame();
  // The code below dereferences the frame, so it depends on PropertyNotImplemented not returning.
  if (!frame) PropertyNotImplemented();
  const CTextStyle& caption = frame->Caption();
  frame->SetTextAlignment(horizontal ? caption.GetVAlign() : word, horizontal ? word : caption.GetHAlign());
  // Marks the axis as given on the tracked record. A word of -1 is stored in the caption but sets
  // no bit, and an earlier bit stays set.
  if (m_nKind == kPartTrackedFrame && word != -1) {
    Entry()->SetOptionBits(horizontal ? CTrackedFramePartWrapper::kOptionHAlign : CTrackedFramePartWrapper::kOptionVAlign,
                           true);
  }
}

void CStylePartWrapper::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  switch (property) {
    case kPartTextColour:
    case kPartBackColour:
      SetColourProperty(property, value);
      return;
    case kPartImage:
    case kPartCursor:
      if (m_nKind == kPartStyleSet) PropertyNotImplemented();
      // Without the apply flag the value is dropped, since no record stores an image or cursor.
      ForwardToControl(property, value);
      return;
    case kPartOpacity:
      if (!HasFrame(m_nKind)) PropertyNotImplemented();
      // Out-of-range opacities are limited rather than refused: 150 becomes 100 and -5 becomes 0.
      Frame()->SetOpacity(std::clamp(ValueToInteger(this, true, value), 0, kPartOpacityMax));
      return;
    case kPartAlignH:
    case kPartAlignV:
      if (m_nKind != kPartAppearance && m_nKind != kPartCaption && m_nKind != kPartTrackedFrame) {
        PropertyNotImplemented();
      }
      SetAlignment(property, value);
      return;
    default:
      break;
  }
  if (IsFontPart(property)) {
    if (m_nKind == kPartStyleSet) PropertyNotImplemented();
    SetFontProperty(*this, property, value);
    // Runs after the font has been set; the base version does nothing, and the tracked frame uses
    // it to update its option bits.
    NoteFontProperty(property, value);
    return;
  }
  CElement::SetPropertyByNumber(property, value, notify);
}

void CStylePartWrapper::GetPropertyByNumber(int32_t property, CValue& result) {
  switch (property) {
    case kPropAlias: RequireRefOk(result.SetBufferFromText("")); return;
    case kPartImage:
    case kPartCursor:
      if (m_nKind == kPartStyleSet) PropertyNotImplemented();
      // The wrapper has no image or cursor of its own, so it answers with the control's value, or
      // with empty text when changes are not applied to the control.
      if (m_nPartFlags & kFlagApplyToControl) {
        m_pControl->GetPropertyByNumber(property, result);
      } else {
        result.ResetToText(IsUnicodeElement());
      }
      return;
    case kPartOpacity:
      if (!HasFrame(m_nKind)) PropertyNotImplemented();
      result.SetInt(Frame()->GetOpacity());
      return;
    case kPartAlignH:
    case kPartAlignV: {
      const CTextStyle* style = Look();
      // A part has either a look or a text frame; kinds with neither, such as a style entry, end
      // in PropertyNotImplemented.
      if (!style && TextFrame()) style = &TextFrame()->Caption();
      if (!style) PropertyNotImplemented();
      result.SetInt(property == kPartAlignH ? style->GetHAlign() : style->GetVAlign());
      return;
    }
    default:
      break;
  }
  if (IsFontPart(property)) {
    if (m_nKind == kPartStyleSet) PropertyNotImplemented();
    GetFontProperty(*this, property, result);
    return;
  }
  CElement::GetPropertyByNumber(property, result);
}

void CStylePartWrapper::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText,
                                uint32_t colour) {
  SetPartFont(font, sizeText, faceText, colour);
}

// Fills only the LOGFONTW; the two text outputs are left untouched.
void CStylePartWrapper::GetFont(LOGFONTW& font, CRefString* /*sizeText*/, CRefString* /*faceText*/) {
  GetPartFont(font);
}

void CStylePartWrapper::SetPartFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText,
                                    uint32_t colour) {
  // The order matters for a tracked frame, which has both a text frame and an entry: it is handled
  // as a text frame. Kinds without a font skip all three branches without an error, unlike
  // GetPartFont.
  if (CTextStyle* look = Look()) {
    look->Font().SetLogFont(font, sizeText, faceText);
  } else if (CTextFrameStyle* frame = TextFrame()) {
    frame->SetFont(font, sizeText, faceText);
  } else if (m_nKind == kPartStyleEntry && Entry()) {
    Entry()->SetFont(font, sizeText, faceText);
  }
  // kNoColour means leave the colour alone. Any other colour takes the property route, so it is
  // also normalised and forwarded; on a style set that route ends in PropertyNotImplemented.
  if (colour != kNoColour) {
    CValue value;
    value.SetInt(static_cast<int32_t>(ResolveColour(colour, nullptr)));
    SetPropertyByNumber(kPartTextColour, value, 1);
  }
}

void CStylePartWrapper::GetPartFont(LOGFONTW& font) {
  if (CTextStyle* look = Look()) {
    look->Font().GetLogFont(&font, nullptr, nullptr);
  } else if (CTextFrameStyle* frame = TextFrame()) {
    frame->Caption().Font().GetLogFont(&font, nullptr, nullptr);
  } else if (m_nKind == kPartStyleEntry && Entry()) {
    Entry()->Caption().Font().GetLogFont(&font, nullptr, nullptr);
  } else {
    PropertyNotImplemented();
  }
}

// --- The wrapper's own interface ---

void CStylePartWrapper::GetIdentifier(const char16_t* const* texts, int32_t count, CRefBuffer& out) {
  std::u16string part;
  if (m_nKind == kPartIndexed) {
    COwnedString text;
    // The cast relies on kPartIndexed being passed only by the CIndexedPartWrapper constructor.
    if (IStylePartHost* host = Host()) host->GetPartIdentifierText(static_cast<CIndexedPartWrapper*>(this)->GetIndex(), text);
    part = text.GetText() ? text.GetText() : u"";
  } else if (m_nKind == kPartStyleEntry && Entry()) {
    AppendWideFromUtf8(Entry()->GetStyleNames(), part);
  } else if (CFrameStyle* frame = Frame()) {
    AppendWideFromUtf8(frame->GetStyleNames(), part);
  } else {
    return;
  }
  std::vector<const char16_t*> all;
  // Stores a pointer into part, so part must not change until the join below is done.
  all.push_back(part.c_str());
  // A null entry becomes an empty string, so the later texts keep their positions; a null array
  // adds nothing.
  for (int32_t i = 0; i < count && texts; ++i) all.push_back(texts[i] ? texts[i] : u"");
  JoinAsIdentifiers(out, all.data(), static_cast<int32_t>(all.size()));
}

// Returns layout word 0 and puts word 1 in second; both are 0 for kinds without a style set.
int32_t CStylePartWrapper::GetStyleSetWords(int32_t& second) {
  IStyleSetAccess* set = StyleSet();
  second = set ? set->GetLayoutWord(1) : 0;
  return set ? set->GetLayoutWord(0) : 0;
}

void CStylePartWrapper::SetStyleSetWords(int32_t first, uint32_t colour) {
  if (IStyleSetAccess* set = StyleSet()) {
    set->SetLayoutWord(0, first);
    // Word 1 holds a colour, so it is normalised in the same way as the colour properties.
    set->SetLayoutWord(1, static_cast<int32_t>(NormaliseColour(colour)));
  }
}

int32_t CStylePartWrapper::SetStyleSetText(int32_t index, const char16_t* text) {
  // Each index outside 0 and 1 answers one less than itself: 5 gives 4 and -1 gives -2. A valid
  // index answers 0 even when there is no style set to write to.
  if (index < 0 || index > kLastStyleSetText) return index - 1;
  if (IStyleSetAccess* set = StyleSet()) set->SetStyleSetText(index, text);
  return 0;
}

bool CStylePartWrapper::GetStyleSetText(int32_t index, COwnedString& out) {
  if (index < 0 || index > kLastStyleSetText) return false;
  IStyleSetAccess* set = StyleSet();
  // An unset text and a missing style set both give empty text and still count as success; false
  // is kept for a bad index.
  if (!set || !set->GetStyleSetText(index, out)) out.Set(u"");
  return true;
}

// Like the width and colour setters, this ignores kinds without a frame. Each setter ends with
// AfterBorderChange so that a tracked frame can compare its border with the reference again.
void CStylePartWrapper::SetBorderKind(int32_t kind) {
  if (CFrameStyle* frame = Frame()) {
    frame->SetKind(kind);
    AfterBorderChange();
  }
}

int32_t CStylePartWrapper::GetBorderKind() {
  CFrameStyle* frame = Frame();
  return frame ? frame->GetKind() : 0;
}

void CStylePartWrapper::SetBorderWidth(int32_t width) {
  if (CFrameStyle* frame = Frame()) {
    frame->SetBorderWidth(width);
    AfterBorderChange();
  }
}

int32_t CStylePartWrapper::GetBorderInset() {
  CFrameStyle* frame = Frame();
  return frame ? frame->GetBorderWidth() : 0;
}

void CStylePartWrapper::SetBorderColour(uint32_t colour) {
  CFrameStyle* frame = Frame();
  if (!frame) return;
  colour = NormaliseColour(colour);
  // Removing the border colour removes the shadow colour too; a real colour leaves the shadow as
  // it was.
  if (colour == kPartNoColour) {
    frame->SetBorderColour(colour);
    frame->SetShadowColour(colour);
  } else {
    frame->SetBorderColour(colour);
  }
  AfterBorderChange();
}

// --- The kinds ---

CFrameStyle* CCaptionPartWrapper::Frame() { return m_pRecord; }
// These accessors are defined here because converting the record to its base class needs the
// complete style types, which the header only forward-declares.
CFrameStyle* CTrackedFramePartWrapper::Frame() { return m_pRecord; }
CTextFrameStyle* CTrackedFramePartWrapper::TextFrame() { return m_pRecord; }

// Recomputes the own-border bit from scratch after a change, so returning to the reference's
// border clears it. With matching kinds and colours, a width of 3 against a reference width of 1
// sets the bit. It stays clear when the record is the reference itself, has the filled kind or has
// no border colour. With no reference, passing those tests is enough.
void CTrackedFramePartWrapper::AfterBorderChange() {
  const CElementStyle* reference = m_pReference;
  const bool own = m_pRecord != reference && m_pRecord->GetKind() != kFrameFilledKind &&
                   m_pRecord->GetBorderColour() != kNoColour &&
                   (!reference || m_pRecord->GetKind() != reference->GetKind() ||
                    m_pRecord->GetBorderWidth() != reference->GetBorderWidth() ||
                    m_pRecord->GetBorderColour() != reference->GetBorderColour());
  m_pRecord->SetOptionBits(kOptionOwnBorder, own);
}

// Keeps the option bits in step with the font attributes given. A whole font rewrites all six
// bits, while a single attribute can only add its own bit.
void CTrackedFramePartWrapper::NoteFontProperty(int32_t property, const CValue& value) {
  constexpr uint32_t kAllFontBits = kFontFace | kFontBold | kFontItalic | kFontUnderline | kFontWhole | kFontSize;
  switch (property) {
    case kPartWholeFont: {
      // Cleared before the value is examined, so a value that is not a font record leaves no font
      // bit set.
      m_pRecord->SetOptionBits(kAllFontBits, false);
      void* record = nullptr;
      if (value.GetTypeCode() != kFontValueType || const_cast<CValue&>(value).GetCountedRecord(record) != kValueDone ||
          !record) {
        break;
      }
      const auto* font = static_cast<const CFontValue*>(record);
      m_pRecord->SetOptionBits(kFontFace, font->szFace[0] != 0);
      m_pRecord->SetOptionBits(kFontBold, (font->nStyle & kFontStyleBold) != 0);
      m_pRecord->SetOptionBits(kFontItalic, (font->nStyle & kFontStyleItalic) != 0);
      m_pRecord->SetOptionBits(kFontUnderline, (font->nStyle & kFontStyleUnderline) != 0);
      // In this method kFontWhole follows the strike-out style; it does not mean that a whole font
      // was given.
      m_pRecord->SetOptionBits(kFontWhole, (font->nStyle & kFontStyleStrikeOut) != 0);
      m_pRecord->SetOptionBits(kFontSize, font->nSize != 0);
      break;
    }
    case kPartBold:
      // The bit records that bold was given, not its value, so setting bold to false also sets it.
      // Italic and underline work alike.
      m_pRecord->SetOptionBits(kFontBold, true);
      break;
    case kPartItalic:
      m_pRecord->SetOptionBits(kFontItalic, true);
      break;
    case kPartFace:
      // An empty face name does not count as given and leaves an earlier bit in place.
      if (!CValue::IsEmptyText(value) && !value.IsEmpty()) m_pRecord->SetOptionBits(kFontFace, true);
      break;
    case kPartUnderline:
      m_pRecord->SetOptionBits(kFontUnderline, true);
      break;
    case kPartSize: {
      int32_t size = 0;
      const bool numeric = value.GetSmallInt(size) == kValueDone;
      const bool sizeText = CValue::IsTextType(value.GetTypeCode()) && !CValue::IsEmptyText(value);
      // A size counts when it is a non-zero number or any non-empty text: the number 0 sets
      // nothing, but the text "0" does.
      if ((numeric && size != 0) || sizeText) m_pRecord->SetOptionBits(kFontSize, true);
      break;
    }
    default:
      break;
  }
}

CStyleEntryPartWrapper::CStyleEntryPartWrapper(CElement* control, uint32_t flags, CElementStyle* entry, int32_t index)
    : CStylePartWrapper(control, flags, kPartStyleEntry), m_pEntry(entry), m_nIndex(index) {
  // Host() can be used here because the base constructor has already stored the control.
  if (IStylePartHost* host = Host(); host && host->IsEntryTracking()) host->OnStyleEntryTracked(1, m_nIndex);
}

CStyleEntryPartWrapper::~CStyleEntryPartWrapper() {
  // Runs before the base destructor, while the control is still referenced, so the host hears of
  // the entry first and of the finished part afterwards. Tracking is asked again here, so the two
  // calls pair up only if the host's answer has not changed.
  if (IStylePartHost* host = Host(); host && host->IsEntryTracking()) host->OnStyleEntryTracked(0, m_nIndex);
}

// --- The visitor ---

CStylePartVisitor::~CStylePartVisitor() {
  if (m_pWrapper) m_pWrapper->Release();
}

// Takes over the reference a new wrapper starts with, so no AddRef is made. The argument is built
// before this runs, so a replacement already exists when the old wrapper is released, and a
// tracking host is told of a new entry before the old one's end.
void CStylePartVisitor::Keep(CStylePartWrapper* wrapper) {
  if (m_pWrapper) m_pWrapper->Release();
  m_pWrapper = wrapper;
}

void CStylePartVisitor::MakeAppearancePart(uint32_t flags, CTextStyle* record) {
  Keep(new CAppearancePartWrapper(m_pControl, flags, record));
}
void CStylePartVisitor::MakeBorderPart(uint32_t flags, CFrameStyle* record) {
  Keep(new CBorderPartWrapper(m_pControl, flags, record));
}
void CStylePartVisitor::MakeCaptionPart(uint32_t flags, CTextFrameStyle* record) {
  Keep(new CCaptionPartWrapper(m_pControl, flags, record));
}
// The reference style is used only for comparing borders; edits go to the record. Neither is
// reference counted here, so both must outlive the wrapper.
void CStylePartVisitor::MakeTrackedFramePart(uint32_t flags, CElementStyle* record, CElementStyle* reference) {
  Keep(new CTrackedFramePartWrapper(m_pControl, flags, record, reference));
}
void CStylePartVisitor::MakeStyleSetPart(uint32_t flags, IStyleSetAccess* set) {
  Keep(new CStyleSetPartWrapper(m_pControl, flags, set));
}
void CStylePartVisitor::MakeIndexedPart(uint32_t flags, int32_t index) {
  Keep(new CIndexedPartWrapper(m_pControl, flags, index));
}
void CStylePartVisitor::MakeStyleEntryPart(uint32_t flags, CElementStyle* entry, int32_t index) {
  Keep(new CStyleEntryPartWrapper(m_pControl, flags, entry, index));
}

// The visitor keeps its wrapper after this call and releases its own reference later, on
// replacement or destruction.
CElementFacade* CStylePartVisitor::TakeFacade() { return m_pWrapper ? m_pWrapper->GetFacade() : nullptr; }

}  // namespace qz
