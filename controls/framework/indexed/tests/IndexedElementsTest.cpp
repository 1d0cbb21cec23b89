/*
 * Checks the small elements that stand for one part of a control: a list row, a table row, a list
 * row inside a table cell, a tree node, a site map path item and a child link. Such an element
 * holds its owner and an index or node, and turns numbered properties into calls on the owner's
 * interface. The controls here are fakes that implement those interfaces and record what reaches
 * them in public members. A test therefore acts through the element and then reads the fake, or
 * sets up the fake and reads through the element.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/items/tests/ItemTestSupport.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace {

std::u16string TextOf(CValue& value) { return value.GetTextPtr(); }

// A list of rows with texts, flags and a selection; row 2 is current.
class CTestList : public CTestControl, public IIndexedList {
 public:
  CTestList(CElement* owner, const char16_t* name, int32_t type = 7) : CTestControl(owner, name, type) {}
  // Mode 6 adds a prefix so that a test can tell the displayed text (property 21) from the plain
  // one (property 1). The at() call throws for a row outside the three texts; row -1 becomes a
  // huge size_t, so a stray access cannot pass unnoticed.
  void GetRowText(int64_t row, int32_t mode, CValue& out) override {
    RequireRefOk(out.SetText((std::u16string(mode == 6 ? u"shown " : u"") + texts.at(size_t(row))).c_str()));
  }
  // The text is taken from a copy because the value comes in as const. An outside row throws here
  // as it does in GetRowText.
  void StoreRowValue(int64_t row, const CValue& value) override {
    CValue copy(value);
    texts.at(size_t(row)) = copy.GetTextPtr();
  }
  // Answers the current row whatever the value, and counts the calls, which lets a test prove how
  // often the current-row marker was resolved.
  int64_t FindRow(const CValue& /*value*/) override {
    ++currentAsked;
    return current;
  }
  // The map's operator[] adds a zero entry for an unknown row, so even a read leaves a trace. An
  // empty map after a test step means that the flags were neither read nor written.
  uint32_t GetRowFlags(int64_t row) override { return flags[row]; }
  void SetRowFlags(int64_t row, uint32_t value) override { flags[row] = value; }
  void RedrawRow(int64_t row) override { redrawn.push_back(row); }
  bool IsRowHidden(int64_t row) override { return (flags[row] & kListRowHidden) != 0; }
  bool ReadStoredValueFromFile(int64_t /*row*/, CValue& /*out*/) override { return false; }
  // A false answer makes the row element fall back to the row number plus 1. With a stored item
  // the answer is ten times the row, so row 2 gives 20 and cannot be confused with the fallback's
  // 3.
  bool GetStoredRowValue(int64_t row, CValue& out) override {
    if (!storedItem) return false;
    out.SetInt(int32_t(row) * 10);
    return true;
  }
  void SelectRow(int64_t row, bool select) override { selected[row] = select; }
  // Like the flags, asking about an unknown row adds an entry to the map.
  bool IsRowSelected(int64_t row) override { return selected[row]; }

  std::vector<std::u16string> texts{u"un", u"deux", u"trois"};
  std::map<int64_t, uint32_t> flags;
  std::map<int64_t, bool> selected;
  std::vector<int64_t> redrawn;
  int64_t current = 2;
  int currentAsked = 0;
  bool storedItem = false;
};

