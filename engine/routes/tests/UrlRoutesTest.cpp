/*
 * Tests URL route matching from end to end: route files are built in memory from small specs, run
 * against an address, and the answer is read from the calls a recording sink kept and from the
 * error object. Most tests go through one helper that fills a fresh result. The segment, route set
 * and name search tests instead read a serial stream directly. The cases cover what the sink
 * receives and in which order, how option sets combine, which files and patterns are refused, and
 * how long an address may be.
 */
#include "engine/routes/UrlRoutes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/routes/tests/RouteFileBuilder.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/regex/Regex.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/text/TextCompare.h"
#include "platform/tests/ScopedSetting.h"

namespace qz {
namespace {

using test::RouteFile;
using test::RouteSegmentSpec;
using test::RouteSpec;

// Records every call as a line, in order.
class CRecordingSink final : public IUrlRouteSink {
 public:
  // Adds a line like the other calls and leaves the earlier ones in place, so a sink used for two
  // matches would hold both records.
  void Reset() override { calls.push_back("reset"); }
  void SetRouteName(const char16_t* name, int32_t zero) override {
    calls.push_back("name " + Narrow(name) + " " + std::to_string(zero));
  }
  void SetGroupCount(int32_t count) override { calls.push_back("groups " + std::to_string(count)); }
  void SetGroupSpan(int32_t group, int32_t start, int32_t length) override {
    calls.push_back("span " + std::to_string(group) + " " + std::to_string(start) + " " + std::to_string(length));
  }
  void SetGroupName(int32_t group, const char16_t* name) override {
    calls.push_back("param " + std::to_string(group) + " " + Narrow(name));
  }
  void SetOptions(uint32_t w0, uint32_t w1, uint32_t w2) override {
    options = {w0, w1, w2};
    calls.push_back("options " + std::to_string(w0) + " " + std::to_string(w1) + " " + std::to_string(w2));
  }
  void Reserved6() override { calls.push_back("reserved6"); }
  void SetSeparatorCount(int32_t count) override { calls.push_back("slashes " + std::to_string(count)); }

  static std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
    return out;
  }

