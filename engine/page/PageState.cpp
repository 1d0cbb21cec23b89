// The saved page state: the header {2, 0x60009, format number, compressed flag},
// the element blocks with the whole control tree, the style record and the page
// block. Page blocks of every accepted format (7001 to 7200) are read by one table
// of steps; the current format (7158) writes the same steps' fields in order.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/TreeGeneration.h"
#include "engine/page/Page.h"
#include "engine/page/PageStateLoader.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/core/Allocation.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// The two property sets of an element, kept by its alias across a restore.
struct CKeptPropertySets {
  std::string sAlias;
  uint32_t anSetA[5];
  uint32_t anSetB[5];
};

// The property sets the host gave the page's elements (by name, while the description
// was applied): the saved state does not carry them, so a restore into this page
// gives them back to the elements of the same alias.
std::vector<CKeptPropertySets> KeepPropertySets(const CElementList& elements, CElement* page) {
  std::vector<CKeptPropertySets> kept;
  for (CElement* element : elements) {
    CContainerElement* container = element != page ? element->AsContainer() : nullptr;
    const char* alias = container ? container->GetAlias() : nullptr;
    if (!alias || !*alias) continue;
    const uint32_t* a = container->GetLayoutA();
    const uint32_t* b = container->GetLayoutB();
    if (std::all_of(a, a + 5, [](uint32_t w) { return w == 0; }) &&
        std::all_of(b, b + 5, [](uint32_t w) { return w == 0; })) {
      continue;
    }
    CKeptPropertySets entry{alias, {}, {}};
    std::copy(a, a + 5, entry.anSetA);
    std::copy(b, b + 5, entry.anSetB);
    kept.push_back(std::move(entry));
  }
  return kept;
}

constexpr int32_t kStateFormatWord = 2;
constexpr int32_t kStateVersion = 0x60009;
constexpr int32_t kStateVersionHigh = 6;
constexpr int32_t kStateVersionLowFirst = 6;
constexpr int32_t kStateVersionLowLast = 9;
constexpr int32_t kPageFormatWritten = 7158;
constexpr int32_t kPageFormatFirst = 7001;
constexpr int32_t kPageFormatLast = 7200;
// Save option bit 1: everything after the compressed flag is compressed.
constexpr int32_t kSaveCompressed = 1;
constexpr uint32_t kStateBytesPerElement = 2048;
constexpr uint32_t kStateInitialCap = 16u << 20;
constexpr uint32_t kStateGrowth = 65536;
constexpr uint32_t kOldOptions2Base = 0x80;
constexpr char16_t kPageGroupSeparator[] = u"\r\n";

thread_local void* tlsPageLoadContext = nullptr;

// Gives the elements the caller's context while a page state is read.
class CPageLoadContextScope {
 public:
  explicit CPageLoadContextScope(void* context) : m_previous(tlsPageLoadContext) { tlsPageLoadContext = context; }
  ~CPageLoadContextScope() { tlsPageLoadContext = m_previous; }
  CPageLoadContextScope(const CPageLoadContextScope&) = delete;
  CPageLoadContextScope& operator=(const CPageLoadContextScope&) = delete;

 private:
  void* m_previous;
};

// Puts the page's load code page back however the load ends.
class CLoadCodePageScope {
 public:
  CLoadCodePageScope(CPage& page, int32_t codePage) : m_page(page), m_previous(page.GetLoadCodePage()) {
    page.SetLoadCodePage(codePage);
  }
  ~CLoadCodePageScope() { m_page.SetLoadCodePage(m_previous); }
  CLoadCodePageScope(const CLoadCodePageScope&) = delete;
  CLoadCodePageScope& operator=(const CLoadCodePageScope&) = delete;

 private:
  CPage& m_page;
  int32_t m_previous;
};

// The group list of formats below 7022: every entry stripped of CR and LF, the
// entries that are left joined again with CR LF after each.
std::u16string NormaliseOldGroupList(const std::u16string& list) {
  std::u16string out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(kPageGroupSeparator, start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string entry = list.substr(start, end - start);
    std::erase_if(entry, [](char16_t c) { return c == u'\r' || c == u'\n'; });
    if (!entry.empty()) out.append(entry).append(kPageGroupSeparator);
    start = end + 2;
  }
  return out;
}

