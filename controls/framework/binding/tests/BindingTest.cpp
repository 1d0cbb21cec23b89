/*
 * Checks that a binding text is parsed into levels, that values then travel between an element and
 * its data source, and that failures leave visible markers and numbered errors. The loading tests
 * set a text on a CControlBinding, call load or store, and compare the element's text with the
 * call log of an in-memory data context. Texts that start with a colon name a variable and go to a
 * host runtime instead, here one that records its calls. Seeks move the current record of a
 * source, so later steps of a test can depend on earlier ones.
 */
#include <gtest/gtest.h>

#include "controls/framework/binding/BindingPath.h"
#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/binding/tests/BindingTestSupport.h"
#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/text/TextCompare.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

// One row of the grammar table: a text, whether it must parse, and what the levels must hold
// afterwards. An empty text or a subscript of -1 means that the part was not given, and a refused
// text must leave the compared fields in that same state.
struct GrammarCase {
  const char16_t* text;
  bool ok;
  // Level 0 (source, item, subscript), then levels 1 and 2 (source, key, display, subscript).
  const char16_t* source0;
  const char16_t* item0;
  int32_t sub0;
  const char16_t* source1;
  const char16_t* key1;
  const char16_t* display1;
  int32_t sub1;
  const char16_t* source2;
  const char16_t* display2;
};

