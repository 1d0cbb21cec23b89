// Static texts, buttons, links and inline frames on the production road: made through
// the registry on a page attached to the stand-in host, saved and loaded back, their
// blocks refused when cut or out of range, their value rules, the page address of the
// HTML static's caption and the refresh address of the inline frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/basic/button/ButtonControl.h"
#include "controls/basic/button/ButtonFacades.h"
#include "controls/basic/frame/InlineFrameFacade.h"
#include "controls/basic/static/StaticFacades.h"
#include "controls/basic/frame/InlineFrameControl.h"
#include "controls/framework/indexed/ChildLinkList.h"
#include "controls/basic/static/StaticControl.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/InlineFrameKind.h"
#include "engine/kinds/StaticKinds.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/SavedBytes.h"
#include "platform/TextCodec.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace text_link_frame {

constexpr uint32_t kParts = IAjaxRenderer::kWantElementParts;

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

CValue Text(const char16_t* text) {
  CValue value;
  (void)value.SetText(text);
  return value;
}

// What a kind's own block holds, as text.
std::string OwnState(CElement* element) {
  if (auto* frame = dynamic_cast<CInlineFrameControl*>(element)) {
    return U8(frame->GetSource()) + (frame->HasSource() ? "+" : "-");
  }
  if (auto* link = dynamic_cast<CLinkControl*>(element)) {
    return std::to_string(link->GetLinkFlags()) + U8(link->GetAddressPrefix()) + ValueText(link, 38) +
           std::to_string(link->Action().m_nKind);
  }
  if (auto* button = dynamic_cast<CButtonControl*>(element)) {
    return ValueText(button, 38) + std::to_string(button->Action().m_nKind);
  }
  if (auto* block = dynamic_cast<CHtmlStaticControl*>(element)) return std::to_string(block->Items().GetCount());
  return {};
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, int32_t word) { std::memcpy(bytes.data() + at, &word, 4); }

class TextLinkFrameKindTest : public AjaxFixture {
 protected:
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    Manager().SetCurrentProject(nullptr);
    AjaxFixture::TearDown();
  }
  template <class Kind>
  CElementRef Made(int32_t type) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(type, m_page, false, made), 1);
    EXPECT_NE(dynamic_cast<Kind*>(made), nullptr);
    return CElementRef(made);
  }
  // One control of every kind, with state in each block.
  void AddEveryKind(CContainerElement* parent) {
    AddKind<CStaticKind>(parent, kTypeStatic, "LIB_Texte")->SetPropertyByNumber(3, Text(u"Bonjour"), 0);
    AddKind<CHtmlKind>(parent, kTypeHtmlText, "HTM_Texte")->SetPropertyByNumber(1, Text(u"<b>gras</b>"), 0);
    AddKind<CHorizontalRuleKind>(parent, kTypeHorizontalRule, "HR_Trait");
    AddKind<CHtmlStaticKind>(parent, kTypeHtmlStatic, "HTMSTC_Bloc")->SetPropertyByNumber(96, Text(u"[%URL()%]"), 0);
    AddKind<CButtonKind>(parent, kTypeButton, "BTN_Valider")->SetPropertyByNumber(38, Text(u"PAGE_Suite"), 0);
    auto* link = AddKind<CLinkKind>(parent, kTypeLink, "LIEN_Site");
    link->SetAddressPrefix(true, u"https://");
    link->SetValueIsAddress(true);
    link->SetPropertyByNumber(38, Text(u"exemple.fr"), 0);
    AddKind<CInlineFrameKind>(parent, kTypeInlineFrame, "IFRM_Cadre")->SetSourceText(u"PAGE_Cible");
  }
  // A loaded page of the site named PAGE_Cible with a parameter, and the request
  // whose page address is `url`.
  CPage* LoadTargetPage(CTestProject& project, const char16_t* url) {
    project.m_pageKinds = {{u"PAGE_Cible", 1}};
    m_page->SetContextProject(&project);
    auto* target = new CPage(nullptr, 0);
    target->AfterCreate();
    target->SetName(u"PAGE_Cible");
    target->SetContextProject(&project);
    target->SetPropertyByNumber(23, Text(u"a b&c"), 0);
    target->Open(nullptr);
    Manager().AddPage(target);
    target->Release();  // the manager holds it
    m_web.SetText(m_request, "PageUrl", url);
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    return target;
  }
};

TEST_F(TextLinkFrameKindTest, APageOfEveryKindSavesAndLoadsBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Textes", [this](CPage* page) { AddEveryKind(page); });
  EXPECT_EQ(ValueText(loaded->FindElementByName("LIB_Texte", false), 3), "Bonjour");
  EXPECT_EQ(ValueText(loaded->FindElementByName("HTM_Texte", false), 96), "<b>gras</b>");
  EXPECT_NE(dynamic_cast<CHorizontalRuleKind*>(loaded->FindElementByName("HR_Trait", false)), nullptr);
  EXPECT_EQ(ValueText(loaded->FindElementByName("BTN_Valider", false), 38), "PAGE_Suite");
  auto* link = dynamic_cast<CLinkKind*>(loaded->FindElementByName("LIEN_Site", false));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLinkFlags(), kLinkValueIsAddress | kLinkHasPrefix);
  EXPECT_EQ(U8(link->GetAddressPrefix()), "https://");
  auto* frame = dynamic_cast<CInlineFrameKind*>(loaded->FindElementByName("IFRM_Cadre", false));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->HasSource());
  EXPECT_EQ(ValueText(frame, 16), "PAGE_Cible");
  loaded->Release();
}

