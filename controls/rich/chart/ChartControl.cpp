/*
 * Keeps a chart's state in local blocks, texts, fonts and series, and exchanges it with a drawing
 * engine created through a gateway. EnsureEngine creates or reuses the engine, fills a new one
 * from local state and then pulls everything back, so the local copies reflect what the engine
 * accepted. Field setters pull the engine's block, change one field and push the block; with no
 * engine they work on the local copy. Series read from a stream stay raw bytes until
 * MaterialisePending builds objects from them. LoadState reads what SaveState wrote, and older
 * layouts too. Blocks must be copied home before their engine is destroyed, because m_pAxis and
 * m_pChart may point into its memory.
 */
#include "controls/rich/chart/ChartControl.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/chart/ChartEventHelper.h"
#include "controls/rich/chart/ChartFacade.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
// Fourteen rows of three 16-bit words. GetPropertyTable passes them on as a first cell, a count
// and a stride of 6 bytes, both computed from this array, so a row or column added here is picked
// up there.
constexpr uint16_t kChartPropertyRows[][3] = {
    {12, kNone, 2}, {31, kNone, 0}, {30, kNone, 0}, {25, kNone, 1},  {33, kNone, 1},  {34, kNone, 1}, {35, kNone, 1},
    {36, kNone, 1}, {40, kNone, 1}, {37, kNone, 1}, {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1},
};

// The list's name and the row's place come from QZ_CHART_ITEMS; just text, flags and bit are kept
// here, so a row's index is its place in that list.
constexpr CItemVisibilityRow kChartItemRows[] = {
#define QZ_CHART_ITEM_ROW(name, text, flags, bit) {text, flags, bit},
    QZ_CHART_ITEMS(QZ_CHART_ITEM_ROW)
#undef QZ_CHART_ITEM_ROW
};
// Fails the build when an item is added to the list without the count being raised, or the
// reverse.
static_assert(std::size(kChartItemRows) == kChartItemCount);

// The chart types of each browser-chosen family.
constexpr int32_t kPieTypes[] = {0, 23, 26, 33, 39};
constexpr int32_t kStockTypes[] = {6, 7, 8};

// Takes the array by reference so that its length is deduced; a family can grow without a count to
// maintain beside it.
template <size_t N>
bool In(int32_t type, const int32_t (&family)[N]) {
  return std::find(std::begin(family), std::end(family), type) != std::end(family);
}

// A blob's size as stored; 310011 when the bytes left cannot hold it.
uint32_t ReadBlobSize(CSerialStream& stream) {
  const int32_t size = stream.ReadDwordValue();
  stream.DecodeCheck(0);
  // The sign is tested before the cast, since -1 would otherwise turn into 4294967295. Comparing
  // with the bytes left also bounds what callers allocate: a size claiming more than the stream
  // holds is refused before any resize.
  if (size < 0 || uint32_t(size) > stream.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
  return uint32_t(size);
}

// A fixed block stored as its size and bytes: min(size, capacity) bytes into it, the
// rest skipped; word 0 is the block's own size afterwards.
template <class Block>
uint32_t ReadFixedBlock(CSerialStream& stream, Block& block) {
  // Lets blocks of other sizes load. A shorter stored block replaces just the leading bytes, and
  // the fields behind them keep what the caller put in the block beforehand; a longer one has its
  // surplus skipped so the stream stands at the next item. The stored size is returned because
  // LoadState tells older layouts by it.
  const uint32_t size = ReadBlobSize(stream);
  const uint32_t taken = std::min<uint32_t>(size, sizeof(Block));
  stream.Read(&block, taken);
  if (size > taken) stream.Seek(size - taken, 1);
  block.nSize = sizeof(Block);
  return size;
}

// Each series of the pending section's bytes (checked when they were read): f(data, size).
template <class Each>
void ForEachPendingSeries(const std::vector<uint8_t>& section, int32_t count, Each&& each) {
  // The section is a run of 4-byte sizes, each followed by that many bytes: a size of 3 and three
  // bytes advance the cursor by 7. An empty series is passed on as a null pointer and 0, so it
  // still takes its place in the order.
  const uint8_t* at = section.data();
  size_t left = section.size();
  for (int32_t i = 0; i < count && left >= 4; ++i) {
    uint32_t size = 0;
    // Copied rather than read through a cast pointer, as a size may start at an odd address after
    // a series of odd length.
    std::memcpy(&size, at, 4);
    at += 4;
    left -= 4;
    if (size > left) break;
    each(size ? at : nullptr, size);
    at += size;
    left -= size;
  }
}

}  // namespace

// Maps a chart type to the item of its family: 23 gives the pie item and 7 the stock item.
// Families are tried in this order and the first hit wins; -1 means the type belongs to none of
// them.
int32_t ChartTypeItem(int32_t type) {
  if (In(type, kPieTypes)) return kChartItemPie;
  if (In(type, kChartBarTypes)) return kChartItemBar;
  if (In(type, kChartCurveTypes)) return kChartItemCurve;
  if (In(type, kStockTypes)) return kChartItemStock;
  return -1;
}

const CItemVisibilityRow* CChartItemVisibility::ItemTable() { return kChartItemRows; }

// The element's state passed in is ignored; visibility follows the chart's own state bits.
void CChartItemVisibility::ComputeBits(const CItemState& /*state*/, uint64_t& bits) { bits = m_chart.GetStateBits(); }

// --- Construction ---

CChartControl::CChartControl(CElement* owner) : CImageControl(owner), m_pAxis(&m_axis), m_pChart(&m_chart) {
  // A new chart's items follow its state bits (the visibility's own default is "not
  // used").
  m_visibility.m_nMode = 0;
}

// The order matters: series go first, the blocks are copied home while the engine's memory still
// exists, then the gateway destroys the engine, and the gateway itself is released last because it
// is needed for that.
CChartControl::~CChartControl() {
  ReleaseSeries();
  if (m_pEngine) {
    TakeBackBlocks();
    if (m_pGateway) m_pGateway->DestroyEngine(m_pEngine);
    m_pEngine = nullptr;
  }
  if (m_pGateway) m_pGateway->Release();
}

const uint16_t* CChartControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kChartPropertyRows));
  stride = static_cast<int32_t>(sizeof(kChartPropertyRows[0]));
  return kChartPropertyRows[0];
}

