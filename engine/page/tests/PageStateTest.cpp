#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "engine/page/PageStateLoader.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/testing/TestClock.h"
#include "foundation/time/Clock.h"
#include "standins/host/HostServicesStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

CElement* MakeSavedStateControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  return new CTrackedControl(type, "");
}

Bytes Z(const char* text) {
  Bytes bytes(text, text + std::char_traits<char>::length(text));
  bytes.push_back(0);
  return bytes;
}

Bytes Le64(uint64_t v) { return Le32(uint32_t(v)) << Le32(uint32_t(v >> 32)); }

// A length-prefixed block whose length counts itself.
Bytes LengthBlock(const Bytes& content) { return Le32(uint32_t(content.size() + 4)) << content; }

// A control of the older layout (control block 606 around a visual part 602).
Bytes OldControl(uint32_t type, const char* name, int32_t x) {
  const Bytes fields = Le32(602) << Z(name) << Le64(77) << Le32(uint32_t(x)) << Le32(2) << Le32(30) << Le32(40)
                                 << Le32(1) << Le32(0) << Z("") << Z("") << Z("")  // visible, state, three texts
                                 << Le32(uint32_t(x)) << Le32(2)                   // the position again
                                 << Z("") << Le32(0) << Z("") << Bytes{0, 0}       // caption, unused, pending
                                 << Z("") << Le32(0) << Le32(0) << Le32(0)         // binding, flags, unused
                                 << Z("") << Le32(0) << Le32(0x11) << Le32(0x22);  // groups, unused, colours
  return Le32(type) << Le32(606) << LengthBlock(fields);
}

Bytes Header(uint32_t version, uint32_t format) { return Le32(2) << Le32(version) << Le32(format) << Le32(0); }

class PageStateTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ControlServices().framework.savedChildFactory.store(&MakeSavedStateControl);
  }
  void TearDown() override {
    ControlServices().framework.savedChildFactory.store(nullptr);
    EngineFixture::TearDown();
  }
  // A new page: its saved state is the header, the element blocks, its default style
  // record and the page block.
  static CPage* BarePage() { return new CPage(nullptr, 0); }
  // The saved form of a new page's style record.
  static Bytes DefaultStyle() {
    CElementRef page(BarePage());
    CSerialStream stream(0, 4096);
    static_cast<CPage*>(page.Get())->GetStyleRecord()->SaveState(stream);
    return Data(stream);
  }
  static Bytes Saved(CPage& page, uint32_t bits = 0) {
    CSerialStream stream(0, 65536);
    page.WriteHeader(stream, CSerialOptions{bits, -1, -1});
    stream.EncodeAndRewind();
    return Data(stream);
  }
  // Loads the bytes into a new bare page; answers the error number (0 on success).
  static int32_t LoadInto(CPage& page, const Bytes& bytes, bool skipChildren = false) {
    return ErrorOf([&] { page.LoadFromBuffer(bytes.data(), bytes.size(), skipChildren, nullptr); });
  }
  // Where the page block starts in the plain saved state of a bare page.
  static size_t PageBlockOffset(CPage& page) {
    CSerialStream stream(0, 65536);
    page.CVisualElement::SaveState(stream, CSerialOptions{});
    page.GetStyleRecord()->SaveState(stream);
    return 16 + stream.GetLength();
  }
};

void FillSettings(CPage& page) {
  CPageSettings& s = page.Settings();
  s.m_sTitle = u"Titre \u00e9t\u00e9";
  s.m_sHostTextA = u"A";
  s.m_sFrameList = u"F1,F2";
  s.m_sParamName = u"P";
  s.m_sParamValue = u"V";
  s.m_sHostTextB = u"B";
  s.m_sVirtualPath = u"/v";
  s.m_sRightsPages = u"R1\r\n";
  s.m_sKeywords = u"k\u20ac";
  s.m_sDescription = u"d";
  s.m_llDeadline = 0x1122334455667788LL;
  s.m_sDeadlineText1 = u"t1";
  s.m_sDeadlineText2 = u"";
  s.m_nDeadlineFlags = 9;
  s.m_anVisualPair[0] = 3;
  s.m_anVisualPair[1] = -7;
  s.m_sHostTextC = u"C";
  s.m_sHtmlHeader = u"<h>";
  s.m_sHtmlFooter = u"<f>";
  s.m_nLayoutMode = 2;
  page.AddGroupName(u"G1");
  page.SetPageMode(3);
  page.SetOption(3, true);
  page.SetOption(6, false);
  page.GetPlaneState()->SetOptions(0x5);
}

