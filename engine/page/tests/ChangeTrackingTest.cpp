/*
 * Checks change tracking from the property change to the written answer. A fixture builds a small
 * page of tracked controls; the tests start tracking, mark properties as modified and compare the
 * access list, the reference counts and the host's report calls with what is expected. Tracking
 * starts only from idle, so a test ends one request before it begins the next. The last two tests
 * fill an access list directly and follow image descriptions from a cache into the answer text.
 */
#include <gtest/gtest.h>

#include "engine/browser/tests/ImageInfoTestSupport.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/errors/ErrorTable.h"

namespace qz::test {
namespace {

// A page of the kinds the recording rules move changes between.
class TrackingFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
    radio = AddTracked(m_page, 3, "RADIO");
    radioItem = AddTracked(radio, 51, "RADIO_1");
    table = AddTracked(m_page, 9, "TABLE");
    cell = AddTracked(table, 54, "CELL");
    // Read back by ChangesOfTheCellKeepTheirRow, which expects this row in the reference that
    // reaches TABLE.
    cell->row = 4;
    editInRow = AddTracked(table, 2, "EDT_ROW");
    pager = AddTracked(m_page, 21, "PAGER");
    // Ties the pager to TABLE by alias. This is why changes of CELL and EDT_ROW expect PAGER:1
    // after TABLE:-1, while property 5 of TABLE itself expects no pager entry.
    pager->pagedList = u"TABLE";
    edit = AddTracked(m_page, 2, "EDT");
    noAlias = AddTracked(m_page, 2, "");
    upload = AddTracked(m_page, 73, "UPLOAD");
    m_page->Open(nullptr);
    m_page->GetContextHolder()->Attach(Host(), m_page);
  }
  void TearDown() override {
    // The context holder is reached through the page, so it is detached before the page's
    // reference is given back.
    m_page->GetContextHolder()->Detach(false, false);
    m_page->Release();
    EngineFixture::TearDown();
  }
  CTrackedControl* ByAlias(const std::string& alias) {
    // The cast is unchecked, so it holds only for aliases of the controls added as tracked ones.
    // An unknown alias stays null, which the caller has to test.
    return static_cast<CTrackedControl*>(m_page->FindElementByName(alias.c_str(), false));
  }
  size_t Reports() { return Calls("Exec.ReportWarning").size() + Calls("Exec.ReportError").size(); }

  CPage* m_page = nullptr;
  CTrackedControl* radio = nullptr;
  CTrackedControl* radioItem = nullptr;
  CTrackedControl* table = nullptr;
  CTrackedControl* cell = nullptr;
  CTrackedControl* editInRow = nullptr;
  CTrackedControl* pager = nullptr;
  CTrackedControl* edit = nullptr;
  CTrackedControl* noAlias = nullptr;
  CTrackedControl* upload = nullptr;
};

