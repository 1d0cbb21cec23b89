/*
 * Turns a chart's settings and series into JavaScript members for the browser and answers the
 * host's queries with them. CChartKind hands the two member queries to its client state and other
 * queries to the base control. The static members query builds two texts together, m_settings and
 * m_data; the state members query appends the data text already built, so it writes nothing before
 * a build. A short option summary is made afresh for each value query that asks for it. The zoom
 * window given to the chart is kept in the client state and goes out with the settings.
 */
#include "engine/kinds/ChartKind.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/framework/element/HostObjectHolder.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// Member names of the texts by index (null: not reported).
constexpr const char* kTextMembers[kChartTextCount] = {
    "m_sTitre",
    "m_sTitreAxeX",
    "m_sTitreAxeY",
    "m_sBulle",
    "m_sBulleSecteur",
    "m_sBulleBoursier",
    "m_sBulleNuage",
    "m_sMasqueValeur",
    "m_sMasquePourcentage",
    "m_sMasqueAxes",
    "m_sTitreAxeY2",
    "m_sBulleBulle",
    nullptr,
    "m_sBulleEnteteMire",
    "m_sBulleHeatMap",
    "m_sMasqueAxeTemporel",
    "m_sMasqueAxeTemporelMilliseconde",
    "m_sMasqueAxeTemporelSeconde",
    "m_sMasqueAxeTemporelMinute",
    "m_sMasqueAxeTemporelHeure",
    "m_sMasqueAxeTemporelJour",
    "m_sMasqueAxeTemporelMois",
    "m_sMasqueAxeTemporelAnnee",
};
// Shares its index with kFontClasses and the chart's font entries: font i goes out either as the
// object named here or as the class member there, so both tables must keep the same order.
constexpr const char* kFontObjects[kChartFontCount] = {"m_oPoliceTitre", "m_oPoliceAxe", "m_oPoliceLegende",
                                                       "m_oPoliceLibelle", "m_oPoliceValeur"};
constexpr const char* kFontClasses[kChartFontCount] = {"m_sClasseTitre", "m_sClasseAxe", "m_sClasseLegende",
                                                       "m_sClasseLibelle", "m_sClasseValeur"};
// Entry i names the colour p.anColours[i], so the order here must follow the stored one; the loop
// in WriteChartSettings counts on eight entries.
constexpr const char* kColourMembers[8] = {"m_sCouleurAxe",        "m_sCouleurAxeRelief",        "m_sCouleurQuadrillage",
                                           "m_sCouleurQuadrillageRelief", "m_sCouleurLegende", "m_sCouleurLegendeFond",
                                           "m_sCouleurBordure",    "m_sCouleurChandelierHausse"};
constexpr int32_t kHeatMapType = 37;
constexpr int32_t kCategoryWaterfallType = 35;
constexpr uint32_t kUnsetColour = 0xFBADC0DE;

// Replaces the old text instead of adding to it, so a rebuild leaves nothing of the previous one
// behind.
void Take(CJsObjectWriter& writer, std::string& out) { out.assign(writer.GetData(), size_t(writer.GetUsed())); }

// A colour value: the CSS colour, "transparent" for the transparent codes, else the
// number.
void WriteColourValue(CJsObjectWriter& writer, const char* name, bool last, uint32_t colour) {
  char css[32];
  // The formatter goes first; the two codes below become "transparent" only when it refuses them.
  if (FormatCssColour(colour, css, 255)) {
    writer.AddTextMember(name, last, true, css);
  } else if (colour == 0xFF000000u || colour == 0xFFFFFFFFu) {
    writer.AddTextMember(name, last, true, "transparent");
  } else {
    // Widening from an unsigned value keeps the number positive: 0xFF000001 would go out as
    // 4278190081.
    writer.AddIntegerMember(name, last, int64_t(colour));
  }
}

