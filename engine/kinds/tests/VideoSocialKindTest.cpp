// Videos and social-network links on the production road: the video service's
// addresses recognised by the video and its player chosen, the description and the
// player's HTML its client state writes (with the page's texts escaped), the link
// capability table and the links composed by the social-network control, and the
// two blocks read back and refused when bad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/social/SocialNetworkControl.h"
#include "controls/rich/social/SocialNetworkFacade.h"
#include "controls/rich/video/VideoControl.h"
#include "controls/rich/video/VideoFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/VideoKind.h"
#include "engine/page/Page.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz::test {
namespace video_social_kind_test {

// The result of SetText goes through RequireRefOk, so a text that could not be set is not passed
// on unnoticed as an empty value.
CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// Runs ExtractVideoId over the address forms and checks its three results together: the return
// value, the identifier and the parameters left over.
TEST(VideoAddressTest, TheVideoServicesAddressesGiveTheirIdentifier) {
  struct Case {
    const char16_t* address;
    const char* id;  // nullptr: not recognised
    const char* parameters;
  };
  const Case cases[] = {
      {u"https://www.video.example/watch?v=abcdefghijk&t=30", "abcdefghijk", "t=30"},
      {u"http://m.video.example/watch?feature=x&v=ABCDEFGHIJ_-1", "ABCDEFGHIJ_-1", ""},
      {u"https://video.example/watch?feature=x", nullptr, ""},
      {u"https://vid.example/abcdefghijk?list=7&x=1", "abcdefghijk", "list=7&x=1"},
      {u"https://vid.example/abcdefghij", nullptr, ""},
      {u"://video.example/embed/0123456789a", "0123456789a", ""},
      {u"video.example/v/0123456789a&autoplay=1", "0123456789a", "autoplay=1"},
      {u"abcdefghijk", "abcdefghijk", ""},
      {u"HTTPS://www.video.example/watch?v=abcdefghijk", nullptr, ""},
      {u"HTTPSabcdefghijk", "HTTPSabcdefghijk", ""},
      {u"", nullptr, ""},
      {u"https://www.video.example/watch?v=abc\"<x>defgh", nullptr, ""},
  };
  for (const Case& c : cases) {
    // A marker rather than an empty string: it shows that a refused address leaves the caller's
    // identifier untouched.
    std::string id = "unset";
    std::string parameters;
    const bool found = ExtractVideoId(c.address, &id, &parameters);
    EXPECT_EQ(found, c.id != nullptr) << platform::Utf16ToUtf8(c.address);
    EXPECT_EQ(id, c.id ? c.id : "unset") << platform::Utf16ToUtf8(c.address);
    EXPECT_EQ(parameters, c.parameters) << platform::Utf16ToUtf8(c.address);
  }
}

// Both kinds of control are added to the fixture's own page, so the tests can load a second
// control beside the first and compare them.
class VideoSocialKindTest : public AjaxFixture {
 protected:
  CVideoKind* Video() { return AddKind<CVideoKind>(m_page, kTypeVideo, "VID"); }
  CSocialNetworkControl* Social() { return AddKind<CSocialNetworkControl>(m_page, kTypeSocialNetwork, "SOC"); }
};

// One control goes through every step, so the order matters: the loop set for the service player
// is still on when the audio element is written.
TEST_F(VideoSocialKindTest, TheVideosSourcesChooseThePlayerItsStateWrites) {
  CVideoKind* video = Video();
  ASSERT_NE(video, nullptr);
  // No source: the default source.
  EXPECT_EQ(video->GetClientState().WriteDescription().find(
                "{\"sFichier\":\"\",\"m_sTypeMIME\":\"application/octet-stream\",\"eType\":7,"),
            0u);
  // One value carries two sources, separated by a line break. Reading the property back at index 0
  // gives the first line alone.
  video->SetPropertyByNumber(kPropValue, Text(u"https://video.example/watch?v=abcdefghijk&autoplay=0&t=30\r\n"
                                              u"https://vid.example/bcdefghijkl"),
                             0);
  EXPECT_EQ(ValueText(video, kPropValue), "https://video.example/watch?v=abcdefghijk&autoplay=0&t=30");
  const std::string html = video->GetClientState().WritePlayerHtml(CVideoMediaList::Build(*video));
  // The first address becomes the embedded one and the second supplies the playlist. Of the first
  // address's parameters, t=30 is carried over and autoplay=0 is not. Each ampersand is written as
  // &amp; because the address stands inside an HTML attribute.
  EXPECT_EQ(html, "<iframe id=\"VID_YT\" type=\"text/html\" width=\"100%\" height=\"100%\" "
                  "src=\"https://video.example/embed/abcdefghijk?enablejsapi=1&amp;fs=0&amp;playlist=bcdefghijkl"
                  "&amp;t=30\" frameborder=\"0\"></iframe>");
  // videoFacade is only another view of the object held by facade, so it must not be used after
  // facade goes out of scope.
  CIfacePtr<CElementFacade> facade(video->GetFacade());
  auto* videoFacade = dynamic_cast<CVideoFacade*>(facade.Get());
  ASSERT_NE(videoFacade, nullptr);
  videoFacade->SetLoop(1);
  // With the loop on, the playlist begins with the first video too; without it, as above, it held
  // only the second.
  EXPECT_NE(video->GetClientState().WritePlayerHtml(CVideoMediaList::Build(*video)).find("playlist=abcdefghijk,bcdefghijkl"),
            std::string::npos);
  // Ten characters, one fewer than the shortest identifier accepted in the address test.
  EXPECT_EQ(videoFacade->IsServiceAddress(u"abcdefghij"), 0);

  // One audio file: the audio element; texts of the page escaped in the HTML and the
  // description.
  video->SetPropertyByNumber(kPropValue, Text(u"clip\"><script>x()</script>.MP3"), 0);
  // The label holds a quote and a tag, the two things that could end the attribute or open an
  // element. The last argument, 1, is what the default attribute checked below comes from.
  videoFacade->AddTrack(9, 0, u"sous-titres.vtt", u"fr \"<b>\"", 1);
  const std::string description = video->GetClientState().WriteDescription();
  // The extension is matched without regard to case: .MP3 gives audio/mpeg and type 3.
  EXPECT_NE(description.find("\"m_sTypeMIME\":\"audio/mpeg\",\"eType\":3,"), std::string::npos) << description;
  EXPECT_NE(description.find("\"m_sKind\":\"subtitles\""), std::string::npos);
  EXPECT_NE(description.find("\"ePlayerDefaut\":7"), std::string::npos);
  // The file name itself contains a script tag, so finding none shows that the name was escaped on
  // its way into the description.
  EXPECT_EQ(description.find("<script"), std::string::npos) << description;
  const std::string audio = video->GetClientState().WritePlayerHtml(CVideoMediaList::Build(*video));
  EXPECT_EQ(audio.find("<script"), std::string::npos) << audio;
  // The loop attribute comes from the SetLoop(1) call made earlier for the service player;
  // changing the source does not reset it.
  EXPECT_NE(audio.find("<audio preload=\"metadata\" loop=\"loop\" controls=\"controls\""), std::string::npos) << audio;
  EXPECT_NE(audio.find("label=\"fr &quot;&lt;b&gt;&quot;\" default=\"default\" />"), std::string::npos) << audio;

  // A forced player kind outside 0 to 8 is refused and the kind kept.
  CValue kind;
  // 4 is stored first so that the refusal of 9, one past the last kind, can be told from a reset
  // to 0. The refusal is silent: no exception is expected here.
  kind.SetInt(4);
  video->SetPropertyByNumber(kPropPlayerKind, kind, 0);
  kind.SetInt(9);
  video->SetPropertyByNumber(kPropPlayerKind, kind, 0);
  EXPECT_EQ(ValueText(video, kPropPlayerKind), "4");
  // The service's format keeps its own player, 8, even with kind 4 forced; format 0 takes the
  // forced kind.
  EXPECT_EQ(video->GetPlayerKind(kVideoServiceFormat), 8);
  EXPECT_EQ(video->GetPlayerKind(0), 4);
}

// Saves a filled control, loads it into a second one, then feeds that second one blocks written by
// hand. The later checks rely on the mode 2 and the single track left by the first load.
TEST_F(VideoSocialKindTest, TheVideosBlockReadsBackAndOldVersionsKeepWhatTheyLack) {
  CVideoKind* video = Video();
  CIfacePtr<CElementFacade> facade(video->GetFacade());
  auto* videoFacade = dynamic_cast<CVideoFacade*>(facade.Get());
  videoFacade->SetAutoStart(1);
  videoFacade->SetControlsMode(2);
  videoFacade->AddTrack(1, 12, u"a.vtt", u"\u00e9", 0);
  video->SetImage(Text(u"poster.png"));
  CByteBuffer saved;
  video->SaveToBuffer(saved);
  CVideoKind* other = AddKind<CVideoKind>(m_page, kTypeVideo, "VID2");
  other->AsControl()->LoadFromBuffer(saved, nullptr);
  CByteBuffer again;
  other->SaveToBuffer(again);
  // Comparing the bytes of the two saves covers each saved field without naming it, so a field
  // written but not read back shows up when its value differs from the default.
  EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.GetSize()),
            std::vector<uint8_t>(saved.GetData(), saved.GetData() + saved.GetSize()));
  // Writes the fields in the order in which the loader reads them, each one only from the version
  // that introduced it. The inner lambda captures by value and so keeps its own version and track
  // count after this one returns.
  const auto block = [](int32_t version, int32_t tracks) {
    return LevelBlock(version, [=](CSerialStream& s) {
      const int32_t kinds[11] = {};
      s.WriteIntArray(kinds, 11);
      CValue image;
      image.Save(s);
      s.WriteDword(kVideoLoop);
      if (version >= 15001) s.WriteDword(3);
      if (version >= 15002) s.WriteDword(0);
      if (version >= 15004) {
        s.WriteDword(tracks);
        // A single word follows the count, whatever the count says, so a large count runs past the
        // end of the data.
        s.WriteDword(-1);
      }
    });
  };
  // A 15000 block ends after the options word. The controls mode stays 2 and the track stays in
  // place, because the block says nothing about them.
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(video, kVideoVersion, block(15000, 0))), 0);
  EXPECT_EQ(other->GetForcedKind(), 0);
  EXPECT_EQ(other->m_nControlsMode, 2);
  EXPECT_EQ(other->GetTracks().size(), 1u);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(video, kVideoVersion, block(15100, 0))), errors::kErrVersionTooNew);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(video, kVideoVersion, block(14999, 0))), errors::kErrVersionTooOld);
  // A million tracks are announced and almost no data follows. The load must fail with an overrun,
  // and the track read earlier must survive it.
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(video, kVideoVersion, block(15004, 1000000))), errors::kErrStreamOverrun);
  EXPECT_EQ(other->GetTracks().size(), 1u);
}

