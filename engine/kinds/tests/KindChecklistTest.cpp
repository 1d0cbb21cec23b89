// The checklist every control kind passes, run over the kind catalogue: each row whose
// creator is built is checked by being built, with nothing to register.
//   - A kind a page's designer places (a saved kind) has its seeds in its own folder's
//     tests/seeds/element_state/ (a corpus of the fuzz target element_state, with
//     fuzz/corpus/element_state/), named kind_<name> or kind_<name>_<what> after its row;
//     the kinds that live inside another are loaded with their owner's.
//   - Each seed builds a page through the manager's page-from-state road with each
//     allocation failing in turn: the page is whole, or there is none and the error is
//     the out-of-memory one, and nothing is left behind. Saved again, the page gives back
//     the seed's bytes.
//   - Every other seed of the same form that a page loads (pages of several kinds,
//     older blocks) is swept the same way; saved again it gives the bytes of its first
//     load.
// A seed of the root form (first byte 0) is a container's saved level: it is loaded as
// the container level of a page's state, between the page's header and its own blocks.
// QZ_WRITE_KIND_SEEDS=<folder> writes the seed of a saved kind that has none: a page
// holding one control of the kind made through its row, in its stable saved form.
//
// An element of every built kind, on the page of the first seed that holds one (else
// made alone through its row), then takes the host's road with each allocation failing
// in turn:
//   - each property it implements (the rows of its property table and every property
//     its getter answers) is changed through its facade during a tracked request, and
//     the page's facade writes the request's AJAX answer: a failed change answers a
//     numbered error, an answer written parses as XML, the tracking ends, and nothing is
//     left behind;
//   - each operation of its facade that changes the element (the rows each kind brings
//     for its facade levels, controls/framework/facades/tests/FacadeCalls.h) is called: nothing escapes to the caller
//     and nothing is left behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/facades/tests/FacadeCalls.h"
#include "controls/framework/facades/tests/HostEntryScan.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/ajax/AjaxRenderer.h"
#include "engine/kinds/KindCreator.h"
#include "engine/kinds/tests/UnsweptKindFacade.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace kind_checklist {

using Bytes = std::vector<uint8_t>;

// A row of the catalogue whose creator is built.
struct CKindRow {
  int32_t nCode;
  const char* pName;
  uint32_t nFlags;
  KindPropertyTable (*pfnProperties)();
  friend void PrintTo(const CKindRow& row, std::ostream* out) { *out << row.pName << " (" << row.nCode << ")"; }
};

std::vector<CKindRow> BuiltRows() {
  std::vector<CKindRow> rows;
#define QZ_BUILT_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, BEFORE, FROM, FLAGS, STYLE, VALUE, IMAGE, CLICK, \
                     ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                                              \
  if (&CREATOR != &NotBuilt) rows.push_back({CODE, #NAME, FLAGS, &KindProperties##PROPERTIES});
  QZ_CONTROL_TYPE_LIST(QZ_BUILT_ROW)
#undef QZ_BUILT_ROW
  return rows;
}

// ---- the seeds --------------------------------------------------------------------------------

struct CSeed {
  std::string sName;
  Bytes aState;  // without the form byte
};

// The folders of the seeds of saved element trees: the fuzz target's corpus and each
// kind's own (<kind folder>/tests/seeds/element_state).
std::vector<std::filesystem::path> SeedFolders() {
  const std::filesystem::path source(QZ_SOURCE_DIR);
  std::vector<std::filesystem::path> folders{source / "fuzz/corpus/element_state"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "controls")) {
    const std::filesystem::path& path = entry.path();
    if (entry.is_directory() && path.filename() == "element_state" && path.parent_path().filename() == "seeds" &&
        path.parent_path().parent_path().filename() == "tests") {
      folders.push_back(path);
    }
  }
  return folders;
}

// The seeds of the root form, by name.
const std::vector<CSeed>& RootSeeds() {
  static const std::vector<CSeed> seeds = [] {
    std::vector<CSeed> out;
    for (const std::filesystem::path& folder : SeedFolders()) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (bytes.size() < 2 || bytes[0] != 0) continue;
        out.push_back({entry.path().filename().string(), Bytes(bytes.begin() + 1, bytes.end())});
      }
    }
    std::sort(out.begin(), out.end(), [](const CSeed& a, const CSeed& b) { return a.sName < b.sName; });
    return out;
  }();
  return seeds;
}

