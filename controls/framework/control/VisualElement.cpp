/*
 * Implements the part of a control that has a size, boxes, a cursor, a tooltip, a style record and
 * a painter with its event helper. Rarely set data sits in a side record that is created on the
 * first write, while reads fall back to a shared default. Size and box changes both compare the
 * inner size before and after and call OnInnerSizeChanged when it differs. Property setters store
 * first and notify afterwards. The painter and event helper are created and dropped as a pair,
 * except that DrawContent can create a painter alone.
 */
#include "controls/framework/control/VisualElement.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/registry/StyleRecordOfKind.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr uint32_t kVisualCodePage = 1252;

// The value's text as wide text (a narrow text read in code page 1252).
void ValueTextOf(const CValue& value, CRefString& out) {
  // Setters pass their stored field directly, so it is emptied first; otherwise an empty value
  // would leave the previous text in place.
  out.Empty();
  if (!value.IsEmpty()) static_cast<void>(CValue::CopyAsString(value, 0, nullptr, out));
}

// A text answered as 8-bit text in code page 1252 for an 8-bit host, else as wide text.
void AnswerTextForHost(CElement& element, const CRefString& text, CValue& result) {
  if (element.GetContextHolder()->GetTextWidth() != 0) {
    CRefBuffer narrow;
    (void)narrow.SetFromRefString(text, kVisualCodePage);  // nothing converted: the empty text
    RequireRefOk(result.SetBuffer(narrow));
  } else {
    RequireRefOk(result.SetString(text));
  }
}

// Null and empty texts answer false, and so does a sign or a space: "-3" is not all digits.
bool IsAllDigits(const char16_t* text) {
  if (!text || !*text) return false;
  for (; *text; ++text) {
    if (*text < u'0' || *text > u'9') return false;
  }
  return true;
}

// The sum runs in 64 bits so that large boxes cannot overflow it. A size of 100 less 10, 10, 1, 1,
// 5 and 5 gives 68; a size of 20 with the same boxes would give -12 and is answered as 0. The
// upper clamp matters when box sides are negative.
int32_t InnerOf(int32_t size, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  const int64_t inner = int64_t{size} - a - b - c - d - e - f;
  return inner < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(inner, INT32_MAX));
}

}  // namespace


CVisualElement::CVisualElement(CElement* owner, int32_t captionState) : CCaptionedElement(owner, captionState) {
  m_sCursor.SetDefault();
}

// The pointer is null for no text, the shared kDefaultText constant, or a heap copy this object
// owns. A text equal to the default is stored as the constant, which spares a copy and lets Free
// tell the cases apart by address.
void CCursorText::Set(const char16_t* text) {
  if (text == m_pText) return;
  const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
  const char16_t* next = nullptr;
  if (length > 0 && std::u16string_view(text, length) == kDefaultText) {
    next = kDefaultText;
  } else if (length > 0) {
    auto* copy = new char16_t[length + 1];
    std::char_traits<char16_t>::copy(copy, text, length + 1);
    next = copy;
  }
  // The old text goes only after the new one is ready, so `text` may point into the old buffer,
  // and a failed allocation leaves the old cursor intact.
  Free();
  m_pText = next;
}

int32_t CCursorText::Length() const {
  return m_pText ? static_cast<int32_t>(std::char_traits<char16_t>::length(m_pText)) : 0;
}

void CCursorText::Free() {
  // This compares addresses, not contents: the constant must not reach delete[], while null may.
  if (m_pText != kDefaultText) delete[] m_pText;
  m_pText = nullptr;
}

CVisualElement::~CVisualElement() {
  DropPainterAndHelper();
  m_pStyle.reset();
  // The context and the locale are held as raw counted pointers, so their references have to be
  // given back by hand.
  if (IHostCountedObject* context = GetResourceContext()) context->Release();
  if (IHostLocale* locale = GetOwnLocale()) locale->Release();
}

const CVisualElement::CVisualRare& CVisualElement::VisualRareView() const {
  // One default record serves elements without their own, so reading a property allocates nothing.
  // Writes have to go through VisualRare() instead.
  static const CVisualRare kNone;
  return m_pVisualRare ? *m_pVisualRare : kNone;
}

// No reference is added here: the element takes over the caller's and releases it when another
// context replaces it or the element is destroyed.
void CVisualElement::SetResourceContext(IHostCountedObject* context) {
  IHostCountedObject* held = GetResourceContext();
  if (held == context) return;
  if (held) held->Release();
  VisualRare().pResourceContext = context;
}

void CVisualElement::PrepareOutput(int32_t argument) {
  // The tooltip is stored again in its normal form; the colours of this output become
  // the defaults that -3 selects.
  if (m_pVisualRare) {
    COwnedString tooltip(m_pVisualRare->sTooltip.Get());
    m_pVisualRare->sTooltip = std::move(tooltip);
  }
  GetTextColour(m_nDefaultTextColour);
  GetBackColour(m_nDefaultBackColour);
  CCaptionedElement::PrepareOutput(argument);
}

