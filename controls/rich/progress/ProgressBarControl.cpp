/*
 * Keeps a decimal value between two bounds and turns it into a displayed text. Posted text is
 * checked against the bounds before it is handed on as property 1, whose setter clamps again. The
 * text is built on demand: the value becomes a fraction of the range, then decimal digits, then
 * goes through a mask object that is cached until the mask text changes. The bounds, orientation,
 * mask and display flags are saved at this level; the current value is not.
 */
#include "controls/rich/progress/ProgressBarControl.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "controls/basic/masks/NumericMask.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/progress/ProgressBarFacade.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"
#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

using CProgressEventHelper = CParsingEventHelper<CProgressBarControl, &CProgressBarControl::ParsePostedValue>;

// Stands for "no colour known": GetBarColourWord answers it when the style record is not a
// progress one. The header starts m_nBarColour with the same number, so the two must be changed
// together.
constexpr uint32_t kColourUnsetWord = 0xFBADC0DEu;

// A double of a value; `otherwise` when it has none.
double DoubleOf(const CValue& value, double otherwise) {
  if (value.IsEmpty()) return otherwise;
  // NaN is passed as the conversion's fallback, so a value that can't be converted and one that
  // really is NaN both end up as `otherwise`. That keeps NaN out of the bounds and the value when
  // they are set through the properties.
  const double x = value.GetDoubleConverted(std::nan(""));
  return std::isnan(x) ? otherwise : x;
}

// Up to 12 decimals, without trailing zeros.
std::u16string DecimalText(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12f", x);
  std::string s(text);
  // Zeros are stripped only after a decimal point, or "100" would shrink to "1". So 0.25 prints as
  // "0.250000000000" and becomes "0.25", while 1 goes through "1." to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -1e-13 prints as "-0.000000000000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return platform::Utf8ToUtf16(s);
}

}  // namespace

CProgressBarControl::CProgressBarControl(CElement* owner) : CControl(owner, 0) {
  CValue zero;
  (void)zero.SetDouble(0.0);
  CControl::SetProperty16(zero);
}

// Defined here because the header only forward-declares CNumericMask, and destroying the
// unique_ptr needs the complete type.
CProgressBarControl::~CProgressBarControl() = default;

CElementFacade* CProgressBarControl::CreateFacade() {
  auto* facade = new CProgressBarFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CControlEventHelperBase* CProgressBarControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CProgressEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CProgressBarControl::CreateDefaultEventHelper() {
  return new CProgressEventHelper(*this, true);
}

const char* CProgressBarControl::ParsePostedValue(const char* text, CXError* error) {
  if (text == nullptr) return nullptr;
  // The bounds are sorted for the check, since nothing stops the minimum from being set above the
  // maximum: 100 and 0 still accept 0 to 100.
  const CPostedNumber value{std::min(m_dBorneMin, m_dBorneMax), std::max(m_dBorneMin, m_dBorneMax), false};
  if (!CheckPostedNumberFields(text, &value, 1, error)) return nullptr;
  SuspendClientState(1);
  // The destructor lowers the counter after the return expression has been evaluated, and also
  // when the setter throws, so each raise is matched. Text that fails the check returns earlier
  // and never touches the counter.
  struct CResume {
    CProgressBarControl& bar;
    ~CResume() { bar.SuspendClientState(-1); }
  } resume{*this};
  return SetPropertyFromPostedField(this, kPropValue, text, error);
}

uint32_t CProgressBarControl::GetBarColourWord() const {
  auto* style = dynamic_cast<CProgressStyleRecord*>(GetStyleRecord());
  return style ? style->GetColour() : kColourUnsetWord;
}

void CProgressBarControl::SetBarColourWord(uint32_t colour) {
  if (auto* style = dynamic_cast<CProgressStyleRecord*>(GetStyleRecord())) style->SetColour(colour);
}

void CProgressBarControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  // Kept so that SetProperty123 can later pass the colour of this output to its value conversion.
  m_nBarColour = GetBarColourWord();
}

void CProgressBarControl::SetProperty1(const CValue& value) {
  // A value without a number falls back to the current one, which is then clamped to the present
  // bounds. With a minimum of 100 and a maximum of 0, an input of 50 drops to 0 and then rises to
  // 100.
  double x = DoubleOf(value, m_dValeur);
  if (x > m_dBorneMax) x = m_dBorneMax;
  if (x < m_dBorneMin) x = m_dBorneMin;  // the minimum wins
  m_dValeur = x;
  NotifyPropertyChange(kPropValue);
}
void CProgressBarControl::GetProperty1(CValue& result) { (void)result.SetDouble(m_dValeur); }

void CProgressBarControl::SetProperty16(const CValue& value) {
  CValue pending;
  (void)pending.SetDouble(DoubleOf(value, m_dBorneMin));
  CControl::SetProperty16(pending);
}

void CProgressBarControl::SetProperty64(const CValue& value) {
  // The stored value is not clamped again when a bound moves; that happens at the next
  // SetProperty1. Until then GetPosition can leave the range 0 to 1.
  m_dBorneMin = DoubleOf(value, m_dBorneMin);
  NotifyPropertyChange(kPropMinimum);
}
void CProgressBarControl::GetProperty64(CValue& result) { (void)result.SetDouble(m_dBorneMin); }

void CProgressBarControl::SetProperty65(const CValue& value) {
  m_dBorneMax = DoubleOf(value, m_dBorneMax);
  NotifyPropertyChange(kPropMaximum);
}
void CProgressBarControl::GetProperty65(CValue& result) { (void)result.SetDouble(m_dBorneMax); }