  std::vector<std::string> calls;
  // Stays empty until SetOptions is called, so a comparison with three zero words also proves that
  // the call was made.
  std::vector<uint32_t> options;
};

// Starts out unmatched with an empty record. The tests make a new one for each match, because
// neither the recorded calls nor the flag would otherwise start afresh.
struct CRouteMatch {
  bool matched = false;
  CRecordingSink sink;
  CXError error;
};

// Fills the caller's result in place. An addressLimit of 0 leaves the default limit in force,
// while a positive one applies to this call.
void Match(CRouteMatch& out, const std::vector<uint8_t>& file, const char16_t* address, int32_t addressLimit = 0) {
  out.matched = MatchUrlRoute(file.data(), uint32_t(file.size()), address, &out.sink, &out.error, addressLimit);
}

// Kind 3 carries its own parameter name, which is also its option text 0; it has no number and
// answers -1.
RouteSegmentSpec Named(const char* name) { return {3, 0, name, {}}; }
// Kind 1 counts parameters from zero but names them from one, so number 0 is reported as "P1".
RouteSegmentSpec Numbered(int32_t number) { return {1, number, "", {}}; }
// Kind 0 holds pairs of text and bit number. A text may hold several lines separated by \r\n, and
// any one of them can equal what the group captured.
RouteSegmentSpec Options(std::vector<std::pair<std::string, int32_t>> options) { return {0, 0, "", options}; }

// Segments pair with capture groups by position: "category" belongs to the letters and the
// numbered parameter to the digits.
const RouteSpec kShop{"shop", {Named("category"), Numbered(0)}, "/shop/([a-z]+)/([0-9]+)"};

TEST(UrlRouteMatchTest, AMatchHandsTheRouteItsGroupsAndParametersToTheSink) {
  CRouteMatch m;
  Match(m, RouteFile('/', {kShop}), u"/shop/shoes/1234");
  EXPECT_TRUE(m.matched);
  EXPECT_TRUE(m.error.IsCleared());
  // The offsets follow from the address: "/shop/" takes 6 bytes, so "shoes" is at 6 with length 5;
  // the next slash is at 11, so "1234" is at 12 with length 4. The route has no option segment,
  // which leaves all three option words with every bit set.
  const std::vector<std::string> expected{"reset",          "name shop 0",    "groups 2",
                                          "span 0 6 5",     "param 0 category", "span 1 12 4",
                                          "param 1 P1",     "options " + std::to_string(~0u) + " " +
                                                                std::to_string(~0u) + " " + std::to_string(~0u),
                                          "slashes 3"};
  // Comparing the whole list checks the order too: each group's span comes directly before its
  // parameter name.
  EXPECT_EQ(m.sink.calls, expected);
}

TEST(UrlRouteMatchTest, TheMatchMustCoverTheWholeAddress) {
  struct Case {
    const char* pattern;
    const char16_t* address;
    bool matches;
  };
  const Case cases[] = {
      {"/shop/([a-z]+)", u"/shop/shoes/12", false},  // the expression matches a prefix only
      {"/shop/([a-z]+)", u"/shop/shoes", true},
      {"/shop", u"/sho", false},
      {"a|ab", u"ab", true},  // the longest match at the start counts
      {"(/[a-z]+)*", u"", true},
      {"/x", u"x/x", false},  // anchored at the start
  };
  for (const Case& c : cases) {
    CRouteMatch m;
    Match(m, RouteFile('/', {{"r", {}, c.pattern}}), c.address);
    EXPECT_EQ(m.matched, c.matches) << c.pattern;
    // An address that does not match is an ordinary answer and leaves no error behind.
    EXPECT_TRUE(m.error.IsCleared());
  }
}

TEST(UrlRouteMatchTest, SeparatorSlashAloneReportsTheCountOfSlashes) {
  // The address has three slashes whichever separator the file stores, so only the separator byte
  // decides whether they are reported.
  for (const uint8_t separator : {uint8_t('/'), uint8_t('-'), uint8_t(0)}) {
    CRouteMatch m;
    Match(m, RouteFile(separator, {{"r", {}, "/a/b-c/d"}}), u"/a/b-c/d");
    ASSERT_TRUE(m.matched);
    // Compares two truth values: the last call must be the slash count for "/" and must be
    // something else for "-" and 0.
    EXPECT_EQ(m.sink.calls.back() == "slashes 3", separator == '/') << int(separator);
  }
}

TEST(UrlRouteMatchTest, TheFirstRouteThatMatchesAnswers) {
  CRouteMatch m;
  // "/a/b" fails the digits of "one" and fits both "two" and "three", so file order decides
  // between them.
  Match(m, RouteFile('/', {{"one", {}, "/a/[0-9]+"}, {"two", {}, "/a/.*"}, {"three", {}, "/a/.*"}}), u"/a/b");
  ASSERT_TRUE(m.matched);
  // Index 1 comes right after the reset, which also shows that the failed first route sent nothing
  // to the sink.
  EXPECT_EQ(m.sink.calls[1], "name two 0");

  CRouteMatch none;
  Match(none, RouteFile('/', {{"one", {}, "/a/[0-9]+"}}), u"/b");
  EXPECT_FALSE(none.matched);
  EXPECT_TRUE(none.error.IsCleared());
  // The sink is reset even when no route matches, so a caller does not keep the results of an
  // earlier match.
  EXPECT_EQ(none.sink.calls, std::vector<std::string>{"reset"});
}

TEST(UrlRouteMatchTest, GroupsThatTookNoPartAreReportedAndLaterGroupsKeepTheirPlace) {
  CRouteMatch m;
  // Groups are numbered by their opening parenthesis, nested ones included. In "/u/abc/12" the
  // optional "/(x)" takes no part, so groups 1 and 2 report -1 and 0, while "/12" is still group 3
  // and "12" group 4.
  Match(m, RouteFile('-', {{"u", {}, "/u/([a-z]+)(/(x))?(/([0-9]+))?"}}), u"/u/abc/12");
  ASSERT_TRUE(m.matched);
  // Drops the reset and the name in front and the options at the end. With "-" as separator no
  // slash count follows, so the options are the last call.
  const std::vector<std::string> spans(m.sink.calls.begin() + 2, m.sink.calls.end() - 1);
  EXPECT_EQ(spans, (std::vector<std::string>{"groups 5", "span 0 3 3", "span 1 -1 0", "span 2 -1 0", "span 3 6 3",
                                             "span 4 7 2"}));
}

TEST(UrlRouteMatchTest, PatternAndAddressMeetAsUtf8AndSpansCountUtf8Bytes) {
  CRouteMatch m;
  Match(m, RouteFile('/', {{"caf\xE9", {Named("n\xE9")}, "/caf\xE9/([a-z\xE9]+)"}}), u"/caf\u00E9/x");
  ASSERT_TRUE(m.matched);
  // The accented letter takes two bytes in UTF-8: "/caf" fills 0 to 3, the letter 4 and 5, the
  // slash 6, and "x" is at 7. Counted in characters it would be at 6.
  EXPECT_EQ(m.sink.calls[3], "span 0 7 1");
  EXPECT_EQ(m.sink.calls[4], "param 0 n?");
}

// Option sets: each option group gives the bits of the options one of whose lines
// equals its text; the groups' sets are combined with AND.
TEST(UrlRouteOptionsTest, OptionSetsOfTheGroupsAreCombined) {
  struct Case {
    const char16_t* address;
    std::vector<uint32_t> expected;
  };
  const RouteSpec route{"o",
                        {Options({{"red\r\nrouge", 1}, {"blue", 2}, {"\xE9t\xE9", 2}, {"", 95}, {"any\r\n", 40}}),
                         Options({{"big", 1}, {"BIG\r\ngrand", 2}, {"small", 3}})},
                        "/([^/]*)/([^/]*)"};
  // For "/blue/big" the first group gives 0x4; "big" equals both "big" and "BIG", giving 0x6, and
  // 0x4 AND 0x6 is 0x4. A text that equals no option gives an empty set, so "/unknown/big" ends
  // with no bits at all.
  const Case cases[] = {
      {u"/blue/big", {0x4, 0, 0}},               // bit 2, and bits 1 and 2
      {u"/red/small", {0, 0, 0}},                // bit 1 and bit 3
      {u"/ROUGE/big", {0x2, 0, 0}},              // both carry bit 1; case ignored
      {u"/\u00C9TE/grand", {0x4, 0, 0}},         // accents and case ignored
      {u"//big", {0, 0, 0}},                     // the empty text: bits 95 and 40
      {u"/unknown/big", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    CRouteMatch m;
    Match(m, RouteFile('/', {route}), c.address);
    ASSERT_TRUE(m.matched);
    EXPECT_EQ(m.sink.options, c.expected) << CRecordingSink::Narrow(c.address);
  }
}

TEST(UrlRouteOptionsTest, AnEmptyLineEqualsAnEmptyTextAndTheLastBitIsInTheThirdWord) {
  // Both the wholly empty text and the empty line after "any\r\n" equal the empty capture, while
  // "x" does not.
  const RouteSpec route{"o", {Options({{"", 95}, {"any\r\n", 40}, {"x", 3}})}, "/([a-z]*)"};
  CRouteMatch m;
  Match(m, RouteFile('/', {route}), u"/");
  ASSERT_TRUE(m.matched);
  // A bit's word is its number divided by 32: 40 is bit 8 of the second word, and 95 is bit 31 of
  // the third.
  EXPECT_EQ(m.sink.options, (std::vector<uint32_t>{0, 1u << 8, 1u << 31}));
}

TEST(UrlRouteSegmentTest, EachKindAnswersItsNumberNameAndText) {
  struct Case {
    RouteSegmentSpec spec;
    // -1 stands for a segment that has no parameter number, since 0 is a valid one.
    int32_t number;
    std::u16string name;
    std::u16string text;  // option text 0
  };
  const Case cases[] = {
      {Options({{"a\r\nb", 7}}), -1, u"", u"a\r\nb"},
      {Numbered(0), 0, u"P1", u"\x1"},  // no text: marked by \x1
      {{2, 4, "label", {}}, 4, u"P5", u"label"},
      {Named("id"), -1, u"id", u"id"},
  };
  for (const Case& c : cases) {
    CSerialStream file;
    test::WriteRouteSegment(file, c.spec, 1);
    // Load expects the stream at the segment's own data, which begins four bytes after the version
    // header.
    file.Seek(CSerialStream::kVersionHeaderSize + 4, kSeekFromStart);
    auto segment = CRouteSegment::Create(c.spec.kind);
    ASSERT_NE(segment, nullptr);
    ASSERT_TRUE(segment->Load(file));
    // Load must consume its data exactly; a byte too few or too many would shift whatever is read
    // after the segment.
    EXPECT_EQ(file.Remaining(), 0u);
    EXPECT_EQ(segment->GetKind(), c.spec.kind);
    EXPECT_EQ(segment->GetParameterNumber(), c.number);
    EXPECT_EQ(std::u16string(segment->GetParameterName().GetText()), c.name);
    const char16_t* text = segment->GetOptionText(0);
    // GetOptionText may answer null, and a std::u16string cannot be built from null. The marker
    // also keeps "no text" apart from an empty text.
    EXPECT_EQ(text == nullptr ? std::u16string(u"\x1") : std::u16string(text), c.text);

    // Written again, the segment's data reads back the same.
    CSerialStream again;
    segment->Save(again);
    // Starts at the offset where Load began, so that only the data Load read is compared.
    const std::vector<uint8_t> original(file.GetData() + CSerialStream::kVersionHeaderSize + 4,
                                        file.GetData() + file.GetLength());
    EXPECT_EQ(test::Data(again), original);
  }
  // Kinds run from 0 to 3, and the values just outside give a null pointer instead of a segment.
  EXPECT_EQ(CRouteSegment::Create(4), nullptr);
  EXPECT_EQ(CRouteSegment::Create(-1), nullptr);
}

// A stored compiled program is never loaded: the pattern text is compiled again,
// with the stored case folding.
TEST(UrlRouteFileTest, TheStoredProgramIsSkippedAndThePatternTextCompiled) {
  RouteSpec route = kShop;
  // These bytes stand where a compiled program would be. The match below succeeds only if reading
  // steps over all 4096 of them and arrives at the right place.
  route.programBytes = std::string(4096, '\xFF');
  CRouteMatch m;
  Match(m, RouteFile('/', {route}), u"/shop/shoes/12");
  EXPECT_TRUE(m.matched);
  CRouteMatch upper;
  Match(upper, RouteFile('/', {route}), u"/SHOP/shoes/12");
  EXPECT_FALSE(upper.matched);

  // Folding covers the whole pattern, so "[a-z]+" takes "Shoes" as well as "/shop" taking "/SHOP".
  route.foldCase = true;
  CRouteMatch folded;
  Match(folded, RouteFile('/', {route}), u"/SHOP/Shoes/12");
  EXPECT_TRUE(folded.matched);
  EXPECT_TRUE(folded.error.IsCleared());
}

TEST(UrlRouteFileTest, FilesThatCannotBeReadReport310142) {
  // Applies one change to the specs of a two-route file before it is written, so everything around
  // the damaged value stays well formed.
  auto file = [](auto change) {
    std::vector<RouteSpec> routes{kShop, {"two", {Numbered(1)}, "/t/(.*)"}};
    uint32_t version = 1;
    change(routes, version);
    return RouteFile('/', routes, version);
  };
  auto same = [](std::vector<RouteSpec>&, uint32_t&) {};
  const std::vector<uint8_t> good = file(same);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shortFile(good.begin(), good.end() - 5);
  std::vector<uint8_t> hugeCount = good;
  // The count takes bytes 13 to 16, lowest byte first, so the 2 stored here becomes 127 routes,
  // far more than the bytes can hold.
  hugeCount[13] = 0x7F;  // route count after the 12-byte header and the separator
  std::vector<uint8_t> negativeCount = good;
  // Byte 16 is the highest byte of the count and carries its sign.
  negativeCount[16] = 0xFF;
  std::vector<uint8_t> longBlock = good;
  longBlock[31] = 0x7F;  // the first route's block length (after the file's 17 bytes and its header)
  const Case cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"file version 2", file([](auto&, uint32_t& v) { v = 2; })},
      {"route version 3", file([](auto& r, uint32_t&) { r[1].version = 3; })},
      {"segment version 2", file([](auto& r, uint32_t&) { r[0].segmentVersion = 2; })},
      {"segment kind 4", file([](auto& r, uint32_t&) { r[1].segments[0].kind = 4; })},
      {"option bit 96", file([](auto& r, uint32_t&) { r[1].segments = {Options({{"a", 96}})}; })},
      {"option bit -1", file([](auto& r, uint32_t&) { r[1].segments = {Options({{"a", -1}})}; })},
      {"pattern does not compile", file([](auto& r, uint32_t&) { r[1].pattern = "/t/(["; })},
      {"truncated", shortFile},
      {"route count beyond the bytes", hugeCount},
      {"negative route count", negativeCount},
      {"block beyond the bytes", longBlock},
  };
  for (const Case& c : cases) {
    CRouteMatch m;
    // The address fits the first route. Several cases damage only the second, so their refusal
    // shows that the whole file is read before any route may answer.
    Match(m, c.bytes, u"/shop/shoes/12");
    EXPECT_FALSE(m.matched) << c.what;
    EXPECT_EQ(m.error.GetId(), errors::kErrBadRouteFile) << c.what;
    EXPECT_EQ(m.sink.calls, std::vector<std::string>{"reset"}) << c.what;
  }
  CRouteMatch ok;
  // Shows that the unchanged file can be read, and that the second route, which many cases damage,
  // does match when intact.
  Match(ok, good, u"/t/x");
  EXPECT_TRUE(ok.matched);
}

