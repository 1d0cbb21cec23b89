// Progress bars and ratings on the production road: made by their catalogue rows on a
// page attached to the stand-in host, their values kept and rounded by their rules,
// their saved blocks read back at every version and refused when bad, posted texts
// through their facades' handlers, and their client state through the host's queries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/progress/ProgressBarFacade.h"
#include "controls/rich/rating/RatingFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/ProgressBarKind.h"
#include "engine/kinds/RatingKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace gauge_kind_test {

// Checks progress bars and ratings by setting numbered properties and reading them back as text,
// so that clamping, rounding and masks show in the strings compared. Saved blocks are built by
// hand through Block, put in place of the control's last block and loaded, with the error number
// as the result. Posted texts go through the handler of the control's facade, and client state is
// read as the JSON text that the value queries answer. In the refusal tests a recognisable value
// is set first, so that a half-applied change would be seen.
CValue Real(double x) {
  CValue value;
  (void)value.SetDouble(x);
  return value;
}
CValue Int(int32_t n) {
  CValue value;
  value.SetInt(n);
  return value;
}

// A block of a version whose fields `write` writes.
std::vector<uint8_t> Block(int32_t version, const std::function<void(CSerialStream&)>& write) {
  CSerialStream s(0, 0);
  s.WriteDword(version);
  // The position returned here is what EndBlock needs to close the block, so the fields must be
  // written between the two calls.
  const uint32_t at = s.BeginBlock();
  write(s);
  s.EndBlock(at);
  // Copies the bytes out, because the stream that holds them ends with this function.
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// Moves the bits of the double into an integer unchanged, so the stream holds the exact eight
// bytes and not a converted number.
void WriteDouble(CSerialStream& s, double x) {
  int64_t bits = 0;
  std::memcpy(&bits, &x, 8);
  s.WriteQword(bits);
}

// Answers the JSON text of one group of client members. A refused query is reported here and does
// not stop the test, so the caller's comparison still runs on whatever the answer holds.
std::string Members(CClientState& state, int32_t kind) {
  CKindQuery query(kind);
  CHostValueAnswer answer;
  EXPECT_EQ(AnswerValueQuery(state, query, answer), 1);
  return TextOf(answer.oValue);
}

// Hands the text to the facade's handler and answers what the parser left unread: "25,suite"
// leaves "suite", and a text used up whole leaves null. The handler comes with a reference that is
// released here. The error is dropped, which is why the tests of refused values go through
// PostAsHost instead.
const char* Post(CElement* element, const char* text) {
  CIfacePtr<CElementFacade> facade(element->GetFacade());
  auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
  // A text that no test expects, so a missing handler shows up as a failed comparison instead of a
  // null call.
  if (!handler) return "<no handler>";
  CXError error;
  const char* left = handler->ParsePostedValue(text, &error);
  handler->Release();
  return left;
}

class ProgressBarKindTest : public AjaxFixture {
 protected:
  CProgressBarKind* Bar(const char* alias = "PROGBAR_Avance") {
    return AddKind<CProgressBarKind>(m_page, kTypeProgressBar, alias);
  }
};

TEST_F(ProgressBarKindTest, TheValueIsClampedAndItsPositionShownThroughTheMask) {
  CProgressBarKind* bar = Bar();
  bar->SetPropertyByNumber(1, Real(150), 0);
  // 150 is above the default upper bound of 100 and is stored as 100; further down, -4 is below
  // the lower bound and is stored as 0.
  EXPECT_EQ(ValueText(bar, 1), "100");
  EXPECT_EQ(ValueText(bar, 21), "");  // the construction flags show no text
  bar->SetDisplayFlag(kProgressShowText, true);
  EXPECT_EQ(ValueText(bar, 21), "100%");
  bar->SetPropertyByNumber(1, Real(-4), 0);
  EXPECT_EQ(ValueText(bar, 1), "0");
  EXPECT_EQ(ValueText(bar, 21), "");  // empty while the value is 0
  bar->SetDisplayFlag(kProgressEmptyIfZero, false);
  EXPECT_EQ(ValueText(bar, 21), "0%");
  // Equal bounds: the position is 0; bounds are stored without clamping again.
  bar->SetPropertyByNumber(64, Real(50), 0);
  bar->SetPropertyByNumber(65, Real(50), 0);
  bar->SetPropertyByNumber(1, Real(70), 0);
  EXPECT_EQ(ValueText(bar, 1), "50");
  // The range is 50 - 50 = 0, so there is no ratio to compute and the position counts as 0
  // although the value is 50. The text still appears because the empty-if-zero flag was switched
  // off above.
  EXPECT_EQ(ValueText(bar, 21), "0%");
  // An unreadable value keeps the current one.
  CValue text;
  RequireRefOk(text.SetText(u"moitié"));
  bar->SetPropertyByNumber(1, text, 0);
  EXPECT_EQ(ValueText(bar, 1), "50");
}

TEST_F(ProgressBarKindTest, TheBarColourReadsBackAsTheHostExpectsIt) {
  struct CCase {
    int32_t set;
    int32_t read;
  };
  // A set top bit makes the number negative, and negative colours read back as -1. Above 24 bits
  // the colour is capped, not masked: 0x1234567 reads as 0xFFFFFF, where a mask would have left
  // 0x234567.
  const CCase cases[] = {{0x00FF00, 0x00FF00}, {int32_t(0xFF000000u), -1}, {int32_t(0xFF000001u), -1},
                         {-1, -1},             {0x1234567, 0xFFFFFF}};
  CProgressBarKind* bar = Bar();
  EXPECT_EQ(ValueText(bar, 123), "-1");  // unset
  for (const CCase& c : cases) {
    bar->SetPropertyByNumber(123, Int(c.set), 0);
    EXPECT_EQ(ValueText(bar, 123), std::to_string(c.read)) << c.set;
  }
}

TEST_F(ProgressBarKindTest, ThePageSavesAndLoadsBackAndOldMasksAreNarrowTexts) {
  CPage* loaded = LoadedBackPage(u"PAGE_Avance", [](CPage* page) {
    auto* bar = AddKind<CProgressBarKind>(page, kTypeProgressBar, "PROGBAR_Avance");
    bar->SetPropertyByNumber(65, Real(250.5), 0);
    bar->SetPropertyByNumber(16, Real(125.25), 0);
    bar->SetMaskText(u"99,99 %");
    bar->SetDisplayFlag(kProgressShowText, true);
  });
  auto* bar = dynamic_cast<CProgressBarKind*>(loaded->FindElementByName("PROGBAR_Avance", false));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ValueText(bar, 65), "250.5");
  EXPECT_EQ(bar->GetMaskText(), u"99,99 %");
  // Only the show-text flag was set before saving; the empty-if-zero flag comes from construction,
  // and both must survive the trip.
  EXPECT_EQ(bar->GetDisplayFlags(), kProgressShowText | kProgressEmptyIfZero);
  loaded->Release();

  CProgressBarKind* old = Bar("PROGBAR_Ancien");
  // At version 16300 the mask is a byte count followed by raw narrow bytes, unlike the tagged
  // UTF-8 text of the later form. The fields are written in the order in which the loader takes
  // them: the two bounds, a word, the mask, a last word.
  const std::vector<uint8_t> block = Block(16300, [](CSerialStream& s) {
    WriteDouble(s, 10);
    WriteDouble(s, 20);
    s.WriteDword(1);
    s.WriteDword(4);
    // The escape ends at the letter t, which is no hexadecimal digit, so this is exactly the four
    // bytes that the count above announces.
    s.Write("\xE9t\xE9%", 4);  // code page 1252
    s.WriteDword(1);
  });
  ASSERT_EQ(LoadErrorOf(old, WithLastBlock(old, kProgressBarVersion, block)), 0);
  EXPECT_EQ(old->GetMaskText(), u"\u00E9t\u00E9%");
  EXPECT_EQ(ValueText(old, 64), "10");
  EXPECT_EQ(ValueText(old, 74), "1");
}

