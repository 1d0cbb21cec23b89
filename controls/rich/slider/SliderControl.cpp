/*
 * Implements the slider and the range slider: their values and bounds, the parsing of posted
 * values, the boxes the cursors and track occupy, and their saved form. Changes to a value or
 * bound go through setters that store the number, call ClampValues to bring everything back
 * between the bounds, then notify the change. Posted fields are checked as a whole before those
 * setters see them. The range slider adds an upper value with its own binding, and extends each
 * step by calling the slider's version. Loading reads a block into locals first and then restores
 * the same ordering of bounds and values.
 */
#include "controls/rich/slider/SliderControl.h"

#include <cmath>
#include <cstring>
#include <string>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/slider/SliderFacade.h"
#include "drawing/painters/SliderPainter.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

using CSliderEventHelper = CParsingEventHelper<CSliderControl, &CSliderControl::ParsePostedFields>;

// The words the slider block keeps for older readers.
constexpr int32_t kSliderKeptWord1 = 1;
constexpr int32_t kSliderKeptWord2 = 2;
constexpr int32_t kSliderKeptSize = 300;

// With x = 5, minimum 10 and maximum 3, the first test gives 3 and the second gives 10. Swapping
// the two tests would make the maximum win instead.
void ClampInto(int32_t& x, int32_t minimum, int32_t maximum) {
  if (x > maximum) x = maximum;
  if (x < minimum) x = minimum;  // the minimum wins when the bounds cross
}

}  // namespace

CSliderControl::CSliderControl(CElement* owner) : CControl(owner, 0) {
  CValue empty;
  (void)empty.SetText(u"");
  SetCaption(empty);
  CValue zero;
  zero.SetInt(0);
  // Property 16 is the pending value that LoadState reads back and passes to SetProperty1, so it
  // starts as the integer 0.
  CControl::SetProperty16(zero);
}

CElementFacade* CSliderControl::CreateFacade() {
  auto* facade = new CSliderFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Each row is three 16-bit words, so the stride is 6 bytes. The rows are static because the caller
// receives a pointer to them; count must follow the number of rows.
const uint16_t* CSliderControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static const uint16_t kRows[5][3] = {{12, 0xFFFF, 2}, {107, 0xFFFF, 0}, {15, 0xFFFF, 0}, {47, 0xFFFF, 4}, {182, 47, 0}};
  count = 5;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

CPainter* CSliderControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new CSliderPainter(&m_paintView) : nullptr;
}

CPainter* CRangeSliderControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new CRangeSliderPainter(&PaintView()) : nullptr;
}

CControlEventHelperBase* CSliderControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CSliderEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CSliderControl::CreateDefaultEventHelper() { return new CSliderEventHelper(*this, true); }

int32_t CSliderControl::AfterCreate() { return CControl::AfterCreate(); }

// The flag has no effect with a single value; the range slider's version uses it to choose which
// of its two values gives way.
void CSliderControl::ClampValues(int32_t /*flag*/) { ClampInto(m_nValue, m_nBorneInferieure, m_nBorneSuperieure); }

void CSliderControl::SetProperty1(const CValue& value) {
  const int32_t n = ValueToInteger(this, false, value);
  // The comparison uses the number before clamping. In 0..100, setting 150 stores 100 and
  // notifies; setting 100 afterwards returns here without a notification. An equal value outside
  // the bounds still goes on to be clamped.
  if (n == m_nValue && n >= m_nBorneInferieure && n <= m_nBorneSuperieure) return;
  m_nValue = n;
  ClampValues(0);
  NotifyPropertyChange(kPropValue);
}
void CSliderControl::GetProperty1(CValue& result) { result.SetInt(m_nValue); }