// The versions between: 15001 adds the forced player kind, 15002 the controls mode,
// 15003 keeps the poster's narrow text as it is (earlier ones widen it); a forced kind
// outside the players is refused and changes nothing.
TEST_F(VideoSocialKindTest, TheVideosMiddleVersionsReadTheFieldsTheyCarry) {
  CVideoKind* video = Video();
  const auto block = [](int32_t version, int32_t forced) {
    return LevelBlock(version, [=](CSerialStream& s) {
      const int32_t kinds[11] = {};
      s.WriteIntArray(kinds, 11);
      CValue image;
      // The poster is stored as narrow text on purpose: whether it comes back wide or narrow tells
      // which versions convert it.
      RequireRefOk(image.SetBufferFromText("affiche.png"));
      image.Save(s);
      s.WriteDword(kVideoLoop);
      if (version >= 15001) s.WriteDword(forced);
      if (version >= 15002) s.WriteDword(0);
    });
  };
  // The controls column shows the difference between a field that is missing and one that is zero:
  // 15001 carries no mode, so the preset 2 stays, while 15002 writes 0 and replaces it.
  const struct {
    int32_t version;
    int32_t forced;
    int32_t controls;
    bool wide;
  } cases[] = {
      {15001, 3, 2, true},
      {15002, 4, 0, true},
      {15003, 5, 0, false},
  };
  for (const auto& c : cases) {
    // A new control for each version, so that nothing read from one block can satisfy the checks
    // of the next.
    CVideoKind* other = AddKind<CVideoKind>(m_page, kTypeVideo, "VID_V");
    // Must differ from the 0 written by the block, otherwise a kept mode and a read one would look
    // the same.
    other->m_nControlsMode = 2;
    ASSERT_EQ(LoadErrorOf(other, WithLastBlock(video, kVideoVersion, block(c.version, c.forced))), 0) << c.version;
    EXPECT_EQ(other->GetForcedKind(), c.forced) << c.version;
    EXPECT_EQ(other->m_nControlsMode, c.controls) << c.version;
    EXPECT_TRUE(other->HasOption(kVideoLoop)) << c.version;
    const uint8_t type = other->GetImage().GetTypeCode();
    EXPECT_EQ(IsWideTextCode(type), c.wide) << c.version;
    EXPECT_EQ(IsNarrowTextCode(type), !c.wide) << c.version;
  }
  CVideoKind* kept = AddKind<CVideoKind>(m_page, kTypeVideo, "VID_G");
  // The count itself is the first value past the valid kinds. It is reported with the same error
  // as a stream that ends too early.
  EXPECT_EQ(LoadErrorOf(kept, WithLastBlock(video, kVideoVersion, block(15002, kVideoPlayerKindCount))),
            errors::kErrStreamOverrun);
  EXPECT_EQ(kept->GetForcedKind(), 0);
  // The options word comes before the forced kind in the block, so an unset loop option shows that
  // the fields are applied only after the kind has been checked.
  EXPECT_FALSE(kept->HasOption(kVideoLoop));
}