// A page's state around a container level: the header and the page's own blocks are
// those of a new page.
class CPageFrame {
 public:
  CPageFrame() {
    CElementRef made(new CPage(nullptr, 0));
    auto& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    const Bytes whole = Plain(page);
    CSerialStream level(0, 4096);
    page.CContainerElement::SaveState(level, CSerialOptions{});
    m_aHead.assign(whole.begin(), whole.begin() + kHead);
    m_aTail.assign(whole.begin() + kHead + level.GetLength(), whole.end());
  }
  Bytes Around(const Bytes& level) const {
    Bytes state = m_aHead;
    state.insert(state.end(), level.begin(), level.end());
    state.insert(state.end(), m_aTail.begin(), m_aTail.end());
    return state;
  }
  // The container level of a page's state; empty when the page's own blocks differ
  // from a new page's.
  Bytes Level(const Bytes& state) const {
    if (state.size() < m_aHead.size() + m_aTail.size() || !std::equal(m_aHead.begin(), m_aHead.end(), state.begin()) ||
        !std::equal(m_aTail.rbegin(), m_aTail.rend(), state.rbegin())) {
      return {};
    }
    return Bytes(state.begin() + std::ptrdiff_t(m_aHead.size()), state.end() - std::ptrdiff_t(m_aTail.size()));
  }
  // The page's plain state: the header words, the format and compression words, the
  // element levels, the style record and the page block.
  static Bytes Plain(CPage& page) {
    CSerialStream stream(0, 65536);
    page.WriteHeader(stream, CSerialOptions{});
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }

 private:
  static constexpr size_t kHead = 16;
  Bytes m_aHead;
  Bytes m_aTail;
};

// Every element a walk of the tree visits.
class CElementCollector final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade* facade) override {
    m_aElements.push_back(&facade->GetElement());
    return 0;
  }
  std::vector<CElement*> m_aElements;
};

// The request's renderer: the element parts are wanted.
class CChecklistRenderer final : public IAjaxRenderer {
 public:
  uint32_t GetAnswerFlags() override { return kWantElementParts; }
};

// The facade of an element, with its reference given back at the end of the scope.
class CFacadeHold {
 public:
  explicit CFacadeHold(CElementFacade* facade) : m_pFacade(facade) {}
  CFacadeHold(const CFacadeHold&) = delete;
  CFacadeHold& operator=(const CFacadeHold&) = delete;
  ~CFacadeHold() {
    if (m_pFacade) m_pFacade->Release();
  }
  CElementFacade* operator->() const { return m_pFacade; }
  CElementFacade& operator*() const { return *m_pFacade; }
  explicit operator bool() const { return m_pFacade != nullptr; }

 private:
  CElementFacade* m_pFacade;
};

// ---- the facade operations that change an element ---------------------------------------------

// The rows of the sweep are each kind's own (controls/framework/facades/tests/FacadeCalls.h).

// The operations of the element facades that change their element but have no row in
// FacadeCalls, each with why.
const std::map<std::string, const char*>& LeftOutCalls() {
  static const char* const kCounting = "the facade's reference count: the sweep's own hold of the facade rests on it";
  static const char* const kOtherElement =
      "takes another element (or its facade) made by the host: the sweep holds one element of the kind";
  static const char* const kHostObject = "takes an object of the host that the stand-in host does not make";
  static const std::map<std::string, const char*> leftOut = {
      {"CElementFacade::AddRef", kCounting},
      {"CElementFacade::Release", kCounting},
      {"CElementFacade::Delete", "ends the element the sweep holds and checks"},
      {"CElementFacade::SetAttachedObject", kHostObject},
      {"CControlFacade::AddChild", kOtherElement},
      {"CControlFacade::MoveChild", kOtherElement},
      {"CControlFacade::RemoveChild", kOtherElement},
      {"CCheckBoxFacade::InsertOption", kOtherElement},
      {"CTableFacade::AddColumnForControl", kOtherElement},
      {"CTableFacade::InsertColumnForControl", kOtherElement},
      {"CTableFacade::InsertBreak", kOtherElement},
      {"CBreakPairFacade::SetBreaksOwner", "the pair's facade is its source file's own and takes its owning element"},
      {"CSliderFacade::SetPainterImages", kHostObject},
      {"CPageFacade::RegisterHostObject", kHostObject},
      {"CPageFacade::SetHostRef", kHostObject},
  };
  return leftOut;
}

