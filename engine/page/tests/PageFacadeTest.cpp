/*
 * Drives a real CPage through its CPageFacade and checks each call against what the page keeps:
 * its settings, its flags word, its plane state and the flag copy in the manager. The fixture
 * builds a fresh page for every test and holds one reference to the page and one to the facade
 * until teardown. Test controls hang below the page as children and record the opening and output
 * calls that reach them, and a small visitor counts the facades a walk hands out. Tests of the
 * opening and of the output passes first add the page to the manager and open it, because a closed
 * page runs no passes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/host/HostServices.h"
#include "engine/page/PageFacade.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/Date.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace {

// A control of any type that counts the page's calls: its opening (internal pages and
// templates) and its two output passes, each answering as the test says.
class CFacadeControl final : public CNamedTestControl, public IPageOpeningPart {
 public:
  using CNamedTestControl::CNamedTestControl;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The call is counted before the failure is raised, so a control that fails still shows that it
  // was reached.
  void RunOpening(CXError* context) override {
    ++openings;
    if (failOpening && context) context->SetError(310011);
  }
  // Records the argument before answering, so a refused pass still leaves its entry, for example
  // "1:6".
  int32_t OnOutputPass1(int32_t b) override {
    passes.push_back("1:" + std::to_string(b));
    return pass1;
  }
  // Records both arguments in call order, for example "2:5,6".
  int32_t OnOutputPass2(int32_t a, int32_t b) override {
    passes.push_back("2:" + std::to_string(a) + "," + std::to_string(b));
    return pass2;
  }

  int openings = 0;
  bool failOpening = false;
  // 1 lets the passes go on, 0 refuses and ends them.
  int32_t pass1 = 1;
  int32_t pass2 = 1;
  std::vector<std::string> passes;
};

// The parent keeps the control alive once the creator's reference is released, so the returned
// pointer is borrowed and must not be released by the test.
CFacadeControl* AddFacadeControl(CContainerElement* parent, int32_t type, const char* alias) {
  auto* control = new CFacadeControl(type, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

class CNamePrefix final : public IPageNameContext {
 public:
  // Only the pointer is kept, so the prefix text has to outlive this object; the tests pass
  // literals.
  explicit CNamePrefix(const char16_t* prefix) : m_prefix(prefix) {}
  const char16_t* GetNamePrefix() override { return m_prefix; }

 private:
  const char16_t* m_prefix;
};

class CCountingVisitor final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade*) override {
    ++visits;
    return 0;
  }
  int visits = 0;
};

class PageFacadeFixture : public EngineFixture {
 protected:
  // GetFacade hands out a reference of its own, which TearDown gives back. The alias and the name
  // differ on purpose: the full name is built from "Orders", not from "PAGE".
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
    m_page->SetName(u"Orders");
    m_facade = dynamic_cast<CPageFacade*>(m_page->GetFacade());
    ASSERT_NE(m_facade, nullptr);
  }
  void TearDown() override {
    m_facade->Release();
    m_page->Release();
    EngineFixture::TearDown();
  }
  // A null text turns into "<null>", so a getter that answers null fails a comparison with ""
  // instead of passing as empty.
  std::string Text(const char16_t* text) { return platform::Utf16ToUtf8(text ? text : u"<null>"); }

  CPage* m_page = nullptr;
  CPageFacade* m_facade = nullptr;
};

TEST_F(PageFacadeFixture, TheControlOperationsServeThePage) {
  CFacadeControl* first = AddFacadeControl(m_page, 2, "A");
  AddFacadeControl(m_page, 3, "B");
  EXPECT_EQ(m_facade->GetChildCount(), 2);
  CElementFacade* child = m_facade->GetChildFacade(0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(&child->GetElement(), first);
  // Facades obtained by index or by alias come with a reference that the caller must release.
  child->Release();
  m_facade->SetOption0(1);
  EXPECT_EQ(m_facade->GetOption0(), 1);
  m_facade->SetGroups(u"G");
  EXPECT_EQ(Text(m_facade->GetGroups()), "G");

  // The page's element list.
  EXPECT_EQ(m_facade->GetElementCount(), 2);
  // With two elements the valid indexes are 0 and 1, so -1 and 2 lie just outside either end.
  for (int32_t i : {-1, 2}) EXPECT_EQ(m_facade->GetElementFacade(i), nullptr) << i;
  CElementFacade* listed = m_facade->GetElementFacade(0);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(&listed->GetElement(), first);
  listed->Release();
  CElementFacade* found = m_facade->FindElementFacade("B");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetTypeCode(), 3);
  found->Release();
  EXPECT_EQ(m_facade->FindElementFacade("NOBODY"), nullptr);
  EXPECT_EQ(m_facade->FindElementFacade(nullptr), nullptr);
  EXPECT_EQ(m_facade->RegisterHostObject(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(m_facade->RestoreFromBuffer(nullptr, nullptr), 0);
}

TEST_F(PageFacadeFixture, TextSettersCopyAndGettersNeverAnswerNull) {
  using Setter = void (CPageFacade::*)(const char16_t*);
  using Getter = const char16_t* (CPageFacade::*)();
  // Each row pairs a setter with its getter, so one loop puts every text through the same steps:
  // empty at first, copied when set, empty again after null.
  const struct {
    Setter set;
    Getter get;
    const char* name;
  } texts[] = {
      {&CPageFacade::SetFrameList, &CPageFacade::GetFrameList, "frame list"},
      {&CPageFacade::SetHostTextB, &CPageFacade::GetHostTextB, "host text B"},
      {&CPageFacade::SetVirtualPath, &CPageFacade::GetVirtualPath, "virtual path"},
      {&CPageFacade::SetRightsPages, &CPageFacade::GetRightsPages, "rights pages"},
      {&CPageFacade::SetDeadlineText1, &CPageFacade::GetDeadlineText1, "deadline text 1"},
      {&CPageFacade::SetDeadlineText2, &CPageFacade::GetDeadlineText2, "deadline text 2"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(Text((m_facade->*t.get)()), "") << t.name;
    std::u16string given = u"a,b";
    (m_facade->*t.set)(given.c_str());
    given = u"changed";  // the page keeps its own copy
    EXPECT_EQ(Text((m_facade->*t.get)()), "a,b") << t.name;
    (m_facade->*t.set)(nullptr);
    EXPECT_EQ(Text((m_facade->*t.get)()), "") << t.name;
  }
  for (Getter get : {&CPageFacade::GetParamName, &CPageFacade::GetParamValue, &CPageFacade::GetLoadedDescription}) {
    EXPECT_EQ(Text((m_facade->*get)()), "");
  }
  m_facade->SetHostTextC(u"c");
  EXPECT_EQ(m_page->Settings().m_sHostTextC, u"c");
  m_page->Settings().m_sParamName = u"p";
  EXPECT_EQ(Text(m_facade->GetParamName()), "p");
  // Both getters hand out the address of the page's own member, not of a copy.
  EXPECT_EQ(m_facade->GetDescriptionSlot(), &m_page->Settings().m_oDescriptionSlot);
  EXPECT_EQ(m_facade->GetTarget(), &m_page->Target());

  CRefString name;
  COutText out(name);
  CNamePrefix prefix(u"Project");
  CNamePrefix empty(u"");
  // The same output text serves all three calls, so each result must replace the one before. The
  // dot appears only with a prefix that has text: an empty prefix and no prefix both give plain
  // "Orders".
  m_facade->GetFullName(&out, &prefix);
  EXPECT_EQ(Text(name.GetText()), "Project.Orders");
  m_facade->GetFullName(&out, &empty);
  EXPECT_EQ(Text(name.GetText()), "Orders");
  m_facade->GetFullName(&out, nullptr);
  EXPECT_EQ(Text(name.GetText()), "Orders");
}

TEST_F(PageFacadeFixture, WordsFlagsAndOptions) {
  m_facade->SetHostWord(17);
  EXPECT_EQ(m_facade->GetHostWord(), 17);
  m_facade->SetLayoutMode(3);
  EXPECT_EQ(m_facade->GetLayoutMode(), 3);
  // 65542 is 0x10006 and needs more than 16 bits, so a value cut to a short would be noticed.
  m_page->Settings().m_nLoadMode = 65542;
  m_page->Settings().m_nHostPageValue = 9;
  int32_t loadMode = 0;
  EXPECT_EQ(m_facade->GetLoadWords(&loadMode), 9);
  EXPECT_EQ(loadMode, 65542);
  EXPECT_EQ(m_facade->GetLoadWords(nullptr), 9);

  EXPECT_EQ(m_facade->SetOption(40, 1), 1);  // bits 32 and above fall on the flags word
  EXPECT_EQ(m_facade->HasOption(40), 1);
  // The 0 here is not a failure, since option 3 reads back as set on the next line; only the
  // answer differs from that for option 40.
  EXPECT_EQ(m_facade->SetOption(3, 1), 0);
  EXPECT_EQ(m_facade->HasOption(3), 1);
  m_facade->SetOption(40, 0);

  EXPECT_EQ(m_facade->IsOpen(), 0);
  m_facade->SetFlag3();
  EXPECT_NE(m_page->GetFlagsWord() & (1u << 3), 0u);
  EXPECT_EQ(m_facade->GetFlag6(), 0);
  m_facade->SetFlag9(1);
  EXPECT_NE(m_page->GetFlagsWord() & (1u << 9), 0u);
  // The page's bit 9 is mirrored in the manager, and both must follow when it is set and when it
  // is cleared.
  EXPECT_EQ(Manager().GetPageFlagCopy(), 1);
  m_facade->SetFlag9(0);
  EXPECT_EQ(m_page->GetFlagsWord() & (1u << 9), 0u);
  EXPECT_EQ(Manager().GetPageFlagCopy(), 0);

  // The pointer leads to the page's live word, so a write through it changes the page: 0x80 with
  // bit 9 (0x200) added gives 0x280.
  uint32_t* options2 = m_facade->GetOptions2();
  ASSERT_NE(options2, nullptr);
  EXPECT_EQ(*options2, 0x80u);
  *options2 |= 1u << 9;
  EXPECT_EQ(m_page->GetOptions2(), 0x280u);

  m_facade->SetPlaneOption1(1);
  EXPECT_EQ(m_facade->GetPlaneOption1(), 1);
  EXPECT_EQ(m_facade->GetPlaneOption0(), 0);
  m_facade->SetPlaneOption0(1);
  m_facade->SetPlaneOption1(0);
  // Option 0 is bit 0 and survives the clearing of option 1, which leaves exactly 1.
  EXPECT_EQ(m_page->GetPlaneState()->GetOptions(), 1u);

  EXPECT_EQ(m_facade->GetDeadlineFlags(), 5);  // the page's default
  EXPECT_EQ(m_facade->HasDeadlineFlags(5), 1);
  // All the asked bits must be set: 5 and 6 share bit 4, yet the answer is 0 because bit 2 is
  // missing.
  EXPECT_EQ(m_facade->HasDeadlineFlags(6), 0);
  // The second argument sets or clears just the named bits: 5 with 2 added is 7, and 7 without 1
  // is 6.
  m_facade->SetDeadlineFlags(2, 1);
  m_facade->SetDeadlineFlags(1, 0);
  EXPECT_EQ(m_facade->GetDeadlineFlags(), 6);
}

TEST_F(PageFacadeFixture, DeadlineValueAndStatusWindows) {
  const CDate deadline(2026, 6, 15);
  CValue value;
  value.SetDateTime(deadline.Word(), 3600000);
  m_facade->SetDeadline(&value);
  CValue back;
  m_facade->GetDeadline(&back);
  EXPECT_EQ(back.GetTypeCode(), kTypeDateTime);
  // Comparing the whole 8-byte payload checks the time along with the date.
  EXPECT_EQ(std::memcmp(back.GetPayload(), value.GetPayload(), 8), 0);

  // The rows fit windows that open 1, 3, 7 and 30 days ahead for the bits 1, 2, 4 and 8. The day a
  // window opens gives 1, later days before the deadline give 2, and the deadline's day or after
  // gives 3. Flags 0x9 at -30 give 1, at -20 give 2, and at -1 give 1 again because the one-day
  // window opens; at -31 no window is open and the status is 0.
  const struct {
    int32_t flags;
    int32_t daysFromDeadline;  // the current date
    int32_t status;
  } cases[] = {
      {0x2, -3, 1}, {0x2, -2, 2}, {0x2, -5, 0}, {0x2, 0, 3},  {0x2, 4, 3},    {0x9, -20, 2}, {0x9, -30, 1},
      {0x9, -31, 0}, {0x9, -1, 1}, {0x4, -7, 1}, {0x4, -6, 2}, {0x0, -1, 0},  {0x3, -1, 1},  {0x6, -1, 2},
  };
  for (const auto& c : cases) {
    m_page->Settings().m_nDeadlineFlags = c.flags;
    CDate today = deadline;
    ASSERT_TRUE(today.AddDays(c.daysFromDeadline));
    CValue current;
    // The time is 0 while the deadline has a later time on its day, so the row with 0 days shows
    // that whole dates decide, not the time.
    current.SetDateTime(today.Word(), 0);
    CRefString text;
    COutText out(text);
    EXPECT_EQ(m_facade->GetDeadlineStatus(&current, &out), c.status) << c.flags << " " << c.daysFromDeadline;
    // The deadline's date goes out with every status above 0.
    EXPECT_EQ(Text(text.GetText()).find("2026") != std::string::npos, c.status > 0)
        << c.flags << " " << c.daysFromDeadline << " " << Text(text.GetText());
  }
  // Without a current date the page counts 100 days before the deadline.
  m_page->Settings().m_nDeadlineFlags = 0xF;
  CValue none;
  // All four windows are on, but 100 days ahead lies before even the 30-day one, hence 0.
  EXPECT_EQ(m_facade->GetDeadlineStatus(&none, nullptr), 0);
  EXPECT_EQ(m_facade->GetDeadlineStatus(nullptr, nullptr), 0);
  CValue textDate;
  // A date given as text is accepted too: 14 June is one day before the deadline, where the
  // one-day window opens.
  RequireRefOk(textDate.SetText(u"20260614"));
  EXPECT_EQ(m_facade->GetDeadlineStatus(&textDate, nullptr), 1);

  // A NULL value removes the deadline.
  CValue null;
  null.Data().m_wType |= kValueNullBit;
  m_facade->SetDeadline(&null);
  EXPECT_EQ(m_page->Settings().m_llDeadline, 0);
  // The value is the old deadline's own day, which would give 3 if a deadline were still stored.
  EXPECT_EQ(m_facade->GetDeadlineStatus(&value, nullptr), 0);
}

// Types 31, 32 and 43 take part in the opening, type 2 does not. The failing control stands before
// the last one, so a stop at the error shows in the last one's count.
TEST_F(PageFacadeFixture, OpeningRunsTheInternalPagesUntilAnError) {
  CFacadeControl* first = AddFacadeControl(m_page, 31, "P1");
  CFacadeControl* plain = AddFacadeControl(m_page, 2, "E");
  CFacadeControl* failing = AddFacadeControl(m_page, 43, "T");
  CFacadeControl* last = AddFacadeControl(m_page, 32, "P2");
  Manager().AddPage(m_page);
  m_page->Open(nullptr);

  CXError error;
  EXPECT_EQ(m_facade->RunOpening(&error), 1);
  EXPECT_EQ((first->openings), 1);
  EXPECT_EQ(plain->openings, 0);
  EXPECT_EQ(last->openings, 1);
  EXPECT_NE(m_page->GetFlagsWord() & (1u << 2), 0u);  // opening

  failing->failOpening = true;
  EXPECT_EQ(m_facade->RunOpening(&error), 0);
  EXPECT_EQ(error.GetId(), 310011);
  EXPECT_EQ(last->openings, 1);  // stopped at the failing template
  // A failed opening also takes back the opening bit that the successful run had left set.
  EXPECT_EQ(m_page->GetFlagsWord() & (1u << 2), 0u);
  m_page->Close(nullptr, 0, 0);
}

TEST_F(PageFacadeFixture, OutputPassesStopAtTheFirstRefusal) {
  CFacadeControl* a = AddFacadeControl(m_page, 2, "A");
  CFacadeControl* b = AddFacadeControl(m_page, 2, "B");
  EXPECT_EQ(m_facade->PrepareOutputPasses(0, 5, 6), 1);  // a closed page: nothing runs
  EXPECT_TRUE(a->passes.empty());
  Manager().AddPage(m_page);
  m_page->Open(nullptr);

  EXPECT_EQ(m_facade->PrepareOutputPasses(0, 5, 6), 1);
  // The first pass gets only the last argument, 6, and the second gets 5 and 6.
  EXPECT_EQ(a->passes, (std::vector<std::string>{"1:6", "2:5,6"}));
  a->passes.clear();
  b->passes.clear();
  // A refusal in A's first pass must keep A's second pass and both passes of B from running.
  a->pass1 = 0;
  EXPECT_EQ(m_facade->PrepareOutputPasses(0, 5, 6), 0);
  EXPECT_EQ(a->passes, (std::vector<std::string>{"1:6"}));
  EXPECT_TRUE(b->passes.empty());
  a->pass1 = 1;
  a->passes.clear();
  // Now A accepts everything and B refuses in its second pass, so one late refusal is enough to
  // make the whole answer 0.
  b->pass2 = 0;
  EXPECT_EQ(m_facade->PrepareOutputPasses(0, 5, 6), 0);
  EXPECT_EQ(b->passes, (std::vector<std::string>{"1:6", "2:5,6"}));
  m_page->Close(nullptr, 0, 0);
}

// The page has no children here, so the count tells just whether the page itself was visited.
// Kinds 3 and 4 reach it; 0 and 6, on either side of the kinds 1 to 5, visit nothing.
TEST_F(PageFacadeFixture, WalkKindsChooseTheirMasks) {
  // Masks 151 and 239 keep the page itself from the visitor (bit 7), mask 15 does not.
  const struct {
    int32_t kind;
    int visits;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 0}, {0, 0}, {6, 0}};
  for (const auto& c : cases) {
    CCountingVisitor visitor;
    m_facade->VisitElements(&visitor, c.kind);
    EXPECT_EQ(visitor.visits, c.visits) << c.kind;
  }
  // Kind 3 would visit the page, so this call shows that a null visitor is tolerated.
  m_facade->VisitElements(nullptr, 3);
}

}  // namespace
}  // namespace qz::test
