// Pages built from saved states and compiled descriptions, end to end: the proxy's
// OpenPageByName through the stand-in language context, the manager's page-from-state
// and nested opening, and the entries of a description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/element/SavedChildren.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/page/PageStateLoader.h"
#include "engine/page/tests/PageTestSupport.h"
#include "engine/host/LanguageContext.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/testing/SavedBytes.h"
#include "standins/host/HostLanguageContextStub.h"

namespace qz::test {
namespace {

// Builds the children met while a saved state is read back. Only type codes 2 to 133 give a
// control: 1 and 134 both answer null. The alias starts empty, so the names the tests look up
// later, such as CELL, come from the loaded bytes.
CElement* MakeLoadedControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  return new CTrackedControl(type, "");
}

class PageLoaderTest : public LanguageContextFixture {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the factory is already in place
  // when set-up code runs.
  PageLoaderTest() { m_factory = &MakeLoadedControl; }
  // A compiled description: a page with a cell holding a static, an edit and a button.
  static Bytes Description(const char16_t* name = u"PAGE_A", const char16_t* frames = nullptr) {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(name);
    // Without a frame list both the list and option 0 stay untouched, which gives a plain page
    // that opens alone.
    if (frames) {
      page.Settings().m_sFrameList = frames;
      page.SetOption(0, true);
    }
    page.Settings().m_sTitle = u"Accueil";
    CTrackedControl* cell = AddTracked(&page, 3, "CELL");
    // STC1 goes into the cell, not the page, so that loading must rebuild a nested child and its
    // owner. It shares type 3 with the cell, so only alias and owner tell the two apart.
    AddTracked(cell, 3, "STC1");
    AddTracked(&page, 2, "EDT1");
    AddTracked(&page, 4, "BTN1");
    CByteBuffer buffer;
    page.SaveToBuffer(buffer);
    // The bytes are copied out because the buffer ends with this function.
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  }
  // Counts whole lines that match exactly. The log keeps growing during a test, so a repeated
  // check has to compare with an earlier count.
  size_t Count(const std::string& line) const {
    const std::vector<std::string> log = m_lang.Log(m_context);
    return size_t(std::count(log.begin(), log.end(), line));
  }
};

TEST_F(PageLoaderTest, OpenPageByNameLoadsTheDescriptionAndFindsItsControls) {
  const Bytes description = Description();
  m_lang.SetDescription(m_context, description.data(), description.size());
  m_lang.SetPath(m_context, u"/srv/pages/page_a.qzp");
  // An arbitrary marker: the same value must come back in the ReleaseHeldObject line checked at
  // the end.
  m_lang.SetAnswer(m_context, "HeldObject", 0x1234);
  CXError error;
  CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_A", 65541, &m_project, &error);
  ASSERT_NE(facade, nullptr) << error.GetId();
  EXPECT_TRUE(error.IsCleared());
  auto* page = dynamic_cast<CPage*>(&facade->GetElement());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsActive());
  EXPECT_EQ(Manager().GetCurrentPage(), static_cast<IEnginePage*>(page));
  EXPECT_EQ(Manager().GetPages().size(), 1u);
  EXPECT_EQ(page->Settings().m_sTitle, u"Accueil");
  EXPECT_EQ(page->Settings().m_sPhysicalPath, u"/srv/pages/page_a.qzp");
  EXPECT_EQ(page->Settings().m_nLoadMode, 65541);
  // The four include STC1, so the page's element list also covers controls nested in a cell.
  EXPECT_EQ(page->Elements().size(), 4u);
  const struct {
    const char* alias;
    int32_t type;
    const char* owner;
  } controls[] = {{"CELL", 3, nullptr}, {"STC1", 3, "CELL"}, {"EDT1", 2, nullptr}, {"BTN1", 4, nullptr}};
  // A null owner in the table stands for the page itself.
  for (const auto& c : controls) {
    CElement* found = page->FindElementByName(c.alias, false);
    ASSERT_NE(found, nullptr) << c.alias;
    EXPECT_EQ(found->GetTypeCode(), c.type) << c.alias;
    EXPECT_EQ(found->GetOwner(), c.owner ? page->FindElementByName(c.owner, false) : page) << c.alias;
  }
  EXPECT_EQ(Count("ReleaseHeldObject 0x1234"), 1u);
  // A successful opening leaves no pending mode behind, whereas an opening without a language
  // context keeps it.
  EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 0);
  facade->Release();
}