// The folders of the module whose facades a host reaches.
const std::vector<std::string> kModuleFolders = {"foundation", "drawing", "controls", "engine", "functions"};

// Whether an operation changes its element, by the verb its name starts with.
bool ChangesElement(const std::string& name) {
  static const char* const verbs[] = {"Set",  "Add",   "Insert", "Remove", "Delete", "Clear",  "Move",
                                      "Load", "Fill",  "Swap",   "Select", "Rename", "Register", "Mark",
                                      "Append", "Reset", "Sort", "Replace", "Expand", "Collapse", "Attach",
                                      "Detach", "Renumber", "Release", "Begin", "End", "Apply", "Toggle"};
  for (const char* verb : verbs) {
    const size_t n = std::char_traits<char>::length(verb);
    if (name.compare(0, n, verb) == 0 && (name.size() == n || !std::islower(static_cast<unsigned char>(name[n])))) {
      return true;
    }
  }
  return false;
}

// The operations of the element facades among `entries` that change their element and
// neither have a row in `calls` (by their level or a level they override) nor are left out.
std::vector<std::string> UnsweptCalls(const std::vector<CHostEntry>& entries, const std::vector<CFacadeCall>& calls,
                                      const std::map<std::string, const char*>& leftOut) {
  std::set<std::string> rows;
  for (const CFacadeCall& call : calls) rows.insert(call.pName);
  std::set<std::string> unswept;
  for (const CHostEntry& entry : entries) {
    const bool element = entry.cls == "CElementFacade" ||
                         std::find(entry.ancestors.begin(), entry.ancestors.end(), "CElementFacade") != entry.ancestors.end();
    if (!element || !ChangesElement(entry.name)) continue;
    const std::string own = entry.cls + "::" + entry.name;
    bool swept = rows.count(own) || leftOut.count(own);
    for (const std::string& level : entry.ancestors) swept = swept || rows.count(level + "::" + entry.name);
    if (!swept) unswept.insert(own);
  }
  return {unswept.begin(), unswept.end()};
}

// A test kind whose facade breaks the rule of the host entries: its operation is not
// declared noexcept and does its work outside any guard, so a failed allocation reaches
// the caller. The checklist must fail on it.
class CUnguardedNoteFacade final : public CStaticFacade {
 public:
  explicit CUnguardedNoteFacade(CStaticControl& control) : CStaticFacade(control) {}
  virtual void SetNote(const char16_t* note) { m_sNote = note; }

 private:
  std::u16string m_sNote;
};

class CUnguardedNoteKind final : public CStaticControl {
 public:
  explicit CUnguardedNoteKind(CElement* owner) : CStaticControl(owner) {}
  CElementFacade* CreateFacade() override {
    auto* facade = new CUnguardedNoteFacade(*this);
    ReplaceFacade(facade);
    return facade;
  }
};

const CFacadeCall kUnguardedNote = {"CUnguardedNoteFacade::SetNote", [](CElementFacade& f) {
                                      return OnLevel<CUnguardedNoteFacade>(f, [](CUnguardedNoteFacade& c) {
                                        c.SetNote(u"a note longer than a short text");
                                      });
                                    }};

// ---- the fixture ------------------------------------------------------------------------------