void CProgressBarControl::SetProperty74(const CValue& value) {
  // LoadState stores this number unchecked. One other than 0 or 1 locks the property: the setter
  // returns without a notification and the getter reads it as false.
  if (m_nProperty74 != 0 && m_nProperty74 != 1) return;
  m_nProperty74 = value.GetAsBoolean(m_nProperty74) ? 1 : 0;
  NotifyPropertyChange(kPropVertical);
}
void CProgressBarControl::GetProperty74(CValue& result) { (void)result.SetBoolean(m_nProperty74 == 1 ? 1 : 0); }

void CProgressBarControl::SetProperty123(const CValue& value) {
  const auto unset = static_cast<int32_t>(kColourUnsetWord);
  // Without a progress style record the colour is dropped, yet the notification below is still
  // sent.
  SetBarColourWord(static_cast<uint32_t>(ValueToIntegerOrDefault(this, false, value, int32_t(m_nBarColour), unset)));
  NotifyPropertyChange(kPropGaugeColour);
}
void CProgressBarControl::GetProperty123(CValue& result) {
  const uint32_t colour = GetBarColourWord();
  // The unset word and three special words read as -1. Any other word with a non-zero top byte
  // reads as 0xFFFFFF, and the rest pass unchanged: 0x00FF8000 gives 16744448.
  if (colour == kColourUnsetWord || colour == 0xFF000000u || colour == 0xFF000001u || colour == 0xFFFFFFFFu) {
    result.SetInt(-1);
  } else {
    result.SetInt(colour >= 0x1000000u ? 0xFFFFFF : int32_t(colour));
  }
}

double CProgressBarControl::GetPosition() const {
  // Equal bounds would divide by zero. Otherwise the result is a fraction, not a percentage: 45
  // between 20 and 120 gives 25 / 100 = 0.25.
  if (m_dBorneMax == m_dBorneMin) return 0;
  return (m_dValeur - m_dBorneMin) / (m_dBorneMax - m_dBorneMin);
}

void CProgressBarControl::SetMaskText(std::u16string_view text) {
  m_sMasque.assign(text);
  // The cached mask was built from the old text; GetDisplayedText makes a new one when it next
  // needs it.
  m_pMask.reset();
}

std::u16string CProgressBarControl::GetDisplayedText() {
  // The zero test looks at the value, not the position, so 0 on a range from -50 to 50 shows
  // nothing although it stands halfway. A new bar has only the empty-if-zero flag and shows no
  // text until the other flag is set.
  if (!(m_nDisplayFlags & kProgressShowText) || ((m_nDisplayFlags & kProgressEmptyIfZero) && m_dValeur == 0)) {
    return {};
  }
  std::u16string text = DecimalText(GetPosition());
  if (m_sMasque.empty()) return text;
  if (!m_pMask) m_pMask = std::make_unique<CNumericMask>(m_sMasque);
  std::u16string formatted;
  m_pMask->FormatValue(text, formatted, this);
  return formatted;
}

void CProgressBarControl::GetProperty21(CValue& result) {
  const std::u16string text = GetDisplayedText();
  RequireRefOk(result.SetText(text.c_str()));
  ConvertTextValueToAnsi(*this, result);
}

void CProgressBarControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeProgressBar)) return;
  CRichBlockWriter block(stream, kProgressBarVersion);
  int64_t minimum = 0, maximum = 0;
  // The bounds travel as their raw 64 bits, so they come back exactly, with no rounding through
  // text.
  std::memcpy(&minimum, &m_dBorneMin, 8);
  std::memcpy(&maximum, &m_dBorneMax, 8);
  stream.WriteFields(minimum, maximum, m_nProperty74);
  stream.WriteTaggedUtf8(m_sMasque.c_str(), true);
  stream.WriteDword(int32_t(m_nDisplayFlags));
  block.End();
}

void CProgressBarControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeProgressBar)) return;
  CRichBlockReader block(stream, kProgressBarOldestVersion, kProgressBarNewestVersion);
  int64_t minimum = 0, maximum = 0;
  int32_t property74 = 0;
  stream.ReadFields(minimum, maximum, property74);
  std::u16string mask;
  if (block.Version() == kProgressBarOldestVersion) {
    // The mask as a byte count and that many bytes of code page 1252.
    const int32_t count = block.ReadCount(1);
    // All the counted bytes are read even though the mask ends at the first zero byte; the stream
    // must stand right after them for the flags that follow.
    std::string bytes(size_t(count), '\0');
    if (count > 0) stream.Read(bytes.data(), uint32_t(count));
    for (char c : bytes) {
      if (c == 0) break;
      mask.push_back(platform::Cp1252ToUtf16(static_cast<unsigned char>(c)));
    }
  } else if (!stream.ReadText(mask, kTextModeTaggedOrZero, 1252)) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  const int32_t flags = stream.ReadDwordValue();
  block.End();
  std::memcpy(&m_dBorneMin, &minimum, 8);
  std::memcpy(&m_dBorneMax, &maximum, 8);
  m_nProperty74 = property74;
  // Goes through the setter rather than the field, so a mask object made before the load is
  // dropped as well.
  SetMaskText(mask);
  m_nDisplayFlags = uint32_t(flags);
}

QZ_KIND_PROPERTY_TABLE(ProgressBar, QZ_PROGRESS_BAR_PROPERTIES)

}  // namespace qz
