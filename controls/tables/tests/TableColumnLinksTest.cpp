// What a column forwards to its cell control, its facade, and its data-item link
// without a host runtime to bind through.
#include <gtest/gtest.h>

#include <string>

#include "controls/tables/column/TableColumnFacade.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"

namespace qz::test {
namespace table_column_links_test {

std::string Get(CElement& element, int32_t property) {
  CValue value;
  element.GetPropertyByNumber(property, value);
  return TableAsText(value);
}

// Properties the cell control has come from it; those it lacks answer 0, false or an
// empty text for 8, 9, 14, 19, 28, 30, 31, 32, and the others pass the refusal on.
TEST(TableColumnLinksTest, PropertiesAreForwardedToTheCellControl) {
  TablePtr table = MakeTable({u"A"});
  CTableColumn& column = *table->GetTableColumn(0);
  CElement& edit = *column.GetCellControl();
  column.SetPropertyByNumber(39, TableText("la bulle"), 0);
  EXPECT_EQ(Get(column, 39), "la bulle");
  EXPECT_EQ(Get(edit, 39), "la bulle");

  const struct {
    int32_t property;
    const char* answer;  // null: the refusal passes
    bool setter;         // 14 is forwarded for reading only
  } cases[] = {{14, "0", false}, {28, "", true},      {30, "", true},
               {31, "0", true},  {67, nullptr, true}, {123, nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    if (c.answer) {
      EXPECT_EQ(Get(column, c.property), c.answer);
      if (c.setter) {
        EXPECT_NO_THROW(column.SetPropertyByNumber(c.property, TableText("x"), 0));
      } else {
        EXPECT_THROW(column.SetPropertyByNumber(c.property, TableText("x"), 0), CXPropNomImplemente);
      }
    } else {
      EXPECT_THROW(Get(column, c.property), CXPropNomImplemente);
      EXPECT_THROW(column.SetPropertyByNumber(c.property, TableText("x"), 0), CXPropNomImplemente);
    }
  }
}

// The facade's options, link and buffer round trip.
TEST(TableColumnLinksTest, TheFacadeDrivesTheColumn) {
  TablePtr table = MakeTable({u"A", u"B"});
  CTableColumn& column = *table->GetTableColumn(0);
  CElementFacade* element = column.GetFacade();
  auto* facade = dynamic_cast<CTableColumnFacade*>(element);
  ASSERT_NE(facade, nullptr);

  facade->SetWidth(240);
  EXPECT_EQ(facade->GetWidth(), 240);
  EXPECT_FALSE(column.IsWidthSet());
  facade->SetLinkKind(1);
  facade->SetLinkTarget(u"BTN_Lien");
  facade->SetLinkOptionBits(0x3);
  facade->ClearLinkOptionBits(0x1);
  EXPECT_EQ(facade->TestLinkOptionBits(0x1), 0);
  EXPECT_EQ(facade->TestLinkOptionBits(0x2), 1);
  facade->SetOption3(1);
  facade->SetSearchableOption(0);
  EXPECT_EQ(facade->GetOption3(), 1);
  EXPECT_EQ(facade->IsSearchable(), 0);
  EXPECT_EQ(facade->IsSortable(), 1);
  EXPECT_EQ(facade->GetEditInputKind(), 0);
  EXPECT_EQ(facade->IsLastVisibleColumn(), 0);

  CByteBuffer saved;
  facade->SaveToBuffer(&saved);
  CTableColumn& other = *table->GetTableColumn(1);
  CElementFacade* otherElement = other.GetFacade();
  auto* otherFacade = dynamic_cast<CTableColumnFacade*>(otherElement);
  ASSERT_NE(otherFacade, nullptr);
  CXError error;
  otherFacade->LoadFromBuffer(&saved, &error);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(otherFacade->GetWidth(), 240);
  EXPECT_EQ(std::u16string(otherFacade->GetLinkTarget()), u"BTN_Lien");
  EXPECT_EQ(otherFacade->TestLinkOptionBits(0x2), 1);
  EXPECT_EQ(otherFacade->GetOption3(), 1);
  EXPECT_EQ(otherFacade->IsLastVisibleColumn(), 1);

  // An image kind is neither sortable nor an edit; a buffer of junk is refused.
  otherFacade->SetCellKind(kTypeImage, &error);
  EXPECT_EQ(otherFacade->GetCellKind(), kTypeImage);
  EXPECT_EQ(otherFacade->IsSortable(), 0);
  EXPECT_EQ(otherFacade->GetEditInputKind(), -1);
  CElementFacade* cell = otherFacade->GetCellControlFacade();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetElement().GetTypeCode(), kTypeImage);
  cell->Release();
  CByteBuffer junk;
  const uint8_t bytes[] = {1, 2, 3};
  junk.Assign(bytes, sizeof(bytes));
  CXError refused;
  otherFacade->LoadFromBuffer(&junk, &refused);
  EXPECT_FALSE(refused.IsCleared());
  element->Release();
  otherElement->Release();
}

// Without a bound item the link has nothing to do; a bound item that cannot be linked
// (no runtime to bind through) records message 5887 with the column's name.
TEST(TableColumnLinksTest, TheDataItemLinkReportsWhatItCannotBind) {
  TablePtr table = MakeTable({u"COL_NOM"});
  CTableColumn& column = *table->GetTableColumn(0);
  CXError error;
  EXPECT_TRUE(column.BindDataItem(nullptr, u"CLIENT", u"NOM", &error));
  EXPECT_TRUE(column.CheckDataItem(nullptr, u"CLIENT", &error));
  EXPECT_TRUE(column.LoadCellFromItem(nullptr, 0, &error));
  EXPECT_TRUE(error.IsCleared());

  column.BindToItem(u"CLIENT.NOM");
  EXPECT_FALSE(column.BindDataItem(nullptr, u"CLIENT", u"NOM", &error));
  EXPECT_FALSE(error.IsCleared());
  EXPECT_EQ(std::u16string(column.GetResolvedSource()), u"CLIENT");
  const std::string message = platform::Utf16ToUtf8(error.GetMessage());
  EXPECT_NE(message.find("COL_NOM"), std::string::npos) << message;
  CXError check;
  EXPECT_FALSE(column.CheckDataItem(nullptr, u"CLIENT", &check));
  EXPECT_TRUE(column.HasResolver());
  column.ResetDataItem();
  EXPECT_FALSE(column.HasResolver());
  EXPECT_TRUE(column.GetResolvedSource().empty());
}

}  // namespace table_column_links_test
}  // namespace qz::test
