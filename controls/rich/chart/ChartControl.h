#pragma once
// CChartControl: the business chart (CHART), a control of the image family whose
// picture is drawn by the host's chart engine (the "GrfGate" service). The control
// owns the chart's whole description (23 texts, the axis and chart blocks, five fonts
// in its style record, the display flags, the series and the annex), keeps it in step
// with its engine, saves it in block 11011 and restores it.
//
// While an engine exists it is the authority: every accessor pulls the part it reads
// from the engine and pushes back what it writes. Without one (no service, or before
// the first need) the accessors work on the control's own copies.
//
// An engine may lend blocks of its own when asked for the parameters: before any
// engine is destroyed the lent blocks are copied into the control's copies and both
// references point back at them, so no reference outlives the engine it points into.
#include <cstdint>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "drawing/painters/ChartGate.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CByteBuffer;
class CFontTableRecord;

inline constexpr int32_t kChartVersion = 11011;
inline constexpr int32_t kChartOldestVersion = 11001;
inline constexpr int32_t kChartNewestVersion = 11099;
// From these versions on the block holds: its length; the display options; the annex;
// the option-word of the visibility mode; the item visibility; display flag A bit 0;
// the other display flags and word B; the animation duration; word B's zoom bits.
inline constexpr int32_t kChartOptionsVersion = 11002;
inline constexpr int32_t kChartLengthVersion = 11003;
inline constexpr int32_t kChartAnnexVersion = 11004;
inline constexpr int32_t kChartModeWordVersion = 11005;
inline constexpr int32_t kChartVisibilityVersion = 11006;
inline constexpr int32_t kChartFlagA0Version = 11008;
inline constexpr int32_t kChartFlagsVersion = 11009;
inline constexpr int32_t kChartDurationVersion = 11010;

// Display flags A (three bits) and display word B.
inline constexpr uint32_t kChartFlagDirect = 0x1;      // item "INT"
inline constexpr uint32_t kChartFlagAnimation = 0x2;   // item "ANI"
inline constexpr uint32_t kChartFlagCrosshair = 0x4;   // item "MIR"
inline constexpr uint32_t kChartWordSeveralCrosshairs = 0x1;
inline constexpr uint32_t kChartWordZoomX = 0x2;
inline constexpr uint32_t kChartWordZoomY = 0x4;

// Display-option words.
// The style record's palette mode in which the chart gives the engine its automatic
// colours.
inline constexpr int32_t kChartPaletteOwnColours = 3;
inline constexpr int32_t kChartShowValues = 0;
inline constexpr int32_t kChartShowPercentages = 1;
// Texts by index.
inline constexpr int32_t kChartTextTitle = 0;
inline constexpr int32_t kChartTextValueMask = 7;
inline constexpr int32_t kChartTextPercentageMask = 8;

// The facade and the browser show an automatic step or limit as this value.
inline constexpr double kChartAutomatic = -2000000000.0;

// The chart's 17 items: name as stored, separator flags, state bit.
#define QZ_CHART_ITEMS(X) \
  X(Pie, "PIE", 1, 21)    \
  X(Bar, "COL", 0, 22)    \
  X(Curve, "CUR", 0, 23)  \
  X(Stock, "STO", 2, 24)  \
  X(GridY, "GDH", 1, 25)  \
  X(GridX, "GDV", 2, 26)  \
  X(Legend, "LEG", 3, 27) \
  X(Smooth, "SMO", 1, 28) \
  X(Gradient, "GRA", 0, 29) \
  X(Relief, "RAI", 0, 30) \
  X(AntiAlias, "ANT", 0, 31) \
  X(Transparency, "TRA", 2, 32) \
  X(Crosshair, "MIR", 3, 41) \
  X(Animation, "ANI", 1, 42) \
  X(Direct, "INT", 2, 43) \
  X(Save, "SAV", 3, 33) \
  X(Print, "PRI", 3, 34)