void ExpectSameSettings(CPage& a, CPage& b) {
  const CPageSettings& x = a.Settings();
  const CPageSettings& y = b.Settings();
  EXPECT_EQ(x.m_sTitle, y.m_sTitle);
  EXPECT_EQ(x.m_sHostTextA, y.m_sHostTextA);
  EXPECT_EQ(a.GetGroupNames(), b.GetGroupNames());
  EXPECT_EQ(x.m_sFrameList, y.m_sFrameList);
  EXPECT_EQ(x.m_sParamName, y.m_sParamName);
  EXPECT_EQ(x.m_sParamValue, y.m_sParamValue);
  EXPECT_EQ(x.m_sHostTextB, y.m_sHostTextB);
  EXPECT_EQ(a.GetOptions2(), b.GetOptions2());
  EXPECT_EQ(a.GetPageMode(), b.GetPageMode());
  EXPECT_EQ(x.m_sVirtualPath, y.m_sVirtualPath);
  EXPECT_EQ(x.m_sRightsPages, y.m_sRightsPages);
  EXPECT_EQ(x.m_sKeywords, y.m_sKeywords);
  EXPECT_EQ(x.m_sDescription, y.m_sDescription);
  EXPECT_EQ(x.m_llDeadline, y.m_llDeadline);
  EXPECT_EQ(x.m_sDeadlineText1, y.m_sDeadlineText1);
  EXPECT_EQ(x.m_sDeadlineText2, y.m_sDeadlineText2);
  EXPECT_EQ(x.m_nDeadlineFlags, y.m_nDeadlineFlags);
  EXPECT_EQ(x.m_anVisualPair[0], y.m_anVisualPair[0]);
  EXPECT_EQ(x.m_anVisualPair[1], y.m_anVisualPair[1]);
  EXPECT_EQ(x.m_sHostTextC, y.m_sHostTextC);
  EXPECT_EQ(x.m_sHtmlHeader, y.m_sHtmlHeader);
  EXPECT_EQ(x.m_sHtmlFooter, y.m_sHtmlFooter);
  EXPECT_EQ(a.GetPageOptions(), b.GetPageOptions());
  EXPECT_EQ(x.m_nLayoutMode, y.m_nLayoutMode);
  EXPECT_EQ(a.GetPlaneState()->GetOptions(), b.GetPlaneState()->GetOptions());
}

TEST_F(PageStateTest, HeadersAreByteExactAndCompressionLeavesTheFirstFourWordsPlain) {
  CElementRef page(BarePage());
  CPage& p = *static_cast<CPage*>(page.Get());
  const Bytes plain = Saved(p);
  EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 16), Header(0x60009, 7158));

  CByteBuffer buffer;
  p.SaveToBuffer(buffer);
  const Bytes compressed(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  ASSERT_GT(compressed.size(), 16u);
  EXPECT_EQ(Bytes(compressed.begin(), compressed.begin() + 16), Le32(2) << Le32(0x60009) << Le32(7158) << Le32(1));
  // What follows the flag is not the plain element blocks.
  EXPECT_NE(Bytes(compressed.begin() + 16, compressed.end()), Bytes(plain.begin() + 16, plain.end()));
}