TEST_F(ProgressBarKindTest, BadBlocksAreRefused) {
  // Builds a block whose layout depends on the version. At 16300 it writes the mask's byte count
  // and no mask bytes at all, so a count of 1000 or -2 has nothing behind it but the last word.
  // The other versions carry a tagged text and ignore maskBytes.
  auto current = [](int32_t version, int32_t maskBytes) {
    return Block(version, [&](CSerialStream& s) {
      WriteDouble(s, 0);
      WriteDouble(s, 1);
      s.WriteDword(0);
      if (version == 16300) {
        s.WriteDword(maskBytes);
      } else {
        s.WriteTaggedUtf8(u"9%", true);
      }
      s.WriteDword(0);
    });
  };
  std::vector<uint8_t> cut = current(16301, 0);
  // Five bytes are the last word and one byte of the mask's field, so the data stops short of the
  // length the block was closed with.
  cut.resize(cut.size() - 5);
  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"version 16299", current(16299, 0), errors::kErrVersionTooOld},
      {"version 16400", current(16400, 0), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a mask longer than the block", current(16300, 1000), errors::kErrStreamOverrun},
      {"a negative mask length", current(16300, -2), errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    CProgressBarKind* bar = Bar("PROGBAR_Refus");
    // Differs from the mask in the blocks, so a loader that stored fields before it had read the
    // whole block would be caught below.
    bar->SetMaskText(u"999");
    EXPECT_EQ(LoadErrorOf(bar, WithLastBlock(bar, kProgressBarVersion, c.block)), c.error) << c.what;
    EXPECT_EQ(bar->GetMaskText(), u"999") << c.what;
  }
}