void CSliderControl::SetProperty64(const CValue& value) {
  const int32_t n = ValueToInteger(this, false, value);
  m_nBorneInferieure = n;
  // The bound being set wins and pushes the other one. With 0..100, a minimum of 120 gives
  // 120..120, and the clamp then moves the value to 120. This keeps the lower bound from passing
  // the upper one.
  if (m_nBorneSuperieure < n) m_nBorneSuperieure = n;
  ClampValues(0);
  NotifyPropertyChange(kPropMinimum);
}
void CSliderControl::GetProperty64(CValue& result) { result.SetInt(m_nBorneInferieure); }

void CSliderControl::SetProperty65(const CValue& value) {
  const int32_t n = ValueToInteger(this, false, value);
  m_nBorneSuperieure = n;
  // The mirror of SetProperty64: with 10..100, a maximum of 5 gives 5..5 and the value follows to
  // 5.
  if (n < m_nBorneInferieure) m_nBorneInferieure = n;
  ClampValues(0);
  NotifyPropertyChange(kPropMaximum);
}
void CSliderControl::GetProperty65(CValue& result) { result.SetInt(m_nBorneSuperieure); }

void CSliderControl::SetProperty74(const CValue& value) {
  // Reduced to 0 or 1 before the comparison, so setting the same orientation again sends no
  // notification.
  const int32_t on = value.GetAsBoolean(0) ? 1 : 0;
  if (on == m_bVertical) return;
  m_bVertical = on;
  NotifyPropertyChange(kPropVertical);
}
void CSliderControl::GetProperty74(CValue& result) { (void)result.SetBoolean(m_bVertical != 0 ? 1 : 0); }

const char* CSliderControl::ParseField(const char* text, int32_t property, CXError* error) {
  // Null stands for a failure in an earlier field, and passing it on lets several calls be chained
  // without a test between them.
  if (text == nullptr) return nullptr;
  return SetPropertyFromPostedField(this, property, text, error);
}

const char* CSliderControl::ParsePostedFields(const char* text, CXError* error) {
  if (text == nullptr) return nullptr;
  const CPostedNumber value{double(m_nBorneInferieure), double(m_nBorneSuperieure), true};
  // An out-of-range number is refused here with an error. Without this check the setter would
  // quietly clamp it to the nearest bound.
  if (!CheckPostedNumberFields(text, &value, 1, error)) return nullptr;
  return ParseField(text, kPropValue, error);
}

double CSliderControl::Fraction(int32_t x) const {
  // Equal bounds would divide by zero, so every value then sits at the start of the track. The
  // subtraction below is done in double because bounds such as -2000000000 and 2000000000 are
  // further apart than int32_t can hold.
  if (m_nBorneSuperieure <= m_nBorneInferieure) return 0;
  return (double(x) - m_nBorneInferieure) / (double(m_nBorneSuperieure) - m_nBorneInferieure);
}