// The blocks of the kinds that save one: every cut inside raises 310011 and leaves the
// control as it was; a version below or above the range raises 310014 or 310084; the
// oldest and newest versions read.
TEST_F(TextLinkFrameKindTest, SavedBlocksAreRefusedWhenCutOrOutOfRange) {
  struct Case {
    int32_t type;
    int32_t version;
    int32_t oldest;
    int32_t newest;
  };
  const Case cases[] = {
      {kTypeHtmlStatic, kHtmlStaticVersion, kHtmlStaticOldestVersion, kHtmlStaticNewestVersion},
      {kTypeButton, kButtonVersion, kButtonOldestVersion, kButtonNewestVersion},
      {kTypeLink, kLinkVersion, kLinkOldestVersion, kLinkNewestVersion},
      {kTypeInlineFrame, kInlineFrameVersion, kInlineFrameOldestVersion, kInlineFrameNewestVersion},
  };
  AddEveryKind(m_page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CControl* source = nullptr;
    for (int32_t i = 0; i < m_page->GetChildCount(); ++i) {
      CControl* child = m_page->GetChild(i)->AsControl();
      if (child && child->GetTypeCode() == c.type) source = child;
    }
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> bytes = SavedControl(*source);
    const size_t at = LastWord(bytes, c.version);
    ASSERT_GT(at, 0u);
    for (size_t cut = at + 4; cut < bytes.size(); ++cut) {
      CElement* made = nullptr;
      ASSERT_EQ(CreateControl(c.type, m_page, false, made), 1);
      CElementRef held(made);
      const std::string before = OwnState(made);
      const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(LoadControl(*made->AsControl(), part), errors::kErrStreamOverrun) << cut;
      EXPECT_EQ(OwnState(made), before) << cut;
    }
    for (const auto& [version, expected] :
         std::vector<std::pair<int32_t, int32_t>>{{c.oldest - 1, errors::kErrVersionTooOld},
                                                  {c.newest + 1, errors::kErrVersionTooNew},
                                                  {c.oldest, 0},
                                                  {c.newest, 0}}) {
      std::vector<uint8_t> patched = bytes;
      PutWord(patched, at, version);
      CElement* made = nullptr;
      ASSERT_EQ(CreateControl(c.type, m_page, false, made), 1);
      CElementRef held(made);
      EXPECT_EQ(LoadControl(*made->AsControl(), patched), expected) << version;
    }
  }
}

TEST_F(TextLinkFrameKindTest, TheNullCaptionAndTheHtmlTextValue) {
  auto* label = AddKind<CStaticKind>(m_page, kTypeStatic, "LIB_Nul");
  CValue null = Text(u"ignored");
  (void)null.SetFlag400(1);
  label->SetPropertyByNumber(3, null, 0);
  EXPECT_TRUE(label->IsCaptionNull());
  CValue caption;
  label->GetPropertyByNumber(3, caption);
  EXPECT_NE(caption.GetTypeWord() & 0x400, 0);
  EXPECT_EQ(ValueText(label, 3), "");
  label->SetPropertyByNumber(3, Text(u"Texte"), 0);
  EXPECT_FALSE(label->IsCaptionNull());
  EXPECT_EQ(ValueText(label, 21), "Texte");

  auto* html = AddKind<CHtmlKind>(m_page, kTypeHtmlText, "HTM_Valeur");
  html->SetPropertyByNumber(1, Text(u"<i>vu</i>"), 0);
  EXPECT_EQ(ValueText(html, 96), "<i>vu</i>");
  EXPECT_EQ(ValueText(html, 3), "<i>vu</i>");
}

// The HTML static's items are a child-link list: a saved list with links loads into
// the control, its links are found by name, and it saves the same bytes again.
TEST_F(TextLinkFrameKindTest, TheHtmlStaticsItemsAreItsChildLinks) {
  auto* block = AddKind<CHtmlStaticKind>(m_page, kTypeHtmlStatic, "HTMSTC_Liens");
  auto save = [&] {
    CSerialStream stream(0, 0);
    block->SaveState(stream, CSerialOptions{});
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetLength());
  };
  const std::vector<uint8_t> empty = save();
  // The empty list closes the block: its version, its length word, a count of 0.
  constexpr size_t kEmptyList = 12;
  ASSERT_GT(empty.size(), kEmptyList + 4);
  CChildLinkList links(block);
  for (int i = 0; i < 2; ++i) links.AddLink()->Release();
  CSerialStream linkStream(0, 0);
  links.SaveState(linkStream, CSerialOptions{});
  std::vector<uint8_t> withLinks(empty.begin(), empty.end() - kEmptyList);
  withLinks.insert(withLinks.end(), linkStream.GetData(), linkStream.GetData() + linkStream.GetLength());
  // The static's block grows by what the links add.
  const size_t lengthAt = empty.size() - kEmptyList - 4;
  uint32_t length = 0;
  std::memcpy(&length, &withLinks[lengthAt], 4);
  length += linkStream.GetLength() - static_cast<uint32_t>(kEmptyList);
  std::memcpy(&withLinks[lengthAt], &length, 4);

  CSerialStream in(0, 0);
  in.Write(withLinks.data(), static_cast<uint32_t>(withLinks.size()));
  in.Rewind();
  EXPECT_EQ(in.ReadDwordValue(), kTypeHtmlStatic);  // read by whoever makes the control
  block->LoadState(in, CSerialOptions{});
  EXPECT_EQ(block->Items().GetCount(), 2);
  EXPECT_NE(block->FindElement(u"HTMSTC_LiensL2", nullptr, 0), nullptr);
  EXPECT_EQ(save(), withLinks);

  // A cut list is refused and the links stay.
  CSerialStream cut(0, 0);
  cut.Write(withLinks.data(), static_cast<uint32_t>(withLinks.size() - 2));
  cut.Rewind();
  EXPECT_EQ(cut.ReadDwordValue(), kTypeHtmlStatic);
  EXPECT_THROW(block->LoadState(cut, CSerialOptions{}), CXError);
  EXPECT_EQ(block->Items().GetCount(), 2);
}

