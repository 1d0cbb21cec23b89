#pragma once
// The host's chart drawing service ("GrfGate") as this system calls it: the service
// makes a gateway; the gateway makes engines, series and annex objects; an engine
// holds a chart's description (texts, fonts, the two parameter blocks, the series,
// the display options, the annex) and draws it into the chart's picture through the
// chart's host callback. All of them are host objects with named operations in slot
// order; nothing relies on vtable positions.
//
// The two parameter blocks and the font entry are flat records exchanged with the
// engine: fixed byte layout, little-endian, the same on every build.
#include <cstddef>
#include <cstdint>

#include "drawing/fonts/LogFont.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CXError;
class IHostMainObject;
class IPaintSurface;

// The axis block (176 bytes). A step flag of 1: the step is automatic; a minimum or
// maximum flag of 1: the limit is fixed (the y axis has one flag for both limits).
struct CChartAxisParams {
  uint32_t nSize = 176;
  int32_t bXStepAuto = 1;
  alignas(8) double dXStep = 0.0;
  int32_t bYStepAuto = 1;
  alignas(8) double dYStep = 0.0;
  int32_t bXMinFixed = 0;
  alignas(8) double dXMin = 0.0;
  int32_t bXMaxFixed = 0;
  alignas(8) double dXMax = 0.0;
  int32_t bYLimitsFixed = 0;
  alignas(8) double dYMin = 0.0;
  alignas(8) double dYMax = 0.0;
  int32_t bXGrid = 0;
  int32_t bYGrid = 1;
  int32_t bXStopsOnGraduation = 1;
  int32_t nXGraduationOrientation = 0;
  int32_t nYGraduationOrientation = 0;
  int32_t nWord108 = 1;
  alignas(8) double dWord112 = 0.0;
  int32_t nWord120 = 0;
  int32_t nWord124 = 0;
  uint8_t abWord128[16] = {};
  int32_t anWord144[3] = {};
  int32_t bXVisible = 1;
  int32_t bYVisible = 1;
  int32_t nXAxisPosition = 0;
  int32_t nYAxisPosition = 0;
  int32_t nWord172 = 0;
};
static_assert(sizeof(CChartAxisParams) == 176);
static_assert(offsetof(CChartAxisParams, dYMax) == 80 && offsetof(CChartAxisParams, bXGrid) == 88);
static_assert(offsetof(CChartAxisParams, dWord112) == 112 && offsetof(CChartAxisParams, bXVisible) == 156);

// Chart types of the bar family (item "COL") and of the curve family (item "CUR").
inline constexpr int32_t kChartBarTypes[] = {1, 9, 27, 28, 35};
inline constexpr int32_t kChartCurveTypes[] = {2, 5, 24, 25, 32, 37};
// The eight chart colours by index (CChartParams::anColours).
enum EChartColour : int32_t { kChartColourAxes = 0, kChartColourGrid = 2, kChartColourBorder = 6 };

