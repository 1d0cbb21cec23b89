#pragma once
// CChartFacade: the image facade of a chart with the chart's 156 operations after it, in
// the order the host calls them (the deleting destructor last). Each reaches the chart;
// indexes the caller is to keep in range (the four display options, the eight colours)
// are checked and out of range ignored (0 answered).
#include <cstdint>

#include "controls/basic/image/ImageFacade.h"
#include "drawing/fonts/LogFont.h"

namespace qz {

class CByteBuffer;
class CChartControl;
class IPaintSurface;

class CChartFacade final : public CImageFacade {
 public:
  explicit CChartFacade(CChartControl& chart);

  virtual void EnsureEngine() noexcept;  // chart 1
  virtual void KeepEngine() noexcept;  // chart 2
  virtual void DiscardPicture() noexcept;  // chart 3
  virtual void Draw(IPaintSurface* target, const RECT* rectangle) noexcept;  // chart 4
  virtual void SetXAxisTitle(const char16_t* text) noexcept;  // chart 5
  virtual const char16_t* GetXAxisTitle() noexcept;  // chart 6
  virtual void SetYAxisTitle(const char16_t* text) noexcept;  // chart 7
  virtual const char16_t* GetYAxisTitle() noexcept;  // chart 8
  virtual void SetChartType(int32_t type) noexcept;  // chart 9
  virtual int32_t GetChartType() noexcept;  // chart 10
  virtual void SetDepth(int32_t depth) noexcept;  // chart 11
  virtual int32_t GetDepth() noexcept;  // chart 12
  virtual void SetTitlePosition(int32_t value) noexcept;  // chart 13
  virtual int32_t GetTitlePosition() noexcept;  // chart 14
  virtual void SetLegendPosition(int32_t value) noexcept;  // chart 15
  virtual int32_t GetLegendPosition() noexcept;  // chart 16
  virtual void SetXGrid(int32_t value) noexcept;  // chart 17
  virtual int32_t GetXGrid() noexcept;  // chart 18
  virtual void SetYGrid(int32_t value) noexcept;  // chart 19
  virtual int32_t GetYGrid() noexcept;  // chart 20
  virtual void SetSmoothing(int32_t value) noexcept;  // chart 21
  virtual int32_t GetSmoothing() noexcept;  // chart 22
  virtual void SetGradient(int32_t value) noexcept;  // chart 23
  virtual int32_t GetGradient() noexcept;  // chart 24
  virtual void SetPointSize(int32_t value) noexcept;  // chart 25
  virtual int32_t GetPointSize() noexcept;  // chart 26
  virtual void SetXStep(double value) noexcept;  // chart 27
  virtual double GetXStep() noexcept;  // chart 28
  virtual void SetYStep(double value) noexcept;  // chart 29
  virtual double GetYStep() noexcept;  // chart 30
  virtual void SetSpacing(int32_t value) noexcept;  // chart 31
  virtual int32_t GetSpacing() noexcept;  // chart 32
  virtual void SetValueMask(const char16_t* text) noexcept;  // chart 33
  virtual const char16_t* GetValueMask() noexcept;  // chart 34
  virtual void SetPercentageMask(const char16_t* text) noexcept;  // chart 35
  virtual const char16_t* GetPercentageMask() noexcept;  // chart 36
  virtual void ImportData(const void* bytes, uint32_t size) noexcept;  // chart 37
  virtual CByteBuffer* ExportData() noexcept;  // chart 38
  virtual void FreeData(CByteBuffer* buffer) noexcept;  // chart 39
  virtual void SetSeriesTexts(const char16_t* text) noexcept;  // chart 40
  virtual const char16_t* GetSeriesTexts() noexcept;  // chart 41
  virtual void SetDisplayOption(int32_t i, int32_t value) noexcept;  // chart 42
  virtual int32_t GetDisplayOption(int32_t i) noexcept;  // chart 43
  virtual void SetColour(int32_t i, uint32_t colour) noexcept;  // chart 44
  virtual uint32_t GetColour(int32_t i) noexcept;  // chart 45
  virtual void SetAntiAliasing(int32_t value) noexcept;  // chart 46
  virtual int32_t GetAntiAliasing() noexcept;  // chart 47
  virtual void SetRangeSliderSpacingH(int32_t value) noexcept;  // chart 48
  virtual int32_t GetRangeSliderSpacingH() noexcept;  // chart 49
  virtual void SetRangeSliderSpacingV(int32_t value) noexcept;  // chart 50
  virtual int32_t GetRangeSliderSpacingV() noexcept;  // chart 51
  virtual void SetManualPositioning(int32_t value) noexcept;  // chart 52
  virtual int32_t GetManualPositioning() noexcept;  // chart 53
  virtual void SetPlotTop(int32_t value) noexcept;  // chart 54
  virtual int32_t GetPlotTop() noexcept;  // chart 55
  virtual void SetPlotBottom(int32_t value) noexcept;  // chart 56
  virtual int32_t GetPlotBottom() noexcept;  // chart 57
  virtual void SetPlotLeft(int32_t value) noexcept;  // chart 58
  virtual int32_t GetPlotLeft() noexcept;  // chart 59
  virtual void SetPlotRight(int32_t value) noexcept;  // chart 60
  virtual int32_t GetPlotRight() noexcept;  // chart 61
  virtual void SetTitleTop(int32_t value) noexcept;  // chart 62
  virtual int32_t GetTitleTop() noexcept;  // chart 63
  virtual void SetTitleLeft(int32_t value) noexcept;  // chart 64
  virtual int32_t GetTitleLeft() noexcept;  // chart 65
  virtual void SetTitleBottom(int32_t value) noexcept;  // chart 66
  virtual int32_t GetTitleBottom() noexcept;  // chart 67
  virtual void SetTitleRight(int32_t value) noexcept;  // chart 68
  virtual int32_t GetTitleRight() noexcept;  // chart 69
  virtual void SetLegendTop(int32_t value) noexcept;  // chart 70
  virtual int32_t GetLegendTop() noexcept;  // chart 71
  virtual void SetLegendLeft(int32_t value) noexcept;  // chart 72
  virtual int32_t GetLegendLeft() noexcept;  // chart 73
  virtual void SetLegendBottom(int32_t value) noexcept;  // chart 74
  virtual int32_t GetLegendBottom() noexcept;  // chart 75
  virtual void SetLegendRight(int32_t value) noexcept;  // chart 76
  virtual int32_t GetLegendRight() noexcept;  // chart 77
  virtual void SetWord176(int32_t value) noexcept;  // chart 78
  virtual int32_t GetWord176() noexcept;  // chart 79
  virtual void SetWord180(int32_t value) noexcept;  // chart 80
  virtual int32_t GetWord180() noexcept;  // chart 81
  virtual void SetXStopsOnGraduation(int32_t value) noexcept;  // chart 82
  virtual int32_t GetXStopsOnGraduation() noexcept;  // chart 83
  virtual void SetHolePercentage(int32_t value) noexcept;  // chart 84
  virtual int32_t GetHolePercentage() noexcept;  // chart 85
  virtual void SetAutoBorderColour(int32_t value) noexcept;  // chart 86
  virtual int32_t GetAutoBorderColour() noexcept;  // chart 87
  virtual void SetNullValueDrawing(int32_t value) noexcept;  // chart 88
  virtual int32_t GetNullValueDrawing() noexcept;  // chart 89
  virtual void SetAngle(double angle) noexcept;  // chart 90
  virtual double GetAngle() noexcept;  // chart 91
  virtual void GetRectangleC(RECT* rect) noexcept;  // chart 92
  virtual void GetLegendRectangle(RECT* rect) noexcept;  // chart 93
  virtual void GetTitleRectangle(RECT* rect) noexcept;  // chart 94
  virtual void SetHorizontalGradient(int32_t value) noexcept;  // chart 95
  virtual int32_t GetHorizontalGradient() noexcept;  // chart 96
  virtual void SetTimeScale(int32_t value) noexcept;  // chart 97
  virtual int32_t GetTimeScale() noexcept;  // chart 98
  virtual void SetPhong(int32_t value) noexcept;  // chart 99
  virtual int32_t GetPhong() noexcept;  // chart 100
  virtual void SetBevelPercentage(int32_t value) noexcept;  // chart 101
  virtual int32_t GetBevelPercentage() noexcept;  // chart 102
  virtual void SetLogarithmic(int32_t value) noexcept;  // chart 103
  virtual int32_t GetLogarithmic() noexcept;  // chart 104
  virtual void SetXGraduationOrientation(int32_t value) noexcept;  // chart 105
  virtual int32_t GetXGraduationOrientation() noexcept;  // chart 106
  virtual void SetYGraduationOrientation(int32_t value) noexcept;  // chart 107
  virtual int32_t GetYGraduationOrientation() noexcept;  // chart 108
  virtual void SetXMinimum(double value) noexcept;  // chart 109
  virtual double GetXMinimum() noexcept;  // chart 110
  virtual void SetXMaximum(double value) noexcept;  // chart 111
  virtual double GetXMaximum() noexcept;  // chart 112
  virtual void SetYMinimum(double value) noexcept;  // chart 113
  virtual double GetYMinimum() noexcept;  // chart 114
  virtual void SetYMaximum(double value) noexcept;  // chart 115
  virtual double GetYMaximum() noexcept;  // chart 116
  virtual void SetAxesMask(const char16_t* text) noexcept;  // chart 117
  virtual const char16_t* GetAxesMask() noexcept;  // chart 118
  virtual void SetGlobalOffset(int32_t value) noexcept;  // chart 119
  virtual int32_t GetGlobalOffset() noexcept;  // chart 120
  virtual void SetLegendByCorner(int32_t value) noexcept;  // chart 121
  virtual int32_t GetLegendByCorner() noexcept;  // chart 122
  virtual void SetBubbleAlgorithm(int32_t value) noexcept;  // chart 123
  virtual int32_t GetBubbleAlgorithm() noexcept;  // chart 124
  virtual void SetBubbleScale(int32_t value) noexcept;  // chart 125
  virtual int32_t GetBubbleScale() noexcept;  // chart 126
  virtual void SetTipWidthPercentage(int32_t value) noexcept;  // chart 127
  virtual int32_t GetTipWidthPercentage() noexcept;  // chart 128
  virtual void SetTipHeightPercentage(int32_t value) noexcept;  // chart 129
  virtual int32_t GetTipHeightPercentage() noexcept;  // chart 130
  virtual void SetFirstValueNotDrawn(int32_t value) noexcept;  // chart 131
  virtual int32_t GetFirstValueNotDrawn() noexcept;  // chart 132
  virtual void SetFunnelAlgorithm(int32_t value) noexcept;  // chart 133
  virtual int32_t GetFunnelAlgorithm() noexcept;  // chart 134
  virtual void SetDirectDrawing(int32_t on) noexcept;  // chart 135
  virtual int32_t GetDirectDrawing() noexcept;  // chart 136
  virtual void SetAnimation(int32_t on) noexcept;  // chart 137
  virtual int32_t GetAnimation() noexcept;  // chart 138
  virtual void SetCrosshair(int32_t on) noexcept;  // chart 139
  virtual int32_t GetCrosshair() noexcept;  // chart 140
  virtual void SetSeveralCrosshairs(int32_t on) noexcept;  // chart 141
  virtual int32_t GetSeveralCrosshairs() noexcept;  // chart 142
  virtual void SetCrosshairThickness(int32_t value) noexcept;  // chart 143
  virtual int32_t GetCrosshairThickness() noexcept;  // chart 144
  virtual void SetCrosshairColourAndOpacity(int32_t colour, int32_t opacity) noexcept;  // chart 145
  virtual void GetCrosshairColourAndOpacity(int32_t* colour, int32_t* opacity) noexcept;  // chart 146
  virtual void SetSectorLabelsOutside(int32_t value) noexcept;  // chart 147
  virtual int32_t GetSectorLabelsOutside() noexcept;  // chart 148
  virtual void SetOrthonormal(int32_t value) noexcept;  // chart 149
  virtual int32_t GetOrthonormal() noexcept;  // chart 150
  virtual void SetZoomX(int32_t on) noexcept;  // chart 151
  virtual int32_t GetZoomX() noexcept;  // chart 152
  virtual void SetZoomY(int32_t on) noexcept;  // chart 153
  virtual int32_t GetZoomY() noexcept;  // chart 154
  virtual void SetLabelsMayOverlap(int32_t value) noexcept;  // chart 155
  virtual int32_t GetLabelsMayOverlap() noexcept;  // chart 156
  ~CChartFacade() override = default;  // chart 157 (deleting destructor)

 private:
  CChartControl& m_chart;
};

}  // namespace qz
