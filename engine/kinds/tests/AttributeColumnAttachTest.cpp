// Attribute columns made for a control on a page opened as the host opens it. While the
// page goes on, the new column is prepared for output at once and every memory row (one
// a filter hides included) holds its empty value; a page that does not go on gets
// neither. An image that an attribute column keeps is reduced to its control's size,
// unless the control is a thumbnail or has a thumbnail column of its own.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/table/TableFacade.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PngTestSupport.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace attribute_column_attach {

using Bytes = std::vector<uint8_t>;
using png_support::Png;

constexpr int32_t kPropListSelection = 30;

// The designer's page: a table with one column, and controls whose properties its
// attribute columns keep per row.
Bytes Description() {
  CElementRef made(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(made.Get());
  page.AfterCreate();
  page.SetName(u"PAGE_ATT");
  auto* table = AddKind<CTableKind>(&page, kTypeTable, "TABLE");
  EXPECT_NE(table, nullptr);
  if (table) {
    EXPECT_EQ(table->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
  }
  static_cast<void>(AddKind<CControl>(&page, kTypeCheckBox, "CASE"));
  static_cast<void>(AddKind<CControl>(&page, kTypeButton, "BOUTON"));
  static_cast<void>(AddKind<CControl>(&page, kTypeList, "LISTE"));
  for (const char* name : {"IMG", "IMG_VIGN", "IMG_VIGN_VAL", "VIGN"}) {
    auto* image = AddKind<CImageControl>(&page, std::string(name) == "VIGN" ? kTypeThumbnail : kTypeImage, name);
    if (image) image->SetSize(20, 10);
  }
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// "type:text" of a value; "<none>" for a value that holds nothing.
std::string Shown(const CValue* value) {
  if (!value || value->IsEmpty()) return "<none>";
  return std::to_string(value->GetTypeCode()) + ":" + TextOf(*value);
}

// The control's own value of the property, as Shown gives it.
std::string OwnValue(CElement* control, int32_t property) {
  CValue value;
  try {
    control->GetPropertyByNumber(property, value);
  } catch (const CXError&) {
    return "<none>";
  } catch (const CXPropNomImplemente&) {
    return "<none>";
  }
  return Shown(&value);
}


// The size of the PNG in a binary value; (-1, -1) when it holds none.
std::pair<int, int> PngSize(const CValue& value) {
  CRefBuffer bytes;
  if (value.GetTypeCode() != kTypeBinary || const_cast<CValue&>(value).GetBinary(bytes) != kValueDone) return {-1, -1};
  cairo_surface_t* surface = png_support::SurfaceOfPng(bytes.GetBytes(), size_t(bytes.GetLength()));
  std::pair<int, int> size{-1, -1};
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    size = {cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  }
  cairo_surface_destroy(surface);
  return size;
}

Bytes BytesOf(CValue& value) {
  CRefBuffer bytes;
  if (value.GetTypeCode() != kTypeBinary || value.GetBinary(bytes) != kValueDone) return {};
  return Bytes(bytes.GetBytes(), bytes.GetBytes() + bytes.GetLength());
}

// A file or memo reference holding the bytes.
CValue Reference(const Bytes& bytes) {
  auto* descriptor = new CImageDescriptor();
  CRefBuffer content;
  RequireRefOk(content.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size())));
  descriptor->SetContent(content);
  CValue value;
  RequireRefOk(value.SetObject(descriptor));
  descriptor->Release();
  return value;
}

class AttributeColumnAttach : public LanguageContextFixture {
 protected:
  void SetUp() override {
    LanguageContextFixture::SetUp();
    m_description = Description();
    m_lang.SetDescription(m_context, m_description.data(), m_description.size());
  }
  void TearDown() override {
    if (m_facade) {
      EXPECT_EQ(dynamic_cast<CPageFacade&>(*m_facade).Close(), 1);
      m_facade->Release();
    }
    LanguageContextFixture::TearDown();
  }
  // The page opened through the page-engine proxy, as the host opens it.
  CPage& Open() {
    CXError error;
    m_facade = m_proxy->OpenPageByName(u"PAGE_ATT", 65541, &m_project, &error);
    EXPECT_TRUE(error.IsCleared()) << error.GetId();
    EXPECT_NE(m_facade, nullptr);
    return dynamic_cast<CPage&>(m_facade->GetElement());
  }
  // The attribute column of the control's property, made through the table's facade
  // (each facade handed out holds a reference on its element until released).
  static CAttributeColumn* ColumnFor(CTableControl& table, CElement* control, int32_t property, int32_t& index) {
    CElementFacade* tableFacade = table.GetFacade();
    auto* facade = dynamic_cast<CTableFacade*>(tableFacade);
    EXPECT_NE(facade, nullptr);
    if (facade && control) {
      CElementFacade* columnFacade = facade->GetAttributeColumnFacade(control->AsControl(), property);
      EXPECT_NE(columnFacade, nullptr);
      if (columnFacade) columnFacade->Release();
    }
    if (tableFacade) tableFacade->Release();
    CTableColumn* column = table.FindAttributeColumn(control, property, index);
    return column ? column->AsAttributeColumn() : nullptr;
  }

  Bytes m_description;
  CElementFacade* m_facade = nullptr;
};

TEST_F(AttributeColumnAttach, OnAPageThatGoesOnTheColumnIsPreparedAndEveryMemoryRowHoldsItsEmptyValue) {
  CPage& page = Open();
  ASSERT_NE(page.GetFlagsWord() & CPage::kFlagOpen, 0u);
  auto* table = dynamic_cast<CTableKind*>(page.FindElementByName("TABLE", true));
  ASSERT_NE(table, nullptr);
  CElement* check = page.FindElementByName("CASE", true);
  CElement* button = page.FindElementByName("BOUTON", true);
  CElement* list = page.FindElementByName("LISTE", true);
  ASSERT_TRUE(check && button && list);
  CValue on;
  on.SetBoolean(1);
  check->SetPropertyByNumber(kPropValue, on, 0);
  CValue off;
  off.SetBoolean(0);
  button->SetPropertyByNumber(kPropVisible, off, 0);
  for (const char16_t* name : {u"Ann", u"Bob", u"Carl"}) ASSERT_GE(table->AddRowFromText(name, 0), 0);
  // A filter hides two rows while the first column is made.
  ASSERT_TRUE(table->SetColumnFilter(0, u"B"));
  ASSERT_EQ(table->GetRowCount(), 1);

  const struct {
    const char* what;
    CElement* control;
    int32_t property;
    std::string value;  // what every row holds
    bool ownValue;      // the property is the control's own value
  } cases[] = {
      {"checked box", check, kPropValue, "1:1", false},
      {"hidden button", button, kPropVisible, "1:0", false},
      {"list selection", list, kPropListSelection, OwnValue(list, kPropListSelection), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OwnValue(c.control, c.property), c.value);
    int32_t index = -1;
    CAttributeColumn* column = ColumnFor(*table, c.control, c.property, index);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetTarget(), c.control);
    // Prepared for output: whether the property is the control's own value is known.
    EXPECT_EQ((column->GetOptionBits() & kAttributeValueOfTarget) != 0, c.ownValue);
    if (table->IsFiltered()) {
      ASSERT_TRUE(table->SetColumnFilter(0, u""));
    }
    ASSERT_EQ(table->GetRowCount(), 3);
    for (int64_t row = 0; row < 3; ++row) EXPECT_EQ(Shown(table->GetCellValuePtr(index, row)), c.value) << row;
  }
  EXPECT_TRUE(table->HasCellAttributes());
}

