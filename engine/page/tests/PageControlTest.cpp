/*
 * Exercises a page control from the outside: its properties, element lookup, clone tree, order
 * numbering, rights, visiting, and its talk with the host. Each test gets a fresh page from the
 * fixture, hangs recording child controls under it, sets their public fields as the answers the
 * page will receive, and then reads back what the page wrote into them. Tests of the host side put
 * a stub host object into the manager before the page opens and compare the log of calls in order.
 * Stubs and counted objects are locals of the test bodies, so what the page or manager keeps of
 * them has to be given up in time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/groups/ControlGroup.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/page/PageKinds.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz::test {
namespace {

// A control of any kind that answers what the page's order numbering, clone tree,
// table lookup and rights ask of the kinds.
class CKindControl final : public CNamedTestControl,
                           public IOrderedKind,
                           public ICloneParameters,
                           public ITableInnerParts,
                           public ITrackedKind {
 public:
  using CNamedTestControl::CNamedTestControl;
  // The size must be that of this class, not the base, because the test fields below make the
  // object larger.
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CTableControl* AsTable() override { return tableText.empty() ? nullptr : reinterpret_cast<CTableControl*>(this); }
  // Properties 1, 11 and 96 are all stored in the one m_value, so a test sees the last value the
  // page passed on, whichever property carried it.
  void SetProperty1(const CValue& value) override { m_value.Assign(value); }
  void GetProperty1(CValue& result) override { result.Assign(m_value); }
  void SetProperty11(const CValue& value) override { m_value.Assign(value); }
  void SetProperty96(const CValue& value) override { m_value.Assign(value); }
  // Answers a fixed text rather than m_value, so a read that reached the child cannot be mistaken
  // for an echo of the value set before.
  void GetProperty96(CValue& result) override { RequireRefOk(result.SetText(u"from the child")); }
  // Keeps each mode in the order received, so a test can check both the last state and all those
  // before it.
  int32_t SetStateWord(int32_t mode) override {
    states.push_back(mode);
    return mode;
  }
  int32_t ReadBoundValue(CXError* /*error*/) override { return readAnswer; }
  // Shares readAnswer with ReadBoundValue: one field makes the control accept or refuse both
  // calls. A null text is logged as an empty one.
  int32_t ApplyBindingText(const char16_t* first, CXError* /*error*/) override {
    bindingTexts.push_back(first ? first : u"");
    return readAnswer;
  }

  int32_t GetOrderKey() override { return orderKey; }
  // The list pointer is stored as passed: a table column gets its table, other controls get null.
  void SetOrderNumber(int32_t number, IOrderedKind* columnList) override {
    orderNumber = number;
    orderColumns = columnList;
  }
  void SetOrderedCount(int32_t count) override { orderedCount = count; }

  // A non-empty picture is what gives the control a parameter object; clearing the field takes it
  // away.
  bool HasParameterObject() override { return !picture.empty(); }
  const char16_t* GetPictureText() override { return picture.c_str(); }
  const char16_t* GetInnerPartText(int32_t query) override { return query == 0 ? tableText.c_str() : nullptr; }
  CElement* GetCalendarPopup() override { return popup; }

  CValue m_value;
  // A control left at -1 takes no part in the numbering.
  int32_t orderKey = -1;
  // Starts at -1 and not 0, because 0 is a real number: the first column of a table gets it.
  int32_t orderNumber = -1;
  IOrderedKind* orderColumns = nullptr;
  int32_t orderedCount = -1;
  std::u16string picture;
  // Also decides whether AsTable answers at all: while this is empty, the control is no table.
  std::u16string tableText;
  CElement* popup = nullptr;
  std::vector<int32_t> states;
  std::vector<std::u16string> bindingTexts;
  // 1 accepts and 0 refuses, for the binding texts as for the bound values.
  int32_t readAnswer = 1;
};