// Patterns the engine cannot serve safely are refused like patterns that do not
// compile: back-references (steep matching time, stack exhaustion) and nested or
// large repetition intervals (unrolled at compilation).
TEST(UrlRouteFileTest, PatternsTheEngineCannotServeSafelyAreRefused) {
  struct Case {
    const char* pattern;
    // Tells whether the file is accepted, not whether the address "/a" matches the pattern.
    bool readable;
  };
  // Nested intervals count by their product: "((ab){1,10}){1,10}" unrolls to at most 100 copies of
  // "ab" and is accepted, while the same with 40 and 40 reaches 1600 and is refused.
  const Case cases[] = {
      {"/(a*)\\1", false},
      {"(|)(\\1\\1)*", false},
      {"/x[\\1]", true},  // inside brackets: no back-reference
      {"/\\.html", true},
      {"/blog/([0-9]{4})/([0-9]{2})/([a-z-]+)", true},
      {"/a{1,500}", true},
      {"/a{1,600}", false},
      {"/a{,600}", false},
      {"/a{600,}", false},
      {"/((a{1,99}){1,99})", false},
      {"/((ab){1,10}){1,10}", true},
      {"/((ab){1,40}){1,40}", false},
      {"/(a|b{2000})", false},
      {"/a++++++++++++++++++++++++", false},  // each "+" copies what it repeats
      {"/(a+)+/([a-z]+/)+x+", true},
      {"/(++++++++++++++++++++++++)", false},  // a leading "+" is a character that the others repeat
      {"*++++++++++++++++++++++++", false},
      {"/a|?++++++++++++++++++++++++", false},
      {"^{2}+++++++++++++++++++++++", false},
      {"/(+)", true},
      {"/a{x}", false},  // does not compile
      // A repetition of an atom that is repeated already or can match nothing.
      {"/a??", false},
      {"/a*?", false},
      {"/a+*", false},
      {"/a{2}{3}", false},
      {"/a?{2}", false},
      {"/a{0,3}+", false},
      {"/((a?)?)", false},
      {"/(a?)+", false},
      {"/(a*)*", false},
      {"/(a?b?)+", false},
      {"/(|a)*", false},
      {"/(a|)+", false},
      {"/(a|b*)+", false},
      {"/(^)*", false},
      {"/(a?b)+", true},
      {"/(a|b)+", true},
      {"/(x)?(y)*", true},
      {"/page(-[0-9]+)?", true},
      {"/a{0,3}b", true},
  };
  std::string groups64 = "/";
  // Each "(x)" is one group, so 64 groups are the most a pattern may have and 65 are refused.
  for (int i = 0; i < 64; ++i) groups64 += "(x)";
  const std::string groups65 = groups64 + "(x)";
  // The leading slash counts as an atom too: 1 and 1023 make exactly 1024, the largest accepted
  // number.
  const std::string atoms1024 = "/" + std::string(1023, 'w');
  const std::string atoms1025 = atoms1024 + "w";
  std::string optional128 = "/";
  for (int i = 0; i < 128; ++i) optional128 += "[ab]?";
  // Adds a "c*" and not another "?", which shows that both kinds of repetition count towards the
  // same limit of 128.
  const std::string optional129 = optional128 + "c*";
  const std::string stacked = "/a" + std::string(30, '?') + "++++";
  // The cases added below hold pointers into the strings above, so those strings must stay
  // unchanged and alive until the loop ends.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({optional128.c_str(), true});
  all.push_back({optional129.c_str(), false});
  all.push_back({stacked.c_str(), false});
  all.push_back({groups64.c_str(), true});
  all.push_back({groups65.c_str(), false});
  all.push_back({atoms1024.c_str(), true});
  all.push_back({atoms1025.c_str(), false});
  for (const Case& c : all) {
    CRouteMatch m;
    Match(m, RouteFile('/', {{"r", {}, c.pattern}}), u"/a");
    EXPECT_EQ(m.error.GetId() == 0, c.readable) << std::string(c.pattern).substr(0, 80);
  }
}