// Writes one axis as a nested object, so that X and Y get the same members in the same order. The
// caller's last flag concerns the closing brace alone; inside, the position is the last member.
void WriteAxis(CJsObjectWriter& writer, const char* name, bool last, bool visible, bool grid, bool stepAuto,
               double step, bool minFixed, double minimum, bool maxFixed, double maximum, int32_t orientation,
               int32_t position) {
  writer.AddMemberName(name);
  writer.AppendByte('{');
  writer.WriteBoolean("m_bVisible", false, visible);
  writer.WriteBoolean("m_bQuadrillage", false, grid);
  writer.WriteBoolean("m_bPasOptimise", false, stepAuto);
  writer.AddRealMember("m_dPas", false, step);
  writer.WriteBoolean("m_bOrigineMin", false, minFixed);
  writer.AddRealMember("m_dOrigineMin", false, minimum);
  writer.WriteBoolean("m_bOrigineMax", false, maxFixed);
  writer.AddRealMember("m_dOrigineMax", false, maximum);
  writer.AddIntegerMember("m_eOrientationGraduations", false, orientation);
  writer.AddIntegerMember("m_ePositionAxeGraphe", true, position);
  writer.EndObject(last);
}

void WriteRectangle(CJsObjectWriter& writer, const char* name, bool last, const int32_t (&sides)[4], bool corner) {
  // Stored top, left, bottom, right.
  writer.AddMemberName(name);
  writer.AppendByte('{');
  writer.AddIntegerMember("m_nTop", false, sides[0]);
  // A rectangle given by its corner ends here, so m_nLeft must then carry the last flag, or a
  // comma would stand before the brace. By corner, sides 10, 20, 0, 0 give top 10 and left 20 and
  // nothing more.
  writer.AddIntegerMember("m_nLeft", corner, sides[1]);
  if (!corner) {
    writer.AddIntegerMember("m_nBottom", false, sides[2]);
    writer.AddIntegerMember("m_nRight", true, sides[3]);
  }
  writer.EndObject(last);
}

// One series (mode 0) or the categories (1, 2).
void WriteSeries(CJsObjectWriter& writer, IChartSeries* series, int32_t mode, bool last) {
  // A missing series still takes its place in the array as null, so the ones after it keep their
  // index.
  if (!series) {
    writer.AddTextMember(nullptr, last, false, "null");
    return;
  }
  CChartSeriesInfo info;
  series->GetSeriesInfo(&info);
  writer.AppendByte('{');
  // These members belong to a drawn series; for categories the object starts at the source type.
  if (mode == 0) {
    writer.AddWideStringMember("m_sLibelle", false, kJsEscaped, series->GetText());
    writer.AddIntegerMember("m_nEpaisseur", false, info.nThickness);
    WriteColourValue(writer, "m_sCouleur", false, info.nColour);
    writer.AddIntegerMember("m_eTypePoint", false, info.nPointType);
    writer.WriteBoolean("m_bAxeSecondaire", false, info.bSecondaryAxis != 0);
    writer.AddIntegerMember("m_eTypeSourceCalculee", false, 0);
    writer.AddRealMember("m_dParamSourceCalculee", false, 0.0);
  }
  const int32_t count = series->GetValueCount();
  writer.AddIntegerMember("m_eTypeSource", false, info.nSourceType);
  writer.AddIntegerMember("m_nOffset", false, 0);
  writer.AddIntegerMember("m_eTypeVK", false, 0);
  writer.AddIntegerMember("m_eType", false, info.nType);
  writer.AddIntegerMember("m_nOpacite", false, info.nOpacity);
  writer.AddIntegerMember("m_eLissage", false, info.nSmoothing);
  writer.AddIntegerMember("m_nTaillePoint", false, info.nPointSize);
  writer.AddIntegerMember("m_eDessinValeursNulles", false, info.nNullValueDrawing);
  writer.AddIntegerMember("m_eTypeTrait", false, info.nLineType);
  writer.WriteBoolean("m_bMajAuto", false, info.bAutoUpdate != 0);
  // Categories carry these arrays empty, with the waterfall types added in mode 2. The brackets
  // are written byte by byte, so each separating comma has to be written by hand too.
  if (mode != 0) {
    writer.AddMemberName("m_tabCouleur");
    writer.AppendByte('[');
    writer.AppendByte(']');
    writer.AppendByte(',');
    if (mode == 2) {
      writer.AddMemberName("m_tabTypeCategorieWaterfall");
      writer.AppendByte('[');
      writer.AppendByte(']');
      writer.AppendByte(',');
    }
    writer.AddMemberName("m_tabValeurDateHeure");
    writer.AppendByte('[');
    writer.AppendByte(']');
    writer.AppendByte(',');
  }
  writer.AddMemberName("m_tabValeur");
  writer.AppendByte('[');
  for (int32_t i = 0; i < count; ++i) {
    double value = 0.0;
    // A value that can't be read or isn't finite is left out but keeps its comma, so later values
    // stay at their index: 1, NaN, 3 becomes [1,,3].
    if (series->GetValue(i, &value) && std::isfinite(value)) {
      writer.AddRealMember(nullptr, i + 1 == count, value);
    } else if (i + 1 < count) {
      writer.AppendByte(',');  // an empty place
    }
  }
  writer.AppendByte(']');
  writer.EndObject(last);
}

}  // namespace