// The creation reference is dropped once the parent holds the child, so the returned pointer is
// borrowed and good only while the parent keeps the control.
CKindControl* AddKind(CContainerElement* parent, int32_t type, const char* alias) {
  auto* control = new CKindControl(type, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

// A table kind as the attribute proxies see it: no columns, no row storage.
class CProxyTableKind final : public CControl, public IProxyTableSite {
 public:
  CProxyTableKind() : CControl(nullptr, 0) {
    CElement::SetName(u"TABLE1");
    SetAlias("TABLE1");
  }
  // The same type code that the other tests pass to AddKind for their tables.
  int32_t GetTypeCode() const override { return 9; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElement* FindColumnByName(const char16_t* /*name*/) override { return nullptr; }
  IRowAttributeStorage* GetProxyRowStorage() override { return nullptr; }
  int32_t GetModeWord() override { return 0; }
};

// A query made of a kind and a sub-kind with an empty name. The tests send kind 37 to get the
// clone tree as text and kind 36 to run clone events, where the sub-kind picks the event.
class CQuery final : public IHostQuery {
 public:
  CQuery(int32_t kind, int32_t sub) : m_kind(kind), m_sub(sub) {}
  int32_t GetKind() override { return m_kind; }
  int32_t GetSubKind() override { return m_sub; }
  const char16_t* GetName() override { return u""; }

 private:
  int32_t m_kind;
  int32_t m_sub;
};

// The manager's host object: records what the page asks and answers from its fields.
class CPageHostStub final : public IPageHostObject, public IHostDataManager, public IHostGroupwareUser {
 public:
  // Logs the three numbers in argument order, as in "make 5 2 77". The reference is added for the
  // receiver, so the stub's own pointer stays borrowed; a null object means that the host makes
  // none.
  IHostExecution* MakePageObject(intptr_t firstWord, int32_t mode, int32_t loadWord, CXError*) override {
    calls.push_back("make " + std::to_string(firstWord) + " " + std::to_string(mode) + " " + std::to_string(loadWord));
    if (object) object->AddRef();
    return object;
  }
  void AttachDataContext(IHostDataContext* context) override {
    // Told apart by address, so a test that reads this log has to give derived a value of its own:
    // with derived left null, a null context would be logged as the derived one.
    calls.push_back(context == derived ? "attach derived" : "attach");
  }
  // A refusal both returns false and fills the error, if the caller gave one; the page has to turn
  // this into an exception.
  bool ValidateFacade(CElementFacade*, CXError* error) override {
    calls.push_back("validate");
    if (!valid && error) error->SetError(310001);
    return valid;
  }
  void PageClosing(CElementFacade*, int32_t reason) override { calls.push_back("closing " + std::to_string(reason)); }
  bool IsGroupwareActive(IHostDataContext*) override { return groupware; }
  void* GetService(int32_t kind, int32_t, const char16_t*) override {
    // The answer travels as void*, so each service is first cast to its own interface. With
    // several bases these sit at different addresses, and a plain this would hand the caller the
    // wrong one.
    if (kind == kServiceDataManager.nKind && withDataManager) return static_cast<IHostDataManager*>(this);
    if (kind == kServiceGroupwareUser.nKind) return static_cast<IHostGroupwareUser*>(this);
    return nullptr;
  }
  void ReleaseDataContext(IHostDataContext* context) override {
    calls.push_back(context == derived ? "release derived" : "release");
  }
  // Counts instead of destroying, because the stub is a local variable of the test.
  void Release() override { ++releases; }
  // The context handed in is ignored; the test decides the answer through derived, and the log
  // keeps the mode.
  IHostDataContext* DeriveContext(IHostDataContext*, int32_t mode) override {
    calls.push_back("derive " + std::to_string(mode));
    return derived;
  }
  void EnumerateRights(const char16_t* pageName, IRightsEntryVisitor& visitor) override {
    const std::u16string name = pageName ? pageName : u"";
    // Narrows character by character, which is enough for the plain ASCII page names used here.
    calls.push_back("rights " + std::string(name.begin(), name.end()));
    // Indexing the map makes an empty row for an unknown page, so such a page is logged but yields
    // no entry to the visitor.
    for (const auto& [binding, state] : rights[name]) visitor.VisitEntry(binding.c_str(), state);
  }

  std::vector<std::string> calls;
  IHostExecution* object = nullptr;
  IHostDataContext* derived = nullptr;
  bool withDataManager = true;
  bool valid = true;
  bool groupware = false;
  int releases = 0;
  // By page name: the pairs of binding name and state that the page receives for it.
  std::map<std::u16string, std::vector<std::pair<std::u16string, int32_t>>> rights;
};

// Holds one page named PAGE with the same alias. SetUp neither opens it nor adds it to the
// manager; a test that needs this does it itself and thereby chooses the moment.
class PageControlFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
    m_page->SetName(u"PAGE");
  }
  void TearDown() override {
    // The stub of a test body is already gone here, so the manager has to forget it before the
    // page's release can lead to a call on it.
    Manager().SetPageHostObject(nullptr);
    m_page->Release();
    EngineFixture::TearDown();
  }
  std::u16string TextOf(int32_t property) {
    CValue value;
    m_page->GetPropertyByNumber(property, value);
    CRefString text;
    static_cast<void>(value.GetAsString(text, nullptr));
    return text.GetText();
  }
  // Goes through the numbered dispatch and not through the settings, so the page's own rules for
  // the property apply, such as the sign handling of 23.
  void SetText(int32_t property, const char16_t* text) {
    CValue value;
    RequireRefOk(value.SetText(text));
    m_page->SetPropertyByNumber(property, value, 0);
  }
  std::string Query37() {
    CQuery query(37, 0);
    CQueryAnswer answer;
    EXPECT_EQ(m_page->QueryInfo(query, answer), 1);
    CRefBuffer bytes;
    static_cast<void>(answer.oResult.GetAsBuffer(bytes, nullptr));
    // Built from pointer and length, since the answer is a buffer with an explicit size and not
    // merely a terminated string.
    return std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
  }
  CPage* m_page = nullptr;
};

TEST_F(PageControlFixture, PropertyTableAndRegistryRow) {
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* table = m_page->GetPropertyTable(count, stride);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(count, 38);
  EXPECT_EQ(stride, 6);
  EXPECT_EQ(CPage::kPropertyTable[8].nIdentifier, 201);
  EXPECT_EQ(CPage::kPropertyTable[8].nParent, 199);
  // The second list brackets the first: 271 is known while 272 is not, and 11 is known while 12 is
  // not.
  for (uint16_t id : {0, 28, 151, 201, 259, 2, 11, 271}) EXPECT_TRUE(m_page->HasProperty(id)) << id;
  for (uint16_t id : {1, 12, 272}) EXPECT_FALSE(m_page->HasProperty(id)) << id;

  CElement* created = nullptr;
  // Goes through the type registry and not the constructor, so the checks below cover the
  // registered creation. The reference it hands out is released at the end.
  ASSERT_EQ(CreateControl(CPage::kTypeCode, nullptr, false, created), 1);
  auto* page = dynamic_cast<CPage*>(created);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->HasOption(6));
  // Masking with both flags and comparing with 0 demands that neither is set.
  EXPECT_EQ(page->GetFlagsWord() & (CPage::kFlagConstructed | CPage::kFlagNoLinkRecord), 0u);
  EXPECT_NE(page->GetFlagsWord() & CPage::kFlagPositiveParam, 0u);
  EXPECT_NE(page->GetStyleRecord(), nullptr);
  page->Release();
}

