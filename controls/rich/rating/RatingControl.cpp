/*
 * Keeps a rating counted in stars and converts it by a scale factor when it is set through
 * property 1. Posted text is checked against the scaled star range before it reaches that setter.
 * Setters store the new state and then notify the painter; GetRoundedValue limits and rounds the
 * rating without changing what is stored. PrepareOutput records the star count, which later bounds
 * how far property 65 may be raised. Saved blocks have grown by version, so loading fills the
 * fields an older block lacks with defaults.
 */
#include "controls/rich/rating/RatingControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/SiteImageFile.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/rating/RatingFacade.h"
#include "drawing/painters/RatingPainter.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

using CRatingEventHelper = CParsingEventHelper<CRatingControl, &CRatingControl::ParsePostedValue>;

// The text of the cursor property the rating sets at construction.
constexpr const char16_t* kRatingCursorText = u"31000";
// The host's name of property 65.
constexpr const char16_t* kMaximumPropertyName = u"BORNEMAX";
// The limit for both SetProperty82 and LoadState, so a saved count can't exceed what the setter
// accepts.
constexpr int32_t kMaxStarStates = 5;

// An empty value, one that can't be converted and NaN all count as 0; the progress bar's
// counterpart falls back to a number its caller chooses.
double RatingDoubleOf(const CValue& value) {
  if (value.IsEmpty()) return 0;
  const double x = value.GetDoubleConverted(std::nan(""));
  return std::isnan(x) ? 0 : x;
}

std::u16string WideTextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  // Built from pointer and length, so a zero character inside the text doesn't cut it short.
  return std::u16string(text.GetText(), size_t(text.GetLength()));
}

// A scale read from saved bytes: 0 (or one that is no number) would divide by zero.
double UsableScale(double scale) { return scale == 0 || std::isnan(scale) ? 1.0 : scale; }

}  // namespace

CRatingControl::CRatingControl(CElement* owner) : CControl(owner, 0) {
  CValue cursor;
  RequireRefOk(cursor.SetText(kRatingCursorText));
  SetProperty43(cursor);
}

CElementFacade* CRatingControl::CreateFacade() {
  auto* facade = new CRatingFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

const uint16_t* CRatingControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // Static, because the caller receives a pointer into the rows that has to outlive the call. The
  // count below must match the number of rows.
  static const uint16_t kRows[4][3] = {{12, 0xFFFF, 2}, {15, 0xFFFF, 0}, {47, 0xFFFF, 4}, {182, 47, 0}};
  count = 4;
  stride = sizeof(kRows[0]);
  return kRows[0];
}

uint32_t CRatingControl::GetMemoryFootprint(int32_t unused) {
  // Two bytes for each UTF-16 unit of both texts, plus 4: texts of 3 and 10 units add 2 * 13 + 4 =
  // 30 to the base's figure.
  return CControl::GetMemoryFootprint(unused) + uint32_t(2 * (m_sText2.size() + m_sStarImage.size()) + 4);
}

CPainter* CRatingControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new CRatingPainter(&m_paintView) : nullptr;
}

CControlEventHelperBase* CRatingControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CRatingEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CRatingControl::CreateDefaultEventHelper() { return new CRatingEventHelper(*this, true); }

const char* CRatingControl::ParsePostedValue(const char* text, CXError* error) {
  if (text == nullptr) return nullptr;
  // A rating from none up to every star, on the control's scale.
  const double most = double(m_nNbEtoileMax) * UsableScale(m_dScale);
  // Five stars on a scale of 2 accept 0 to 10. The min and max keep the range in order when the
  // scale is negative: -2 gives -10 to 0.
  const CPostedNumber rating{std::min(0.0, most), std::max(0.0, most), false};
  if (!CheckPostedNumberFields(text, &rating, 1, error)) return nullptr;
  return SetPropertyFromPostedField(this, kPropValue, text, error);
}

void CRatingControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  // SetProperty65 compares against this count, so it must be taken at each output, after the base
  // has prepared.
  m_nStarCountAtOutput = m_nNbEtoileMax;
}