TEST_F(PageStateTest, TheTwentyTwoFieldsAndTheControlTreeComeBackPlainAndCompressed) {
  CElementRef source(new CPage(nullptr, 0));
  CPage& a = *static_cast<CPage*>(source.Get());
  a.AfterCreate();
  a.SetName(u"PAGE_A");
  FillSettings(a);
  CTrackedControl* cell = AddTracked(&a, 3, "CELL");
  AddTracked(cell, 2, "EDT1");
  AddTracked(&a, 4, "BTN1");

  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    Bytes bytes;
    if (compressed) {
      CByteBuffer buffer;
      a.SaveToBuffer(buffer);
      bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    } else {
      bytes = Saved(a);
    }
    CElementRef target(new CPage(nullptr, 0));
    CPage& b = *static_cast<CPage*>(target.Get());
    b.AfterCreate();
    ASSERT_EQ(LoadInto(b, bytes), 0);
    ExpectSameSettings(a, b);
    EXPECT_EQ(b.GetFormat(), 7158u);
    EXPECT_EQ(b.GetLoadCodePage(), -1);
    ASSERT_EQ(b.GetChildCount(), 2);
    EXPECT_EQ(b.Elements().size(), 3u);  // listed again as the tree was made
    CElement* edit = b.FindElementByName("EDT1", false);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetTypeCode(), 2);
    EXPECT_EQ(edit->GetOwner(), b.FindElementByName("CELL", false));
    // Saved again, the state is the same.
    EXPECT_EQ(Saved(b), Saved(a));
  }
}

TEST_F(PageStateTest, RestoringInPlaceReplacesTheChildrenUnlessSkipped) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  AddTracked(&a, 2, "NEW1");
  const Bytes bytes = Saved(a);

  CElementRef target(BarePage());
  CPage& b = *static_cast<CPage*>(target.Get());
  AddTracked(&b, 2, "OLD1");
  AddTracked(&b, 2, "OLD2");
  ASSERT_EQ(LoadInto(b, bytes, true), 0);
  EXPECT_EQ(b.GetChildCount(), 2);
  ASSERT_EQ(LoadInto(b, bytes), 0);
  ASSERT_EQ(b.GetChildCount(), 1);
  EXPECT_NE(b.FindElementByName("NEW1", false), nullptr);
  EXPECT_EQ(b.FindElementByName("OLD1", false), nullptr);
}

// The controls a load makes share their memory: a control held past its page, or past
// the page's next load, stays whole, and each goes when its last holder lets it go
// (the address checker sees a use after that, as it does for any element).
TEST_F(PageStateTest, LoadedControlsOutliveTheirPageAndItsNextLoad) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  CTrackedControl* cell = AddTracked(&a, 3, "CELL");
  for (int i = 0; i < 40; ++i) AddTracked(cell, 2, ("EDIT" + std::to_string(i)).c_str());
  const Bytes bytes = Saved(a);

  CElementRef target(BarePage());
  CPage& b = *static_cast<CPage*>(target.Get());
  ASSERT_EQ(LoadInto(b, bytes), 0);
  CElementRef first(b.FindElementByName("EDIT7", false));
  ASSERT_NE(first.Get(), nullptr);
  first->AddRef();
  // Loaded again, the page makes new controls; the one held keeps its name.
  ASSERT_EQ(LoadInto(b, bytes), 0);
  CElementRef second(b.FindElementByName("EDIT7", false));
  ASSERT_NE(second.Get(), nullptr);
  second->AddRef();
  EXPECT_NE(second.Get(), first.Get());
  // A control made outside any load lives on its own, beside the loaded ones.
  AddTracked(&b, 2, "LATER");
  target.Reset();
  EXPECT_STREQ(first->GetAlias(), "EDIT7");
  EXPECT_STREQ(second->GetAlias(), "EDIT7");
  EXPECT_EQ(std::u16string(second->GetName()), u"EDIT7");
  // A loaded name given up for another, and the name a load gave matched as any.
  first->SetName(u"RENAMED");
  EXPECT_EQ(std::u16string(first->GetName()), u"RENAMED");
  EXPECT_EQ(second->FindElement(u"edit7", nullptr, kFindSelf), second.Get());
}