TEST_F(PageControlFixture, TextPropertiesKeepTheirOwnValues) {
  const int32_t properties[] = {17, 22, 59, 60, 85, 86};
  // The letter comes from the number: 17 % 26 is 17, giving "text R", and 22 gives "text W". All
  // are written before the first is read, so a property stored over one with another letter would
  // show.
  for (int32_t p : properties) SetText(p, (u"text " + std::u16string(1, static_cast<char16_t>(u'A' + p % 26))).c_str());
  for (int32_t p : properties) {
    EXPECT_EQ(TextOf(p), u"text " + std::u16string(1, static_cast<char16_t>(u'A' + p % 26))) << p;
  }
  EXPECT_EQ(m_page->Settings().m_sTitle, TextOf(17));
  EXPECT_EQ(m_page->Settings().m_sHtmlFooter, TextOf(86));

  CValue back;
  back.SetInt(42);
  m_page->SetPropertyByNumber(61, back, 0);
  CValue read;
  m_page->GetPropertyByNumber(61, read);
  // Starts at 0, so a conversion that leaves the number alone cannot pass for 42.
  int32_t n = 0;
  static_cast<void>(read.GetInt(n));
  EXPECT_EQ(n, 42);

  m_page->AddGroupName(u"G1");
  // Each group name is followed by CR LF, the last one included.
  EXPECT_EQ(TextOf(33), u"G1\r\n");
}

// The page splits the value into a text without its minus and a flag for the sign, and reading
// joins them again. Only one minus is taken: "--x" is stored as "-x". The flag is needed even
// without text: "" and "-" both store an empty text, but only "-" clears the flag, so each reads
// back as given.
TEST_F(PageControlFixture, ParameterValueSign) {
  const struct {
    const char16_t* given;
    const char16_t* stored;
    bool positive;
  } cases[] = {{u"-12", u"12", false}, {u"12", u"12", true}, {u"--x", u"-x", false}, {u"", u"", true}, {u"-", u"", false}};
  for (const auto& c : cases) {
    SetText(23, c.given);
    EXPECT_EQ(m_page->Settings().m_sParamValue, c.stored);
    EXPECT_EQ((m_page->GetFlagsWord() & CPage::kFlagPositiveParam) != 0, c.positive);
    EXPECT_EQ(TextOf(23), c.given);
  }

  // A mini page gives the value to the table its property 22 names.
  CKindControl* table = AddKind(m_page, 9, "TABLE1");
  // Turns the control into a table as far as the lookup is concerned; the names below differ from
  // it in case and still match.
  table->tableText = u"Customers";
  SetText(22, u"CUSTOMERS");
  SetText(23, u"-7");
  // Outside the mini page mode the value stays with the page, although property 22 already names
  // the table.
  EXPECT_TRUE(table->m_value.IsEmpty());
  // Mode 1 makes the page a mini page. The same value set again now reaches the table, with its
  // minus still in front and not in the split form the settings use.
  m_page->SetPageMode(1);
  SetText(23, u"-7");
  EXPECT_EQ(std::u16string(table->m_value.GetTextPtr()), u"-7");
  EXPECT_EQ(m_page->FindTableByText(u"customers"), table);
  EXPECT_EQ(m_page->FindTableByText(u"Orders"), nullptr);
}

TEST_F(PageControlFixture, CaptionPropertyDependsOnTheLoadMode) {
  CValue value;
  RequireRefOk(value.SetText(u"Hello"));
  CValue out;
  // No way to handle it: not implemented.
  m_page->Settings().m_nLoadMode = 65541;
  // Neither the load mode nor a container option offers a way here, so setting and reading both
  // throw.
  EXPECT_THROW(m_page->SetPropertyByNumber(96, value, 0), CXPropNomImplemente);
  EXPECT_THROW(m_page->GetPropertyByNumber(96, out), CXPropNomImplemente);
  // Container option bit 1: the caption rules.
  m_page->SetOptions(m_page->GetOptions() | 0x2);
  m_page->SetPropertyByNumber(96, value, 0);
  COwnedString caption;
  m_page->GetCaptionText(caption);
  EXPECT_EQ(std::u16string(caption.GetText()), u"Hello");
  // Load modes 65542 and 65543: the first child's property; none without a child.
  for (int32_t mode : {65542, 65543}) {
    m_page->Settings().m_nLoadMode = mode;
    // The page still has no child at this point, so neither mode has anything to ask.
    EXPECT_THROW(m_page->GetPropertyByNumber(96, out), CXPropNomImplemente);
  }
  // The loop has left load mode 65543 in place, so the two calls that follow go to this child.
  CKindControl* child = AddKind(m_page, 31, "IPAGE1");
  m_page->SetPropertyByNumber(96, value, 0);
  EXPECT_EQ(std::u16string(child->m_value.GetTextPtr()), u"Hello");
  m_page->GetPropertyByNumber(96, out);
  EXPECT_EQ(std::u16string(out.GetTextPtr()), u"from the child");

  // The background also goes to a first child that is an internal page.
  CValue colour;
  colour.SetInt(0x123456);
  // One call, two effects: the page keeps the colour for itself, and the child's m_value, which
  // held the caption text, is replaced by it.
  m_page->SetPropertyByNumber(11, colour, 0);
  m_page->GetPropertyByNumber(11, out);
  int32_t n = 0;
  static_cast<void>(out.GetInt(n));
  EXPECT_EQ(n, 0x123456);
  static_cast<void>(child->m_value.GetInt(n));
  EXPECT_EQ(n, 0x123456);
}