CElementFacade* CChartControl::CreateFacade() {
  auto* facade = new CChartFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Modes other than the browser's get null, so callers must expect no helper. The helper starts
// with the default relief as its saved one.
CControlEventHelperBase* CChartControl::CreateEventHelper(int32_t mode) {
  if (mode != kBrowserHelperMode) return nullptr;
  auto* helper = new CChartEventHelper(*this, false);
  helper->m_nSavedRelief = kChartDefaultRelief;
  return helper;
}

void CChartControl::SetName(const char16_t* name) {
  CImageControl::SetName(name);
  // An engine receives its name when it is created, so a later change has to be passed on. It gets
  // the name as the base class now holds it.
  if (m_pEngine) m_pEngine->Rename(GetName());
}

void CChartControl::PrepareOutput(int32_t argument) {
  CImageControl::PrepareOutput(argument);
  // Must come before the font loop: EnsureEngine may write the engine's fonts into the style
  // record, and m_fonts has to be resolved from the result.
  EnsureEngine();
  for (int32_t i = 0; i < kChartFontCount; ++i) m_fonts[i] = ResolvedFont(i);
}

void CChartControl::Detach(void* record) {
  CImageControl::Detach(record);
  // A full release: series, texts and the gateway go with the engine, so a chart used again
  // afterwards starts by acquiring a gateway anew.
  ReleaseEngine(true);
}

// Null when the style record is absent or of another kind. Callers test for it: reads then give a
// default and writes are dropped.
CFontTableRecord* CChartControl::FontTable() { return dynamic_cast<CFontTableRecord*>(GetStyleRecord()); }

// The palette mode is the style record's extra word (the word the facade's style-word
// operations read and write).
int32_t CChartControl::GetPaletteMode() {
  const CFontTableRecord* table = FontTable();
  return table ? table->GetExtraWord() : 0;
}

IChartColourProvider* CChartControl::ColourSource() {
  // The control serves as colour provider just in the own-colours mode; null in the other modes
  // leaves the engine without one.
  return GetPaletteMode() == kChartPaletteOwnColours ? this : nullptr;
}

bool CChartControl::CompatibilitySwitchOn() {
  IPageEngineLink* link = PageEngineLinkOf(*this);
  return link && link->GetCompatibilitySwitch() != 0;
}

void* CChartControl::ContextWord() {
  CHostObjectHolder* holder = GetContextHolder();
  return holder ? holder->GetObject() : nullptr;
}

int32_t CChartControl::InheritedMode() { return 0; }

// --- The gateway and the engine ---

void CChartControl::EnsureGateway() {
  // Acquired once and held until a full ReleaseEngine or the destructor. It can still be null
  // afterwards, which is why callers test it again.
  if (m_pGateway) return;
  m_pGateway = AcquireChartGateway(IsPageFlag3(), ContextWord());
}

// After a pull, m_pAxis is either the local block or one the engine answered with. In the second
// case the values are copied home and the pointer is turned back, so that it does not outlive the
// engine's memory.
void CChartControl::TakeBackAxis() {
  if (m_pAxis == &m_axis) return;
  std::memcpy(static_cast<void*>(&m_axis), m_pAxis, sizeof(m_axis));
  m_pAxis = &m_axis;
}

void CChartControl::TakeBackChart() {
  if (m_pChart == &m_chart) return;
  std::memcpy(static_cast<void*>(&m_chart), m_pChart, sizeof(m_chart));
  m_pChart = &m_chart;
}

void CChartControl::TakeBackBlocks() {
  TakeBackAxis();
  TakeBackChart();
}

// Gives up one reference for each listed series and for the annex. Null entries are possible, as a
// series that could not be built keeps its place. Bytes still pending are left alone.
void CChartControl::ReleaseSeries() {
  for (IChartSeries* series : m_series) {
    if (series) series->Release();
  }
  m_series.clear();
  if (m_pAnnex) m_pAnnex->Release();
  m_pAnnex = nullptr;
}

// Without the texts, only the engine goes: blocks, texts, series and gateway stay to fill the next
// one. With them, the chart also drops its series, annex, texts and gateway.
void CChartControl::ReleaseEngine(bool withTexts) {
  if (withTexts) ReleaseSeries();
  if (m_pEngine) {
    // Before DestroyEngine, since the pointers may refer to the engine's own blocks.
    TakeBackBlocks();
    if (m_pGateway) m_pGateway->DestroyEngine(m_pEngine);
    m_pEngine = nullptr;
  }
  if (withTexts) {
    for (COwnedString& text : m_texts) text.Set(nullptr);
    m_pAxis = &m_axis;
    m_pChart = &m_chart;
    if (m_pGateway) m_pGateway->Release();
    m_pGateway = nullptr;
  }
}

// An engine survives this call only when KeepEngine marked it; otherwise it is destroyed and
// created afresh. If no gateway or engine can be had, the method returns without throwing and
// m_pEngine stays null, so callers must check it.
void CChartControl::EnsureEngine() {
  if (!(m_nKeep && m_pEngine)) ReleaseEngine(false);
  EnsureGateway();
  if (!m_pGateway) return;
  if (!m_pEngine) {
    m_pEngine = m_pGateway->CreateEngine(GetName());
    if (m_pEngine) {
      // A chart loaded from a saved state pushes everything into the new engine. One that was not
      // loaded pushes its title alone and takes the engine's own values for the rest through the
      // PullAll below.
      if (m_bRestored) {
        (void)PushAll();
      } else {
        PushText(kChartTextTitle);
      }
    }
  }
  (void)PullAll();
  // A mask text is kept only while its display option is on. PullAll may just have brought one in
  // from the engine, so the check has to follow it.
  if (m_anDisplayOptions[kChartShowPercentages] == 0) m_texts[kChartTextPercentageMask].Set(nullptr);
  if (m_anDisplayOptions[kChartShowValues] == 0) m_texts[kChartTextValueMask].Set(nullptr);
  // SaveState writes these two members over the block's type and depth, so they must follow what
  // the engine made of the pushed values.
  if (m_bRestored) {
    m_nChartType = m_pChart->nType;
    m_nDepth = m_pChart->nDepth;
  }
  if (m_pEngine) {
    // Set again for a kept engine too, because KeepEngine takes its colour provider away.
    m_pEngine->SetHostCallback(this);
    m_pEngine->SetColourProvider(ColourSource());
  }
  // One KeepEngine covers one call: the next EnsureEngine without a new mark rebuilds the engine.
  m_nKeep = 0;
}

// Marks the engine for reuse by the next EnsureEngine or DrawChart. The blocks are copied home so
// that m_axis and m_chart hold the current values meanwhile.
void CChartControl::KeepEngine() {
  if (m_pEngine) {
    m_pEngine->SetColourProvider(nullptr);
    m_pEngine->SetMode(1);
  }
  m_nKeep = 1;
  TakeBackBlocks();
}

// --- Pulls and pushes ---

bool CChartControl::PullText(int32_t i) {
  // False means that the stored text was left as it is: there is no engine, or it has no text for
  // this index.
  if (!m_pEngine) return false;
  const char16_t* text = m_pEngine->GetText(i);
  if (!text) return false;
  m_texts[size_t(i)].Set(text);
  return true;
}

void CChartControl::PushText(int32_t i) {
  if (!m_pEngine) return;
  const char16_t* text = m_texts[size_t(i)].Get();
  // The engine is given an empty text in place of null, so a text cleared here is cleared there
  // too.
  m_pEngine->SetText(i, text ? text : u"");
}

CChartFontEntry CChartControl::ResolvedFont(int32_t i) {
  // Without a font table the entry keeps its default values, and PushFont then hands those to the
  // engine.
  CChartFontEntry entry;
  if (CFontTableRecord* table = FontTable()) (void)table->GetResolvedFont(i, entry.oFont, entry.nColour);
  return entry;
}

void CChartControl::PullFont(int32_t i) {
  if (!m_pEngine) return;
  // The engine gets a pointer to a pointer: it may fill the local copy, redirect the pointer to an
  // entry of its own, or set it to null, in which case the style record is not touched.
  CChartFontEntry mine = m_fonts[size_t(i)];
  CChartFontEntry* reference = &mine;
  m_pEngine->GetFont(i, &reference);
  if (!reference) return;
  if (CFontTableRecord* table = FontTable()) {
    table->Entry(i).font.SetLogFont(reference->oFont, nullptr, nullptr);
    table->Entry(i).font.SetColour(reference->nColour);
  }
}

void CChartControl::PushFont(int32_t i) {
  if (!m_pEngine) return;
  const CChartFontEntry entry = ResolvedFont(i);
  m_pEngine->SetFont(i, &entry);
}

void CChartControl::PullAxis() {
  if (!m_pEngine) return;
  // Copying home first makes m_axis a current buffer for the engine to fill; if the engine fills
  // nothing, the last known values remain.
  TakeBackAxis();
  CChartAxisParams* reference = &m_axis;
  m_pEngine->GetAxisParams(&reference);
  // The engine may have redirected the pointer to its own block, and later field writes through
  // m_pAxis then go there. A null answer falls back to the local block, so m_pAxis can be
  // dereferenced without a test.
  m_pAxis = reference ? reference : &m_axis;
}

void CChartControl::PushAxis() {
  if (m_pEngine) m_pEngine->SetAxisParams(m_pAxis);
}

void CChartControl::PullChart() {
  if (!m_pEngine) return;
  // Same exchange as for the axis: the old block is copied home before the engine may answer with
  // another.
  TakeBackChart();
  CChartParams* reference = &m_chart;
  m_pEngine->GetChartParams(&reference);
  m_pChart = reference ? reference : &m_chart;
}

// What the engine draws changed: the pictures drawn before are let go, so that the next
// one shows the change.
void CChartControl::PushChart() {
  if (!m_pEngine) return;
  m_pEngine->SetChartParams(m_pChart);
  ReleaseCachedDrawings();
}

int32_t CChartControl::PullSeries() {
  if (!m_pEngine) return 0;
  // The engine's list replaces the local one, whose references go first. Without an engine the
  // method has already returned 0 and the local series stay.
  ReleaseSeries();
  const int32_t count = m_pEngine->GetSeriesCount();
  // Room first: a reference the engine hands over is never held outside the list.
  m_series.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) m_series.push_back(m_pEngine->GetSeries(i));
  m_pAnnex = m_pEngine->GetAnnex();
  return 1;
}

