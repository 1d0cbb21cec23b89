/*
 * Applies the set of chart options that the browser posts as one comma-separated text. CheckEvent
 * decides whether the options event may run, ProcessEvent fetches the text and gives it to
 * ApplyChartOptions, and other events go to the base class. The text is walked twice: first to
 * check its numbers, so that a bad one leaves the chart untouched, then to apply the fields in
 * order. Fields tied to a chart item take effect only where the chart's state bits allow it. Axis
 * and chart parameters are pulled, edited and pushed back, while flags are set on the chart
 * directly.
 */
#include "controls/rich/chart/ChartEventHelper.h"

#include <iterator>
#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/rich/chart/ChartControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/PostedInteger.h"

namespace qz {

namespace {

constexpr int32_t kMessageChartRefused = 6928;
constexpr int32_t kHighestPostedType = 39;

// The comma-separated fields of a posted text, read one at a time.
class CFieldReader {
 public:
  explicit CFieldReader(std::string_view text) : m_rest(text) {}
  // The next field; `ended` tells whether a comma ended it.
  std::string_view Next(bool& ended) {
    // The comma is consumed but not returned, so "a,,b" gives "a", "" and "b", and "a," gives "a"
    // and then an empty last field. Once the text is used up, a further call gives an empty field
    // with `ended` false. The views point into the posted text, which must outlive them.
    const size_t comma = m_rest.find(',');
    ended = comma != std::string_view::npos;
    const std::string_view field = m_rest.substr(0, ended ? comma : m_rest.size());
    m_rest.remove_prefix(ended ? comma + 1 : m_rest.size());
    return field;
  }

 private:
  std::string_view m_rest;
};

// The options that are numbers, by field (from 0), and what each takes.
struct CNumberField {
  size_t nField;
  bool bReal;
  double dLeast;
  double dMost;
};
constexpr double kLargestZoomBound = 1e300;
// Keep the rows in ascending field order: ReadNumberFields stops at the first row whose field was
// not posted.
constexpr CNumberField kNumberFields[] = {
    {0, false, 0, kHighestPostedType},
    {8, false, 0, 4},  // the legend's position
    {9, false, 0, 2},  // the crosshair: several, one, none
    {14, true, -kLargestZoomBound, kLargestZoomBound},
    {15, true, -kLargestZoomBound, kLargestZoomBound},
    {16, true, -kLargestZoomBound, kLargestZoomBound},
    {17, true, -kLargestZoomBound, kLargestZoomBound},
};

// The numbers of the posted options present, each read whole and within its range
// into values (by field); the first field that is not refuses them all.
bool ReadNumberFields(std::string_view posted, double (&values)[18], CXError* error) {
  CFieldReader reader(posted);
  std::string_view fields[18];
  size_t count = 0;
  // At most 18 fields are kept and text after them is ignored. "3,1,0" gives a count of 3, so only
  // field 0 is checked and the other values keep what the caller put there.
  for (bool comma = true; comma && count < std::size(fields);) fields[count++] = reader.Next(comma);
  for (const CNumberField& number : kNumberFields) {
    if (number.nField >= count) break;
    const std::string_view field = fields[number.nField];
    double& value = values[number.nField];
    int64_t whole = 0;
    const bool read = number.bReal
                          ? ParsePostedRealInRange(field, number.dLeast, number.dMost, value)
                          : ParsePostedIntegerInRange(field, int64_t(number.dLeast), int64_t(number.dMost), whole);
    if (!read) {
      RefusePostedValue(error, field);
      return false;
    }
    if (!number.bReal) value = double(whole);
  }
  return true;
}

}  // namespace

CChartEventHelper::CChartEventHelper(CChartControl& chart, bool ownedByHandler)
    : CControlEventHelper(&chart, ownedByHandler), m_chart(chart) {}

int32_t CChartEventHelper::CheckEvent(int32_t event, int32_t mode, CXError* error) {
  if (event == kChartEventOptions && BrowserServicesOf(m_chart).GetItemVisibilityMode(m_chart) >= 2) {
    if (error) {
      error->SetError(errors::kErrEventRefused, event, m_chart.GetName());
      error->AppendResourceMessage(gModuleErrorSource, kMessageChartRefused);
    }
    return kEventRefused;
  }
  // Whatever mode the caller gives, the base class checks the options event as mode 2.
  return CControlEventHelper::CheckEvent(event, event == kChartEventOptions ? 2 : mode, error);
}

int32_t CChartEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  if (event != kChartEventOptions) return CControlEventHelper::ProcessEvent(event, data, error);
  CRefBuffer posted;
  if (!BrowserServicesOf(m_chart).GetRequestParameter("QZ_PARAM_", posted, nullptr)) return kEventRefused;
  const std::string_view text(posted.GetText() ? posted.GetText() : "", size_t(posted.GetLength()));
  if (!ApplyChartOptions(text, error)) return kEventRefused;
  // The browser draws the chart again from what the answer carries.
  (void)BrowserServicesOf(m_chart).MarkPropertyRefModified(m_chart, -1, -1, -1, -1);
  return kEventGoOn;
}