// The page answers its own background colour, so its output preparation keeps it as the
// default that -3 gives back, as a control's does.
TEST_F(PageControlFixture, TheBackgroundColourIsThePagesOwnAndMinus3GivesTheOneOfTheLastOutput) {
  const auto set = [&](int32_t word) {
    CValue colour;
    colour.SetInt(word);
    m_page->SetPropertyByNumber(11, colour, 0);
  };
  const auto get = [&] {
    CValue out;
    m_page->GetPropertyByNumber(11, out);
    int32_t n = 0;
    static_cast<void>(out.GetInt(n));
    return n;
  };
  uint32_t word = 0;
  m_page->GetBackColour(word);
  EXPECT_EQ(word, 0xFF000000u);  // no background until one is given
  set(0x123456);
  m_page->GetBackColour(word);
  EXPECT_EQ(word, 0x123456u);
  // Keeps the colour of this moment, 0x123456, as the default. A colour set later changes the
  // current one and leaves this default alone.
  m_page->PrepareOutput(0);
  set(0x654321);
  EXPECT_EQ(get(), 0x654321);
  set(-3);
  // -3 is not stored as a colour: it brings back 0x123456 from the last output, not the 0x654321
  // set just before.
  EXPECT_EQ(get(), 0x123456);
}

TEST_F(PageControlFixture, SiteRoots) {
  // 3 + 270 + 6 = 279 characters, too long for the page to give a physical root.
  const std::u16string longPath = u"C:\\" + std::u16string(270, u'a') + u"\\p.htm";
  // Equal paths, compared without regard to case, or one empty path give no roots and the answer
  // false. Otherwise each path is cut behind its last backslash, so "D:\P\q.htm" gives "D:\P\". An
  // overlong physical path leaves only its own root empty; the answer stays true.
  const struct {
    const char16_t* virtualPath;
    std::u16string physicalPath;
    bool answer;
    const char16_t* virtualRoot;
    const char16_t* physicalRoot;
  } cases[] = {
      {u"C:\\Site\\page.htm", u"c:\\site\\PAGE.HTM", false, u"", u""},
      {u"", u"D:\\P\\q.htm", false, u"", u""},
      {u"C:\\V\\p.htm", u"", false, u"", u""},
      {u"C:\\V\\sub\\p.htm", u"D:\\P\\q.htm", true, u"C:\\V\\sub\\", u"D:\\P\\"},
      {u"C:\\V\\p.htm", longPath, true, u"C:\\V\\", u""},
  };
  for (const auto& c : cases) {
    m_page->Settings().m_sVirtualPath = c.virtualPath;
    m_page->Settings().m_sPhysicalPath = c.physicalPath;
    // New strings for each case, so a root left by the case before cannot stand in for one that
    // was not written.
    std::u16string virtualRoot;
    std::u16string physicalRoot;
    EXPECT_EQ(m_page->GetSiteRoots(virtualRoot, physicalRoot), c.answer);
    EXPECT_EQ(virtualRoot, c.virtualRoot);
    EXPECT_EQ(physicalRoot, c.physicalRoot);
  }
}

TEST_F(PageControlFixture, LinkRecordAndPropertySets) {
  CPage::CLinkRecord primary;
  primary.nKind = 2;
  primary.nWord1 = 5;
  primary.pszText = u"target";
  m_page->SetLinkRecord(&primary, nullptr);
  const CPage::CLinkRecord* kept = m_page->GetLinkRecord();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->nWord1, 5);
  EXPECT_NE(kept->pszText, primary.pszText);  // an owned copy
  EXPECT_EQ(std::u16string(kept->pszText), u"target");
  // The fallback is kept but not answered; an empty text is not answered either.
  m_page->SetLinkRecord(nullptr, &primary);
  EXPECT_EQ(m_page->GetLinkRecord(), nullptr);
  CPage::CLinkRecord empty;
  empty.nKind = 2;
  m_page->SetLinkRecord(&empty, nullptr);
  EXPECT_EQ(m_page->GetLinkRecord(), nullptr);

  CKindControl* edit = AddKind(m_page, 2, "EDT1");
  const uint32_t setA[5] = {1, 2, 3, 4, 5};
  const uint32_t setB[5] = {0x1000, 0, 0, 0, 9};
  // The control is found by its alias and returned; an unknown alias gives null. The checks on
  // word 4 of the first set and word 0 of the second look at both ends of the five words.
  EXPECT_EQ(m_page->SetElementPropertySets("EDT1", setA, setB), edit);
  EXPECT_EQ(edit->LayoutA()[4], 5u);
  EXPECT_EQ(edit->LayoutB()[0], 0x1000u);
  EXPECT_EQ(m_page->SetElementPropertySets("NOBODY", setA, setB), nullptr);
}