int32_t CChartControl::PushSeries() {
  if (!m_pEngine) return 0;
  // Series still held as bytes must become objects first, or they would be missing from the
  // engine's new list.
  MaterialisePending();
  // Tested again because building the series calls out to the gateway and the engine.
  if (!m_pEngine) return 0;
  // The answer is 1 only if clearing and each series set succeeded. A failure does not stop the
  // loop, so the remaining series still reach the engine under their own index.
  int32_t answer = m_pEngine->ClearSeries() == 1 ? 1 : 0;
  for (size_t i = 0; i < m_series.size(); ++i) {
    if (m_series[i] && m_pEngine->SetSeries(int32_t(i), m_series[i]) != 1) answer = 0;
  }
  if (m_pAnnex) {
    m_pEngine->SetAnnex(m_pAnnex);
  } else {
    // With no annex of its own the chart adopts the engine's, so that a later save has one to
    // write.
    m_pAnnex = m_pEngine->GetAnnex();
  }
  ReleaseCachedDrawings();
  return answer;
}

void CChartControl::PullDisplayOptions() {
  if (m_pEngine) m_pEngine->GetDisplayOptions(m_anDisplayOptions, kChartDisplayOptionCount);
}

void CChartControl::PushDisplayOptions() {
  if (m_pEngine) m_pEngine->SetDisplayOptions(m_anDisplayOptions, kChartDisplayOptionCount);
}

// The result tells whether the series were pulled: 0 without an engine, otherwise 1.
int32_t CChartControl::PullAll() {
  if (!m_pEngine) return 0;
  for (int32_t i = 0; i < kChartTextCount; ++i) (void)PullText(i);
  for (int32_t i = 0; i < kChartFontCount; ++i) PullFont(i);
  PullAxis();
  PullChart();
  const int32_t series = PullSeries();
  PullDisplayOptions();
  return series;
}

// The result is that of PushSeries; the other pushes report nothing.
int32_t CChartControl::PushAll() {
  if (!m_pEngine) return 0;
  for (int32_t i = 0; i < kChartTextCount; ++i) PushText(i);
  for (int32_t i = 0; i < kChartFontCount; ++i) PushFont(i);
  PushAxis();
  PushChart();
  const int32_t series = PushSeries();
  PushDisplayOptions();
  return series;
}