// A level needs both source and item, so CUSTOMER alone is refused, while a third dotted part at
// level 0 is dropped. A TAB starts a link, written source.key.display or source.key:display, and a
// link without its display item is refused. An empty link ends the text, so the garbage after two
// TABs does no harm, and neither does text behind the second link. The subscript 99999999999 does
// not fit 32 bits and is refused.
TEST(BindingGrammarTest, ParsesEveryForm) {
  const GrammarCase cases[] = {
      {u"", true, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME", true, u"CUSTOMER", u"NAME", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME[2]", true, u"CUSTOMER", u"NAME", 2, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME[2", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME[x]", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME[99999999999]", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.NAME.IGNORED", true, u"CUSTOMER", u"NAME", -1, u"", u"", u"", -1, u"", u""},
      {u".NAME", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"CUSTOMER.", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID.NAME", true, u"ORDER", u"CUSTID", -1, u"CUSTOMER", u"ID", u"NAME", -1, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID:NAME", true, u"ORDER", u"CUSTID", -1, u"CUSTOMER", u"ID", u"NAME", -1, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID:NAME[3]", true, u"ORDER", u"CUSTID", -1, u"CUSTOMER", u"ID", u"NAME", 3, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID.", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
      {u"ORDER.CUSTID\t\tgarbage", true, u"ORDER", u"CUSTID", -1, u"", u"", u"", -1, u"", u""},
      {u"ORDER.CUSTID\tCUSTOMER.ID.CITYID\tCITY.ID.NAME\tmore", true, u"ORDER", u"CUSTID", -1, u"CUSTOMER", u"ID",
       u"CITYID", -1, u"CITY", u"NAME"},
      {u"ORDER.CUSTID\tCUSTOMER.ID.CITYID\tCITY", false, u"", u"", -1, u"", u"", u"", -1, u"", u""},
  };
  for (const GrammarCase& c : cases) {
    // The trace shows the length of the text, not the text itself, and lengths can repeat:
    // CUSTOMER.NAME[2] and CUSTOMER.NAME[x] both give 16.
    SCOPED_TRACE(std::u16string(c.text).size());
    CBindingPath path;
    CXError error;
    EXPECT_EQ(path.SetText(c.text, &error), c.ok);
    EXPECT_EQ(error.GetId(), c.ok ? 0 : errors::kErrBindingSyntax);
    // A fault in a later level must empty the earlier ones too. ORDER.CUSTID followed by a link to
    // CUSTOMER.ID without a display item expects an empty level 0, although that part is well
    // formed.
    EXPECT_TRUE(path.Level(0).m_sSource.Equals(c.source0));
    EXPECT_TRUE(path.Level(0).m_sItem.Equals(c.item0));
    EXPECT_EQ(path.Level(0).m_nSubscript, c.sub0);
    // The stored subscript keeps -1 for "not written", while SubscriptOrOne turns it into the
    // first occurrence: -1 gives 1, and 2 stays 2.
    EXPECT_EQ(path.Level(0).SubscriptOrOne(), c.sub0 < 0 ? 1 : c.sub0);
    EXPECT_TRUE(path.Level(1).m_sSource.Equals(c.source1));
    EXPECT_TRUE(path.Level(1).m_sKey.Equals(c.key1));
    EXPECT_TRUE(path.Level(1).m_sItem.Equals(c.display1));
    EXPECT_EQ(path.Level(1).m_nSubscript, c.sub1);
    EXPECT_TRUE(path.Level(2).m_sSource.Equals(c.source2));
    EXPECT_TRUE(path.Level(2).m_sItem.Equals(c.display2));
  }
}

// With exact set, the whole variable name must match, ignoring case and with or without the colon
// in the name asked for. Without it, a member must follow the name after a dot or a colon, so
// :v.member matches v but :v itself does not. The name has to end where the match ends, which is
// why :value does not match v in either mode. An empty name and a binding without the leading
// colon do not match.
TEST(BindingGrammarTest, VariableNamesMatchByPrefixRules) {
  struct Case {
    const char16_t* binding;
    const char16_t* name;
    bool exact;
    bool matches;
  };
  const Case cases[] = {
      {u":v", u"v", true, true},         {u":v", u":v", true, true},      {u":v", u"V", true, true},
      {u":v", u"v", false, false},       {u":v.member", u"v", false, true}, {u":v:member", u"v", false, true},
      {u":value", u"v", true, false},    {u":value", u"v", false, false}, {u"T.v", u"v", true, false},
      {u":v", u"", true, false},
  };
  for (const Case& c : cases) {
    CDataBinding binding;
    binding.m_sBinding.Set(c.binding);
    EXPECT_EQ(binding.IsBoundToVariable(c.name, c.exact), c.matches);
  }
}

// Gives each test a page with one bound element and a small set of linked records: orders point to
// customers by CUSTID, customers to cities by CITYID. The tests name sources and items by these
// keys, and the expected texts depend on the order of the records.
class BindingTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    page.m_holder.Attach(Host(), &page);
    element = new CBoundElement(&page, u"EDT_NAME", &context);
    page.AddChild(element, true);
    // The page holds its own reference after AddChild, so the one from new is given up here and
    // the member pointer stays usable as long as the page keeps the child.
    element->Release();
    CMemoryDataContext::Source& customers = context.sources[u"CUSTOMER"];
    // The second occurrence of an item is stored under its own key, NAME[2], which is how the
    // context looks up subscript 2. Record 0 (ID 7) has such a key and record 1 (ID 9) does not.
    customers.records = {{{u"ID", CValue::CValueFromInt(7)}, {u"NAME", TextValue(u"Ada")},
                          {u"NAME[2]", TextValue(u"Lovelace")}, {u"CITYID", CValue::CValueFromInt(1)}},
                         {{u"ID", CValue::CValueFromInt(9)}, {u"NAME", TextValue(u"Grace")},
                          {u"CITYID", CValue::CValueFromInt(2)}}};
    context.sources[u"CITY"].records = {{{u"ID", CValue::CValueFromInt(1)}, {u"NAME", TextValue(u"London")}}};
    // The first order points to customer 9, who exists, and the second to customer 5, who does
    // not. NOTE is empty on purpose, to serve as a link key without text.
    context.sources[u"ORDER"].records = {{{u"CUSTID", CValue::CValueFromInt(9)}, {u"NOTE", TextValue(u"")}},
                                         {{u"CUSTID", CValue::CValueFromInt(5)}, {u"NOTE", TextValue(u"")}}};
  }
  void TearDown() override {
    // Saving a position adds one to this counter and restoring or freeing takes one off, so
    // anything but 0 means that a link lookup kept a position.
    EXPECT_EQ(context.livePositions, 0);
    ElementFixture::TearDown();
  }
  // Collects the first argument of each recorded report, which is the error number. Warnings come
  // before errors whatever the order of the calls, which matters only if a test expects both.
  std::vector<int32_t> Reported() {
    std::vector<int32_t> numbers;
    for (const char* name : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const HostStubCall& call : Calls(name)) numbers.push_back(static_cast<int32_t>(call.anArgs[0]));
    }
    return numbers;
  }

  CTestPage page{u"PAGE"};
  CMemoryDataContext context;
  // Borrowed from the page, which owns the element once SetUp has released the first reference.
  CBoundElement* element = nullptr;
};