// The aliases a load brings are taken: a control registered on the loaded page under
// the name of a loaded one gets another alias, as it does on the page it was saved from.
TEST_F(PageStateTest, AliasesOfALoadedTreeAreTakenForLaterControls) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  CTrackedControl* cell = AddTracked(&a, 3, "CELL");
  AddTracked(cell, 2, "EDIT");
  const Bytes bytes = Saved(a);

  CElementRef target(BarePage());
  CPage& b = *static_cast<CPage*>(target.Get());
  ASSERT_EQ(LoadInto(b, bytes), 0);
  for (CPage* page : {&a, &b}) {
    for (const char* name : {"CELL", "EDIT"}) {
      SCOPED_TRACE(std::string(page == &a ? "saved page, " : "loaded page, ") + name);
      CTrackedControl* later = AddTracked(page, 2, "");
      const std::u16string wide(name, name + std::strlen(name));
      later->SetName(wide.c_str());
      later->RegisterSubElement(2, page);
      EXPECT_STRNE(later->GetAlias(), name);
      EXPECT_NE(page->FindElementByName(name, false), later);
    }
  }
}

// A control whose state is loaded in place takes the alias of that state: its old
// alias is free again, its new one taken.
TEST_F(PageStateTest, AControlLoadedInPlaceMovesToItsNewAlias) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  CTrackedControl* old = AddTracked(&a, 2, "OLD");
  CTrackedControl* model = new CTrackedControl(2, "NEW");
  ASSERT_EQ(old->CopyStateFrom(*model), 1);
  model->Release();
  ASSERT_STREQ(old->GetAlias(), "NEW");
  for (const char* name : {"NEW", "OLD"}) {
    SCOPED_TRACE(name);
    CTrackedControl* later = AddTracked(&a, 2, "");
    const std::u16string wide(name, name + std::strlen(name));
    later->SetName(wide.c_str());
    later->RegisterSubElement(2, &a);
    EXPECT_EQ(std::string(later->GetAlias()) == name, std::string(name) == "OLD");
  }
}

TEST_F(PageStateTest, CopyStateToCarriesEverythingAndDropsErrors) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  FillSettings(a);
  AddTracked(&a, 2, "EDT1");
  CElementRef target(BarePage());
  CPage& b = *static_cast<CPage*>(target.Get());
  a.CopyStateTo(b);
  ExpectSameSettings(a, b);
  EXPECT_NE(b.FindElementByName("EDT1", false), nullptr);

  // A child the factory cannot make fails the load; the error stays inside.
  AddTracked(&a, 500, "BAD");
  CElementRef other(BarePage());
  EXPECT_NO_THROW(a.CopyStateTo(*static_cast<CPage*>(other.Get())));
}

TEST_F(PageStateTest, BadStatesGiveTheirNumberedErrorAndPutTheCodePageBack) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  FillSettings(a);
  const Bytes good = Saved(a);
  const size_t block = PageBlockOffset(a);
  auto with = [&](size_t at, const Bytes& word) {
    Bytes bytes = good;
    std::copy(word.begin(), word.end(), bytes.begin() + long(at));
    return bytes;
  };
  const Bytes pageBlock(good.begin() + long(block), good.end());
  auto legacyWithChild = [&](uint32_t type) {
    return Header(0x60008, 7158) << DefaultStyle() << pageBlock << Le32(1) << Le32(type);
  };
  Bytes compressedGarbage = Header(0x60009, 7158);
  compressedGarbage[12] = 1;
  compressedGarbage = compressedGarbage << Bytes{0x13, 0x37, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"format word 3", with(0, Le32(3)), 310013},
      {"format word -1", with(0, Le32(0xFFFFFFFF)), 310013},
      {"version 0x60005", with(4, Le32(0x60005)), 310014},
      {"version 0x6000A", with(4, Le32(0x6000A)), 310084},
      {"version 0x50009", with(4, Le32(0x50009)), 310014},
      {"version 0x70009", with(4, Le32(0x70009)), 310014},
      {"page format 7000", with(8, Le32(7000)), 310014},
      {"page format 7201", with(8, Le32(7201)), 310084},
      {"page block length too short", with(block, Le32(8)), 310011},
      {"cut in the page block", Bytes(good.begin(), good.begin() + long(block) + 12), 310011},
      {"cut in the element blocks", Bytes(good.begin(), good.begin() + 30), 310011},
      {"nothing after the header", Header(0x60009, 7158), 310011},
      {"empty", Bytes{}, 310011},
      {"compressed garbage", compressedGarbage, 310011},
      {"unknown child type", legacyWithChild(500), 310012},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CElementRef target(BarePage());
    CPage& b = *static_cast<CPage*>(target.Get());
    b.SetLoadCodePage(850);
    EXPECT_EQ(LoadInto(b, c.bytes), c.error);
    EXPECT_EQ(b.GetLoadCodePage(), 850);
  }
}