TEST_F(ProgressBarKindTest, PostedValueAndClientState) {
  CProgressBarKind* bar = Bar();
  EXPECT_STREQ(Post(bar, "25,suite"), "suite");
  EXPECT_EQ(ValueText(bar, 1), "25");
  // Storing a posted value must leave this counter at 0.
  EXPECT_EQ(bar->GetClientState().m_nSuspend, 0);
  bar->SetDisplayFlag(kProgressShowText, true);
  EXPECT_EQ(Members(bar->GetClientState(), kQueryStaticMembers),
            "{\"m_sMasque\":\"9 999%\",\"m_bAffichePourcentage\":true,\"m_bVideSiNull\":true}");
  EXPECT_EQ(Members(bar->GetClientState(), kQueryStateMembers),
            "{\"m_dValeur\":25,\"m_dBorneMin\":0,\"m_dBorneMax\":100,\"m_sValeurAffichee\":\"25%\"}");
  // The position follows from the bar's width less the number passed with the query: (210 - 10) *
  // 25 / 100 = 50. Without that subtraction the answer would be 52.5.
  bar->SetSize(210, 20);
  CClientStateKindQuery position(kQueryProgressPosition, u"10");
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(bar->GetClientState(), position, answer), 1);
  EXPECT_EQ(TextOf(answer.oValue), "50.000000");
}

// A posted value that is not a number between the bounds, written as a script writes
// numbers, is refused with 310157 and the bar keeps its value.
TEST_F(ProgressBarKindTest, ALooseValueIsRefusedAndChangesNothing) {
  CProgressBarKind* bar = Bar();
  // A fractional value well inside the bounds is accepted; it is the value that each refusal below
  // must leave in place.
  ASSERT_EQ(PostAsHost(bar, "25.5"), 0);
  // Exponent, sign, leading blank, empty text, letters and hexadecimal are refused for their form.
  // "101" is well formed but lies just above the upper bound of 100, and "2147483648" is one past
  // the largest 32-bit integer.
  std::vector<const char*> values = {"1e308", "-1", "2147483648", " 1", "+1", "101", "", "x", "0x10"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(PostAsHost(bar, value), errors::kErrInvalidValue);
    EXPECT_EQ(ValueText(bar, 1), "25.5");
  }
}