// Covers a level 0 binding in both directions. A text without a subscript reads occurrence 1,
// which the log shows as NAME[1] although the record's key is plain NAME.
TEST_F(BindingTest, LoadsAndStoresItemsWithSubscripts) {
  CControlBinding binding;
  CXError error;
  binding.SetBindingText(element, u"CUSTOMER.NAME", &error);
  EXPECT_TRUE(binding.LoadElement(element, nullptr, &error));
  EXPECT_EQ(element->Text(), u"Ada");
  EXPECT_TRUE(context.Logged(u"Read NAME[1]"));
  EXPECT_TRUE(context.Logged(u"Enter"));
  EXPECT_TRUE(context.Logged(u"Leave"));

  // Setting another text on the same binding must drop the item found for the old one, otherwise
  // this load would still show Ada.
  binding.SetBindingText(element, u"CUSTOMER.NAME[2]", &error);
  static_cast<void>(binding.LoadElement(element, nullptr, &error));
  EXPECT_EQ(element->Text(), u"Lovelace");

  // Store writes back, and marks a null input with option 92.
  element->m_values[1] = TextValue(u"Byron");
  // The element now reports its input as null, so the store has to set option 92 on the same
  // occurrence in addition to writing the value.
  element->m_nullInput = 1;
  EXPECT_TRUE(binding.StoreElement(element, &error));
  EXPECT_TRUE(context.Logged(u"Write NAME[2]"));
  EXPECT_TRUE(context.Logged(u"SetOption NAME[2] 92"));
  EXPECT_EQ(std::u16string(context.sources[u"CUSTOMER"].records[0][u"NAME[2]"].GetTextPtr()), u"Byron");
  EXPECT_TRUE(Reported().empty());
  // An empty text makes the binding give up its held item, and the count of references taken by
  // callers goes back to 0.
  binding.SetBindingText(element, u"", nullptr);
  EXPECT_EQ(context.heldItems, 0);
}

// A binding keeps the item it looked up and asks the context again only when that item says it is
// no longer current. Two loads therefore log one GetItem, and the load after the flag changes logs
// the second.
TEST_F(BindingTest, HeldItemIsReusedWhileCurrent) {
  CControlBinding binding;
  binding.SetBindingText(element, u"CUSTOMER.NAME", nullptr);
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  EXPECT_EQ(std::count(context.log.begin(), context.log.end(), u"GetItem CUSTOMER.NAME"), 1);
  // The flag belongs to the context and answers for its items as a whole, including the one the
  // binding holds.
  context.current = false;
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  EXPECT_EQ(std::count(context.log.begin(), context.log.end(), u"GetItem CUSTOMER.NAME"), 2);
  // Two items were handed out but one reference remains, so the outdated item was released when
  // the new one was taken.
  EXPECT_EQ(context.heldItems, 1);  // held by the path
  binding.SetBindingText(element, u"", nullptr);
  EXPECT_EQ(context.heldItems, 0);
}