// Each case changes one property and lists the pairs expected in recording order, written as
// alias:property. The same change can depend on the page format: property 3 of RADIO_1 becomes
// RADIO:-1 in format 7158 but RADIO:1 in format 7152.
TEST_F(TrackingFixture, RecordingRules) {
  const struct {
    const char* what;
    const char* alias;  // the element whose property changes
    int32_t property;
    uint32_t format;
    int32_t state;
    std::vector<std::string> recorded;
    bool refused;
  } cases[] = {
      {"radio value, current format", "RADIO_1", 1, 7158, 1, {"RADIO:1"}, false},
      {"radio caption, current format", "RADIO_1", 3, 7158, 1, {"RADIO:-1"}, false},
      {"radio caption, older format", "RADIO_1", 3, 7152, 1, {"RADIO:1"}, false},
      {"cell of a table row", "CELL", 1, 7158, 1, {"TABLE:-1", "PAGER:1"}, false},
      {"control in a table row", "EDT_ROW", 1, 7158, 2, {"TABLE:-1", "PAGER:1"}, false},
      {"table size: no pager", "TABLE", 5, 7158, 1, {"TABLE:5"}, false},
      {"table caption", "TABLE", 17, 7158, 1, {"TABLE:3"}, false},
      {"edit value", "EDT", 1, 7158, 1, {"EDT:21"}, false},
      {"edit state records visibility", "EDT", 12, 7158, 1, {"EDT:18", "EDT:12"}, false},
      {"property 46", "EDT", 46, 7158, 1, {"EDT:47", "EDT:48", "EDT:49", "EDT:50", "EDT:51", "EDT:10"}, true},
      {"pager value", "PAGER", 5, 7158, 1, {"PAGER:5"}, false},
      {"upload value", "UPLOAD", 1, 7158, 1, {}, true},
      {"unknown property", "EDT", 200, 7158, 1, {"EDT:200"}, false},
      {"synchronised variables only", "EDT", 1, 7158, 3, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_page->SetFormat(c.format);
    // Starts state 2 or 3. A case for state 1 has to end this again first, because a begin call
    // does nothing unless the tracking is idle.
    m_page->BeginProcedureTracking(c.state == 2);
    if (c.state == 1) {
      m_page->EndRequestTracking();
      m_page->BeginRequestTracking();
    } else if (c.state == 3) {
      m_page->EndRequestTracking();
      m_page->BeginProcedureTracking(false);
    }
    // Forgets the host calls made so far, so that Reports counts only those caused by the change
    // below.
    testing::StandInHost().Reset();
    CElement* element = ByAlias(c.alias);
    ASSERT_NE(element, nullptr);
    // The call answers 0 in every case, also when the change is refused or only synchronised
    // variables are wanted; a refusal shows only as a warning at the host.
    EXPECT_EQ(MarkPropertyModified(element, c.property), 0);
    // Refused does not mean that nothing was recorded: property 46 leaves six pairs and still
    // gives one warning, while the upload value leaves none.
    EXPECT_EQ(DescribeAccessList(m_page->AccessList()), c.recorded);
    EXPECT_EQ(Reports(), c.refused ? 1u : 0u);
    if (c.refused) {
      const auto reports = Calls("Exec.ReportWarning");
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].anArgs[0], errors::kWarnUntrackedChange);
    }
    // Empties the list and returns to idle; otherwise the next case would find these pairs and
    // could not begin its own state.
    m_page->EndRequestTracking();
  }
}

TEST_F(TrackingFixture, EmptyAliasAndRepeatedChanges) {
  m_page->BeginRequestTracking();
  MarkPropertyModified(noAlias, 1);
  // A control with an empty alias is left out of the list and is not even told of an access.
  EXPECT_TRUE(m_page->AccessList().IsEmpty());
  EXPECT_TRUE(noAlias->accesses.empty());

  const int32_t refs = edit->GetRefCount();
  MarkPropertyModified(edit, 5);
  MarkPropertyModified(edit, 5);
  EXPECT_EQ(DescribeAccessList(m_page->AccessList()), std::vector<std::string>{"EDT:5"});
  // The element is told of both changes, but the pair is listed once and holds one reference.
  EXPECT_EQ(edit->accesses.size(), 2u);
  EXPECT_EQ(edit->GetRefCount(), refs + 1);
  m_page->EndRequestTracking();
  EXPECT_EQ(edit->GetRefCount(), refs);
  // The end of access is told once per listed pair, not once per change.
  EXPECT_EQ(edit->ends, std::vector<int32_t>{5});
}

TEST_F(TrackingFixture, ChangesOfTheCellKeepTheirRow) {
  m_page->BeginRequestTracking();
  MarkPropertyModified(cell, 1);
  ASSERT_FALSE(table->accesses.empty());
  EXPECT_EQ(table->accesses[0], CPropertyRef::Form0(4, -1));
  m_page->EndRequestTracking();
}