void CChartControl::MaterialisePending() {
  EnsureGateway();
  // Without a gateway the bytes stay pending, and WriteSeriesSection still saves them unchanged.
  if (!m_pGateway) return;
  if (m_pEngine) m_pEngine->SetOwnerContext(ContextWord(), InheritedMode());
  CPendingSeries pending;
  // The pending list is emptied before anything is created, so a nested call finds nothing left
  // and cannot build the same series twice.
  std::swap(pending, m_pending);
  // Room is made before the references are created, so that push_back cannot fail on memory and
  // lose one.
  m_series.reserve(m_series.size() + size_t(pending.count));
  ForEachPendingSeries(pending.bytes, pending.count, [&](const uint8_t* data, uint32_t size) {
    CChartStatus status;
    m_series.push_back(m_pGateway->CreateSeries(data, size, &status, m_pEngine, int32_t(m_nTextCodePage)));
  });
  if (!m_pendingAnnex.bytes.empty()) {
    CChartStatus status;
    IChartAnnex* annex = m_pGateway->CreateAnnex(m_pendingAnnex.bytes.data(), uint32_t(m_pendingAnnex.bytes.size()),
                                                 &status, m_pEngine, int32_t(m_nTextCodePage));
    if (annex) {
      // The old annex is released only once the new one exists; if creation fails it stays. The
      // pending bytes are cleared in both cases.
      if (m_pAnnex) m_pAnnex->Release();
      m_pAnnex = annex;
    }
    m_pendingAnnex.bytes.clear();
  }
}

// --- Chart operations ---

void CChartControl::SetChartType(int32_t type) {
  if (m_pEngine) {
    PullChart();
    // The engine may replace the requested type, and what it answers is what gets stored in the
    // block and in m_nChartType. Without an engine the type is taken as given.
    type = m_pEngine->ValidateChartType(type);
  }
  m_pChart->nType = type;
  m_nChartType = type;
  PushChart();
}

void CChartControl::SetDepth(int32_t depth) {
  PullChart();
  // Written to the block for the engine and to m_nDepth for SaveState; setting just one would let
  // a save and the drawing differ.
  m_pChart->nDepth = depth;
  m_nDepth = depth;
  PushChart();
}

// n counts from 1, so n = 1 reads m_series[0]. A series the engine does not list yet is created on
// demand, except when page flag 3 is set. Failure gives null and, if an error object was passed,
// the index, the chart's name and the series count.
IChartSeries* CChartControl::GetSeriesItem(int32_t n, CXError* error) {
  auto refuse = [&]() -> IChartSeries* {
    if (error) error->SetError(errors::kErrIndexOutOfRange, n, GetName(), int32_t(m_series.size()));
    return nullptr;
  };
  if (!m_pEngine || n <= 0) return refuse();
  (void)PullSeries();
  if (size_t(n) > m_series.size() || !m_series[size_t(n) - 1]) {
    if (IsPageFlag3()) return refuse();
    const CChartSeriesRequest request;
    IChartSeries* made = m_pEngine->CreateSeries(n - 1, &request);
    if (!made) return refuse();
    // The reference from CreateSeries is not needed: the PullSeries that follows takes the list's
    // own reference.
    made->Release();
    (void)PullSeries();
    // The engine may have answered a series it does not list: the count is checked again.
    if (size_t(n) > m_series.size() || !m_series[size_t(n) - 1]) return refuse();
  }
  IChartSeries* series = m_series[size_t(n) - 1];
  // The list keeps its reference and the caller gets a separate one, which it has to release.
  series->AddRef();
  return series;
}

namespace {

// Bytes a host object wrote for the module: they go back to it also when the stream
// cannot grow.
template <class T>
struct CHostBytes {
  // Used in the destructor only when pData is set, so a null object with null data is fine.
  T* pObject;
  void* pData;
  ~CHostBytes() {
    if (pData) pObject->FreeData(pData);
  }
};

}  // namespace

// Live series come first, then the pending ones. The pending bytes already have the stored form,
// size before data, so they are appended as they stand: 2 live and 3 pending series give a count
// of 5. A null series is written as size 0, which keeps the positions of those after it.
void CChartControl::WriteSeriesSection(CSerialStream& stream) {
  stream.WriteDword(int32_t(m_series.size() + size_t(m_pending.count)));
  for (IChartSeries* series : m_series) {
    void* data = nullptr;
    const uint32_t size = series ? series->WriteData(&data) : 0;
    // Declared before the writes, so the data is given back at the end of each round or when a
    // write throws.
    const CHostBytes<IChartSeries> held{series, data};
    stream.WriteDword(int32_t(data ? size : 0));
    if (data && size) stream.Write(data, size);
  }
  if (!m_pending.bytes.empty()) stream.Write(m_pending.bytes.data(), uint32_t(m_pending.bytes.size()));
}

void CChartControl::WriteAnnexSection(CSerialStream& stream) {
  // A live annex takes precedence over pending bytes. With neither, a size of 0 is written, so the
  // reader finds a size word in every case.
  if (m_pAnnex) {
    void* data = nullptr;
    const uint32_t size = m_pAnnex->WriteData(&data);
    const CHostBytes<IChartAnnex> held{m_pAnnex, data};
    stream.WriteDword(int32_t(data ? size : 0));
    if (data && size) stream.Write(data, size);
  } else if (!m_pendingAnnex.bytes.empty()) {
    stream.WriteDword(int32_t(m_pendingAnnex.bytes.size()));
    stream.Write(m_pendingAnnex.bytes.data(), uint32_t(m_pendingAnnex.bytes.size()));
  } else {
    stream.WriteDword(0);
  }
}

void CChartControl::ReadBlob(CSerialStream& stream, CBlob& out) {
  const uint32_t size = ReadBlobSize(stream);
  // ReadBlobSize has already refused a size beyond the bytes left, so this allocation cannot
  // exceed what the stream holds.
  out.bytes.resize(size);
  if (size) stream.Read(out.bytes.data(), size);
}

void CChartControl::ReadSeriesSection(CSerialStream& stream, CPendingSeries& out) {
  // A series takes at least its 4-byte size, which is the 4 given here to bound the count.
  const int32_t count = ReadBoundedCount(stream, 4);
  // Every size is checked first, then the section is taken in one piece.
  const uint32_t start = stream.GetPosition();
  // First pass: hop over the series and let ReadBlobSize throw on a bad size before anything is
  // copied. Two series of 10 and 0 bytes make a section of 4 + 10 + 4 = 18 bytes, kept with its
  // size words as ForEachPendingSeries expects.
  for (int32_t i = 0; i < count; ++i) stream.Seek(ReadBlobSize(stream), kSeekFromPosition);
  const uint32_t end = stream.GetPosition();
  stream.Seek(start, kSeekFromStart);
  out.bytes.resize(end - start);
  if (end > start) stream.Read(out.bytes.data(), end - start);
  out.count = count;
}