// Follows links by taking the value of one level as the key to seek in the next. What happens to
// the saved position afterwards depends on the source: it is restored when the link goes into the
// source of level 0 and freed otherwise.
TEST_F(BindingTest, LinkLevelsLookUpAndRestorePositions) {
  CControlBinding binding;
  // ORDER.CUSTID (9) -> CUSTOMER with ID 9 -> its CITYID (2)... CITY has only ID 1.
  binding.SetBindingText(element, u"ORDER.CUSTID\tCUSTOMER.ID.NAME", nullptr);
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  // Order 0 holds CUSTID 9, the seek for ID 9 stops at customer record 1, and NAME of that record
  // is Grace.
  EXPECT_EQ(element->Text(), u"Grace");
  EXPECT_TRUE(context.Logged(u"Seek CUSTOMER.ID"));
  EXPECT_TRUE(context.Logged(u"ReadLinked NAME"));
  EXPECT_TRUE(context.Logged(u"Free"));  // another source than level 0: freed, not restored
  EXPECT_FALSE(context.Logged(u"Restore"));

  // Two links: customer 7 lives in city 1.
  context.sources[u"ORDER"].records[0][u"CUSTID"] = CValue::CValueFromInt(7);
  binding.SetBindingText(element, u"ORDER.CUSTID\tCUSTOMER.ID.CITYID\tCITY.ID:NAME", nullptr);
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  // The chain runs CUSTID 7, customer record 0, CITYID 1, city record 0. The position is freed
  // rather than restored, so CUSTOMER stays on record 0 for the steps below.
  EXPECT_EQ(element->Text(), u"London");

  // A link is never written back.
  context.log.clear();
  // Storing a linked binding counts as success although nothing is written. The empty log shows
  // that the context is not even entered.
  EXPECT_TRUE(binding.StoreElement(element, nullptr));
  EXPECT_TRUE(context.log.empty());

  // A link into the source of level 0 restores its position.
  context.log.clear();
  binding.SetBindingText(element, u"CUSTOMER.CITYID\tCUSTOMER.ID:NAME", nullptr);
  // Level 0 reads this value because the London step left CUSTOMER on record 0. The seek for ID 9
  // then moves to record 1, where Grace is read, and the restore has to bring the source back to
  // record 0.
  context.sources[u"CUSTOMER"].records[0][u"CITYID"] = CValue::CValueFromInt(9);
  static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
  EXPECT_EQ(element->Text(), u"Grace");
  EXPECT_TRUE(context.Logged(u"Restore"));
  EXPECT_EQ(context.sources[u"CUSTOMER"].current, 0u);
  EXPECT_TRUE(Reported().empty());
}

// A value that cannot be read shows five marks, and a link whose key is empty or finds no record
// shows three. Each case must raise exactly one number, so a second report for the same failure
// breaks the test.
TEST_F(BindingTest, FailuresShowMarkersAndRaiseNumberedErrors) {
  struct Case {
    const char16_t* binding;
    const char16_t* shown;
    int32_t number;
    // Only whether this is empty counts: a non-empty text selects order record 1, whose CUSTID is
    // 5, and an empty one selects record 0.
    std::u16string customerId;
  };
  const Case cases[] = {
      {u"CUSTOMER.MISSING", u"#####", errors::kWarnItemUnreadable, u""},                  // unknown item
      {u"NOSOURCE.NAME", u"#####", errors::kWarnItemUnreadable, u""},                     // unknown source
      {u"ORDER.NOTE\tCUSTOMER.ID.NAME", u"###", errors::kWarnLinkEmptyValue, u""},     // empty key text
      {u"ORDER.CUSTID\tCUSTOMER.ID.NAME", u"###", errors::kWarnLinkNotFound, u"5"},  // no customer 5
      {u"ORDER.CUSTID\tCUSTOMER.ID.NOPE", u"#####", errors::kWarnItemUnreadable, u""},    // display item missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.binding).size());
    // Reported is compared with a single number, so calls recorded for an earlier case must be
    // gone before the next load.
    testing::StandInHost().Reset();
    context.sources[u"ORDER"].current = c.customerId.empty() ? 0 : 1;
    CControlBinding binding;
    binding.SetBindingText(element, c.binding, nullptr);
    static_cast<void>(binding.LoadElement(element, nullptr, nullptr));
    EXPECT_EQ(element->Text(), c.shown);
    EXPECT_EQ(Reported(), std::vector<int32_t>{c.number});
    // Gives back what the case has taken, including cases that failed halfway through a link. The
    // count after the loop checks the sum of them all.
    binding.SetBindingText(element, u"", nullptr);
  }
  EXPECT_EQ(context.heldItems, 0);
}