bool CChartEventHelper::ApplyChartOptions(std::string_view posted, CXError* error) {
  if (posted.empty()) return false;
  double numbers[18] = {};
  if (!ReadNumberFields(posted, numbers, error)) return false;
  const uint64_t allowed = m_chart.GetStateBits();
  // A negative item is refused before it can index kChartItemBits; for the others, the table gives
  // the position of the item's bit in the state word.
  auto allows = [&](int32_t item) { return item >= 0 && ((allowed >> kChartItemBits[item]) & 1) != 0; };
  CFieldReader fields(posted);
  bool comma = false;
  (void)fields.Next(comma);
  const auto type = int32_t(numbers[0]);
  if (allows(ChartTypeItem(type))) m_chart.SetChartType(type);
  // The type has already been set here: a text of just "5" changes the type, if allowed, and still
  // returns false, so ProcessEvent refuses the event.
  if (!comma) return false;
  m_chart.PullAxis();
  m_chart.PullChart();
  CChartAxisParams& axis = m_chart.Axis();
  CChartParams& params = m_chart.Params();
  // Taken after the pull, so that the comparison at the end tells whether this text changed the
  // relief.
  const int32_t reliefBefore = params.nDepth;
  // Fields 2 to 9: a flag each ("0" or anything else), then the legend position.
  struct CFlagField {
    int32_t item;
    int32_t* field;
  };
  const CFlagField flags[] = {
      {kChartItemGridY, &axis.bYGrid},       {kChartItemGridX, &axis.bXGrid},
      {kChartItemSmooth, &params.bSmoothing}, {kChartItemGradient, &params.bGradient},
  };
  for (const CFlagField& flag : flags) {
    const std::string_view field = fields.Next(comma);
    if (allows(flag.item)) *flag.field = field != "0" ? 1 : 0;
    if (!comma) return false;
  }
  {
    const std::string_view field = fields.Next(comma);
    if (allows(kChartItemRelief)) {
      if (field == "0") {
        // Only a relief other than 0 is put aside, so a second "0" does not overwrite it. With a
        // depth of 25, "0" saves 25 and sets 0, and a later "1" brings 25 back. A relief that is
        // already on stays as it is.
        if (params.nDepth != 0) m_nSavedRelief = params.nDepth;
        params.nDepth = 0;
      } else if (params.nDepth == 0) {
        params.nDepth = m_nSavedRelief;
      }
    }
    if (!comma) return false;
  }
  {
    const std::string_view field = fields.Next(comma);
    if (allows(kChartItemAntiAlias)) params.bAntiAliasing = field != "0" ? 1 : 0;
    if (!comma) return false;
  }
  {
    const std::string_view field = fields.Next(comma);
    if (allows(kChartItemTransparency)) params.byOpacity = field == "0" ? 255 : 127;
    if (!comma) return false;
  }
  (void)fields.Next(comma);
  if (allows(kChartItemLegend)) params.nLegendPosition = int32_t(numbers[8]);
  if (comma) {
    (void)fields.Next(comma);
    const auto crosshair = int32_t(numbers[9]);
    if (allows(kChartItemCrosshair)) {
      // 0 sets both bits, 1 sets the crosshair flag alone, and 2 clears both.
      m_chart.SetFlagA(kChartFlagCrosshair, crosshair != 2);
      m_chart.SetWordBBit(kChartWordSeveralCrosshairs, crosshair == 0);
    }
    if (comma) {
      const std::string_view animation = fields.Next(comma);
      if (allows(kChartItemAnimation)) m_chart.SetFlagA(kChartFlagAnimation, animation != "0");
    }
    if (comma) {
      const std::string_view direct = fields.Next(comma);
      if (allows(kChartItemDirect)) m_chart.SetFlagA(kChartFlagDirect, direct != "0");
    }
    if (comma) {
      m_chart.SetWordBBit(kChartWordZoomX, fields.Next(comma) != "0");
      if (comma) m_chart.SetWordBBit(kChartWordZoomY, fields.Next(comma) != "0");
      // The zoom window when all four bounds follow.
      size_t bounds = 0;
      // The bounds are only counted here, since their values are already in numbers[14] to
      // numbers[17]. A text that ends after field 15 counts 2, and the zoom window stays as it
      // was.
      while (comma && bounds < 4) {
        (void)fields.Next(comma);
        ++bounds;
      }
      if (bounds == 4) {
        double zoom[4] = {numbers[14], numbers[15], numbers[16], numbers[17]};
        m_chart.TakeZoomWindow(zoom);
      }
    }
  }
  m_chart.PushAxis();
  m_chart.PushChart();
  // Runs after the push and only for a changed relief; the depth is read again from the chart's
  // own parameters.
  if (params.nDepth != reliefBefore) m_chart.SetDepth(m_chart.Params().nDepth);
  m_chart.ReleaseCachedDrawing(1);
  return true;
}

}  // namespace qz