TEST_F(PageStateTest, ExtraBytesAtTheEndOfThePageBlockArePassedOver) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  FillSettings(a);
  Bytes bytes = Saved(a);
  const size_t block = PageBlockOffset(a);
  const uint32_t length = uint32_t(bytes.size() - block);
  const Bytes grown = Le32(length + 6);
  std::copy(grown.begin(), grown.end(), bytes.begin() + long(block));
  bytes = bytes << Bytes{1, 2, 3, 4, 5, 6};
  CElementRef target(BarePage());
  ASSERT_EQ(LoadInto(*static_cast<CPage*>(target.Get()), bytes), 0);
  ExpectSameSettings(a, *static_cast<CPage*>(target.Get()));
}

TEST_F(PageStateTest, TheOlderLayoutReadsTheChildrenAfterThePageBlock) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  FillSettings(a);
  const Bytes current = Saved(a);
  const size_t block = PageBlockOffset(a);
  // Version 0x60008: no element blocks; the page block, then the child list.
  const Bytes pageBlock(current.begin() + long(block), current.end());
  const Bytes legacy = Header(0x60008, 7158) << DefaultStyle() << pageBlock << Le32(2) << OldControl(2, "ANCIEN", 5)
                                             << OldControl(4, "BOUTON", 9);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    CElementRef target(BarePage());
    CPage& b = *static_cast<CPage*>(target.Get());
    ASSERT_EQ(LoadInto(b, legacy, skip), 0);
    ExpectSameSettings(a, b);
    if (skip) {
      EXPECT_EQ(b.GetChildCount(), 0);
      continue;
    }
    ASSERT_EQ(b.GetChildCount(), 2);
    CElement* old = b.GetChild(0);
    EXPECT_EQ(std::u16string(old->GetName()), u"ANCIEN");
    EXPECT_EQ(old->GetTypeCode(), 2);
    EXPECT_EQ(old->AsVisual()->GetX(), 5);
    EXPECT_EQ(b.GetChild(1)->GetTypeCode(), 4);
  }
}

