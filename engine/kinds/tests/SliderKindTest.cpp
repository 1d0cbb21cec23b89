// Sliders and range sliders on the production road: made by their catalogue rows on a
// page attached to the stand-in host, their values kept between the bounds, their saved
// blocks read back at every version, posted texts through their facades' handlers, and
// their client state through the host's queries and the AJAX answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/slider/SliderControl.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/SliderKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace slider_kind_test {

// The parts flag given to the test renderer when a whole element is answered by property -1.
constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

// The number starts at -999999, which no test here sets or expects, so a read that leaves it
// untouched fails the comparison instead of passing for a 0.
int32_t Prop(CElement* element, int32_t property) {
  CValue value;
  element->GetPropertyByNumber(property, value);
  int32_t n = -999999;
  (void)value.GetInt(n);
  return n;
}

// Puts one query to the client state directly, without a browser request. A refused query is
// reported by the expectation but does not stop the test, which then compares whatever text the
// answer holds.
std::string Answered(CSliderClientState& state, int32_t kind) {
  CKindQuery query(kind);
  CHostValueAnswer answer;
  EXPECT_EQ(AnswerValueQuery(state, query, answer), 1);
  return TextOf(answer.oValue);
}

// Several controls of one test may carry the same alias on m_page, so the tests work through the
// pointers these helpers return and not by looking a name up.
class SliderKindTest : public AjaxFixture {
 protected:
  CSliderKind* Slider(const char* alias = "POT_Volume") { return AddKind<CSliderKind>(m_page, kTypeSlider, alias); }
  CRangeSliderKind* Range(const char* alias = "POTI_Prix") {
    return AddKind<CRangeSliderKind>(m_page, kTypeRangeSlider, alias);
  }
  // Posts a text through the handler the control's facade gives, as two steps: parse, then release
  // the handler. The result is the text the control did not take, or null when it took all of it,
  // and callers compare it after the release.
  static const char* Post(CElement* element, const char* text, CXError& error) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    // A text and not null, because null is the result of a post that was taken whole and a missing
    // handler would then look like a success.
    if (!handler) return "<no handler>";
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    return left;
  }
};

TEST_F(SliderKindTest, ValuesStayBetweenTheBounds) {
  struct CCase {
    const char* what;
    int32_t minimum, maximum, value;  // set in that order
    int32_t wantMinimum, wantMaximum, wantValue;
  };
  const CCase cases[] = {
      {"within", 0, 100, 25, 0, 100, 25},
      {"above", 0, 100, 150, 0, 100, 100},
      {"below", 0, 100, -3, 0, 100, 0},
  };
  for (const CCase& c : cases) {
    CSliderKind* slider = Slider();
    // Properties 64, 65 and 1 are the minimum, the maximum and the value. The bounds go first
    // because the value is clamped when it is set: 150 against 0 to 100 is stored as 100, and -3
    // as 0.
    slider->SetPropertyByNumber(64, Int(c.minimum), 0);
    slider->SetPropertyByNumber(65, Int(c.maximum), 0);
    slider->SetPropertyByNumber(1, Int(c.value), 0);
    EXPECT_EQ(Prop(slider, 64), c.wantMinimum) << c.what;
    EXPECT_EQ(Prop(slider, 65), c.wantMaximum) << c.what;
    EXPECT_EQ(Prop(slider, 1), c.wantValue) << c.what;
  }
  // A minimum above the maximum raises the maximum (and the value); a maximum below
  // the minimum lowers the minimum (and the value).
  CSliderKind* slider = Slider();
  // From 0 to 100 with the value 50, a minimum of 120 pushes the maximum and the value to 120. The
  // maximum of -5 then pulls the minimum and the value down to -5, so all three are equal at the
  // end.
  slider->SetPropertyByNumber(1, Int(50), 0);
  slider->SetPropertyByNumber(64, Int(120), 0);
  EXPECT_EQ(Prop(slider, 65), 120);
  EXPECT_EQ(Prop(slider, 1), 120);
  slider->SetPropertyByNumber(65, Int(-5), 0);
  EXPECT_EQ(Prop(slider, 64), -5);
  EXPECT_EQ(Prop(slider, 1), -5);
  // An unreadable value counts as 0.
  CValue text;
  RequireRefOk(text.SetText(u"beaucoup"));
  // Both bounds and the value are -5 here. Opening the range to -10 to 10 makes 0 a legal value
  // and leaves the value at -5, so the 0 read below comes from the unreadable text and not from
  // clamping, and a text that was simply ignored would still read -5.
  slider->SetPropertyByNumber(65, Int(10), 0);
  slider->SetPropertyByNumber(64, Int(-10), 0);
  slider->SetPropertyByNumber(1, text, 0);
  EXPECT_EQ(Prop(slider, 1), 0);
}