TEST_F(AttributeColumnAttach, OnAPageThatDoesNotGoOnTheRowsKeepEmptyCells) {
  // The designer's page as it loads, not opened.
  CElementRef made(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(made.Get());
  page.AfterCreate();
  page.LoadFromBuffer(m_description.data(), m_description.size(), false, nullptr);
  ASSERT_EQ(page.GetFlagsWord() & 0x9u, 0u);
  auto* table = dynamic_cast<CTableKind*>(page.FindElementByName("TABLE", true));
  CElement* list = page.FindElementByName("LISTE", true);
  ASSERT_TRUE(table && list);
  ASSERT_EQ(table->AddRowFromText(u"Ann", 0), 0);
  int32_t index = -1;
  CAttributeColumn* column = ColumnFor(*table, list, kPropListSelection, index);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->GetOptionBits() & kAttributeValueOfTarget, 0u);
  EXPECT_FALSE(table->HasCellAttributes());
  EXPECT_EQ(Shown(table->GetCellValuePtr(index, 0)), "<none>");
}

// An image given to a row is wanted at the size of its control (20 x 10): a larger one
// is reduced with its proportions kept; one that fits, and images of a control that has
// a thumbnail column (for properties other than the value) or is a thumbnail, are kept
// as they are. The row's cell keeps the image as binary content.
TEST_F(AttributeColumnAttach, ImagesOfARowAreReducedToTheirControlsSize) {
  ASSERT_TRUE(StandInPainter().IsLoaded());
  CPage& page = Open();
  auto* table = dynamic_cast<CTableKind*>(page.FindElementByName("TABLE", true));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->AddRowFromText(u"Ann", 0), 0);
  CElement* image = page.FindElementByName("IMG", true);
  CElement* withThumbnail = page.FindElementByName("IMG_VIGN", true);
  CElement* valueWithThumbnail = page.FindElementByName("IMG_VIGN_VAL", true);
  CElement* thumbnail = page.FindElementByName("VIGN", true);
  ASSERT_TRUE(image && withThumbnail && valueWithThumbnail && thumbnail);
  for (CElement* control : {withThumbnail, valueWithThumbnail}) {
    int32_t thumbnailColumn = -1;
    ASSERT_NE(ColumnFor(*table, control, kPropThumbnail, thumbnailColumn), nullptr);
  }

  const struct {
    const char* what;
    CElement* control;
    int32_t property;
    Bytes png;
    std::pair<int, int> size;
    bool kept;
  } cases[] = {
      {"larger: reduced", image, kPropImage, Png(40, 30), {13, 10}, false},
      {"taller: reduced", image, kPropImage, Png(10, 40), {3, 10}, false},
      {"fits: kept", image, kPropImage, Png(8, 6), {8, 6}, true},
      {"thumbnail column: kept", withThumbnail, kPropImage, Png(40, 30), {40, 30}, true},
      {"the value despite a thumbnail column: reduced", valueWithThumbnail, kPropValue, Png(40, 40), {10, 10}, false},
      {"thumbnail: kept", thumbnail, kPropImage, Png(40, 30), {40, 30}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t index = -1;
    CAttributeColumn* column = ColumnFor(*table, c.control, c.property, index);
    ASSERT_NE(column, nullptr);
    // Set by the page on the row, through the image rules of the column.
    CValue out;
    uint16_t wanted = 0;
    ASSERT_EQ(column->ConvertAttributeInput(out, Reference(c.png), 0, wanted), 1);
    EXPECT_EQ(PngSize(out), c.size);
    // Read for a row from a record: the same rule.
    CValue read = Reference(c.png);
    ASSERT_TRUE(column->LoadBinaryContent(read));
    EXPECT_EQ(PngSize(read), c.size);
    EXPECT_EQ(BytesOf(read) == c.png, c.kept);  // an image kept is kept byte for byte
    // Kept in the row's cell as binary content (not made a text).
    ASSERT_TRUE(static_cast<ITableColumnHost&>(*table).SetCellValue(index, 0, Reference(c.png)));
    EXPECT_EQ(PngSize(*table->GetCellValuePtr(index, 0)), c.size);
  }

  // Content that is no image is kept as it is.
  int32_t index = -1;
  CAttributeColumn* column = ColumnFor(*table, image, kPropImage, index);
  ASSERT_NE(column, nullptr);
  CValue text = Reference(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  ASSERT_TRUE(column->LoadBinaryContent(text));
  EXPECT_EQ(BytesOf(text), (Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}));
}

}  // namespace attribute_column_attach
}  // namespace qz::test
