/*
 * Keeps the look that program code gives to one day and tells the owning calendar about it. The
 * setters for colours, tooltip, font and alignment write to the cell's own style or text and then
 * call Changed, which passes the property number to the calendar's OnCellChanged. Font and
 * alignment also go through AddChanges first, which makes the style impose those parts over the
 * calendar's. A cell without an owner stores its settings in the same way but has nobody to
 * notify.
 */
#include "controls/rich/calendar/CalendarCellElement.h"

#include <algorithm>
#include <cstring>

#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

// AddChanges passes the cell's change bits to the style as option bits without translating them,
// so both sets must have equal values. A difference stops the build here instead of imposing the
// wrong part.
static_assert(kCellFaceChanged == kStyleImposesFace && kCellWeightChanged == kStyleImposesWeight &&
              kCellItalicChanged == kStyleImposesItalic && kCellUnderlineChanged == kStyleImposesUnderline &&
              kCellStrikeOutChanged == kStyleImposesStrikeOut && kCellSizeChanged == kStyleImposesHeight &&
              kCellVAlignSet == kStyleImposesVAlign && kCellHAlignSet == kStyleImposesHAlign);

namespace {

// Properties 10 and 11: the integer of the value, -2 and -3 giving "unset".
uint32_t CellColourOf(CElement* cell, const CValue& value) {
  const int32_t n = ValueToInteger(cell, true, value);
  // Both selectors end up as one marker, so which of the two was given cannot be told afterwards.
  return n == -2 || n == -3 ? kCellColourUnset : uint32_t(n);
}

std::u16string CellTextOf(const CValue& value) {
  CRefString text;
  // A value that does not convert gives the empty text, so setting it as the tooltip clears the
  // tooltip.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return std::u16string(text.GetText(), size_t(text.GetLength()));
}

}  // namespace

CCalendarCellElement::CCalendarCellElement(CElement* owner, std::u16string_view date) : CElement(owner) {
  DateCopy(m_szDate, date);
}

CCalendarCellElement::~CCalendarCellElement() = default;