enum EChartItem : int32_t {
#define QZ_CHART_ITEM_ENUM(name, text, flags, bit) kChartItem##name,
  QZ_CHART_ITEMS(QZ_CHART_ITEM_ENUM)
#undef QZ_CHART_ITEM_ENUM
  kChartItemCount
};

// The state bit of each item.
inline constexpr int32_t kChartItemBits[] = {
#define QZ_CHART_ITEM_BIT(name, text, flags, bit) bit,
    QZ_CHART_ITEMS(QZ_CHART_ITEM_BIT)
#undef QZ_CHART_ITEM_BIT
};

// The steps and limits the facade reads and writes as one double each.
enum EChartLimit : int32_t {
  kChartStepX = 0,
  kChartStepY,
  kChartLimitXMin,
  kChartLimitXMax,
  kChartLimitYMin,
  kChartLimitYMax,
};

// The item a chart type's family belongs to (pie, bar, curve, stock), or -1 for a type
// the browser may not choose.
int32_t ChartTypeItem(int32_t type);

// The chart offers the host no capability cell of its own (0 in the published matrix).
#define QZ_CHART_PROPERTIES(X)          \
  X(1, Value, Get, 0) \
  X(3, Caption, GetSet, 0) \
  X(14, Occurrence, Get, 0) \
  X(15, Empty, Get, 0) \
  X(17, Title, GetSet, 0) \
  X(52, Opacity, GetSet, 0) \
  X(109, AnimationDuration, GetSet, 0) \
  X(110, CrosshairColour, GetSet, 0) \
  X(111, CrosshairOpacity, GetSet, 0) \
  X(112, CrosshairThickness, GetSet, 0)

class CChartControl;

class CChartItemVisibility final : public CItemVisibility {
 public:
  explicit CChartItemVisibility(CChartControl& chart) : m_chart(chart) {}
  int32_t ItemCount() override { return kChartItemCount; }
  const CItemVisibilityRow* ItemTable() override;
  void ComputeBits(const CItemState& state, uint64_t& bits) override;
  int32_t OwnBit() override { return 0; }

 private:
  CChartControl& m_chart;
};