// The page address lands in the caption as HTML: an address whose parameter text
// holds markup cannot open a tag or leave the attribute it is written in.
TEST_F(TextLinkFrameKindTest, ThePageAddressInAnHtmlCaptionIsEscaped) {
  auto* block = AddKind<CHtmlStaticKind>(m_page, kTypeHtmlStatic, "HTMSTC_Lien");
  block->SetPropertyByNumber(96, Text(u"<a href=\"[%URL()%]\">[%URL()%]</a>"), 0);
  m_web.SetText(m_request, "PageUrl", u"/site/page.awp?p=\"><script>x('1')</script>&q=2");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  const std::string shown = "/site/page.awp?p=&quot;&gt;&lt;script&gt;x(&#39;1&#39;)&lt;/script&gt;&amp;q=2";
  EXPECT_EQ(ValueText(block, 96), "<a href=\"" + shown + "\">" + shown + "</a>");
  // Host flag 4: the static control's answer, no address put in.
  ControlServices().framework.hostFlag4.store(true);
  CValue plain;
  block->CStaticControl::GetProperty96(plain);
  CRefString plainText;
  ASSERT_EQ(CValue::CopyAsString(plain, 0, nullptr, plainText), kValueDone);
  EXPECT_EQ(ValueText(block, 96), U8(plainText.GetText() ? plainText.GetText() : u""));
  ControlServices().framework.hostFlag4.store(false);
  // Without a request the marker gives way to nothing.
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
  EXPECT_EQ(ValueText(block, 96), "<a href=\"\"></a>");
}

TEST(HtmlStaticMarkers, ReplaceEveryMarker) {
  struct Case {
    const char16_t* caption;
    const char16_t* address;
    const char16_t* expected;  // null: no marker, nothing replaced
  };
  const Case cases[] = {
      {u"sans marque", u"/p", nullptr},
      {u"[%URL()%]", u"/p?a=1&b=2", u"/p?a=1&amp;b=2"},
      {u"x[%URL()%]y[%URL()%]z", u"/p", u"x/py/pz"},
      {u"[%URL()%][%URL()%]", u"'\"<>", u"&#39;&quot;&lt;&gt;&#39;&quot;&lt;&gt;"},
      {u"[%URL()%", u"/p", nullptr},
      {u"[%URL()%]", u"", u""},
  };
  for (const Case& c : cases) {
    std::u16string out = u"untouched";
    const bool replaced = CHtmlStaticControl::ReplacePageUrlMarkers(c.caption, c.address, out);
    EXPECT_EQ(replaced, c.expected != nullptr) << U8(c.caption);
    EXPECT_EQ(out, c.expected ? c.expected : u"untouched") << U8(c.caption);
  }
}

TEST_F(TextLinkFrameKindTest, TheLinkValueAddressAndPrefix) {
  auto* link = AddKind<CLinkKind>(m_page, kTypeLink, "LIEN");
  link->SetPropertyByNumber(3, Text(u"Libellé"), 0);
  // Bit 0 clear: the value is the caption.
  link->SetPropertyByNumber(1, Text(u"Autre"), 0);
  EXPECT_EQ(ValueText(link, 3), "Autre");
  EXPECT_EQ(ValueText(link, 38), "");
  // Bit 0 set: the value is the address.
  link->SetValueIsAddress(true);
  link->SetPropertyByNumber(1, Text(u"https://a.fr"), 0);
  EXPECT_EQ(ValueText(link, 1), "https://a.fr");
  EXPECT_EQ(ValueText(link, 3), "Autre");
  // The prefix goes in front of an address that lacks it.
  link->SetAddressPrefix(true, u"mailto:");
  struct Case {
    const char16_t* stored;
    const char* address;
  };
  const Case cases[] = {{u"zoe@a.fr", "mailto:zoe@a.fr"}, {u"mailto:zoe@a.fr", "mailto:zoe@a.fr"}, {u"", "mailto:"}};
  for (const Case& c : cases) {
    link->SetPropertyByNumber(38, Text(c.stored), 0);
    EXPECT_EQ(ValueText(link, 38), c.address) << U8(c.stored);
  }
  // Clearing bit 1 empties the prefix; a link without it saves only its flags word.
  link->SetAddressPrefix(false, u"ignored");
  EXPECT_TRUE(link->GetAddressPrefix().empty());
  const std::vector<uint8_t> bytes = SavedControl(*link);
  const size_t at = LastWord(bytes, kLinkVersion);
  EXPECT_EQ(bytes.size() - at, 12u);  // version, length, flags

  // The link copy of a button carries its action part, its flags cleared.
  auto* button = AddKind<CButtonKind>(m_page, kTypeButton, "BTN");
  button->SetPropertyByNumber(38, Text(u"PAGE_B"), 0);
  CElementFacade* copy = button->MakeLinkCopy();
  ASSERT_NE(copy, nullptr);
  auto* copied = dynamic_cast<CLinkKind*>(&copy->GetElement());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetLinkFlags(), 0u);
  EXPECT_EQ(U8(copied->Action().m_sImageName.GetText()), "PAGE_B");
  copy->Release();
}