uint32_t StateInitialSize(size_t elements) {
  const uint64_t size = uint64_t(elements + 1) * kStateBytesPerElement;
  return uint32_t(std::min<uint64_t>(size, kStateInitialCap));
}

}  // namespace

uint32_t ConvertOldPageFlags(int32_t w) {
  const uint32_t word = w < 0 ? 0x7BFFFFFFu : uint32_t(w);
  uint32_t result = kOldOptions2Base;
  if ((word & 0x40u) && (word & 0x80u)) result += 1;
  if (word & 0x24006u) result |= 0x2u;
  if (word & 0x20000000u) result |= 0x10u;
  if (word & 0x4000000u) result |= 0x4u;
  return result;
}

void* CurrentPageLoadContext() { return tlsPageLoadContext; }

// The page block: the reading steps of every format and the writer of the current one.
class CPageBlockFields {
 public:
  struct CReading {
    CSerialStream& stream;
    CPage& page;
    CStateBlockReader& block;
    int32_t format;
    int32_t d;            // the word of step f (0 when absent)
    uint32_t codePage;    // the page's code page for the title, keywords and description
  };
  struct CStep {
    int32_t from;  // first format the step applies to
    int32_t to;    // last format
    bool (*extra)(const CReading&);  // a further condition, or null
    void (*read)(CReading&);
  };

  static void Read(CReading& r);
  static void Write(CSerialStream& stream, CPage& page);