// A text of the form NEW=OLD renames the source of level 0 when it matches OLD without regard to
// case. CUSTOMER=CLIENT thus turns client.NAME into CUSTOMER.NAME, keeps the link behind the TAB,
// and answers 1. The parsed path must follow the text, so both are checked.
TEST_F(BindingTest, RenameAppliesOnlyToBindingsOfTheOldSource) {
  CControlBinding binding;
  binding.SetBindingText(element, u"client.NAME\tCITY.ID.NAME", nullptr);
  EXPECT_EQ(binding.ApplyBindingText(element, u"CUSTOMER=CLIENT", nullptr), 1);
  EXPECT_TRUE(binding.m_sBinding.Equals(u"CUSTOMER.NAME\tCITY.ID.NAME"));
  EXPECT_TRUE(binding.IsBoundToSource(u"customer"));
  // The rename must reach the parsed level as well, since a changed text with an old path would
  // still load from the old source.
  EXPECT_TRUE(binding.Path().Level(0).m_sSource.Equals(u"CUSTOMER"));
  // Another source: untouched; a variable binding: untouched.
  static_cast<void>(binding.ApplyBindingText(element, u"X=CITY", nullptr));
  // CITY is the source of the link here, not of level 0, so renaming it changes nothing.
  EXPECT_TRUE(binding.m_sBinding.Equals(u"CUSTOMER.NAME\tCITY.ID.NAME"));
  CControlBinding variable;
  variable.m_sBinding.Set(u":CLIENT.NAME");
  static_cast<void>(variable.ApplyBindingText(element, u"CUSTOMER=CLIENT", nullptr));
  // After the colon CLIENT is a variable name, so it is not taken for a source of the same name.
  EXPECT_TRUE(variable.m_sBinding.Equals(u":CLIENT.NAME"));
  // Without "=": a new binding text.
  static_cast<void>(binding.ApplyBindingText(element, u"CITY.NAME", nullptr));
  EXPECT_TRUE(binding.IsBoundToSource(u"CITY"));
}

// Source names resolve through the element's page; without a page they stay as written.
TEST_F(BindingTest, SourcesResolveThroughThePagesResolver) {
  // The source and the resolver are declared before the local page and so outlive it, as the page
  // keeps a plain pointer to the resolver. That page hides the one of the fixture.
  struct CRenamed final : IHostSource {
    const char16_t* GetName() override { return u"CUSTOMER"; }
  } renamed;
  struct CResolver final : IHostSourceResolver {
    IHostSource* FindSource(const char16_t* name) override { return CompareTexts(name, u"CLIENT", 3) == 0 ? source : nullptr; }
    IHostSource* source = nullptr;
  } resolver;
  resolver.source = &renamed;
  CTestPage page(u"PAGE");
  CTestElement* onPage = new CTestElement(&page, u"EDT");
  page.AddChild(onPage, true);
  onPage->Release();
  CTestElement orphan(nullptr, u"ORPHAN");
  // The resolver is looked up through the page at each call, so setting the page's pointer later
  // takes effect at once for elements already on it.
  EXPECT_EQ(GetSourceResolver(onPage), nullptr);  // the page has none yet
  page.pSourceResolver = &resolver;
  EXPECT_EQ(GetSourceResolver(onPage), &resolver);
  EXPECT_EQ(GetSourceResolver(&orphan), nullptr);
  EXPECT_EQ(GetSourceResolver(nullptr), nullptr);
  const struct {
    CElement* element;
    const char16_t* source;
    const char16_t* resolved;
  } cases[] = {{onPage, u"client", u"CUSTOMER"}, {onPage, u"CITY", u"CITY"}, {&orphan, u"client", u"client"}};
  for (const auto& c : cases) {
    CBindingLevel level;
    level.m_sSource.Set(c.source);
    level.m_sItem.Set(u"NAME");
    // Resolving succeeds in all three rows. A missing resolver, or one that does not know the
    // name, leaves the name as written: CITY stays CITY, and the orphan's client is not turned
    // into CUSTOMER.
    ASSERT_TRUE(level.Resolve(GetSourceResolver(c.element)));
    EXPECT_TRUE(level.m_sResolved.Equals(c.resolved));
  }
}