// The pending value of a link whose value is its address is applied at output as the
// address, recorded as a change of property 38, and answered with the prefix.
TEST_F(TextLinkFrameKindTest, TheLinkPendingValueBecomesItsAddressAtOutput) {
  auto* link = AddKind<CLinkKind>(m_page, kTypeLink, "LIEN");
  link->SetValueIsAddress(true);
  link->SetAddressPrefix(true, u"https://");
  link->SetPropertyByNumber(16, Text(u"a.fr"), 0);
  EXPECT_EQ(ValueText(link, 16), "https://a.fr");
  m_page->BeginRequestTracking();
  link->PrepareOutput(0);
  bool recorded = false;
  for (const CAccessList::CEntry& entry : m_page->AccessList().Entries()) {
    recorded = recorded || (entry.pElement == link && entry.nProperty == 38);
  }
  EXPECT_TRUE(recorded);
  EXPECT_EQ(ValueText(link, 1), "a.fr");
}

TEST(InlineFrameAddress, TheRefreshAddressIsComposedExactly) {
  struct Case {
    const char* page;
    bool plain;
    const char16_t* name;
    const char16_t* parameter;
    const char* expected;
  };
  const Case cases[] = {
      {"/site/p.awp", false, u"PAGE_Cible", u"", "/site/p.awp?QZ_ACTION_=REFRESH&amp;PAGE_Cible="},
      {"/site/p.awp", true, u"PAGE_Cible", u"12", "/site/p.awp?QZ_ACTION_=REFRESH&PAGE_Cible=12"},
      {"/p", false, u"P&Q=1", u"a b&c=d#e", "/p?QZ_ACTION_=REFRESH&amp;P%26Q%3D1=a%20b%26c%3Dd%23e"},
      {"/p", true, u"Page", u"\u00e9t\u00e9<\"'>", "/p?QZ_ACTION_=REFRESH&Page=%C3%A9t%C3%A9%3C%22%27%3E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CInlineFrameControl::ComposeRefreshAddress(c.page, c.plain, c.name, c.parameter), c.expected);
  }
}

TEST_F(TextLinkFrameKindTest, TheInlineFrameShowsTheLivePageOrItsSource) {
  CTestProject project(u"P");
  CPage* target = LoadTargetPage(project, u"/site/page.awp");
  auto* frame = AddKind<CInlineFrameKind>(m_page, kTypeInlineFrame, "IFRM");
  frame->SetPropertyByNumber(38, Text(u"PAGE_Cible"), 0);
  EXPECT_EQ(U8(frame->GetLocalPageName()), "PAGE_Cible");
  EXPECT_EQ(ValueText(frame, 21), "/site/page.awp?QZ_ACTION_=REFRESH&amp;PAGE_Cible=a%20b%26c");
  frame->SetPlainAmpersand(true);
  EXPECT_EQ(ValueText(frame, 21), "/site/page.awp?QZ_ACTION_=REFRESH&PAGE_Cible=a%20b%26c");
  // A web address, a path from the root and a page not loaded: the source as it is.
  for (const char16_t* source : {u"https://ailleurs.fr/x", u"/site/autre.awp", u"PAGE_Absente"}) {
    frame->SetPropertyByNumber(1, Text(source), 0);
    EXPECT_EQ(ValueText(frame, 21), U8(source));
  }
  // Host flag 4: no local page.
  frame->SetPropertyByNumber(38, Text(u"PAGE_Cible"), 0);
  ControlServices().framework.hostFlag4.store(true);
  EXPECT_EQ(U8(frame->GetLocalPageName()), "");
  EXPECT_EQ(ValueText(frame, 21), "PAGE_Cible");
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_TRUE(Manager().RemovePage(target));
}

TEST_F(TextLinkFrameKindTest, TheInlineFrameSourceFlagAndItsOlderBlock) {
  auto* frame = AddKind<CInlineFrameKind>(m_page, kTypeInlineFrame, "IFRM");
  frame->SetSourceText(u"PAGE_A");
  EXPECT_TRUE(frame->HasSource());
  frame->SetSourceText(u"");
  EXPECT_FALSE(frame->HasSource());
  std::vector<uint8_t> bytes = SavedControl(*frame);
  const size_t at = LastWord(bytes, kInlineFrameVersion);
  ASSERT_EQ(bytes.size() - at, 9u);  // version, length, one zero byte
  EXPECT_EQ(bytes.back(), 0);

  // Version 1001 restores the source through the pending value.
  frame->SetSourceText(u"PAGE_B");
  bytes = SavedControl(*frame);
  PutWord(bytes, LastWord(bytes, kInlineFrameVersion), kInlineFrameOldestVersion);
  CElementRef made = Made<CInlineFrameKind>(kTypeInlineFrame);
  auto* loaded = dynamic_cast<CInlineFrameKind*>(made.Get());
  EXPECT_EQ(LoadControl(*loaded, bytes), 0);
  EXPECT_TRUE(loaded->HasSource());
  EXPECT_EQ(ValueText(loaded, 16), "PAGE_B");
}

// The kinds answer through the AJAX answer writer like any control.
TEST_F(TextLinkFrameKindTest, GoldenAnswers) {
  auto* frame = AddKind<CInlineFrameKind>(m_page, kTypeInlineFrame, "IFRM");
  frame->SetPropertyByNumber(38, Text(u"https://a.fr/?x=1&y=<2>"), 0);
  auto* link = AddKind<CLinkKind>(m_page, kTypeLink, "LIEN");
  link->SetPropertyByNumber(3, Text(u"Voir <tout>"), 0);
  CTestRenderer renderer(kParts);
  const std::string answer = Answer({{frame, 21}, {link, 3}}, renderer);
  EXPECT_EQ(Body(answer),
            "<ZAJAX><CHAMP ALIAS=\"IFRM\" TYPE=\"27\"><PROP NUM=\"21\">https://a.fr/?x=1&amp;y=&lt;2&gt;</PROP></CHAMP>"
            "<CHAMP ALIAS=\"LIEN\" TYPE=\"16\"><PROP NUM=\"3\">Voir &lt;tout&gt;</PROP></CHAMP></ZAJAX>");
}

// The host drives the static family's facades: the HTML static's items are added,
// reached, removed and renumbered through its facade, each facade with one reference.
TEST_F(TextLinkFrameKindTest, TheHtmlStaticsItemsThroughItsFacade) {
  for (const int32_t type : {kTypeStatic, kTypeHtmlText, kTypeHorizontalRule}) {
    CElementRef made = Made<CStaticControl>(type);
    CIfacePtr<CElementFacade> facade(made->GetFacade());
    EXPECT_NE(dynamic_cast<CStaticFacade*>(facade.Get()), nullptr) << type;
    EXPECT_EQ(dynamic_cast<CHtmlStaticFacade*>(facade.Get()), nullptr) << type;
  }
  auto* block = AddKind<CHtmlStaticKind>(m_page, kTypeHtmlStatic, "HTMSTC_Bloc");
  CIfacePtr<CElementFacade> holder(block->GetFacade());
  auto* facade = dynamic_cast<CHtmlStaticFacade*>(holder.Get());
  ASSERT_NE(facade, nullptr);
  CElementFacade* first = facade->AddItem();
  CElementFacade* second = facade->AddItem();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(U8(first->GetElement().GetName()), "HTMSTC_BlocL1");
  EXPECT_EQ(U8(second->GetElement().GetName()), "HTMSTC_BlocL2");
  EXPECT_EQ(block->Items().GetCount(), 2);
  CIfacePtr<CElementFacade> reached(facade->GetItemFacade(1));
  EXPECT_EQ(reached.Get(), second);
  EXPECT_EQ(facade->GetItemFacade(2), nullptr);
  EXPECT_EQ(facade->GetItemFacade(-1), nullptr);
  // Found by name through the control.
  EXPECT_EQ(block->FindElement(u"HTMSTC_BlocL2", nullptr, 0), &second->GetElement());

  // Removing gives back the facade's reference and the list's.
  CElement& leaving = first->GetElement();
  leaving.AddRef();  // kept to watch it
  EXPECT_EQ(leaving.GetRefCount(), 3);
  facade->RemoveItem(first);
  EXPECT_EQ(leaving.GetRefCount(), 1);
  EXPECT_EQ(block->Items().GetCount(), 1);
  // A facade of an element the list does not hold: nothing changes, its reference is
  // given back too.
  leaving.AddRef();
  facade->RemoveItem(leaving.GetFacade());
  leaving.Release();
  EXPECT_EQ(leaving.GetRefCount(), 1);
  leaving.Release();
  EXPECT_EQ(block->Items().GetCount(), 1);

  // Renumbering names the items after their 0-based index.
  facade->RenumberItems();
  EXPECT_EQ(U8(second->GetElement().GetName()), "HTMSTC_BlocL0");
  EXPECT_EQ(second->GetElement().GetOwner(), block);
  second->Release();

  // The items added through the facade are saved with the page.
  CPage* loaded = LoadedBackPage(u"PAGE_Liens", [](CPage* page) {
    auto* saved = AddKind<CHtmlStaticKind>(page, kTypeHtmlStatic, "HTMSTC_Bloc");
    CIfacePtr<CElementFacade> own(saved->GetFacade());
    for (int i = 0; i < 3; ++i) dynamic_cast<CHtmlStaticFacade*>(own.Get())->AddItem()->Release();
  });
  auto* back = dynamic_cast<CHtmlStaticKind*>(loaded->FindElementByName("HTMSTC_Bloc", false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Items().GetCount(), 3);
  loaded->Release();
}

// The button's and the link's facades: the copies, the link's flags and the action
// part through the second interface.
TEST_F(TextLinkFrameKindTest, TheButtonAndLinkFacades) {
  auto* button = AddKind<CButtonKind>(m_page, kTypeButton, "BTN");
  CIfacePtr<CElementFacade> buttonHolder(button->GetFacade());
  auto* buttonFacade = dynamic_cast<CButtonFacade*>(buttonHolder.Get());
  ASSERT_NE(buttonFacade, nullptr);
  CActionPartAccess& action = buttonFacade->GetActionAccess();
  EXPECT_EQ(&action.GetElement(), button);
  const int32_t refs = button->GetRefCount();
  action.AddRef();
  EXPECT_EQ(button->GetRefCount(), refs + 1);
  EXPECT_EQ(action.Release(), refs);

  // The fields of the action part, one by one.
  action.SetActionKind(2);
  action.SetActionFlag(5);
  action.SetActionFirstWord(17);
  action.SetActionSecondWord(23);
  EXPECT_EQ(button->Action().m_nKind, 2);
  EXPECT_EQ(action.GetActionFlag(), 5);
  EXPECT_EQ(action.GetActionFirstWord(), 17);
  EXPECT_EQ(action.GetActionSecondWord(), 23);
  // The first text is the button's property 38, shared with the text given.
  const CRefString text(u"PAGE_Suite");
  action.SetActionText(&text);
  EXPECT_EQ(action.GetActionText()->GetText(), text.GetText());
  EXPECT_EQ(ValueText(button, 38), "PAGE_Suite");
  action.SetActionText(nullptr);
  EXPECT_EQ(ValueText(button, 38), "");
  // The second text: an empty or null text frees it.
  EXPECT_EQ(U8(action.GetActionSecondText()), "");
  action.SetActionSecondText(u"cible");
  EXPECT_EQ(U8(action.GetActionSecondText()), "cible");
  // The query of the action's text, by kind.
  struct Query {
    int32_t kind;
    const char* text;  // null: none
    int32_t flag;
    int32_t word;
  };
  const Query queries[] = {{2, "cible", 1, 17}, {3, "cible", 0, 0}, {1, nullptr, 0, 0}, {0, nullptr, 0, 0}};
  for (const Query& q : queries) {
    action.SetActionKind(q.kind);
    int32_t flag = -1;
    int32_t word = -1;
    const char16_t* answered = action.QueryActionText(&flag, &word);
    EXPECT_EQ(answered ? U8(answered) : std::string("<null>"), q.text ? q.text : "<null>") << q.kind;
    EXPECT_EQ(flag, q.flag) << q.kind;
    EXPECT_EQ(word, q.word) << q.kind;
  }
  action.SetActionSecondText(u"");
  EXPECT_EQ(U8(action.GetActionSecondText()), "");
  // The bytes are copied in and read back as the buffer itself.
  CByteBuffer bytes;
  bytes.Assign("\x01\x02\x03", 3);
  action.SetActionBytes(&bytes);
  bytes.Assign("\x09", 1);
  ASSERT_EQ(action.GetActionBytes()->GetSize(), 3);
  EXPECT_EQ(action.GetActionBytes(), &button->Action().m_oImageBytes);
  action.SetActionBytes(nullptr);
  EXPECT_EQ(button->Action().m_oImageBytes.GetSize(), 0);

  // The link copy of the button, then the button copy of that link.
  button->SetPropertyByNumber(38, Text(u"PAGE_B"), 0);
  CIfacePtr<CElementFacade> linkHolder(buttonFacade->GetLinkCopy());
  auto* linkFacade = dynamic_cast<CLinkFacade*>(linkHolder.Get());
  ASSERT_NE(linkFacade, nullptr);
  EXPECT_EQ(linkFacade->IsValueAddress(), 0);
  EXPECT_EQ(linkFacade->HasAddressPrefix(), 0);
  EXPECT_EQ(U8(linkFacade->GetActionAccess().GetActionText()->GetText()), "PAGE_B");
  auto* link = dynamic_cast<CLinkKind*>(&linkFacade->GetElement());
  ASSERT_NE(link, nullptr);
  linkFacade->SetValueIsAddress(1);
  linkFacade->SetAddressPrefix(1, u"https://");
  EXPECT_EQ(linkFacade->IsValueAddress(), 1);
  EXPECT_EQ(linkFacade->HasAddressPrefix(), 1);
  link->SetPropertyByNumber(1, Text(u"a.fr"), 0);
  EXPECT_EQ(ValueText(link, 1), "https://a.fr");
  CIfacePtr<CElementFacade> backHolder(linkFacade->GetButtonCopy());
  ASSERT_NE(dynamic_cast<CButtonFacade*>(backHolder.Get()), nullptr);
  // It carries the button level (the action part), not the link's address.
  EXPECT_EQ(ValueText(&backHolder->GetElement(), 38), "PAGE_B");
  // Clearing bit 1 empties the prefix; a null prefix counts as empty.
  linkFacade->SetAddressPrefix(0, u"ignored");
  EXPECT_EQ(linkFacade->HasAddressPrefix(), 0);
  EXPECT_TRUE(link->GetAddressPrefix().empty());
  linkFacade->SetAddressPrefix(1, nullptr);
  EXPECT_TRUE(link->GetAddressPrefix().empty());
}

// What the browser keeps of a button or a link is the control's plain client state.
TEST_F(TextLinkFrameKindTest, TheButtonsBrowserStateIsThePlainClientState) {
  auto* button = AddKind<CButtonKind>(m_page, kTypeButton, "BTN");
  auto* link = AddKind<CLinkKind>(m_page, kTypeLink, "LIEN");
  class CQuery final : public IValueQuery {
   public:
    int32_t GetKind() override { return kQueryStateMembers; }
    const char16_t* GetArgument() override { return nullptr; }
  } members;
  for (CClientState* state : {&button->GetClientState(), &link->GetClientState()}) {
    EXPECT_EQ(state->GetMode(), 2);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(*state, members, answer), 1);
  }
  EXPECT_EQ(&button->GetClientState(), &button->GetClientState());  // made once
}

// The inline frame's facade sets the source and answers the local page name. A name
// is local only when the page engine classifies it as a page of the site (kind 1):
// a page known only to the request (kind 5) or of another kind is shown by its source.
TEST_F(TextLinkFrameKindTest, TheInlineFrameFacadeAndTheLocalPageKind) {
  CTestProject project(u"P");
  project.m_pageKinds = {{u"PAGE_Site", 1}, {u"PAGE_Ancien", 4}, {u"PAGE_Autre", 3}};
  m_page->SetContextProject(&project);
  m_web.AddKnownPage(m_request, u"PAGE_Requete");
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  auto* frame = AddKind<CInlineFrameKind>(m_page, kTypeInlineFrame, "IFRM");
  CIfacePtr<CElementFacade> holder(frame->GetFacade());
  auto* facade = dynamic_cast<CInlineFrameFacade*>(holder.Get());
  ASSERT_NE(facade, nullptr);

  struct Case {
    const char16_t* source;
    bool oldKinds;
    const char* local;
  };
  const Case cases[] = {
      {u"PAGE_Site", false, "PAGE_Site"},
      {u"PAGE_Requete", false, ""},
      {u"PAGE_Autre", false, ""},
      {u"PAGE_Ancien", false, ""},
      {u"PAGE_Ancien", true, "PAGE_Ancien"},
      {u"PAGE_Inconnue", false, ""},
      {u"http://PAGE_Site", false, ""},
      {u"/PAGE_Site", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.source));
    Manager().SetOldPageKinds(c.oldKinds ? 1 : 0);
    // The text is the pending value until the page applies it as the source.
    facade->SetSource(c.source);
    EXPECT_TRUE(frame->HasSource());
    EXPECT_EQ(ValueText(frame, 16), U8(c.source));
    EXPECT_EQ(frame->ApplyPendingValue(0), 1);
    EXPECT_EQ(U8(facade->GetLocalPageName()), c.local);
  }
  Manager().SetOldPageKinds(0);
  // An empty or null text: no source, and the saved block holds one zero byte.
  facade->SetSource(nullptr);
  EXPECT_FALSE(frame->HasSource());
  EXPECT_EQ(U8(facade->GetLocalPageName()), "");
  const std::vector<uint8_t> bytes = SavedControl(*frame);
  EXPECT_EQ(bytes.size() - LastWord(bytes, kInlineFrameVersion), 9u);
  m_page->SetContextProject(nullptr);
}