class KindChecklist : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The host's record of calls would grow with every run of a sweep.
    testing::StandInHost().SetRecording(false);
  }
  void TearDown() override {
    testing::StandInHost().SetRecording(true);
    EngineFixture::TearDown();
  }

  // A page built from the state through the manager (one reference, the caller's), or
  // null with the error.
  CPage* PageFromState(const Bytes& state, CXError& error) {
    CByteBuffer buffer;
    buffer.Assign(state.data(), int32_t(state.size()));
    CElementFacade* facade = Manager().GetMainInterface()->CreatePageFromState(&buffer, 0, &error);
    if (!facade) return nullptr;
    auto* page = dynamic_cast<CPage*>(&facade->GetElement());
    EXPECT_NE(page, nullptr);
    if (page) page->AddRef();
    facade->Release();
    return page;
  }

  // The kind's own seeds: "kind_<name>" and "kind_<name>_<what>".
  static std::vector<const CSeed*> SeedsOf(const CKindRow& row) {
    const std::string name = std::string("kind_") + row.pName;
    std::vector<const CSeed*> out;
    for (const CSeed& seed : RootSeeds()) {
      if (seed.sName == name || seed.sName.rfind(name + "_", 0) == 0) out.push_back(&seed);
    }
    return out;
  }
  // Writes the kind's seed into the folder: a page holding one control of the kind made
  // through its row, in the form its state keeps once loaded (loaded and saved twice).
  void WriteSeed(const CKindRow& row, const std::string& folder) {
    CElementRef made(new CPage(nullptr, 0));
    auto& designed = *static_cast<CPage*>(made.Get());
    designed.AfterCreate();
    designed.SetName(u"PAGE_KIND");
    CElement* control = nullptr;
    ASSERT_EQ(CreateControl(row.nCode, &designed, false, control), 1);
    const CElementRef owned(control);
    control->SetName(u"KIND");
    designed.AddChild(control, true);
    Bytes state = CPageFrame::Plain(designed);
    for (int round = 0; round < 2; ++round) {
      CXError error;
      CElementRef loaded(PageFromState(state, error));
      ASSERT_TRUE(loaded) << "error " << error.GetId();
      state = CPageFrame::Plain(*static_cast<CPage*>(loaded.Get()));
    }
    Bytes seed{0};
    const Bytes level = m_frame.Level(state);
    ASSERT_FALSE(level.empty());
    seed.insert(seed.end(), level.begin(), level.end());
    std::ofstream(folder + "/kind_" + row.pName, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
  }

  // A seed's page built with each allocation failing in turn. A seed of a kind saves back to its own bytes; a seed of
  // an older form saves to the bytes of its first load.
  void SweepSeed(const CSeed& seed, bool ownBytes = true) {
    SCOPED_TRACE(seed.sName);
    const Bytes state = m_frame.Around(seed.aState);
    Bytes expected = seed.aState;
    {
      CXError error;
      CElementRef page(PageFromState(state, error));
      // A seed of another form that a page refuses is the fuzzer's: its refusals are
      // swept by the fuzz targets.
      if (!page && !ownBytes) return;
      ASSERT_TRUE(page) << "the seed does not load: error " << error.GetId();
      const Bytes saved = m_frame.Level(CPageFrame::Plain(*static_cast<CPage*>(page.Get())));
      if (ownBytes) {
        EXPECT_EQ(saved, seed.aState) << "saved again, the page does not give back the seed's bytes";
      } else {
        expected = saved;
      }
    }
    RunAllocationSweep([&](int64_t n) {
      CXError error;
      CElementRef page(PageFromState(state, error));
      if (!page) {
        EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory) << "allocation " << n;
        EXPECT_TRUE(Manager().GetPages().empty()) << "allocation " << n;
        return;
      }
      const AllocationSweep::Pause pause;  // the check's own save
      EXPECT_EQ(m_frame.Level(CPageFrame::Plain(*static_cast<CPage*>(page.Get()))), expected)
          << "allocation " << n << ": a page built whole saves other bytes";
    });
  }

 public:
  // The seed checks of one row.
  void CheckSeeds(const CKindRow& row) {
    if (!(row.nFlags & kKindSaved)) return;  // loaded with the kind that holds it
    // QZ_WRITE_KIND_SEEDS=<folder> writes the seed of a kind that has none.
    if (const char* folder = std::getenv("QZ_WRITE_KIND_SEEDS"); folder && SeedsOf(row).empty()) {
      WriteSeed(row, folder);
    }
    const std::vector<const CSeed*> seeds = SeedsOf(row);
    EXPECT_FALSE(seeds.empty()) << "no seed kind_" << row.pName << " in its folder's tests/seeds/element_state";
    for (const CSeed* seed : seeds) SweepSeed(*seed);
  }

  // ---- an element of the kind on a page ----

  // The first element of the kind reachable from the root: its children, the parts a
  // walk of the tree visits, a table's columns and the items its facade answers by
  // index (rows, cell references, options: made on demand, so kept in `held`).
  static CElement* Find(CElement* root, int32_t code, std::deque<CElementRef>& held) {
    std::vector<std::pair<CElement*, int>> pending{{root, 0}};
    std::set<CElement*> seen;
    while (!pending.empty()) {
      const auto [element, depth] = pending.back();
      pending.pop_back();
      if (!element || !seen.insert(element).second) continue;
      if (element->GetTypeCode() == code) return element;
      CElementCollector collector;
      CElementVisitHelper helper(collector, std::vector<uint32_t>(8, 0xFFFFFFFFu));
      (void)helper.VisitRoot(element);
      for (CElement* part : collector.m_aElements) pending.push_back({part, depth});
      if (CContainerElement* container = element->AsContainer()) {
        for (int32_t i = 0; i < container->GetChildCount(); ++i) pending.push_back({container->GetChild(i), depth});
      }
      if (auto* table = dynamic_cast<ICellTable*>(element)) {
        for (int32_t i = 0; i < table->GetColumnCount(); ++i) pending.push_back({table->GetColumn(i), depth});
      }
      // Items made on demand make new items of their own: a few levels are enough.
      if (depth < 3) {
        const CFacadeHold facade(element->GetFacade());
        CXError error;
        if (CElementFacade* item = facade->GetItemByIndex(1, &error)) {
          held.emplace_back(&item->GetElement());
          held.back()->AddRef();
          item->Release();
          pending.push_back({held.back().Get(), depth + 1});
        }
      }
    }
    return nullptr;
  }
  // Where an element of the kind lives: the state of the first seed whose page holds
  // one (the kind's own seeds first); none when no seed holds one.
  Bytes HomeOf(int32_t code) {
    std::vector<const CSeed*> order;
    for (const bool own : {true, false}) {
      for (const CSeed& seed : RootSeeds()) {
        if ((seed.sName.rfind("kind_", 0) == 0) == own) order.push_back(&seed);
      }
    }
    for (const CSeed* seed : order) {
      const Bytes state = m_frame.Around(seed->aState);
      CXError error;
      CElementRef page(PageFromState(state, error));
      std::deque<CElementRef> held;
      if (page && Find(page.Get(), code, held)) return state;
    }
    return {};
  }
  // A page from the home (none: a new page, and the element made through its row,
  // joining the page when it is a control), opened and attached to the host, and the
  // element of the kind in it; null when there is none. The page goes with LetPageGo.
  CElement* FreshElement(int32_t code, const Bytes& home) {
    CElement* found = nullptr;
    if (!home.empty()) {
      CXError error;
      m_page.Reset(PageFromState(home, error));
      if (!m_page) return nullptr;
      found = Find(m_page.Get(), code, m_aHeld);
    } else {
      m_page.Reset(new CPage(nullptr, 0));
      static_cast<CPage*>(m_page.Get())->AfterCreate();
      CElement* made = nullptr;
      if (m_pfnMakeAlone) {
        made = m_pfnMakeAlone(m_page.Get());
      } else if (CreateControl(code, m_page.Get(), false, made) != 1) {
        made = nullptr;
      }
      if (!made) return nullptr;
      m_aHeld.emplace_back(made);
      made->SetName(u"CHECKED");
      if (made->AsControl()) static_cast<CPage*>(m_page.Get())->AddChild(made, true);
      found = made;
    }
    if (!found) return nullptr;
    auto* page = static_cast<CPage*>(m_page.Get());
    page->Open(nullptr);
    page->GetContextHolder()->Attach(Host(), page);
    m_bAttached = true;
    return found;
  }
  void LetPageGo() {
    if (m_bAttached) static_cast<CPage*>(m_page.Get())->GetContextHolder()->Detach(false, false);
    m_bAttached = false;
    m_aHeld.clear();
    m_page.Reset();
  }
  // Runs the step on the element of a fresh page, with its facade and the page's (as
  // the host holds them), in a request of its own; the page and the request are made
  // and let go outside the sweep's failures, so a block left after the run is one the
  // step lost (what the host's request keeps goes with it).
  template <class Step>
  void OnFreshElement(int32_t code, const Bytes& home, Step step) {
    struct CLetGo {
      KindChecklist& checklist;
      CElementFacade* pFacade = nullptr;
      CElementFacade* pPageFacade = nullptr;
      void* pRequest = nullptr;
      ~CLetGo() {
        const AllocationSweep::Spare spare;
        if (pFacade) pFacade->Release();
        if (pPageFacade) pPageFacade->Release();
        checklist.LetPageGo();
        checklist.m_web.SetThreadRequest(checklist.m_request);
        checklist.m_web.FreeRequest(pRequest);
      }
    } letGo{*this};
    CElement* element = nullptr;
    {
      const AllocationSweep::Spare spare;
      letGo.pRequest = m_web.NewRequest();
      m_web.SetThreadRequest(letGo.pRequest);
      element = FreshElement(code, home);
      if (!element) return;
      letGo.pFacade = element->GetFacade();
      letGo.pPageFacade = m_page->GetFacade();
    }
    auto* pageFacade = dynamic_cast<CPageFacade*>(letGo.pPageFacade);
    ASSERT_NE(pageFacade, nullptr);
    step(*element, *letGo.pFacade, *pageFacade);
  }

  // ---- property changes answered ----

  // A change of a property: the value its facade takes.
  struct CChange {
    int32_t nProperty;
    CValue value;
  };
  // The properties the kind implements (its table's rows and every property its getter
  // answers), each with the first value its facade takes of a number, a text and the
  // value it holds; `refused` gets those that take none.
  static std::vector<CChange> Changes(CElement& element, KindPropertyTable table, std::vector<int32_t>& refused) {
    std::set<int32_t> properties;
    for (const CKindProperty& row : table) properties.insert(row.nProperty);
    const CFacadeHold facade(element.GetFacade());
    for (int32_t property = 0; property < kPropertyNumberCount; ++property) {
      CValue held;
      CXError error;
      if (facade->GetProperty(property, held, &error) == 1) properties.insert(property);
    }
    std::vector<CChange> out;
    for (const int32_t property : properties) {
      CValue held, number, text;
      CXError error;
      const bool readable = facade->GetProperty(property, held, &error) == 1;
      number.SetInt(1);
      RequireRefOk(text.SetText(u"Ab"));
      bool taken = false;
      for (const CValue* candidate : {&number, &text, &held}) {
        if (candidate == &held && !readable) break;
        CXError refusal;
        if (facade->SetProperty(property, *candidate, &refusal) == 1) {
          out.push_back({property, CValue()});
          out.back().value.Assign(*candidate);
          taken = true;
          break;
        }
      }
      if (!taken) refused.push_back(property);
    }
    return out;
  }

  // Each property change of a tracked request, and the request's answer, with each
  // allocation failing in turn. Answers the runs of the sweeps.
  int64_t SweepPropertyAnswers(const CKindRow& row, const Bytes& home, std::vector<int32_t>& refused) {
    std::vector<CChange> changes;
    OnFreshElement(row.nCode, home, [&](CElement& element, CElementFacade&, CPageFacade&) {
      changes = Changes(element, row.pfnProperties(), refused);
    });
    ::testing::Test::RecordProperty("properties_changed", std::to_string(changes.size()));
    int64_t runs = 0;
    for (const CChange& change : changes) {
      SCOPED_TRACE("property " + std::to_string(change.nProperty));
      const auto answer = [&](int64_t n) {
        OnFreshElement(row.nCode, home, [&](CElement&, CElementFacade& facade, CPageFacade& page) {
          CChecklistRenderer renderer;
          CRefBuffer written;
          page.BeginRequestTracking();
          CXError error;
          if (facade.SetProperty(change.nProperty, change.value, &error) != 1) {
            EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory)
                << "allocation " << n << ": the change failed without its number";
          }
          const int32_t answered = page.WriteRequestAnswer(static_cast<IAjaxRenderer*>(&renderer), &written);
          EXPECT_EQ(static_cast<CPage*>(m_page.Get())->GetTrackingState(), 0) << "allocation " << n;
          if (answered != 1) {
            EXPECT_EQ(written.GetLength(), 0) << "allocation " << n << ": an answer not written was handed over";
            return;
          }
          const AllocationSweep::Pause pause;
          const auto* text = reinterpret_cast<const char*>(written.GetBytes());
          pugi::xml_document document;
          const pugi::xml_parse_result parsed = document.load_buffer(text, size_t(written.GetLength()));
          EXPECT_TRUE(parsed) << "allocation " << n << ": " << parsed.description() << "\n"
                              << std::string(text, size_t(written.GetLength()));
        });
      };
      answer(0);  // what the module makes once for good is made here
      runs += RunAllocationSweep(answer);
    }
    return runs;
  }

  // ---- facade operations ----

  // Each operation of the table that the element's facade has, called with each
  // allocation failing in turn: nothing escapes to the caller and nothing is left
  // behind. Answers the runs of the sweeps; `called` gets the operations the facade has.
  int64_t SweepFacadeCalls(int32_t code, const Bytes& home, const std::vector<CFacadeCall>& calls,
                           std::vector<std::string>& called) {
    int64_t runs = 0;
    for (const CFacadeCall& call : calls) {
      SCOPED_TRACE(call.pName);
      bool applies = false;
      const auto callOnce = [&](int64_t n) {
        OnFreshElement(code, home, [&](CElement&, CElementFacade& facade, CPageFacade&) {
          try {
            applies = call.pfnCall(facade);
          } catch (...) {
            const AllocationSweep::Pause pause;  // the report's own blocks
            ADD_FAILURE() << call.pName << " let an exception escape to its caller when allocation " << n << " failed";
          }
        });
      };
      callOnce(0);  // what the module makes once for good is made here
      if (!applies) continue;
      called.push_back(call.pName);
      runs += RunAllocationSweep(callOnce);
    }
    return runs;
  }

 protected:
  CPageFrame m_frame;
  CElementRef m_page;
  std::deque<CElementRef> m_aHeld;  // the element made alone, items made on demand
  bool m_bAttached = false;
  // Makes the element of a kind that no seed holds (default: its catalogue row).
  CElement* (*m_pfnMakeAlone)(CElement* page) = nullptr;
};