// On an open page the bar's progress is sent at once through the request; a refusal
// warns 310715. A posted value, or a page that is not open, sends nothing.
TEST_F(ProgressBarKindTest, TheProgressIsSentAtOnceOnAnOpenPage) {
  CProgressBarKind* bar = Bar();
  // Counts the log lines that begin with this prefix. Both counters run over the whole test, so
  // each expectation below includes the calls made before it.
  auto notes = [&] {
    size_t n = 0;
    for (const std::string& line : m_web.Log(m_request)) n += line.rfind("NoteControl 0", 0) == 0 ? 1 : 0;
    return n;
  };
  auto warnings = [&] {
    size_t n = 0;
    for (const auto& call : Calls("Exec.ReportWarning")) n += call.anArgs[0] == errors::kWarnProgressNotSent ? 1 : 0;
    return n;
  };
  bar->SetPropertyByNumber(1, Real(40), 0);
  EXPECT_EQ(notes(), 1u);
  EXPECT_EQ(warnings(), 0u);
  // Null means that the whole text was read. The value was taken, yet the count stays at 1 because
  // it was posted.
  EXPECT_STREQ(Post(bar, "45"), nullptr);
  EXPECT_EQ(notes(), 1u);

  // From here the host answers 0, its refusal. The attempt is still logged, so the next change
  // raises both the note count and the warning count by one.
  m_web.SetAnswer(m_request, "NoteControl", 0);
  bar->SetPropertyByNumber(1, Real(50), 0);
  EXPECT_EQ(notes(), 2u);
  EXPECT_EQ(warnings(), 1u);

  // This page is created but not opened, and the reference holder releases it at the end of the
  // test. The bar on it accepts its value while the note count stays at 2.
  CElementRef closed(new CPage(nullptr, 0));
  auto* page = static_cast<CPage*>(closed.Get());
  page->AfterCreate();
  CProgressBarKind* quiet = AddKind<CProgressBarKind>(page, kTypeProgressBar, "PROGBAR_Ferme");
  quiet->SetPropertyByNumber(1, Real(10), 0);
  EXPECT_EQ(notes(), 2u);
}

class RatingKindTest : public AjaxFixture {
 protected:
  CRatingKind* Rating(const char* alias = "RAT_Note") { return AddKind<CRatingKind>(m_page, kTypeRating, alias); }
};

TEST_F(RatingKindTest, TheValueIsReadRoundedByItsGranularity) {
  struct CCase {
    int32_t granularity;
    double set;
    const char* read;
  };
  // Rounding goes down to the step. With half stars 3.7 becomes 3.5 and 0.4 becomes 0, where
  // rounding to the nearest half would give 0.5; with whole stars 3.7 becomes 3. Exact values are
  // still held between 0 and the five stars, so 9 reads as 5 and -2 as 0.
  const CCase cases[] = {
      {kRatingHalfStars, 3.7, "3.5"}, {kRatingWholeStars, 3.7, "3"}, {kRatingExact, 3.7, "3.7"},
      {kRatingExact, 9, "5"},         {kRatingExact, -2, "0"},       {kRatingHalfStars, 0.4, "0"},
  };
  for (const CCase& c : cases) {
    CRatingKind* rating = Rating();
    rating->SetGranularity(c.granularity);
    rating->SetPropertyByNumber(1, Real(c.set), 0);
    EXPECT_EQ(ValueText(rating, 1), c.read) << c.granularity << " " << c.set;
    EXPECT_EQ(ValueText(rating, 21), c.read);
  }
}

