// Stand-in of the host's chart drawing service "GrfGate" (the host main object's
// service kind 42, number 6): the service makes gateways, a gateway makes engines,
// series and annexes. An engine keeps what it is given (texts, fonts, both parameter
// blocks, the series, the display options, the annex) and draws the series as bars
// (the bar family's chart types) or lines (every other type) with the axes, through
// the painter surface that the chart's host callback gives. Every call is recorded
// ("Chart.<operation>"); HostKitStub.h is the control surface and documents the bytes
// of series and annexes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "drawing/painters/ChartGate.h"
#include "drawing/painters/PaintService.h"
#include "platform/Export.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// Hands out a chain of chart objects: the service makes gateways, and a gateway makes engines,
// series and annexes. Callers fill an engine through its setters. Render then asks the host
// callback for a surface and draws from the stored blocks, series and colours, and the rectangle
// getters report what that drawing measured. Series and annexes are reference counted, an engine
// lives until its gateway destroys it, and the gateway and service delete themselves on Release.
// All of them share one state object, which holds the test's answers, a live object count and the
// set of engines that a raised change is sent to.
class StubChartEngine;

// The lock covers the value text with its flag and the engine set. The availability flag and the
// live count are atomics, so constructors, destructors and the test's getter use them without the
// lock.
struct ChartGateState {
  std::mutex lock;
  CNamedAnswers answers;
  std::atomic<bool> available{true};
  std::atomic<size_t> live{0};
  std::u16string valueText;
  // Keeps "no text" apart from "empty text": while false, engines answer null for the value text.
  bool hasValueText = false;
  std::set<StubChartEngine*> engines;
};

ChartGateState& ChartGate() {
  static auto* state = new ChartGateState();  // outlives every module that calls in
  return *state;
}

// Colours of series n when neither the annex nor the chart's colour source gives one.
constexpr uint32_t kChartSeriesColours[] = {0x0000C0, 0xC00000, 0x00A000, 0x00C0C0, 0xC000C0, 0xC0C000};
// Engines answer at most this many series (an index from the language may be large).
constexpr int32_t kChartMaxSeries = 1024;

std::string ChartText(const char16_t* text) { return Utf8(text); }

// Reference counted values and text of one series. The values are public because the engine reads
// them directly when drawing and the gateway moves them in after construction.
class StubChartSeries final : public IChartSeries {
 public:
  StubChartSeries() { ++ChartGate().live; }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    // fetch_sub gives the count before the subtraction, so 1 means that this call dropped the last
    // reference.
    if (m_refs.fetch_sub(1) == 1) {
      --ChartGate().live;
      delete this;
    }
  }
  // Serialises values and text into a malloc block that becomes the caller's and goes back through
  // FreeData. A null data pointer or a failed allocation answers 0, and nothing is handed over.
  uint32_t WriteData(void** data) override {
    RecordHostCall("Chart.Series.WriteData", {AsInt(this)});
    const std::vector<uint8_t> bytes = WriteChartSeries(m_values, Utf8(m_text.c_str()));
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!copy || !data) {
      std::free(copy);
      return 0;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    return static_cast<uint32_t>(bytes.size());
  }
  void FreeData(void* data) override {
    RecordHostCall("Chart.Series.FreeData", {AsInt(this)});
    // Must stay the counterpart of the malloc in WriteData.
    std::free(data);
  }
  const char16_t* GetText() override {
    RecordHostCall("Chart.Series.GetText", {AsInt(this)});
    return m_text.c_str();
  }
  void SetText(const char16_t* text) override {
    RecordHostCall("Chart.Series.SetText", {AsInt(this)}, ChartText(text).c_str());
    m_text = text ? text : u"";
  }
  void GetSeriesInfo(CChartSeriesInfo* info) override {
    RecordHostCall("Chart.Series.GetSeriesInfo", {AsInt(this)});
    if (info) info->nPointSize = 4;
  }
  // Counts every stored value, including non-finite ones for which GetValue answers 0, so a caller
  // cannot take the count as the number of readable values.
  int32_t GetValueCount() override { return static_cast<int32_t>(m_values.size()); }
  int32_t GetValue(int32_t i, double* value) override {
    // A bad index, a null target or a non-finite value answers 0 and leaves the caller's variable
    // untouched.
    if (i < 0 || static_cast<size_t>(i) >= m_values.size() || !value || !std::isfinite(m_values[size_t(i)])) return 0;
    *value = m_values[size_t(i)];
    return 1;
  }

  std::vector<double> m_values;
  std::u16string m_text;

 private:
  // Private, so that the object can only go away through Release; a stack instance or an outside
  // delete does not compile.
  ~StubChartSeries() = default;
  // Starts at 1: whoever creates the series already owns a reference and must release it or pass
  // it on.
  std::atomic<int32_t> m_refs{1};
};