 private:
  // Decoded straight into the page's own text: a text can be as long as the expanded
  // state, so no copy of it is made on the way.
  static void Text(CReading& r, std::u16string& out, int32_t mode = 0, uint32_t codePage = kCodePage1252) {
    if (!r.stream.ReadText(out, mode, codePage)) {
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(r.stream.GetPosition()), int64_t(r.stream.Remaining()));
    }
  }
  static int32_t Word(CReading& r) { return r.stream.ReadDwordValue(); }
  static int32_t Array1(CReading& r) {
    const int32_t zero = 0;
    int32_t value = 0;
    r.stream.ReadIntArray(&value, 1, &zero);
    return value;
  }
  static void Skip(CReading& r, uint32_t n) {
    uint8_t bytes[12];
    r.stream.Read(bytes, n);
  }
  static void Option(CReading& r, int32_t bit) { r.page.SetOption(bit, Word(r) != 0); }

  static void ReadA(CReading& r) {
    Text(r, r.page.m_oSettings.m_sTitle, 0, r.codePage);
    Text(r, r.page.m_oSettings.m_sHostTextA);
  }
  static void ReadB(CReading& r) {
    Skip(r, 12);
    Option(r, 2);
  }
  static void ReadC(CReading& r) {
    std::u16string& groups = r.page.m_oGroups.SavedNames();
    Text(r, groups);
    if (r.format < 7022) groups = NormaliseOldGroupList(groups);
  }
  static void ReadD(CReading& r) {
    Skip(r, 4);
    Option(r, 0);
  }
  static void ReadE(CReading& r) { Text(r, r.page.m_oSettings.m_sFrameList); }
  static void ReadF(CReading& r) {
    Option(r, 1);
    r.d = r.block.Remaining() > 0 ? Word(r) : 0;
  }
  static bool HasParameters(const CReading& r) { return r.format >= 7024 || r.d != 0; }
  static void ReadG(CReading& r) {
    Text(r, r.page.m_oSettings.m_sParamName);
    Text(r, r.page.m_oSettings.m_sParamValue);
    if (r.format >= 7011) Text(r, r.page.m_oSettings.m_sHostTextB);
  }
  static void ReadH(CReading& r) {
    const int32_t w = Word(r);
    if (r.format < 7112) r.page.m_nOptions2 = w != 0 ? ConvertOldPageFlags(w) : kOldOptions2Base;
  }
  static void ReadOptions2(CReading& r) { r.page.m_nOptions2 = uint32_t(Array1(r)); }
  static void ReadI(CReading& r) { Option(r, 3); }
  static void ReadJ(CReading& r) { r.page.m_nBackColour = uint32_t(Word(r)); }
  static void ReadK(CReading& r) { r.page.m_nPageMode = Word(r); }
  static void ReadOldPageMode(CReading& r) {
    if (r.d != 0) r.page.m_nPageMode = 1;
  }
  static void ReadL(CReading& r) { Text(r, r.page.m_oSettings.m_sVirtualPath); }
  static void ReadM(CReading& r) { r.page.m_oSettings.m_nLayoutMode = 1; }
  static void ReadM2(CReading& r) {
    const uint32_t w = uint32_t(Word(r));
    r.page.SetOption(4, (w >> 1) & 1u);
    r.page.SetOption(5, (w >> 2) & 1u);
    r.page.m_oSettings.m_nLayoutMode = (w >> 3) & 1u ? 0 : (r.page.m_nOptions >> 1) & 1u ? 2 : 1;
  }
  static void ReadN(CReading& r) { Text(r, r.page.m_oSettings.m_sRightsPages); }
  static void ReadO(CReading& r) {
    std::u16string cursor;
    Text(r, cursor);
    r.page.m_sCursor.Set(cursor.c_str());
  }
  static void ReadP(CReading& r) {
    Text(r, r.page.m_oSettings.m_sKeywords, 0, r.codePage);
    Text(r, r.page.m_oSettings.m_sDescription, 0, r.codePage);
  }
  static void ReadQ(CReading& r) {
    CPageSettings& s = r.page.m_oSettings;
    s.m_llDeadline = r.stream.ReadQwordValue();
    Text(r, s.m_sDeadlineText1);
    Text(r, s.m_sDeadlineText2);
    s.m_nDeadlineFlags = Word(r);
  }
  static void ReadR(CReading& r) { r.stream.ReadIntPairBlock(r.page.m_oSettings.m_anVisualPair); }
  static void ReadT(CReading& r) { Text(r, r.page.m_oSettings.m_sHostTextC, kTextModeTaggedOrZero); }
  static void ReadU(CReading& r) {
    Text(r, r.page.m_oSettings.m_sHtmlHeader, kTextModeTaggedOrZero);
    Text(r, r.page.m_oSettings.m_sHtmlFooter, kTextModeTaggedOrZero);
  }
  static void ReadV(CReading& r) {
    std::u16string dropped;
    Text(r, dropped);
  }
  static void ReadW(CReading& r) {
    r.page.m_nPageOptions = uint32_t(Array1(r));
    r.page.m_oSettings.m_nLayoutMode = Word(r);
  }
  static void ReadX(CReading& r) { r.page.SetOption(6, true); }
  static void ReadY(CReading& r) { r.page.m_oPlaneState.SetOptions(uint32_t(Array1(r))); }

  static constexpr int32_t kAny = kPageFormatLast;
  static constexpr CStep kSteps[] = {
      {kPageFormatFirst, kAny, nullptr, &ReadA},            // a
      {kPageFormatFirst, 7150, nullptr, &ReadB},            // b
      {kPageFormatFirst, kAny, nullptr, &ReadC},            // c
      {kPageFormatFirst, 7150, nullptr, &ReadD},            // d
      {kPageFormatFirst, kAny, nullptr, &ReadE},            // e
      {kPageFormatFirst, 7150, nullptr, &ReadF},            // f
      {kPageFormatFirst, kAny, &HasParameters, &ReadG},     // g
      {7012, 7112, nullptr, &ReadH},                        // h
      {7113, kAny, nullptr, &ReadOptions2},                 // h'
      {7013, 7150, nullptr, &ReadI},                        // i
      {7014, 7117, nullptr, &ReadJ},                        // j
      {7015, kAny, nullptr, &ReadK},                        // k
      {kPageFormatFirst, 7014, nullptr, &ReadOldPageMode},  // k, older formats
      {7017, kAny, nullptr, &ReadL},                        // l
      {kPageFormatFirst, 7017, nullptr, &ReadM},            // m
      {7018, 7150, nullptr, &ReadM2},                       // m'
      {7019, kAny, nullptr, &ReadN},                        // n
      {7020, 7117, nullptr, &ReadO},                        // o
      {7021, kAny, nullptr, &ReadP},                        // p
      {7023, kAny, nullptr, &ReadQ},                        // q
      {7025, kAny, nullptr, &ReadR},                        // r
      {7112, 7112, nullptr, &ReadOptions2},                 // s
      {7114, kAny, nullptr, &ReadT},                        // t
      {7115, kAny, nullptr, &ReadU},                        // u
      {7116, 7150, nullptr, &ReadV},                        // v
      {7151, kAny, nullptr, &ReadW},                        // w
      {kPageFormatFirst, 7152, nullptr, &ReadX},            // x
      {7155, kAny, nullptr, &ReadY},                        // y
  };
};