TEST_F(SliderKindTest, TheCursorThatWasNotSetFollowsTheOneThatWas) {
  CRangeSliderKind* range = Range();
  range->SetPropertyByNumber(1, Int(20), 0);
  range->SetPropertyByNumber(90, Int(30), 0);
  // An upper value of 10 under a lower value of 20 is kept as given, and the lower one comes down
  // to 10 with it. The cursor set last wins.
  range->SetPropertyByNumber(90, Int(10), 0);
  EXPECT_EQ(Prop(range, 1), 10);
  EXPECT_EQ(Prop(range, 90), 10);
  range->SetPropertyByNumber(90, Int(30), 0);
  // The same rule the other way round: the lower value 40 passes the upper value 30 and takes it
  // up to 40.
  range->SetPropertyByNumber(1, Int(40), 0);
  EXPECT_EQ(Prop(range, 1), 40);
  EXPECT_EQ(Prop(range, 90), 40);
  // Property 89 is the lower value; the upper value is clamped to the bounds too.
  range->SetPropertyByNumber(89, Int(5), 0);
  range->SetPropertyByNumber(90, Int(500), 0);
  EXPECT_EQ(Prop(range, 1), 5);
  EXPECT_EQ(Prop(range, 90), 100);
}

TEST_F(SliderKindTest, APageOfSlidersSavesAndLoadsBackByteForByte) {
  // The function given here fills the page that gets saved. The page returned is another one, so
  // its controls are looked up again by name and the pointers taken inside the function are of no
  // use afterwards.
  CPage* loaded = LoadedBackPage(u"PAGE_Reglages", [](CPage* page) {
    auto* slider = AddKind<CSliderKind>(page, kTypeSlider, "POT_Volume");
    slider->SetPropertyByNumber(65, Int(200), 0);
    // Property 16 is written but property 1 is read after loading: the value set this way becomes
    // the current value of the loaded slider. As 120 is above the usual maximum of 100, it comes
    // back whole only if the saved maximum of 200 is loaded too.
    slider->SetPropertyByNumber(16, Int(120), 0);
    slider->SetPropertyByNumber(74, Int(1), 0);
    slider->m_eSelection = kSliderSelectFromMinimum;
    slider->m_nSliderOption4 = 7;
    auto* range = AddKind<CRangeSliderKind>(page, kTypeRangeSlider, "POTI_Prix");
    range->SetUpperBindingText(u":gnPrixMax");
    range->SetPropertyByNumber(16, Int(20), 0);
    range->SetPropertyByNumber(90, Int(70), 0);
  });
  auto* slider = dynamic_cast<CSliderKind*>(loaded->FindElementByName("POT_Volume", false));
  auto* range = dynamic_cast<CRangeSliderKind*>(loaded->FindElementByName("POTI_Prix", false));
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(Prop(slider, 65), 200);
  EXPECT_EQ(Prop(slider, 1), 120);
  EXPECT_TRUE(slider->IsVertical());
  EXPECT_EQ(slider->m_eSelection, kSliderSelectFromMinimum);
  EXPECT_EQ(slider->m_nSliderOption4, 7);
  EXPECT_EQ(Prop(range, 1), 20);
  EXPECT_EQ(Prop(range, 90), 70);
  EXPECT_EQ(std::u16string(range->GetUpperBindingText()), u":gnPrixMax");
  // The loaded page belongs to the test, and the two controls found on it must not be used after
  // this.
  loaded->Release();
}