// A table: two columns, a row text, colours per cell.
class CTestTable final : public CTestList, public ICellTable, public IIndexedTable {
 public:
  explicit CTestTable(CElement* owner) : CTestList(owner, u"TABLE", 9) {}
  int32_t GetColumnCount() override { return 2; }
  CElement* GetColumn(int32_t /*column*/) override { return nullptr; }
  int32_t GetColumnKind(int32_t /*column*/) override { return 0; }
  // With the default of -1 for pending no real row is pending; a test sets the member to pick one.
  bool IsPendingRow(int64_t row) override { return row == pending; }
  int64_t RunRowQuery(int32_t /*argument*/) override { return current; }
  bool IsValidRow(int64_t /*row*/, int32_t /*mode*/) override { return true; }
  void SetCellValue(int64_t, int32_t, const CValue&) override {}
  const CValue* GetCellValue(int64_t, int32_t) override { return nullptr; }
  void SetDisplayedValue(int64_t, int32_t, const CValue&) override {}
  void GetDisplayedValue(int64_t, int32_t, CValue&) override {}
  // Keyed by row, column and property, so a test can see which cells a colour written to a whole
  // row has reached.
  void SetCellColours(int64_t row, int32_t column, int32_t property, uint32_t colour) override {
    cellColours[{row, column, property}] = colour;
  }
  bool GetCellColour(int64_t, int32_t, int32_t, uint32_t&) override { return false; }
  int32_t GetCellAlignment(int64_t, int32_t, bool) override { return 0; }
  void SelectCell(int64_t, int32_t, bool) override {}
  bool IsCellSelected(int64_t, int32_t) override { return false; }
  void SetCellProperty63(int64_t, int32_t, const CValue&) override {}
  const CValue* GetCellProperty63(int64_t, int32_t) override { return nullptr; }

  // Columns count from 0 here, while the row's access by index counts from 1: COL2 is 1 here and
  // index 2 there. An unknown name gives -1.
  int32_t FindColumnIndex(const char16_t* name) override { return std::u16string(name) == u"COL2" ? 1 : -1; }
  // Only property 10 follows rowText, which tests change; every other property gets a fixed
  // colour.
  bool GetRowColour(int64_t /*row*/, int32_t property, uint32_t& colour) override {
    colour = property == 10 ? rowText : 0x00FF00;
    return true;
  }
  // Differs from the values rowText takes, so the colour a row answers shows which of the two
  // calls supplied it.
  bool GetEffectiveRowTextColour(int64_t /*row*/, uint32_t& colour) override {
    colour = 0x0000AA;
    return true;
  }
  // A string without text gives a null pointer, which must not be assigned to a std::u16string; it
  // is stored as an empty text.
  void InsertOrReplaceRow(int64_t row, const CRefString& text) override {
    rowTexts[row] = text.GetText() ? text.GetText() : u"";
  }
  int32_t GetBreakPairCount() override { return 0; }
  CBreakPair* GetBreakPair(int32_t /*i*/) override { return nullptr; }
  bool BreakHasOption1(int32_t /*i*/) override { return false; }
  CElement* GetColumnContainer(int32_t /*column*/) override { return nullptr; }
  // Only the first column has data, which gives the pending row a cell to stop at: column 1.
  bool HasCellData(int64_t /*row*/, int32_t column) override { return column == 0; }

  // The row elements treat this value as transparent and then ask for the effective colour
  // instead.
  uint32_t rowText = 0xFF000000u;
  int64_t pending = -1;
  std::map<std::tuple<int64_t, int32_t, int32_t>, uint32_t> cellColours;
  std::map<int64_t, std::u16string> rowTexts;
};

// Puts one list and one table on a page. Each is created with a reference of its own, which SetUp
// releases once the page has the child; from then on the page keeps them alive, and the raw
// pointers are good only as long as the page is.
class IndexedElementsTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    list = new CTestList(&page, u"LIST");
    page.AddChild(list, true);
    list->Release();
    table = new CTestTable(&page);
    page.AddChild(table, true);
    table->Release();
  }
  CTestPage page{u"PAGE"};
  CTestList* list = nullptr;
  CTestTable* table = nullptr;
};