// "/a" and thirty "?" then "++++": the engine compiled or matched it for minutes
// (over 20 s per call). Refused at once, whichever route comes first: the engine is
// never asked to compile it (only the route before it compiles).
TEST(UrlRouteFileTest, StackedRepetitionsAreRefusedAtOnce) {
  const std::string pattern = "/a" + std::string(30, '?') + "++++";
  const std::vector<uint8_t> alone = RouteFile('/', {{"d", {}, pattern}});
  // Pins the exact size, so a change in how the builder writes files shows up here.
  ASSERT_EQ(alone.size(), 131u);  // the route file of the finding
  const std::vector<uint8_t> after = RouteFile('/', {{"doc", {Named("p")}, "/DOC/([a-z]+)"}, {"d", {}, pattern}});
  const struct {
    const std::vector<uint8_t>* file;
    // Compilations expected during the call: none when the refused pattern is alone, one when a
    // valid route is read before it.
    uint64_t compilations;
  } cases[] = {{&alone, 0}, {&after, 1}};
  for (const auto& c : cases) {
    // The counter is a running total that other matches also raise, so only the difference across
    // this call means anything.
    const uint64_t before = RegexCompilationCount();
    CRouteMatch m;
    Match(m, *c.file, u"/DOC/a/b.html");
    EXPECT_FALSE(m.matched);
    EXPECT_EQ(m.error.GetId(), errors::kErrBadRouteFile);
    EXPECT_EQ(m.sink.calls, std::vector<std::string>{"reset"});
    EXPECT_EQ(RegexCompilationCount() - before, c.compilations) << c.file->size() << " bytes";
  }
}