// A page that the host gives a Cyrillic locale reads the 8-bit texts of its older
// controls in code page 1251: the tooltip, and the caption and pending value saved as
// 8-bit text values (versions 613 to 619).
TEST_F(PageStateTest, TheOlderLayoutReadsEightBitTextsInTheControlsCodePage) {
  constexpr int32_t kCyrillicCharset = 204;
  IHostLocale* cyrillic = static_cast<IHostLocale*>(testing::StandInHost().NewLocale(0));
  testing::StandInHost().SetLocaleFlag(cyrillic, kLocaleCharset, kCyrillicCharset);
  standin::HostServicesClient services{testing::StandInHost().Handle()};
  services.SetLocale(cyrillic);
  auto narrowValue = [](const char* bytes) {
    CValue value;
    EXPECT_EQ(value.SetBufferFromText(bytes), 0);
    CSerialStream stream(0, 256);
    value.Save(stream);
    return Data(stream);
  };
  const char* kCyrillicBytes = "\xC6\xE8\xEC";  // "Жим" in code page 1251
  const Bytes fields = Le32(602) << Z("ANCIEN") << Le64(77) << Le32(5) << Le32(2) << Le32(30) << Le32(40) << Le32(1)
                                 << Le32(0) << Z(kCyrillicBytes) << Z("") << Z("")  // visible, state, three texts
                                 << Le32(5) << Le32(2)                              // the position again
                                 << narrowValue(kCyrillicBytes) << Le32(0)          // caption, unused
                                 << narrowValue(kCyrillicBytes) << Bytes{0, 0}      // pending value, unused
                                 << Z("") << Le32(0) << Le32(0) << Le32(0)          // binding, flags, unused
                                 << Z("") << Le32(0) << Le32(0x11) << Le32(0x22)    // groups, unused, colours
                                 << Z("ANCIEN") << Z("") << Z("")                   // alias, binding name, cursor
                                 << Z("") << Z("") << Le32(0) << Z("");             // HTML, Unicode word, variable
  const Bytes control = Le32(2) << Le32(614) << LengthBlock(fields);

  CElementRef source(BarePage());
  const Bytes current = Saved(*static_cast<CPage*>(source.Get()));
  const Bytes pageBlock(current.begin() + long(PageBlockOffset(*static_cast<CPage*>(source.Get()))), current.end());
  const Bytes legacy = Header(0x60008, 7158) << DefaultStyle() << pageBlock << Le32(1) << control;
  {
    CElementRef target(BarePage());
    CPage& page = *static_cast<CPage*>(target.Get());
    page.GetPageHolder()->Attach(Host(), &page);
    ASSERT_EQ(LoadInto(page, legacy), 0);
    ASSERT_EQ(page.GetChildCount(), 1);
    auto* old = static_cast<CControl*>(page.GetChild(0));
    const std::u16string expected = u"\u0416\u0438\u043C";
    EXPECT_EQ(std::u16string(old->GetTooltip()), expected);
    CValue caption;
    old->GetCaptionValue(caption);
    for (const CValue* value : {static_cast<const CValue*>(&caption), &old->GetPendingValue()}) {
      EXPECT_EQ(value->GetTypeCode(), kTypeWideText);
      CRefString text;
      ASSERT_LT(value->GetAsString(text, nullptr), kValueFirstError);
      EXPECT_EQ(std::u16string(text.GetText()), expected);
    }
    page.GetPageHolder()->Detach(false, false);
  }
  services.SetLocale(nullptr);
  cyrillic->Release();
}

// A page made from the same inputs (the clock and tick count included, which its
// element identifiers come from) in a freshly attached module saves the same bytes.
TEST_F(PageStateTest, TheSamePageFromTheSameInputsSavesTheSameBytes) {
  CFixedClock clock;
  auto saveFresh = [&] {
    ResetModule();
    CAttachBlock attach{12, testing::StandInHost().Handle(), 0, 0, nullptr};
    EXPECT_EQ(Execution(kCommandAttach, &attach), 1);
    ControlServices().framework.elementIdentifierCounter.store(0);
    CElementRef made(BarePage());
    CPage& page = *static_cast<CPage*>(made.Get());
    page.SetName(u"PAGE_Commande");
    FillSettings(page);
    AddTracked(&page, 2, "SAI_Nom");
    CTrackedControl* box = AddTracked(&page, 5, "INT_Options");
    AddTracked(box, 51, "INT_Options_1");
    AddTracked(&page, 7, "SEL_Pays");
    CByteBuffer saved;
    page.SaveToBuffer(saved);
    // Real time passes between the two makings: the system's tick count moves on.
    const uint32_t tick = GetSystemClock().GetTickCount();
    while (GetSystemClock().GetTickCount() == tick) std::this_thread::yield();
    return Bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  };
  const Bytes first = saveFresh();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(saveFresh(), first);
}