void CPageBlockFields::Read(CReading& r) {
  for (const CStep& step : kSteps) {
    if (r.format < step.from || r.format > step.to) continue;
    if (step.extra && !step.extra(r)) continue;
    step.read(r);
  }
}

void CPageBlockFields::Write(CSerialStream& stream, CPage& page) {
  const CPageSettings& s = page.m_oSettings;
  auto text = [&stream](const std::u16string& value) { stream.WriteTaggedUtf8(value.c_str(), true); };
  auto array1 = [&stream](uint32_t value) {
    const int32_t word = int32_t(value);
    stream.WriteIntArray(&word, 1);
  };
  text(s.m_sTitle);
  text(s.m_sHostTextA);
  text(page.m_oGroups.SavedNames());
  text(s.m_sFrameList);
  text(s.m_sParamName);
  text(s.m_sParamValue);
  text(s.m_sHostTextB);
  array1(page.m_nOptions2);
  stream.WriteDword(page.m_nPageMode);
  text(s.m_sVirtualPath);
  text(s.m_sRightsPages);
  text(s.m_sKeywords);
  text(s.m_sDescription);
  stream.WriteQword(s.m_llDeadline);
  text(s.m_sDeadlineText1);
  text(s.m_sDeadlineText2);
  stream.WriteDword(s.m_nDeadlineFlags);
  stream.WriteIntPairBlock(s.m_anVisualPair);
  text(s.m_sHostTextC);
  text(s.m_sHtmlHeader);
  text(s.m_sHtmlFooter);
  array1(page.m_nPageOptions);
  stream.WriteDword(s.m_nLayoutMode);
  array1(page.m_oPlaneState.GetOptions());
}

void CPage::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const bool compressed = options.Has(kSaveCompressed);
  stream.WriteDword(kPageFormatWritten);
  stream.WriteDword(compressed ? 1 : 0);
  if (compressed) {
    stream.AttachCompressedState(false);
    stream.SetCodedRegionStart(stream.GetPosition());
  }
  CVisualElement::SaveState(stream, options);
  if (m_pStyle) m_pStyle->SaveState(stream);
  CStateBlockWriter block(stream);
  CPageBlockFields::Write(stream, *this);
  block.End();
}

void CPage::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  ForgetKeptBytes();
  const int32_t format = stream.ReadBoundedInt(kPageFormatFirst, kPageFormatLast);
  if (stream.ReadDwordValue() == 1) {
    stream.AttachCompressedState(true);
    stream.SetCodedRegionStart(stream.GetPosition());
    if (!stream.SetCompressionMode(0)) {
      ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.GetLength()));
    }
  }
  m_nFormat = uint32_t(format);
  CVisualElement::LoadState(stream, options);
  RegisterNames(2, GetAlias(), GetAlias(), this);
  if (m_pStyle) m_pStyle->LoadState(stream);
  CStateBlockReader block(stream, LengthOnlyBlock{format});
  CPageBlockFields::CReading reading{stream, *this, block, format, 0,
                                     m_nLoadCodePage > 0 ? uint32_t(m_nLoadCodePage) : kCodePage1252};
  CPageBlockFields::Read(reading);
  block.End();
}