// Goes through the properties of a list row by number: 0 the name, 1 the text, 21 the displayed
// text, 55 the selection, 36 the stored value. The name counts rows from 1, so row 0 of LIST is
// LIST[1].
TEST_F(IndexedElementsTest, ListRowNamesValuesAndSelection) {
  CElementRef row(MakeListRow(list, 0));
  CValue value;
  row->GetPropertyByNumber(0, value);
  EXPECT_EQ(TextOf(value), u"LIST[1]");
  row->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"un");
  row->GetPropertyByNumber(21, value);
  EXPECT_EQ(TextOf(value), u"shown un");
  RequireRefOk(value.SetText(u"one"));
  row->SetPropertyByNumber(1, value, 0);
  EXPECT_EQ(list->texts[0], u"one");
  value.SetBoolean(1);
  row->SetPropertyByNumber(55, value, 0);
  row->GetPropertyByNumber(55, value);
  EXPECT_EQ(value.GetAsBoolean(0), 1);
  // The stored value: the row number plus 1 without a stored-value item.
  row->GetPropertyByNumber(36, value);
  int64_t stored = 0;
  static_cast<void>(value.GetInt64Widened(stored));
  EXPECT_EQ(stored, 1);
  // From here GetStoredRowValue answers, so row 2 must give 2 * 10 = 20 and not 2 + 1 = 3.
  list->storedItem = true;
  CElementRef third(MakeListRow(list, 2));
  third->GetPropertyByNumber(36, value);
  static_cast<void>(value.GetInt64Widened(stored));
  EXPECT_EQ(stored, 20);
}

// Two special rows. Row -1 designates nothing: writes are dropped and the text reads as empty. The
// current-row marker is turned into a real row by the first write, through FindRow, and the
// element keeps that row afterwards.
TEST_F(IndexedElementsTest, RowMinusOneIgnoresWritesAndTheMarkerResolvesOnce) {
  CElementRef none(MakeListRow(list, kNoRow));
  CValue value;
  RequireRefOk(value.SetText(u"x"));
  for (int32_t property : {1, 18, 55}) none->SetPropertyByNumber(property, value, 0);
  EXPECT_EQ(list->texts, (std::vector<std::u16string>{u"un", u"deux", u"trois"}));
  // Empty maps prove more than unchanged values: the list was not even asked for the flags or the
  // selection of row -1.
  EXPECT_TRUE(list->flags.empty());
  EXPECT_TRUE(list->selected.empty());
  none->GetPropertyByNumber(1, value);
  EXPECT_TRUE(CValue::IsEmptyText(value));

  CElementRef current(MakeListRow(list, kCurrentRow));
  current->GetPropertyByNumber(1, value);  // getters leave the marker alone
  EXPECT_TRUE(CValue::IsEmptyText(value));
  EXPECT_EQ(list->currentAsked, 0);
  RequireRefOk(value.SetText(u"trois!"));
  current->SetPropertyByNumber(1, value, 0);
  // The second write uses the row found by the first. That is why currentAsked stays at 1 although
  // two writes were made, and both land in row 2.
  current->SetPropertyByNumber(1, value, 0);
  EXPECT_EQ(list->currentAsked, 1);
  EXPECT_EQ(list->texts[2], u"trois!");
}

// Property 18 is the row's visibility, kept inverted as one bit among other flags. Hiding turns
// 0x1005 into 0x1205 by adding 0x200, and showing takes only that bit away again. Each of the two
// writes redraws the row once.
TEST_F(IndexedElementsTest, HidingARowKeepsItsOtherFlags) {
  list->flags[1] = 0x1005;
  CElementRef row(MakeListRow(list, 1));
  CValue value;
  value.SetBoolean(0);
  row->SetPropertyByNumber(18, value, 0);
  EXPECT_EQ(list->flags[1], 0x1205u);
  row->GetPropertyByNumber(18, value);
  EXPECT_EQ(value.GetAsBoolean(1), 0);
  value.SetBoolean(1);
  row->SetPropertyByNumber(18, value, 0);
  EXPECT_EQ(list->flags[1], 0x1005u);
  EXPECT_EQ(list->redrawn, (std::vector<int64_t>{1, 1}));
}

// Cells are reached by an index from 1 to the column count, or by column name. With two columns,
// 0, 3 and -1 are all refused with a null result and the missing-column error.
TEST_F(IndexedElementsTest, TableRowCellsByIndexAndName) {
  CElementRef row(MakeTableRow(table, 4));
  for (int32_t index : {0, 3, -1}) {
    // A fresh error for each index, so that an id left by the previous round cannot satisfy the
    // check.
    CXError error;
    EXPECT_EQ(row->GetItemByIndex(index, &error), nullptr);
    EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing) << index;
  }
  CXError error;
  CElementFacade* cell = row->GetItemByIndex(1, &error);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetElement().GetTypeCode(), 54);
  EXPECT_EQ(cell->GetElement().GetRefCount(), 1);  // the caller's reference only
  cell->Release();
  CElement* byName = row->FindElement(u"COL2", nullptr, 12);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->GetTypeCode(), 54);
  EXPECT_EQ(row->FindElement(u"NOTHING", nullptr, 12), nullptr);
}

