/*
 * Passes the chart operations that the host calls on to one CChartControl, and keeps no chart
 * state of its own. Each method does its work inside GuardedEntry, because the methods are
 * noexcept and an exception that left one would end the program. Values travel over a few shared
 * routes of the chart: parameter fields chosen by member pointer, axis fields, words found by byte
 * offset, numbered texts, limits, and single bits of two flag words. A setter and its getter
 * mostly use the same route, with the title and legend sides as the exception.
 */
#include "controls/rich/chart/ChartFacade.h"

#include <cstddef>

#include "controls/rich/chart/ChartControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

// The image facade base and m_chart get the same chart, so inherited image operations and chart
// operations act on one object. The facade holds it by reference and does not own it, so the chart
// must outlive the facade.
CChartFacade::CChartFacade(CChartControl& chart) : CImageFacade(chart), m_chart(chart) {}

void CChartFacade::EnsureEngine() noexcept {
  GuardedEntry([&] { m_chart.EnsureEngine(); });
}
void CChartFacade::KeepEngine() noexcept {
  GuardedEntry([&] { m_chart.KeepEngine(); });
}
void CChartFacade::DiscardPicture() noexcept {
  // This is the call that also ends ApplyChartOptions, so a host that discards the picture and a
  // posted option set drop the cached drawing in the same way.
  GuardedEntry([&] { m_chart.ReleaseCachedDrawing(1); });
}
void CChartFacade::Draw(IPaintSurface* target, const RECT* rectangle) noexcept {
  // A null rectangle is replaced by 0, 0, 0, 0, so DrawChart gets a rectangle either way. The
  // target goes on as given.
  GuardedEntry([&] { m_chart.DrawChart(target, rectangle ? *rectangle : RECT{0, 0, 0, 0}); });
}
void CChartFacade::SetXAxisTitle(const char16_t* text) noexcept {
  // The chart's plain texts are picked by number: 1 is the X axis title, 2 the Y axis title and 9
  // the axes mask further down. A setter and its getter must use the same number, or the getter
  // would read another text.
  GuardedEntry([&] { m_chart.SetText(1, text); });
}
const char16_t* CChartFacade::GetXAxisTitle() noexcept {
  // The return type is written out because the literal u"" is an array and the answer has to be a
  // pointer. The empty text is handed to GuardedEntry beside the call, so its other value is a
  // readable text and not null. The text getters below follow the same pattern.
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.ReadText(1); });
}
void CChartFacade::SetYAxisTitle(const char16_t* text) noexcept {
  GuardedEntry([&] { m_chart.SetText(2, text); });
}
const char16_t* CChartFacade::GetYAxisTitle() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.ReadText(2); });
}
void CChartFacade::SetChartType(int32_t type) noexcept {
  // The type goes on unchanged. The range 0 to 39 and the test of the state bits belong to the
  // posted options, which end in this same SetChartType; a call from the host passes through
  // neither of them in the facade.
  GuardedEntry([&] { m_chart.SetChartType(type); });
}
int32_t CChartFacade::GetChartType() noexcept {
  return GuardedEntry([&] { return m_chart.GetChartType(); });
}
void CChartFacade::SetDepth(int32_t depth) noexcept {
  // The depth is also the nDepth field of CChartParams, yet it has a chart method of its own.
  // ApplyChartOptions calls SetDepth too after it has pushed a changed depth, so keep this route
  // and do not write the field through SetParam.
  GuardedEntry([&] { m_chart.SetDepth(depth); });
}
int32_t CChartFacade::GetDepth() noexcept {
  return GuardedEntry([&] { return m_chart.GetDepth(); });
}
void CChartFacade::SetTitlePosition(int32_t value) noexcept {
  // The member pointer alone chooses the field. Another int32_t member would compile just as well,
  // so when a pair is copied for a new parameter, both the setter and the getter have to be
  // changed.
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nTitlePosition, value); });
}
int32_t CChartFacade::GetTitlePosition() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nTitlePosition); });
}
void CChartFacade::SetLegendPosition(int32_t value) noexcept {
  // Writes the same nLegendPosition that field 8 of the posted options sets. The limit of 0 to 4
  // is applied to the posted text, not to a value that comes in here.
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nLegendPosition, value); });
}
int32_t CChartFacade::GetLegendPosition() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nLegendPosition); });
}
void CChartFacade::SetXGrid(int32_t value) noexcept {
  // The grids are kept in CChartAxisParams, a block apart from CChartParams with its own pair of
  // accessors. This is also why the posted options pull and push the axis as well as the chart.
  GuardedEntry([&] { m_chart.SetAxisParam(&CChartAxisParams::bXGrid, value); });
}
int32_t CChartFacade::GetXGrid() noexcept {
  return GuardedEntry([&] { return m_chart.GetAxisParam(&CChartAxisParams::bXGrid); });
}
void CChartFacade::SetYGrid(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetAxisParam(&CChartAxisParams::bYGrid, value); });
}
int32_t CChartFacade::GetYGrid() noexcept {
  return GuardedEntry([&] { return m_chart.GetAxisParam(&CChartAxisParams::bYGrid); });
}
void CChartFacade::SetSmoothing(int32_t value) noexcept {
  // The value goes on as a full int32_t, without the `on & 1` mask of the flag setters near the
  // end. A 2 reaches the chart as 2 here, whereas SetAnimation(2) switches the animation off.
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bSmoothing, value); });
}
int32_t CChartFacade::GetSmoothing() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bSmoothing); });
}
void CChartFacade::SetGradient(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bGradient, value); });
}
int32_t CChartFacade::GetGradient() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bGradient); });
}
void CChartFacade::SetPointSize(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nPointSize, value); });
}
int32_t CChartFacade::GetPointSize() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nPointSize); });
}
void CChartFacade::SetXStep(double value) noexcept {
  // The steps share SetLimit and GetLimit with the axis minimums and maximums below; only the
  // constant tells them apart.
  GuardedEntry([&] { m_chart.SetLimit(kChartStepX, value); });
}
double CChartFacade::GetXStep() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartStepX); });
}
void CChartFacade::SetYStep(double value) noexcept {
  GuardedEntry([&] { m_chart.SetLimit(kChartStepY, value); });
}
double CChartFacade::GetYStep() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartStepY); });
}
void CChartFacade::SetSpacing(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nSpacing, value); });
}
int32_t CChartFacade::GetSpacing() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nSpacing); });
}
void CChartFacade::SetValueMask(const char16_t* text) noexcept {
  // The value and percentage masks use SetMaskText and ReadMaskText, whereas the axes mask is a
  // plain text read with ReadText. Keep both halves of a pair on one route, so that the getter
  // looks where the setter wrote.
  GuardedEntry([&] { m_chart.SetMaskText(kChartTextValueMask, text); });
}
const char16_t* CChartFacade::GetValueMask() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.ReadMaskText(kChartTextValueMask); });
}
void CChartFacade::SetPercentageMask(const char16_t* text) noexcept {
  GuardedEntry([&] { m_chart.SetMaskText(kChartTextPercentageMask, text); });
}
const char16_t* CChartFacade::GetPercentageMask() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.ReadMaskText(kChartTextPercentageMask); });
}
void CChartFacade::ImportData(const void* bytes, uint32_t size) noexcept {
  // The pointer and the size go on together as given, so they must describe the same block. A null
  // pointer or a size of 0 reaches the chart unchanged.
  GuardedEntry([&] { m_chart.ImportData(bytes, size); });
}
CByteBuffer* CChartFacade::ExportData() noexcept {
  // The caller receives a raw pointer and gives the buffer back through FreeData. The type is
  // named because nullptr alone does not say which pointer type to return.
  return GuardedEntry<CByteBuffer*>(nullptr, [&] { return m_chart.ExportData(); });
}
void CChartFacade::FreeData(CByteBuffer* buffer) noexcept {
  // The delete needs the complete CByteBuffer type, which this source includes and the facade's
  // header only declares. A null buffer does nothing. A buffer may be given back once and must not
  // be used afterwards.
  GuardedEntry([&] { delete buffer; });
}
void CChartFacade::SetSeriesTexts(const char16_t* text) noexcept {
  GuardedEntry([&] { m_chart.SetSeriesTexts(text); });
}
const char16_t* CChartFacade::GetSeriesTexts() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.GetSeriesTexts(); });
}
void CChartFacade::SetDisplayOption(int32_t i, int32_t value) noexcept {
  // The index is not looked at here. The range check that the header promises takes place behind
  // this call, and the same holds for the colours below.
  GuardedEntry([&] { m_chart.SetDisplayOption(i, value); });
}
int32_t CChartFacade::GetDisplayOption(int32_t i) noexcept {
  return GuardedEntry([&] { return m_chart.GetDisplayOption(i); });
}
void CChartFacade::SetColour(int32_t i, uint32_t colour) noexcept {
  GuardedEntry([&] { m_chart.SetColour(i, colour); });
}
uint32_t CChartFacade::GetColour(int32_t i) noexcept {
  return GuardedEntry([&] { return m_chart.GetColour(i); });
}
void CChartFacade::SetAntiAliasing(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bAntiAliasing, value); });
}
int32_t CChartFacade::GetAntiAliasing() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bAntiAliasing); });
}
void CChartFacade::SetRangeSliderSpacingH(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nRangeSliderSpacingH, value); });
}
int32_t CChartFacade::GetRangeSliderSpacingH() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nRangeSliderSpacingH); });
}
void CChartFacade::SetRangeSliderSpacingV(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nRangeSliderSpacingV, value); });
}
int32_t CChartFacade::GetRangeSliderSpacingV() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nRangeSliderSpacingV); });
}
void CChartFacade::SetManualPositioning(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bManualPositioning, value); });
}
int32_t CChartFacade::GetManualPositioning() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bManualPositioning); });
}
void CChartFacade::SetPlotTop(int32_t value) noexcept {
  // anPlot holds left, right, top and bottom as words 0 to 3, so the top lies 2 * 4 = 8 bytes
  // after the start of the array. The factor 4 is the size of one element; an element type of
  // another size would make all these offsets wrong.
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anPlot) + 2 * 4, value); });
}
int32_t CChartFacade::GetPlotTop() noexcept {
  // The plot getters read back the very word that their setter writes, unlike the getters for the
  // title and the legend.
  return GuardedEntry([&] { return m_chart.GetParamWord(offsetof(CChartParams, anPlot) + 2 * 4); });
}
void CChartFacade::SetPlotBottom(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anPlot) + 3 * 4, value); });
}
int32_t CChartFacade::GetPlotBottom() noexcept {
  return GuardedEntry([&] { return m_chart.GetParamWord(offsetof(CChartParams, anPlot) + 3 * 4); });
}
void CChartFacade::SetPlotLeft(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anPlot) + 0 * 4, value); });
}
int32_t CChartFacade::GetPlotLeft() noexcept {
  return GuardedEntry([&] { return m_chart.GetParamWord(offsetof(CChartParams, anPlot) + 0 * 4); });
}
void CChartFacade::SetPlotRight(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anPlot) + 1 * 4, value); });
}
int32_t CChartFacade::GetPlotRight() noexcept {
  return GuardedEntry([&] { return m_chart.GetParamWord(offsetof(CChartParams, anPlot) + 1 * 4); });
}
void CChartFacade::SetTitleTop(int32_t value) noexcept {
  // anTitle and anLegend run top, left, bottom, right, which is not the order of anPlot. Word 2 is
  // the top of the plot but the bottom of the title, so an offset must not be copied from one
  // group to the other.
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anTitle) + 0 * 4, value); });
}
int32_t CChartFacade::GetTitleTop() noexcept {
  // This asks for a placed side and does not read the anTitle word, so a caller should not count
  // on getting back the number just set. The first argument is true for the title and false for
  // the legend; the second follows the word order of the setters, 0 to 3 for top, left, bottom,
  // right.
  return GuardedEntry([&] { return m_chart.GetPlacedSide(true, 0); });
}
void CChartFacade::SetTitleLeft(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anTitle) + 1 * 4, value); });
}
int32_t CChartFacade::GetTitleLeft() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(true, 1); });
}
void CChartFacade::SetTitleBottom(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anTitle) + 2 * 4, value); });
}
int32_t CChartFacade::GetTitleBottom() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(true, 2); });
}
void CChartFacade::SetTitleRight(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anTitle) + 3 * 4, value); });
}
int32_t CChartFacade::GetTitleRight() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(true, 3); });
}
void CChartFacade::SetLegendTop(int32_t value) noexcept {
  // offsetof picks the array and the factor picks the side, so the legend differs from the title
  // only in the array named. The right side, for example, is 3 * 4 = 12 bytes into anLegend.
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anLegend) + 0 * 4, value); });
}
int32_t CChartFacade::GetLegendTop() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(false, 0); });
}
void CChartFacade::SetLegendLeft(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anLegend) + 1 * 4, value); });
}
int32_t CChartFacade::GetLegendLeft() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(false, 1); });
}
void CChartFacade::SetLegendBottom(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anLegend) + 2 * 4, value); });
}
int32_t CChartFacade::GetLegendBottom() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(false, 2); });
}
void CChartFacade::SetLegendRight(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParamWord(offsetof(CChartParams, anLegend) + 3 * 4, value); });
}
int32_t CChartFacade::GetLegendRight() noexcept {
  return GuardedEntry([&] { return m_chart.GetPlacedSide(false, 3); });
}
void CChartFacade::SetWord176(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nWord176, value); });
}
int32_t CChartFacade::GetWord176() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nWord176); });
}
void CChartFacade::SetWord180(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nWord180, value); });
}
int32_t CChartFacade::GetWord180() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nWord180); });
}
void CChartFacade::SetXStopsOnGraduation(int32_t value) noexcept {
  // This flag is an axis parameter although the operations around it set chart parameters, so it
  // takes the axis accessors.
  GuardedEntry([&] { m_chart.SetAxisParam(&CChartAxisParams::bXStopsOnGraduation, value); });
}
int32_t CChartFacade::GetXStopsOnGraduation() noexcept {
  return GuardedEntry([&] { return m_chart.GetAxisParam(&CChartAxisParams::bXStopsOnGraduation); });
}
void CChartFacade::SetHolePercentage(int32_t value) noexcept {
  // A percentage is not held to 0 to 100 at this level: 150 goes on as 150. The bevel and tip
  // percentages below are passed in the same way.
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nHolePercentage, value); });
}
int32_t CChartFacade::GetHolePercentage() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nHolePercentage); });
}
void CChartFacade::SetAutoBorderColour(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bAutoBorderColour, value); });
}
int32_t CChartFacade::GetAutoBorderColour() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bAutoBorderColour); });
}
void CChartFacade::SetNullValueDrawing(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nNullValueDrawing, value); });
}
int32_t CChartFacade::GetNullValueDrawing() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nNullValueDrawing); });
}
void CChartFacade::SetAngle(double angle) noexcept {
  // The angle is a double with its own pair of chart methods. It is neither converted nor wrapped
  // here, so 370 is handed on as 370.
  GuardedEntry([&] { m_chart.SetAngle(angle); });
}
double CChartFacade::GetAngle() noexcept {
  return GuardedEntry([&] { return m_chart.GetAngle(); });
}
void CChartFacade::GetRectangleC(RECT* rect) noexcept {
  // EngineRectangle has its own numbering: 0 is the title, 1 the legend and 2 this rectangle. The
  // result comes back only through the caller's pointer, and the return type is void, so the
  // caller gets no sign of whether it was filled.
  GuardedEntry([&] { m_chart.EngineRectangle(2, rect); });
}
void CChartFacade::GetLegendRectangle(RECT* rect) noexcept {
  GuardedEntry([&] { m_chart.EngineRectangle(1, rect); });
}
void CChartFacade::GetTitleRectangle(RECT* rect) noexcept {
  GuardedEntry([&] { m_chart.EngineRectangle(0, rect); });
}
void CChartFacade::SetHorizontalGradient(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bHorizontalGradient, value); });
}
int32_t CChartFacade::GetHorizontalGradient() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bHorizontalGradient); });
}
void CChartFacade::SetTimeScale(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bTimeScale, value); });
}
int32_t CChartFacade::GetTimeScale() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bTimeScale); });
}
void CChartFacade::SetPhong(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bPhong, value); });
}
int32_t CChartFacade::GetPhong() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bPhong); });
}
void CChartFacade::SetBevelPercentage(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nBevelPercentage, value); });
}
int32_t CChartFacade::GetBevelPercentage() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nBevelPercentage); });
}
void CChartFacade::SetLogarithmic(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bLogarithmic, value); });
}
int32_t CChartFacade::GetLogarithmic() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bLogarithmic); });
}
void CChartFacade::SetXGraduationOrientation(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetAxisParam(&CChartAxisParams::nXGraduationOrientation, value); });
}
int32_t CChartFacade::GetXGraduationOrientation() noexcept {
  return GuardedEntry([&] { return m_chart.GetAxisParam(&CChartAxisParams::nXGraduationOrientation); });
}
void CChartFacade::SetYGraduationOrientation(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetAxisParam(&CChartAxisParams::nYGraduationOrientation, value); });
}
int32_t CChartFacade::GetYGraduationOrientation() noexcept {
  return GuardedEntry([&] { return m_chart.GetAxisParam(&CChartAxisParams::nYGraduationOrientation); });
}
void CChartFacade::SetXMinimum(double value) noexcept {
  // Each end of an axis is set by itself and no order is checked here. A host that moves X from
  // 0..50 to 100..200 and sets the minimum first passes through 100..50; setting the maximum first
  // gives 0..200 on the way.
  GuardedEntry([&] { m_chart.SetLimit(kChartLimitXMin, value); });
}
double CChartFacade::GetXMinimum() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartLimitXMin); });
}
void CChartFacade::SetXMaximum(double value) noexcept {
  GuardedEntry([&] { m_chart.SetLimit(kChartLimitXMax, value); });
}
double CChartFacade::GetXMaximum() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartLimitXMax); });
}
void CChartFacade::SetYMinimum(double value) noexcept {
  GuardedEntry([&] { m_chart.SetLimit(kChartLimitYMin, value); });
}
double CChartFacade::GetYMinimum() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartLimitYMin); });
}
void CChartFacade::SetYMaximum(double value) noexcept {
  GuardedEntry([&] { m_chart.SetLimit(kChartLimitYMax, value); });
}
double CChartFacade::GetYMaximum() noexcept {
  return GuardedEntry([&] { return m_chart.GetLimit(kChartLimitYMax); });
}
void CChartFacade::SetAxesMask(const char16_t* text) noexcept {
  // Text 9 shares the route of the axis titles, so the number is all that keeps this mask apart
  // from them.
  GuardedEntry([&] { m_chart.SetText(9, text); });
}
const char16_t* CChartFacade::GetAxesMask() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] { return m_chart.ReadText(9); });
}
void CChartFacade::SetGlobalOffset(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nGlobalOffset, value); });
}
int32_t CChartFacade::GetGlobalOffset() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nGlobalOffset); });
}
void CChartFacade::SetLegendByCorner(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bLegendByCorner, value); });
}
int32_t CChartFacade::GetLegendByCorner() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bLegendByCorner); });
}
void CChartFacade::SetBubbleAlgorithm(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nBubbleAlgorithm, value); });
}
int32_t CChartFacade::GetBubbleAlgorithm() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nBubbleAlgorithm); });
}
void CChartFacade::SetBubbleScale(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nBubbleScale, value); });
}
int32_t CChartFacade::GetBubbleScale() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nBubbleScale); });
}
void CChartFacade::SetTipWidthPercentage(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nTipWidthPercentage, value); });
}
int32_t CChartFacade::GetTipWidthPercentage() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nTipWidthPercentage); });
}
void CChartFacade::SetTipHeightPercentage(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nTipHeightPercentage, value); });
}
int32_t CChartFacade::GetTipHeightPercentage() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nTipHeightPercentage); });
}
void CChartFacade::SetFirstValueNotDrawn(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bFirstValueNotDrawn, value); });
}
int32_t CChartFacade::GetFirstValueNotDrawn() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bFirstValueNotDrawn); });
}
void CChartFacade::SetFunnelAlgorithm(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nFunnelAlgorithm, value); });
}
int32_t CChartFacade::GetFunnelAlgorithm() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nFunnelAlgorithm); });
}
void CChartFacade::SetDirectDrawing(int32_t on) noexcept {
  // Only the lowest bit counts: 1, 3 and -1 switch the flag on, 0 and 2 switch it off. A caller
  // that writes true as -1 is therefore understood. The other setters with an `on` argument do the
  // same.
  GuardedEntry([&] { m_chart.SetFlagA(kChartFlagDirect, (on & 1) != 0); });
}
int32_t CChartFacade::GetDirectDrawing() noexcept {
  // The masked word would give the value of the bit itself, so the comparison turns it into
  // exactly 1 or 0.
  return GuardedEntry([&] { return (m_chart.GetFlagsA() & kChartFlagDirect) != 0 ? 1 : 0; });
}
void CChartFacade::SetAnimation(int32_t on) noexcept {
  GuardedEntry([&] { m_chart.SetFlagA(kChartFlagAnimation, (on & 1) != 0); });
}
int32_t CChartFacade::GetAnimation() noexcept {
  return GuardedEntry([&] { return (m_chart.GetFlagsA() & kChartFlagAnimation) != 0 ? 1 : 0; });
}
void CChartFacade::SetCrosshair(int32_t on) noexcept {
  // Changes the crosshair flag alone; the bit for several crosshairs keeps its value. The posted
  // crosshair field sets both at once, so to match a posted 0 a host calls SetCrosshair(1) and
  // SetSeveralCrosshairs(1).
  GuardedEntry([&] { m_chart.SetFlagA(kChartFlagCrosshair, (on & 1) != 0); });
}
int32_t CChartFacade::GetCrosshair() noexcept {
  return GuardedEntry([&] { return (m_chart.GetFlagsA() & kChartFlagCrosshair) != 0 ? 1 : 0; });
}
void CChartFacade::SetSeveralCrosshairs(int32_t on) noexcept {
  // This bit is in word B, not in flags A. The kChartWord constants go with SetWordBBit and
  // GetWordB, the kChartFlag constants with SetFlagA and GetFlagsA; a constant used with the wrong
  // word would touch an unrelated bit.
  GuardedEntry([&] { m_chart.SetWordBBit(kChartWordSeveralCrosshairs, (on & 1) != 0); });
}
int32_t CChartFacade::GetSeveralCrosshairs() noexcept {
  return GuardedEntry([&] { return (m_chart.GetWordB() & kChartWordSeveralCrosshairs) != 0 ? 1 : 0; });
}
void CChartFacade::SetCrosshairThickness(int32_t value) noexcept {
  // The crosshair's settings are numbered words: 0 is the thickness, 1 the colour and 2 the
  // opacity.
  GuardedEntry([&] { m_chart.SetCrosshairWord(0, value); });
}
int32_t CChartFacade::GetCrosshairThickness() noexcept {
  return GuardedEntry([&] { return m_chart.GetCrosshairWord(0); });
}
void CChartFacade::SetCrosshairColourAndOpacity(int32_t colour, int32_t opacity) noexcept {
  // Both writes share one guarded call, colour first. If the first one throws, the opacity is not
  // written and keeps its old value.
  GuardedEntry([&] {
    m_chart.SetCrosshairWord(1, colour);
    m_chart.SetCrosshairWord(2, opacity);
  });
}
void CChartFacade::GetCrosshairColourAndOpacity(int32_t* colour, int32_t* opacity) noexcept {
  GuardedEntry([&] {
    // Either pointer may be null when the caller wants only the other value; the word for a null
    // pointer is not read.
    if (colour) *colour = m_chart.GetCrosshairWord(1);
    if (opacity) *opacity = m_chart.GetCrosshairWord(2);
  });
}
void CChartFacade::SetSectorLabelsOutside(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bSectorLabelsOutside, value); });
}
int32_t CChartFacade::GetSectorLabelsOutside() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bSectorLabelsOutside); });
}
void CChartFacade::SetOrthonormal(int32_t value) noexcept {
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::nOrthonormal, value); });
}
int32_t CChartFacade::GetOrthonormal() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::nOrthonormal); });
}
void CChartFacade::SetZoomX(int32_t on) noexcept {
  // Sets the same bit as field 12 of the posted options, and SetZoomY that of field 13. Only the
  // switch changes here; the bounds of the zoom window come in through TakeZoomWindow on the
  // posted path.
  GuardedEntry([&] { m_chart.SetWordBBit(kChartWordZoomX, (on & 1) != 0); });
}
int32_t CChartFacade::GetZoomX() noexcept {
  return GuardedEntry([&] { return (m_chart.GetWordB() & kChartWordZoomX) != 0 ? 1 : 0; });
}
void CChartFacade::SetZoomY(int32_t on) noexcept {
  GuardedEntry([&] { m_chart.SetWordBBit(kChartWordZoomY, (on & 1) != 0); });
}
int32_t CChartFacade::GetZoomY() noexcept {
  return GuardedEntry([&] { return (m_chart.GetWordB() & kChartWordZoomY) != 0 ? 1 : 0; });
}
void CChartFacade::SetLabelsMayOverlap(int32_t value) noexcept {
  // After the bit setters this is a chart parameter again, so the value is not masked and the
  // getter answers the parameter's number instead of reducing it to 0 or 1.
  GuardedEntry([&] { m_chart.SetParam(&CChartParams::bLabelsMayOverlap, value); });
}
int32_t CChartFacade::GetLabelsMayOverlap() noexcept {
  return GuardedEntry([&] { return m_chart.GetParam(&CChartParams::bLabelsMayOverlap); });
}

}  // namespace qz
