/*
 * Checks AJAX answers byte for byte, from recorded pairs of element and property up to the
 * finished XML. Most tests put controls on the fixture's page, pass pairs and a renderer to
 * Answer, and compare the text; a few call the writer directly, and the later ones go through the
 * page's own request tracking. The fixture's info and written members are shared state: a test
 * sets the format or the synchronised variables in info before it asks for an answer, and reads
 * written afterwards. The last test parses the XML and then the script literal inside it, so that
 * both layers of escaping are undone in the order a browser would undo them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "engine/ajax/tests/AjaxTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/BrowserTokens.h"

namespace qz::test {
namespace {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;
constexpr uint32_t kBoth = IAjaxRenderer::kWantElementParts | IAjaxRenderer::kWantSyncVariables;
// The probe below answers this for a refused block; what matters to the test is that it differs
// from 0, the answer that lets an allocation through.
constexpr int32_t kRefusedBlock = 101;
constexpr const char* kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// Pins the full layout of one answer per control type, so that a change in part order, escaping or
// frame shows up as a text difference.
TEST_F(AjaxFixture, GoldenAnswers) {
  // State 4 must come out as both readOnly and disabled set to true. The pairs below name 21
  // before 12, yet the state part is expected first because parts go by property number.
  auto* edit = AddAjaxControl(m_page, 2, "EDT");
  edit->properties[12] = IntValue(4);
  edit->properties[21] = TextValue("a<b & \"c\"");

  // The whole-element part is expected to bring the state along although property 12 is not in the
  // pairs. The state statements address the boxes from 1, as [1] and [2].
  auto* check = AddAjaxControl(m_page, 5, "CASE");
  check->properties[12] = IntValue(0);
  check->AddItem("CASE_1", "Un", true);
  check->AddItem("CASE_2", "Deux & trois", false);

  // Value 4 counts buttons from 1 in creation order, so it means index 3. Five buttons in two
  // columns fill three rows, which puts index 3 at the top of the second column: displayed index
  // 1, the number expected in the answer.
  auto* radio = AddAjaxControl(m_page, 6, "RADIO");
  radio->properties[1] = IntValue(4);
  radio->columns = 2;
  for (const char* caption : {"a", "b", "c", "d", "e"}) radio->AddItem("RADIO_I", caption, false);

  // The expected script empties the list before the new options and selects after them. The order
  // matters: a selection made before the options arrive would have no row to act on. The selected
  // index is zero-based, so 1 is the second row.
  auto* list = AddAjaxControl(m_page, 7, "LISTE");
  list->rows = {"A", "B<"};
  list->selected = {1};

  const struct {
    const char* what;
    std::vector<std::pair<CElement*, int32_t>> pairs;
    uint32_t flags;
    const char* body;
  } cases[] = {
      {"empty answer", {}, 0, "<ZAJAX></ZAJAX>"},
      {"edit field",
       {{edit, 21}, {edit, 12}},
       kParts,
       "<ZAJAX><CHAMP ALIAS=\"EDT\" TYPE=\"2\"><JS>.readOnly=true</JS><JS>.disabled=true</JS>"
       "<PROP NUM=\"12\" ETAT=\"4\"></PROP><PROP NUM=\"21\">a&lt;b &amp; &quot;c&quot;</PROP></CHAMP></ZAJAX>"},
      {"check box",
       {{check, -1}},
       kParts,
       "<ZAJAX><CHAMP ALIAS=\"CASE\" TYPE=\"5\"><JS>[1].readOnly=false</JS><JS>[1].disabled=false</JS>"
       "<JS>[2].readOnly=false</JS><JS>[2].disabled=false</JS><PROP NUM=\"12\" ETAT=\"0\"></PROP>"
       "<OPTIONS><OPTION COCHE=\"1\">Un</OPTION><OPTION COCHE=\"0\">Deux &amp; trois</OPTION></OPTIONS>"
       "</CHAMP></ZAJAX>"},
      {"radio",
       {{radio, 1}, {radio, -1}},
       kParts,
       "<ZAJAX><CHAMP ALIAS=\"RADIO\" TYPE=\"6\"><OPTIONS><OPTION>a</OPTION><OPTION>b</OPTION><OPTION>c</OPTION>"
       "<OPTION>d</OPTION><OPTION>e</OPTION></OPTIONS><PROP NUM=\"1\">1</PROP></CHAMP></ZAJAX>"},
      {"list",
       {{list, -1}},
       kParts,
       "<ZAJAX><CHAMP ALIAS=\"LISTE\" TYPE=\"7\"><JS>.options.length=0</JS><OPTIONS><OPTION>A</OPTION>"
       "<OPTION>B&lt;</OPTION></OPTIONS><JS>.options[1].selected=true</JS></CHAMP></ZAJAX>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestRenderer renderer(c.flags);
    EXPECT_EQ(Answer(c.pairs, renderer), std::string(kUtf8Declaration) + c.body);
    // An answer without pairs still has its declaration and its empty frame, but reports that
    // nothing was written.
    EXPECT_EQ(written, !c.pairs.empty());
  }
}

// With this older format the check box states travel as script assignments instead of an OPTIONS
// block, and the radio's whole-element part leaves its CHAMP empty. State 1, like state 4 in the
// golden answers, sets both readOnly and disabled.
TEST_F(AjaxFixture, OldFormatsWriteStatements) {
  auto* check = AddAjaxControl(m_page, 5, "CASE");
  check->properties[12] = IntValue(1);
  check->AddItem("CASE_1", "Un", true);
  check->AddItem("CASE_2", "Deux", false);
  auto* radio = AddAjaxControl(m_page, 6, "RADIO");
  radio->AddItem("RADIO_1", "a", false);
  // The format is set on the shared info after the controls are made and before the first Answer
  // call, and it holds for both answers.
  info.nFormat = 7152;
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{check, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"CASE\" TYPE=\"5\"><JS>[1].readOnly=true</JS><JS>[1].disabled=true</JS>"
            "<JS>[2].readOnly=true</JS><JS>[2].disabled=true</JS><PROP NUM=\"12\" ETAT=\"1\"></PROP>"
            "<JS>[1].checked=true</JS><JS>[2].checked=false</JS></CHAMP></ZAJAX>");
  EXPECT_EQ(Body(Answer({{radio, -1}}, renderer)), "<ZAJAX><CHAMP ALIAS=\"RADIO\" TYPE=\"6\"></CHAMP></ZAJAX>");
}

TEST_F(AjaxFixture, PartsAreSortedFilteredAndDropped) {
  auto* first = AddAjaxControl(m_page, 4, "A");
  first->properties[41] = IntValue(7);
  first->properties[38] = TextValue("x");
  auto* token = AddAjaxControl(m_page, 2, "TOKEN");
  // This option bit turns the edit into the token variant, whose whole-element part stands in for
  // the displayed value. That is why the recorded 21 produces no part of its own below.
  token->options = 0x400;
  token->properties[21] = TextValue("t");
  auto* lacking = AddAjaxControl(m_page, 4, "LACKING");
  // Reading property 38 of this control raises an error of another sort than a missing property,
  // so the two outcomes can be told apart.
  auto* failing = AddAjaxControl(m_page, 4, "FAILING");
  failing->failing = 38;

  CTestRenderer renderer(kParts);
  // Two properties of one element: one CHAMP, properties in order.
  const std::string both = Body(Answer({{first, 41}, {first, 38}}, renderer));
  EXPECT_EQ(both,
            "<ZAJAX><CHAMP ALIAS=\"A\" TYPE=\"4\"><PROP NUM=\"38\">x</PROP><PROP NUM=\"41\">7</PROP></CHAMP>"
            "</ZAJAX>");
  // A token edit recorded with -1 and 21 writes only the whole-element part.
  EXPECT_EQ(Body(Answer({{token, 21}, {token, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"TOKEN\" TYPE=\"2\"><SAISIEAJETON></SAISIEAJETON></CHAMP></ZAJAX>");
  // The notifications follow the recording order, 21 and then -1, not the written order. The part
  // that was left out is reported as well.
  EXPECT_EQ(token->ends, (std::vector<int32_t>{21, -1}));  // told once each, when the list goes
  // A property the element does not have drops its part, not its element.
  EXPECT_EQ(Body(Answer({{lacking, 38}}, renderer)), "<ZAJAX><CHAMP ALIAS=\"LACKING\" TYPE=\"4\"></CHAMP></ZAJAX>");
  // Other errors pass to the caller.
  EXPECT_THROW(Answer({{failing, 38}}, renderer), CXError);
}

// An element outside the plane must leave no trace, not even an empty CHAMP. It is recorded first,
// so that skipping it must not stop the element after it.
TEST_F(AjaxFixture, ElementsOutsideTheCurrentPlaneWriteNothing) {
  auto* shown = AddAjaxControl(m_page, 4, "SHOWN");
  shown->properties[38] = TextValue("x");
  auto* orphan = new CAjaxControl(4, "ORPHAN");  // no owner: in no plane
  orphan->properties[38] = TextValue("y");
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{orphan, 38}, {shown, 38}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"SHOWN\" TYPE=\"4\"><PROP NUM=\"38\">x</PROP></CHAMP></ZAJAX>");
  // No page owns this control, so the test gives back the creation reference itself, after the
  // answer has finished with it.
  orphan->Release();
}

TEST_F(AjaxFixture, ValueFormats) {
  auto* control = AddAjaxControl(m_page, 4, "F");
  control->properties[41] = TextValue("12");
  // Colours keep red in the low byte, so 0x0000FF has to become #FF0000 with the bytes turned
  // round.
  control->properties[10] = IntValue(0x0000FF);
  // A colour with its high byte set has no red, green and blue form to write, and its part is
  // expected to be present but empty.
  control->properties[11] = IntValue(static_cast<int32_t>(0xFF000000u));
  control->properties[47] = CValue();
  // A true boolean is written as the font weight 700, not as 1.
  control->properties[47].SetBoolean(1);
  // Sizes are rounded to whole points and given their unit: 10.6 becomes 11pt.
  control->properties[51] = TextValue("10.6");
  auto* real = AddAjaxControl(m_page, 85, "R");
  real->properties[1] = TextValue("0.5");
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{control, 41}, {control, 10}, {control, 11}, {control, 47}, {control, 51}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"F\" TYPE=\"4\"><PROP NUM=\"10\">#FF0000</PROP><PROP NUM=\"11\"></PROP>"
            "<PROP NUM=\"41\">12</PROP><PROP NUM=\"47\">700</PROP><PROP NUM=\"51\">11pt</PROP></CHAMP></ZAJAX>");
  EXPECT_EQ(Body(Answer({{real, 1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"R\" TYPE=\"85\"><PROP NUM=\"1\">0.5</PROP></CHAMP></ZAJAX>");
  // Whole numbers keep a trailing point with no digits behind it, also when they are negative.
  EXPECT_EQ(CAjaxAnswerWriter::FormatDouble(3), "3.");
  EXPECT_EQ(CAjaxAnswerWriter::FormatDouble(-314150), "-314150.");
}

TEST_F(AjaxFixture, FrameResultVariablesAndScript) {
  // Both controls name network 3, and the answer is expected to carry a single LIENSOCIAL of 8,
  // which is bit 3 set once. Adding up the two controls would give 16.
  auto* social1 = AddAjaxControl(m_page, 103, "S1");
  social1->network = 3;
  social1->properties[21] = TextValue("");
  auto* social2 = AddAjaxControl(m_page, 103, "S2");
  social2->network = 3;
  social2->properties[21] = TextValue("");
  info.tabSyncVariables.push_back({u"Page<1>", 7, u"gn\"Var", true, u"v&1"});
  info.tabSyncVariables.push_back({u"P", 1, u"vide", false, u""});
  CTestRenderer renderer(kBoth);
  renderer.script = u"alert('é');";
  // The text holds the sequence that would close a CDATA section, so the writer must end the
  // section between the brackets and the angle bracket and open another. The final control
  // character is not allowed in XML 1.0 and is dropped.
  const std::string result = "r]]>s\x01";
  // Elements come in the order of their identifiers (creation order).
  const std::string champs =
      "<CHAMP ALIAS=\"S1\" TYPE=\"103\"><PROP NUM=\"21\"></PROP></CHAMP>"
      "<CHAMP ALIAS=\"S2\" TYPE=\"103\"><PROP NUM=\"21\"></PROP></CHAMP>";
  // The order of the frame is fixed: elements, script, social links, result, synchronised
  // variables. The pairs name the second control first to show that identifiers decide, not the
  // recording order.
  EXPECT_EQ(Body(Answer({{social2, 21}, {social1, 21}}, renderer, nullptr, &result)),
            "<ZAJAX>" + champs +
                "<JS>alert(&apos;\xC3\xA9&apos;);</JS><LIENSOCIAL>8</LIENSOCIAL>"
                "<RESULTAT><![CDATA[r]]]]><![CDATA[>s]]></RESULTAT>"
                "<VARSYNC parentnom=\"Page&lt;1&gt;\" parenttype=\"7\" nom=\"gn&quot;Var\">v&amp;1</VARSYNC>"
                "<VARSYNC parentnom=\"P\" parenttype=\"1\" nom=\"vide\"></VARSYNC></ZAJAX>");
  EXPECT_TRUE(written);

  // Only the result: the variables and element parts were not asked for.
  CTestRenderer none(0);
  // The result does not depend on the answer flags. This renderer has no script either, so the
  // result stands alone in the frame.
  EXPECT_EQ(Body(Answer({{social1, 21}}, none, nullptr, &result)),
            "<ZAJAX><RESULTAT><![CDATA[r]]]]><![CDATA[>s]]></RESULTAT></ZAJAX>");

  // Code page 1252 output.
  const std::string latin = Answer({}, renderer, nullptr, nullptr, false);
  // The accented letter takes one byte here, E9, where the UTF-8 answer above needs C3 A9. Without
  // pairs there is no social link part.
  EXPECT_EQ(latin,
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><ZAJAX><JS>alert(&apos;\xE9&apos;);</JS>"
            "<VARSYNC parentnom=\"Page&lt;1&gt;\" parenttype=\"7\" nom=\"gn&quot;Var\">v&amp;1</VARSYNC>"
            "<VARSYNC parentnom=\"P\" parenttype=\"1\" nom=\"vide\"></VARSYNC></ZAJAX>");
}

// One request on one page writes the same bytes whatever the allocator did: the parts
// go by element identifier (what a page loaded from one saved state gives back), then
// property number, never by address.
TEST_F(AjaxFixture, TheSameRequestWritesTheSameBytesWhateverTheAddresses) {
  // The identifiers run against the order of the names: 10, 20, 30 gives B, C, A in the expected
  // text.
  const std::vector<std::pair<const char*, uint32_t>> saved = {{"A", 30}, {"B", 10}, {"C", 20}};
  auto answerFor = [&](const std::vector<size_t>& creation) {
    std::vector<CAjaxControl*> made(saved.size());
    // The blocks stay allocated until the lambda returns. Freed earlier, their memory could be
    // handed to the next control and undo the variation.
    std::vector<std::unique_ptr<char[]>> padding;
    for (size_t i : creation) {
      padding.emplace_back(new char[64 * (i + 1)]);  // a different allocation pattern each run
      made[i] = AddAjaxControl(m_page, 4, saved[i].first);
      // Replaces the identifier given at creation, which would otherwise follow the creation order
      // and make the three runs differ.
      made[i]->SetUniqueId(saved[i].second, 1);
      made[i]->properties[38] = TextValue(saved[i].first);
      made[i]->properties[41] = IntValue(static_cast<int32_t>(i));
    }
    CTestRenderer renderer(kParts);
    // The six pairs are mixed across elements and properties, so the sort has to restore both
    // levels: element first, then property number.
    const std::string answer = Body(
        Answer({{made[0], 41}, {made[2], 38}, {made[1], 41}, {made[0], 38}, {made[1], 38}, {made[2], 41}}, renderer));
    // Takes the controls off the page again, so that the next run does not meet controls of the
    // same names and identifiers.
    for (CAjaxControl* control : made) m_page->RemoveChild(control);
    return answer;
  };
  const std::string expected =
      "<ZAJAX><CHAMP ALIAS=\"B\" TYPE=\"4\"><PROP NUM=\"38\">B</PROP><PROP NUM=\"41\">1</PROP></CHAMP>"
      "<CHAMP ALIAS=\"C\" TYPE=\"4\"><PROP NUM=\"38\">C</PROP><PROP NUM=\"41\">2</PROP></CHAMP>"
      "<CHAMP ALIAS=\"A\" TYPE=\"4\"><PROP NUM=\"38\">A</PROP><PROP NUM=\"41\">0</PROP></CHAMP></ZAJAX>";
  EXPECT_EQ(answerFor({0, 1, 2}), expected);
  EXPECT_EQ(answerFor({2, 1, 0}), expected);
  EXPECT_EQ(answerFor({1, 2, 0}), expected);

  // Two elements with one identifier (a damaged state) stay apart, in recording order.
  auto* first = AddAjaxControl(m_page, 4, "X");
  auto* second = AddAjaxControl(m_page, 4, "Y");
  // With equal identifiers the first recording decides: Y leads because its pair comes first
  // below, although X was created earlier. The pairs alternate between the two, and each element
  // must still get one CHAMP holding both properties.
  for (CAjaxControl* control : {first, second}) {
    control->SetUniqueId(5, 0);
    control->properties[38] = TextValue("v");
    control->properties[41] = IntValue(1);
  }
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{second, 41}, {first, 38}, {second, 38}, {first, 41}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"Y\" TYPE=\"4\"><PROP NUM=\"38\">v</PROP><PROP NUM=\"41\">1</PROP></CHAMP>"
            "<CHAMP ALIAS=\"X\" TYPE=\"4\"><PROP NUM=\"38\">v</PROP><PROP NUM=\"41\">1</PROP></CHAMP></ZAJAX>");
}

// The height and width parts take off the element's margins, borders and paddings;
// sides read from saved bytes may hold any 32-bit value, so the sum is taken wide and
// the written number kept within 32 bits.
TEST_F(AjaxFixture, OffsetsOfHugeBoxSidesAreClamped) {
  auto* control = AddAjaxControl(m_page, 4, "BOX");
  constexpr int32_t kMax = INT32_MAX;
  constexpr int32_t kMin = INT32_MIN;
  // The ordinary case shows which sides count. The box is used three times, as margins, borders
  // and paddings; the second and fourth sides reduce the height, 100 - 3 * (2 + 4) = 82, and the
  // first and third the width, 100 - 3 * (1 + 3) = 88.
  const struct {
    const char* what;
    CBox box;
    int32_t size;
    const char* height;
    const char* width;
  } cases[] = {
      {"ordinary", {1, 2, 3, 4}, 100, "82", "88"},
      {"huge sides", {kMax, kMax, kMax, kMax}, 100, "-2147483648", "-2147483648"},
      {"negative sides", {kMin, kMin, kMin, kMin}, 100, "2147483647", "2147483647"},
      {"mixed", {kMax, kMin, kMax, 1}, 0, "2147483647", "-2147483648"},
  };
  // In the mixed case the height is 0 - 3 * (INT32_MIN + 1), far above the 32-bit range, and ends
  // at the maximum. The width is 0 - 6 * INT32_MAX and ends at the minimum. Arithmetic in 32 bits
  // would wrap to other numbers.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    control->SetMargins(c.box, c.box, c.box);
    control->properties[5] = IntValue(c.size);
    control->properties[6] = IntValue(c.size);
    CTestRenderer renderer(kParts);
    EXPECT_EQ(Body(Answer({{control, 5}, {control, 6}}, renderer)),
              std::string("<ZAJAX><CHAMP ALIAS=\"BOX\" TYPE=\"4\"><PROP NUM=\"5\">") + c.height +
                  "</PROP><PROP NUM=\"6\">" + c.width + "</PROP></CHAMP></ZAJAX>");
  }
}

TEST_F(AjaxFixture, AliasesAreEscapedWhereTheyAreWritten) {
  // The carriage return and line feed must be written as character references, because an XML
  // parser turns raw ones inside an attribute into spaces and the alias would no longer match.
  auto* control = AddAjaxControl(m_page, 4, "a\"b'<c>&\r\nd");
  control->properties[38] = TextValue("]]>");
  CTestRenderer renderer(kParts);
  EXPECT_EQ(Body(Answer({{control, 38}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"a&quot;b&apos;&lt;c&gt;&amp;&#xd;&#xa;d\" TYPE=\"4\"><PROP NUM=\"38\">]]&gt;"
            "</PROP></CHAMP></ZAJAX>");
  // Script text: JavaScript string escaping, then XML escaping.
  CAjaxAnswerWriter writer(true, 1252, true, info, &renderer);
  // The writer may already hold the start of the answer, so the comparison begins at this offset.
  const int32_t start = writer.GetUsed();
  // Quotes get a backslash for JavaScript and then an entity for XML. The opening bracket of the
  // script end tag becomes \x3C, so the tag does not reappear once the XML layer has been undone.
  writer.WriteJsElementExpression("x'); alert(\"1\")</script>\n");
  EXPECT_EQ(std::string(writer.View().substr(static_cast<size_t>(start))),
            "oGetObjetChamp(&apos;x\\&apos;); alert(\\&quot;1\\&quot;)\\x3C/script&gt;\\n&apos;)");
}

TEST_F(AjaxFixture, ListOptionsAndStates) {
  auto* list = AddAjaxControl(m_page, 7, "L");
  // Exactly as many rows as the limit allows already counts as saturated, and then a SATURATION
  // element takes the place of the options.
  list->maxRows = 10;
  for (int i = 0; i < 10; ++i) list->rows.push_back("r");
  // No value is given for property 1, and its part still selects option 0. State 1 on this type
  // writes disabled alone, without the readOnly statement that the edit and the check box get.
  auto* combo = AddAjaxControl(m_page, 14, "C");
  combo->rows = {"x"};
  combo->properties[12] = IntValue(1);
  // A tab's state also has to reach the first link inside it, and that statement comes before the
  // two for the element itself.
  auto* tab = AddAjaxControl(m_page, 49, "T");
  tab->properties[12] = IntValue(0);
  CTestRenderer renderer(kParts);
  const std::string saturated = Body(Answer({{list, -1}}, renderer));
  EXPECT_NE(saturated.find("<OPTIONS><SATURATION>"), std::string::npos) << saturated;
  EXPECT_EQ(saturated.find("<OPTION>"), std::string::npos);
  EXPECT_EQ(Body(Answer({{combo, 1}, {combo, 12}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"C\" TYPE=\"14\"><JS>.options[0].selected=true</JS><JS>.disabled=true</JS>"
            "<PROP NUM=\"12\" ETAT=\"1\"></PROP></CHAMP></ZAJAX>");
  EXPECT_EQ(Body(Answer({{tab, 12}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"T\" TYPE=\"49\"><JS>.getElementsByTagName(&quot;a&quot;)[0].disabled=false</JS>"
            "<JS>.readOnly=false</JS><JS>.disabled=false</JS><PROP NUM=\"12\" ETAT=\"0\"></PROP></CHAMP></ZAJAX>");
}

TEST_F(AjaxFixture, CodeBlocksByPieceKind) {
  auto* calendar = AddAjaxControl(m_page, 47, "CAL");
  CTestRenderer renderer(kParts);
  // The key is the alias and the kind of code block, the value the piece to return. Asking for the
  // whole calendar fetches block 7, whose closing sequence is split and whose control character is
  // dropped.
  renderer.blocks[{"CAL", 7}] = {7, "<b>]]>\x02", 0, 0};
  EXPECT_EQ(Body(Answer({{calendar, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"CAL\" TYPE=\"47\"><PROP NUM=\"-1\"><![CDATA[<b>]]]]><![CDATA[>]]></PROP></CHAMP>"
            "</ZAJAX>");
  CAjaxAnswerWriter writer(true, 1252, false, info, &renderer);
  // The split points cut the bytes before index 2 and before index 4: ab, cd and ef.
  renderer.blocks[{"CAL", 2}] = {2, "abcdef", 2, 4};
  const int32_t start = writer.GetUsed();
  EXPECT_TRUE(writer.WriteCodeBlock(calendar, 2));
  // No block is registered for kind 3. The call must answer false and add nothing, which the
  // comparison below confirms since it covers the output of both calls.
  EXPECT_FALSE(writer.WriteCodeBlock(calendar, 3));
  EXPECT_EQ(std::string(writer.View().substr(static_cast<size_t>(start))),
            "<DEBUT><![CDATA[ab]]></DEBUT><CORPS><![CDATA[cd]]></CORPS><FIN><![CDATA[ef]]></FIN>");
}

// Buttons fill the grid column by column but are numbered row by row, and empty cells take no
// number. With 4 buttons in 3 columns there are 2 rows: the first shows buttons 0 and 2, the
// second 1 and 3, so button 1 gets number 2, not 3.
TEST(AjaxLayout, RadioDisplayedIndex) {
  const struct {
    int32_t n, c;
    std::vector<int32_t> shown;
  } cases[] = {
      {6, 2, {0, 2, 4, 1, 3, 5}},                     // full grid: 3 rows of 2
      {5, 2, {0, 2, 4, 1, 3}},                        // column by column, numbered by row
      {4, 3, {0, 2, 1, 3}},                           // 2 rows, the third column empty
      {3, 1, {0, 1, 2}},          {3, 0, {0, 0, 0}},  // no columns: 0
      {3, -2, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " buttons in " << c.c << " columns");
    for (int32_t i = 0; i < c.n; ++i) {
      EXPECT_EQ(CAjaxAnswerWriter::RadioDisplayedIndex(i, c.n, c.c), c.shown[static_cast<size_t>(i)]) << i;
    }
  }
}

// The page's own answer: written into an output buffer or sent through the web-server
// service; the request is released on every path.
TEST_F(AjaxFixture, PageWritesItsAnswerAndReleasesTheRequest) {
  auto* edit = AddAjaxControl(m_page, 2, "EDT");
  edit->properties[21] = TextValue("v");
  // Taken before tracking starts, so that a reference still held by the modification list after
  // the answer would show as a higher count.
  const int32_t refs = edit->GetRefCount();

  m_page->BeginRequestTracking();
  MarkPropertyModified(edit, 1);  // recorded as the displayed text (21)
  CRefBuffer output;
  EXPECT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, &output), 1);
  EXPECT_NE(std::string(output.GetText(), static_cast<size_t>(output.GetLength()))
                .find("<CHAMP ALIAS=\"EDT\" TYPE=\"2\"><PROP NUM=\"21\">v</PROP></CHAMP>"),
            std::string::npos);
  EXPECT_EQ(m_page->GetTrackingState(), CPage::kTrackIdle);
  EXPECT_EQ(edit->GetRefCount(), refs);
  // The first answer ended the tracking, so a second call has no request to answer and returns 0.
  EXPECT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, &output), 0);  // idle: nothing

  // Without an output the answer goes to the current request.
  m_page->BeginRequestTracking();
  MarkPropertyModified(edit, 1);
  EXPECT_EQ(m_page->WriteRequestAnswer(1, nullptr, nullptr, nullptr), 1);
  const auto answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test that leaves the character set open.
  EXPECT_EQ(answers[0].sContentType.rfind("text/xml; charset=", 0), 0u);
  EXPECT_NE(answers[0].sBody.find("<PROP NUM=\"21\">v</PROP>"), std::string::npos);

  // A failed write: the error passes on, and the list and the pending answer are gone.
  edit->failing = 21;
  auto* table = AddAjaxControl(m_page, 9, "TABLE");
  const int32_t tableRefs = table->GetRefCount();
  const int32_t words[10] = {0, 0, 10, 50, 0, 50, 0, 0, -1, -1};
  m_page->BeginRequestTracking();
  MarkPropertyModified(edit, 1);
  // A pending list answer is added so that the failure has two things to clean up; the reference
  // counts of both controls are compared at the end.
  m_page->SetPendingListAnswer(table, words, nullptr);
  EXPECT_THROW(static_cast<void>(m_page->WriteRequestAnswer(1, nullptr, nullptr, &output)), CXError);
  EXPECT_EQ(m_page->GetTrackingState(), CPage::kTrackIdle);
  EXPECT_TRUE(m_page->AccessList().IsEmpty());
  EXPECT_EQ(m_page->GetPendingListAnswer(), nullptr);
  EXPECT_EQ(edit->GetRefCount(), refs);
  EXPECT_EQ(table->GetRefCount(), tableRefs);
}

// The host's allocator refuses blocks of the answer's size (an answer code, not memory
// running out): an answer that cannot be handed over is not answered as written.
std::atomic<uint32_t> gRefusedSize{0};
// Blocks below the threshold still succeed, so that smaller allocations on the way to the answer
// go through. The initial threshold of 0 would refuse every block, so it must be set before the
// probe is installed.
int RefuseLargeBlocks(uint32_t bytes) { return bytes >= gRefusedSize.load() ? kRefusedBlock : 0; }

TEST_F(AjaxFixture, AnAnswerTheHostCannotTakeIsNotAnsweredAsWritten) {
  auto* edit = AddAjaxControl(m_page, 2, "EDT");
  edit->properties[21] = TextValue("v");
  IPageSite* site = m_page;
  // Each write needs its own tracking and modification, because an answer leaves the page idle.
  auto write = [&](CRefBuffer& output) {
    m_page->BeginRequestTracking();
    MarkPropertyModified(edit, 1);
    return m_page->WriteRequestAnswer(1, nullptr, nullptr, &output);
  };
  CRefBuffer whole;
  // Both kinds of answer are first written without the probe, to learn how long they are.
  ASSERT_EQ(write(whole), 1);
  CRefBuffer procedure;
  m_page->BeginProcedureTracking(false);
  ASSERT_TRUE(site->WriteRequestAnswer(nullptr, 0, procedure));

  // The smaller of the two lengths is used, so that a block large enough for either answer reaches
  // the threshold.
  gRefusedSize = uint32_t(std::min(whole.GetLength(), procedure.GetLength()));
  testing::StandInHost().SetAllocationProbe(&RefuseLargeBlocks);
  CRefBuffer output;
  // The return value must be 0 and the buffer empty: a caller who was told 1 would send an answer
  // that does not exist.
  EXPECT_EQ(write(output), 0);
  EXPECT_TRUE(output.IsEmpty());
  m_page->BeginProcedureTracking(false);
  EXPECT_FALSE(site->WriteRequestAnswer(nullptr, 0, output));
  testing::StandInHost().SetAllocationProbe(nullptr);
  EXPECT_EQ(m_page->GetTrackingState(), CPage::kTrackIdle);
}

TEST_F(AjaxFixture, PageSiteFormWrapsTheProcedureBody) {
  auto* edit = AddAjaxControl(m_page, 2, "EDT");
  edit->properties[21] = TextValue("v");
  m_page->BeginProcedureTracking(false);  // synchronised variables only
  // The change is made under procedure tracking, and the expected answer has no CHAMP for it: the
  // result is the whole content.
  MarkPropertyModified(edit, 1);
  CRefBuffer answer;
  // JSON text that contains the CDATA end inside a string. It must be split as any result is, and
  // joins up again when the XML is parsed.
  const std::string body = "{\"a\":\"]]>\"}";
  IPageSite* site = m_page;
  ASSERT_TRUE(site->WriteRequestAnswer(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int32_t>(body.size()),
                                       answer));
  EXPECT_EQ(
      std::string(answer.GetText(), static_cast<size_t>(answer.GetLength())),
      std::string(kUtf8Declaration) + "<ZAJAX><RESULTAT><![CDATA[{\"a\":\"]]]]><![CDATA[>\"}]]></RESULTAT></ZAJAX>");
  EXPECT_EQ(m_page->GetTrackingState(), CPage::kTrackIdle);
  // The page went idle with the answer above, so a second request through the site is refused.
  EXPECT_FALSE(site->WriteRequestAnswer(nullptr, 0, answer));
}

// ---- hostile texts in script parts ---------------------------------------------------------

// An image kind without an image address part: its address reaches the browser as a
// script assignment.
class CAddressControl final : public CAjaxControl, public IAjaxImageKind {
 public:
  using CAjaxControl::CAjaxControl;
  std::u16string GetImageAddress() override { return address; }
  std::u16string address;
};

// The text of the answer's one "JS" element, read by an XML parser as the browser's
// client reads it.
std::u16string ParsedScript(const std::string& answer) {
  // The checks here do not abort, because a fatal assertion cannot be used in a function that
  // returns a value. In pugixml a missing child gives an empty node, so the chain of lookups can
  // run to its end before the result is tested.
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(answer.data(), answer.size());
  EXPECT_TRUE(parsed) << parsed.description() << ": " << answer;
  const pugi::xml_node js = document.child("ZAJAX").child("CHAMP").child("JS");
  EXPECT_TRUE(js) << answer;
  return platform::Utf8ToUtf16(js.text().get());
}

TEST_F(AjaxFixture, ImageAddressesStayInsideTheirScriptString) {
  auto* image = AddAjaxControl<CAddressControl>(m_page, 30, "IMG");
  image->properties[34] = TextValue("");
  CTestRenderer renderer(kParts);
  // An ordinary address is written as it always was.
  image->address = u"img/a.png";
  EXPECT_EQ(Body(Answer({{image, 34}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"IMG\" TYPE=\"30\"><JS>.src=&quot;img/a.png&quot;</JS></CHAMP></ZAJAX>");
  // Each text aims at a different layer: quotes and backslashes at the string literal, line breaks
  // and U+2028 and U+2029 at its end of line, tags and comment openers at the HTML parser,
  // entities and the CDATA end at the XML, and control characters at what XML 1.0 can carry at
  // all.
  const std::u16string hostile[] = {
      u"pic.png\";window.x=1;//",
      u"pic.png';window.x=1;//",
      u"a\\\";window.x=1;//",
      u"line\nfeed\rreturn\tx",
      u"para\u2028graph\u2029end",
      u"</script><script>window.x=1</script>",
      u"<!--&amp;]]>",
      u"nul\x01\x1f",
      u"\\",
  };
  for (const std::u16string& address : hostile) {
    SCOPED_TRACE(platform::Utf16ToUtf8(address));
    image->address = address;
    // Code page 1252 has no codes for U+2028 and U+2029, so the address survives there only if the
    // script escapes them.
    for (const bool utf8 : {true, false}) {
      const std::u16string script = ParsedScript(Answer({{image, 34}}, renderer, nullptr, nullptr, utf8));
      ASSERT_EQ(script.substr(0, 5), u".src=");
      // Reading starts behind the five characters of ".src=", at the opening quote, and moves pos
      // past the closing one. If the address had ended the literal early, pos would stop short and
      // the remainder would be run as code.
      size_t pos = 5;
      std::u16string value;
      ASSERT_TRUE(ReadJsStringLiteral(script, pos, value)) << platform::Utf16ToUtf8(script);
      EXPECT_EQ(pos, script.size()) << "the browser would run: " << platform::Utf16ToUtf8(script.substr(pos));
      // The decoded literal must equal the address exactly, so dropping or replacing awkward
      // characters would fail as well.
      EXPECT_EQ(value, address);
      EXPECT_EQ(script.find(u"</"), std::u16string::npos);
    }
  }
}

}  // namespace
}  // namespace qz::test