TEST_F(PageLoaderTest, AFailedOpeningAnswersNoPageReleasesTheHeldObjectAndListsNothing) {
  const Bytes description = Description();
  // The wrong-version bytes keep the first four bytes of a good description and put 0x60010 in the
  // next four. That version word gets its own error, 310084, while missing or cut bytes give
  // 310011.
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"no description", Bytes{}, 310011},
      {"cut description", Bytes(description.begin(), description.begin() + 20), 310011},
      {"wrong version", Bytes(description.begin(), description.begin() + 4) << Le32(0x60010), 310084},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_lang.SetDescription(m_context, c.bytes.data(), c.bytes.size());
    m_lang.SetAnswer(m_context, "HeldObject", 0x99);
    // All the cases share one log, so each must add exactly one release to the count taken here.
    const size_t before = Count("ReleaseHeldObject 0x99");
    CXError error;
    EXPECT_EQ(m_proxy->OpenPageByName(u"PAGE_A", 0, &m_project, &error), nullptr);
    EXPECT_EQ(error.GetId(), c.error);
    EXPECT_EQ(Count("ReleaseHeldObject 0x99"), before + 1);
    EXPECT_TRUE(Manager().GetPages().empty());
    EXPECT_EQ(Manager().GetCurrentPage(), nullptr);
  }
  // Without a language context nothing is loaded and the pending mode waits.
  CTestProject alone{u"ALONE"};
  CXError error;
  EXPECT_EQ(m_proxy->OpenPageByName(u"PAGE_A", 65543, &alone, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310019);
  EXPECT_EQ(Manager().GetMainInterface()->GetPendingLoadMode(), 65543);
}

TEST_F(PageLoaderTest, FramePagesOpenWithTheirParentAndLoopsEnd) {
  // The list holds an empty entry and the page's own name. Neither opens anything, so only PAGE_B
  // joins PAGE_A and two pages are listed.
  const Bytes framed = Description(u"PAGE_A", u"PAGE_B,,PAGE_A");
  const Bytes inner = Description(u"PAGE_B");
  // The queue order must follow the load order: the parent's bytes answer the first load and the
  // frame's bytes the second.
  m_lang.QueueDescription(m_context, framed.data(), framed.size());
  m_lang.QueueDescription(m_context, inner.data(), inner.size());
  CXError error;
  CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_A", 0, &m_project, &error);
  ASSERT_NE(facade, nullptr) << error.GetId();
  auto* page = dynamic_cast<CPage*>(&facade->GetElement());
  ASSERT_EQ(Manager().GetPages().size(), 2u);  // PAGE_A, already open, is not opened again
  auto* frame = dynamic_cast<CPage*>(Manager().GetPages()[1]->GetPageElement());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(std::u16string(frame->GetName()), u"PAGE_B");
  EXPECT_EQ(frame->GetParentPage(), page);
  // The frame opens after its parent, yet the parent must remain the current page.
  EXPECT_EQ(Manager().GetCurrentPage(), static_cast<IEnginePage*>(page));
  facade->Release();
  // Closes the pages of the first half, so the last checks for active pages and a current page
  // concern the loop alone.
  Manager().CloseOpenPages(nullptr, 0);

  // Every load answers a page whose frame list names a page that never gets open:
  // the nesting ends with an error and every page opened so far is closed.
  const Bytes loop = Description(u"PAGE_C", u"PAGE_D");
  // One fixed description answers each load, so the page loaded for PAGE_D is again called PAGE_C
  // and the search for an open PAGE_D misses every time.
  m_lang.SetDescription(m_context, loop.data(), loop.size());
  CXError loopError;
  EXPECT_EQ(m_proxy->OpenPageByName(u"PAGE_C", 0, &m_project, &loopError), nullptr);
  EXPECT_EQ(loopError.GetId(), 310019);
  // Looks at activity, not at an empty list, so closed pages that are still listed pass too.
  for (IEnginePage* open : Manager().GetPages()) EXPECT_FALSE(open->IsActive());
  EXPECT_EQ(Manager().GetCurrentPage(), nullptr);
}

TEST_F(PageLoaderTest, NestedOpeningUsesTheFixedModeOfTheCurrentProject) {
  const Bytes description = Description();
  m_lang.SetDescription(m_context, description.data(), description.size());
  CPageTarget target(u"PAGE_A", &m_project);
  IPageEngineMain* main = Manager().GetMainInterface();
  // The preconditions are added one at a time: first a current project, then a component. Each
  // refusal answers 0.
  EXPECT_EQ(main->OpenNestedPage(&target, 0, 65542), 0);  // no current project
  Manager().SetCurrentProject(&m_project);
  EXPECT_EQ(main->OpenNestedPage(&target, 0, 65542), 0);  // no component of the module
  m_lang.SetAnswer(m_context, "FindComponent", 0x4000);
  const intptr_t answer = main->OpenNestedPage(&target, 1, 65542);
  ASSERT_NE(answer, 0);
  // The answer is a facade pointer carried as an integer, so it is cast back here and released
  // below.
  auto* facade = reinterpret_cast<CElementFacade*>(answer);
  EXPECT_NE(dynamic_cast<CPage*>(&facade->GetElement())->FindElementByName("EDT1", false), nullptr);
  // The whole line is compared, including the "(nil)" that glibc prints for a null pointer, so a
  // change to any logged argument fails here.
  EXPECT_EQ(Count("LoadPageDescription mode=65542 flags=516 caller=(nil) caller2=(nil) raise=0 value=0 w6=0 w20=-1"),
            1u);
  facade->Release();
  // Leaves the manager without a pointer to the fixture's project before tear-down.
  Manager().SetCurrentProject(nullptr);
}

