// The control-type registry against the rows as published, the factory's failures,
// the external type numbers and the type tests.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"

namespace qz::test {
namespace {

// The expected fields of one registry row. number is the type number reported before page
// generation 18 and number18 the one from 18 on: row 11 has 11 and 30. The creator has no field
// here; the tests look at m_pfnCreate separately.
struct RowCase {
  int32_t type;
  const char* code;
  int32_t message;
  int32_t parent;
  int32_t number;
  int32_t number18;
  uint32_t flags;
};

// The published table, row by row.
constexpr RowCase kRows[] = {
    {0, nullptr, 2727, -1, 0, 0, 0},
    {1, "PAGE", 2712, -1, 1, 1, 0},
    {2, "EDT", 2731, -1, 2, 2, 2},
    {3, "STC", 2716, -1, 3, 3, 2},
    {4, "BTN", 4174, -1, 4, 4, 3},
    {5, "CBOX", 2721, -1, 5, 5, 2},
    {6, "RADIO", 2728, -1, 6, 6, 2},
    {7, "LIST", 2717, -1, 7, 7, 2},
    {8, "IMG", 2711, -1, 8, 8, 2},
    {9, "TABLE", 2718, -1, 9, 9, 2},
    {10, "FSTC", 5742, -1, 10, 50001, 2},
    {11, "LOOP", 5290, -1, 11, 30, 2},
    {12, "HTM", 2215, -1, 12, 50002, 2},
    {13, "HR", 2716, -1, 13, 50003, 2},
    {14, "COMBO", 2715, -1, 10002, 10002, 2},
    {15, "JAVA", 5741, -1, 15, 50004, 2},
    {16, "LINK", 5740, -1, 16, 50005, 3},
    {17, "HTMSTC", 5739, -1, 17, 50006, 2},
    {18, "MENU", 5936, -1, 18, 50007, 2},
    {19, "FLASH", 5732, -1, 19, 50008, 2},
    {20, "CAM", 2591, -1, 24, 24, 2},
    {21, "PGR", 5738, -1, 21, 50009, 2},
    {22, "MAP", 3450, -1, 22, 50010, 3},
    {23, "SMP", 5737, -1, 23, 50011, 2},
    {25, "TREE", 757, -1, 19, 19, 2},
    {26, "THUMB", 5288, -1, 26, 50012, 2},
    {27, "IFRM", 5736, -1, 27, 50013, 2},
    {31, "IPAGE", 5735, -1, 31, 31, 2},
    {32, nullptr, 5735, -1, 32, 32, 2},
    {33, "CHART", 4601, -1, 33, 33, 2},
    {34, "HS", 5047, -1, 34, 34, 2},
    {35, "TVT", 6985, -1, 35, 35, 2},
    {39, "CELL", 5289, -1, 39, 50014, 2},
    {40, "SC", 2729, -1, 40, 40, 2},
    {41, "ATT", 2719, 56, 41, 41, 0},
    {42, nullptr, 5734, -1, 42, 42, 2},
    {43, "CTPL", 5734, -1, 43, 43, 2},
    {44, "TAB", 751, -1, 16, 16, 2},
    {45, "SM", 5596, -1, 45, 45, 2},
    {46, "SL", 5733, -1, 46, 46, 2},
    {47, "CAL", 25590, -1, 47, 47, 2},
    {48, "FLEX", 5776, -1, 48, 48, 2},
    {49, nullptr, 744, 44, 57, 57, 0},
    {50, nullptr, 2725, 5, 50, 50, 0},
    {51, nullptr, 2726, 6, 51, 51, 0},
    {52, nullptr, 2722, 7, 52, 52, 0},
    {53, nullptr, 2723, 9, 53, 53, 0},
    {54, nullptr, 2713, 9, 54, 54, 0},
    {55, "OPT", 3340, -1, 55, 55, 1},
    {56, "COL", 2719, -1, 56, 56, 0},
    {57, "OPT", 5854, -1, 40001, 40001, 1},
    {58, "GR", 2720, -1, 58, 58, 1},
    {59, nullptr, 1863, 25, 59, 59, 0},
    {64, nullptr, 2724, 23, 64, 50015, 0},
    {65, "BRK", 4868, -1, 65, 65, 0},
    {66, nullptr, 2723, 35, 66, 66, 0},
    {67, nullptr, 2713, 35, 67, 67, 0},
    {68, "COL", 2719, -1, 68, 68, 0},
    {69, nullptr, 5751, 47, 69, 69, 0},
    {71, nullptr, 2724, 65, 71, 71, 0},
    {72, "POTI", 7243, -1, 72, 72, 2},
    {73, "UPL", 6146, -1, 73, 73, 2},
    {76, "ORG", 6197, -1, 76, 76, 2},
    {77, "LLOOP", 6201, -1, 77, 77, 2},
    {78, "VIDEO", 6389, -1, 78, 78, 2},
    {79, "PEEL", 6450, -1, 79, 79, 2},
    {80, "SCH", 6603, -1, 80, 80, 2},
    {82, "CPTCH", 6669, -1, 82, 82, 2},
    {83, "PROGBAR", 6692, -1, 10, 10, 2},
    {84, "CELL", 5289, -1, 84, 84, 2},
    {85, "RAT", 25858, -1, 85, 85, 2},
    {90, "POPUP", 6989, -1, 90, 90, 2},
    {91, "BCOD", 3459, -1, 26, 26, 2},
    {92, "MAP", 8034, -1, 92, 92, 2},
    {100, "POT", 7244, -1, -1, 12, 2},
    {101, nullptr, 2724, -1, 101, 101, 0},
    {103, "SOC", 7247, -1, 103, 103, 2},
    {105, "OPT", 7304, -1, 105, 105, 3},
    {109, "RTA", 7590, -1, 109, 109, 2},
    {111, "DASH", 7616, -1, 111, 111, 2},
    {115, nullptr, 8356, 117, 115, 115, 0},
    {117, "NAV", 8355, -1, 117, 117, 2},
    {121, "CMP", 9044, -1, 121, 121, 2},
    {122, "BAN", 9098, -1, 122, 122, 2},
    {123, nullptr, 9099, 122, 123, 123, 0},
    {126, "DISP", 9516, -1, 126, 126, 2},
    {127, nullptr, 9511, 126, 127, 127, 0},
    {132, "SWITCH", 9928, -1, 132, 132, 2},
    {133, nullptr, 9929, 132, 133, 133, 0},
};

// The published list of empty rows.
constexpr int32_t kEmptyRows[] = {24,  28,  29,  30,  36,  37,  38,  60,  61,  62,  63,  70,  74,  75,  81,
                                  86,  87,  88,  89,  93,  94,  95,  96,  97,  98,  99,  102, 104, 106, 107,
                                  108, 110, 112, 113, 114, 116, 118, 119, 120, 124, 125, 128, 129, 130, 131};

// Compares a registry row field by field. It has to return void, because ASSERT_NE leaves the
// function on failure: a row without its code skips the remaining fields, and the caller's loop
// goes on to the next row.
void ExpectRow(const CControlTypeDef& row, const RowCase& want) {
  EXPECT_EQ(row.m_nNameMessage, want.message);
  if (want.code) {
    ASSERT_NE(row.m_pszCode, nullptr);
    EXPECT_STREQ(row.m_pszCode, want.code);
  } else {
    EXPECT_EQ(row.m_pszCode, nullptr);
  }
  EXPECT_EQ(row.m_nParentType, want.parent);
  EXPECT_EQ(row.m_nTypeNumber, want.number);
  EXPECT_EQ(row.m_nTypeNumberV18, want.number18);
  EXPECT_EQ(row.m_nFlags, want.flags);
}

TEST(ControlTypeRegistryTest, EveryCodeHasItsPublishedRow) {
  // Collects the codes of both lists, so that the two counts below can find a code listed twice or
  // left out.
  std::set<int32_t> seen;
  for (const RowCase& want : kRows) {
    SCOPED_TRACE(want.type);
    ExpectRow(GetControlTypeDef(want.type), want);
    EXPECT_TRUE(IsControlTypeInUse(want.type));
    seen.insert(want.type);
  }
  // What an unused code answers. Neither its message nor its type number marks it as empty by
  // itself: row 101 shares message 2724 and row 100 shares the type number -1, yet both are in
  // use. That is why IsControlTypeInUse is asked as well.
  const RowCase empty{0, nullptr, 2724, -1, -1, -1, 0};
  for (int32_t type : kEmptyRows) {
    SCOPED_TRACE(type);
    ExpectRow(GetControlTypeDef(type), empty);
    EXPECT_EQ(GetControlTypeDef(type).m_pfnCreate, nullptr);
    EXPECT_FALSE(IsControlTypeInUse(type));
    seen.insert(type);
  }
  // Rows in use and empty rows cover 0 to 133 exactly once.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kControlTypeCount));
  // The set's size alone would miss a code written twice, and this sum alone would miss a repeated
  // code that hides an absent one. Together, 89 + 45 = 134 entries with 134 distinct codes rule
  // out both.
  EXPECT_EQ(std::size(kRows) + std::size(kEmptyRows), static_cast<size_t>(kControlTypeCount));
  // Above the table, and negative codes compared unsigned, the default row.
  for (int32_t type : {134, 1000, -1, INT32_MIN}) {
    // As unsigned numbers -1 is 4294967295 and INT32_MIN is 2147483648, so a single upper-bound
    // comparison catches them along with 134 and 1000.
    SCOPED_TRACE(type);
    ExpectRow(GetControlTypeDef(type), empty);
    EXPECT_FALSE(IsControlTypeInUse(type));
  }
}

// Generation 18 is the first to use the second number column. Row 11 shows both sides of the
// border, 11 at 17 and 30 at 18; row 14 has 10002 in both columns; row 100 has no number before 18
// and reports 12 at 24. Code -1 reads the default row and reports its -1.
TEST(ControlTypeRegistryTest, ReportedTypeNumberFollowsThePageGeneration) {
  EXPECT_EQ(GetReportedTypeNumber(14, 17), 10002);
  EXPECT_EQ(GetReportedTypeNumber(11, 17), 11);
  EXPECT_EQ(GetReportedTypeNumber(11, 18), 30);
  EXPECT_EQ(GetReportedTypeNumber(100, 17), -1);
  EXPECT_EQ(GetReportedTypeNumber(100, 24), 12);
  EXPECT_EQ(GetReportedTypeNumber(-1, 24), -1);
}

// The way back from a reported number to a code. A number can equal the code of another kind: 10
// leads to 83, whose type number is 10, while kind 10 itself is reached through 50001. In the same
// way 16 leads to 44 and kind 16 answers to 50005.
TEST(ControlTypeRegistryTest, ExternalTypeNumbersMapToCodes) {
  struct Case {
    int32_t number;
    int32_t code;
  };
  // 20001, 20003 and 20006 lead to the edit control (2), and their neighbours 20000 and 20007 come
  // back unchanged, which fixes both ends of that range. Numbers without a mapping, such as 2, 133
  // or -1, also come back as they are.
  const Case cases[] = {{10, 83},    {12, 100},   {16, 44},    {19, 25},    {24, 20},    {26, 91},       {30, 11},
                        {57, 49},    {10002, 14}, {20001, 2},  {20003, 2},  {20006, 2},  {20007, 20007}, {20000, 20000},
                        {40001, 57}, {50001, 10}, {50002, 12}, {50003, 13}, {50004, 15}, {50005, 16},    {50006, 17},
                        {50007, 18}, {50008, 19}, {50009, 21}, {50010, 22}, {50011, 23}, {50012, 26},    {50013, 27},
                        {50014, 39}, {50015, 64}, {2, 2},      {0, 0},      {-1, -1},    {133, 133}};
  for (const Case& c : cases) EXPECT_EQ(ExternalTypeToCode(c.number), c.code) << c.number;
  // Every type number the table reports from generation 18 leads back to its code,
  // where that number is unique.
  for (const RowCase& row : kRows) {
    // Restricted to the numbers from 50001 up, which belong to one row each. Smaller ones are
    // sampled in the case list above.
    if (row.number18 >= 50001) {
      EXPECT_EQ(ExternalTypeToCode(row.number18), row.type) << row.type;
    }
  }
}

// The family columns of the catalogue give exactly the sets of codes the kinds share,
// over every code (and the codes outside the table, which belong to no family).
TEST(ControlTypeRegistryTest, FamilyColumnsGiveTheSetsOfTheirKinds) {
  // One question about a kind and the codes that must answer yes. The lambdas capture nothing, so
  // they convert to plain function pointers and predicates of different sorts fit in one table.
  struct Family {
    const char* what;
    bool (*test)(int32_t);
    std::set<int32_t> codes;
  };
  // Some sets depend on each other and have to change together: list-like is the tables plus the
  // loopers, {9, 35} and {11, 77}, and the order groups with columns are those same four.
  // Value-change clicks and attached number 47 share one set of eight codes, and row inputs are
  // those eight plus 2, 34, 44 and 47. A new kind that joins a family needs its code added to each
  // set it belongs to.
  const Family families[] = {
      {"tables", [](int32_t t) { return IsTableKind(t); }, {9, 35}},
      {"loopers", [](int32_t t) { return IsLooperKind(t); }, {11, 77}},
      {"list-like", [](int32_t t) { return IsListLikeKind(t); }, {9, 11, 35, 77}},
      {"forwarded",
       [](int32_t t) { return HasKindFlag(t, kKindForwarded); },
       {7, 9, 11, 14, 35, 41, 52, 53, 54, 56, 67, 68, 77}},
      {"identifier owners", [](int32_t t) { return HasKindFlag(t, kKindIdOwner); }, {31, 32, 40, 42, 43, 90}},
      {"cloned with owner", [](int32_t t) { return HasKindFlag(t, kKindClonedWithOwner); }, {50, 51}},
      {"link targets", [](int32_t t) { return HasKindFlag(t, kKindLinkTarget); }, {4, 16, 22, 79, 91}},
      {"selectable", [](int32_t t) { return HasKindFlag(t, kKindSelectable); }, {55, 57, 105}},
      {"Unicode texts", [](int32_t t) { return HasKindFlag(t, kKindUnicodeText); }, {76, 80}},
      {"own searches", [](int32_t t) { return HasKindFlag(t, kKindOwnSearch); }, {53, 54, 67}},
      {"opened with the page", [](int32_t t) { return HasKindFlag(t, kKindOpenedWithPage); }, {31, 32, 43}},
      {"content parts", [](int32_t t) { return HasKindFlag(t, kKindContentPart); }, {32, 42}},
      {"choices", [](int32_t t) { return HasKindFlag(t, kKindChoice); }, {5, 6, 7, 14}},
      {"caption is the value", [](int32_t t) { return HasKindFlag(t, kKindCaptionIsValue); }, {3, 16}},
      {"image is the value", [](int32_t t) { return HasKindFlag(t, kKindImageIsValue); }, {8, 22, 26}},
      {"display cells", [](int32_t t) { return HasKindFlag(t, kKindDisplayCell); }, {3, 83}},
      {"input cells", [](int32_t t) { return HasKindFlag(t, kKindInputCell); }, {2, 5, 14}},
      {"edit family", [](int32_t t) { return HasKindFlag(t, kKindEditFamily); }, {2, 10}},
      {"commands", [](int32_t t) { return HasKindFlag(t, kKindCommand); }, {4, 16}},
      {"row selections", [](int32_t t) { return HasKindFlag(t, kKindRowSelection); }, {7, 9, 35}},
      {"item lists", [](int32_t t) { return HasKindFlag(t, kKindItemList); }, {7, 14}},
      {"on-off values", [](int32_t t) { return HasKindFlag(t, kKindOnOff); }, {5, 132}},
      {"sliders", [](int32_t t) { return HasKindFlag(t, kKindSlider); }, {72, 100}},
      {"content is the value", [](int32_t t) { return HasKindFlag(t, kKindContentIsValue); }, {39, 84, 109, 111}},
      {"row inputs",
       [](int32_t t) { return HasKindFlag(t, kKindRowInput); },
       {2, 5, 6, 7, 14, 34, 44, 47, 72, 85, 100, 132}},
      {"active inputs", [](int32_t t) { return HasKindFlag(t, kKindActiveInput); }, {2, 5, 6, 7, 14, 132}},
      {"named frames", [](int32_t t) { return HasKindFlag(t, kKindNamedFrame); }, {20, 27}},
      {"integer values", [](int32_t t) { return ValueFormatOfKind(t) == EKindValueFormat::kInteger; }, {34, 44, 122}},
      {"double values", [](int32_t t) { return ValueFormatOfKind(t) == EKindValueFormat::kDouble; }, {85}},
      {"animated images",
       [](int32_t t) { return ImageRefreshOfKind(t) == EKindImageRefresh::kAnimated; },
       {8, 20, 22, 26, 33, 82, 91}},
      {"image addresses", [](int32_t t) { return ImageRefreshOfKind(t) == EKindImageRefresh::kAddress; }, {79}},
      {"value-change clicks",
       [](int32_t t) { return ClickEventOfKind(t) == EKindClickEvent::kValueChange; },
       {5, 6, 7, 14, 72, 85, 100, 132}},
      {"composite clicks", [](int32_t t) { return ClickEventOfKind(t) == EKindClickEvent::kComposite; }, {121}},
      {"attached 47", [](int32_t t) { return AttachedNumberOfKind(t) == 47; }, {5, 6, 7, 14, 72, 85, 100, 132}},
      {"attached 26", [](int32_t t) { return AttachedNumberOfKind(t) == 26; }, {55, 57, 105}},
      {"attached 162", [](int32_t t) { return AttachedNumberOfKind(t) == 162; }, {92}},
      {"order groups with columns",
       [](int32_t t) { return OrderGroupOfKind(t) == EKindOrderGroup::kWithColumns; },
       {9, 11, 35, 77}},
      {"plain order groups", [](int32_t t) { return OrderGroupOfKind(t) == EKindOrderGroup::kPlain; }, {31, 111}},
  };
  for (const Family& family : families) {
    // Runs one code past each end of the table, -1 and 134, so each family is asked about 136
    // codes and the two outside ones must answer no.
    for (int32_t type = -1; type <= kControlTypeCount; ++type) {
      // count gives 0 or 1 for a set, so a code missing from a family fails here just as a surplus
      // one does.
      EXPECT_EQ(family.test(type), family.codes.count(type) == 1) << family.what << " " << type;
    }
  }
  // The named constants are the rows' codes (the tab control and its pane apart).
  EXPECT_EQ(kTypeTabControl, 44);
  EXPECT_EQ(kTypeTabPane, 49);
  EXPECT_EQ(GetControlTypeDef(kTypeTabPane).m_nParentType, kTypeTabControl);
}

TEST(ControlTypeRegistryTest, ImageFamilyAndPropertyClasses) {
  for (int32_t type = -1; type <= kControlTypeCount; ++type) {
    // Not the same set as the animated images above, which also hold the camera kind, 20.
    const bool family = type == 8 || type == 22 || type == 26 || type == 33 || type == 82 || type == 91;
    EXPECT_EQ(IsImageFamilyType(type), family) << type;
  }
  // A property and the bit of its class, or -1 when it belongs to none. Height (5) and Width (6)
  // share bit 0, the colours 11 and 123 share bit 4, and Name (0) has no class.
  struct Case {
    int32_t property;
    int32_t bit;
  };
  const Case cases[] = {{5, 0},  {6, 0},   {41, 1}, {42, 1},  {18, 2},  {43, 3}, {52, 3},  {113, 3},
                        {11, 4}, {123, 4}, {10, 5}, {46, 5},  {47, 5},  {48, 5}, {49, 5},  {50, 5},
                        {51, 5}, {53, 5},  {54, 5}, {122, 6}, {118, 7}, {0, -1}, {12, -1}, {-1, -1}};
  for (const Case& c : cases) {
    // The bit turned into the value the functions return: property 113 has bit 3 and gives 8,
    // property 118 has bit 7 and gives 128. No class gives 0.
    const uint32_t expected = c.bit < 0 ? 0 : 1u << c.bit;
    // Despite its name the function is given a property here. With all mask bits set it answers
    // the property's own bit, not just true.
    EXPECT_EQ(IsTypeInMask(c.property, 0xFFFFFFFFu), expected) << c.property;
    // The complement removes exactly the expected bit, so a property that wrongly carried a second
    // one would show up here. For a property without a class the complement is again the full
    // mask.
    EXPECT_EQ(IsTypeInMask(c.property, ~expected), 0u) << c.property;
    // Eight classes, bits 0 to 7, so 0xFF lets each of them through.
    EXPECT_EQ(IsPropertyInClass(c.property, 0xFFu), expected) << c.property;
  }
}

class ControlFactoryTest : public ElementFixture {};

// Gives the identifier of the CXError that CreateControl throws, or 0 when none comes.
// CreateControl's own answer is dropped, so a 0 does not tell a created control from an empty row;
// exceptions of other types pass through and fail the test.
int32_t ErrorOfCreate(int32_t type, CElement* parent) {
  try {
    CElement* created = nullptr;
    static_cast<void>(CreateControl(type, parent, false, created));
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

TEST_F(ControlFactoryTest, CodesWithoutACreatorRaise310012AndEmptyRowsAnswer0) {
  CTestPage page(u"P");
  // Above the table (negative codes are above it too): 310012, nothing created.
  for (int32_t type : {134, 200, -1, INT32_MIN})
    EXPECT_EQ(ErrorOfCreate(type, &page), errors::kErrUnknownControlType) << type;
  // A kind whose creator is not built: 310012, and the parent's flag is restored.
  for (const RowCase& row : kRows) {
    // Kinds with a creator are skipped, so the loop follows the catalogue by itself: once a kind
    // gets its creator it is no longer expected to raise the error.
    if (GetControlTypeDef(row.type).m_pfnCreate) continue;
    EXPECT_EQ(ErrorOfCreate(row.type, &page), errors::kErrUnknownControlType) << row.type;
  }
  // An empty row answers 0 without an exception.
  for (int32_t type : kEmptyRows) {
    // Starts as a non-null pointer on purpose. Otherwise the null check below would pass even if
    // CreateControl never wrote to its out parameter.
    CElement* created = &page;
    EXPECT_EQ(CreateControl(type, &page, true, created), 0) << type;
    EXPECT_EQ(created, nullptr);
  }
  // The calls for the empty rows asked for an internal part, so a flag left behind by one of them
  // would still be set on the page here.
  EXPECT_EQ(page.GetFlags() & CContainerElement::kFlagCreatingPart, 0u);
}

// Creators for the factory's own steps (kinds are built elsewhere).
int32_t g_createCalls = 0;
bool g_parentFlagDuringCreate = false;
// Stands in for a kind's creator and notes whether the parent carried the creating-part flag while
// it ran. That can be seen only from inside the call, because the factory has put the flag back by
// the time it returns. A null parent or container counts as not flagged.
int32_t CreateTestKind(CElement** out, CElement* parent) {
  ++g_createCalls;
  auto* container = parent ? parent->AsContainer() : nullptr;
  g_parentFlagDuringCreate = container && (container->GetFlags() & CContainerElement::kFlagCreatingPart);
  *out = new CTestElement(parent, u"made", 3);
  return 1;
}
// Leaves an element in the out parameter and still answers 0, so the factory has something to take
// back: the test expects the caller's pointer to be null afterwards.
int32_t CreateFailing(CElement** out, CElement* parent) {
  *out = new CTestElement(parent, u"failed", 3);
  return 0;
}
// Throws before anything is created, which leaves the parent's flag as the one thing to restore.
int32_t CreateThrowing(CElement** /*out*/, CElement* /*parent*/) { throw CXError(); }

TEST_F(ControlFactoryTest, CreationFlagIsLentToTheParentAndRestored) {
  CTestPage page(u"P");
  // A hand-made row, passed straight to CreateControlFromRow, so the steps are tested without
  // depending on which kinds have a creator in the catalogue.
  const CControlTypeDef row{&CreateTestKind, 2731, "EDT", -1, 2, 2, 2};
  CElement* first = nullptr;
  ASSERT_EQ(CreateControlFromRow(2, row, &page, true, first), 1);
  EXPECT_TRUE(g_parentFlagDuringCreate);
  // The new element copied the flag as "internal part"; it is not a child yet.
  EXPECT_NE(first->AsContainer()->GetFlags() & CContainerElement::kFlagInternalPart, 0u);
  // Creating with a parent does not add the element to the page's children. The one reference
  // belongs to the caller, who gives it up with Release below, while the page still exists.
  EXPECT_EQ(page.GetChildCount(), 0);
  EXPECT_EQ(first->GetRefCount(), 1);
  CElement* second = nullptr;
  // The same call without the internal-part request: the creator must see no flag and the element
  // must not become an internal part. This also shows that the first call left nothing behind.
  ASSERT_EQ(CreateControlFromRow(2, row, &page, false, second), 1);
  EXPECT_FALSE(g_parentFlagDuringCreate);
  EXPECT_EQ(second->AsContainer()->GetFlags() & CContainerElement::kFlagInternalPart, 0u);
  EXPECT_EQ(page.GetFlags() & CContainerElement::kFlagCreatingPart, 0u);
  first->Release();
  second->Release();

  // A failing creator answers 0 and leaks nothing; a throwing one restores the flag.
  CElement* none = nullptr;
  EXPECT_EQ(CreateControlFromRow(2, CControlTypeDef{&CreateFailing, 0, nullptr, -1, 2, 2, 0}, &page, true, none), 0);
  EXPECT_EQ(none, nullptr);
  // The parentheses of static_cast also keep the commas in the braced row from splitting the
  // macro's arguments.
  EXPECT_THROW(static_cast<void>(CreateControlFromRow(2, CControlTypeDef{&CreateThrowing, 0, nullptr, -1, 2, 2, 0},
                                                      &page, true, none)),
               CXError);
  // Holds after the exception as well. A flag that stayed set would turn the next elements created
  // under this page into internal parts.
  EXPECT_EQ(page.GetFlags() & CContainerElement::kFlagCreatingPart, 0u);
}

TEST_F(ControlFactoryTest, FacadeOfTypeKeepsTheElementThroughTheFacade) {
  // Starts with the creator's reference; AddRef makes two and the facade three. The counter behind
  // m_pDestroyed tells when the element is really gone, which its own count could not do after
  // deletion.
  auto* element = new CTestElement(nullptr, u"free", 3);
  int destroyed = 0;
  element->m_pDestroyed = &destroyed;
  element->AddRef();  // the test's own reference, to look at the count
  CElementFacade* facade = nullptr;
  ASSERT_EQ(CreateFacadeOfType(element, 3, facade), 1);
  EXPECT_EQ(&facade->GetElement(), element);
  EXPECT_EQ(element->GetRefCount(), 3);  // creator's, test's, facade's
  // An out facade already set: 0, nothing taken.
  EXPECT_EQ(CreateFacadeOfType(element, 3, facade), 0);
  EXPECT_EQ(element->GetRefCount(), 3);
  element->Release();
  element->Release();
  // The creator's and the test's references are gone, and the facade's alone keeps the element
  // alive until the facade is released.
  EXPECT_EQ(destroyed, 0);
  facade->Release();
  EXPECT_EQ(destroyed, 1);
  // Without an element, a kind that cannot be created gives no facade.
  CElementFacade* none = nullptr;
  // 24 is an empty row, so creating the element answers 0 and there is nothing to wrap.
  EXPECT_EQ(CreateFacadeOfType(nullptr, 24, none), 0);
  EXPECT_EQ(none, nullptr);
}

// The texts are compared in French as the message table gives them. Kind 2 has message 2731, and
// asking by code or through an element of that kind has to give the same text.
TEST_F(ControlFactoryTest, DisplayNamesComeFromTheMessageTable) {
  COwnedString name;
  GetControlTypeDisplayName(2, name);
  EXPECT_TRUE(name.Equals(u"Champ de saisie"));
  CTestElement edit(nullptr, u"E", 2);
  COwnedString label;
  GetElementTypeLabel(&edit, label);
  EXPECT_TRUE(label.Equals(u"Champ de saisie"));
  // Reuses the label on purpose: the text from the call before must be replaced, not kept, when
  // there is no element.
  GetElementTypeLabel(nullptr, label);
  EXPECT_TRUE(label.Equals(u"Élément"));  // message 2724
  CTestElement button(nullptr, u"B", 4);
  // Reads bit 0 of the kind's flags: row 4 has flags 3, so the bit is set, and row 2 has flags 2,
  // so it is not.
  EXPECT_EQ(button.GetTypeFlagBit0(), 1);
  EXPECT_EQ(edit.GetTypeFlagBit0(), 0);
}

}  // namespace
}  // namespace qz::test