TEST_F(PageControlFixture, FindElementByItsFlags) {
  CKindControl* edit = AddKind(m_page, 2, "EDT1");
  edit->SetGroups(u"Grp");
  // Membership alone is set on the control; the page has to be given the name too before the
  // lookups below are made.
  m_page->AddGroupName(u"Grp");
  CElement* group = m_page->FindElementByName("Grp", false);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(group->AsGroup(), nullptr);
  EXPECT_EQ(m_page->FindElement(u"grp", nullptr, kFindChildren), group);  // one object per name
  EXPECT_EQ(m_page->GetGroupMemberCount(u"Grp"), 1);
  EXPECT_EQ(m_page->GetGroupMember(u"Grp", 0), edit);
  EXPECT_EQ(m_page->FindElement(nullptr, "NOGROUP", kFindChildren), nullptr);

  // The page answers to its own name only when the self flag is given; the flag for children does
  // not include it.
  EXPECT_EQ(m_page->FindElement(u"PAGE", nullptr, kFindSelf), m_page);
  EXPECT_EQ(m_page->FindElement(u"PAGE", nullptr, kFindChildren), nullptr);

  // Bit 0: the other pages of the manager.
  auto* other = new CPage(nullptr, 0);
  CKindControl* far = AddKind(other, 2, "FAR");
  // The search upward goes through the manager's pages, so the other page has to be entered there
  // first. The next two lookups differ in that one flag.
  Manager().AddPage(other);
  EXPECT_EQ(m_page->FindElement(nullptr, "FAR", kFindChildren | kFindDescendants), nullptr);
  EXPECT_EQ(m_page->FindElement(nullptr, "FAR", kFindUpward | kFindChildren | kFindDescendants), far);
  // Taken out before the release, so the manager does not go on listing a page the test has given
  // up.
  Manager().RemovePage(other);
  other->Release();

  // The page's target names it.
  CUrlParts target;
  target.SetText(CRefString(u"Orders_Page"));
  auto* targeted = new CPage(nullptr, 1, &target);
  // This page was given no name by SetName: the match comes from the target text and ignores case.
  EXPECT_TRUE(targeted->MatchesName(u"ORDERS_PAGE", nullptr));
  EXPECT_FALSE(targeted->MatchesName(u"OTHER", nullptr));
  EXPECT_NE(targeted->GetFlagsWord() & CPage::kFlagConstructed, 0u);
  targeted->Release();
}

TEST_F(PageControlFixture, CloneTreeAndCloneEvents) {
  CKindControl* root = AddKind(m_page, 3, "CELL_2");
  // The record ties the clone CELL_2 to its original alias CELL and is handed over to the control,
  // so the test does not free it.
  root->SetCloneRecord(new CCloneRecord(*root, u"CELL"));
  CKindControl* edit = AddKind(root, 2, "EDT_2");
  edit->picture = u"99/99";
  CKindControl* calendar = AddKind(edit, 47, "CAL_2");
  // This picture must not appear in the text: a calendar under an edit gives the alias of that
  // edit, EDT_2, as its parameter.
  calendar->picture = u"x";
  CKindControl* check = AddKind(root, 50, "CHK_2");
  CKindControl* hidden = AddKind(root, 4, "BTN_2");
  hidden->SetBindingFlag(3, false);
  hidden->SetVisible(false, false);
  CKindControl* unnamed = AddKind(root, 4, "NEW_2");  // no original alias
  AddKind(m_page, 4, "PLAIN");                       // not cloned
  for (auto [element, key] : std::initializer_list<std::pair<CElement*, const char*>>{
           {edit, "EDT"}, {calendar, "CAL"}, {check, "CHK"}, {hidden, "BTN"}}) {
    // The map leads from the original alias to the clone. A control not entered here is still
    // listed as a clone but has no original alias to print.
    root->GetCloneRecord()->EnterAlias(key, *element);
  }
  (void)unnamed;

  EXPECT_EQ(m_page->GetCloneListState(), 0);
  // The query itself builds the list, taking its state from 0 to 1. CHK_2, BTN_2 and NEW_2 are
  // missing from the text although they are in the list.
  EXPECT_EQ(Query37(),
            "{\"CELL_2\":{\"m_sAliasOriginal\":\"CELL\",\"m_oFils\":{"
            "\"EDT_2\":{\"m_sAliasOriginal\":\"EDT\",\"m_tabParametres\":[\"99/99\",undefined],\"m_oFils\":{"
            "\"CAL_2\":{\"m_sAliasOriginal\":\"CAL\",\"m_tabParametres\":[\"EDT_2\"],\"m_oFils\":{}}}}}}}");
  EXPECT_EQ(m_page->GetCloneListState(), 1);
  // The root and the five controls below it; PLAIN lies outside the cloned root and is not
  // counted.
  EXPECT_EQ(m_page->GetCloneList().size(), 6u);

  // Sub-code 0 runs event 12 on every listed clone, 6 event 13 on calendars of edits.
  m_page->GetContextHolder()->Attach(Host(), m_page);
  for (auto [sub, event, runs] : {std::tuple{0, 12, 6}, std::tuple{6, 13, 1}}) {
    // Clears the host's log, so the six runs of the first round are not counted in the second.
    testing::StandInHost().Reset();
    CQuery query(36, sub);
    CQueryAnswer answer;
    EXPECT_EQ(m_page->QueryInfo(query, answer), 1);
    const auto calls = Calls("Exec.RunEventCode");
    ASSERT_EQ(calls.size(), static_cast<size_t>(runs)) << sub;
    // The host receives the event number with the manager's host-flag word.
    for (const auto& call : calls) EXPECT_EQ(call.anArgs[2], event | 0xD0000);
  }
  m_page->GetContextHolder()->Detach(false, false);

  // A tree change marks the list for rebuilding; the next query sees the new tree.
  root->AddRef();
  // The reference taken just before keeps the root alive through its removal, because it is still
  // passed to the tree change below.
  m_page->RemoveChild(root);
  m_page->ElementTreeChanged(root, nullptr);
  EXPECT_EQ(m_page->GetCloneListState(), 2);
  root->Release();
  // Reading the list rebuilds it from state 2. Only PLAIN is left on the page, so the result is
  // empty and its head is -1.
  EXPECT_TRUE(m_page->GetCloneList().empty());
  EXPECT_EQ(m_page->GetCloneListHead(), -1);
}