// The base gets the chart as its element; the typed reference kept beside it doesn't own the
// chart, which must outlive this state.
CChartClientState::CChartClientState(CChartKind& chart) : CImageClientState(&chart), m_chart(chart) {}

// Pulls once and then writes both texts, so settings and data come from the same pull. The result
// of PullAll is dropped: the texts are written from whatever the chart then holds, and the state
// counts as built.
void CChartClientState::BuildChartJson() {
  if (m_chart.HasEngine()) (void)m_chart.PullAll();
  WriteChartSettings(m_settings);
  WriteChartData(m_data);
  m_bBuilt = true;
}

// Builds a run of members without enclosing braces or a trailing comma; WriteStaticMembers adds
// the comma if more follows. The top-level members therefore pass false as their last flag up to
// m_nEchelleTailleBulle, and a member added after that one must take over its true.
void CChartClientState::WriteChartSettings(std::string& out) {
  CChartKind& chart = m_chart;
  CJsObjectWriter w;
  for (int32_t i = 0; i < kChartTextCount; ++i) {
    if (kTextMembers[i]) w.AddWideStringMember(kTextMembers[i], false, kJsEscaped, chart.GetText(i));
  }
  // A default-made entry is the yardstick: a font equal to it in the whole LOGFONTW and in colour
  // is sent as a style class name and not spelled out.
  const CChartFontEntry standard;
  for (int32_t i = 0; i < kChartFontCount; ++i) {
    const CChartFontEntry& font = chart.FontEntry(i);
    const bool differs = std::memcmp(&font.oFont, &standard.oFont, sizeof(LOGFONTW)) != 0 ||
                         font.nColour != standard.nColour;
    // With host flag 4 set, even a font that differs goes out by its class name.
    if (differs && !HasHostFlag4()) {
      w.AddMemberName(kFontObjects[i]);
      w.AppendByte('{');
      const char16_t* face = font.oFont.lfFaceName;
      // A face name may fill its array with no terminating zero, so the count also stops at the
      // array's end and the length is passed on explicitly.
      size_t length = 0;
      while (length < std::size(font.oFont.lfFaceName) && face[length]) ++length;
      w.AddWideStringMember("m_sNom", false, kJsEscaped, face, int32_t(length));
      // Weight 0 in a LOGFONTW asks for the default, so it is written as 400, the normal weight.
      w.AddIntegerMember("m_nGras", false, font.oFont.lfWeight ? font.oFont.lfWeight : 400);
      w.AddIntegerMember("m_bItalique", false, font.oFont.lfItalic ? 1 : 0);
      w.AddIntegerMember("m_bSouligne", false, font.oFont.lfUnderline ? 1 : 0);
      w.AddIntegerMember("m_bBarre", false, font.oFont.lfStrikeOut ? 1 : 0);
      // The sign of a LOGFONTW height tells how it is measured, not how large it is, so -16 and 16
      // both become "16px".
      const int32_t height = font.oFont.lfHeight < 0 ? -font.oFont.lfHeight : font.oFont.lfHeight;
      w.AddTextMember("m_sTaille", false, true, (std::to_string(height) + "px").c_str());
      WriteColourValue(w, "m_sCouleur", true, font.nColour);
      w.EndObject(false);
    } else {
      // The class name joins the chart's alias, "_P" and the font's index: alias GRF and font 2
      // give GRF_P2.
      w.AddTextMember(kFontClasses[i], false, true, (std::string(chart.GetAlias()) + "_P" + std::to_string(i)).c_str());
    }
  }
  const int32_t* options = chart.DisplayOptions();
  w.WriteBoolean("m_bAfficheValeur", false, options[0] != 0);
  w.WriteBoolean("m_bAffichePourcentage", false, options[1] != 0);
  w.WriteBoolean("m_bAfficheLibelle", false, options[2] != 0);
  w.WriteBoolean("m_bAfficheSiNulle", false, options[3] != 0);
  const CChartAxisParams& a = chart.Axis();
  const CChartParams& p = chart.Params();
  w.WriteBoolean("m_bStoppeSurGraduationX", false, a.bXStopsOnGraduation != 0);
  WriteAxis(w, "m_oAxeX", false, a.bXVisible, a.bXGrid, a.bXStepAuto, a.dXStep, a.bXMinFixed, a.dXMin, a.bXMaxFixed,
            a.dXMax, a.nXGraduationOrientation, a.nXAxisPosition);
  // One flag fixes both ends of the Y axis, so bYLimitsFixed is passed twice, where the X axis has
  // a flag for each end.
  WriteAxis(w, "m_oAxeY", false, a.bYVisible, a.bYGrid, a.bYStepAuto, a.dYStep, a.bYLimitsFixed, a.dYMin,
            a.bYLimitsFixed, a.dYMax, a.nYGraduationOrientation, a.nYAxisPosition);
  w.WriteBoolean("m_bPossedeFils", false, false);
  w.AddIntegerMember("m_eSerieCouleur", false, 0);
  // The three tables are written unquoted, so the browser reads them as empty objects and not as
  // strings.
  if (p.nType == kHeatMapType) {
    w.AddIntegerMember("m_eAlgoPalier", false, 0);
    w.AddTextMember("m_tabCouleurAltitude", false, false, "{}");
    w.AddTextMember("m_tabHmLibelleX", false, false, "{}");
    w.AddTextMember("m_tabHmLibelleY", false, false, "{}");
  }
  // The third column picks the written form: true sends the value as a boolean, with any nonzero
  // number counting as true, and false sends the number itself. An opacity of 128 thus stays 128.
  const struct {
    const char* name;
    int32_t value;
    bool boolean;
  } words[] = {
      {"m_eType", chart.GetChartType(), false},
      {"m_ePosTitre", p.nTitlePosition, false},
      {"m_ePosLegende", p.nLegendPosition, false},
      {"m_nProfondeur", chart.GetDepth(), false},
      {"m_bDegrade", p.bGradient, true},
      {"m_bAxeXHorizontal", p.bXAxisHorizontal, true},
      {"m_bAxeHDroite", p.bHorizontalAxisRight, true},
      {"m_bAxeVHaut", p.bVerticalAxisTop, true},
      {"m_bBulleActive", p.bTooltips, true},
      {"m_bLogarithmique", p.bLogarithmic, true},
      {"m_bAntiAliasing", p.bAntiAliasing, true},
      {"m_byAlpha", p.byOpacity, false},
      {"m_nEspaceRangeSliderH", p.nRangeSliderSpacingH, false},
      {"m_nEspaceRangeSliderV", p.nRangeSliderSpacingV, false},
      {"m_bDegradeHorizontal", p.bHorizontalGradient, true},
      {"m_bEchelleTemporelle", p.bTimeScale, true},
      {"m_bPhong", p.bPhong, true},
      {"m_bLegendeBordArrondi", p.bRoundedLegendBorder, true},
      {"m_bAutoriseChevauchementEtiquettes", p.bLabelsMayOverlap, true},
      {"m_bEmplacementOptimise", p.bOptimisedPlacement, true},
      {"m_nPourcentageBiseau", p.nBevelPercentage, false},
  };
  for (const auto& word : words) {
    if (word.boolean) {
      w.WriteBoolean(word.name, false, word.value != 0);
    } else {
      w.AddIntegerMember(word.name, false, word.value);
    }
  }
  for (int32_t i = 0; i < 8; ++i) WriteColourValue(w, kColourMembers[i], false, p.anColours[i]);
  w.WriteBoolean("m_bCouleurBordureAuto", false, p.bAutoBorderColour != 0);
  // Without manual positioning the member is null and the stored rectangles are not read.
  if (!p.bManualPositioning) {
    w.AddTextMember("m_oPositionnementManuel", false, false, "null");
  } else {
    w.AddMemberName("m_oPositionnementManuel");
    w.AppendByte('{');
    WriteRectangle(w, "m_oLegende", false, p.anLegend, p.bLegendByCorner != 0);
    WriteRectangle(w, "m_oTitre", false, p.anTitle, false);
    // The plot is stored left, right, top, bottom.
    const int32_t plot[4] = {p.anPlot[2], p.anPlot[0], p.anPlot[3], p.anPlot[1]};
    // The plot has been put into the order WriteRectangle expects: stored 10, 200, 20, 150 becomes
    // top 20, left 10, bottom 150, right 200.
    WriteRectangle(w, "m_oGraphe", true, plot, false);
    w.EndObject(false);
  }
  w.AddTextMember("m_sImageFond", false, true, "");
  w.AddIntegerMember("m_eImageFondMode", false, 0);
  w.AddIntegerMember("m_nDureeAnimation", false, chart.GetAnimationDuration());
  w.WriteBoolean("m_bAnimationGraphe", false, (chart.GetFlagsA() & kChartFlagAnimation) != 0);
  w.WriteBoolean("m_bMire", false, (chart.GetFlagsA() & kChartFlagCrosshair) != 0);
  w.WriteBoolean("m_bMireMultiple", false, (chart.GetWordB() & kChartWordSeveralCrosshairs) != 0);
  w.AddIntegerMember("m_nMireEpaisseur", false, chart.GetCrosshairWord(0));
  // The cast lets the crosshair word's bits be read as a colour code.
  WriteColourValue(w, "m_sMireCouleur", false, uint32_t(chart.GetCrosshairWord(1)));
  w.AddIntegerMember("m_nMireOpacite", false, chart.GetCrosshairWord(2));
  w.WriteBoolean("m_bZoomX", false, (chart.GetWordB() & kChartWordZoomX) != 0);
  w.WriteBoolean("m_bZoomY", false, (chart.GetWordB() & kChartWordZoomY) != 0);
  // The zoom bounds come from this state, where TakeZoomWindow puts them, and not from the chart;
  // a new window shows up in the text at the next build.
  w.AddRealMember("m_dZoomXMin", false, m_dZoomXMin);
  w.AddRealMember("m_dZoomXMax", false, m_dZoomXMax);
  w.AddRealMember("m_dZoomYMin", false, m_dZoomYMin);
  w.AddRealMember("m_dZoomYMax", false, m_dZoomYMax);
  // Starts at 0 because the result of GetBackColour is not looked at and the colour is written in
  // either case.
  uint32_t back = 0;
  chart.GetBackColour(back);
  WriteColourValue(w, "m_sCouleurFond", false, back);
  w.AddIntegerMember("m_eEtat", false, chart.GetStateWord());
  w.AddIntegerMember("m_nEspacement", false, p.nSpacing);
  w.AddIntegerMember("m_eAlgoAgregationEchantillon", false, p.nSampleAggregation);
  w.AddIntegerMember("m_nTaillePt", false, p.nPointSize);
  w.WriteBoolean("m_bLigne", false, p.bLines != 0);
  w.WriteBoolean("m_bSpline", false, p.bSmoothing != 0);
  w.WriteBoolean("m_bAdvancedSpline", false, p.bAdvancedSpline != 0);
  w.AddRealMember("m_dAngle", false, p.dAngle);
  w.AddIntegerMember("m_nExcentrageGlobal", false, p.nGlobalOffset);
  w.WriteBoolean("m_bEtiquetteSecteurExterieures", false, p.bSectorLabelsOutside != 0);
  w.AddIntegerMember("m_nPourcentageTrou", false, p.nHolePercentage);
  w.AddIntegerMember("m_eDessinValeurNulle", false, p.nNullValueDrawing);
  w.AddIntegerMember("m_nPourcentageHauteurEmbout", false, p.nTipHeightPercentage);
  w.AddIntegerMember("m_nPourcentageLargeurEmbout", false, p.nTipWidthPercentage);
  w.AddIntegerMember("m_eAlgoEntonnoir", false, p.nFunnelAlgorithm);
  w.WriteBoolean("m_bPremiereValeurNonDessinee", false, p.bFirstValueNotDrawn != 0);
  w.AddMemberName("m_tabCouleursWaterfall");
  w.AppendByte('[');
  // Array items have no name, hence the null; the fifth one ends the list without a comma.
  for (int32_t i = 0; i < 5; ++i) WriteColourValue(w, nullptr, i == 4, p.anWaterfallColours[i]);
  w.AppendByte(']');
  w.AppendByte(',');
  WriteColourValue(w, "m_sCouleurHeatMapValeurVide", false, p.nEmptyHeatMapColour);
  w.AddIntegerMember("m_eRepereOrthonorme", false, p.nOrthonormal);
  w.WriteBoolean("m_bZoomArriereInfini", false, p.bUnlimitedZoomOut != 0);
  w.WriteBoolean("m_bRangeSlidersToujoursVisible", false, p.bRangeSlidersVisible != 0);
  w.AddIntegerMember("m_nNbNiveauEchelleTemporelle", false, p.nTimeScaleLevels);
  w.AddIntegerMember("m_eNiveauMaxEchelleTemporelle", false, p.nHighestTimeScaleLevel);
  w.AddIntegerMember("m_eAlgoGrapheBulle", false, p.nBubbleAlgorithm);
  w.AddIntegerMember("m_nEchelleTailleBulle", true, p.nBubbleScale);
  Take(w, out);
}