// ---- the rows ---------------------------------------------------------------------------------

class KindChecklistRow : public KindChecklist, public ::testing::WithParamInterface<CKindRow> {};

// A kind a page's designer places has a seed; each seed holding it loads whole or not at
// all under every allocation failure and saves back to its bytes.
TEST_P(KindChecklistRow, ItsSeedsLoadUnderEveryAllocationFailureAndSaveBackTheirBytes) { CheckSeeds(GetParam()); }

// Each property the kind implements, changed through its facade in a tracked request,
// is answered through the page's AJAX writer under every allocation failure.
TEST_P(KindChecklistRow, EachPropertyChangeIsAnsweredUnderEveryAllocationFailure) {
  const Bytes home = HomeOf(GetParam().nCode);
  {
    const AllocationSweep::Spare spare;
    ASSERT_NE(FreshElement(GetParam().nCode, home), nullptr) << "no element of the kind";
    LetPageGo();
  }
  std::vector<int32_t> refused;
  const int64_t runs = SweepPropertyAnswers(GetParam(), home, refused);
  RecordProperty("home", home.empty() ? "alone" : "seed");
  RecordProperty("sweep_runs", std::to_string(runs));
  std::string untaken;
  for (const int32_t property : refused) untaken += std::to_string(property) + " ";
  RecordProperty("properties_taking_no_value", untaken);
}