void CSliderControl::GetSliderBoxes(CSliderBoxes& out) {
  // Along: the slider's length; across: its thickness. The track takes a quarter of
  // the thickness (at least one pixel), the cursors the whole thickness and half of
  // it along; with the background extension the track runs the whole length, else
  // it stops half a cursor from each end so that a cursor never leaves the box.
  const bool vertical = m_bVertical != 0;
  // Example for a horizontal 200 by 20 slider, bounds 0..100, value 50, no background extension:
  // track 5, cursor 10, margin 5, span 190 and trackFrom 7. The value lies at 5 + 95 = 100, so the
  // cursor box runs from 95 to 105 over the full thickness and the track box from 5 to 195,
  // between 7 and 12 across.
  const int32_t length = vertical ? GetInnerHeight() : GetInnerWidth();
  const int32_t thickness = vertical ? GetInnerWidth() : GetInnerHeight();
  const int32_t track = thickness / 4 > 0 ? thickness / 4 : 1;
  const int32_t cursor = thickness / 2 > 0 ? thickness / 2 : 1;
  const int32_t margin = m_bExtensionFond ? 0 : cursor / 2;
  const int32_t span = length - 2 * (cursor / 2) > 0 ? length - 2 * (cursor / 2) : 0;
  const int32_t trackFrom = (thickness - track) / 2;
  // The position along of a value: from the start, or from the end upwards when vertical.
  auto along = [&](int32_t x) {
    const int32_t offset = cursor / 2 + int32_t(std::lround(Fraction(x) * span));
    // Screen coordinates grow downwards, so the offset is taken from the bottom when vertical.
    // With a length of 200 and a cursor of 10, the minimum lies at 195 and the maximum at 5.
    return vertical ? length - offset : offset;
  };
  auto box = [&](int32_t a0, int32_t a1, int32_t c0, int32_t c1) {
    // A vertical range arrives with its ends reversed, for instance 195 for the minimum and 100
    // for the middle; the swap keeps top above bottom.
    if (a1 < a0) std::swap(a0, a1);
    return vertical ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
  };
  out.rcTrack = box(margin, length - margin, trackFrom, trackFrom + track);
  const int32_t first = along(m_nValue);
  const int32_t second = along(GetUpperValue());
  out.rcFirstCursor = box(first - cursor / 2, first - cursor / 2 + cursor, 0, thickness);
  out.rcSecondCursor = GetTypeCode() == kTypeRangeSlider
                           ? box(second - cursor / 2, second - cursor / 2 + cursor, 0, thickness)
                           : RECT{};
  // The highlighted range has the same thickness as the track and ends at cursor centres or at the
  // positions of the bounds. An unlisted selection gives an empty box.
  switch (m_eSelection) {
    case kSliderSelectFromMinimum: out.rcRange = box(along(m_nBorneInferieure), first, trackFrom, trackFrom + track); break;
    case kSliderSelectToMaximum: out.rcRange = box(first, along(m_nBorneSuperieure), trackFrom, trackFrom + track); break;
    case kSliderSelectBetween: out.rcRange = box(first, second, trackFrom, trackFrom + track); break;
    default: out.rcRange = RECT{}; break;
  }
}

void CSliderControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeSlider)) return;
  CRichBlockWriter block(stream, kSliderVersion);
  // The order is the file format and must match LoadState: upper bound before lower, then two
  // pairs of a text and a word, then two size words, option 4 and the fields added by later
  // versions.
  stream.WriteFields(m_nBorneSuperieure, m_nBorneInferieure, m_bVertical, m_nSliderOption1, m_nSliderOption2,
                     m_nSliderOption3);
  stream.WriteTaggedUtf8(u"", true);
  stream.WriteDword(kSliderKeptWord1);
  stream.WriteTaggedUtf8(u"", true);
  stream.WriteFields(kSliderKeptWord2, kSliderKeptSize, kSliderKeptSize, m_nSliderOption4, m_eSelection,
                     m_bExtensionFond, m_nSliderOption7);
  block.End();
}

void CSliderControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeSlider)) return;
  CRichBlockReader block(stream, kSliderOldestVersion, kSliderNewestVersion);
  // Everything is read into locals, so a short or refused block throws before any of the slider's
  // own fields has changed. The base level has already been loaded by then.
  int32_t upper = 0, lower = 0, vertical = 0, option1 = 0, option2 = 0, option3 = 0;
  stream.ReadFields(upper, lower, vertical, option1, option2, option3);
  std::u16string ignored;
  // Consumes the two pairs SaveState writes, an empty text followed by a kept word. Their contents
  // are dropped, but they must be read to reach the fields behind them.
  for (int32_t i = 0; i < 2; ++i) {
    if (!stream.ReadText(ignored, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
    (void)stream.ReadDwordValue();
  }
  int32_t kept1 = 0, kept2 = 0, option4 = 0;
  stream.ReadFields(kept1, kept2, option4);
  int32_t selection = kSliderSelectNone, extension = 0;
  // Blocks before version 6 do not hold option 7, so it falls back to the default option word
  // reduced to 0 or 1.
  int32_t option7 = GetDefaultOptionWord() != 0 ? 1 : 0;
  // Fields were appended one version at a time, so the tests must stay in this order. A version 4
  // block supplies the selection only; the extension stays 0 and option 7 keeps its default.
  if (block.Version() >= 4) selection = stream.ReadDwordValue();
  if (block.Version() >= 5) extension = stream.ReadDwordValue();
  if (block.Version() >= 6) option7 = stream.ReadDwordValue();
  block.End();
  // The whole block read: the control takes it.
  m_nBorneSuperieure = upper;
  m_nBorneInferieure = lower;
  m_bVertical = vertical;
  m_nSliderOption1 = option1;
  m_nSliderOption2 = option2;
  m_nSliderOption3 = option3;
  m_nSliderOption4 = option4;
  m_eSelection = selection;
  m_bExtensionFond = extension;
  m_nSliderOption7 = option7;
  // The bounds are the saved ones: the value comes back through the pending value
  // (the control level's) and the value setter, which keeps it between them.
  if (m_nBorneSuperieure < m_nBorneInferieure) m_nBorneSuperieure = m_nBorneInferieure;
  CValue pending;
  CControl::GetProperty16(pending);
  // Starting from the lower bound discards the value held before loading. If the pending value
  // equals it, the setter has nothing to do; with 0..100 and a pending 130, the setter stores 100.
  m_nValue = m_nBorneInferieure;
  SetProperty1(pending);
  ClampValues(0);
}

// --- Range slider ---

CRangeSliderControl::~CRangeSliderControl() = default;

CElementFacade* CRangeSliderControl::CreateFacade() {
  auto* facade = new CRangeSliderFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CRangeSliderControl::CRangeSliderControl(CElement* owner) : CSliderControl(owner) {
  // The upper binding's item or variable is the upper value.
  m_upperBinding.Path().m_nProperty = kPropUpperValue;
}

uint32_t CRangeSliderControl::GetMemoryFootprint(int32_t unused) {
  const char16_t* text = GetUpperBindingText();
  const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
  // Counts two bytes for each UTF-16 unit plus two for the terminator: a binding text of 3 units
  // adds 8 bytes, and no text adds 2.
  return CSliderControl::GetMemoryFootprint(unused) + static_cast<uint32_t>(2 * length + 2);
}

// Both values are first brought between the bounds, then uncrossed. With 80 and 60, flag 1 lowers
// the first value and gives 60 and 60; another flag raises the upper one and gives 80 and 80.
// Either result stays within the bounds, since it copies a value already clamped.
void CRangeSliderControl::ClampValues(int32_t flag) {
  CSliderControl::ClampValues(flag);
  ClampInto(m_nUpperValue, m_nBorneInferieure, m_nBorneSuperieure);
  if (m_nUpperValue < m_nValue) {
    if (flag == 1) {
      m_nValue = m_nUpperValue;
    } else {
      m_nUpperValue = m_nValue;
    }
  }
}

const char* CRangeSliderControl::ParsePostedFields(const char* text, CXError* error) {
  if (text == nullptr) return nullptr;
  // Both values whole and between the bounds before either is taken.
  const CPostedNumber value{double(m_nBorneInferieure), double(m_nBorneSuperieure), true};
  const CPostedNumber values[] = {value, value};
  if (!CheckPostedNumberFields(text, values, 2, error)) return nullptr;
  // The lower value is taken first and the upper one last, so the upper decides when they cross: a
  // posted 70 and 30 end as 30 and 30. A null rest makes the second call return null without
  // setting anything.
  const char* rest = ParseField(text, kPropValue, error);
  return ParseField(rest, kPropUpperValue, error);
}

// Property 89 is the same stored number as property 1, so setting it notifies kPropValue.
void CRangeSliderControl::SetProperty89(const CValue& value) { SetProperty1(value); }
void CRangeSliderControl::GetProperty89(CValue& result) { GetProperty1(result); }

void CRangeSliderControl::SetProperty90(const CValue& value) {
  m_nUpperValue = ValueToInteger(this, false, value);
  // Flag 1 because the upper value was just set: it holds, and the lower value comes down to it if
  // needed.
  ClampValues(1);
  NotifyPropertyChange(kPropUpperValue);
}
void CRangeSliderControl::GetProperty90(CValue& result) { result.SetInt(m_nUpperValue); }

void CRangeSliderControl::SetUpperBindingText(const char16_t* text) {
  // The setter has no way to report a failure, so an error raised by the text goes no further than
  // this local.
  CXError dropped;
  m_upperBinding.SetBindingText(this, text, &dropped);
}

const char16_t* CRangeSliderControl::GetUpperBindingText() const { return m_upperBinding.GetBindingText(); }

void CRangeSliderControl::PrepareOutput(int32_t argument) {
  CSliderControl::PrepareOutput(argument);
  const char16_t* text = m_upperBinding.GetBindingText();
  // Only a binding to a variable is resolved at this point; other texts are left alone, and a
  // failure does not stop the output.
  if (text && CDataBinding::IsVariableBinding(text)) {
    CXError dropped;
    (void)m_upperBinding.ResolveVariable(this, &dropped);
  }
}

void CRangeSliderControl::Refresh(int32_t first, int32_t second) {
  CSliderControl::Refresh(first, second);
  m_upperBinding.Prepare();
}

int32_t CRangeSliderControl::ReadBoundValue(CXError* error) {
  // The lower value is read first, and its failure ends the call with the error already set there
  // and the upper binding untouched.
  if (!CSliderControl::ReadBoundValue(error)) return 0;
  return m_upperBinding.LoadElement(this, nullptr, error) ? 1 : 0;
}

int32_t CRangeSliderControl::WriteBoundValue(CXError* error) {
  // The lower value is stored before the upper one, so a 0 can also come back after the lower has
  // been written.
  if (!CSliderControl::WriteBoundValue(error)) return 0;
  return m_upperBinding.StoreElement(this, error) ? 1 : 0;
}

void CRangeSliderControl::Detach(void* record) {
  m_upperBinding.ResetResolver();
  CSliderControl::Detach(record);
}

void CRangeSliderControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CSliderControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeRangeSlider)) return;
  // The range slider has its own block after the slider's, with its own version numbers. LoadState
  // must read the binding text and the upper value in this same order.
  CRichBlockWriter block(stream, kRangeSliderVersion);
  stream.WriteTaggedUtf8(GetUpperBindingText(), true);
  stream.WriteDword(m_nUpperValue);
  block.End();
}

void CRangeSliderControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CSliderControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeRangeSlider)) return;
  CRichBlockReader block(stream, kRangeSliderOldestVersion, kRangeSliderNewestVersion);
  std::u16string binding;
  // Blocks older than 18202 hold no upper value, so it starts equal to the lower one, which gives
  // an empty range.
  int32_t upper = m_nValue;
  if (block.Version() >= 18201 && !stream.ReadText(binding, kTextModeTaggedOrZero, 1252)) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  if (block.Version() >= 18202) upper = stream.ReadDwordValue();
  block.End();
  SetUpperBindingText(binding.empty() ? nullptr : binding.c_str());
  m_nUpperValue = upper;
  // The saved upper value wins over the lower one: a lower value of 60 with a saved upper of 40
  // loads as 40 and 40. The clamp also covers an upper value outside the bounds.
  ClampValues(1);
}

// The range slider's table lists the slider's properties first and then its own, so a property
// added to the slider's list reaches both kinds.
QZ_KIND_PROPERTY_TABLE(Slider, QZ_SLIDER_PROPERTIES)
#define QZ_RANGE_SLIDER_TABLE(X) QZ_SLIDER_PROPERTIES(X) QZ_RANGE_SLIDER_PROPERTIES(X)
QZ_KIND_PROPERTY_TABLE(RangeSlider, QZ_RANGE_SLIDER_TABLE)
#undef QZ_RANGE_SLIDER_TABLE

}  // namespace qz