// Builds the text that WriteStateMembers sends: the series array, which is [] for a chart without
// series, then the categories as null. Like the settings, it ends without a comma.
void CChartClientState::WriteChartData(std::string& out) {
  CJsObjectWriter w;
  w.AddMemberName("m_tabSeries");
  w.AppendByte('[');
  const int32_t count = m_chart.GetSeriesCount();
  for (int32_t i = 0; i < count; ++i) WriteSeries(w, m_chart.SeriesAt(i), 0, i + 1 == count);
  w.AppendByte(']');
  w.AppendByte(',');
  w.AddMemberName("m_oCategories");
  // The stand-in engine keeps no categories of their own.
  w.AddTextMember(nullptr, true, false, "null");
  (void)kCategoryWaterfallType;
  (void)kUnsetColour;
  Take(w, out);
}

// With an engine both texts are rebuilt at each call, as its values may have changed; without one
// an earlier build is reused. This has to come before WriteStateMembers, which sends the data text
// made here.
int32_t CChartClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  if (m_chart.HasEngine() || !m_bBuilt) BuildChartJson();
  if (m_settings.empty()) return 1;
  writer.AppendBytes(m_settings.data(), int32_t(m_settings.size()));
  if (!last) writer.AppendByte(',');
  return 1;
}

