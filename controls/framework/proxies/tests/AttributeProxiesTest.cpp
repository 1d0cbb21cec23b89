/*
 * Exercises name parsing and proxy resolution on a small page: a table holding MY_EDIT with the
 * value "bonjour", and ALONE placed on the page outside that table. CProxyTable plays both the
 * table site and its row storage, with a column, a mode and attributes that each test sets by
 * hand. CPageLookup counts its calls, which shows whether an answer came from the map or from a
 * new resolution.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/proxies/AttributeProxies.h"
#include "controls/framework/refs/RowStorage.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace attribute_proxies_test {

std::u16string TextOf(CValue& value) { return value.GetTextPtr(); }

// A table: named columns, a row attribute storage keeping (control, property) pairs.
class CProxyTable final : public CTestControl, public IProxyTableSite, public IRowAttributeStorage {
 public:
  explicit CProxyTable(CElement* owner) : CTestControl(owner, u"TABLE", 9) {}
  CElement* FindColumnByName(const char16_t* name) override {
    // The null test comes first, as most tests leave column unset.
    return column && std::u16string(name) == column->GetName() ? column : nullptr;
  }
  IRowAttributeStorage* GetProxyRowStorage() override { return this; }
  int32_t GetModeWord() override { return mode; }

  // The storage interface declares GetName as pure, so the table has to answer it; the element's
  // own name serves.
  const char16_t* GetName() override { return CElement::GetName(); }
  int64_t GetCurrentRow() override { return 0; }
  bool RowChanged(int64_t /*row*/) override { return false; }
  bool FindValueAttribute(CElement* control, int32_t& index) override {
    // The value column is simply the attribute kept under property 1.
    return FindAttribute(control, 1, index) != nullptr;
  }
  CElement* FindAttribute(CElement* control, int32_t property, int32_t& index) override {
    auto found = attributes.find({control, property});
    if (found == attributes.end()) return nullptr;
    // The proxies read through the descriptor and not by index, so 0 does for every attribute.
    index = 0;
    return found->second;
  }
  // The row value calls are stubs: resolving and reading a proxy goes through FindAttribute alone.
  void CreateAttribute(CElement* /*control*/, int32_t /*property*/, int32_t& index) override { index = 0; }
  void SetValue(int32_t /*index*/, int64_t /*row*/, const CValue& /*value*/) override {}
  const CValue* GetValue(int32_t /*index*/, int64_t /*row*/) override { return nullptr; }

  CElement* column = nullptr;
  int32_t mode = 0;
  // Keyed by control and property number, so a test decides which property counts as kept per row.
  std::map<std::pair<CElement*, int32_t>, CElement*> attributes;
};

class CPageLookup final : public IProxyElementLookup {
 public:
  explicit CPageLookup(CElement& page) : m_page(page) {}
  CElement* FindProxyControl(const char16_t* name) override {
    // Raised before the search, so failed lookups count too.
    ++lookups;
    return m_page.FindElement(name, nullptr, 12);
  }
  int lookups = 0;

 private:
  CElement& m_page;
};

class AttributeProxiesTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    table = new CProxyTable(&page);
    page.AddChild(table, true);
    // Drops the reference held since creation; from here the page keeps the table alive for the
    // raw pointer.
    table->Release();
    edit = AddTestControl(table, u"MY_EDIT");
    CValue value;
    RequireRefOk(value.SetText(u"bonjour"));
    edit->SetProperty1(value);
    outside = AddTestControl(&page, u"ALONE");
  }
  // Declaration order matters: lookup needs page and proxies needs lookup. Destruction runs
  // backwards, so the proxies release their controls while the page still exists.
  CTestPage page{u"PAGE"};
  CProxyTable* table = nullptr;
  CTestControl* edit = nullptr;
  CTestControl* outside = nullptr;
  CPageLookup lookup{page};
  CAttributeProxyTable proxies{&lookup};
};

TEST(AttributeProxyNameTest, NamesAreSplitAtTheLastUnderscore) {
  struct Case {
    const char16_t* name;
    const char16_t* control;  // null: no proxy
    int32_t property;
  };
  // 1 and 136 are the accepted ends, 0 and 137 the first numbers refused beyond them. ATT_A_B_C_18
  // must split into A_B_C and 18. The long run of nines is refused for its length, before any
  // arithmetic.
  const Case cases[] = {
      {u"ATT_EDT_1", u"EDT", 1},          {u"ATT_MY_EDIT_136", u"MY_EDIT", 136},
      {u"ATT_A_B_C_18", u"A_B_C", 18},    {u"ATT_EDT_0", nullptr, 0},
      {u"ATT_EDT_137", nullptr, 0},       {u"ATT_EDT_", nullptr, 0},
      {u"ATT__5", nullptr, 0},            {u"ATT_EDT", nullptr, 0},
      {u"ATTEDT_5", nullptr, 0},          {u"att_EDT_5", nullptr, 0},
      {u"ATT_EDT_5x", nullptr, 0},        {u"ATT_EDT_99999999999", nullptr, 0},
      {u"ATT_", nullptr, 0},              {u"", nullptr, 0},
  };
  for (const Case& c : cases) {
    // Fresh outputs for each case, so a value left by an earlier one cannot make a later check
    // pass.
    std::u16string control;
    int32_t property = 0;
    const bool parsed = ParseAttributeProxyName(c.name, control, property);
    EXPECT_EQ(parsed, c.control != nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    if (c.control && parsed) {
      EXPECT_EQ(control, c.control);
      EXPECT_EQ(property, c.property);
    }
  }
}

TEST_F(AttributeProxiesTest, ResolvesOnceAndAnswersFromItsMap) {
  CElement* proxy = proxies.Find(u"ATT_MY_EDIT_1");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->GetTypeCode(), 58);
  EXPECT_STREQ(proxy->GetAlias(), "ATT_MY_EDIT_1");
  EXPECT_EQ(proxies.Find(u"ATT_MY_EDIT_1"), proxy);
  // Still one lookup after two Find calls: the second was answered from the map.
  EXPECT_EQ(lookup.lookups, 1);
  CValue value;
  proxy->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"bonjour");
  // Property 35 is the alias, which for a proxy on the control is the whole proxy name.
  proxy->GetPropertyByNumber(35, value);
  EXPECT_EQ(TextOf(value), u"ATT_MY_EDIT_1");
  // This proxy was made for property 1, so 3 is refused although the control itself has a caption.
  // Writing is refused even for 1.
  EXPECT_THROW(proxy->GetPropertyByNumber(3, value), CXPropNomImplemente);
  EXPECT_THROW(proxy->SetPropertyByNumber(1, value, 0), CXPropNomImplemente);
  // The table holds the proxy; the control stays referenced by it.
  EXPECT_EQ(proxies.Count(), 1);
}