IPaintImage* CRatingControl::LoadStarImage(const char16_t* name) {
  // With this host flag set no image is loaded, and the caller gets null. The size found by the
  // load below is discarded.
  if (HasHostFlag4()) return nullptr;
  int32_t width = 0;
  int32_t height = 0;
  return LoadSitePaintImage(*this, name ? name : u"", width, height);
}

double CRatingControl::GetRoundedValue() const {
  // The rating is first held between 0 and the star count, then rounded down. A stored 3.7 gives 3
  // in whole stars, floor(7.4) * 0.5 = 3.5 in half stars, and 3.7 in any other mode.
  double v = std::max(0.0, m_dValeur);
  v = std::min(double(m_nNbEtoileMax), v);
  switch (m_eGranulariteValeur) {
    case kRatingWholeStars: return std::floor(v);
    case kRatingHalfStars: return std::floor(2 * v) * 0.5;
    default: return v;
  }
}

int32_t CRatingControl::GetStarImageStateCount() const {
  // Without an image of its own the control counts 4 states, whatever m_nStarImageStates holds.
  if (m_sStarImage.empty()) return 4;
  return std::max(1, m_nStarImageStates);
}

void CRatingControl::SetGranularity(int32_t granularity) {
  // Stored unchecked; a number that names neither whole nor half stars makes GetRoundedValue skip
  // the rounding.
  m_eGranulariteValeur = granularity;
  PainterNotifyState(kPropValue, 0);
}

void CRatingControl::SetProperty1(const CValue& value) {
  const double x = std::max(double(m_nNbEtoileMin), RatingDoubleOf(value));
  // The input is on the outer scale and the field is in stars: 7 with a scale of 2 is stored as
  // 3.5. There is no upper limit here; GetRoundedValue applies the star count when it reads.
  m_dValeur = x / UsableScale(m_dScale);
  PainterNotifyState(kRatingNotifyValue, 0);
}
void CRatingControl::GetProperty1(CValue& result) {
  const double r = GetRating();
  // The type of the answer depends on the granularity: a rating of 3.5 reads as the integer 3 in
  // whole stars and as the double 3.5 otherwise.
  if (m_eGranulariteValeur == kRatingWholeStars) {
    // The integer part; a product beyond 32 bits is held at the limit.
    const double t = std::trunc(r);
    result.SetInt(t >= 2147483647.0 ? INT32_MAX : t <= -2147483648.0 ? INT32_MIN : int32_t(t));
  } else {
    (void)result.SetDouble(r);
  }
}
void CRatingControl::GetProperty21(CValue& result) { GetProperty1(result); }

void CRatingControl::SetProperty34(const CValue& value) {
  m_sStarImage = WideTextOf(value);
  PainterNotifyState(kRatingNotifyStarImage, 0);
}
void CRatingControl::GetProperty34(CValue& result) { RequireRefOk(result.SetText(m_sStarImage.c_str())); }

void CRatingControl::SetProperty64(const CValue& value) {
  const int32_t n = ValueToInteger(this, true, value);
  // Thrown before anything is stored, so a refused minimum leaves the old one in force.
  if (n != 0 && n != 1) ThrowModuleError(errors::kErrIndexOutOfRange, n, GetName() ? GetName() : u"");
  m_nNbEtoileMin = n;
  // Raising the minimum lifts a lower rating to it; going back to 0 doesn't restore the earlier
  // rating.
  if (m_dValeur < n) m_dValeur = n;
  PainterNotifyState(kPropMinimum, 4);
}
void CRatingControl::GetProperty64(CValue& result) { result.SetInt(m_nNbEtoileMin); }