// Each facade operation that changes the element, called under every allocation
// failure: nothing reaches the caller, nothing is left behind.
TEST_P(KindChecklistRow, ItsFacadeLetsNothingEscapeUnderEveryAllocationFailure) {
  std::vector<std::string> called;
  const int64_t runs = SweepFacadeCalls(GetParam().nCode, HomeOf(GetParam().nCode), FacadeCalls(), called);
  RecordProperty("facade_sweep_runs", std::to_string(runs));
  RecordProperty("facade_operations", std::to_string(called.size()));
  // The rows the kind brings are of its own facade's levels (some may be of a variant
  // of the kind that its row does not make, as a table's cell column).
  const std::vector<CFacadeCall> own = CKindRows<CFacadeCall>::Of(GetParam().nCode);
  EXPECT_TRUE(own.empty() || std::any_of(own.begin(), own.end(), [&](const CFacadeCall& row) {
                return std::find(called.begin(), called.end(), row.pName) != called.end();
              })) << "the rows the kind brings are of no level of its element's facade";
}

// A kind built without a seed fails the checklist (a row named like no seed stands for
// it).
TEST_F(KindChecklist, AKindWithoutASeedFails) {
  static KindChecklist* checklist;
  checklist = this;
  EXPECT_NONFATAL_FAILURE(
      checklist->CheckSeeds(CKindRow{kTypeMenu, "KindWithoutSeed", kKindSaved, &KindPropertiesNone}),
      "no seed kind_KindWithoutSeed");
}