void CPage::WriteHeader(CSerialStream& stream, const CSerialOptions& options) {
  stream.WriteDword(kStateFormatWord);
  stream.WriteDword(kStateVersion);
  SaveState(stream, options);
}

void CPage::ReadHeader(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t format = stream.ReadDwordValue();
  if (format != kStateFormatWord) ThrowModuleError(errors::kErrSavedTypeMismatch, int64_t(format));
  const uint32_t version = uint32_t(stream.ReadDwordValue());
  const uint32_t low = version & 0xFFFFu;
  if ((version >> 16) != uint32_t(kStateVersionHigh) || low < uint32_t(kStateVersionLowFirst)) {
    ThrowModuleError(errors::kErrVersionTooOld, kStreamModuleName);
  }
  if (low > uint32_t(kStateVersionLowLast)) ThrowModuleError(errors::kErrVersionTooNew, kStreamModuleName);
  CSerialOptions loadOptions = options;
  const bool legacy = version < uint32_t(kStateVersion);
  if (legacy) loadOptions.nBits |= 1u << CSerialOptions::kLoadLegacy;

  uint32_t codePage = kCodePage1252;
  QueryCodePage(codePage);
  CLoadCodePageScope codePageScope(*this, int32_t(codePage));
  const std::vector<CKeptPropertySets> kept = KeepPropertySets(m_aElements, this);
  // The elements are listed again as the saved tree makes them.
  m_aElements.clear();
  m_oAliasCache.ReleaseAll();
  // The elements the state makes share the memory of this load.
  m_pElementArena.reset(CElementArena::Create());
  const CElementArenaScope arenaScope(m_pElementArena.get());
  // Every control of the state is made now: one clock reading serves their identifiers.
  const CElementIdentifierTimeScope identifierTime;
  // Each control joining the tree counts as a change: the whole load counts once.
  const CElementTreeChangeBatch treeChanges;
  LoadState(stream, loadOptions);
  if (legacy && !loadOptions.Has(CSerialOptions::kLoadSkipChildren)) LoadChildren(stream, loadOptions);
  for (const CKeptPropertySets& entry : kept) SetElementPropertySets(entry.sAlias.c_str(), entry.anSetA, entry.anSetB);
}

void CPage::LoadWithContext(CSerialStream& stream, const CSerialOptions& options, void* context) {
  KeepBaseTitle();
  CPageLoadContextScope scope(context);
  ReadHeader(stream, options);
}

CStreamBytes CPage::PlainOfKeptBytes() const {
  const uint8_t* const bytes = m_aKeptBytes.data();
  const size_t size = m_aKeptBytes.size();
  const uint32_t start = m_nKeptCodedStart;
  if (bytes == nullptr || start > size || m_nKeptPlainSize < start) return {};
  CLzwCodec codec;
  const uint32_t region = m_nKeptPlainSize - start;
  if (codec.PlainSize(bytes + start, size - start) != int64_t(region)) return {};
  auto* plain = static_cast<uint8_t*>(AllocOrThrow(std::max<size_t>(m_nKeptPlainSize, 1)));
  CStreamBytes held(plain, m_nKeptPlainSize);
  if (start != 0) std::memcpy(plain, bytes, start);
  codec.SetInput(bytes + start, size - start);
  codec.SetOutput(plain + start, region);
  if (codec.Decompress() != int64_t(region)) return {};
  return held;
}