TEST(UrlRouteFileTest, RoutesReadBeforeADamagedOneAreKept) {
  std::vector<RouteSpec> routes{kShop, {"two", {Numbered(1)}, "/t/(["}};
  const std::vector<uint8_t> bytes = RouteFile('/', routes);
  CSerialStream stream;
  test::Load(stream, bytes);
  CUrlRouteSet set;
  // Load reports failure yet keeps "shop", which was complete before the damaged route. A caller
  // must therefore check the result and not the number of routes.
  EXPECT_FALSE(set.Load(stream));
  // Stops the test here if the count is wrong, because the next line reads element 0.
  ASSERT_EQ(set.m_routes.Count(), 1);
  EXPECT_EQ(std::u16string(set.m_routes[0]->m_sName.GetText()), u"shop");
}

TEST(UrlRouteFileTest, FindRouteReadsRoutesUntilOneOfThatName) {
  const std::vector<uint8_t> bytes =
      RouteFile('/', {kShop, {"bare", {}, "/b"}, {"Caf\xE9", {Numbered(2)}, "/c/(.*)"}, {"last", {Numbered(0)}, "/l"}});
  struct Case {
    const char16_t* name;
    bool found;
  };
  // "CAFE" finds the accented name, so case and accents do not count. "bare" is in the file but
  // has no segments and is not found, and "last" shows that the search goes on past it.
  const Case cases[] = {{u"shop", true}, {u"CAFE", true}, {u"bare", false}, {u"none", false}, {u"last", true}};
  for (const Case& c : cases) {
    // Each search reads the stream forward, so each case needs one loaded from the start.
    CSerialStream stream;
    test::Load(stream, bytes);
    CUrlRoute route;
    EXPECT_EQ(FindRoute(stream, c.name, route), c.found) << CRecordingSink::Narrow(c.name);
    if (c.found) {
      // Compares the way the search does; an exact comparison would fail for "CAFE" against the
      // stored accented name.
      EXPECT_EQ(CompareTexts(route.m_sName.GetText(), c.name, 3), 0);
    }
  }
}