// The chart block (384 bytes). Rectangles of the legend and the title are top, left,
// bottom, right; the plot's is left, right, top, bottom.
struct CChartParams {
  uint32_t nSize = 384;
  int32_t nType = 2;
  int32_t nTitlePosition = 3;
  int32_t nLegendPosition = 0;
  int32_t nDepth = 0;
  int32_t bGradient = 0;
  int32_t bXAxisHorizontal = 1;
  int32_t bHorizontalAxisRight = 1;
  int32_t bVerticalAxisTop = 1;
  int32_t nWord36 = 2;
  int32_t bTooltips = 1;
  int32_t bLogarithmic = 0;
  int32_t nSpacing = 10;
  int32_t nPointSize = 4;
  int32_t bLines = 1;
  int32_t bSmoothing = 0;
  alignas(8) double dAngle = 0.0;
  uint32_t anColours[8] = {0, 0xFFF0F0, 0xC8C8C8, 0xFFFFFF, 0xC0C0C0, 0xFF000000, 0, 0xFFFFFF};
  int32_t bAntiAliasing = 1;
  int32_t nWord108 = 1;
  uint8_t byOpacity = 255;
  uint8_t abPadding113[3] = {};
  int32_t nRangeSliderSpacingH = 5;
  int32_t nRangeSliderSpacingV = 5;
  int32_t bManualPositioning = 0;
  int32_t anLegend[4] = {};  // top, left, bottom, right
  int32_t anTitle[4] = {};   // top, left, bottom, right
  int32_t anPlot[4] = {};    // left, right, top, bottom
  int32_t nWord176 = 0;
  int32_t nWord180 = 0;
  int32_t nHolePercentage = -1;
  int32_t bAutoBorderColour = 1;
  int32_t nNullValueDrawing = 0;
  int32_t nWord196 = 1;
  int32_t bHorizontalGradient = 1;
  int32_t bTimeScale = 0;
  int32_t bPhong = 0;
  int32_t nBevelPercentage = 0;
  int32_t nWord216 = 0;
  int32_t nWord220 = 1;
  int32_t nGlobalOffset = -1;
  int32_t bLegendByCorner = 1;
  int32_t bRoundedLegendBorder = 1;
  int32_t nBubbleAlgorithm = 1;
  int32_t nBubbleScale = 100;
  int32_t bLabelsMayOverlap = 0;
  int32_t bSectorLabelsOutside = 0;
  int32_t bOptimisedPlacement = 1;
  int32_t nTipHeightPercentage = 10;
  int32_t nTipWidthPercentage = 10;
  int32_t nFunnelAlgorithm = 0;
  int32_t bAdvancedSpline = 1;
  int32_t bFirstValueNotDrawn = 0;
  int32_t nWord276 = 0;
  uint32_t nColour280 = 0xC0C0C0;
  int32_t nWord284 = 0;
  alignas(8) double dWord288 = 335.0;
  alignas(8) double dWord296 = 0.0;
  alignas(8) double dWord304 = 40.0;
  int32_t nWord312 = 1;
  int32_t nWord316 = 0;
  uint32_t anWaterfallColours[5] = {0xFFFFFFFD, 0xBD814F, 0xFFFFFFFD, 0x59BB9B, 0xFF};
  uint32_t nEmptyHeatMapColour = 0xFBADC0DE;
  int32_t nOrthonormal = 0;
  int32_t bUnlimitedZoomOut = 0;
  int32_t bRangeSlidersVisible = 1;
  int32_t nWord356 = 1;
  int32_t nSampleAggregation = 0;
  int32_t nTimeScaleLevels = 3;
  int32_t nHighestTimeScaleLevel = 6;
  int32_t anWord372[3] = {};
};
static_assert(sizeof(CChartParams) == 384);
static_assert(offsetof(CChartParams, dAngle) == 64 && offsetof(CChartParams, bAntiAliasing) == 104);
static_assert(offsetof(CChartParams, byOpacity) == 112 && offsetof(CChartParams, anPlot) == 160);
static_assert(offsetof(CChartParams, nColour280) == 280 && offsetof(CChartParams, dWord288) == 288);
static_assert(offsetof(CChartParams, anWaterfallColours) == 320 && offsetof(CChartParams, nEmptyHeatMapColour) == 340);
static_assert(offsetof(CChartParams, nHighestTimeScaleLevel) == 368);

// A resolved font of the chart (100 bytes): title, axes, legend, labels, values.
struct CChartFontEntry {
  uint32_t nSize = 100;
  LOGFONTW oFont{};
  uint32_t nColour = 0;  // 0x00BBGGRR
};
static_assert(sizeof(CChartFontEntry) == 100);

inline constexpr int32_t kChartTextCount = 23;
inline constexpr int32_t kChartFontCount = 5;
inline constexpr int32_t kChartDisplayOptionCount = 4;

// The request of IChartEngine::CreateSeries: its first word is its size (20).
struct CChartSeriesRequest {
  int32_t nSize = 20;
  int32_t anWords[4] = {};
};
static_assert(sizeof(CChartSeriesRequest) == 20);