CByteBuffer* CChartControl::ExportData() {
  (void)PullSeries();
  // A chart that has no annex, live or pending, gets an empty one, so that the gateway's own form
  // of an empty annex is exported where it can be had.
  if (m_pendingAnnex.bytes.empty() && !m_pAnnex) {
    EnsureGateway();
    if (m_pGateway) m_pAnnex = m_pGateway->CreateEmptyAnnex();
  }
  // Asks for 1024 bytes per series plus the pending bytes, at most 1 MiB: three live series with
  // nothing pending ask for 3072.
  CSerialStream stream(0, uint32_t(std::min<size_t>((m_series.size() + size_t(m_pending.count)) * 1024 +
                                                        m_pending.bytes.size(), 1u << 20)));
  WriteSeriesSection(stream);
  WriteAnnexSection(stream);
  auto* buffer = new CByteBuffer();
  buffer->Assign(stream.GetData(), int32_t(stream.GetLength()));
  return buffer;
}

// Takes the layout ExportData produces: the series section, then the annex.
void CChartControl::ImportData(const void* bytes, uint32_t size) {
  // Read whole before anything is let go: bytes that do not read change nothing.
  CSerialStream stream(0, 0);
  if (size) stream.Write(bytes, size);
  stream.Rewind();
  CPendingSeries series;
  CBlob annex;
  ReadSeriesSection(stream, series);
  ReadBlob(stream, annex);
  ReleaseSeries();
  std::swap(m_pending, series);
  m_pendingAnnex = std::move(annex);
  // With an engine the new series are built and pushed at once; without one they wait as bytes for
  // a later PushSeries or a call that needs their texts.
  if (m_pEngine) (void)PushSeries();
}

// Gives one line per series, each ended by a line break, the last included: texts A and B give A,
// break, B, break. The pointer refers to m_joinedTexts and is valid until the next call rebuilds
// it.
const char16_t* CChartControl::GetSeriesTexts() {
  MaterialisePending();
  m_joinedTexts.clear();
  for (IChartSeries* series : m_series) {
    if (!series) continue;
    const char16_t* text = series->GetText();
    if (text) m_joinedTexts += text;
    m_joinedTexts += u"\r\n";
  }
  return m_joinedTexts.c_str();
}

void CChartControl::SetSeriesTexts(const char16_t* text) {
  MaterialisePending();
  std::u16string_view rest = text ? text : u"";
  for (IChartSeries* series : m_series) {
    // find answers npos when no break is left; min turns that into the rest of the text, so the
    // last line needs no break.
    const size_t end = std::min(rest.find(u"\r\n"), rest.size());
    const std::u16string field(rest.substr(0, end));
    // Skips the line and its two-character break, held to what is left. With two lines for three
    // series, the third series is given an empty text.
    rest.remove_prefix(std::min(end + 2, rest.size()));
    if (series) series->SetText(field.c_str());
  }
}

void CChartControl::DrawChart(IPaintSurface* target, const RECT& /*rectangle*/) {
  if (!m_pEngine) {
    EnsureEngine();
    if (!m_pEngine) return;
  } else if (m_nKeep) {
    // A kept engine is taken into use again without a rebuild. Its callback is set anew and the
    // mark removed, so later draws skip this step.
    m_pEngine->SetHostCallback(this);
    m_nKeep = 0;
  }
  m_pEngine->SetColourProvider(ColourSource());
  // The target is visible through m_pDrawSurface only while Render runs. The former value is put
  // back on the throwing path too, so a nested draw returns to its outer surface.
  IPaintSurface* previous = m_pDrawSurface;
  m_pDrawSurface = target;
  try {
    m_pEngine->Render(ContextWord(), InheritedMode());
  } catch (...) {
    m_pDrawSurface = previous;
    throw;
  }
  m_pDrawSurface = previous;
}

void CChartControl::Draw(CDrawContext& context, bool transparent) {
  CImageControl::Draw(context, transparent);
  if (IPaintSurface* surface = context.GetSurface()) DrawChart(surface, RECT{0, 0, 0, 0});
}

void CChartControl::OnEngineChange(intptr_t what) {
  if (HasHostFlag4()) return;
  // The state is pulled back only if NotifyEngineChange says so, but the chart is marked modified
  // either way. Host flag 4 suppresses both.
  if (NotifyEngineChange(what)) (void)PullAll();
  (void)BrowserServicesOf(*this).MarkPropertyRefModified(*this, -1, -1, -1, -1);
}

uint32_t CChartControl::GetAutoColour(int32_t item) {
  // The qualification reaches the free function; unqualified, the name would find this member.
  return qz::GetAutoColour(item, kChartPaletteOwnColours, BrowserServicesOf(*this).GetPaletteColours());
}

// --- Texts ---

void CChartControl::SetText(int32_t i, const char16_t* text) {
  // Stored first, because PushText sends what m_texts holds.
  m_texts[size_t(i)].Set(text);
  PushText(i);
}

// Answers the engine's text when it has one and otherwise the stored text; the result is not null.
// The pointer belongs to m_texts and holds until that text is set again.
const char16_t* CChartControl::ReadText(int32_t i) {
  (void)PullText(i);
  const char16_t* text = m_texts[size_t(i)].Get();
  return text ? text : u"";
}

void CChartControl::SetMaskText(int32_t i, const char16_t* value) {
  SetText(i, value);
  // A mask and its display option go together: a non-empty mask switches the option on, an empty
  // or null one switches it off. Any index other than the value mask is treated as the percentage
  // mask.
  const int32_t word = i == kChartTextValueMask ? kChartShowValues : kChartShowPercentages;
  m_anDisplayOptions[word] = value && value[0] ? 1 : 0;
  PushDisplayOptions();
}

const char16_t* CChartControl::ReadMaskText(int32_t i) {
  const char16_t* text = ReadText(i);
  const int32_t word = i == kChartTextValueMask ? kChartShowValues : kChartShowPercentages;
  // Reading also brings the option into line with the text the engine answered and pushes it, so
  // this getter changes state.
  m_anDisplayOptions[word] = text[0] ? 1 : 0;
  PushDisplayOptions();
  return text;
}