// The slider level's block at a version, as a writer of that version left it.
std::vector<uint8_t> SliderBlock(int32_t version, int32_t extraWords) {
  CSerialStream s(0, 0);
  s.WriteDword(version);
  // The block's length lies right after the version's four bytes, at offset 4 of the result, which
  // is the byte the tests on bad lengths overwrite.
  const uint32_t at = s.BeginBlock();
  // In order the maximum 50, the minimum 10 and the value 0, then option words. The numbers differ
  // from each other so that a field read from the wrong place shows. The value lies below the
  // minimum on purpose, and loading has to bring it up to 10.
  s.WriteFields(int32_t(50), int32_t(10), int32_t(0), int32_t(11), int32_t(12), int32_t(13));
  s.WriteTaggedUtf8(u"", true);
  s.WriteDword(1);
  s.WriteTaggedUtf8(u"", true);
  s.WriteFields(int32_t(2), int32_t(300), int32_t(300), int32_t(14));
  // Writes 3, then 2, then 1, as many as asked for: one word gives only selection 3, two add
  // extension 2, three add option 7 as 1. These are the numbers the table of versions expects.
  for (int32_t i = 0; i < extraWords; ++i) s.WriteDword(3 - i);  // selection, extension, option 7
  s.EndBlock(at);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// Loads hand-made slider blocks by putting them at the end of a real saved slider, so that the
// levels before the slider's own are always what the current code writes.
class SliderBlockTest : public SliderKindTest {
 protected:
  // A slider's saved buffer whose slider block is replaced by the given bytes.
  std::vector<uint8_t> WithBlock(const std::vector<uint8_t>& block) {
    CSliderKind* slider = Slider("POT_Modele");
    CByteBuffer saved;
    slider->SaveToBuffer(saved);
    // Made only for its size. It matches the block at the end of the saved buffer because that
    // slider is new and its texts are empty; a model with a binding text would have a longer
    // block, and the cut would fall in the wrong place. A change in the saved fields has to be
    // followed in SliderBlock.
    const std::vector<uint8_t> current = SliderBlock(kSliderVersion, 3);
    std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
    EXPECT_GE(bytes.size(), current.size());
    // Drops the slider's own block from the end and keeps all that was saved before it.
    bytes.resize(bytes.size() - current.size());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
  }
  // The error of loading the bytes into a new slider, 0 when none.
  int32_t Load(CSliderKind* slider, const std::vector<uint8_t>& bytes) {
    CByteBuffer buffer;
    buffer.Assign(bytes.data(), int32_t(bytes.size()));
    try {
      slider->LoadFromBuffer(buffer, nullptr);
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  }
};

TEST_F(SliderBlockTest, EveryVersionLoadsAndOlderOnesTakeTheirDefaults) {
  struct CCase {
    int32_t version;
    int32_t words;
    int32_t defaultWord;
    int32_t selection, extension, option7;
  };
  // Versions 1 and 3 carry no extra word, so selection and extension stay 0. Version 4 adds the
  // selection, 5 the extension and 6 option 7. With a default option word of 5, the version 3
  // block gets option 7 as 1, although nothing in the block says so. Version 103 reads like 6 and
  // is the last one accepted, since 104 is refused in the next test.
  const CCase cases[] = {
      {1, 0, 0, 0, 0, 0}, {3, 0, 5, 0, 0, 1}, {4, 1, 0, 3, 0, 0}, {5, 2, 0, 3, 2, 0}, {6, 3, 0, 3, 2, 1},
      {103, 3, 0, 3, 2, 1},
  };
  for (const CCase& c : cases) {
    // Set before the load, because a block without option 7 depends on this word of the engine.
    GetPageEngine()->SetDefaultOptionWord(c.defaultWord);
    const std::vector<uint8_t> bytes = WithBlock(SliderBlock(c.version, c.words));
    CSliderKind* slider = Slider();
    ASSERT_EQ(Load(slider, bytes), 0) << c.version;
    EXPECT_EQ(Prop(slider, 65), 50) << c.version;
    EXPECT_EQ(Prop(slider, 64), 10) << c.version;
    EXPECT_EQ(Prop(slider, 1), 10) << c.version;  // the pending 0 kept within the bounds
    EXPECT_EQ(slider->m_nSliderOption1, 11);
    EXPECT_EQ(slider->m_nSliderOption4, 14);
    EXPECT_EQ(slider->m_eSelection, c.selection) << c.version;
    EXPECT_EQ(slider->m_bExtensionFond, c.extension) << c.version;
    EXPECT_EQ(slider->m_nSliderOption7, c.option7) << c.version;
  }
  // The word belongs to the page engine and not to a slider, so it is put back for whatever runs
  // next.
  GetPageEngine()->SetDefaultOptionWord(0);
}

TEST_F(SliderBlockTest, BadBlocksAreRefusedAndLeaveTheSliderAsItWas) {
  std::vector<uint8_t> cut = SliderBlock(kSliderVersion, 3);
  // Leaves one byte of the last word while the block's length still counts all four.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> shortLength = SliderBlock(kSliderVersion, 3);
  shortLength[4] = 20;  // a length that ends inside the fields
  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"version 0", SliderBlock(0, 3), errors::kErrVersionTooOld},
      {"version 104", SliderBlock(104, 3), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a length too short", shortLength, errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    CSliderKind* slider = Slider();
    // 77 is neither the usual maximum of 100 nor the 50 in the block, so a slider that took part
    // of a refused block, or was reset by it, would show.
    slider->SetPropertyByNumber(65, Int(77), 0);
    EXPECT_EQ(Load(slider, WithBlock(c.block)), c.error) << c.what;
    EXPECT_EQ(Prop(slider, 65), 77) << c.what;
  }
}

// The range slider's own block at the versions it reads: 18200 carries nothing (the
// upper value takes the value; -1 below), 18201 the upper binding, 18202 the upper value
// too.
// Blocks out of range or cut are refused and leave the upper binding and value as they
// were.
TEST_F(SliderKindTest, TheRangeBlockLoadsEveryVersionAndRefusesBadOnes) {
  CRangeSliderKind* model = Range("POTI_Modele");
  model->SetPropertyByNumber(64, Int(20), 0);  // the loaded value is the lower bound
  // No case expects 60, so reading it back would mean that the model's own block had survived the
  // replacement.
  model->SetPropertyByNumber(90, Int(60), 0);
  // A null binding or upper value is not written at all, as in the versions that lack the field.
  // An empty text is written, which is how the 18299 case differs from the 18200 one.
  auto block = [](int32_t version, const char16_t* binding, const int32_t* upper) {
    return LevelBlock(version, [&](CSerialStream& s) {
      if (binding) s.WriteTaggedUtf8(binding, true);
      if (upper) s.WriteDword(*upper);
    });
  };
  const int32_t seventy = 70;
  // 18299 is the last version accepted and 18200 the first; their neighbours 18300 and 18199 are
  // among the refused ones below.
  const struct {
    int32_t version;
    const char16_t* binding;
    const int32_t* upper;
    const char* expectedBinding;
    int32_t expectedUpper;
  } versions[] = {
      {18200, nullptr, nullptr, "", -1},
      {18201, u"FICHE.HAUT", nullptr, "FICHE.HAUT", -1},
      {18202, u"FICHE.HAUT", &seventy, "FICHE.HAUT", 70},
      {18299, u"", &seventy, "", 70},
  };
  for (const auto& c : versions) {
    CRangeSliderKind* range = Range("POTI_Charge");
    ASSERT_EQ(LoadErrorOf(range, WithLastBlock(model, kRangeSliderVersion, block(c.version, c.binding, c.upper))), 0)
        << c.version;
    // A binding that was never set may be null, and counts here as an empty text.
    const char16_t* binding = range->GetUpperBindingText();
    EXPECT_EQ(platform::Utf16ToUtf8(binding ? binding : u""), c.expectedBinding) << c.version;
    EXPECT_EQ(Prop(range, 1), 20) << c.version;
    EXPECT_EQ(Prop(range, 90), c.expectedUpper < 0 ? 20 : c.expectedUpper) << c.version;
  }
  std::vector<uint8_t> cut = block(18202, u"FICHE.HAUT", &seventy);
  // The cut falls inside the upper value, after a binding text that is complete. That text must
  // still not reach the control, which keeps its own.
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> shortText = block(18201, u"FICHE.HAUT", nullptr);
  shortText[4] = 10;  // a length that ends inside the text
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  } refused[] = {
      {"18199", block(18199, nullptr, nullptr), errors::kErrVersionTooOld},
      {"18300", block(18300, u"X", &seventy), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a length inside the text", shortText, errors::kErrStreamOverrun},
  };
  for (const auto& c : refused) {
    CRangeSliderKind* range = Range("POTI_Refus");
    // A text found in none of the refused blocks, so any part of them taken over would show.
    range->SetUpperBindingText(u"GARDE.HAUT");
    range->SetPropertyByNumber(90, Int(55), 0);
    EXPECT_EQ(LoadErrorOf(range, WithLastBlock(model, kRangeSliderVersion, c.bytes)), c.error) << c.what;
    EXPECT_EQ(platform::Utf16ToUtf8(range->GetUpperBindingText()), "GARDE.HAUT") << c.what;
  }
}

TEST_F(SliderKindTest, PostedTextsSetTheValuesThroughTheHandlers) {
  CRangeSliderKind* range = Range();
  CXError error;
  // The range slider takes two numbers, the first for property 1 and the second for property 90,
  // and nothing is left over.
  EXPECT_EQ(Post(range, "10,40", error), nullptr);
  EXPECT_EQ(Prop(range, 1), 10);
  EXPECT_EQ(Prop(range, 90), 40);
  // What follows the second number is handed back without its comma.
  const char* rest = Post(range, "15,35,suite", error);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "suite");
  EXPECT_EQ(Prop(range, 90), 35);
  CSliderKind* slider = Slider();
  EXPECT_EQ(Post(slider, "60", error), nullptr);
  EXPECT_EQ(Prop(slider, 1), 60);
  // A plain slider takes one number only, so the rest begins after the first comma.
  rest = Post(slider, "70,reste", error);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "reste");
  EXPECT_EQ(Prop(slider, 1), 70);
}