// Sends the data of the last build and never builds by itself. Before a first build it appends
// nothing, not even the comma, and still returns 1.
int32_t CChartClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  if (!m_bBuilt) return 1;
  writer.AppendBytes(m_data.data(), int32_t(m_data.size()));
  if (!last) writer.AppendByte(',');
  return 1;
}

// Pulls the axis and chart parameters first, so the summary shows the engine's present options
// without a full build; m_settings and m_data stay as they are.
std::string CChartClientState::OptionSummary() {
  m_chart.PullAxis();
  m_chart.PullChart();
  const CChartAxisParams& a = m_chart.Axis();
  const CChartParams& p = m_chart.Params();
  const uint32_t flags = m_chart.GetFlagsA();
  // Packs two bits into one choice: 2 for no crosshair, 1 for a single one, 0 for several. The
  // "several" bit counts only when the crosshair flag is set; alone it still gives 2.
  const int32_t crosshair = !(flags & kChartFlagCrosshair) ? 2 : (m_chart.GetWordB() & kChartWordSeveralCrosshairs) ? 0 : 1;
  CJsObjectWriter w;
  w.AppendByte('{');
  // Options that are on or off go out as a bare 1 or 0, which is why their members are written as
  // unquoted text.
  auto bit = [](bool on) { return on ? "1" : "0"; };
  w.AddIntegerMember("TYP", false, m_chart.GetChartType());
  w.AddTextMember("GDH", false, false, bit(a.bYGrid != 0));
  w.AddTextMember("GDV", false, false, bit(a.bXGrid != 0));
  w.AddTextMember("SMO", false, false, bit(p.bSmoothing != 0));
  w.AddTextMember("GRA", false, false, bit(p.bGradient != 0));
  w.AddTextMember("RAI", false, false, bit(p.nDepth != 0));
  w.AddTextMember("ANT", false, false, bit(p.bAntiAliasing != 0));
  // Anything short of full opacity counts as transparent: 255 gives 0, 254 gives 1.
  w.AddTextMember("TRA", false, false, bit(p.byOpacity != 255));
  w.AddIntegerMember("LEG", false, p.nLegendPosition);
  w.AddIntegerMember("MIR", false, crosshair);
  w.AddTextMember("ANI", false, false, bit((flags & kChartFlagAnimation) != 0));
  w.AddTextMember("INT", true, false, bit((flags & kChartFlagDirect) != 0));
  w.AppendByte('}');
  return std::string(w.GetData(), size_t(w.GetUsed()));
}