int32_t CChartControl::GetCrosshairWord(int32_t i) {
  CFontTableRecord* table = FontTable();
  return table ? table->GetWords()[i] : 0;
}

void CChartControl::SetCrosshairWord(int32_t i, int32_t value) {
  if (CFontTableRecord* table = FontTable()) table->SetWord(i, value);
}

// --- Single fields ---

void CChartControl::SetParam(int32_t CChartParams::*field, int32_t value) {
  PullChart();
  m_pChart->*field = value;
  PushChart();
}

int32_t CChartControl::GetParam(int32_t CChartParams::*field) {
  PullChart();
  return m_pChart->*field;
}

void CChartControl::SetAxisParam(int32_t CChartAxisParams::*field, int32_t value) {
  PullAxis();
  m_pAxis->*field = value;
  PushAxis();
}

int32_t CChartControl::GetAxisParam(int32_t CChartAxisParams::*field) {
  PullAxis();
  return m_pAxis->*field;
}

void CChartControl::SetParamWord(size_t offset, int32_t value) {
  if (offset + 4 > sizeof(CChartParams)) return;
  PullChart();
  // Copied as bytes, since the offset is a plain byte count and need not be aligned for an
  // integer.
  std::memcpy(reinterpret_cast<uint8_t*>(m_pChart) + offset, &value, 4);
  PushChart();
}

int32_t CChartControl::GetParamWord(size_t offset) {
  if (offset + 4 > sizeof(CChartParams)) return 0;
  PullChart();
  int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(m_pChart) + offset, 4);
  return value;
}

void CChartControl::SetAngle(double angle) {
  PullChart();
  m_pChart->dAngle = angle;
  PushChart();
}

double CChartControl::GetAngle() {
  PullChart();
  return m_pChart->dAngle;
}

namespace {
// A step: its automatic flag and its value. A limit: its fixed flag and its value.
struct CLimitField {
  int32_t CChartAxisParams::*flag;
  double CChartAxisParams::*value;
  bool step;
};
// The index into this table is the caller's number: 0 and 1 are the steps, 2 and 3 the X limits, 4
// and 5 the Y limits. The two Y limits share one flag, so making either automatic or fixed does
// the same to the other.
constexpr CLimitField kLimitFields[] = {
    {&CChartAxisParams::bXStepAuto, &CChartAxisParams::dXStep, true},
    {&CChartAxisParams::bYStepAuto, &CChartAxisParams::dYStep, true},
    {&CChartAxisParams::bXMinFixed, &CChartAxisParams::dXMin, false},
    {&CChartAxisParams::bXMaxFixed, &CChartAxisParams::dXMax, false},
    {&CChartAxisParams::bYLimitsFixed, &CChartAxisParams::dYMin, false},
    {&CChartAxisParams::bYLimitsFixed, &CChartAxisParams::dYMax, false},
};
}  // namespace

void CChartControl::SetLimit(int32_t which, double value) {
  if (which < 0 || which >= int32_t(std::size(kLimitFields))) return;
  const CLimitField& field = kLimitFields[which];
  PullAxis();
  // kChartAutomatic is a marker value, not a limit. It is turned into the flag, and 0.0 is stored
  // as the value in its place.
  const bool automatic = value == kChartAutomatic;
  // A step's flag says automatic; a limit's says fixed.
  m_pAxis->*field.flag = (automatic == field.step) ? 1 : 0;
  m_pAxis->*field.value = automatic ? 0.0 : value;
  PushAxis();
}

double CChartControl::GetLimit(int32_t which) {
  if (which < 0 || which >= int32_t(std::size(kLimitFields))) return 0.0;
  const CLimitField& field = kLimitFields[which];
  PullAxis();
  // Undoes the mapping of SetLimit. A step with flag 1 gives true == true, automatic; a limit with
  // flag 1 gives true == false, so its value is returned.
  const bool automatic = (m_pAxis->*field.flag != 0) == field.step;
  return automatic ? kChartAutomatic : m_pAxis->*field.value;
}

int32_t CChartControl::GetPlacedSide(bool title, int32_t side) {
  if (side < 0 || side > 3) return 0;
  PullChart();
  // With manual positioning the sides come from the stored block; otherwise they are asked of the
  // engine, and without an engine the answer is 0.
  if (m_pChart->bManualPositioning) return title ? m_pChart->anTitle[side] : m_pChart->anLegend[side];
  if (!m_pEngine) return 0;
  RECT rect{0, 0, 0, 0};
  EngineRectangle(title ? 0 : 1, &rect);
  // Sides are numbered top, left, bottom, right, which differs from the member order of RECT, so
  // the rectangle cannot be indexed directly.
  const int32_t sides[4] = {rect.top, rect.left, rect.bottom, rect.right};
  return sides[side];
}

void CChartControl::EngineRectangle(int32_t which, RECT* rect) {
  // Without an engine the rectangle is left as the caller set it, so callers should initialise it.
  if (!m_pEngine || !rect) return;
  switch (which) {
    case 0: m_pEngine->GetTitleRectangle(rect); break;
    case 1: m_pEngine->GetLegendRectangle(rect); break;
    default: m_pEngine->GetRectangleC(rect); break;
  }
}

void CChartControl::SetDisplayOption(int32_t i, int32_t value) {
  if (i < 0 || i >= kChartDisplayOptionCount) return;
  m_anDisplayOptions[i] = value;
  PushDisplayOptions();
}

int32_t CChartControl::GetDisplayOption(int32_t i) {
  if (i < 0 || i >= kChartDisplayOptionCount) return 0;
  // Pulled first, so the answer is the engine's current option where there is an engine.
  PullDisplayOptions();
  return m_anDisplayOptions[i];
}

void CChartControl::SetColour(int32_t i, uint32_t colour) {
  // The bound comes from the array's declared size, which is the same for the local block and for
  // one the engine answered with.
  if (i < 0 || i >= int32_t(std::size(m_chart.anColours))) return;
  PullChart();
  m_pChart->anColours[i] = colour;
  PushChart();
}

uint32_t CChartControl::GetColour(int32_t i) {
  if (i < 0 || i >= int32_t(std::size(m_chart.anColours))) return 0;
  PullChart();
  return m_pChart->anColours[i];
}

// --- Properties ---