// A row's text colour comes from the row itself unless that is transparent. Writing a colour to
// the row writes it to its cells, one column after the other.
TEST_F(IndexedElementsTest, TableRowColoursAndText) {
  CElementRef row(MakeTableRow(table, 1));
  uint32_t colour = 0;
  row->GetTextColour(colour);
  EXPECT_EQ(colour, 0x0000AAu);  // the row's own is transparent: the effective data's
  table->rowText = 0x000011;
  row->GetTextColour(colour);
  EXPECT_EQ(colour, 0x000011u);
  CValue value;
  value.SetInt(-3);
  row->SetPropertyByNumber(10, value, 0);
  // The colour -3 reaches both cells as the transparent value 0xFF000000.
  EXPECT_EQ((table->cellColours[{1, 0, 10}]), 0xFF000000u);
  EXPECT_EQ((table->cellColours[{1, 1, 10}]), 0xFF000000u);
  // The pending row stops at its first cell without data.
  table->pending = 1;
  value.SetInt(0x445566);
  row->SetPropertyByNumber(11, value, 0);
  EXPECT_EQ((table->cellColours[{1, 0, 11}]), 0x445566u);
  // Looked up with count, because operator[] would create the very entry whose absence is being
  // checked. Column 0 has data and took the colour; column 1 has none, so the loop ended there.
  EXPECT_EQ(table->cellColours.count({1, 1, 11}), 0u);
  RequireRefOk(value.SetText(u"a\tb"));
  row->SetPropertyByNumber(1, value, 0);
  // The row's text arrives as one string with its tab intact; the row element does not split it
  // into cells.
  EXPECT_EQ(table->rowTexts[1], u"a\tb");
  EXPECT_THROW(row->GetPropertyByNumber(36, value), CXPropNomImplemente);
}

// A list held in a table column: the column prepares and completes each access.
class CListColumn final : public IListColumn {
 public:
  // The row number is recorded to show which table row the element passed. The first snapshot word
  // must already be -1 on entry, and an error set here has to reach whoever accessed the property.
  void PrepareRowList(CPropertySnapshot& snapshot, int64_t tableRow, CXError& error) override {
    calls.push_back("prepare " + std::to_string(tableRow));
    EXPECT_EQ(snapshot.m_tabWords[0], -1);
    if (failPrepare) error.SetError(310702);
  }
  void CompleteRowList(CPropertySnapshot& /*snapshot*/, CXError& /*error*/) override { calls.push_back("complete"); }
  std::vector<std::string> calls;
  bool failPrepare = false;
};

// The element stands for row 0 of the list shown in table row 7. The column is called before the
// read to prepare the list for that table row, and after it to complete. When the preparation
// fails, the getter raises the column's error, 310702.
TEST_F(IndexedElementsTest, CellListRowWrapsEachAccess) {
  CListColumn column;
  CElementRef row(new CCellListRowElement(list, 0, &column, 7));
  CValue value;
  row->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"un");
  EXPECT_EQ(column.calls, (std::vector<std::string>{"prepare 7", "complete"}));
  column.failPrepare = true;
  EXPECT_EQ(ErrorOf([&] { row->GetPropertyByNumber(21, value); }), 310702);
}

// A tree of nodes {text, parent}.
struct CNode {
  const char16_t* text;
  // Null at the root, which ends the walk that builds a node's path.
  const CNode* parent;
};