// A facade operation that lets a failure out makes the checklist fail (a test kind whose
// operation is unguarded stands for it).
TEST_F(KindChecklist, AFacadeOperationThatLetsAFailureOutFails) {
  static KindChecklist* checklist;
  checklist = this;
  m_pfnMakeAlone = [](CElement* page) {
    CElement* made = nullptr;
    return CreateKind<CUnguardedNoteKind>(&made, page) == 1 ? made : nullptr;
  };
  EXPECT_NONFATAL_FAILURE(
      {
        std::vector<std::string> called;
        (void)checklist->SweepFacadeCalls(kTypeStatic, {}, {kUnguardedNote}, called);
      },
      "CUnguardedNoteFacade::SetNote let an exception escape to its caller");
}

// Every operation of an element facade that changes its element has a row in the table of
// the facade sweep, or is left out with its reason; a left-out operation still exists.
TEST(KindChecklistFacadeTable, EveryOperationThatChangesAnElementIsSwept) {
  const std::vector<CHostEntry> entries =
      FindHostEntries(QZ_SOURCE_DIR, kModuleFolders, false);
  for (const std::string& missing : UnsweptCalls(entries, FacadeCalls(), LeftOutCalls())) {
    ADD_FAILURE() << missing << " changes its element and has no row in FacadeCalls";
  }
  std::set<std::string> declared;
  for (const CHostEntry& entry : entries) declared.insert(entry.cls + "::" + entry.name);
  // Each table of rows is a built kind's, or the levels every kind shares.
  std::set<int32_t> built;
  for (const CKindRow& row : BuiltRows()) built.insert(row.nCode);
  for (const auto& added : CKindRows<CFacadeCall>::Sorted()) {
    EXPECT_TRUE(added.nCode == CKindRows<CFacadeCall>::kEveryKind || built.count(added.nCode))
        << added.pName << " is added under " << added.nCode << ", no built kind of the catalogue";
  }
  for (const auto& [name, reason] : LeftOutCalls()) {
    EXPECT_TRUE(declared.count(name)) << name << " is left out of the sweep but no facade declares it";
  }
}