// Reference counted list of series colours, indexed by series number. It may be shorter than the
// series list; SeriesColour then falls back to other sources.
class StubChartAnnex final : public IChartAnnex {
 public:
  StubChartAnnex() { ++ChartGate().live; }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      --ChartGate().live;
      delete this;
    }
  }
  uint32_t WriteData(void** data) override {
    RecordHostCall("Chart.Annex.WriteData", {AsInt(this)});
    const std::vector<uint8_t> bytes = WriteChartAnnex(m_colours);
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (!copy || !data) {
      std::free(copy);
      return 0;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    return static_cast<uint32_t>(bytes.size());
  }
  void FreeData(void* data) override {
    RecordHostCall("Chart.Annex.FreeData", {AsInt(this)});
    std::free(data);
  }

  std::vector<uint32_t> m_colours;

 private:
  ~StubChartAnnex() = default;
  std::atomic<int32_t> m_refs{1};
};

bool InFamily(int32_t type, const int32_t* family, size_t count) {
  return std::find(family, family + count, type) != family + count;
}

// Not reference counted: it lives until DestroyEngine deletes it. It owns one reference to its
// annex and to each listed series, while the host callback and colour provider are plain pointers
// it never releases.
class StubChartEngine final : public IChartEngine {
 public:
  // Made whole or not at all: what the constructor took is let go when a later step
  // cannot allocate.
  explicit StubChartEngine(const char16_t* name) : m_name(name ? name : u"") {
    auto* annex = new StubChartAnnex();
    try {
      std::lock_guard<std::mutex> guard(ChartGate().lock);
      ChartGate().engines.insert(this);
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the annex has to be
      // released here. The engine itself is counted only after this point, which keeps the live
      // count right on failure.
      annex->Release();
      throw;
    }
    m_annex = annex;
    ++ChartGate().live;
  }
  ~StubChartEngine() {
    {
      std::lock_guard<std::mutex> guard(ChartGate().lock);
      // Leaves the shared set first, so a change raised from now on no longer picks up an engine
      // that is being taken apart.
      ChartGate().engines.erase(this);
    }
    for (StubChartSeries* series : m_series) {
      if (series) series->Release();
    }
    if (m_annex) m_annex->Release();
    --ChartGate().live;
  }