class CChartControl : public CImageControl,
                      public IChartHostCallback,
                      public IChartColourProvider,
                      public IExtraSwitches {
 public:
  // The chart's automatic features hang from switch 20.
  std::span<const int32_t> GetExtraSwitches() const override {
    static constexpr int32_t kSwitches[] = {20};
    return kSwitches;
  }
  explicit CChartControl(CElement* owner);
  ~CChartControl() override;

  int32_t GetTypeCode() const override { return kTypeChart; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  // The format object is the item visibility, handed out as its base class.
  void* GetFormatObject() override { return static_cast<CItemVisibility*>(&m_visibility); }
  void SetName(const char16_t* name) override;
  void PrepareOutput(int32_t argument) override;
  void Detach(void* record) override;
  // The image family's drawing, then the engine's picture of the chart on the surface.
  void Draw(CDrawContext& context, bool transparent) override;

  QZ_KIND_ACCESSORS(QZ_CHART_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- The engine ---
  void EnsureGateway();
  void EnsureEngine();
  void ReleaseEngine(bool withTexts);
  bool HasEngine() const { return m_pEngine != nullptr; }
  bool HasGateway() const { return m_pGateway != nullptr; }
  IChartEngine* GetEngine() const { return m_pEngine; }
  // Everything from or to the engine: 1 when every step answered 1 (0 without engine).
  int32_t PullAll();
  int32_t PushAll();
  // The single parts (nothing without an engine).
  bool PullText(int32_t i);
  void PushText(int32_t i);
  void PullFont(int32_t i);
  void PushFont(int32_t i);
  void PullAxis();
  void PushAxis();
  void PullChart();
  void PushChart();
  int32_t PullSeries();
  int32_t PushSeries();
  void PullDisplayOptions();
  void PushDisplayOptions();
  // Saved or imported series and annex bytes made into objects by the gateway.
  void MaterialisePending();
  // The keep-engine operation: the next EnsureEngine keeps the engine.
  void KeepEngine();

  void SetChartType(int32_t type);
  int32_t GetChartType() const { return m_nChartType; }
  void SetDepth(int32_t depth);
  int32_t GetDepth() const { return m_nDepth; }

  // Series n (from 1) with one reference for the caller; null and 310015 in the error
  // (index, name, series count) when there is none the engine can make.
  IChartSeries* GetSeriesItem(int32_t n, CXError* error);
  int32_t GetSeriesCount() const { return int32_t(m_series.size()); }
  // Series i (from 0) as held, no reference added (null for a null entry).
  IChartSeries* SeriesAt(int32_t i) const { return m_series[size_t(i)]; }
  // The series and annex data (sections of the saved block) as a new buffer the caller
  // frees; ImportData takes such bytes as pending data (310011 when they do not read).
  CByteBuffer* ExportData();
  void ImportData(const void* bytes, uint32_t size);
  // The series' texts joined with CR LF after each / given to the series one per field.
  const char16_t* GetSeriesTexts();
  void SetSeriesTexts(const char16_t* text);

  // Draws the chart into the target's surface through the engine.
  void DrawChart(IPaintSurface* target, const RECT& rectangle);

  // One field of a block: pulled, stored and pushed; read after a pull.
  void SetParam(int32_t CChartParams::*field, int32_t value);
  int32_t GetParam(int32_t CChartParams::*field);
  void SetAxisParam(int32_t CChartAxisParams::*field, int32_t value);
  int32_t GetAxisParam(int32_t CChartAxisParams::*field);
  // A 32-bit word of the chart block by its byte offset (the rectangles' sides).
  void SetParamWord(size_t offset, int32_t value);
  int32_t GetParamWord(size_t offset);
  void SetAngle(double angle);
  double GetAngle();
  // A step or limit; kChartAutomatic for an automatic one.
  void SetLimit(int32_t which, double value);
  double GetLimit(int32_t which);
  // A side (0 top, 1 left, 2 bottom, 3 right) of the title's or the legend's
  // rectangle: the stored word under manual positioning, else the engine's (0 without).
  int32_t GetPlacedSide(bool title, int32_t side);
  // The engine's title (0), legend (1) or third (2) rectangle; nothing without engine.
  void EngineRectangle(int32_t which, RECT* rect);
  // Display option i (0 to 3) and colour i (0 to 7); other indexes are ignored.
  void SetDisplayOption(int32_t i, int32_t value);
  int32_t GetDisplayOption(int32_t i);
  void SetColour(int32_t i, uint32_t colour);
  uint32_t GetColour(int32_t i);
  // The zoom window the browser posted (x min, x max, y min, y max); false when the
  // chart keeps none (no client state).
  virtual bool TakeZoomWindow(const double (&zoom)[4]) {
    (void)zoom;
    return false;
  }

  // --- The description ---
  const char16_t* GetText(int32_t i) const { return m_texts[size_t(i)].Get(); }
  void SetText(int32_t i, const char16_t* text);
  // The text after a pull ("" when none).
  const char16_t* ReadText(int32_t i);
  // Display-option words 7 and 8 follow their masks.
  void SetMaskText(int32_t text, const char16_t* value);
  const char16_t* ReadMaskText(int32_t text);
  CChartAxisParams& Axis() { return *m_pAxis; }
  CChartParams& Params() { return *m_pChart; }
  const CChartAxisParams& OwnAxis() const { return m_axis; }
  const CChartParams& OwnParams() const { return m_chart; }
  bool AxisIsOwnCopy() const { return m_pAxis == &m_axis; }
  bool ParamsIsOwnCopy() const { return m_pChart == &m_chart; }
  int32_t* DisplayOptions() { return m_anDisplayOptions; }
  uint32_t GetFlagsA() const { return m_nFlagsA; }
  void SetFlagA(uint32_t bit, bool on) { m_nFlagsA = on ? (m_nFlagsA | bit) : (m_nFlagsA & ~bit); }
  uint32_t GetWordB() const { return m_nWordB; }
  void SetWordBBit(uint32_t bit, bool on) { m_nWordB = on ? (m_nWordB | bit) : (m_nWordB & ~bit); }
  int32_t GetAnimationDuration() const { return m_nAnimationDuration; }
  bool IsRestored() const { return m_bRestored; }
  size_t GetPendingSeriesCount() const { return size_t(m_pending.count); }
  bool HasAnnex() const { return m_pAnnex != nullptr; }
  CChartItemVisibility& Visibility() { return m_visibility; }
  // Crosshair words of the style record: 0 thickness, 1 colour, 2 opacity.
  int32_t GetCrosshairWord(int32_t i);
  void SetCrosshairWord(int32_t i, int32_t value);
  CChartFontEntry& FontEntry(int32_t i) { return m_fonts[size_t(i)]; }
  // The style record's font entry i as the engine receives it.
  CChartFontEntry ResolvedFont(int32_t i);

  // IChartHostCallback.
  IPaintSurface* GetChartSurface() override { return m_pDrawSurface; }
  void OnEngineChange(intptr_t what) override;
  // IChartColourProvider.
  uint32_t GetAutoColour(int32_t item) override;
  // The style record's palette mode (0 to 3): with 3 the engine takes its automatic
  // colours from the chart.
  int32_t GetPaletteMode();

 protected:
  // The page-engine manager's compatibility switch: blocks of older engines keep the
  // parameter words they had no use of when it is on (off without a manager).
  bool CompatibilitySwitchOn();
  // The state writer asked for a notification target: true when the engine's change
  // is to be reported to the browser (the engine side has a client state).
  virtual bool NotifyEngineChange(intptr_t /*what*/) { return false; }

 private:
  struct CBlob {
    std::vector<uint8_t> bytes;
  };
  // Series not yet made into objects: the series section's bytes as saved after its
  // count (each series' size word, then its bytes), checked when read, and how many
  // series they hold. They are written back as they stand.
  struct CPendingSeries {
    std::vector<uint8_t> bytes;
    int32_t count = 0;
  };
  CFontTableRecord* FontTable();
  // The colour source handed to the engine: the chart in palette mode 3, else none.
  IChartColourProvider* ColourSource();
  void* ContextWord();
  int32_t InheritedMode();
  // The lent blocks copied into the control's copies, both references on the copies.
  void TakeBackBlocks();
  void TakeBackAxis();
  void TakeBackChart();
  void ReleaseSeries();
  void WriteSeriesSection(CSerialStream& stream);
  void WriteAnnexSection(CSerialStream& stream);
  static void ReadSeriesSection(CSerialStream& stream, CPendingSeries& out);
  static void ReadBlob(CSerialStream& stream, CBlob& out);

  CChartItemVisibility m_visibility{*this};
  IChartEngine* m_pEngine = nullptr;
  IChartGateway* m_pGateway = nullptr;
  bool m_bRestored = false;
  int32_t m_nKeep = 0;
  uint32_t m_nFlagsA = kChartFlagDirect | kChartFlagAnimation | kChartFlagCrosshair;
  uint32_t m_nWordB = 7;
  COwnedString m_texts[kChartTextCount];
  CChartAxisParams* m_pAxis;
  CChartParams* m_pChart;
  int32_t m_nChartType = 2;
  int32_t m_nDepth = 0;
  int32_t m_nAnimationDuration = 300;
  std::vector<IChartSeries*> m_series;
  int32_t m_anDisplayOptions[kChartDisplayOptionCount] = {};
  IChartAnnex* m_pAnnex = nullptr;
  CChartAxisParams m_axis;
  CChartParams m_chart;
  CPendingSeries m_pending;
  CBlob m_pendingAnnex;
  uint32_t m_nTextCodePage = 1252;
  std::u16string m_joinedTexts;
  CChartFontEntry m_fonts[kChartFontCount];
  IPaintSurface* m_pDrawSurface = nullptr;
};

}  // namespace qz