// Page blocks of older formats, built field by field.
TEST_F(PageStateTest, OlderFormatsReadTheirOwnFields) {
  // Format 7020: option bits 0 to 5 come from the block's own words; bit 6 is set.
  const Bytes block7020 =
      Z("Titre") << Z("HA")                        // a
                 << Bytes(12, 0) << Le32(1)        // b: option bit 2
                 << Z("G1\r\n\r\nG\r2\r\n")        // c: normalised
                 << Bytes(4, 0) << Le32(1)         // d: option bit 0
                 << Z("FR")                        // e
                 << Le32(1) << Le32(1)             // f: option bit 1, d = 1
                 << Z("PN") << Z("PV") << Z("HB")  // g
                 << Le32(0x40 | 0x80 | 0x4)        // h: old flags
                 << Le32(1)                        // i: option bit 3
                 << Le32(0x123456)                 // j: background colour
                 << Le32(4)                        // k: page mode
                 << Z("/vp")                       // l
                 << Le32(0x2 | 0x4)                // m': option bits 4 and 5, layout 1
                 << Z("RP")                        // n
                 << Z("curseur");                  // o
  {
    CElementRef target(BarePage());
    CPage& b = *static_cast<CPage*>(target.Get());
    b.SetOption(6, false);
    ASSERT_EQ(LoadInto(b, Header(0x60008, 7020) << DefaultStyle() << LengthBlock(block7020) << Le32(0)), 0);
    const CPageSettings& s = b.Settings();
    EXPECT_EQ(s.m_sTitle, u"Titre");
    EXPECT_EQ(b.GetGroupNames(), u"G1\r\nG2\r\n");
    EXPECT_EQ(b.GetPageOptions(), 0x7Fu);
    EXPECT_EQ(b.GetOptions2(), 0x83u);
    EXPECT_EQ(b.GetPageMode(), 4);
    EXPECT_EQ(s.m_sParamName, u"PN");
    EXPECT_EQ(s.m_sHostTextB, u"HB");
    EXPECT_EQ(s.m_sVirtualPath, u"/vp");
    EXPECT_EQ(s.m_nLayoutMode, 1);
    EXPECT_EQ(s.m_sRightsPages, u"RP");
    EXPECT_EQ(b.GetFormat(), 7020u);
  }
  // Format 7010 without the word d: no parameters; the page mode stays; layout 1.
  const Bytes block7010 = Z("T") << Z("") << Bytes(12, 0) << Le32(0) << Z("") << Bytes(4, 0) << Le32(0) << Z("")
                                 << Le32(0);
  {
    CElementRef target(BarePage());
    CPage& b = *static_cast<CPage*>(target.Get());
    b.Settings().m_sParamName = u"kept";
    ASSERT_EQ(LoadInto(b, Header(0x60008, 7010) << DefaultStyle() << LengthBlock(block7010) << Le32(0)), 0);
    EXPECT_EQ(b.Settings().m_sParamName, u"kept");
    EXPECT_EQ(b.GetPageMode(), 0);
    EXPECT_EQ(b.Settings().m_nLayoutMode, 1);
    EXPECT_EQ(b.GetPageOptions(), 1u << 6);
  }
  // With d set, a format below 7015 takes page mode 1 and reads the parameters.
  const Bytes block7010d = Z("T") << Z("") << Bytes(12, 0) << Le32(0) << Z("") << Bytes(4, 0) << Le32(0) << Z("")
                                  << Le32(0) << Le32(1) << Z("N") << Z("V");
  {
    CElementRef target(BarePage());
    CPage& b = *static_cast<CPage*>(target.Get());
    ASSERT_EQ(LoadInto(b, Header(0x60008, 7010) << DefaultStyle() << LengthBlock(block7010d) << Le32(0)), 0);
    EXPECT_EQ(b.Settings().m_sParamValue, u"V");
    EXPECT_EQ(b.GetPageMode(), 1);
  }
}

