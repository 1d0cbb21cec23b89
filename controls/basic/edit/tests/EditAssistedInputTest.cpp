// The assisted-input query of an edit field against the stand-in database: the typed
// text reaches the data context only as the bounds of a filter, so that a text built
// to look like query syntax finds exactly the rows that begin with it and changes
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "foundation/testing/TestAllocator.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test::edit_assisted {
namespace {

using standin::data::Field;

// A stand-in database with the file CUSTOMER (ID integer key, NAME text key).
class EditAssistedInputTest : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    ASSERT_TRUE(m_context.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    int64_t id = 0;
    for (const char* name : {"Dupont", "Durand", "Martin", "%promo", "O'Brien"}) {
      ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(++id), Field::Text(name)}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_edit = new CEditControl(nullptr);
    m_edit->SetOptions(m_edit->GetOptions() | kEditAssistedInput);
  }
  void TearDown() override {
    m_edit->Release();
    ProcessStateFixture::TearDown();
  }
  bool Query(const std::u16string& typed) {
    m_edit->SetTypedText(typed);
    return m_edit->QueryAssistedInput(m_context, u"CUSTOMER", u"NAME");
  }

  standin::CStandinDataContext m_context;
  CEditControl* m_edit = nullptr;
};

TEST_F(EditAssistedInputTest, TypedTextsFindTheRowsThatBeginWithThem) {
  struct Case {
    const char16_t* typed;
    bool rows;
  };
  const Case cases[] = {
      {u"Du", true},
      {u"Durand", true},
      {u"Dur", true},
      {u"du", true},  // the key's order is the database's: without case here
      {u"Mart", true},
      {u"X", false},
      // Texts that mean something to a query language are only data.
      {u"O'", true},
      {u"' OR '1'='1", false},
      {u"%", true},  // the one name that begins with it
      {u"%%", false},
      {u"_", false},
      {u"D_", false},
      {u"x'; DROP TABLE CUSTOMER; --", false},
      {u"Dupont\"; DELETE FROM CUSTOMER", false},
      {u"\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.typed));
    EXPECT_EQ(Query(c.typed), c.rows);
  }
  // Nothing was removed or changed by any of them.
  EXPECT_EQ(m_context.RecordCount(u"CUSTOMER"), 5);
  EXPECT_TRUE(Query(u"Martin"));
  // A NUL ends the typed text as it ends the browser's.
  EXPECT_TRUE(Query(std::u16string(u"Du\0zz", 5)));
}

TEST_F(EditAssistedInputTest, NoQueryWithoutAssistedInputOrTypedCharacters) {
  m_context.ClearCalls();
  EXPECT_FALSE(Query(u""));  // the value's text is empty too
  m_edit->SetOptions(m_edit->GetOptions() & ~kEditAssistedInput);
  EXPECT_FALSE(Query(u"Du"));
  EXPECT_TRUE(m_context.Calls().empty());
  // Without a pending typed text the value's own text is searched.
  m_edit->SetOptions(m_edit->GetOptions() | kEditAssistedInput);
  CValue value;
  RequireRefOk(value.SetText(u"Mar"));
  m_edit->SetValue(value);
  EXPECT_TRUE(Query(u""));
}

}  // namespace
}  // namespace qz::test::edit_assisted