// What the browser draws a series from, besides its text and values (filled by the
// series; the words the series has no use for stay as given).
struct CChartSeriesInfo {
  int32_t nThickness = 1;
  uint32_t nColour = 0xFF000000;  // none: the automatic colour
  int32_t nPointType = 0;
  int32_t bSecondaryAxis = 0;
  int32_t nSourceType = 0;
  int32_t nType = 0;  // 0: the chart's type
  int32_t nOpacity = 100;
  int32_t nSmoothing = 0;
  int32_t nPointSize = 0;
  int32_t nNullValueDrawing = 0;
  int32_t nLineType = 0;
  int32_t bAutoUpdate = 0;
};

// Where a gateway reports why bytes did not become an object; the caller hands a
// zeroed record and does not look at it.
struct CChartStatus {
  int32_t nCode = 0;
  int32_t anWords[3] = {};
};

// Implemented by the chart: what the engine asks of it while it works.
class IChartHostCallback {
 public:
  // Slot 0: the surface the engine draws the chart into (the chart's picture, or the
  // target's surface during a draw), borrowed for the call; null when there is none.
  virtual IPaintSurface* GetChartSurface() = 0;
  // Slot 1: the engine changed the chart's description on its own.
  virtual void OnEngineChange(intptr_t what) = 0;

 protected:
  ~IChartHostCallback() = default;
};

// Implemented by the chart when its style's palette mode is 3: the automatic colour
// of item n.
class IChartColourProvider {
 public:
  virtual uint32_t GetAutoColour(int32_t item) = 0;  // slot 0

 protected:
  ~IChartColourProvider() = default;
};

// A series of the chart (reference counted).
class IChartSeries {
 public:
  virtual void AddRef() = 0;   // slot 0: on its item interface
  virtual void Release() = 0;  // slot 1
  // Slot 2: the series' own bytes: the data pointer goes to *data, the size is
  // answered; FreeData frees them.
  virtual uint32_t WriteData(void** data) = 0;
  virtual void FreeData(void* data) = 0;  // slot 3
  // Slot 4: its text, valid until the next call on the series.
  virtual const char16_t* GetText() = 0;
  virtual void SetText(const char16_t* text) = 0;  // slot 5
  // Slot 6: its drawing record; slots 7 and 8: its values (GetValue answers 0 for a
  // missing value, which *value then does not hold).
  virtual void GetSeriesInfo(CChartSeriesInfo* info) = 0;
  virtual int32_t GetValueCount() = 0;
  virtual int32_t GetValue(int32_t i, double* value) = 0;

 protected:
  ~IChartSeries() = default;
};

// The chart's annex object: the same operations as a series at the same places.
class IChartAnnex {
 public:
  virtual void AddRef() = 0;                  // slot 0
  virtual void Release() = 0;                 // slot 1
  virtual uint32_t WriteData(void** data) = 0;  // slot 2
  virtual void FreeData(void* data) = 0;      // slot 3

 protected:
  ~IChartAnnex() = default;
};