TEST(UrlRouteLimitTest, AddressesLongerThanTheLimitMatchNothing) {
  const std::vector<uint8_t> bytes = RouteFile('/', {{"all", {}, "/(.*)"}});
  CRouteMatch at;
  // This address is exactly 16 bytes long, so the limit itself is still allowed; the next one has
  // 17.
  Match(at, bytes, u"/234567890123456", 16);
  CRouteMatch over;
  Match(over, bytes, u"/2345678901234567", 16);
  CRouteMatch wide;  // 9 characters, 17 UTF-8 bytes
  // The limit counts UTF-8 bytes: the slash takes 1 and the eight accented letters 2 each, 17 in
  // all, although there are only 9 characters.
  Match(wide, bytes, u"/\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", 16);
  CRouteMatch unlimited;  // the same address under the default limit
  Match(unlimited, bytes, u"/2345678901234567");
  EXPECT_TRUE(at.matched);
  EXPECT_FALSE(over.matched);
  EXPECT_FALSE(wide.matched);
  // An address over the limit is treated as one that matches nothing, not as an error.
  EXPECT_TRUE(over.error.IsCleared());
  EXPECT_TRUE(unlimited.matched);
  EXPECT_EQ(GetRouteAddressLimit(), kDefaultRouteAddressLimit);
  // A limit given by the caller is used as it is, in place of the default.
  EXPECT_EQ(GetRouteAddressLimit(16), 16);
  // The host's setting, read at the first attach, takes the default's place.
  const CScopedService<int32_t> restored(ModuleServices().engine.routeAddressMax, kDefaultRouteAddressLimit);
  // Holds only within this scope. Locals are destroyed in reverse order, so the setting goes
  // before the guard on the limit above it.
  const platform::test::CScopedSetting setting(kRouteAddressMaxSetting.name, "4096");
  std::string problems;
  ASSERT_TRUE(ConfigureRouteAddressLimit(problems));
  EXPECT_EQ(GetRouteAddressLimit(), 4096);
}

TEST(UrlRouteLimitTest, NullArgumentsAnswerFalse) {
  const std::vector<uint8_t> bytes = RouteFile('/', {kShop});
  CXError error;
  // Without a sink there is nowhere to report to, so even an address that fits the route answers
  // false, and the error stays clear.
  EXPECT_FALSE(MatchUrlRoute(bytes.data(), uint32_t(bytes.size()), u"/shop/a/1", nullptr, &error));
  EXPECT_TRUE(error.IsCleared());
  CRecordingSink sink;
  // The error pointer may be null as well, so a refusal must not write through it.
  EXPECT_FALSE(MatchUrlRoute(nullptr, 0, u"/shop/a/1", &sink, nullptr));
  EXPECT_FALSE(MatchUrlRoute(bytes.data(), uint32_t(bytes.size()), nullptr, &sink, nullptr));
}

}  // namespace
}  // namespace qz