TEST_F(TrackingFixture, EveryEndReleasesTheListAndThePendingAnswer) {
  const int32_t refs = edit->GetRefCount();
  const int32_t tableRefs = table->GetRefCount();
  // Joined low word first, these words mean start 0, count 10, both totals 50, end flag 0 and
  // first -1, since -1 in both halves gives a 64-bit -1.
  const int32_t words[10] = {0, 0, 10, 50, 0, 50, 0, 0, -1, -1};

  // Written answer.
  m_page->BeginRequestTracking();
  MarkPropertyModified(edit, 5);
  m_page->SetPendingListAnswer(table, words, nullptr);
  // Without a renderer and an output buffer the answer uses the plain renderer and goes out
  // through the request service. The tracking is ended as the call returns, which the next three
  // checks show.
  EXPECT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(m_page->GetTrackingState(), CPage::kTrackIdle);
  EXPECT_TRUE(m_page->AccessList().IsEmpty());
  EXPECT_EQ(m_page->GetPendingListAnswer(), nullptr);

  // A write that failed after the state went to 0: ending the request still releases.
  m_page->BeginRequestTracking();
  MarkPropertyModified(edit, 5);
  m_page->SetPendingListAnswer(table, words, nullptr);
  EXPECT_EQ(table->GetRefCount(), tableRefs + 1);
  static_cast<void>(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr));
  // The write has already ended the tracking, so this second end must change nothing: the counts
  // below show each reference given back exactly once.
  m_page->EndRequestTracking();
  EXPECT_EQ(edit->GetRefCount(), refs);
  EXPECT_EQ(table->GetRefCount(), tableRefs);

  // Idle pages and pages with host flag 4 record nothing.
  MarkPropertyModified(edit, 5);
  EXPECT_TRUE(m_page->AccessList().IsEmpty());
}

TEST_F(TrackingFixture, AccessListSortsByElementThenProperty) {
  m_page->BeginRequestTracking();
  for (int32_t property : {41, 5, 18}) MarkPropertyModified(edit, property);
  MarkPropertyModified(radio, 5);
  const auto sorted = m_page->AccessList().Sorted();
  ASSERT_EQ(sorted.size(), 4u);
  for (size_t i = 1; i < sorted.size(); ++i) {
    const uint64_t before = sorted[i - 1].pElement->GetUniqueId();
    const uint64_t after = sorted[i].pElement->GetUniqueId();
    const bool ordered = before < after || (sorted[i - 1].pElement == sorted[i].pElement &&
                                            sorted[i - 1].nProperty < sorted[i].nProperty);
    EXPECT_TRUE(ordered) << i;
  }
  // The list itself still has its recording order, because Sorted works on a copy.
  EXPECT_EQ(DescribeAccessList(m_page->AccessList()),
            (std::vector<std::string>{"EDT:41", "EDT:5", "EDT:18", "RADIO:5"}));
  m_page->EndRequestTracking();
}

}  // namespace
}  // namespace qz::test