// The drawing engine of one chart; destroyed through its gateway.
class IChartEngine {
 public:
  // Slot 0: called before the chart answers the engine's second interface.
  virtual void PrepareInterface() = 0;
  // Slot 1: the engine's second interface (what an interface query of kind 2 answers).
  virtual void* GetSecondInterface() = 0;
  // Slot 2: the chart's value as a text, or null; valid until the next call.
  virtual const char16_t* GetValueText() = 0;
  virtual void Rename(const char16_t* name) = 0;  // slot 3
  virtual void SetMode(int32_t mode) = 0;         // slot 4
  // Slot 5: draws the chart into the surface the host callback gives.
  virtual void Render(void* contextWord, int32_t inheritedMode) = 0;
  virtual void SetOwnerContext(void* contextWord, int32_t inheritedMode) = 0;  // slot 6
  // Slots 7 and 8: text i (0 to 22); Get answers null when it has none.
  virtual const char16_t* GetText(int32_t i) = 0;
  virtual void SetText(int32_t i, const char16_t* text) = 0;
  // Slots 9 and 10: font i (0 to 4). Get receives the address of a reference to the
  // chart's entry and leaves it pointing at a valid entry.
  virtual void GetFont(int32_t i, CChartFontEntry** entry) = 0;
  virtual void SetFont(int32_t i, const CChartFontEntry* entry) = 0;
  // Slots 11 to 14: the blocks. Get receives the address of the chart's block
  // reference (pointing at the chart's copy) and leaves it pointing at a valid block;
  // Set adopts the block's content.
  virtual void GetAxisParams(CChartAxisParams** block) = 0;
  virtual void SetAxisParams(const CChartAxisParams* block) = 0;
  virtual void GetChartParams(CChartParams** block) = 0;
  virtual void SetChartParams(const CChartParams* block) = 0;
  // Slot 15: series i with one reference for the caller, or null.
  virtual IChartSeries* GetSeries(int32_t i) = 0;
  virtual int32_t GetSeriesCount() = 0;  // slot 16
  // Slot 17: a new series at the index (with a reference for the caller), or null.
  virtual IChartSeries* CreateSeries(int32_t index, const CChartSeriesRequest* request) = 0;
  // Slots 18 and 19: 1 on success.
  virtual int32_t SetSeries(int32_t i, IChartSeries* series) = 0;
  virtual int32_t ClearSeries() = 0;
  virtual int32_t ValidateChartType(int32_t type) = 0;  // slot 20: the type to store
  virtual void GetDisplayOptions(int32_t* words, int32_t count) = 0;        // slot 21
  virtual void SetDisplayOptions(const int32_t* words, int32_t count) = 0;  // slot 22
  // Slot 23: the annex with one reference for the caller.
  virtual IChartAnnex* GetAnnex() = 0;
  virtual void SetAnnex(IChartAnnex* annex) = 0;  // slot 24
  // Slots 25 to 27: the title's, the legend's and a third rectangle (left, top,
  // right, bottom).
  virtual void GetTitleRectangle(RECT* rect) = 0;
  virtual void GetLegendRectangle(RECT* rect) = 0;
  virtual void GetRectangleC(RECT* rect) = 0;
  virtual void SetHostCallback(IChartHostCallback* callback) = 0;     // slot 28
  virtual void SetColourProvider(IChartColourProvider* provider) = 0;  // slot 29

 protected:
  ~IChartEngine() = default;
};

// The factory of engines, series and annexes.
class IChartGateway {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: a new engine for the chart of that name, or null.
  virtual IChartEngine* CreateEngine(const char16_t* name) = 0;
  virtual void DestroyEngine(IChartEngine* engine) = 0;  // slot 2
  // Slot 3: a series (one reference for the caller) from bytes a series wrote, texts
  // in the code page; null when they do not read.
  virtual IChartSeries* CreateSeries(const void* data, uint32_t size, CChartStatus* status, IChartEngine* engine,
                                     int32_t codePage) = 0;
  virtual IChartAnnex* CreateEmptyAnnex() = 0;  // slot 4
  // Slot 5: the same for an annex.
  virtual IChartAnnex* CreateAnnex(const void* data, uint32_t size, CChartStatus* status, IChartEngine* engine,
                                   int32_t codePage) = 0;

 protected:
  ~IChartGateway() = default;
};

// The service itself, released once the gateway is made.
class IChartGateService {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: a gateway for a chart of a page (context word: the chart's code context).
  virtual IChartGateway* CreateForContext(void* contextWord, CXError* error, int32_t one) = 0;
  // Slot 2: a gateway for a chart outside a running page.
  virtual IChartGateway* CreateForHost(IHostMainObject* host) = 0;

 protected:
  ~IChartGateService() = default;
};

inline constexpr const char16_t* kChartServiceName = u"GrfGate";
inline constexpr int32_t kChartServiceKind = 42;
inline constexpr int32_t kChartServiceNumber = 6;

// A chart's gateway: the service asked from the host main object, the gateway made
// for the host (`forHost`, a chart of a page in host mode) or for the context word,
// the service released. Null without a main object, a service or a gateway; errors
// the service reports are dropped.
IChartGateway* AcquireChartGateway(bool forHost, void* contextWord);

}  // namespace qz
