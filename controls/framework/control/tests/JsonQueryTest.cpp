// The host's JSON queries (38, 44, 45) written through the stand-in host's JSON
// writer, with the variables its JSON service reads.
#include <gtest/gtest.h>

#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "standins/host/HostServicesStub.h"

namespace qz::test {
namespace {

class CNamedQuery final : public IHostQuery {
 public:
  CNamedQuery(int32_t kind, const char16_t* name) : m_kind(kind), m_name(name) {}
  int32_t GetKind() override { return m_kind; }
  int32_t GetSubKind() override { return 0; }
  const char16_t* GetName() override { return m_name; }

 private:
  int32_t m_kind;
  const char16_t* m_name;
};

// A page that keeps what asked to be synchronised.
class CSyncPage final : public CVisualElement, public IPageSite {
 public:
  CSyncPage() : CVisualElement(nullptr, 0) { CElement::SetName(u"P"); }
  ~CSyncPage() override {
    for (IHostJsonValue* value : synchronised) value->Release();
  }
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_holder; }
  // Bit 3 (0x8) is clear, so this word does not make RegisterNames replace an alias the element
  // already has.
  uint32_t GetFlagsWord() override { return 1; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return 0; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 24; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  CElement* GetPageElement() override { return this; }
  IPageAliases* GetAliases() override { return &aliases; }
  void AddToSynchronisation(IHostJsonValue* value) override {
    // The list keeps the pointer after the call returns, so it holds its own reference; the
    // destructor gives it back, once per entry.
    value->AddRef();
    synchronised.push_back(value);
  }

  CHostObjectHolder m_holder;
  CTestPageAliases aliases;
  std::vector<IHostJsonValue*> synchronised;
};

class JsonQueryTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.Reset();
    page = std::make_unique<CSyncPage>();
    page->m_holder.Attach(Host(), page.get());
    edit = AddTestControl(page.get(), u"Name", 2);
    edit->RegisterNames(2, nullptr, nullptr, page.get());
    // Values are given as JSON source: this one is a JSON string whose text is say "hi", quotes
    // included.
    m_services.SetJsonVariable("txt", "\"say \\\"hi\\\"\"");
    m_services.SetJsonVariable("num", "12.5");
    // The last argument marks the variable for synchronisation. The spaces in the source do not
    // reach the answer, which is expected in compact form.
    m_services.SetJsonVariable("obj", "{ \"x\" : [1, 2] }", true);
    m_services.SetJsonVariable("plain", "[3]");
  }
  void TearDown() override {
    // The holder is a member of the page and was attached with the page's pointer, so it is
    // detached while the page still exists.
    page->m_holder.Detach(false, false);
    page.reset();
    m_services.Reset();
    ElementFixture::TearDown();
  }
  // Copies the writer's text into a string before the writer is freed, so the result stays valid
  // for the caller. The query must answer 1 whether or not the variable is known.
  std::string Ask(CElement& element, int32_t kind, const char16_t* name) {
    void* writer = m_services.NewJsonWriter();
    CNamedQuery query(kind, name);
    CQueryAnswer answer;
    answer.pJsonWriter = static_cast<IHostJsonWriter*>(writer);
    EXPECT_EQ(element.QueryInfo(query, answer), 1);
    std::string text = m_services.JsonWriterText(writer);
    m_services.FreeJsonWriter(writer);
    return text;
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  std::unique_ptr<CSyncPage> page;
  CTestControl* edit = nullptr;
};

TEST_F(JsonQueryTest, ValuesAndObjectsOfVariables) {
  const std::string alias = edit->GetAlias();
  ASSERT_FALSE(alias.empty());
  // The expected text is head, the member object and a closing brace: with alias A, the number
  // case gives {"A":{"m_oValeur":12.5}}.
  const std::string head = "{\"" + alias + "\":";
  struct Case {
    int32_t kind;
    const char16_t* name;
    std::string member;
  };
  const Case cases[] = {
      {38, u"txt", "{\"m_oValeur\":\"say \\\"hi\\\"\"}"},
      {38, u"num", "{\"m_oValeur\":12.5}"},
      {38, u"plain", "{}"},    // an array is not turned into text
      {38, u"unknown", "{}"},
      {44, u"plain", "{\"m_sJSON\":\"[3]\"}"},
      {44, u"unknown", "{\"m_sJSON\":\"\"}"},
      {44, u"obj", "{\"m_sJSON\":\"{\\\"x\\\":[1,2]}\",\"m_bSynchronise\":true}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Ask(*edit, c.kind, c.name), head + c.member + "}");
  }
  // Of the seven queries only the one for "obj" reads a variable set with the synchronise mark, so
  // one value is expected.
  EXPECT_EQ(page->synchronised.size(), 1u);
  // Without a writer nothing is written and the query is answered.
  CNamedQuery query(38, u"txt");
  CQueryAnswer answer;
  EXPECT_EQ(edit->QueryInfo(query, answer), 1);
}

TEST_F(JsonQueryTest, ManagerObjectsAndOtherRegisteredElements) {
  const std::string alias = edit->GetAlias();
  // Kind 45 reads through the manager's host object (the module-wide holder) and names
  // the member by the part before the last ".".
  DefaultHostObjectHolder().Attach(Host(), nullptr);
  // The name splits at its last dot: "ns.sub" becomes the member and "plain" is what remains.
  EXPECT_EQ(Ask(*edit, 45, u"ns.sub.plain"), "{\"" + alias + "\":{\"ns.sub\":\"\"}}");
  // The holder is shared by the whole module, so it is detached here both for the next query and
  // for later tests.
  DefaultHostObjectHolder().Detach(false, false);
  // Without that host object the element writes an empty object.
  EXPECT_EQ(Ask(*edit, 45, u"ns.plain"), "{\"" + alias + "\":{}}");

  // Another element registered under the same alias is written first.
  CTestControl* other = AddTestControl(page.get(), u"Other", 2);
  other->RegisterNames(2, nullptr, nullptr, page.get());
  // Both entries use the same key, in the order the answer must show. In the output each object
  // still stands under its element's own alias.
  page->aliases.map.emplace_back(alias, other);
  page->aliases.map.emplace_back(alias, edit);
  EXPECT_EQ(Ask(*edit, 38, u"num"), "{\"" + std::string(other->GetAlias()) + "\":{\"m_oValeur\":12.5},\"" + alias +
                                        "\":{\"m_oValeur\":12.5}}");
}

}  // namespace
}  // namespace qz::test