// A posted value that is not exactly a whole number between the bounds is refused with
// 310157, and neither value changes (the range slider's second one neither).
TEST_F(SliderKindTest, ALooseValueIsRefusedAndChangesNothing) {
  CSliderKind* slider = Slider();
  CRangeSliderKind* range = Range();
  // Good posts first, so that every refusal below is checked against values known to have come
  // through the same road.
  ASSERT_EQ(PostAsHost(slider, "60"), 0);
  ASSERT_EQ(PostAsHost(range, "10,40"), 0);
  std::vector<std::string> values(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  // 101 is one past the usual maximum of 100; the other two hold no number at all.
  values.insert(values.end(), {"101", "", "x"});
  for (const std::string& value : values) {
    // Each bad value is posted alone, as the second number and as the first. In "20,101" the 20 is
    // good, yet property 1 must stay 10: both numbers have to be checked before either is stored.
    for (const std::string& posted : {value, "20," + value, value + ",30"}) {
      SCOPED_TRACE(posted);
      // Only the lone value goes to the plain slider, which would take the 20 of "20,x" and leave
      // the rest.
      if (posted == value) {
        EXPECT_EQ(PostAsHost(slider, posted.c_str()), errors::kErrInvalidValue);
        EXPECT_EQ(Prop(slider, 1), 60);
      }
      EXPECT_EQ(PostAsHost(range, posted.c_str()), errors::kErrInvalidValue);
      EXPECT_EQ(Prop(range, 1), 10);
      EXPECT_EQ(Prop(range, 90), 40);
    }
  }
}

TEST_F(SliderKindTest, TheClientStateAnswersValueOffsetAndBand) {
  CSliderKind* slider = Slider();
  // With bounds 0 and 100, 25 lies at (25 - 0) / 100. The answer writes that fraction as it is,
  // 0.250000, followed by the percent sign.
  slider->SetPropertyByNumber(1, Int(25), 0);
  EXPECT_EQ(Answered(slider->GetClientState(), kQuerySliderValue), "25");
  EXPECT_EQ(Answered(slider->GetClientState(), kQuerySliderOffset), "0.250000%");
  // A vertical slider measures its offset from the other end: 1 - 0.25 = 0.75.
  slider->SetPropertyByNumber(74, Int(1), 0);
  EXPECT_EQ(Answered(slider->GetClientState(), kQuerySliderOffset), "0.750000%");
  // The band now runs from the cursor to the maximum, (100 - 25) / 100 = 0.75, and on a vertical
  // slider it starts at offset 0.
  slider->m_eSelection = kSliderSelectToMaximum;
  EXPECT_EQ(Answered(slider->GetClientState(), kQuerySliderOffset), "0.000000%");
  EXPECT_EQ(Answered(slider->GetClientState(), kQuerySliderBand), "0.750000%");

  CRangeSliderKind* range = Range();
  // The minimum goes first, or -50 would be clamped to 0. The span is then 200, which puts the
  // lower cursor at (-50 + 100) / 200 = 0.25.
  range->SetPropertyByNumber(64, Int(-100), 0);
  range->SetPropertyByNumber(1, Int(-50), 0);
  range->SetPropertyByNumber(90, Int(50), 0);
  range->m_eSelection = kSliderSelectBetween;
  EXPECT_EQ(Answered(range->GetClientState(), kQuerySliderValue), "-50,50");
  EXPECT_EQ(Answered(range->GetClientState(), kQuerySliderOffset), "0.250000%");
  // The band between the cursors: half of the slider, whatever the minimum.
  EXPECT_EQ(Answered(range->GetClientState(), kQuerySliderBand), "0.500000%");
  // Equal bounds: no fraction at all.
  range->SetPropertyByNumber(65, Int(-100), 0);
  // The span is 0 here, and the offset must come out as 0 instead of a division by it.
  EXPECT_EQ(Answered(range->GetClientState(), kQuerySliderOffset), "0.000000%");
}

TEST_F(SliderKindTest, TheAjaxAnswerCarriesTheClientStateMembers) {
  CRangeSliderKind* range = Range("POTI");
  range->SetPropertyByNumber(1, Int(10), 0);
  range->SetPropertyByNumber(90, Int(40), 0);
  range->m_eSelection = kSliderSelectBetween;
  CTestRenderer renderer(kParts);
  // The state is compared as text, so the order of its members counts as well as their values. The
  // first object holds the settings, with 3 for the band between the cursors, and the second the
  // values and the bounds, which were never set here. Its quotes appear as entities inside the
  // XML.
  const std::string answer = Body(Answer({{range, -1}}, renderer));
  EXPECT_NE(answer.find("<PROP NUM=\"-1\">[{&quot;m_eSelection&quot;:3,&quot;m_bVertical&quot;:false,"
                        "&quot;m_bExtensionFond&quot;:false},{&quot;m_dValeurSuperieure&quot;:40,"
                        "&quot;m_nBorneInferieure&quot;:0,&quot;m_nBorneSuperieure&quot;:100,&quot;m_dValeur&quot;:10}]"
                        "</PROP>"),
            std::string::npos)
      << answer;
}


// In a looper that keeps its row controls' values, a range slider keeps its upper value
// per row too when it shows the band between its cursors (mode 3), and only then.
TEST_F(SliderKindTest, ALooperKeepsTheUpperValuePerRowInTheBetweenMode) {
  for (int32_t mode : {kSliderSelectBetween, kSliderSelectFromMinimum}) {
    SCOPED_TRACE(mode);
    // Both loopers stay on the same page, so each gets an alias of its own.
    auto* looper = AddKind<CLooperKind>(m_page, kTypeLooper, mode == kSliderSelectBetween ? "BOUCLE3" : "BOUCLE1");
    ASSERT_NE(looper, nullptr);
    // Added to the options already there, which a plain assignment would clear.
    looper->SetTableOptions(looper->GetTableOptions() | kTableLinkRowControls);
    auto* range = AddKind<CRangeSliderKind>(looper, kTypeRangeSlider, "POTI_Ligne");
    ASSERT_NE(range, nullptr);
    range->m_eSelection = mode;
    // The options and the selection mode are set before the preparation, and the columns are
    // looked up after it.
    looper->PrepareOutput(0);
    int32_t index = -1;
    EXPECT_NE(looper->FindAttributeColumn(range, kPropValue, index), nullptr);
    // The comparison works both ways: a missing column in the between mode fails, and so does an
    // extra one in the other mode.
    EXPECT_EQ(looper->FindAttributeColumn(range, kPropUpperValue, index) != nullptr, mode == kSliderSelectBetween);
  }
}

// Range sliders bound to items of the stand-in database: the value and the upper value
// each through their own binding, both ways.
class SliderBindingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The order of the columns matters: BAS is number 0 and HAUT number 1 in the buffers given
    // below and in Stored.
    ASSERT_TRUE(m_data.CreateFile(u"PRIX", {{"BAS", standin::data::Field::kInteger, false},
                                            {"HAUT", standin::data::Field::kInteger, false}}));
    ASSERT_TRUE(m_data.SetBuffer(u"PRIX", {standin::data::Field::Integer(15), standin::data::Field::Integer(70)}));
    ASSERT_NE(m_data.Add(u"PRIX"), 0);
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    m_page = new CPage(nullptr, 0);
    m_page->AfterCreate();
    // Makes the added record the current one, so that the bindings have 15 and 70 to read.
    ASSERT_TRUE(m_data.ReadFirst(u"PRIX", nullptr));
  }
  void TearDown() override {
    m_page->Release();
    // The data context is a member of the test, destroyed after this method, so the manager must
    // let go of it here.
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    EngineFixture::TearDown();
  }
  // Looks at the file's current buffer, where a bound write puts its values; nothing here reads
  // the record again.
  int64_t Stored(size_t column) const { return m_data.Buffer(u"PRIX")[column].integer; }

  standin::CStandinDataContext m_data;
  CPage* m_page = nullptr;
};