TEST(PageStateFlags, OldFlagsConversion) {
  const struct {
    int32_t w;
    uint32_t options2;
  } cases[] = {
      {0, 0x80},          {0x40, 0x80},       {0x80, 0x80},        {0xC0, 0x81},
      {0x2, 0x82},        {0x4, 0x82},        {0x4000, 0x82},      {0x20000, 0x82},
      {0x20000000, 0x90}, {0x4000000, 0x84},  {0x240060C0, 0x97},  {-1, 0x93},
      {INT32_MIN, 0x93},  {0x8, 0x80},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertOldPageFlags(c.w), c.options2) << std::hex << c.w;
}

TEST_F(PageStateTest, DecompressedSizeIsBoundedByTheCodecLimit) {
  CElementRef source(BarePage());
  CPage& a = *static_cast<CPage*>(source.Get());
  a.Settings().m_sDescription.assign(200000, u'x');
  CByteBuffer buffer;
  a.SaveToBuffer(buffer);
  const Bytes bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  {
    const CScopedService<uint32_t> limit(ModuleServices().foundation.maxPlainSize, 64 * 1024);
    CElementRef target(BarePage());
    EXPECT_EQ(LoadInto(*static_cast<CPage*>(target.Get()), bytes), 310011);
  }
  CElementRef again(BarePage());
  EXPECT_EQ(LoadInto(*static_cast<CPage*>(again.Get()), bytes), 0);
}

// The resident memory (in bytes) that the process has used at most since the last
// ResetPeakResident (Linux: VmHWM, reset by writing 5 to clear_refs), and now (VmRSS).
int64_t ResidentField(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  int64_t kb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atoll(line + n + 1);
  }
  std::fclose(status);
  return kb < 0 ? -1 : kb * 1024;
}
bool ResetPeakResident() {
  FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return false;
  const bool written = std::fputs("5", refs) >= 0;
  return std::fclose(refs) == 0 && written;
}

// A small state that expands to a huge title (the 17,787-byte state of a 60-million-
// character title needed 298 MB to load): the texts go straight from the expanded
// bytes into the page, so that loading needs little more than the expanded bytes and
// what the page keeps.
TEST_F(PageStateTest, AHugeTextLoadsWithoutIntermediateCopies) {
#if defined(__SANITIZE_ADDRESS__)
#define QZ_RESIDENT_SIZES_UNRELIABLE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_RESIDENT_SIZES_UNRELIABLE 1
#endif
#endif
#if defined(QZ_RESIDENT_SIZES_UNRELIABLE)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks resident: resident sizes say nothing here";
#endif
  constexpr size_t kTitle = 16u * 1000u * 1000u;  // characters
  Bytes bytes;
  {
    CElementRef source(BarePage());
    static_cast<CPage*>(source.Get())->Settings().m_sTitle.assign(kTitle, u'x');
    CByteBuffer buffer;
    static_cast<CPage*>(source.Get())->SaveToBuffer(buffer);
    bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  }
  ASSERT_LT(bytes.size(), kTitle / 100);  // compressed
  // Large blocks straight from the system and back to it when freed, so that the
  // resident size follows the blocks alive (the C library's default moves its
  // threshold up to 32 MB, keeping freed blocks of this size resident).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  if (!ResetPeakResident()) GTEST_SKIP() << "no peak counter of resident memory here";
  const int64_t before = ResidentField("VmRSS");
  CElementRef target(BarePage());
  ASSERT_EQ(LoadInto(*static_cast<CPage*>(target.Get()), bytes), 0);
  const int64_t peak = ResidentField("VmHWM") - before;
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // the library's starting value
  const int64_t kept = int64_t(kTitle * sizeof(char16_t));
  ASSERT_EQ(static_cast<CPage*>(target.Get())->Settings().m_sTitle.size(), kTitle);
  // The expanded bytes (one per character) and the title itself (two), with room to spare.
  EXPECT_LT(peak, kept * 2) << "peak " << peak / 1000000 << " MB for a title of " << kept / 1000000 << " MB";
  std::printf("loading a title of %lld MB took at most %lld MB\n", (long long)(kept / 1000000),
              (long long)(peak / 1000000));
}

}  // namespace
}  // namespace qz::test
