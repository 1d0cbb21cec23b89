// Pagers on the production road: made by their catalogue row on a page, linked to a
// list of the page by name, their window of pages and link targets computed from the
// list's rows (hidden rows stepped over), their fragment written piece by piece in each
// link mode with every outside text escaped, the posted row moving the list, and their
// saved block read back in both of its forms and refused when bad.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "controls/basic/masks/NumericMask.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/styleparts/StylePartWrappers.h"
#include "controls/lists/list/ListControl.h"
#include "controls/rich/pager/PagerControl.h"
#include "controls/rich/pager/PagerFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/PagerKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz::test {
namespace pager_kind_test {

CValue Text(const char* text) {
  CValue value;
  (void)value.SetString(CRefString::CRefStringFromText(platform::Utf8ToUtf16(text).c_str()));
  return value;
}

class PagerKindTest : public AjaxFixture {
 protected:
  // A list of `rows` rows, `pageSize` per page, shown from `top`; the rows for which
  // `hidden` answers true are hidden.
  template <class Hidden>
  CListControl* List(int64_t rows, int32_t pageSize, int64_t top, Hidden hidden) {
    CListControl* list = AddKind<CListControl>(m_page, kTypeList, "LISTE");
    for (int64_t r = 0; r < rows; ++r) (void)list->AppendItem(u"x", 0);
    for (int64_t r = 0; r < rows; ++r) {
      if (hidden(r)) list->SetRowFlags(r, list->RowFlags(r) | kRowHidden);
    }
    list->SetPageSize(pageSize);
    list->SetFirstDisplayedRow(top);
    return list;
  }
  CListControl* List(int64_t rows, int32_t pageSize, int64_t top) {
    return List(rows, pageSize, top, [](int64_t) { return false; });
  }
  CPagerControl* Pager(CListControl* list) {
    CPagerControl* pager = AddKind<CPagerControl>(m_page, kTypePager, "PGR");
    pager->SetListName(u"LISTE");
    pager->SetLinkedElement(list);
    return pager;
  }
  static std::string Html(CPagerControl* pager) { return ValueText(pager, kPropValue); }
  // The page numbers written, in order.
  static std::vector<std::string> Pages(const std::string& html) {
    std::vector<std::string> pages;
    static const std::regex item("<li class=\"indice\">(?:<span[^>]*>[^<]*</span>)?<[ab][^>]*>([^<]*)</[ab]>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
      pages.push_back((*it)[1]);
    }
    return pages;
  }
  // The target row of the link of that item class ("premier", "indice"...), with the
  // shown text when several share the class; "-" when the item is not a link; "none"
  // when it is not written.
  static std::string Target(const std::string& html, const std::string& itemClass, const std::string& text = "") {
    const std::regex item("<li class=\"" + itemClass + "\">(?:<span[^>]*>[^<]*</span>)?<a( href=\"[^\"]*\")?[^>]*>" +
                          (text.empty() ? std::string("[^<]*") : text) + "</a>");
    std::smatch match;
    if (!std::regex_search(html, match, item)) return "none";
    if (!match[1].matched) return "-";
    static const std::regex row("SCROLLTABLE&amp;LISTE=(-?[0-9]+)");
    std::smatch target;
    const std::string href = match[1];
    return std::regex_search(href, target, row) ? std::string(target[1]) : href;
  }
};

TEST_F(PagerKindTest, TheWindowOfPagesAndTheTargetsOfTheLinks) {
  const struct Case {
    const char* what;
    int64_t rows;
    int32_t pageSize;
    int64_t top;
    int32_t links;
    bool halfHidden;
    const char* pages;  // the page numbers written, the current one in brackets
    const char* first, *previous, *next, *last;
  } kCases[] = {
      {"95 rows from the top", 95, 10, 0, 11, false, "[1] 2 3 4 5 6 7 8 9 10", "none", "none", "10", "90"},
      {"row 500 of 1000", 1000, 10, 500, 11, false, "46 47 48 49 50 [51] 52 53 54 55 56", "0", "490", "510", "600"},
      {"top row between pages", 95, 10, 5, 11, false, "1 [2] 3 4 5 6 7 8 9 10", "0", "0", "15", "90"},
      {"the last page", 95, 10, 90, 5, false, "6 7 8 9 [10]", "0", "80", "none", "none"},
      {"more links than pages", 25, 10, 10, 11, false, "1 [2] 3", "0", "0", "20", "20"},
      // Counted no further than 11 pages after the top row: 38 shown rows, the last
      // page starting 3 shown rows before row 75.
      {"every other row hidden", 100, 5, 20, 5, true, "1 2 [3] 4 5", "0", "10", "30", "70"},
  };
  for (const Case& c : kCases) {
    CListControl* list = List(c.rows, c.pageSize, c.top, [&](int64_t r) { return c.halfHidden && r % 2 == 1; });
    CPagerControl* pager = Pager(list);
    pager->SetPageLinkCount(c.links);
    const std::string html = Html(pager);
    std::string pages;
    for (const std::string& page : Pages(html)) {
      if (!pages.empty()) pages += ' ';
      pages += Target(html, "indice", page) == "-" ? "[" + page + "]" : page;
    }
    EXPECT_EQ(pages, c.pages) << c.what;
    EXPECT_EQ(Target(html, "premier"), c.first) << c.what;
    EXPECT_EQ(Target(html, "precedent"), c.previous) << c.what;
    EXPECT_EQ(Target(html, "suivant"), c.next) << c.what;
    EXPECT_EQ(Target(html, "dernier"), c.last) << c.what;
    m_page->RemoveChild(pager);
    m_page->RemoveChild(list);
  }
}

TEST_F(PagerKindTest, PageLinksLeadToTheFirstShownRowOfTheirPage) {
  // Every third row hidden, 4 shown rows a page: page k starts at the 4k-th shown row.
  // The rows are counted up to 11 pages after the top row (44 rows, 30 shown).
  CListControl* list = List(60, 4, 0, [](int64_t r) { return r % 3 == 2; });
  CPagerControl* pager = Pager(list);
  const std::string html = Html(pager);
  std::vector<int64_t> shown;
  for (int64_t r = 0; r < 60; ++r) {
    if (r % 3 != 2) shown.push_back(r);
  }
  const std::vector<std::string> pages = Pages(html);
  ASSERT_EQ(pages.size(), 8u);
  for (size_t k = 1; k < pages.size(); ++k) {
    EXPECT_EQ(Target(html, "indice", pages[k]), std::to_string(shown[4 * k])) << k;
  }
  EXPECT_EQ(Target(html, "dernier"), std::to_string(shown[28]));
}

TEST_F(PagerKindTest, TheFragmentPieceByPieceInEachMode) {
  CListControl* list = List(30, 10, 10);
  CPagerControl* pager = Pager(list);
  pager->SetCaption(kPagerCaptionPageSeparator, u"|");
  pager->SetClassText(0, "pg");
  pager->SetClassText(4, "ici");
  const std::string kPages[3] = {"1", "2", "3"};
  // Reload links.
  EXPECT_EQ(Html(pager),
            "<li class=\"premier\"><a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">&lt;&lt;</a></li>"
            "<li class=\"precedent\"><a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">&lt;</a></li>"
            "<li class=\"indice\"><a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">1</a></li>"
            "<li class=\"indice\"><span class=\"pg padding\">|</span><a class=\"pg padding ici\">2</a></li>"
            "<li class=\"indice\"><span class=\"pg padding\">|</span>"
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">3</a></li>"
            "<li class=\"suivant\"><a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">&gt;</a></li>"
            "<li class=\"dernier\"><a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">&gt;&gt;</a></li>");
  // Post mode: the hidden field and the script, then links that call it.
  pager->SetOption(kPagerPostMode, true);
  pager->SetDisplayMode(5);
  EXPECT_EQ(Html(pager),
            "\r\n<input type=\"hidden\" name=\"PGR\" value=\"\"><script type=\"text/javascript\">function _RPGR(n){"
            "if((clQZUtil.pfGetTraitement('PAGE',18))(null)){_PAGE_.QZ_ACTION_.value='REGLETTE';_PAGE_.PGR.value=n;"
            "_PAGE_.submit();}}</script>\r\n"
            "<li class=\"indice\"><a href=\"javascript:_RPGR('0');\" class=\"pg padding\">1</a></li>"
            "<li class=\"indice\"><span class=\"pg padding\">|</span><a class=\"pg padding ici\">2</a></li>"
            "<li class=\"indice\"><span class=\"pg padding\">|</span>"
            "<a href=\"javascript:_RPGR('20');\" class=\"pg padding\">3</a></li>");
  // AJAX links, with and without post mode.
  pager->SetStateBit(kPagerAjax, true);
  const std::string post = Html(pager);
  EXPECT_NE(post.find("<a href=\"javascript:{if(clQZUtil.pfGetTraitement('PAGE',18)(null)){"
                      "_JAEE(_PAGE_,'PGR',20,4,48);}};\" class=\"pg padding\">3</a>"),
            std::string::npos)
      << post;
  EXPECT_EQ(post.find("<script"), std::string::npos);
  pager->SetOption(kPagerPostMode, false);
  EXPECT_NE(Html(pager).find("<a href=\"javascript:_JAEE(_PAGE_,'PGR',0,3,48);\" class=\"pg padding\">1</a>"),
            std::string::npos);
  // The compatibility layout: no list elements, one space between items.
  pager->SetStateBit(kPagerAjax, false);
  pager->SetStateBit(kPagerCompatLayout, true);
  pager->SetDisplayMode(3);
  EXPECT_EQ(Html(pager),
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">&lt;&lt;</a> "
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">&lt;</a> "
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=0\" class=\"pg padding\">1</a> "
            "<a class=\"pg padding ici\">2</a> "
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">3</a> "
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">&gt;</a> "
            "<a href=\"?QZ_ACTION_=SCROLLTABLE&amp;LISTE=20\" class=\"pg padding\">&gt;&gt;</a>");
}

TEST_F(PagerKindTest, DisplayModesHideOrGreyTheArrows) {
  // On the first of three pages: first and previous are disabled, next and last enabled.
  const struct Case {
    int32_t mode;
    const char* first, *previous, *next, *last;
  } kCases[] = {
      {0, "-", "-", "10", "20"},       {1, "none", "-", "10", "20"},      {2, "none", "-", "10", "none"},
      {3, "none", "none", "10", "20"}, {4, "none", "none", "10", "none"}, {5, "none", "none", "none", "none"},
      {9, "none", "none", "10", "20"},  // not defined: as the default
  };
  CPagerControl* pager = Pager(List(30, 10, 0));
  for (const Case& c : kCases) {
    pager->SetDisplayMode(c.mode);
    const std::string html = Html(pager);
    EXPECT_EQ(Target(html, "premier"), c.first) << c.mode;
    EXPECT_EQ(Target(html, "precedent"), c.previous) << c.mode;
    EXPECT_EQ(Target(html, "suivant"), c.next) << c.mode;
    EXPECT_EQ(Target(html, "dernier"), c.last) << c.mode;
  }
}

TEST_F(PagerKindTest, ASinglePageIsHiddenUnlessAsked) {
  CPagerControl* pager = Pager(List(5, 10, 0));
  EXPECT_EQ(Html(pager), "");
  pager->SetOption(kPagerHideSingle, false);
  const std::string html = Html(pager);
  EXPECT_EQ(Pages(html), std::vector<std::string>{"1"});
  EXPECT_EQ(Target(html, "suivant"), "none");
  // Without a linked list nothing is written.
  pager->SetLinkedElement(nullptr);
  EXPECT_EQ(Html(pager), "");
}

TEST_F(PagerKindTest, OutsideTextsAreEscapedWhereTheyLand) {
  CPagerControl* pager = Pager(List(30, 10, 0));
  pager->SetDisplayMode(0);
  pager->SetCaption(0, u"a & b");
  pager->SetCaption(1, u"<script>alert(1)</script>");
  pager->SetCaption(kPagerCaptionLinkSeparator, u"\"><img src=x onerror=alert(2)>");
  pager->SetClassText(1, "x\" onmouseover=\"alert(3)");
  pager->SetMaskText(u"");
  const std::string html = Html(pager);
  EXPECT_NE(html.find(">a&nbsp;&amp;&nbsp;b</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&quot;&gt;&lt;img&nbsp;src=x&nbsp;onerror=alert(2)&gt;"), std::string::npos);
  EXPECT_NE(html.find("class=\" padding x&quot; onmouseover=&quot;alert(3)\""), std::string::npos);
  for (const char* raw : {"<script", "<img", "\" onmouseover"}) EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  // A name that is no identifier stands as one in the page's script.
  pager->SetAlias("P'G);alert(4);//");
  pager->SetOption(kPagerPostMode, true);
  const std::string post = Html(pager);
  EXPECT_NE(post.find("function _RP_G__alert_4____(n)"), std::string::npos) << post;
  EXPECT_NE(post.find("name=\"P'G);alert(4);//\""), std::string::npos);
}

// The fragment is handed out as text: each character reaches the answer once, in
// either of its charsets, never as the two characters its UTF-8 bytes would make.
TEST_F(PagerKindTest, TextsOutsideAsciiReachTheAnswerOnce) {
  CPagerControl* pager = Pager(List(30, 10, 0));
  pager->SetDisplayMode(0);
  pager->SetCaption(0, u"D\u00e9but");
  pager->SetCaption(kPagerCaptionPageSeparator, u"\u00b7");
  const std::string html = Html(pager);
  EXPECT_NE(html.find(">D\u00e9but</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<span class=\" padding\">\u00b7</span>"), std::string::npos) << html;
  EXPECT_EQ(html.find("\u00c3"), std::string::npos) << html;
  for (const bool utf8 : {true, false}) {
    CTestRenderer renderer(IAjaxRenderer::kWantElementParts);
    const std::string answer = Answer({{pager, kPropValue}}, renderer, nullptr, nullptr, utf8);
    SCOPED_TRACE(answer);
    EXPECT_NE(answer.find(utf8 ? "D\xC3\xA9" "but" : "D\xE9" "but"), std::string::npos);
    EXPECT_EQ(answer.find(utf8 ? "\xC3\x83" : "\xC3"), std::string::npos);
  }
}

TEST_F(PagerKindTest, PreparingOutputLinksTheListByNameAndAddsTheStyleClasses) {
  CListControl* list = List(30, 10, 0);
  CPagerControl* pager = AddKind<CPagerControl>(m_page, kTypePager, "PGR");
  CIfacePtr<CElementFacade> facade(pager->GetFacade());
  auto* pagerFacade = dynamic_cast<CPagerFacade*>(facade.Get());
  ASSERT_NE(pagerFacade, nullptr);
  pagerFacade->SetListName(u"LISTE");
  pagerFacade->SetPageNumberMask(u"9 999");
  std::u16string masked;
  (void)CNumericMask(u"9 999").FormatNumber(u"1234", masked);
  EXPECT_EQ(std::u16string(pagerFacade->FormatPageNumber(1234)), masked);
  EXPECT_NE(masked, u"1234");
  pager->SetClassText(1, "PGR-sty10613");
  pager->PrepareOutput(0);
  pager->PrepareOutput(0);
  EXPECT_EQ(pager->GetLinkedList(), list);
  EXPECT_EQ(pager->GetClassText(0), "PGR-sty10001");
  EXPECT_EQ(pager->GetClassText(1), "PGR-sty10613");
  EXPECT_EQ(pager->GetClassText(9), "PGR-sty10627");
  std::u16string two;
  (void)CNumericMask(u"9 999").FormatNumber(u"2", two);
  std::string twoHtml;
  for (char16_t c : two) twoHtml += c == u' ' ? std::string("&nbsp;") : std::string(1, char(c));
  EXPECT_NE(Html(pager).find(">" + twoHtml + "</a>"), std::string::npos) << Html(pager);
  // A name that designates nothing keeps the previous link.
  pagerFacade->SetListName(u"AUCUNE");
  pager->PrepareOutput(0);
  EXPECT_EQ(pager->GetLinkedList(), list);
  EXPECT_THROW(pager->SetPropertyByNumber(kPropCaption, Text("x"), 0), CXPropNomImplemente);
}

TEST_F(PagerKindTest, TheStylePartsAreThePagerAndItsClassTexts) {
  CListControl* list = List(30, 10, 0);
  CPagerControl* pager = Pager(list);
  pager->PrepareOutput(0);  // the class texts named after the pager's styles
  (void)Html(pager);
  // Kind 20 is the pager itself (changes go to it too), 21 to 29 its class texts 1 to 9;
  // no other kind has a part.
  for (int32_t kind = 18; kind <= 31; ++kind) {
    SCOPED_TRACE(kind);
    CStylePartVisitor visitor(pager);
    const bool part = kind >= 20 && kind <= 29;
    EXPECT_EQ(pager->Accept(kind, &visitor), part ? 1 : 0);
    auto* wrapper = dynamic_cast<CIndexedPartWrapper*>(visitor.GetWrapper());
    ASSERT_EQ(wrapper != nullptr, part);
    if (!part) continue;
    const int32_t index = kind - 20;
    EXPECT_EQ(wrapper->GetIndex(), index);
    EXPECT_EQ(wrapper->GetPartFlags(), kind == 20 ? CStylePartWrapper::kFlagApplyToControl : 0u);
    CRefBuffer identifier;
    const char16_t* extra[] = {u"survol"};
    wrapper->GetIdentifier(extra, 1, identifier);
    EXPECT_EQ(std::string(identifier.GetText() ? identifier.GetText() : ""), pager->GetClassText(index) + " survol");
    // The wrapper's facade is what the host is handed.
    CIfacePtr<CElementFacade> facade(visitor.TakeFacade());
    EXPECT_NE(facade.Get(), nullptr);
  }
  // A wrapper done makes the fragment again.
  (void)Html(pager);
  EXPECT_EQ(pager->GetStateBits() & kPagerStale, 0);
  {
    CStylePartVisitor visitor(pager);
    ASSERT_EQ(pager->Accept(23, &visitor), 1);
  }
  EXPECT_NE(pager->GetStateBits() & kPagerStale, 0);
}

// The posted row moves the list; a text that is not exactly a row of the list is
// refused with 310015 and the list stays where it was.
TEST_F(PagerKindTest, APostedRowMovesTheListThroughTheHandler) {
  CListControl* list = List(50, 10, 0);
  CPagerControl* pager = Pager(list);
  const auto post = [&](const char* posted) {
    CValue value = Text(posted);
    return PostAsHost(pager, nullptr, 0, &value);
  };
  EXPECT_EQ(post("20"), 0);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 20);
  std::vector<const char*> refused(std::begin(kLooseNumbers), std::end(kLooseNumbers));
  refused.insert(refused.end(), {"abc", "", "50", "-7", "99999999999999999999", "30 "});
  for (const char* posted : refused) {
    SCOPED_TRACE(posted);
    EXPECT_EQ(post(posted), errors::kErrIndexOutOfRange);
    EXPECT_EQ(list->GetFirstDisplayedRow(), 20);
  }
  EXPECT_EQ(post("30"), 0);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 30);
  // The integer −1 stands for no row: nothing moves, nothing is refused.
  CValue none;
  static_cast<void>(none.SetInt64(-1));
  EXPECT_EQ(PostAsHost(pager, nullptr, 0, &none), 0);
  EXPECT_EQ(list->GetFirstDisplayedRow(), 30);
  EXPECT_EQ(Target(Html(pager), "indice", "4"), "-");
}