// An empty binding has nothing to do and answers success. A variable binding without a host
// runtime reports the refusal once, when the text is set, and later loads succeed without touching
// the data context.
TEST_F(BindingTest, EmptyAndVariableBindingsWithoutHostDoNothing) {
  CControlBinding binding;
  CXError error;
  EXPECT_TRUE(binding.LoadElement(element, nullptr, &error));
  EXPECT_TRUE(binding.StoreElement(element, &error));
  binding.SetBindingText(element, u":gsName", &error);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the message begins with the binding text.
  EXPECT_EQ(std::u16string(error.GetMessage()).rfind(u":gsName", 0), 0u);  // refused: the text leads the message
  EXPECT_TRUE(binding.LoadElement(element, nullptr, &error));
  EXPECT_TRUE(context.log.empty());
}

}  // namespace
}  // namespace qz::test

namespace qz::test {
namespace {

// A host runtime whose accessors record what they are asked.
class CRecordingRuntime final : public IHostBindingRuntime {
 public:
  // Created with new and handed to the binding, which must call Release once: that call deletes
  // the object. The counter lives in the runtime, so it can still be read afterwards, and the
  // runtime has to outlive its accessors.
  class Accessor final : public IHostBindingAccessor {
   public:
    explicit Accessor(CRecordingRuntime& runtime) : m_runtime(runtime) {}
    void Release() override {
      ++m_runtime.released;
      delete this;
    }
    bool BindVariable(const char16_t* name, intptr_t& handle, CXError* error) override {
      // Logged before the refusal is decided, so a refused attempt also leaves an entry.
      m_runtime.log.push_back(std::u16string(u"BindVariable ") + name);
      if (m_runtime.refuse) {
        if (error) error->SetError(310075, u"refused");
        return false;
      }
      handle = 42;
      return true;
    }
    // The item and occurrence operations answer success without a log entry, so a test cannot tell
    // from the log whether they were called.
    bool BindItem(IHostExecution*, const char16_t*, const char16_t*, intptr_t&, CXError*) override { return true; }
    void Unbind() override { m_runtime.log.push_back(u"Unbind"); }
    bool LoadVariable(CXError*, int32_t) override {
      m_runtime.log.push_back(u"LoadVariable");
      return true;
    }
    bool LoadIntoElement(IHostExecution*, IElementObject*, CXError*, int32_t) override { return true; }
    bool StoreVariable(CXError*, int32_t) override {
      m_runtime.log.push_back(u"StoreVariable");
      return !m_runtime.refuse;
    }
    bool StoreFromElement(IHostExecution*, IElementObject*, CXError*, int32_t) override { return true; }
    bool LoadOccurrence(int32_t, IElementObject*, CXError*, int32_t) override { return true; }
    bool StoreOccurrence(int32_t, IElementObject*, CXError*, int32_t) override { return true; }
    const char16_t* RewriteBindingText(const char16_t*, const char16_t*, const char16_t*) override {
      return nullptr;
    }

   private:
    CRecordingRuntime& m_runtime;
  };

  int32_t GetLevel() override { return 2; }
  IElementObject* CreatePeer(IElementObject*) override { return nullptr; }
  // Each call makes a new accessor, so the count of created objects shows whether a binding reuses
  // the one it has.
  IHostBindingAccessor* CreateAccessor(CItemLink*) override {
    ++created;
    return new Accessor(*this);
  }
  const char16_t* RewriteBindingText(const char16_t*, const char16_t*, const char16_t*) override { return nullptr; }