TEST_F(PageControlFixture, OrderNumbering) {
  CKindControl* a = AddKind(m_page, 4, "A");
  CKindControl* b = AddKind(m_page, 4, "B");
  CKindControl* table = AddKind(m_page, 9, "T");
  CKindControl* c1 = AddKind(table, 2, "C1");
  CKindControl* c2 = AddKind(table, 2, "C2");
  CKindControl* inner = AddKind(m_page, 31, "I");
  CKindControl* d = AddKind(inner, 2, "D");
  CKindControl* e = AddKind(m_page, 4, "E");
  CKindControl* skipped = AddKind(m_page, 4, "S");
  a->orderKey = 2;
  b->orderKey = 1;
  table->orderKey = 3;
  c1->orderKey = 5;
  c2->orderKey = 4;
  inner->orderKey = 4;
  d->orderKey = 1;
  e->orderKey = 9;

  // While the option is set the call does nothing, so the numbers keep their initial -1.
  m_page->PrepareOrder();  // option bit 6 is set by the constructor
  EXPECT_EQ(a->orderNumber, -1);
  m_page->SetOption(6, false);
  m_page->PrepareOrder();
  EXPECT_FALSE(m_page->IsOrderDirty());
  const struct {
    CKindControl* control;
    int32_t number;
    IOrderedKind* columns;
  } expected[] = {{b, 1, nullptr},     {a, 2, nullptr},     {table, 3, nullptr}, {c2, 0, table}, {c1, 1, table},
                  {inner, 10003, nullptr}, {d, 10003, nullptr}, {e, 10004, nullptr}, {skipped, -1, nullptr}};
  for (const auto& x : expected) {
    EXPECT_EQ(x.control->orderNumber, x.number) << x.control->GetAlias();
    EXPECT_EQ(x.control->orderColumns, x.columns) << x.control->GetAlias();
  }
  EXPECT_EQ(table->orderedCount, 2);

  // Not again until the tree changes.
  a->orderKey = 100;
  m_page->PrepareOrder();
  // The new key has no effect yet: the numbering is done once and stays until the tree is reported
  // as changed.
  EXPECT_EQ(a->orderNumber, 2);
  m_page->ElementTreeChanged(nullptr, nullptr);
  m_page->PrepareOrder();
  EXPECT_EQ(a->orderNumber, 10004);
}

TEST_F(PageControlFixture, OpenOnTheHostSide) {
  CPageHostStub host;
  host.object = Host();
  Manager().SetPageHostObject(&host);
  Manager().AddPage(m_page);
  // Arrives at the host as the last number of the "make" entry; the first is the 5 of the open
  // context.
  m_page->Settings().m_nLoadWord = 77;
  CPageOpenContext context{5, nullptr};
  m_page->Open(&context);
  EXPECT_TRUE(m_page->IsActive());
  EXPECT_EQ(m_page->GetContextHolder()->GetObject(), Host());
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls[0], "make 5 2 77");
  // No context of its own: the manager's default, nothing kept.
  EXPECT_EQ(m_page->GetFlagsWord() & CPage::kFlagContextKept, 0u);

  // A tracked close tells the host, with the reason.
  m_page->BeginRequestTracking();
  EXPECT_TRUE(m_page->Close(nullptr, 0, 3));
  EXPECT_EQ(host.calls.back(), "closing 3");
  // Closing also detaches the host's object, so the holder no longer answers the one it got on
  // opening.
  EXPECT_EQ(m_page->GetContextHolder()->GetObject(), nullptr);
  m_page->EndRequestTracking();
}

TEST_F(PageControlFixture, DataContextIsKeptOrDerived) {
  // Made-up addresses that serve only as identities: the stub compares them and does not read
  // through them.
  auto* given = reinterpret_cast<IHostDataContext*>(0x1000);
  auto* derived = reinterpret_cast<IHostDataContext*>(0x2000);
  // Without option 2 the page attaches the given context as it is. With it, the context is
  // attached and a new one derived from it in mode 31. Without a data manager nothing is attached
  // or kept, and the null result stands for the manager's default context.
  const struct {
    bool ownContext;
    bool withManager;
    IHostDataContext* result;
    bool kept;
    std::vector<std::string> calls;
  } cases[] = {
      {false, true, given, true, {"attach"}},
      {true, true, derived, true, {"attach", "derive 31"}},
      {true, false, nullptr, false, {}},
  };
  for (const auto& c : cases) {
    CPageHostStub host;
    host.derived = derived;
    host.withDataManager = c.withManager;
    Manager().SetPageHostObject(&host);
    auto* page = new CPage(nullptr, 1);
    page->SetDataContext(given);
    page->SetOption(2, c.ownContext);
    page->Open(nullptr);
    EXPECT_EQ(page->GetDataContext(), c.result ? c.result : Manager().GetSecondInterface()->GetDefaultDataContext());
    EXPECT_EQ((page->GetFlagsWord() & CPage::kFlagContextKept) != 0, c.kept);
    // Copied before the page is released, so calls made while it goes away do not enter the
    // comparison.
    std::vector<std::string> calls(host.calls.begin() + 1, host.calls.end());  // after "make"
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(host.calls[0], "make 0 1 0");
    // Released while the stub is still in scope and installed, since a page that kept a context
    // may still call the host on its way out.
    page->Release();
    Manager().SetPageHostObject(nullptr);
  }
}