void CVisualElement::Detach(void* record) {
  DropPainterAndHelper();
  CCaptionedElement::Detach(record);
}

void CVisualElement::CreateHelpers(int32_t argument) {
  CreatePainterAndHelper(2, 2);
  CCaptionedElement::CreateHelpers(argument);
}

// Texts count two bytes per character without their terminators, so a tooltip of 10 characters
// adds 20 to the base class's figure.
uint32_t CVisualElement::GetMemoryFootprint(int32_t unused) {
  const CVisualRare& rare = VisualRareView();
  return CCaptionedElement::GetMemoryFootprint(unused) + 2 * static_cast<uint32_t>(rare.sTooltip.Length()) +
         2 * static_cast<uint32_t>(rare.sText4.GetLength() + rare.sText27.GetLength()) +
         2 * static_cast<uint32_t>(m_sCursor.Length());
}

int32_t CVisualElement::SetMargins(const CBox& margins, const CBox& borders, const CBox& paddings) {
  StoreInnerBoxes(margins, borders, paddings);
  return 1;
}

void CVisualElement::StoreInnerBoxes(const CBox& margins, const CBox& borders, const CBox& paddings) {
  // Boxes all zero where none were set (what most elements load) change nothing.
  if (!m_pVisualRare && margins == CBox{} && borders == CBox{} && paddings == CBox{}) return;
  // The old inner size has to be read before the boxes are overwritten. Moving 5 units from a
  // margin to the padding on the same side leaves the inner size equal, and the hook is not
  // called.
  const int32_t oldWidth = GetInnerWidth();
  const int32_t oldHeight = GetInnerHeight();
  CVisualRare& rare = VisualRare();
  rare.rcMargins = margins;
  rare.rcBorders = borders;
  rare.rcPaddings = paddings;
  const int32_t newWidth = GetInnerWidth();
  const int32_t newHeight = GetInnerHeight();
  if (newWidth != oldWidth || newHeight != oldHeight) OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, 0);
}

IPostedValueHandler* CVisualElement::GetPostedValueHandler() {
  if (m_pEventHelper) return m_pEventHelper->AsEventHelper()->GetPostedValueHandler();
  CControlEventHelperBase* helper = CreateDefaultEventHelper();
  return helper ? helper->GetPostedValueHandler() : nullptr;
}

int32_t CVisualElement::AfterCreate() {
  CreateStyleSet();
  return 1;
}

void CVisualElement::CreateStyleSet() {
  // The record of the element's kind, from the drawing layer's table. Elements offer
  // no code-page source of their own yet: the record's fonts and captions go without
  // one (code page 1252, captions laid out on the server).
  m_pStyle.reset(CreateStyleRecord(GetTypeCode(), nullptr));
}

int32_t CVisualElement::ReportNotSupported(CXError* error) {
  if (error) {
    COwnedString label;
    GetElementTypeLabel(this, label);
    error->SetError(errors::kErrNotSupported, GetName(), label.GetText());
  }
  return 0;
}

void CVisualElement::SetProperty4(const CValue& value) {
  ValueTextOf(value, VisualRare().sText4);
  // Notifying after the store lets a listener that reads the property back see the new text.
  NotifyPropertyChange(4);
}
void CVisualElement::GetProperty4(CValue& result) { AnswerTextForHost(*this, VisualRareView().sText4, result); }

void CVisualElement::SetProperty27(const CValue& value) {
  ValueTextOf(value, VisualRare().sText27);
  NotifyPropertyChange(27);
}
// Unlike property 4, this text is answered wide whatever the host's text width is.
void CVisualElement::GetProperty27(CValue& result) { RequireRefOk(result.SetString(VisualRareView().sText27)); }

void CVisualElement::SetProperty39(const CValue& value) {
  CRefString text;
  ValueTextOf(value, text);
  // Clearing the tooltip of an element without a side record does not create one. Where the record
  // exists, an empty text is stored as null.
  if (m_pVisualRare || text.GetLength() > 0) VisualRare().sTooltip.Set(text.GetLength() > 0 ? text.GetText() : nullptr);
  NotifyPropertyChange(39);
}
void CVisualElement::GetProperty39(CValue& result) { RequireRefOk(result.SetText110(GetTooltip())); }