  std::vector<std::u16string> log;
  int created = 0;
  int released = 0;
  bool refuse = false;
};

class VariableBindingTest : public BindingTest {
 protected:
  CRecordingRuntime runtime;
  // Declared after the runtime and therefore destroyed first, so the runtime is still alive when
  // the scope that publishes it ends.
  const CScopedService<IHostBindingRuntime*> m_runtime{ControlServices().framework.bindingRuntime, &runtime};
};

// One accessor serves binding, loading and storing, and is unbound and released when the binding
// is destroyed. The inner block exists to trigger that destructor before the log is checked.
TEST_F(VariableBindingTest, BindsOnceLoadsStoresAndUnbindsWithTheBinding) {
  {
    CControlBinding binding;
    // Must be set before the text, because setting the text already calls BindVariable with the
    // finished name. The colon is dropped and the property name added behind a TAB.
    binding.Path().m_nProperty = 3;  // not the value: the property's language name follows a TAB
    CXError error;
    binding.SetBindingText(element, u":gsName", &error);
    EXPECT_EQ(error.GetId(), 0);
    ASSERT_EQ(runtime.log.size(), 1u);
    EXPECT_EQ(runtime.log[0], u"BindVariable gsName\tLIBELLE");
    EXPECT_TRUE(binding.LoadElement(element, nullptr, &error));
    EXPECT_TRUE(binding.StoreElement(element, &error));
    EXPECT_EQ(runtime.created, 1);
    EXPECT_TRUE(context.log.empty());  // the data context is not involved
  }
  // Unbind has to come last in the log, after the store, and the accessor must be released exactly
  // once.
  EXPECT_EQ(runtime.log.back(), u"Unbind");
  EXPECT_EQ(runtime.released, 1);

  runtime.refuse = true;
  CControlBinding refused;
  CXError error;
  refused.SetBindingText(element, u":gsOther", &error);
  // The runtime sets the plain message "refused", so the binding text in front of it shows that
  // the binding adds its own prefix to the host's error.
  EXPECT_EQ(std::u16string(error.GetMessage()).rfind(u":gsOther", 0), 0u);
}

// While the flag is set, the text is saved but no variable is bound, and GetBindingText falls back
// to the saved text when the active one is empty.
TEST_F(VariableBindingTest, HostFlag4KeepsTheDesignedText) {
  ControlServices().framework.hostFlag4.store(true);
  CControlBinding binding;
  binding.SetBindingText(element, u":gsName", nullptr);
  EXPECT_TRUE(runtime.log.empty());  // not bound in this mode
  EXPECT_TRUE(binding.m_sBindingSaved.Equals(u":gsName"));
  binding.m_sBinding.Set(nullptr);
  EXPECT_EQ(std::u16string(binding.GetBindingText()), u":gsName");  // the designed text stands in
  // The flag is shared by the whole process, so it has to be off again before other tests run.
  // Turning it off also ends the fallback, so the emptied binding now answers an empty text.
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_EQ(std::u16string(binding.GetBindingText()), u"");
}

}  // namespace
}  // namespace qz::test

namespace qz::test {
namespace {

// A switch-like element whose options are its occurrences.
class COptionsElement final : public CTestElement {
 public:
  COptionsElement(CElement* owner, CMemoryDataContext* context) : CTestElement(owner, u"SWITCH", 4) {
    // Each option starts with one reference, held by this element and released in its destructor.
    // The options are not added as children of anything.
    for (auto& option : options) option = new CBoundElement(this, u"OPTION", context);
  }
  ~COptionsElement() override {
    for (auto* option : options) option->Release();
  }
  IHostDataContext* GetDataContext() override { return options[0]->m_context; }
  // Indexes count from 1, so index 1 gives options[0] and index 2 gives options[1]. Other values
  // go to the base class.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override {
    if (index < 1 || index > 2) return CTestElement::GetItemByIndex(index, error);
    return options[index - 1]->GetFacade();
  }
  CBoundElement* options[2];
};

// Loading occurrences runs the same binding once per option, with the subscript of level 0 set to
// 1 and then 2. The first option therefore reads Ada and the second Lovelace from the same record.
TEST_F(BindingTest, OccurrencesReadOneSubscriptEach) {
  auto* options = new COptionsElement(&page, &context);
  page.AddChild(options, true);
  options->Release();
  CControlBinding binding;
  binding.SetBindingText(options, u"CUSTOMER.NAME", nullptr);
  EXPECT_TRUE(binding.LoadOccurrences(options, 2, nullptr));
  EXPECT_EQ(options->options[0]->Text(), u"Ada");
  EXPECT_EQ(options->options[1]->Text(), u"Lovelace");
  // The path is changed during the loop, and leaving 2 behind would make a later plain load read
  // the second occurrence.
  EXPECT_EQ(binding.Path().Level(0).m_nSubscript, -1);  // restored after the loop
  binding.SetBindingText(options, u"", nullptr);
  EXPECT_EQ(options->options[0]->GetRefCount(), 1);  // every occurrence facade was released
}

}  // namespace
}  // namespace qz::test