TEST_F(PageControlFixture, GroupwareRightsFollowTheRightsPages) {
  CPageHostStub host;
  host.groupware = true;
  host.rights[u"PAGE"] = {{u"customer", 4}};
  host.rights[u"OTHER"] = {{u"CUSTOMER", 2}, {u"NAME", 1}};
  Manager().SetPageHostObject(&host);
  auto* other = new CPage(nullptr, 0);
  other->SetName(u"OTHER");
  other->Settings().m_sRightsPages = u"PAGE\r\n";  // a loop back: stopped by depth
  Manager().AddPage(other);
  Manager().AddPage(m_page);  // PAGE and OTHER name each other
  // The empty line between the names leads to no request. MISSING is asked for like the others,
  // although no page of that name was added.
  m_page->Settings().m_sRightsPages = u"OTHER\r\n\r\nMISSING";
  CKindControl* customer = AddKind(m_page, 2, "EDT1");
  customer->SetBindingName(u"Customer");
  CKindControl* name = AddKind(m_page, 2, "EDT2");
  name->SetBindingName(u"NAME");
  m_page->Open(nullptr);

  std::vector<std::string> rights;
  for (const std::string& call : host.calls) {
    if (call.rfind("rights", 0) == 0) rights.push_back(call);
  }
  // The loop between the two pages adds requests before these, so only the last three are
  // compared: the named pages in their order, then the page itself.
  ASSERT_GE(rights.size(), 3u);
  EXPECT_EQ(rights[rights.size() - 3], "rights OTHER");
  EXPECT_EQ(rights[rights.size() - 2], "rights MISSING");
  EXPECT_EQ(rights.back(), "rights PAGE");
  // OTHER gives 2 and PAGE gives 4 for this binding. The page's own rights are applied last and
  // therefore win.
  EXPECT_EQ(customer->states.back(), 4);
  // Compares with as many ones as there are states, since the loop may apply the right more than
  // once. An empty list would pass too, which is why the next line is needed.
  EXPECT_EQ(name->states, std::vector<int32_t>(name->states.size(), 1));
  EXPECT_FALSE(name->states.empty());
  EXPECT_EQ(host.releases, 1);
  Manager().RemovePage(m_page);
  Manager().RemovePage(other);
  other->Release();
}

// Only counts its references and does not delete itself, so it can live on the stack. The count
// starts at 1 for the test's own reference; anything above that belongs to the page.
class CCountedObject final : public IRegisteredHostObject {
 public:
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  int32_t GetObjectType() override { return 1; }
  int32_t GetObjectKind() override { return 0; }
  void Absorb(IRegisteredHostObject*) override {}
  int refs = 1;
};

TEST_F(PageControlFixture, HostObjectsAreValidatedOnce) {
  CPageHostStub host;
  host.valid = false;
  Manager().SetPageHostObject(&host);
  CKindControl* edit = AddKind(m_page, 2, "EDT1");
  CCountedObject object;
  EXPECT_THROW(m_page->RegisterHostObject(&object, edit, 0), _CXErrorModule31);
  // A refused object leaves no reference behind with the page.
  EXPECT_EQ(object.refs, 1);
  host.valid = true;
  EXPECT_EQ(m_page->RegisterHostObject(&object, edit, 0), &object);
  EXPECT_EQ(m_page->RegisterHostObject(&object, edit, 0), &object);
  // One for the refused attempt and one for the first accepted. The third registration finds the
  // flag set and does not ask the host again.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "validate"), 2);
  EXPECT_NE(m_page->GetFlagsWord() & CPage::kFlagHostObjectsValid, 0u);
  // The object is a local and goes before the fixture's page does, so the page has to drop its
  // reference here.
  m_page->ClearRegisteredHostObjects();
  EXPECT_EQ(object.refs, 1);
}

TEST_F(PageControlFixture, BoundValuesAndTracking) {
  CKindControl* first = AddKind(m_page, 2, "EDT1");
  first->SetBindingName(u"CUSTOMER");
  CKindControl* second = AddKind(m_page, 2, "EDT2");
  second->SetBindingName(u"CUSTOMER");
  CKindControl* other = AddKind(m_page, 2, "EDT3");
  other->SetBindingName(u"ORDER");
  other->readAnswer = 0;
  EXPECT_TRUE(m_page->ReadBoundValues(u"customer", nullptr));
  EXPECT_FALSE(m_page->ReadBoundValues(u"ORDER", nullptr));
  second->readAnswer = 0;
  // Both controls are bound to CUSTOMER, and one refusal is enough to make the whole answer false.
  EXPECT_FALSE(m_page->ReadBoundValues(u"CUSTOMER", nullptr));
  // A name to which no control is bound counts as success, as nothing refused.
  EXPECT_TRUE(m_page->ReadBoundValues(u"NOBODY", nullptr));
}