TEST_F(RatingKindTest, CountsAreHeldToTheirRangesAndRefusedOutsideThem) {
  CRatingKind* rating = Rating();
  // A count of 1 is below the smallest allowed and is raised to 2 without an error.
  rating->SetPropertyByNumber(65, Int(1), 0);
  EXPECT_EQ(ValueText(rating, 65), "2");
  // Above the count of the last output: refused outside the designer's mode.
  try {
    rating->SetPropertyByNumber(65, Int(500), 0);
    ADD_FAILURE() << "no error";
  } catch (const CXError& error) {
    EXPECT_EQ(error.GetId(), errors::kErrInvalidOperation);
  }
  rating->PrepareOutput(0);
  rating->SetPropertyByNumber(65, Int(2), 0);
  rating->PrepareOutput(0);
  EXPECT_EQ(ValueText(rating, 65), "2");
  // The flag belongs to the shared services and not to this rating, so it is put back straight
  // after the one call that needs it. With it set, 500 is cut to 100 instead of being refused.
  ControlServices().framework.hostFlag4.store(true);  // the designer's mode
  rating->SetPropertyByNumber(65, Int(500), 0);
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_EQ(ValueText(rating, 65), "100");
  // Values outside 1 to 5 are brought to the nearer end: 0 reads as 1, 9 as 5, and 3 stays.
  for (auto [set, read] : {std::pair{0, "1"}, std::pair{9, "5"}, std::pair{3, "3"}}) {
    rating->SetPropertyByNumber(82, Int(set), 0);
    EXPECT_EQ(ValueText(rating, 82), read);
  }
  EXPECT_EQ(rating->GetStarImageStateCount(), 4);  // no star image
  CValue image;
  RequireRefOk(image.SetText(u"etoile.png"));
  rating->SetPropertyByNumber(34, image, 0);
  // With an image the count is 3, the number last given to property 82; without one it was 4
  // although that property already held 3.
  EXPECT_EQ(rating->GetStarImageStateCount(), 3);
  // The minimum is 0 or 1; it raises the value.
  try {
    rating->SetPropertyByNumber(64, Int(2), 0);
    ADD_FAILURE() << "no error";
  } catch (const CXError& error) {
    EXPECT_EQ(error.GetId(), errors::kErrIndexOutOfRange);
  }
  rating->SetPropertyByNumber(64, Int(1), 0);
  EXPECT_EQ(ValueText(rating, 1), "1");
}

// The rating level's block of a version, with a scale.
std::vector<uint8_t> RatingBlock(int32_t version, double scale) {
  return Block(version, [&](CSerialStream& s) {
    s.WriteFields(int32_t(4), int32_t(kRatingHalfStars));
    s.WriteTaggedUtf8(u"etoile.png", true);
    s.WriteDword(2);
    // Each later version adds its fields after the earlier ones. A block of 17003 therefore has
    // the two words of 17002 and one more, and ends there; the scale is written from 17006 on.
    if (version >= 17002) s.WriteFields(int32_t(1), int32_t(1));
    if (version >= 17003) s.WriteDword(1);
    if (version >= 17004) s.WriteTaggedUtf8(u"a\r\nb", true);
    if (version >= 17005) s.WriteFields(int32_t(64), int32_t(16));
    if (version >= 17006) WriteDouble(s, scale);
  });
}

TEST_F(RatingKindTest, EveryVersionLoadsAndAScaleOfZeroCountsAsOne) {
  for (int32_t version = 17001; version <= 17006; ++version) {
    // A new rating for each version, so that a field missing from the block shows its construction
    // default and not what an earlier turn loaded.
    CRatingKind* rating = Rating();
    ASSERT_EQ(LoadErrorOf(rating, WithLastBlock(rating, kRatingVersion, RatingBlock(version, 2.0))), 0) << version;
    EXPECT_EQ(ValueText(rating, 65), "4");
    EXPECT_EQ(rating->GetGranularity(), kRatingHalfStars);
    EXPECT_EQ(ValueText(rating, 34), "etoile.png");
    EXPECT_EQ(rating->m_bUnePlancheParValeur, version >= 17002 ? 1 : 0) << version;
    EXPECT_EQ(rating->GetMinimumStars(), version >= 17003 ? 1 : 0) << version;
    EXPECT_EQ(rating->GetText2(), version >= 17004 ? u"a\r\nb" : u"") << version;
    EXPECT_EQ(rating->GetImageWidth(), version >= 17005 ? 64 : 0) << version;
    EXPECT_EQ(rating->GetScale(), version >= 17006 ? 2.0 : 1.0) << version;
  }
  CRatingKind* rating = Rating();
  ASSERT_EQ(LoadErrorOf(rating, WithLastBlock(rating, kRatingVersion, RatingBlock(17006, 0.0))), 0);
  // A stored scale of 0 is replaced by 1 on loading, so a value of 3 still reads as 3.
  EXPECT_EQ(rating->GetScale(), 1.0);
  rating->SetPropertyByNumber(1, Real(3), 0);
  EXPECT_EQ(ValueText(rating, 1), "3");
  EXPECT_EQ(LoadErrorOf(rating, WithLastBlock(rating, kRatingVersion, RatingBlock(17202, 1.0))), errors::kErrVersionTooNew);
  EXPECT_EQ(LoadErrorOf(rating, WithLastBlock(rating, kRatingVersion, RatingBlock(17000, 1.0))), errors::kErrVersionTooOld);
  std::vector<uint8_t> cut = RatingBlock(17006, 1.0);
  // Removes half of the eight-byte scale, the last field of the block.
  cut.resize(cut.size() - 4);
  EXPECT_EQ(LoadErrorOf(rating, WithLastBlock(rating, kRatingVersion, cut)), errors::kErrStreamOverrun);
}