// The tree element treats a node as an opaque pointer and hands it back; only this class knows
// that it is a CNode. There is a single link for the whole tree, whichever node is given.
class CTestTree final : public CTestControl, public ITreeNodes {
 public:
  explicit CTestTree(CElement* owner) : CTestControl(owner, u"TREE", 25) {}
  void GetNodeColour(const void*, int32_t property, uint32_t& colour) override { colour = uint32_t(property); }
  void SetNodeColour(const void*, int32_t property, uint32_t colour) override { colours[property] = colour; }
  const char16_t* GetNodeText(const void* node) override { return static_cast<const CNode*>(node)->text; }
  const void* GetNodeParent(const void* node) override { return static_cast<const CNode*>(node)->parent; }
  const char16_t* GetNodeLink(const void*) override { return link.c_str(); }
  void SetNodeLink(const void*, const char16_t* text) override { link = text; }
  std::map<int32_t, uint32_t> colours;
  std::u16string link;
};

// A node's text is its path from the root, joined by tabs: for Feuille the parents are Branche and
// Racine, read upwards and put out in reverse. The path is read-only, and hiding, displayed text,
// stored value and selection are refused.
TEST_F(IndexedElementsTest, TreeNodePathAndRefusedProperties) {
  auto* tree = new CTestTree(&page);
  page.AddChild(tree, true);
  tree->Release();
  const CNode root{u"Racine", nullptr};
  const CNode child{u"Branche", &root};
  const CNode leaf{u"Feuille", &child};
  CElementRef node(new CTreeNodeElement(tree, &leaf));
  CValue value;
  node->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"Racine\tBranche\tFeuille");
  RequireRefOk(value.SetText(u"http://a"));
  node->SetPropertyByNumber(38, value, 0);
  EXPECT_EQ(tree->link, u"http://a");
  for (int32_t refused : {18, 21, 36, 55}) {
    EXPECT_THROW(node->GetPropertyByNumber(refused, value), CXPropNomImplemente) << refused;
  }
  EXPECT_THROW(node->SetPropertyByNumber(1, value, 0), CXPropNomImplemente);
  // Without a node, the text property answers the integer -1 and not an empty text.
  CElementRef none(new CTreeNodeElement(tree, nullptr));
  none->GetPropertyByNumber(1, value);
  int32_t integer = 0;
  static_cast<void>(value.GetInt(integer));
  EXPECT_EQ(integer, -1);
}

class CTestPath final : public CTestControl, public ISiteMapPath {
 public:
  explicit CTestPath(CElement* owner) : CTestControl(owner, u"SMP", 23) {}
  int32_t GetItemCount() override { return 2; }
  // Reading through operator[] adds an empty entry for an unknown key, so the size of the map
  // counts every item and property asked for or written.
  const char16_t* GetItemText(int32_t item, int32_t property) override { return texts[{item, property}].c_str(); }
  void SetItemText(int32_t item, int32_t property, const char16_t* text) override { texts[{item, property}] = text; }
  std::map<std::pair<int32_t, int32_t>, std::u16string> texts;
};

// Items 0 and 1 exist; 2 and -1 lie outside the count of 2, so their writes are dropped and their
// texts read as empty, without an error. The caption, property 1, can be read but not written.
TEST_F(IndexedElementsTest, SiteMapPathItemsWithinTheirCount) {
  auto* path = new CTestPath(&page);
  page.AddChild(path, true);
  path->Release();
  CValue value;
  for (int32_t item : {0, 1, 2, -1}) {
    CElementRef element(new CSiteMapPathItemElement(path, item));
    for (int32_t property : {3, 38, 39}) {
      RequireRefOk(value.SetText(u"t"));
      element->SetPropertyByNumber(property, value, 0);
      element->GetPropertyByNumber(property, value);
      EXPECT_EQ(TextOf(value), item == 0 || item == 1 ? u"t" : u"") << item << " " << property;
    }
    element->GetPropertyByNumber(1, value);  // the caption
    EXPECT_EQ(TextOf(value), item == 0 || item == 1 ? u"t" : u"");
    EXPECT_THROW(element->SetPropertyByNumber(1, value, 0), CXPropNomImplemente);
    EXPECT_THROW(element->GetPropertyByNumber(55, value), CXPropNomImplemente);
  }
  // Two valid items with three properties each. Any access let through for item 2 or -1, or a
  // caption asked for under its own number 1, would have added further entries.
  EXPECT_EQ(path->texts.size(), 6u);
}