// A pager level's bytes, in the saved form or (description) the page-description form.
std::vector<uint8_t> PagerLevel(int32_t version, bool description, int32_t captions = 6, int32_t classes = 10) {
  CSerialStream s(0, 0);
  s.WriteDword(version);
  uint32_t at = 0;
  if (description) {
    s.WriteText("LISTE");
    s.WriteFields(int32_t(1), int32_t(4), int32_t(7));
    at = s.BeginBlock();
  } else {
    at = s.BeginBlock();
    s.WriteTaggedUtf8(u"LISTE", true);
    s.WriteFields(int32_t(1), int32_t(4), int32_t(7));
  }
  s.WriteDword(captions);
  for (int32_t i = 0; i < captions; ++i) s.WriteTaggedUtf8(i == 2 ? u"suivant \u00e9" : u"", true);
  s.WriteDword(classes);
  for (int32_t i = 0; i < classes; ++i) s.WriteText(i == 9 ? "sep" : "");
  s.WriteTaggedUtf8(u"999", true);
  s.EndBlock(at);
  return {s.GetData(), s.GetData() + s.GetLength()};
}

// The error of loading the level's bytes into the pager, 0 when none.
int32_t LoadLevel(CPagerControl* pager, const std::vector<uint8_t>& bytes, bool description) {
  CSerialStream stream(0, 0);
  stream.Write(bytes.data(), uint32_t(bytes.size()));
  stream.Rewind();
  try {
    pager->LoadPagerLevel(stream, description ? CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)
                                              : CSerialOptions{});
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

TEST_F(PagerKindTest, TheSavedBlockReadsBackInBothFormsAndBadBlocksAreRefused) {
  for (bool description : {false, true}) {
    CPagerControl* pager = AddKind<CPagerControl>(m_page, kTypePager, "PGR");
    ASSERT_EQ(LoadLevel(pager, PagerLevel(kPagerVersion, description), description), 0) << description;
    EXPECT_EQ(pager->GetListName(), u"LISTE");
    EXPECT_EQ(pager->GetOptions(), kPagerPostMode);
    EXPECT_EQ(pager->GetDisplayMode(), 4);
    EXPECT_EQ(pager->GetPageLinkCount(), 7);
    EXPECT_EQ(pager->GetCaption(2), u"suivant \u00e9");
    EXPECT_EQ(pager->GetClassText(9), "sep");
    EXPECT_EQ(pager->GetMaskText(), u"999");
    // Lists longer than the pager's are read and their extra entries dropped; shorter
    // ones leave the rest empty.
    ASSERT_EQ(LoadLevel(pager, PagerLevel(kPagerVersion, description, 8, 12), description), 0);
    EXPECT_EQ(pager->GetClassText(9), "sep");
    ASSERT_EQ(LoadLevel(pager, PagerLevel(kPagerVersion, description, 2, 3), description), 0);
    EXPECT_EQ(pager->GetCaption(2), u"");
    m_page->RemoveChild(pager);
  }
  // The whole control saved and loaded back, byte for byte.
  CPagerControl* pager = AddKind<CPagerControl>(m_page, kTypePager, "PGR");
  ASSERT_EQ(LoadLevel(pager, PagerLevel(kPagerVersion, false), false), 0);
  CByteBuffer saved;
  pager->SaveToBuffer(saved);
  CPagerControl* copy = AddKind<CPagerControl>(m_page, kTypePager, "PGR2");
  copy->LoadFromBuffer(saved, nullptr);
  EXPECT_EQ(copy->GetCaption(2), u"suivant \u00e9");
  CByteBuffer again;
  copy->SaveToBuffer(again);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()),
            std::string(reinterpret_cast<const char*>(saved.GetData()), saved.GetSize()));

  std::vector<uint8_t> cut = PagerLevel(kPagerVersion, false);
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> hugeCount = PagerLevel(kPagerVersion, false);
  // The caption count (after version, length, the tagged name and three words).
  const size_t countAt = 8 + (13 + 5) + 12;
  hugeCount[countAt + 3] = 0x7F;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  } kBad[] = {
      {"version 7100", PagerLevel(7100, false), errors::kErrVersionTooOld},
      {"version 7200", PagerLevel(7200, false), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"a count the bytes cannot hold", hugeCount, errors::kErrStreamOverrun},
  };
  for (const auto& bad : kBad) {
    CPagerControl* fresh = AddKind<CPagerControl>(m_page, kTypePager, "PGR3");
    EXPECT_EQ(LoadLevel(fresh, bad.bytes, false), bad.error) << bad.what;
    EXPECT_EQ(fresh->GetListName(), u"") << bad.what;
    EXPECT_EQ(fresh->GetPageLinkCount(), 11) << bad.what;
    m_page->RemoveChild(fresh);
  }
}