void CVisualElement::SetProperty43(const CValue& value) {
  CRefString text;
  ValueTextOf(value, text);
  // The cursor is a code page 1252 text: characters outside it become "?".
  CRefBuffer narrow;
  (void)narrow.SetFromRefString(text, kVisualCodePage);  // nothing converted: no cursor
  CRefString back;
  (void)back.SetFromBytes(narrow.GetText(), narrow.GetLength(), 0, kVisualCodePage);
  // The text has been through code page 1252 and back, so what is stored equals what an 8-bit
  // reader would see. An empty result becomes a null pointer in Set, which removes the cursor.
  m_sCursor.Set(back.GetText());
  NotifyPropertyChange(43);
}
void CVisualElement::GetProperty43(CValue& result) {
  const char16_t* text = m_sCursor.GetText();
  // A cursor of digits alone is answered as a number, so "007" reads back as 7, while "12px" stays
  // text.
  if (IsAllDigits(text)) {
    int32_t number = 0;
    for (const char16_t* c = text; *c; ++c) {
      // The step is computed in 64 bits and held at INT32_MAX. For "3000000000" the last digit
      // would give 3000000000, so 2147483647 is stored, and further digits leave it there.
      const int64_t next = int64_t{number} * 10 + (*c - u'0');
      number = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    }
    result.SetInt(number);
  } else {
    RequireRefOk(result.SetText(text));
  }
}

void CVisualElement::PainterNotify(int32_t a, int32_t b) {
  if (HasHostFlag4() || !m_pPainter || m_pPainter->IsSuspended()) return;
  m_pPainter->Notify(a, b, 0);
}

void CVisualElement::PainterNotifyState(int32_t a, int32_t b) {
  // There is no test of host flag 4 here, so state changes reach the painter in that mode too,
  // unlike the two sibling notifications.
  if (!m_pPainter || m_pPainter->IsSuspended()) return;
  m_pPainter->NotifyState(a, b, 0);
}

void CVisualElement::PainterNotifyEx(int32_t a, int32_t b) {
  if (HasHostFlag4() || !m_pPainter || m_pPainter->IsSuspended()) return;
  m_pPainter->NotifyEx(a, b, 0x80000000u, 0);
}

void CVisualElement::SetSize(int32_t width, int32_t height) {
  const int32_t oldWidth = GetInnerWidth();
  const int32_t oldHeight = GetInnerHeight();
  // Negative sizes are stored as 0. A change may still leave the inner size alone: with 22 units
  // of boxes, going from width 10 to 15 keeps the inner width at 0, and the hook stays silent.
  m_nWidth = std::max(width, 0);
  m_nHeight = std::max(height, 0);
  const int32_t newWidth = GetInnerWidth();
  const int32_t newHeight = GetInnerHeight();
  if (newWidth != oldWidth || newHeight != oldHeight) OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, 0);
}

int32_t CVisualElement::GetInnerWidth() {
  const CVisualRare& r = VisualRareView();
  return InnerOf(GetWidth(), r.rcMargins.nLeft, r.rcMargins.nRight, r.rcBorders.nLeft, r.rcBorders.nRight,
                 r.rcPaddings.nLeft, r.rcPaddings.nRight);
}

int32_t CVisualElement::GetInnerHeight() {
  const CVisualRare& r = VisualRareView();
  return InnerOf(GetHeight(), r.rcMargins.nTop, r.rcMargins.nBottom, r.rcBorders.nTop, r.rcBorders.nBottom,
                 r.rcPaddings.nTop, r.rcPaddings.nBottom);
}

void CVisualElement::CreatePainterAndHelper(int32_t painterMode, int32_t helperMode) {
  // Dropping first means the old pair is gone before the new one is built; reset alone would
  // create the new painter while the old one still lived.
  DropPainterAndHelper();
  m_pPainter.reset(CreatePainter(painterMode));
  m_pEventHelper.reset(CreateEventHelper(helperMode));
}

void CVisualElement::DropPainterAndHelper() {
  m_pPainter.reset();
  m_pEventHelper.reset();
}

int32_t CVisualElement::DrawContent(int32_t x, int32_t y, void* target, int32_t argument) {
  if (!HasHostFlag4()) return 0;
  // The painter is created on the first draw and kept for later ones; one that already exists is
  // used whatever mode it was made with.
  if (!m_pPainter) m_pPainter.reset(CreatePainter(1));
  IPainterPaint* paint = m_pPainter ? m_pPainter->GetPaintInterface() : nullptr;
  if (!paint) return 0;
  const CVisualRare& r = VisualRareView();
  // This moves the origin to the corner of the inner box, in step with GetInnerWidth and
  // GetInnerHeight: a left margin of 10, border of 1 and padding of 5 shift x by 16.
  const int32_t dx = r.rcMargins.nLeft + r.rcBorders.nLeft + r.rcPaddings.nLeft;
  const int32_t dy = r.rcMargins.nTop + r.rcBorders.nTop + r.rcPaddings.nTop;
  return paint->Paint(x + dx, y + dy, target, argument) ? 1 : 0;
}

}  // namespace qz