TEST_F(RatingKindTest, ThePageSavesAndLoadsBack) {
  CPage* loaded = LoadedBackPage(u"PAGE_Notes", [](CPage* page) {
    auto* rating = AddKind<CRatingKind>(page, kTypeRating, "RAT_Note");
    // Exact granularity has no step that 3.25 could be rounded down to, so the fraction must come
    // back whole.
    rating->SetGranularity(kRatingExact);
    rating->SetText2(u"Mauvais\r\nMoyen\r\nBon\r\nTr\u00E8s bon\r\nParfait");
    rating->SetPropertyByNumber(16, Real(3.25), 0);
  });
  auto* rating = dynamic_cast<CRatingKind*>(loaded->FindElementByName("RAT_Note", false));
  ASSERT_NE(rating, nullptr);
  EXPECT_EQ(ValueText(rating, 16), "3.25");
  EXPECT_EQ(rating->GetGranularity(), kRatingExact);
  loaded->Release();
}

TEST_F(RatingKindTest, PostedValueAndClientState) {
  CRatingKind* rating = Rating();
  rating->SetGranularity(kRatingHalfStars);
  EXPECT_EQ(Post(rating, "4.5"), nullptr);
  EXPECT_EQ(ValueText(rating, 1), "4.5");
  // The star size in the JSON comes from this picture: 80 wide over 4 states gives 20, and the
  // height of 16 is kept.
  rating->SetImageSize(80, 16);
  EXPECT_EQ(Members(rating->GetClientState(), kQueryStaticMembers),
            "{\"m_nNbEtoileMin\":0,\"m_nNbEtoileMax\":5,\"m_eGranulariteValeur\":1,\"m_oTailleUneEtoile\":"
            "{\"m_nX\":20,\"m_nY\":16},\"m_nNbEtatsImageEtoile\":4,\"m_bUnePlancheParValeur\":0,"
            "\"m_bDessinValeurPrevAvec0\":0}");
  // One tooltip line per star, or none at all.
  rating->SetText2(u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(Members(rating->GetClientState(), kQueryStateMembers), "{\"m_dValeur\":4.5}");
  rating->SetText2(u"a\r\nb\r\nc\r\nd\r\n\"e\"");
  EXPECT_EQ(Members(rating->GetClientState(), kQueryStateMembers),
            "{\"m_tabBulles\":[{\"m_sBulle\":\"a\"},{\"m_sBulle\":\"b\"},{\"m_sBulle\":\"c\"},{\"m_sBulle\":\"d\"},"
            "{\"m_sBulle\":\"\\\"e\\\"\"}],\"m_dValeur\":4.5}");
}

// A posted rating that is not a number from none to every star, written as a script
// writes numbers, is refused with 310157 and the rating stays as it was.
TEST_F(RatingKindTest, ALooseRatingIsRefusedAndChangesNothing) {
  CRatingKind* rating = Rating();
  rating->SetGranularity(kRatingHalfStars);
  ASSERT_EQ(PostAsHost(rating, "1.5"), 0);
  // The rating has five stars, so "5.5" is refused for its size although it falls on a half-star
  // step; the others fail on their form or their range.
  for (const char* value : {"1e308", "-1", "2147483648", " 1", "+1", "5.5", "", "x"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(PostAsHost(rating, value), errors::kErrInvalidValue);
    EXPECT_EQ(ValueText(rating, 1), "1.5");
  }
}

}  // namespace gauge_kind_test
}  // namespace qz::test