TEST_F(PageControlFixture, GroupBindingTextsAndPendingValues) {
  CKindControl* first = AddKind(m_page, 2, "EDT1");
  CKindControl* second = AddKind(m_page, 2, "EDT2");
  for (CKindControl* control : {first, second}) control->SetGroups(u"G");
  m_page->AddGroupName(u"G");
  CXError error;
  // An error left from before: the successful call has to clear it, which the check for id 0
  // shows.
  error.SetError(310001);
  EXPECT_EQ(m_page->ApplyGroupBindingText(u"G", u"CUSTOMER.NAME", &error), 1);
  EXPECT_EQ(error.GetId(), 0);
  EXPECT_EQ(second->bindingTexts, std::vector<std::u16string>{u"CUSTOMER.NAME"});
  // The first control that refuses ends the walk.
  first->readAnswer = 0;
  EXPECT_EQ(m_page->ApplyGroupBindingText(u"G", u"X", &error), 0);
  // Still the one text from the first call: the walk stopped at the first control and did not get
  // to this one.
  EXPECT_EQ(second->bindingTexts.size(), 1u);

  CValue pending;
  pending.SetInt(5);
  // Setting property 16 leaves the value pending. It reaches m_value only when the values of a
  // group holding this control are applied, here through "g", which matches G without regard to
  // case.
  second->SetPropertyByNumber(16, pending, 0);
  m_page->ApplyGroupPendingValues(u"Unknown", 0);
  EXPECT_TRUE(second->m_value.IsEmpty());
  m_page->ApplyGroupPendingValues(u"g", 0);
  int32_t n = 0;
  static_cast<void>(second->m_value.GetInt(n));
  EXPECT_EQ(n, 5);
}

class CCollectingVisitor final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade* facade) override {
    aliases.push_back(facade->GetElement().GetAlias());
    // Group objects are logged under one fixed word, so the expected lists do not depend on the
    // alias a group has.
    if (facade->GetElement().AsGroup()) aliases.back() = "group";
    // 0 lets the walk go on to the next element.
    return 0;
  }
  std::vector<std::string> aliases;
};

TEST_F(PageControlFixture, VisitChildrenByKind) {
  AddKind(m_page, 2, "EDT1");
  AddKind(m_page, 32, "CONTENT");
  m_page->AddGroupName(u"G1");
  // Without a kind bit only the ordinary control is visited. The groups bit adds the group ahead
  // of the children, and the internal pages bit adds CONTENT in its place among them.
  const struct {
    uint32_t kinds;
    std::vector<std::string> visited;
  } cases[] = {
      {0x0, {"EDT1"}},
      {1u << CPage::kVisitKindGroups, {"group", "EDT1"}},
      {1u << CPage::kVisitKindInternalPages, {"EDT1", "CONTENT"}},
  };
  for (const auto& c : cases) {
    CCollectingVisitor visitor;
    CElementVisitHelper helper(visitor, {c.kinds | 0x80u});
    // The answer is 2 in each case, even where one element is visited, so it is a status and not a
    // number of visits.
    EXPECT_EQ(helper.VisitRoot(m_page), 2);
    EXPECT_EQ(visitor.aliases, c.visited) << c.kinds;
  }
}

// "ATT_" names reach the page's proxy table only when attribute proxies are allowed;
// a tree change empties the table; the page itself is never cached by alias.
TEST_F(PageControlFixture, AttributeProxiesAndTheAliasCache) {
  auto* table = new CProxyTableKind();
  m_page->AddChild(table, true);
  table->Release();
  // This control lies inside the table and ALONE directly on the page, and only a control of the
  // table gets an attribute proxy.
  AddKind(table, 2, "EDT1");
  AddKind(m_page, 2, "ALONE");
  EXPECT_EQ(m_page->FindElementByName("ATT_EDT1_3", false), nullptr);
  CElement* proxy = m_page->FindElementByName("ATT_EDT1_3", true);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetTypeCode(), 58);
  // A second lookup gives the same object from the proxy table and does not make another.
  EXPECT_EQ(m_page->FindElementByName("ATT_EDT1_3", true), proxy);
  // In turn: a number too high, a number too low, a control outside a table, an unknown control,
  // and a name without the prefix.
  for (const char* name : {"ATT_EDT1_137", "ATT_EDT1_0", "ATT_ALONE_3", "ATT_NOBODY_3", "EDT1_3"}) {
    EXPECT_EQ(m_page->FindElementByName(name, true), nullptr) << name;
  }
  m_page->ElementTreeChanged(nullptr, nullptr);
  CElement* again = m_page->FindElementByName("ATT_EDT1_3", true);
  // Not compared with the earlier pointer: the tree change emptied the proxy table, so that object
  // may be gone.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTypeCode(), 58);

  const int32_t before = m_page->GetRefCount();
  EXPECT_EQ(m_page->FindElementByName("PAGE", false), m_page);
  // The page found by its own alias is handed out without a new reference, so the caller has
  // nothing to release.
  EXPECT_EQ(m_page->GetRefCount(), before);
  EXPECT_EQ(m_page->GetAliasCacheSize(), 0u);
}

}  // namespace
}  // namespace qz::test
