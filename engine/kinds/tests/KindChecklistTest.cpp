// The checklist every control kind passes, run over the kind catalogue: each row whose
// creator is built is checked by being built, with nothing to register.
//   - A kind a page's designer places (a saved kind) has its seeds in
//     fuzz/corpus/element_state/, named kind_<name> or kind_<name>_<what> after its row;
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
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/AllocationSweep.h"

namespace qz::test {
namespace kind_checklist {

using Bytes = std::vector<uint8_t>;

// A row of the catalogue whose creator is built.
struct CKindRow {
  int32_t nCode;
  const char* pName;
  uint32_t nFlags;
  friend void PrintTo(const CKindRow& row, std::ostream* out) { *out << row.pName << " (" << row.nCode << ")"; }
};

std::vector<CKindRow> BuiltRows() {
  std::vector<CKindRow> rows;
#define QZ_BUILT_ROW(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, BEFORE, FROM, FLAGS, ...) \
  if (&CREATOR != &NotBuilt) rows.push_back({CODE, #NAME, FLAGS});
  QZ_CONTROL_TYPE_LIST(QZ_BUILT_ROW)
#undef QZ_BUILT_ROW
  return rows;
}

// ---- the seeds --------------------------------------------------------------------------------

struct CSeed {
  std::string sName;
  Bytes aState;  // without the form byte
};

// The seeds of the root form, by name.
const std::vector<CSeed>& RootSeeds() {
  static const std::vector<CSeed> seeds = [] {
    std::vector<CSeed> out;
    const std::filesystem::path folder = std::filesystem::path(QZ_SOURCE_DIR) / "fuzz/corpus/element_state";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      if (bytes.size() < 2 || bytes[0] != 0) continue;
      out.push_back({entry.path().filename().string(), Bytes(bytes.begin() + 1, bytes.end())});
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

  // A seed's page built with each allocation failing in turn. A seed of a kind saves back to its own bytes; a seed of an older form saves to
  // the bytes of its first load.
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
    EXPECT_FALSE(seeds.empty()) << "no seed kind_" << row.pName << " in fuzz/corpus/element_state";
    for (const CSeed* seed : seeds) SweepSeed(*seed);
  }

 protected:
  CPageFrame m_frame;
};

// ---- the rows ---------------------------------------------------------------------------------

class KindChecklistRow : public KindChecklist, public ::testing::WithParamInterface<CKindRow> {};

// A kind a page's designer places has a seed; each seed holding it loads whole or not at
// all under every allocation failure and saves back to its bytes.
TEST_P(KindChecklistRow, ItsSeedsLoadUnderEveryAllocationFailureAndSaveBackTheirBytes) { CheckSeeds(GetParam()); }

// A kind built without a seed fails the checklist (a row that is not built yet stands
// for it).
TEST_F(KindChecklist, AKindWithoutASeedFails) {
  static KindChecklist* checklist;
  checklist = this;
  EXPECT_NONFATAL_FAILURE(checklist->CheckSeeds(CKindRow{kTypeMenu, "Menu", kKindSaved}), "no seed kind_Menu");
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