namespace qz::test {
namespace {

TEST_F(TrackingFixture, AccessListAnswersPairsOnceAcrossGrowth) {
  // Filled directly and not through the page, so the refresh rules do not move any pair.
  CAccessList list;
  std::vector<CTrackedControl*> controls;
  for (int i = 0; i < 300; ++i) controls.push_back(AddTracked(m_page, 2, ("C" + std::to_string(i)).c_str()));
  for (int32_t property : {-1, 0, 63, 64, 136, 137, -2, 200}) {
    for (CTrackedControl* control : controls) EXPECT_TRUE(list.Add(control, property));
  }
  for (int32_t property : {-1, 136, 200, -2}) {
    EXPECT_FALSE(list.Add(controls[7], property));
    EXPECT_TRUE(list.Contains(controls[299], property));
  }
  EXPECT_FALSE(list.Contains(controls[0], 5));
  EXPECT_FALSE(list.Contains(edit, 200));
  EXPECT_EQ(list.Size(), 8u * 300u);
  // The properties form the outer loop, so entries 0 to 299 have property -1 and entry 300 is the
  // first with property 0.
  EXPECT_EQ(list.Entries()[300].nProperty, 0);
  list.Clear();
  EXPECT_FALSE(list.Contains(controls[0], -1));
  // Clear must forget the keys as well as the entries, or this pair would still count as recorded.
  EXPECT_TRUE(list.Add(controls[0], -1));
}

// The images the page shows in a request: their stored descriptions end the AJAX
// answer, escaped; the page's keys are read once; closing the page closes its handle
// on the data file; the store's failures reach the host as the page's reports.
TEST_F(TrackingFixture, AnswersCarryTheDescriptionsOfThePagesImages) {
  // The page works with these two locals from JoinManager on, so it must be detached and moved
  // back to the fixture's manager before the test returns.
  CCacheServices services;
  CImageInfoCache cache(services);
  services.cache = &cache;
  // The page belongs to a manager whose services are the test's.
  m_page->JoinManager(std::make_shared<CPageEngineSide>(&Manager(), &services));
  const Key key = MakeKey(0xA0);
  {
    // The description is stored through a separate client, so the page later has to find it in the
    // cache. Its text contains quotes and a less-than sign to exercise the escaping.
    CRecordingCaller caller;
    CImageInfoPageClient other(&cache, &caller);
    other.AddImageKey(key.data(), &caller);
    CImageInfoAccessor* accessor = cache.CreateAccessor(&caller);
    ASSERT_TRUE(accessor->StoreImageInfo(key.data(), "{\"w\":640,\"t\":\"a<b\"}", &caller));
    accessor->Release();
  }
  auto answerOf = [&] {
    // Each call is a whole request: the write leaves the tracking idle, so the lambda can be
    // called repeatedly.
    m_page->BeginRequestTracking();
    CRefBuffer answer;
    EXPECT_TRUE(m_page->WriteRequestAnswer(nullptr, 0, answer));
    return std::string(answer.GetText(), static_cast<size_t>(answer.GetLength()));
  };
  // No image shown yet: no gallery part.
  EXPECT_EQ(answerOf().find("GALERIESIDS"), std::string::npos);

  CImageInfoPageClient* images = m_page->GetImageSet();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(m_page->GetImageSet(), images);
  CRecordingCaller control;  // the image control's context, with the data file's directory
  images->AddImageKey(key.data(), &control);
  images->AddImageKey(MakeKey(1).data(), nullptr);  // shown, never described
  // Two hexadecimal digits for each key byte and one place for the terminating zero.
  char hex[2 * kImageKeySize + 1];
  FormatImageKey(key.data(), hex);
  const std::string gallery = "<GALERIESIDS>{&quot;" + std::string(hex) +
                              "&quot;:{&quot;w&quot;:640,&quot;t&quot;:&quot;a&lt;b&quot;}}</GALERIESIDS></ZAJAX>";
  const std::string first = answerOf();
  ASSERT_GE(first.size(), gallery.size());
  // Only the tail is compared. The key that was never described must not appear in it, although
  // the page showed that image too.
  EXPECT_EQ(first.substr(first.size() - gallery.size()), gallery);
  // The keys were read: the next answer has an empty set.
  const std::string second = answerOf();
  EXPECT_NE(second.find("<GALERIESIDS>{}</GALERIESIDS></ZAJAX>"), std::string::npos) << second;

  EXPECT_EQ(services.disk.contexts, 1);
  m_page->Detach(nullptr);
  EXPECT_EQ(services.disk.contexts, 0);

  // A store that cannot read its data file: no gallery part, and one report through
  // the page.
  m_page->GetImageSet()->AddImageKey(key.data(), &control);
  services.disk.failSearch = true;
  // The host's calls add up over the test, so the new report is measured as a difference.
  const size_t before = Reports();
  EXPECT_EQ(answerOf().find("GALERIESIDS"), std::string::npos);
  EXPECT_EQ(Reports(), before + 1);
  m_page->Detach(nullptr);  // before the store goes
  m_page->JoinManager(Manager().GetEngineSide());
}

}  // namespace
}  // namespace qz::test