TEST_F(SliderBindingTest, TheUpperValueIsReadAndWrittenThroughItsOwnBinding) {
  auto* range = AddKind<CRangeSliderKind>(m_page, kTypeRangeSlider, "POTI_Prix");
  ASSERT_NE(range, nullptr);
  // Property 20 holds the binding of the value; the upper value's binding has its own setter.
  range->SetPropertyByNumber(20, TextValue("PRIX.BAS"), 0);
  range->SetUpperBindingText(u"PRIX.HAUT");
  CXError error;
  ASSERT_EQ(range->ReadBoundValue(&error), 1);
  EXPECT_EQ(range->GetValue(), 15);
  EXPECT_EQ(range->GetUpperValue(), 70);

  // Two different numbers, so that values written to each other's columns would show.
  range->SetPropertyByNumber(90, Int(80), 0);
  range->SetPropertyByNumber(1, Int(25), 0);
  ASSERT_EQ(range->WriteBoundValue(&error), 1);
  EXPECT_EQ(Stored(0), 25);
  EXPECT_EQ(Stored(1), 80);

  // Without an upper binding the upper value stays the control's.
  range->SetUpperBindingText(nullptr);
  // The 9 in HAUT must not be read any more: only the value follows the buffer, to 5, while the
  // upper value keeps the 80 set above.
  ASSERT_TRUE(m_data.SetBuffer(u"PRIX", {standin::data::Field::Integer(5), standin::data::Field::Integer(9)}));
  ASSERT_EQ(range->ReadBoundValue(&error), 1);
  EXPECT_EQ(range->GetValue(), 5);
  EXPECT_EQ(range->GetUpperValue(), 80);
}

}  // namespace slider_kind_test
}  // namespace qz::test