TEST_F(AttributeProxiesTest, NamesThatDesignateNothing) {
  // Each name fails at a different step: 0 and 137 are out of range, NOBODY is no control, ALONE
  // has no table above it and EDT_1 lacks the prefix.
  for (const char16_t* name : {u"ATT_MY_EDIT_0", u"ATT_MY_EDIT_137", u"ATT_NOBODY_1", u"ATT_ALONE_1", u"EDT_1"}) {
    EXPECT_EQ(proxies.Find(name), nullptr);
  }
  // Failed names must leave nothing in the map.
  EXPECT_EQ(proxies.Count(), 0);
  CAttributeProxyTable withoutLookup;
  EXPECT_EQ(withoutLookup.Find(u"ATT_MY_EDIT_1"), nullptr);
}

TEST_F(AttributeProxiesTest, ColumnsAndRowAttributesAnswerFirst) {
  auto* column = AddTestControl(table, u"ATT_MY_EDIT_5", 56);
  table->column = column;
  // The column itself comes back, with no proxy around it.
  EXPECT_EQ(proxies.Find(u"ATT_MY_EDIT_5"), column);

  // Property 89 is kept per row as the value: the attribute object answers.
  auto* attribute = AddTestControl(table, u"COL_VALUE", 56);
  attribute->SetAlias("COLA");
  CValue stored;
  RequireRefOk(stored.SetText(u"par ligne"));
  attribute->SetProperty1(stored);
  // Stored under 1 and asked for as 89: the lookup uses the effective number.
  table->attributes[{edit, 1}] = attribute;
  CElement* proxy = proxies.Find(u"ATT_MY_EDIT_89");
  ASSERT_NE(proxy, nullptr);
  CValue value;
  proxy->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"par ligne");
  // The alias is the attribute's, not ATT_MY_EDIT_89.
  proxy->GetPropertyByNumber(35, value);
  EXPECT_EQ(TextOf(value), u"COLA");

  // The HTML caption of a control whose caption is kept per row.
  table->attributes[{edit, 3}] = attribute;
  // No attribute is stored under 96, so it is found by the second attempt, under the caption
  // number 3.
  CElement* caption = proxies.Find(u"ATT_MY_EDIT_96");
  ASSERT_NE(caption, nullptr);
  caption->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"par ligne");
  // The same proxy is read again after the attribute changes, which shows that it keeps no copy of
  // the value.
  RequireRefOk(stored.SetText(u""));
  attribute->SetProperty1(stored);
  caption->GetPropertyByNumber(1, value);
  EXPECT_TRUE(CValue::IsEmptyText(value));
}

TEST_F(AttributeProxiesTest, ControlPropertiesAsText) {
  CValue value;
  CElement* visible = proxies.Find(u"ATT_MY_EDIT_18");
  ASSERT_NE(visible, nullptr);
  // Visibility is read once by its own number and once through 1, as both must work.
  visible->GetPropertyByNumber(18, value);
  EXPECT_EQ(value.GetAsBoolean(0), 1);
  edit->SetVisible(false, true);
  visible->GetPropertyByNumber(1, value);
  EXPECT_EQ(value.GetAsBoolean(1), 0);

  CValue colour;
  // The lowest byte of the number is red, so 0x0000FF is written as #FF0000.
  colour.SetInt(0x0000FF);
  edit->SetProperty10(colour);
  CElement* text = proxies.Find(u"ATT_MY_EDIT_10");
  text->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"#FF0000");
  CElement* back = proxies.Find(u"ATT_MY_EDIT_11");
  back->GetPropertyByNumber(11, value);
  EXPECT_EQ(TextOf(value), u"transparent");  // no back colour
  EXPECT_THROW(back->GetPropertyByNumber(10, value), CXPropNomImplemente);

  // The column owner is the table when its mode word is 2.
  EXPECT_EQ(back->GetColumnOwnerFacade(), nullptr);
  table->mode = 2;
  CElementFacade* owner = back->GetColumnOwnerFacade();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(&owner->GetElement(), table);
  // The facade handed out carries a reference that the caller has to give back.
  owner->Release();
}

}  // namespace attribute_proxies_test
}  // namespace qz::test