void CChartControl::GetProperty1(CValue& result) {
  // The base class answers until an engine exists. An engine without a value text leaves the
  // result untouched.
  if (!m_pEngine) {
    CImageControl::GetProperty1(result);
    return;
  }
  if (const char16_t* text = m_pEngine->GetValueText()) {
    RequireRefOk(result.SetText110(text));
    ConvertTextValueToAnsi(*this, result);
  }
}

// Property 3 is another way to the title: both directions go through property 17.
void CChartControl::SetProperty3(const CValue& value) { SetProperty17(value); }
void CChartControl::GetProperty3(CValue& result) { GetProperty17(result); }

void CChartControl::GetProperty14(CValue& result) {
  (void)PullSeries();
  result.SetInt(int32_t(m_series.size()));
}

void CChartControl::GetProperty15(CValue& result) {
  (void)PullSeries();
  result.SetBoolean(m_series.empty() ? 1 : 0);
}

void CChartControl::SetProperty17(const CValue& value) {
  CRefString text;
  // A value that cannot be turned into text clears the title instead of failing.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) RequireRefOk(text.SetText(u""));
  SetText(kChartTextTitle, text.GetText() ? text.GetText() : u"");
}

void CChartControl::GetProperty17(CValue& result) { RequireRefOk(result.SetText110(ReadText(kChartTextTitle))); }

void CChartControl::SetProperty52(const CValue& value) {
  const int32_t n = std::clamp(ValueToIntegerOrDefault(this, true, value, 100, 100), 0, 100);
  PullChart();
  // A percentage becomes a byte, rounded to the nearest: 50 gives 127.5 + 0.5, so 128 is stored.
  // GetProperty52 reads 128 as 50.2 and answers 50. One percent spans more than two byte values,
  // so each percentage from 0 to 100 comes back as it was set.
  m_pChart->byOpacity = uint8_t(std::floor(n * 255.0 / 100.0 + 0.5));
  PushChart();
}

void CChartControl::GetProperty52(CValue& result) {
  PullChart();
  result.SetInt(int32_t(std::floor(m_pChart->byOpacity * 100.0 / 255.0 + 0.5)));
}

void CChartControl::SetProperty109(const CValue& value) {
  // Tenths of a second to milliseconds, held within the integer's range.
  const int64_t duration = int64_t(ValueToIntegerOrDefault(this, true, value, 30, 30)) * 10;
  m_nAnimationDuration = int32_t(std::clamp<int64_t>(duration, INT32_MIN, INT32_MAX));
}
// Back to tenths of a second: 300 milliseconds answer 30. The division drops a remainder, so a
// loaded duration of 305 also answers 30.
void CChartControl::GetProperty109(CValue& result) { result.SetInt(m_nAnimationDuration / 10); }

// Properties 110, 111 and 112 are words 1, 2 and 0 of the style record, not fields of the chart
// block. Without a font table setting them does nothing and reading gives 0.
void CChartControl::SetProperty110(const CValue& value) {
  SetCrosshairWord(1, ValueToIntegerOrDefault(this, true, value, 0, 0));
}
void CChartControl::GetProperty110(CValue& result) { result.SetInt(GetCrosshairWord(1)); }
void CChartControl::SetProperty111(const CValue& value) {
  SetCrosshairWord(2, ValueToIntegerOrDefault(this, true, value, 255, 255));
}
void CChartControl::GetProperty111(CValue& result) { result.SetInt(GetCrosshairWord(2)); }
void CChartControl::SetProperty112(const CValue& value) {
  SetCrosshairWord(0, ValueToIntegerOrDefault(this, true, value, 1, 1));
}
void CChartControl::GetProperty112(CValue& result) { result.SetInt(GetCrosshairWord(0)); }

// --- Saved state ---

void CChartControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CImageControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeChart)) return;
  CRichBlockWriter block(stream, kChartVersion);
  // A chart with neither an engine nor a loaded state writes 0 here and skips the data part;
  // visibility, flags and duration are written regardless. The order of the writes is the order
  // LoadState reads.
  const bool data = m_pEngine || m_bRestored;
  stream.WriteDword(data ? 1 : 0);
  if (data) {
    (void)PullAll();
    stream.WriteDword(kChartTextCount);
    for (const COwnedString& text : m_texts) stream.WriteTaggedUtf8(text.Get() ? text.Get() : u"", true);
    stream.WriteDword(int32_t(sizeof(CChartAxisParams)));
    stream.Write(m_pAxis, sizeof(CChartAxisParams));
    // The type and depth are replaced in a copy, so that m_nChartType and m_nDepth are saved
    // without disturbing the block the engine may own.
    CChartParams chart;
    std::memcpy(static_cast<void*>(&chart), m_pChart, sizeof(chart));
    chart.nType = m_nChartType;
    chart.nDepth = m_nDepth;
    stream.WriteDword(int32_t(sizeof(CChartParams)));
    stream.Write(&chart, sizeof(chart));
    WriteSeriesSection(stream);
    stream.WriteIntArray(m_anDisplayOptions, kChartDisplayOptionCount);
    WriteAnnexSection(stream);
  }
  m_visibility.Save(stream);
  stream.WriteFields(int32_t((m_nFlagsA & kChartFlagDirect) != 0), int32_t((m_nFlagsA & kChartFlagAnimation) != 0),
                     int32_t((m_nFlagsA & kChartFlagCrosshair) != 0), int32_t(m_nWordB), m_nAnimationDuration);
  block.End();
}

void CChartControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const uint32_t codePage = GetControlCodePage(this);
  CImageControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeChart)) return;
  // Everything is read into locals first: a refused block leaves the chart as it was.
  const int32_t version = stream.ReadBoundedInt(kChartOldestVersion, kChartNewestVersion);
  std::optional<CRichBlockReader> block;
  if (version >= kChartLengthVersion) block.emplace(stream, LengthOnlyBlock{version});
  const bool form = options.Has(1);
  // These two words occur only with option 1 and are read just to move past them.
  if (form) (void)stream.ReadDwordValue(), (void)stream.ReadDwordValue();
  struct CRead {
    bool data = false;
    COwnedString texts[kChartTextCount];
    int32_t textCount = 0;
    CChartAxisParams axis;
    CChartParams chart;
    CPendingSeries series;
    int32_t options[kChartDisplayOptionCount] = {};
    CBlob annex;
    std::optional<int32_t> mode;
  } read;
  read.data = stream.ReadDwordValue() != 0;
  if (read.data) {
    // The count may differ from kChartTextCount: surplus texts are read into a scrap string so the
    // stream stays in step, and missing ones leave the chart's texts as they are.
    const int32_t texts = ReadBoundedCount(stream, 1);
    COwnedString beyond;  // texts past the chart's own are read and dropped
    for (int32_t i = 0; i < texts; ++i) {
      if (!stream.ReadText(i < kChartTextCount ? read.texts[i] : beyond, 0, codePage)) {
        ThrowModuleError(errors::kErrStreamOverrun);
      }
    }
    read.textCount = std::min(texts, kChartTextCount);
    // The local blocks serve as the starting values, so fields beyond a shorter stored block keep
    // the chart's own values.
    std::memcpy(static_cast<void*>(&read.axis), &m_axis, sizeof(read.axis));
    std::memcpy(static_cast<void*>(&read.chart), &m_chart, sizeof(read.chart));
    (void)ReadFixedBlock(stream, read.axis);
    const uint32_t stored = ReadFixedBlock(stream, read.chart);
    // Smaller stored blocks get fixed values for some fields instead of keeping the chart's. A
    // stored size of 200 clears the first two; one of 112 clears the four below as well. The
    // compatibility switch turns both steps off.
    if (stored <= 208 && !CompatibilitySwitchOn()) {
      read.chart.bPhong = 0;
      read.chart.nBevelPercentage = 0;
      if (stored <= 112) {
        read.chart.bAntiAliasing = 0;
        read.chart.bAutoBorderColour = 0;
        read.chart.nWord196 = 0;
        read.chart.bHorizontalGradient = 0;
      }
    }
    ReadSeriesSection(stream, read.series);
    if (version >= kChartOptionsVersion) {
      const int32_t zero = 0;
      (void)stream.ReadIntArray(read.options, kChartDisplayOptionCount, &zero);
    }
    if (version >= kChartAnnexVersion) ReadBlob(stream, read.annex);
    if (form) {
      // Only streams with option 1 carry this word, and its use depends on the version: before
      // kChartModeWordVersion it is absent and the mode becomes unused, at that version it is the
      // mode, and later it is read and dropped.
      if (version < kChartModeWordVersion) {
        read.mode = CItemVisibility::kModeUnused;
      } else if (version == kChartModeWordVersion) {
        read.mode = stream.ReadDwordValue();
      } else {
        (void)stream.ReadDwordValue();
      }
    }
  }
  // Load writes into m_visibility directly, unlike the rest, which goes to locals. The mode is
  // therefore remembered and put back if this or a later read throws.
  const int32_t previousMode = m_visibility.m_nMode;
  const uint64_t previousBits = GetStateBits();
  uint64_t bits = previousBits;
  if (version >= kChartVisibilityVersion) {
    try {
      m_visibility.Load(stream, options);
    } catch (...) {
      m_visibility.m_nMode = previousMode;
      throw;
    }
    // In this version the low three bits move up to bits 32 to 34, and the low three are then all
    // set: bits 5 become 0x500000007. Other bits stay.
    if (version == kChartVisibilityVersion) bits = (bits & ~uint64_t(0x700000007)) | ((bits & 7) << 32) | 7;
  }
  uint32_t flagsA = m_nFlagsA & ~kChartFlagDirect;
  uint32_t wordB = m_nWordB;
  // The duration in milliseconds for versions that do not store one; it equals the 30 tenths that
  // SetProperty109 uses as its default.
  int32_t duration = 300;
  try {
    if (version >= kChartFlagA0Version && stream.ReadDwordValue()) flagsA |= kChartFlagDirect;
    if (version >= kChartFlagsVersion) {
      int32_t animation = 0, crosshair = 0, b = 0;
      stream.ReadFields(animation, crosshair, b);
      // Rebuilt from the three stored flags; any others that m_nFlagsA held are dropped on this
      // path.
      flagsA = (flagsA & kChartFlagDirect) | (animation ? kChartFlagAnimation : 0) | (crosshair ? kChartFlagCrosshair : 0);
      wordB = uint32_t(b);
    } else {
      // Versions without stored flags get animation, the crosshair and several crosshairs switched
      // on.
      flagsA |= kChartFlagAnimation | kChartFlagCrosshair;
      wordB |= kChartWordSeveralCrosshairs;
    }
    if (version >= kChartDurationVersion) duration = stream.ReadDwordValue();
    if (version < kChartVersion) wordB |= kChartWordZoomX | kChartWordZoomY;
    if (block) block->End();
  } catch (...) {
    m_visibility.m_nMode = previousMode;
    throw;
  }
  // The block read: the chart takes it.
  if (read.data) {
    for (int32_t i = 0; i < read.textCount; ++i) m_texts[i] = std::move(read.texts[i]);
    // Has to precede the two assignments. It turns m_pAxis and m_pChart back to the local blocks;
    // done afterwards, its copy from the engine's blocks would overwrite the values just loaded.
    TakeBackBlocks();
    m_axis = read.axis;
    m_chart = read.chart;
    m_nChartType = m_chart.nType;
    m_nDepth = m_chart.nDepth;
    // The series stay bytes here; MaterialisePending builds them later with the code page stored
    // below.
    std::swap(m_pending, read.series);
    m_pendingAnnex = std::move(read.annex);
    std::copy(std::begin(read.options), std::end(read.options), m_anDisplayOptions);
    if (read.mode) m_visibility.m_nMode = *read.mode;
    // Makes EnsureEngine push the whole state into a new engine, and SaveState write the data part
    // even without one.
    m_bRestored = true;
  }
  m_nTextCodePage = codePage;
  if (bits != previousBits) SetStateBits(bits);
  m_nFlagsA = flagsA;
  m_nWordB = wordB;
  m_nAnimationDuration = duration;
  // For types other than 32 and 37, font entry 4 is not taken from its own setting but made equal
  // to entry 3, note included.
  if (m_nChartType != 32 && m_nChartType != 37) {
    if (CFontTableRecord* table = FontTable()) {
      table->Entry(4).font.CopyFrom(table->Entry(3).font);
      table->Entry(4).note = table->Entry(3).note;
    }
  }
  SetImageKind(kImageKindAuto);
}

QZ_KIND_PROPERTY_TABLE(Chart, QZ_CHART_PROPERTIES)

}  // namespace qz