  void PrepareInterface() override { RecordHostCall("Chart.PrepareInterface", {AsInt(this)}); }
  void* GetSecondInterface() override { return &m_secondInterface; }
  const char16_t* GetValueText() override {
    RecordHostCall("Chart.GetValueText", {AsInt(this)});
    ChartGateState& s = ChartGate();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.hasValueText) return nullptr;
    // Copied into the engine because the shared text may change once the lock is released. The
    // returned pointer holds until the next call on this engine or its destruction.
    m_valueText = s.valueText;
    return m_valueText.c_str();
  }
  void Rename(const char16_t* name) override {
    RecordHostCall("Chart.Rename", {AsInt(this)}, ChartText(name).c_str());
    m_name = name ? name : u"";
  }
  void SetMode(int32_t mode) override {
    RecordHostCall("Chart.SetMode", {AsInt(this), mode});
    m_mode = mode;
  }
  void Render(void* contextWord, int32_t inheritedMode) override {
    RecordHostCall("Chart.Render", {AsInt(this), AsInt(contextWord), inheritedMode});
    // The surface is asked for on each Render and not kept. Without a callback or a surface the
    // call is recorded and nothing is drawn, so the measured sizes stay as they were.
    IPaintSurface* surface = m_callback ? m_callback->GetChartSurface() : nullptr;
    if (surface) Draw(*surface);
  }
  void SetOwnerContext(void* contextWord, int32_t inheritedMode) override {
    RecordHostCall("Chart.SetOwnerContext", {AsInt(this), AsInt(contextWord), inheritedMode});
  }
  const char16_t* GetText(int32_t i) override {
    RecordHostCall("Chart.GetText", {AsInt(this), i});
    // Null means the text was never set. A text set to null is stored as empty and marked as set,
    // so it comes back as an empty string.
    if (i < 0 || i >= kChartTextCount || !m_hasText[i]) return nullptr;
    return m_texts[i].c_str();
  }
  void SetText(int32_t i, const char16_t* text) override {
    RecordHostCall("Chart.SetText", {AsInt(this), i}, ChartText(text).c_str());
    if (i < 0 || i >= kChartTextCount) return;
    m_texts[i] = text ? text : u"";
    m_hasText[i] = true;
  }
  void GetFont(int32_t i, CChartFontEntry** entry) override {
    RecordHostCall("Chart.GetFont", {AsInt(this), i});
    if (i < 0 || i >= kChartFontCount || !entry) return;
    // The caller's pointer decides the direction, so it must be initialised: non-null is a buffer
    // to fill, null is replaced by the address of the engine's own entry, which is valid only as
    // long as the engine.
    if (*entry) {
      **entry = m_fonts[i];
    } else {
      *entry = &m_fonts[i];
    }
  }
  void SetFont(int32_t i, const CChartFontEntry* entry) override {
    RecordHostCall("Chart.SetFont", {AsInt(this), i, entry ? static_cast<intptr_t>(entry->nColour) : -1},
                   entry ? Narrow(entry->oFont.lfFaceName, kFaceNameSize).c_str() : nullptr);
    if (i < 0 || i >= kChartFontCount || !entry) return;
    m_fonts[i] = *entry;
    // The face name comes from outside and may fill the whole array, so the last character is
    // forced to zero to end it.
    m_fonts[i].oFont.lfFaceName[kFaceNameSize - 1] = 0;
  }
  void GetAxisParams(CChartAxisParams** block) override {
    RecordHostCall("Chart.GetAxisParams", {AsInt(this)});
    Lend(block, m_axis);
  }
  void SetAxisParams(const CChartAxisParams* block) override {
    RecordHostCall("Chart.SetAxisParams", {AsInt(this), block ? block->bYGrid : -1});
    // The block is replaced as a whole, not merged; null keeps the present one.
    if (block) m_axis = *block;
  }
  void GetChartParams(CChartParams** block) override {
    RecordHostCall("Chart.GetChartParams", {AsInt(this)});
    Lend(block, m_chart);
  }
  void SetChartParams(const CChartParams* block) override {
    RecordHostCall("Chart.SetChartParams", {AsInt(this), block ? block->nType : -1});
    if (block) m_chart = *block;
  }
  IChartSeries* GetSeries(int32_t i) override {
    RecordHostCall("Chart.GetSeries", {AsInt(this), i});
    if (i < 0 || static_cast<size_t>(i) >= m_series.size() || !m_series[i]) return nullptr;
    // The caller gets its own reference, next to the one the list holds, and must release it.
    m_series[i]->AddRef();
    return m_series[i];
  }
  int32_t GetSeriesCount() override {
    RecordHostCall("Chart.GetSeriesCount", {AsInt(this)});
    return static_cast<int32_t>(m_series.size());
  }
  // Makes sure the slot exists and answers its series with an added reference. Index 3 on an empty
  // list grows it to four slots, fills all four with new series and returns the last one, then
  // held twice: by the list and by the caller. An index that is already filled answers the
  // existing series.
  IChartSeries* CreateSeries(int32_t index, const CChartSeriesRequest* request) override {
    RecordHostCall("Chart.CreateSeries", {AsInt(this), index, request ? request->nSize : -1});
    if (index < 0 || index >= kChartMaxSeries || !request || request->nSize != 20) return nullptr;
    if (!ChartGate().answers.Get("CreateSeries", 1)) return nullptr;
    // Asked to (answer "CreateSeriesUnlisted"), the engine answers a series it does not list.
    if (ChartGate().answers.Get("CreateSeriesUnlisted", 0)) return new StubChartSeries();
    while (m_series.size() <= static_cast<size_t>(index)) m_series.push_back(nullptr);
    // Growing and filling are separate steps, so an allocation that fails here can leave null
    // slots behind. That is why the other methods test each slot for null.
    for (StubChartSeries*& series : m_series) {
      if (!series) series = new StubChartSeries();
    }
    m_series[index]->AddRef();
    return m_series[index];
  }
  int32_t SetSeries(int32_t i, IChartSeries* series) override {
    RecordHostCall("Chart.SetSeries", {AsInt(this), i, AsInt(series)});
    // Only an existing slot or the one just past the end is accepted. With two series, 2 appends
    // and 3 answers 0.
    if (i < 0 || i >= kChartMaxSeries || static_cast<size_t>(i) > m_series.size() || !series) return 0;
    auto* stub = static_cast<StubChartSeries*>(series);  // the gateway's own kind
    if (static_cast<size_t>(i) == m_series.size()) {
      m_series.push_back(stub);  // the reference is taken once the slot is there
      stub->AddRef();
    } else {
      // Taken before the old one is released: if the same series is put back into its slot,
      // releasing first could drop its last reference.
      stub->AddRef();
      if (m_series[i]) m_series[i]->Release();
      m_series[i] = stub;
    }
    return 1;
  }
  int32_t ClearSeries() override {
    RecordHostCall("Chart.ClearSeries", {AsInt(this)});
    for (StubChartSeries* series : m_series) {
      if (series) series->Release();
    }
    m_series.clear();
    return 1;
  }
  int32_t ValidateChartType(int32_t type) override {
    RecordHostCall("Chart.ValidateChartType", {AsInt(this), type});
    // A type from 0 to 39 is answered unchanged. For any other, such as 40 or -1, the engine
    // answers the type it has now, and the stored type is not changed.
    return type >= 0 && type <= 39 ? type : m_chart.nType;
  }
  void GetDisplayOptions(int32_t* words, int32_t count) override {
    RecordHostCall("Chart.GetDisplayOptions", {AsInt(this), count});
    // Bounded by both the caller's count and the engine's own size. When the caller asks for more
    // words than the engine has, the rest of its array is left as it was.
    for (int32_t i = 0; words && i < count && i < kChartDisplayOptionCount; ++i) words[i] = m_options[i];
  }
  void SetDisplayOptions(const int32_t* words, int32_t count) override {
    RecordHostCall("Chart.SetDisplayOptions", {AsInt(this), count, words && count > 0 ? words[0] : -1});
    for (int32_t i = 0; words && i < count && i < kChartDisplayOptionCount; ++i) m_options[i] = words[i];
  }
  IChartAnnex* GetAnnex() override {
    RecordHostCall("Chart.GetAnnex", {AsInt(this)});
    if (m_annex) m_annex->AddRef();
    return m_annex;
  }
  void SetAnnex(IChartAnnex* annex) override {
    RecordHostCall("Chart.SetAnnex", {AsInt(this), AsInt(annex)});
    auto* stub = static_cast<StubChartAnnex*>(annex);
    // The new annex is referenced before the old one is released, so setting the present annex
    // again does not destroy it. Null is allowed and leaves the engine without one.
    if (stub) stub->AddRef();
    if (m_annex) m_annex->Release();
    m_annex = stub;
  }
  void GetTitleRectangle(RECT* rect) override {
    RecordHostCall("Chart.GetTitleRectangle", {AsInt(this)});
    // The size comes from the last drawing, so before the first Render this is an empty rectangle.
    if (rect) *rect = RECT{0, 0, m_width, TitleHeight()};
  }
  void GetLegendRectangle(RECT* rect) override {
    RecordHostCall("Chart.GetLegendRectangle", {AsInt(this)});
    if (rect) *rect = RECT{0, 0, 0, 0};  // the stand-in draws no legend
  }
  void GetRectangleC(RECT* rect) override {
    RecordHostCall("Chart.GetRectangleC", {AsInt(this)});
    if (rect) *rect = m_plot;
  }
  void SetHostCallback(IChartHostCallback* callback) override {
    RecordHostCall("Chart.SetHostCallback", {AsInt(this), AsInt(callback)});
    // No reference is taken: the callback must outlive its use here or be replaced by null first.
    // The same holds for the colour provider.
    m_callback = callback;
  }
  void SetColourProvider(IChartColourProvider* provider) override {
    RecordHostCall("Chart.SetColourProvider", {AsInt(this), AsInt(provider)});
    m_provider = provider;
  }

  void RaiseChange(intptr_t what) {
    if (m_callback) m_callback->OnEngineChange(what);
  }

 private:
  // Handles the caller's block pointer in three ways: null reference, nothing happens; pointer to
  // a block, that block is filled with a copy; null pointer, or the test's answer, the pointer is
  // set to the engine's own block. In the last case whatever the caller writes there changes the
  // engine directly.
  template <typename Block>
  static void Lend(Block** reference, Block& own) {
    if (!reference) return;
    // Asked to (answer "LendBlocks"), the engine points the chart at its own block.
    if (*reference && !ChartGate().answers.Get("LendBlocks", 0)) {
      **reference = own;  // the chart's copy, filled
    } else {
      *reference = &own;
    }
  }

  // An eighth of the surface height when text 0 is set and not empty, otherwise 0. A height of 400
  // gives 50.
  int32_t TitleHeight() const { return m_hasText[0] && !m_texts[0].empty() ? m_height / 8 : 0; }

  // Tries the annex, then the provider, then the fixed table, which repeats: series 7 takes entry
  // 1 of the six. The mask keeps the low 24 bits of a colour from outside.
  uint32_t SeriesColour(size_t n) const {
    if (m_annex && n < m_annex->m_colours.size()) return m_annex->m_colours[n] & 0xFFFFFF;
    if (m_provider) return m_provider->GetAutoColour(static_cast<int32_t>(n)) & 0xFFFFFF;
    return kChartSeriesColours[n % std::size(kChartSeriesColours)];
  }

  // The plot: the manual rectangle, or the surface less the spacing and the title.
  RECT PlotRectangle() const {
    if (m_chart.bManualPositioning) {
      // The manual numbers are stored as left, right, top, bottom, while RECT wants left, top,
      // right, bottom, hence the crossed indices.
      return RECT{m_chart.anPlot[0], m_chart.anPlot[2], m_chart.anPlot[1], m_chart.anPlot[3]};
    }
    // Limiting the spacing to a quarter of the shorter side keeps it from eating up the plot. On a
    // 400 by 200 surface a spacing of 80 becomes 50; with a title of 25 the plot is 50, 75, 350,
    // 150.
    const int32_t spacing = std::clamp(m_chart.nSpacing, 0, std::min(m_width, m_height) / 4);
    return RECT{spacing, TitleHeight() + spacing, m_width - spacing, m_height - spacing};
  }

  void Draw(IPaintSurface& surface) {
    // Has to come first, since the plot rectangle and the title height are worked out from these
    // two members.
    surface.GetSurfaceSize(&m_width, &m_height);
    m_plot = PlotRectangle();
    const int32_t plotWidth = m_plot.right - m_plot.left;
    const int32_t plotHeight = m_plot.bottom - m_plot.top;
    // The plot is already stored, so GetRectangleC reports it even though neither series nor axes
    // are drawn.
    if (plotWidth <= 0 || plotHeight <= 0) return;
    // The scale starts at 0 and only its top follows the data, so negative values end up on the
    // bottom line unless fixed limits lower the scale.
    double low = 0.0, high = 0.0;
    size_t slots = 0;
    for (const StubChartSeries* series : m_series) {
      if (!series) continue;
      slots = std::max(slots, series->m_values.size());
      for (double v : series->m_values) {
        if (std::isfinite(v)) high = std::max(high, v);
      }
    }
    if (m_axis.bYLimitsFixed && std::isfinite(m_axis.dYMin) && std::isfinite(m_axis.dYMax)) {
      low = m_axis.dYMin;
      high = m_axis.dYMax;
    }
    // Covers data without a positive value and fixed limits that are equal or reversed, which
    // would upset the division below. Limits 5 and 5 become 5 and 6.
    if (!(high > low)) high = low + 1.0;
    // The height of a value above the plot's bottom, within the plot.
    auto heightOf = [&](double v) {
      // With a scale of 0 to 120 and a plot 200 high, the value 30 has share 0.25 and height 50.
      // Values beyond the scale are cut at the plot's edges, and non-finite ones lie at the
      // bottom.
      const double share = std::isfinite(v) ? (v - low) / (high - low) : 0.0;
      return static_cast<int32_t>(std::lround(std::clamp(share, 0.0, 1.0) * plotHeight));
    };
    const bool bars = InFamily(m_chart.nType, kChartBarTypes, std::size(kChartBarTypes));
    const size_t seriesCount = m_series.size();
    if (slots > 0 && seriesCount > 0) {
      // Every series shares the slot width set by the longest one. A plot 300 wide gives 4 slots
      // 75 pixels each; for 500 slots the divisor is cut to 300 and each gets one pixel, and the
      // value loop below stops after 300 values.
      const int32_t slotWidth = std::max(1, plotWidth / static_cast<int32_t>(std::min<size_t>(slots, plotWidth)));
      for (size_t s = 0; s < seriesCount; ++s) {
        const StubChartSeries* series = m_series[s];
        if (!series) continue;
        const uint32_t colour = SeriesColour(s);
        std::vector<POINT> line;
        for (size_t i = 0; i < series->m_values.size() && i < static_cast<size_t>(plotWidth); ++i) {
          const int32_t x = m_plot.left + static_cast<int32_t>(i) * slotWidth;
          const int32_t h = heightOf(series->m_values[i]);
          if (bars) {
            // The series stand side by side within a slot: three series in 75 pixels get 25 each,
            // the second starting at 25. With more series than pixels, bars are one pixel wide and
            // the surplus series share the last position.
            const int32_t barWidth = std::max(1, slotWidth / static_cast<int32_t>(std::min<size_t>(seriesCount, slotWidth)));
            const int32_t barX = x + static_cast<int32_t>(std::min<size_t>(s, slotWidth - 1)) * barWidth;
            const CBrushSpec brush(colour);
            if (h > 0) surface.FillRect(&brush, 0, barX, m_plot.bottom - h, barWidth, h);
          } else {
            line.push_back(POINT{x + slotWidth / 2, m_plot.bottom - h});
          }
        }
        // A line needs two points, so a series with a single value draws nothing in the line
        // types.
        if (line.size() > 1) {
          const CPenSpec pen(colour, 2);
          surface.Polyline(&pen, line.data(), static_cast<int32_t>(line.size()));
        }
      }
    }
    // The axes: the y axis on the left, the x axis at the bottom.
    const CPenSpec axisPen(m_chart.anColours[kChartColourAxes], 1);
    if (m_axis.bYVisible) {
      const POINT y[2] = {{m_plot.left, m_plot.top}, {m_plot.left, m_plot.bottom}};
      surface.Polyline(&axisPen, y, 2);
    }
    if (m_axis.bXVisible) {
      const POINT x[2] = {{m_plot.left, m_plot.bottom}, {m_plot.right, m_plot.bottom}};
      surface.Polyline(&axisPen, x, 2);
    }
  }

  std::u16string m_name;
  std::u16string m_texts[kChartTextCount];
  bool m_hasText[kChartTextCount] = {};
  CChartFontEntry m_fonts[kChartFontCount];
  CChartAxisParams m_axis;
  CChartParams m_chart;
  // Each non-null slot owns one reference, released when the slot is replaced, the list is cleared
  // or the engine is destroyed.
  std::vector<StubChartSeries*> m_series;
  int32_t m_options[kChartDisplayOptionCount] = {};
  StubChartAnnex* m_annex = nullptr;
  IChartHostCallback* m_callback = nullptr;
  IChartColourProvider* m_provider = nullptr;
  int32_t m_mode = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  RECT m_plot{0, 0, 0, 0};
  std::u16string m_valueText;
  int32_t m_secondInterface = 0;
};