TEST_F(PageLoaderTest, CreatePageFromStateAnswersTheFacadeOrCopiesTheError) {
  const Bytes description = Description();
  CByteBuffer state;
  state.Assign(description.data(), int32_t(description.size()));
  IPageEngineMain* main = Manager().GetMainInterface();
  CXError error;
  CElementFacade* facade = main->CreatePageFromState(&state, 0, &error);
  ASSERT_NE(facade, nullptr);
  auto* page = dynamic_cast<CPage*>(&facade->GetElement());
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->FindElementByName("STC1", false), nullptr);
  // Unlike OpenPageByName, building from a state neither activates the page nor lists it with the
  // manager.
  EXPECT_FALSE(page->IsActive());
  EXPECT_TRUE(Manager().GetPages().empty());
  facade->Release();

  // Just two words, the second being 0x60005. This path reports 310014, not the 310084 that
  // OpenPageByName gives for its wrong version.
  const Bytes bad = Le32(2) << Le32(0x60005);
  state.Assign(bad.data(), int32_t(bad.size()));
  EXPECT_EQ(main->CreatePageFromState(&state, 0, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310014);
}

TEST(DescriptionEntries, EntriesAreReadStrictly) {
  // An entry is a size word, a name ending in NUL, an optional first array and a second array,
  // each array led by its count. The size includes its own four bytes: E1 with both arrays has 3 +
  // 12 + 8 = 23 bytes of content, so the word holds 27.
  auto entry = [](const char* name, bool firstArray) {
    Bytes content(name, name + std::char_traits<char>::length(name));
    content.push_back(0);
    if (firstArray) content = content << Le32(2) << Le32(7) << Le32(8);
    content = content << Le32(1) << Le32(9);
    return Le32(uint32_t(content.size() + 4)) << content;
  };
  // Under header1 entries carry both arrays; under header0 they carry only the second.
  const Bytes header1 = Le32(12) << Le32(1) << Le32(1);
  const Bytes header0 = Le32(12) << Le32(0) << Le32(0);
  std::vector<std::string> seen;
  // The callback receives five values per array whatever the stored count, with zeros filling the
  // rest: 7 8 becomes 7 8 0 0 0.
  auto record = [&seen](const char* name, const int32_t (&a)[5], const int32_t (&b)[5]) {
    std::string line = name;
    for (int32_t v : a) line += " " + std::to_string(v);
    for (int32_t v : b) line += " " + std::to_string(v);
    seen.push_back(line);
  };
  const Bytes two = header1 << Le32(2) << entry("E1", true) << entry("E2", true);
  ReadDescriptionEntries(two.data(), two.size(), record);
  EXPECT_EQ(seen, (std::vector<std::string>{"E1 7 8 0 0 0 9 0 0 0 0", "E2 7 8 0 0 0 9 0 0 0 0"}));
  seen.clear();
  const Bytes version0 = header0 << Le32(1) << entry("E0", false);
  ReadDescriptionEntries(version0.data(), version0.size(), record);
  EXPECT_EQ(seen, (std::vector<std::string>{"E0 0 0 0 0 0 9 0 0 0 0"}));
  // Null with size 0 means no entries and no error, so only the E0 line remains.
  ReadDescriptionEntries(nullptr, 0, record);
  EXPECT_EQ(seen.size(), 1u);

  // The first two counts promise entries that do not follow, and the third case has an entry size
  // of 9 with nothing behind it. In the last, header1 makes the reader take the 1 and 9 as the
  // first array, leaving no bytes for the second.
  const Bytes damaged[] = {header1 << Le32(1000000), header1 << Le32(0xFFFFFFFF), header1 << Le32(1) << Le32(9),
                           Le32(5), header1 << Le32(1) << entry("E1", false)};
  for (const Bytes& bytes : damaged) {
    EXPECT_EQ(ErrorOf([&] { ReadDescriptionEntries(bytes.data(), bytes.size(), record); }), 310011);
  }
}

}  // namespace
}  // namespace qz::test