// The button's and the link's blocks of older page data, read after the control level.
class CLegacyButton final : public CButtonControl {
 public:
  explicit CLegacyButton(CElement* owner) : CButtonControl(owner) {}
  using CButtonControl::LoadLegacyButtonBlock;
};
class CLegacyLink final : public CLinkControl {
 public:
  explicit CLegacyLink(CElement* owner) : CLinkControl(owner) {}
  using CLinkControl::LoadLegacyButtonBlock;
  using CLinkControl::LoadLegacyLinkWords;
};

std::string ActionText(CButtonControl* button) {
  return U8(button->Action().m_sImageName.GetText() ? button->Action().m_sImageName.GetText() : u"");
}

Bytes Narrow(const std::string& text) { return Bytes(text.begin(), text.end()) << Bytes{0}; }

// The button's older block of a version: W = 6, the value text (below 7005), the two
// old texts (the second below 7007), the action part (kind 3, second text "second",
// word 9, first text "PAGE_X" from 7002; from 7005 its saved block), and a length
// from 7005. A word 0x5A5A5A5A follows the block.
Bytes LegacyButtonBlock(int32_t version) {
  Bytes payload = Le32(6);
  if (version < 7005) payload = payload << Narrow("valeur");
  payload = payload << Narrow("ancien1");
  if (version < 7007) payload = payload << Narrow("ancien2");
  if (version < 7005) {
    payload = payload << Le32(3) << Narrow("second") << Le32(9);
    if (version >= 7002) payload = payload << Narrow("PAGE_X");
    payload = payload << Bytes(20, 0xEE);
  } else {
    CImageRecord record(3, 1);
    RequireRefOk(record.m_sImageName.SetText(u"PAGE_X"));
    record.m_sSecondText.Set(u"second");
    record.m_nNumber = 9;
    CSerialStream stream;
    record.SaveState(stream);
    payload = payload << Data(stream);
  }
  Bytes bytes = Le32(static_cast<uint32_t>(version));
  if (version >= 7005) bytes = bytes << Le32(static_cast<uint32_t>(payload.size() + 4));
  return bytes << payload << Le32(0x5A5A5A5A);
}