// A test kind's facade operation without a row is named; one given a row, or left
// out, is not.
TEST(KindChecklistFacadeTable, NamesATestKindsOperationWithoutARow) {
  const std::string test = "engine/kinds/tests/UnsweptKindFacade.h";
  std::vector<std::string> files = SourcesUnder(QZ_SOURCE_DIR, kModuleFolders, false);
  files.push_back(test);
  std::vector<CHostEntry> entries = FindHostEntriesIn(QZ_SOURCE_DIR, files);
  // The test kind's own entries, known as the facades it derives from.
  std::erase_if(entries, [&](const CHostEntry& entry) { return entry.file != test; });
  EXPECT_EQ(UnsweptCalls(entries, FacadeCalls(), LeftOutCalls()),
            std::vector<std::string>{"CUnsweptNoteFacade::SetNote"});
  std::vector<CFacadeCall> withRow = FacadeCalls();
  withRow.push_back({"CUnsweptNoteFacade::SetNote", nullptr});
  EXPECT_EQ(UnsweptCalls(entries, withRow, LeftOutCalls()), std::vector<std::string>{});
  std::map<std::string, const char*> leftOut = LeftOutCalls();
  leftOut["CUnsweptNoteFacade::SetNote"] = "a test";
  EXPECT_EQ(UnsweptCalls(entries, FacadeCalls(), leftOut), std::vector<std::string>{});
}

// Every seed of the root form, the older forms and the pages of several kinds too.
class KindChecklistSeed : public KindChecklist, public ::testing::WithParamInterface<std::string> {};

TEST_P(KindChecklistSeed, LoadsWholeOrNotAtAllUnderEveryAllocationFailure) {
  for (const CSeed& seed : RootSeeds()) {
    if (seed.sName == GetParam()) SweepSeed(seed, seed.sName.rfind("kind_", 0) == 0);
  }
}

std::vector<std::string> RootSeedNames() {
  std::vector<std::string> names;
  for (const CSeed& seed : RootSeeds()) names.push_back(seed.sName);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, KindChecklistSeed, ::testing::ValuesIn(RootSeedNames()),
                         [](const ::testing::TestParamInfo<std::string>& seed) { return seed.param; });

INSTANTIATE_TEST_SUITE_P(Catalogue, KindChecklistRow, ::testing::ValuesIn(BuiltRows()),
                         [](const ::testing::TestParamInfo<CKindRow>& row) { return std::string(row.param.pName); });

}  // namespace kind_checklist
}  // namespace qz::test