TEST_F(PagerKindTest, TheOldDescriptionFormGivesTheCompactLayout) {
  CPagerControl* pager = AddKind<CPagerControl>(m_page, kTypePager, "PGR");
  pager->SetCaption(0, u"gone");
  CSerialStream s(0, 0);
  s.WriteDword(kPagerOldVersion);
  s.WriteText("LISTE");
  s.WriteFields(int32_t(1), int32_t(77), int32_t(88));
  ASSERT_EQ(LoadLevel(pager, {s.GetData(), s.GetData() + s.GetLength()}, true), 0);
  EXPECT_EQ(pager->GetListName(), u"LISTE");
  EXPECT_EQ(pager->GetOptions(), kPagerPostMode | kPagerHideSingle);
  EXPECT_EQ(pager->GetPageLinkCount(), 19);
  EXPECT_EQ(pager->GetDisplayMode(), 3);
  EXPECT_TRUE(pager->GetStateBits() & kPagerCompatLayout);
  EXPECT_EQ(pager->GetCaption(0), u"");
  EXPECT_EQ(pager->GetCaption(kPagerCaptionLinkSeparator), u" ");
  // A description without the pager's words: nothing read, the word given back.
  CSerialStream other(0, 0);
  other.WriteDword(12345);
  other.Rewind();
  pager->LoadPagerLevel(other, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy));
  EXPECT_EQ(other.GetPosition(), 0u);
}

}  // namespace pager_kind_test
}  // namespace qz::test
