#include "controls/rich/chart/ChartEventHelper.h"

#include <cstdlib>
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
    const size_t comma = m_rest.find(',');
    ended = comma != std::string_view::npos;
    const std::string_view field = m_rest.substr(0, ended ? comma : m_rest.size());
    m_rest.remove_prefix(ended ? comma + 1 : m_rest.size());
    return field;
  }

 private:
  std::string_view m_rest;
};

// A decimal integer field; false for anything else (or beyond 32 bits).
bool ParseInt(std::string_view field, int32_t& out) {
  int64_t value = 0;
  if (!ParsePostedIntegerInRange(field, INT32_MIN, INT32_MAX, value)) return false;
  out = int32_t(value);
  return true;
}

// A decimal real field (finite); false for anything else.
bool ParseReal(std::string_view field, double& out) {
  if (field.empty() || field.size() > 64) return false;
  const std::string text(field);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(value == value) || value > 1e300 || value < -1e300) return false;
  out = value;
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
  return CControlEventHelper::CheckEvent(event, event == kChartEventOptions ? 2 : mode, error);
}

int32_t CChartEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  if (event != kChartEventOptions) return CControlEventHelper::ProcessEvent(event, data, error);
  CRefBuffer posted;
  if (!BrowserServicesOf(m_chart).GetRequestParameter("QZ_PARAM_", posted, nullptr)) return kEventRefused;
  const std::string_view text(posted.GetText() ? posted.GetText() : "", size_t(posted.GetLength()));
  if (!ApplyChartOptions(text)) return kEventRefused;
  // The browser draws the chart again from what the answer carries.
  (void)BrowserServicesOf(m_chart).MarkPropertyRefModified(m_chart, -1, -1, -1, -1);
  return kEventGoOn;
}

bool CChartEventHelper::ApplyChartOptions(std::string_view posted) {
  if (posted.empty()) return false;
  const uint64_t allowed = m_chart.GetStateBits();
  auto allows = [&](int32_t item) { return item >= 0 && ((allowed >> kChartItemBits[item]) & 1) != 0; };
  CFieldReader fields(posted);
  bool comma = false;
  int32_t type = 0;
  if (ParseInt(fields.Next(comma), type) && type >= 0 && type <= kHighestPostedType && allows(ChartTypeItem(type))) {
    m_chart.SetChartType(type);
  }
  if (!comma) return false;
  m_chart.PullAxis();
  m_chart.PullChart();
  CChartAxisParams& axis = m_chart.Axis();
  CChartParams& params = m_chart.Params();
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
  {
    int32_t legend = 0;
    if (ParseInt(fields.Next(comma), legend) && legend >= 0 && legend <= 4 && allows(kChartItemLegend)) {
      params.nLegendPosition = legend;
    }
  }
  if (comma) {
    int32_t crosshair = 0;
    if (ParseInt(fields.Next(comma), crosshair) && allows(kChartItemCrosshair)) {
      if (crosshair == 0 || crosshair == 1) {
        m_chart.SetFlagA(kChartFlagCrosshair, true);
        m_chart.SetWordBBit(kChartWordSeveralCrosshairs, crosshair == 0);
      } else if (crosshair == 2) {
        m_chart.SetFlagA(kChartFlagCrosshair, false);
        m_chart.SetWordBBit(kChartWordSeveralCrosshairs, false);
      }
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
      double zoom[4] = {0, 1, 0, 1};
      bool complete = true;
      for (double& bound : zoom) {
        if (!comma || !ParseReal(fields.Next(comma), bound)) {
          complete = false;
          break;
        }
      }
      if (complete) m_chart.TakeZoomWindow(zoom);
    }
  }
  m_chart.PushAxis();
  m_chart.PushChart();
  if (params.nDepth != reliefBefore) m_chart.SetDepth(m_chart.Params().nDepth);
  m_chart.ReleaseCachedDrawing(1);
  return true;
}

}  // namespace qz