TEST(SocialCapabilityTest, TheCapabilityTableAsTheFacadeAnswersIt) {
  struct Case {
    int32_t kind, column, cell;
  };
  // Cells are sets of bits: 15 is bits 0 to 3, 8 is bit 3 alone, 5 is bits 0 and 2. A kind of -1
  // and a column of 9 answer 0 instead of reading outside the table.
  const Case cases[] = {{0, 0, 15}, {0, 6, 2}, {1, 1, 0}, {1, 3, 8}, {2, 2, 15}, {3, 7, 1}, {4, 6, 1},
                        {5, 5, 0},  {7, 8, 5}, {8, 3, 0}, {8, 8, 5}, {9, 0, 0},  {-1, 0, 0}, {0, 9, 0}};
  for (const Case& c : cases) EXPECT_EQ(SocialCapability(c.kind, c.column), c.cell) << c.kind << "," << c.column;
}

// BuildSocialLink works from the two structures passed to it, so these cases need no page, control
// or request.
TEST(SocialLinkTest, LinksAreComposedBySourceModeAndKind) {
  struct Case {
    int32_t kind, mode, source;
    const char16_t* text;
    bool placeholders, flag4;
    int32_t pageMode;
    const char* expected;
  };
  // With source 3 the text is used: kinds 0 and 1 put their network's address before it, with one
  // slash whether or not the text starts with one, and a text that already has a scheme is kept
  // whole. Kind 2 puts the site's base before it in mode 3 but not in mode 5. Source 2 depends on
  // the page mode: kind 2 gives the base at 0 and nothing at 1, where kind 5 gives the page's URL,
  // or URL() under flag 4.
  const Case cases[] = {
      {0, 3, 3, u"page", false, false, 0, "https://social.example/page"},
      {1, 3, 3, u"/page", false, true, 0, "https://microblog.example/page"},
      {0, 3, 3, u"HTTPS://x.example/p", false, false, 0, "HTTPS://x.example/p"},
      {4, 3, 3, u"p", false, false, 0, "p"},
      {2, 3, 3, u"p", false, false, 0, "http://site.example/p"},
      {2, 5, 3, u"p", false, false, 0, "p"},
      {2, 0, 3, u"", false, false, 0, "http://site.example/"},
      {2, 0, 2, u"", false, false, 0, "http://site.example/"},
      {2, 0, 2, u"", false, false, 1, ""},
      {5, 0, 2, u"", false, false, 1, "/page?a=1"},
      {5, 0, 2, u"", false, true, 1, "URL()"},
      {2, 0, 9, u"", true, true, 0, "URLD()"},
      {2, 0, 1, u"", false, false, 0, "http://site.example/current"},
  };
  for (const Case& c : cases) {
    CSocialLinkRequest link;
    link.nKind = c.kind;
    link.nMode = c.mode;
    link.nSource = c.source;
    link.sText = c.text;
    link.bPlaceholders = c.placeholders;
    CSocialLinkContext context;
    context.bHostFlag4 = c.flag4;
    context.nPageMode = c.pageMode;
    context.sCurrentPageAddress = "current";
    context.sPageUrl = "/page?a=1";
    context.sRequestBase = "http://site.example";
    EXPECT_EQ(BuildSocialLink(link, context), c.expected) << c.kind << " " << c.mode << " " << c.source;
  }
}