class StubChartGateway final : public IChartGateway {
 public:
  StubChartGateway() { ++ChartGate().live; }
  void Release() override {
    RecordHostCall("Chart.Gateway.Release", {AsInt(this)});
    --ChartGate().live;
    delete this;
  }
  IChartEngine* CreateEngine(const char16_t* name) override {
    RecordHostCall("Chart.CreateEngine", {AsInt(this)}, ChartText(name).c_str());
    if (!ChartGate().answers.Get("CreateEngine", 1)) return nullptr;
    return new StubChartEngine(name);
  }
  void DestroyEngine(IChartEngine* engine) override {
    RecordHostCall("Chart.DestroyEngine", {AsInt(this), AsInt(engine)});
    // The cast to the concrete type makes the engine's own destructor run, which releases its
    // series and annex. Only engines made by this kind of gateway may be passed.
    delete static_cast<StubChartEngine*>(engine);
  }
  IChartSeries* CreateSeries(const void* data, uint32_t size, CChartStatus* status, IChartEngine* engine,
                             int32_t codePage) override {
    RecordHostCall("Chart.Gateway.CreateSeries", {AsInt(this), static_cast<intptr_t>(size), AsInt(engine), codePage});
    CChartSeriesBytes read;
    if (!ReadChartSeries(static_cast<const uint8_t*>(data), size, read)) {
      if (status) status->nCode = 1;
      return nullptr;
    }
    // Converted before the series is created, so a conversion that throws leaves no series behind
    // with nobody to release it.
    std::u16string text = platform::Utf8ToUtf16(read.text);
    auto* series = new StubChartSeries();
    series->m_values = std::move(read.values);
    series->m_text = std::move(text);
    return series;
  }
  IChartAnnex* CreateEmptyAnnex() override {
    RecordHostCall("Chart.Gateway.CreateEmptyAnnex", {AsInt(this)});
    return new StubChartAnnex();
  }
  IChartAnnex* CreateAnnex(const void* data, uint32_t size, CChartStatus* status, IChartEngine* engine,
                           int32_t codePage) override {
    RecordHostCall("Chart.Gateway.CreateAnnex", {AsInt(this), static_cast<intptr_t>(size), AsInt(engine), codePage});
    std::vector<uint32_t> colours;
    // Unreadable bytes answer null and, if the caller passed a status, code 1. On success the
    // status is not written, so callers should go by the returned pointer.
    if (!ReadChartAnnex(static_cast<const uint8_t*>(data), size, colours)) {
      if (status) status->nCode = 1;
      return nullptr;
    }
    auto* annex = new StubChartAnnex();
    annex->m_colours = std::move(colours);
    return annex;
  }