void CPage::SaveToBuffer(CByteBuffer& output) {
  // A page saved or loaded before starts with room for that state (and a margin for
  // growth) rather than a fixed size per element.
  const uint64_t known = m_nKeptPlainSize != 0 ? m_nKeptPlainSize : m_nLoadedPlainSize;
  const uint32_t initial = known == 0 ? StateInitialSize(m_aElements.size())
                                      : uint32_t(std::min<uint64_t>(known + known / 4 + 4096, kStateInitialCap));
  CSerialStream stream(0, kStateGrowth);
  stream.Reserve(initial);
  // The controls that did not change since the last save copy their bytes of it.
  const CSerialOptions options = CSerialOptions::CSerialOptionsWithBit(kSaveCompressed);
  const uint64_t epoch = GetKeptStateEpoch();
  CKeptStateSave kept;
  kept.pStream = &stream;
  kept.nBits = options.nBits;
  kept.nId = NewKeptStateId();
  CStreamBytes previous;
  if (m_nKeptSave != 0 && m_nKeptEpoch == epoch) {
    previous = PlainOfKeptBytes();
    if (!previous.empty()) {
      kept.pPrevious = previous.data();
      kept.nPreviousSize = previous.size();
      kept.nPreviousId = m_nKeptSave;
    }
  }
  m_nKeptSave = 0;  // a save that fails keeps nothing
  {
    const CKeptStateSaveScope scope(kept);
    WriteHeader(stream, options);
  }
  const uint32_t start = stream.GetCodedRegionStart();
  // The same plain bytes as the last save, and the same head: the coder, which depends
  // on nothing else, would write the bytes the page kept. They are answered again.
  if (!previous.empty() && previous.size() == stream.GetLength() && start == m_nKeptCodedStart &&
      std::memcmp(previous.data(), stream.GetData(), previous.size()) == 0) {
    output.Assign(m_aKeptBytes.data(), int32_t(m_aKeptBytes.size()));
    m_nKeptSave = kept.nId;
    return;
  }
  // The page's save stream is coded by compression alone: its coded bytes wait aside
  // and go to the output after the plain head. (A stream coded otherwise answers -1:
  // not one of ours.) The output's bytes are what the page keeps.
  const int64_t coded = stream.EncodeAside();
  if (coded < 0) throw std::bad_alloc();
  const size_t answered = size_t(start) + size_t(coded);
  auto* keptCopy = static_cast<uint8_t*>(AllocOrThrow(std::max<size_t>(answered, 1)));
  CStreamBytes keptBytes(keptCopy, answered);
  output.Resize(int32_t(answered));
  if (start != 0) std::memcpy(output.GetData(), stream.GetData(), start);
  if (coded != 0) std::memcpy(output.GetData() + start, stream.GetCodedBytes(), size_t(coded));
  if (answered != 0) std::memcpy(keptCopy, output.GetData(), answered);
  m_aKeptBytes = std::move(keptBytes);
  m_nKeptCodedStart = start;
  m_nKeptPlainSize = stream.GetLength();
  m_nKeptSave = kept.nId;
  m_nKeptEpoch = epoch;
}

const std::u16string& CPage::GetBaseTitle() const {
  return m_oSettings.m_nBaseTitleState == 1 ? m_oSettings.m_sTitle : m_oSettings.m_sBaseTitle;
}

void CPage::KeepBaseTitle() {
  if (m_oSettings.m_nBaseTitleState != 1) return;
  m_oSettings.m_sBaseTitle = m_oSettings.m_sTitle;
  m_oSettings.m_nBaseTitleState = 2;
}

void CPage::LoadFromBuffer(const uint8_t* data, size_t size, bool skipChildren, void* context) {
  if (size > size_t(INT32_MAX)) ThrowModuleError(errors::kErrStreamOverrun, int64_t(0), int64_t(INT32_MAX));
  CSerialStream stream(0, kStateGrowth);
  stream.Reserve(uint32_t(size));
  if (size != 0) stream.Write(data, uint32_t(size));
  stream.Rewind();
  CSerialOptions options;
  if (skipChildren) options.nBits |= 1u << CSerialOptions::kLoadSkipChildren;
  m_nLoadedPlainSize = 0;
  LoadWithContext(stream, options, context);
  m_nLoadedPlainSize = stream.GetLength();
  if (m_oSettings.m_nBaseTitleState == 0) m_oSettings.m_nBaseTitleState = 1;
}

void CPage::CopyStateTo(CPage& other) {
  try {
    CSerialStream stream(0, kStateGrowth);
    stream.Reserve(StateInitialSize(m_aElements.size()));
    WriteHeader(stream, CSerialOptions{});
    stream.Seek(0, kSeekFromStart);
    other.LoadWithContext(stream, CSerialOptions{}, GetContextHolder());
  } catch (const CXError&) {
    // The other page keeps what was restored before the failure.
  }
}

}  // namespace qz