// The factory makes a tree's node element and a site map path's item element for their
// owner (a host creating either by its type number): each designates nothing yet.
TEST_F(IndexedElementsTest, TheFactoryMakesNodeAndPathItemsThatDesignateNothing) {
  auto* tree = new CTestTree(&page);
  page.AddChild(tree, true);
  tree->Release();
  auto* path = new CTestPath(&page);
  page.AddChild(path, true);
  path->Release();
  for (const auto& [type, owner] : {std::pair<int32_t, CElement*>{kTypeTreeElement, tree},
                                    std::pair<int32_t, CElement*>{kTypeSiteMapPathElement, path}}) {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(type, owner, false, made), 1) << type;
    // Takes over the reference that came with the new element, so it is released even when a later
    // check ends the test early.
    CElementRef element(made);
    EXPECT_EQ(element->GetTypeCode(), type);
    EXPECT_EQ(element->GetOwner(), owner);
    CElementFacade* facade = element->GetFacade();
    ASSERT_NE(facade, nullptr);
    facade->Release();
    CValue value;
    element->GetPropertyByNumber(1, value);
    if (type == kTypeTreeElement) {
      int32_t integer = 0;
      static_cast<void>(value.GetInt(integer));
      EXPECT_EQ(integer, -1);
    } else {
      EXPECT_EQ(TextOf(value), u"");
      RequireRefOk(value.SetText(u"t"));
      element->SetPropertyByNumber(3, value, 0);
      // Holds for the earlier read too: had it reached the path, GetItemText would have left an
      // entry.
      EXPECT_TRUE(path->texts.empty());
    }
  }
}

// A link's name is the owner's alias, the letter L and the number. Saving and loading must bring
// back the name along with the record, since the copy is never given a number of its own.
TEST_F(IndexedElementsTest, ChildLinksAreNamedAndRoundTrip) {
  auto* statics = AddTestControl(&page, u"HTML", 17);
  statics->SetAlias("A7");
  CElementRef link(new CChildLinkElement(statics));
  auto* childLink = static_cast<CChildLinkElement*>(link.Get());
  childLink->SetLinkNumber(3);
  EXPECT_EQ(Str16(childLink->GetName()), u"A7L3");
  (void)childLink->Link().m_sImageName.SetText(u"page.htm");
  childLink->Link().m_nNumber = 4;
  CByteBuffer saved;
  childLink->SaveToBuffer(saved);
  EXPECT_TRUE(HoldsWord(BufferBytes(saved), 20800));
  CElementRef copy(new CChildLinkElement(statics));
  auto* loaded = static_cast<CChildLinkElement*>(copy.Get());
  loaded->LoadFromBufferWithOptions(saved, CSerialOptions{});
  EXPECT_EQ(Str16(loaded->Link().m_sImageName.GetText()), u"page.htm");
  EXPECT_EQ(loaded->Link().m_nNumber, 4);
  EXPECT_EQ(Str16(loaded->GetName()), u"A7L3");

  CChildLinkRecordAccess access(loaded->Link());
  int32_t kindValue = 0;
  const char16_t* text = nullptr;
  // The first word selects what the query answers: with 2 it returns 1 and the second word as a
  // value, with 3 it returns 0 and the record's text.
  access.SetWords(2, 9);
  EXPECT_EQ(access.QueryLinkKind(kindValue, text), 1);
  EXPECT_EQ(kindValue, 9);
  access.SetWords(3, 0);
  EXPECT_EQ(access.QueryLinkKind(kindValue, text), 0);
  EXPECT_EQ(Str16(text), u"page.htm");
  const uint8_t junk[] = {1, 2, 3};
  // Three bytes are too few for a record, and the refusal is a false result, not an exception.
  EXPECT_FALSE(access.AssignFromBlock(junk, sizeof(junk)));
}

}  // namespace
}  // namespace qz::test