void CRatingControl::SetProperty65(const CValue& value) {
  const int32_t n = std::clamp(ValueToInteger(this, true, value), kRatingMinStars, kRatingMaxStars);
  // Without the host flag the count may fall but not pass the one at the last output or load. If
  // that was 5, then 3 is accepted and 6 throws, with the old count kept.
  if (!HasHostFlag4() && n > m_nStarCountAtOutput) {
    ThrowModuleError(errors::kErrInvalidOperation, kMaximumPropertyName, m_nStarCountAtOutput);
  }
  m_nNbEtoileMax = n;
  PainterNotifyState(kRatingNotifyStarCount, 4);
}
void CRatingControl::GetProperty65(CValue& result) { result.SetInt(m_nNbEtoileMax); }

void CRatingControl::SetProperty82(const CValue& value) {
  m_nStarImageStates = std::clamp(ValueToInteger(this, true, value), 1, kMaxStarStates);
  PainterNotifyState(kRatingNotifyDisplayMode, 0);
}
void CRatingControl::GetProperty82(CValue& result) { result.SetInt(m_nStarImageStates); }

void CRatingControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeRating)) return;
  CRichBlockWriter block(stream, kRatingVersion);
  // The order of these writes is the format: LoadState reads the fields back in the same sequence,
  // so a new field belongs at the end, under a higher version.
  stream.WriteFields(m_nNbEtoileMax, m_eGranulariteValeur);
  stream.WriteTaggedUtf8(m_sStarImage.c_str(), true);
  stream.WriteFields(m_nStarImageStates, m_bUnePlancheParValeur, m_bDessinValeurPrevAvec0, m_nNbEtoileMin);
  stream.WriteTaggedUtf8(m_sText2.c_str(), true);
  int64_t scale = 0;
  std::memcpy(&scale, &m_dScale, 8);
  stream.WriteFields(m_nImageWidth, m_nImageHeight, scale);
  block.End();
}

void CRatingControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeRating)) return;
  CRichBlockReader block(stream, kRatingOldestVersion, kRatingNewestVersion);
  const int32_t version = block.Version();
  int32_t stars = 0, granularity = 0;
  stream.ReadFields(stars, granularity);
  std::u16string image;
  if (!stream.ReadText(image, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  int32_t states = stream.ReadDwordValue();
  // Each version from 17002 on appends fields, and an older block simply ends sooner. A 17003
  // block stops after the minimum, so the second text stays empty, the image size 0 and the scale
  // 1.
  int32_t planche = 0, previous = 0, minimum = 0, width = 0, height = 0;
  std::u16string text2;
  double scale = 1.0;
  if (version >= 17002) stream.ReadFields(planche, previous);
  if (version >= 17003) minimum = stream.ReadDwordValue();
  if (version >= 17004 && !stream.ReadText(text2, kTextModeTaggedOrZero, 1252)) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  if (version >= 17005) stream.ReadFields(width, height);
  if (version >= 17006) {
    int64_t bits = 0;
    stream.ReadFields(bits);
    std::memcpy(&scale, &bits, 8);
  }
  // The members of this level are assigned only after the block has ended, so a read that throws
  // leaves them untouched, though the base level has already been loaded.
  block.End();
  // The saved counts are held to what the setters allow; a scale of 0 counts as 1.
  m_nNbEtoileMax = std::clamp(stars, kRatingMinStars, kRatingMaxStars);
  // The loaded count also becomes the ceiling for SetProperty65 until PrepareOutput records a new
  // one.
  m_nStarCountAtOutput = m_nNbEtoileMax;
  m_eGranulariteValeur = granularity;
  m_sStarImage = std::move(image);
  m_nStarImageStates = std::clamp(states, 1, kMaxStarStates);
  m_bUnePlancheParValeur = planche;
  m_bDessinValeurPrevAvec0 = previous;
  // Anything but 1 becomes 0, which keeps the field to the two numbers SetProperty64 accepts.
  m_nNbEtoileMin = minimum == 1 ? 1 : 0;
  m_sText2 = std::move(text2);
  m_nImageWidth = width;
  m_nImageHeight = height;
  m_dScale = UsableScale(scale);
}

QZ_KIND_PROPERTY_TABLE(Rating, QZ_RATING_PROPERTIES)

}  // namespace qz