// Sources 1 and 2 take the page's addresses from the current request: the page's
// address (page mode 0 or less), and that address with the page's parameters (a page
// mode other than 0; kinds 4 to 6, or any kind with the placeholder option).
TEST_F(VideoSocialKindTest, TheSocialLinksPageSourcesTakeThePagesAddresses) {
  CSocialNetworkControl* social = Social();
  ASSERT_NE(social, nullptr);
  m_web.SetText(m_request, "PageUrl", u"/site/page.awp");
  // The escaped %3C must reach the link exactly as it is, neither decoded nor escaped a second
  // time.
  m_web.SetText(m_request, "ElementExtra", u"x=1&y=%3C");
  // The link takes the page's address from the holder's current request, so this has to be set
  // before the displayed value is read.
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  auto* page = dynamic_cast<CPage*>(m_page);
  ASSERT_NE(page, nullptr);
  CIfacePtr<CElementFacade> facade(social->GetFacade());
  auto* links = dynamic_cast<CSocialNetworkFacade*>(facade.Get());
  ASSERT_NE(links, nullptr);
  struct Case {
    int32_t source, kind, placeholders, pageMode;
    std::string ending;  // of the composed address; "" for an empty one
  };
  // Source 1 gives the address at page mode 0 and nothing at 2. Source 2 gives it with the
  // parameters for kind 4 at mode 1, and for kind 0 only with the placeholder option; kind 4 at
  // mode 0 gives nothing.
  const Case cases[] = {
      {1, 0, 0, 0, "/site/page.awp"},      {1, 0, 0, 2, ""},   {2, 4, 0, 1, "/site/page.awp?x=1&y=%3C"},
      {2, 0, 1, 3, "/site/page.awp?x=1&y=%3C"}, {2, 0, 0, 1, ""}, {2, 4, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // The page and the control are shared by all the cases, so each case sets all four values
    // before reading the link.
    page->SetPageMode(c.pageMode);
    links->SetSource(c.source);
    links->SetKind(c.kind);
    links->SetPlaceholderForms(c.placeholders);
    const std::string link = ValueText(social, kPropDisplayedValue);
    const std::string where = std::to_string(c.source) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.pageMode);
    if (c.ending.empty()) {
      EXPECT_EQ(link.find("page.awp"), std::string::npos) << where << ": " << link;
    } else {
      // Stops the test before the subtraction below, which would wrap around for a link shorter
      // than the expected ending.
      ASSERT_GE(link.size(), c.ending.size()) << where;
      EXPECT_EQ(link.substr(link.size() - c.ending.size()), c.ending) << where << ": " << link;
    }
    // This request gives no scheme or host: both sources are the path alone.
    if (!c.ending.empty()) {
      EXPECT_EQ(link, c.ending) << where;
    }
  }
  // Undoes what the test changed outside its own control: the page mode and the holder's current
  // request.
  page->SetPageMode(0);
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

TEST_F(VideoSocialKindTest, TheSocialLinksPropertiesFacadeAndBlock) {
  CSocialNetworkControl* social = Social();
  ASSERT_NE(social, nullptr);
  CIfacePtr<CElementFacade> facade(social->GetFacade());
  auto* links = dynamic_cast<CSocialNetworkFacade*>(facade.Get());
  ASSERT_NE(links, nullptr);
  // The third argument is a bit number: the cell for kind 0, column 3 has bit 3 set and bit 2
  // clear.
  EXPECT_EQ(links->HasCapabilityBit(0, 3, 3), 1);
  EXPECT_EQ(links->HasCapabilityBit(0, 3, 2), 0);
  EXPECT_EQ(links->GetCapability8(7), 5);
  // The image needs option bit 2 (outside the host's flag 4).
  links->SetPlaceholderForms(0);
  // Without the option the property is refused with an exception, unlike the video's player kind,
  // which is refused silently.
  EXPECT_THROW(social->SetPropertyByNumber(kPropImage, Text(u"i.png"), 0), CXPropNomImplemente);
  links->SetPlaceholderForms(1);
  social->SetPropertyByNumber(kPropImage, Text(u"i.png"), 0);
  EXPECT_EQ(ValueText(social, kPropImage), "i.png");
  links->SetKind(0);
  links->SetMode(3);
  links->SetSource(3);
  social->SetPropertyByNumber(kPropValue, Text(u"a b"), 0);
  // Kind 0 with mode 3 and source 3, as in the first case of the link test, but reached through
  // the facade and the property.
  EXPECT_EQ(ValueText(social, kPropDisplayedValue), "https://social.example/a b");

  CByteBuffer saved;
  social->SaveToBuffer(saved);
  CSocialNetworkControl* other = AddKind<CSocialNetworkControl>(m_page, kTypeSocialNetwork, "SOC2");
  other->AsControl()->LoadFromBuffer(saved, nullptr);
  // The second control was never given a mode or an image, so both values can only come from the
  // saved buffer.
  EXPECT_EQ(other->m_nMode, 3);
  EXPECT_EQ(other->GetImage(), u"i.png");
  const auto block = [](int32_t version) {
    // Four integers and no image; the first is the kind, read back as 1 below.
    return LevelBlock(version, [](CSerialStream& s) { s.WriteFields(int32_t(1), int32_t(5), int32_t(1), int32_t(4)); });
  };
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(social, kSocialVersion, block(18000))), 0);
  EXPECT_EQ(other->m_nKind, 1);
  EXPECT_EQ(other->GetImage(), u"i.png");
  // The version is checked at both ends: 18000 loads, 18100 is too new and 17999 too old.
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(social, kSocialVersion, block(18100))), errors::kErrVersionTooNew);
  EXPECT_EQ(LoadErrorOf(other, WithLastBlock(social, kSocialVersion, block(17999))), errors::kErrVersionTooOld);
}

}  // namespace video_social_kind_test
}  // namespace qz::test