 private:
  ~StubChartGateway() = default;
};

class StubChartGateService final : public IChartGateService {
 public:
  StubChartGateService() { ++ChartGate().live; }
  void Release() override {
    RecordHostCall("Chart.Service.Release", {AsInt(this)});
    --ChartGate().live;
    delete this;
  }
  IChartGateway* CreateForContext(void* contextWord, CXError* error, int32_t one) override {
    RecordHostCall("Chart.CreateForContext", {AsInt(contextWord), AsInt(error), one});
    if (!ChartGate().answers.Get("CreateGateway", 1)) return nullptr;
    return new StubChartGateway();
  }
  IChartGateway* CreateForHost(IHostMainObject* host) override {
    RecordHostCall("Chart.CreateForHost", {AsInt(host)});
    if (!ChartGate().answers.Get("CreateGateway", 1)) return nullptr;
    return new StubChartGateway();
  }

 private:
  ~StubChartGateService() = default;
};

}  // namespace

void* NewChartGateService() {
  if (!ChartGate().available.load()) return nullptr;
  // The cast picks the address of the interface before the type is lost in void*, so the receiver
  // can cast back to IChartGateService.
  return static_cast<IChartGateService*>(new StubChartGateService());
}

}  // namespace qz::standin

using namespace qz::standin;