// Answers the option summary itself and leaves other kinds to the image state. The value flag is
// set once the buffer is in place, to mark that the answer holds a value.
int32_t CChartClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  constexpr int32_t kQueryOptionSummary = 8;
  if (descriptor.GetKind() != kQueryOptionSummary) return CImageClientState::WriteValue(descriptor, answer);
  const std::string summary = OptionSummary();
  CRefBuffer bytes;
  RequireRefOk(bytes.Assign(summary.data(), int32_t(summary.size())));
  RequireRefOk(answer.oValue.SetBuffer(bytes));
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return 1;
}

// Both member queries share one path; the kind goes along with the state to tell which of them is
// meant.
int32_t CChartKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryStaticMembers:
    case kQueryStateMembers: return AnswerFromClientState(GetChartState(), kind, answer);
    default: return CChartControl::QueryInfo(query, answer);
  }
}

// The four bounds must come as X minimum, X maximum, Y minimum, Y maximum. They are stored as
// given, nothing is rebuilt here, and the answer is true in each case.
bool CChartKind::TakeZoomWindow(const double (&zoom)[4]) {
  CChartClientState& state = GetChartState();
  state.m_dZoomXMin = zoom[0];
  state.m_dZoomXMax = zoom[1];
  state.m_dZoomYMin = zoom[2];
  state.m_dZoomYMax = zoom[3];
  return true;
}

// True once the chart holds a client state, whatever the change was. The pointer is tested
// directly, so asking does not create a state.
bool CChartKind::NotifyEngineChange(intptr_t /*what*/) { return m_pState != nullptr; }

// Row 33 of the kind catalogue.
int32_t CreateChart(CElement** out, CElement* parent) { return CreateKind<CChartKind>(out, parent); }

}  // namespace qz