CElementFacade* CCalendarCellElement::CreateFacade() {
  auto* facade = new CSimpleElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CCalendarCellElement::AddChanges(uint32_t flags) {
  // Bits pile up: a part changed once stays imposed, even when a later call gives it back its
  // earlier look.
  m_nChanged |= flags;
  // The parts changed are the parts the day's style imposes on the calendar's.
  m_style.SetOptionBits(m_nChanged, true);
}

void CCalendarCellElement::Changed(int32_t reason) {
  // The cast gives null both without an owner and for an owner that is no calendar, and the change
  // then goes unreported.
  if (auto* calendar = dynamic_cast<CCalendarControl*>(GetOwner())) calendar->OnCellChanged(reason, this);
}

const char16_t* CCalendarCellElement::GetName() const {
  const CElement* owner = GetOwner();
  if (!owner) return CElement::GetName();
  // Built in a mutable member because the caller gets a bare pointer. A calendar named Cal gives
  // Cal[20240315] for 15 March 2024.
  m_sName.assign(NameOf(owner)).append(u"[").append(GetDate()).append(u"]");
  return m_sName.c_str();
}

void CCalendarCellElement::GetFullName(COwnedString& out) {
  CElement* owner = GetOwner();
  if (!owner) {
    CElement::GetFullName(out);
    return;
  }
  owner->GetFullName(out);
  out.AppendChar(u'[');
  out.Append(std::u16string(GetDate()).c_str());
  out.AppendChar(u']');
}

void CCalendarCellElement::GetProperty0(CValue& result) {
  // Tested here because GetName would fall back to the base element's name, while this property
  // answers the empty text.
  if (!GetOwner()) {
    RequireRefOk(result.SetText110(u""));
    return;
  }
  RequireRefOk(result.SetText(GetName()));
}

void CCalendarCellElement::GetProperty1(CValue& result) {
  RequireRefOk(result.SetText(std::u16string(GetDate()).c_str()));
  ConvertTextValueToAnsi(*this, result);
}

void CCalendarCellElement::SetProperty10(const CValue& value) {
  m_style.Caption().SetTextColour(CellColourOf(this, value));
  Changed(10);
}
void CCalendarCellElement::GetProperty10(CValue& result) { result.SetInt(int32_t(GetCellTextColour())); }

void CCalendarCellElement::SetProperty11(const CValue& value) {
  m_style.SetBackColour(CellColourOf(this, value));
  Changed(11);
}
void CCalendarCellElement::GetProperty11(CValue& result) { result.SetInt(int32_t(m_style.GetBackColour())); }

void CCalendarCellElement::SetProperty39(const CValue& value) {
  m_sTooltip = CellTextOf(value);
  Changed(39);
}
void CCalendarCellElement::GetProperty39(CValue& result) { RequireRefOk(result.SetText(m_sTooltip.c_str())); }

void CCalendarCellElement::SetProperty52(const CValue& value) {
  // The present opacity is passed for both fallbacks; the result is then held to 0..100, so 150 is
  // stored as 100.
  const int32_t n = ValueToIntegerOrDefault(this, true, value, m_style.GetOpacity(), m_style.GetOpacity());
  m_style.SetOpacity(std::clamp(n, 0, 100));
}
void CCalendarCellElement::GetProperty52(CValue& result) { result.SetInt(m_style.GetOpacity()); }

void CCalendarCellElement::SetProperty53(const CValue& value) {
  const int32_t n = ValueToIntegerOrDefault(this, true, value, -1, -1);
  // The style takes both alignments in one call, so the vertical one is read back and passed on
  // unchanged. Property 54 does the reverse.
  m_style.SetTextAlignment(m_style.Caption().GetVAlign(), n);
  AddChanges(kCellHAlignSet);
  Changed(53);
}
void CCalendarCellElement::GetProperty53(CValue& result) { result.SetInt(m_style.Caption().GetHAlign()); }

void CCalendarCellElement::SetProperty54(const CValue& value) {
  const int32_t n = ValueToIntegerOrDefault(this, true, value, -1, -1);
  m_style.SetTextAlignment(n, m_style.Caption().GetHAlign());
  AddChanges(kCellVAlignSet);
  Changed(54);
}
void CCalendarCellElement::GetProperty54(CValue& result) { result.SetInt(m_style.Caption().GetVAlign()); }

void CCalendarCellElement::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText,
                                   uint32_t colour) {
  // The font is captured before and after the change, and the difference decides which parts
  // become imposed. Giving the same font with a heavier weight adds just kCellWeightChanged, and
  // the day goes on following the calendar for the other parts.
  LOGFONTW before{};
  CRefString sizeBefore;
  m_style.Caption().Font().GetLogFont(&before, &sizeBefore, nullptr);
  m_style.SetFont(font, sizeText, faceText);
  // The unset marker leaves the caption's colour as it was. The colour has no change bit of its
  // own.
  if (colour != kCellColourUnset) m_style.Caption().SetTextColour(colour);
  LOGFONTW after{};
  CRefString sizeAfter;
  m_style.Caption().Font().GetLogFont(&after, &sizeAfter, nullptr);
  // The views end at the terminator and compare by content, so leftover characters behind a
  // shorter face name do not count as a change.
  const std::u16string_view faceA(before.lfFaceName, std::char_traits<char16_t>::length(before.lfFaceName));
  const std::u16string_view faceB(after.lfFaceName, std::char_traits<char16_t>::length(after.lfFaceName));
  const std::u16string_view sizeA(sizeBefore.GetText(), size_t(sizeBefore.GetLength()));
  const std::u16string_view sizeB(sizeAfter.GetText(), size_t(sizeAfter.GetLength()));
  uint32_t changed = 0;
  if (faceA != faceB) changed |= kCellFaceChanged;
  if (before.lfWeight != after.lfWeight) changed |= kCellWeightChanged;
  if (before.lfItalic != after.lfItalic) changed |= kCellItalicChanged;
  if (before.lfUnderline != after.lfUnderline) changed |= kCellUnderlineChanged;
  if (before.lfStrikeOut != after.lfStrikeOut) changed |= kCellStrikeOutChanged;
  // A size given in pixels changes the height and leaves the size text empty.
  if (sizeA != sizeB || before.lfHeight != after.lfHeight) changed |= kCellSizeChanged;
  AddChanges(changed);
  // Reported even when no font part differs, because the colour may be what changed.
  Changed(46);
}

void CCalendarCellElement::GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) {
  m_style.Caption().Font().GetLogFont(&font, sizeText, faceText);
}

QZ_KIND_PROPERTY_TABLE(CalendarElement, QZ_CALENDAR_ELEMENT_PROPERTIES)

// Row 69 of the kind catalogue: a cell without calendar, for today.
int32_t CreateCalendarElement(CElement** out, CElement* /*parent*/) {
  char16_t today[kDateTextChars] = {};
  // A local buffer is enough, since the constructor copies the date into the cell.
  DateToday(today);
  *out = new CCalendarCellElement(nullptr, TerminatedView(today));
  return 1;
}

}  // namespace qz