// Restores the settings only. Existing engines and the live count stay, so objects a test has not
// released still show afterwards.
QZ_EXPORT void HostChart_Reset() {
  ChartGateState& s = ChartGate();
  s.available = true;
  s.answers.Clear();
  std::lock_guard<std::mutex> guard(s.lock);
  s.hasValueText = false;
  s.valueText.clear();
}

// Affects only later requests for the service; services and gateways already handed out keep
// working.
QZ_EXPORT void HostChart_SetAvailable(int on) { ChartGate().available = on != 0; }

QZ_EXPORT void HostChart_SetAnswer(const char* operation, intptr_t answer) { ChartGate().answers.Set(operation, answer); }

QZ_EXPORT void HostChart_SetValueText(const char* utf8) {
  ChartGateState& s = ChartGate();
  std::lock_guard<std::mutex> guard(s.lock);
  // Null makes engines answer null, while an empty string makes them answer an empty text.
  s.hasValueText = utf8 != nullptr;
  s.valueText = utf8 ? qz::platform::Utf8ToUtf16(utf8) : std::u16string();
}

QZ_EXPORT void HostChart_RaiseChange(intptr_t what) {
  std::vector<StubChartEngine*> engines;
  {
    ChartGateState& s = ChartGate();
    std::lock_guard<std::mutex> guard(s.lock);
    // The engines are called from a copy, after the lock is released. A callback that asks for the
    // value text or creates an engine takes the same lock, which is not recursive, and would
    // otherwise hang.
    engines.assign(s.engines.begin(), s.engines.end());
  }
  for (StubChartEngine* engine : engines) engine->RaiseChange(what);
}

// Counts services, gateways, engines, series and annexes together. One service, one gateway and
// one engine give 4, because an engine brings its own annex.
QZ_EXPORT size_t HostChart_GetLiveObjects() { return ChartGate().live.load(); }