TEST_F(TextLinkFrameKindTest, OlderButtonAndLinkBlocksReadAtEveryVersion) {
  struct Case {
    int32_t version;
    int32_t flag;       // W below 7006, the action part's own flag after
    const char* first;  // the action's first text (a button's property 38)
    const char* old1;   // kept with host flag 4 below 7008
    const char* old2;   // kept with host flag 4 below 7007
    bool valueSet;      // the value text reached the value setter (below 7004): the
                        // link's is its caption; a button has none, which is no error
  };
  const Case cases[] = {
      {7001, 6, "", "ancien1", "ancien2", true},        {7002, 6, "PAGE_X", "ancien1", "ancien2", true},
      {7003, 6, "PAGE_X", "ancien1", "ancien2", true},  {7004, 6, "PAGE_X", "ancien1", "ancien2", false},
      {7005, 6, "PAGE_X", "ancien1", "ancien2", false}, {7006, 1, "PAGE_X", "ancien1", "ancien2", false},
      {7007, 1, "PAGE_X", "ancien1", "", false},        {7008, 1, "PAGE_X", "", "", false},
  };
  for (const bool flag4 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.version << (flag4 ? " with host flag 4" : ""));
      auto* made = new CLegacyLink(m_page);
      CElementRef held(made);
      ASSERT_EQ(made->AfterCreate(), 1);
      made->SetPropertyByNumber(3, Text(u"avant"), 0);
      ControlServices().framework.hostFlag4.store(flag4);
      CSerialStream stream;
      Load(stream, LegacyButtonBlock(c.version));
      EXPECT_EQ(made->LoadLegacyButtonBlock(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)),
                c.version);
      ControlServices().framework.hostFlag4.store(false);
      EXPECT_EQ(stream.ReadDwordValue(), 0x5A5A5A5A);
      EXPECT_EQ(made->Action().m_nKind, 3);
      EXPECT_EQ(made->Action().m_nValue, c.flag);
      EXPECT_EQ(made->Action().m_nNumber, 9);
      EXPECT_EQ(U8(made->Action().m_sSecondText.GetText()), "second");
      EXPECT_EQ(ActionText(made), c.first);
      EXPECT_EQ(U8(made->GetOldText1().GetText() ? made->GetOldText1().GetText() : u""), flag4 ? c.old1 : "");
      EXPECT_EQ(U8(made->GetOldText2().GetText() ? made->GetOldText2().GetText() : u""), flag4 ? c.old2 : "");
      EXPECT_EQ(ValueText(made, 1), c.valueSet ? "valeur" : "avant");
    }
  }
  // Outside 7001..7099, and cut inside.
  for (const int32_t version : {7000, 7100}) {
    auto* made = new CLegacyLink(m_page);
    CElementRef held(made);
    ASSERT_EQ(made->AfterCreate(), 1);
    Bytes bytes = LegacyButtonBlock(7008);
    PutWord(bytes, 0, version);
    CSerialStream wrong;
    Load(wrong, bytes);
    EXPECT_THROW(
        (void)made->LoadLegacyButtonBlock(wrong, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)),
        CXError);
  }
  {
    auto* button = new CLegacyButton(m_page);
    CElementRef held(button);
    ASSERT_EQ(button->AfterCreate(), 1);
    CSerialStream stream;
    Load(stream, LegacyButtonBlock(7003));
    EXPECT_EQ(button->LoadLegacyButtonBlock(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)),
              7003);
    EXPECT_EQ(ActionText(button), "PAGE_X");
  }
  const Bytes whole = LegacyButtonBlock(7003);
  for (size_t cut = 4; cut < whole.size() - 4; cut += 3) {
    auto* made = new CLegacyLink(m_page);
    CElementRef held(made);
    ASSERT_EQ(made->AfterCreate(), 1);
    CSerialStream stream;
    Load(stream, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_THROW(
        (void)made->LoadLegacyButtonBlock(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)),
        CXError)
        << cut;
    EXPECT_EQ(ActionText(made), "") << cut;  // nothing taken
  }

  // The link's words after the button's block of that version.
  struct LinkCase {
    int32_t version;
    Bytes words;
    uint32_t flags;
    const char* prefix;
  };
  CSerialStream tagged;
  tagged.WriteTextInMode(u"https://", kTextModeTagged, 1252);
  const LinkCase links[] = {
      {7001, {}, kLinkValueIsAddress, ""},
      {7002, {}, kLinkValueIsAddress, ""},
      {7003, Le32(1) << Le32(1) << Narrow("mailto:") << Le32(77), kLinkValueIsAddress | kLinkHasPrefix, "mailto:"},
      {7005, Le32(0) << Le32(1) << Data(tagged) << Le32(77), kLinkHasPrefix, "https://"},
      {7008, Le32(0) << Le32(0) << Le32(77), 0, ""},
  };
  for (const LinkCase& c : links) {
    SCOPED_TRACE(c.version);
    auto* link = new CLegacyLink(m_page);
    CElementRef held(link);
    ASSERT_EQ(link->AfterCreate(), 1);
    CSerialStream stream;
    Load(stream, c.words << Le32(0x5A5A5A5A));
    link->LoadLegacyLinkWords(stream, c.version);
    EXPECT_EQ(stream.ReadDwordValue(), 0x5A5A5A5A);
    EXPECT_EQ(link->GetLinkFlags(), c.flags);
    EXPECT_EQ(U8(link->GetAddressPrefix()), c.prefix);
  }
}

}  // namespace text_link_frame
}  // namespace qz::test
