// The slideshow of an image on the production road: a folder of the site listed on a
// temporary tree (only image files, never a name outside the site, whatever the value
// says or the links inside lead to), the list's errors, the commands of the language
// functions, and the state the browser posts and is given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageSlideshow.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TempDirectory.h"
#include "platform/TextCodec.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace slideshow_kind {

namespace fs = std::filesystem;

CValue Text(const std::u16string& text) {
  CValue value;
  RequireRefOk(value.SetText(text.c_str()));
  return value;
}

std::vector<std::string> Entries(const CImageControl& image) {
  std::vector<std::string> out;
  for (const std::u16string& entry : image.GetImages()) out.push_back(platform::Utf16ToUtf8(entry));
  return out;
}

void Touch(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
}

// site/WEB is the root the values are read under; beside it lie a folder whose name
// begins like it and a folder outside the site.
class SiteTree {
 public:
  SiteTree() {
    const fs::path root(m_directory.Native());
    fs::create_directories(root / "site" / "WEB" / "images" / "sub.png");
    fs::create_directories(root / "site" / "WEB" / "empty");
    fs::create_directories(root / "site" / "WEB2");
    fs::create_directories(root / "outside");
    const fs::path images = root / "site" / "WEB" / "images";
    for (const char* name : {"b.png", "A.JPG", "c.jpeg", "d.Gif", "e.bmp", ".png", "notes.txt", "f.pngx"}) {
      Touch(images / name);
    }
    Touch(root / "outside" / "secret.png");
    Touch(root / "site" / "WEB2" / "near.png");
    fs::create_symlink(root / "outside" / "secret.png", images / "leak.png");
    fs::create_symlink(images / "b.png", images / "inner.png");
    fs::create_symlink(root / "outside", root / "site" / "WEB" / "away");
    fs::create_symlink(root / "site" / "WEB2", root / "site" / "WEB" / "near");
  }
  std::u16string Site() const { return m_directory.Path("site"); }
  std::u16string Path(const std::string& name) const { return m_directory.Path(name); }

 private:
  CTempDirectory m_directory;
};

class SlideshowKindTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page.m_sSiteDirectory = m_tree.Site();
    m_page.m_sWebFolder = u"WEB";
  }
  void TearDown() override {
    for (CImageKind* image : m_images) image->Release();
    EngineFixture::TearDown();
  }
  // A stored image (the browser shows the list) that lists sorted folders.
  CImageKind* Slideshow(bool folders = true) {
    auto* image = new CImageKind(&m_page);
    m_images.push_back(image);
    image->SetName(u"IMG_Show");
    image->SetImageKind(kImageKindStored);
    image->SetImageOption(kImageOptionList, true);
    image->SetImageOption(kImageOptionDirectory, folders);
    CValue sorted;
    (void)sorted.SetInt(1);
    image->SetPropertyByNumber(31, sorted, 0);
    return image;
  }

  SiteTree m_tree;
  CEnginePage m_page{u"PAGE_Show"};
  std::vector<CImageKind*> m_images;
};

TEST_F(SlideshowKindTest, AFolderListsItsImageFilesAndNothingOutsideTheSite) {
  const std::vector<std::string> images = {"images/A.JPG", "images/b.png", "images/c.jpeg",
                                           "images/d.Gif", "images/e.bmp", "images/inner.png"};
  const struct {
    std::u16string value;
    std::vector<std::string> entries;  // empty: no list, the value is one image
  } cases[] = {
      {u"images", images},
      {u"images\\", images},
      {u"/images/", images},
      {u"x\\WEB\\images", images},       // the part after the web folder
      {u"images\\b.png", images},        // a file: its folder
      {u"images\\missing.png", images},  // a missing file of an existing folder
      {u"images\\*.txt", {"images/notes.txt"}},
      {u"images\\?.PNG", {"images/b.png"}},
      {u"images\\*.png", {"images/.png", "images/b.png", "images/inner.png"}},  // not the folder sub.png
      {u"empty", {}},
      // Hostile values: none lists anything.
      {u"..\\outside", {}},
      {u"images\\..\\..\\..\\outside", {}},
      {u"../WEB2", {}},
      {u"away", {}},  // a link to a folder outside the site
      {u"near", {}},  // a link to a folder whose name only begins like the root's
      {u"C:\\outside", {}},
      {u"missing\\*.png", {}},
      {u"images\\sub.png\\..\\..\\..", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.value));
    CImageKind* image = Slideshow();
    CXError error;
    EXPECT_TRUE(image->LoadImageList(Text(c.value), false, false, &error));
    EXPECT_EQ(error.GetId(), 0);
    EXPECT_EQ(Entries(*image), c.entries);
    EXPECT_EQ(image->GetCurrentImage(), 0);
  }
  // An absolute value that names the site's own folder is read as the part after it.
  CImageKind* image = Slideshow();
  ASSERT_TRUE(image->LoadImageList(Text(m_tree.Path("site/WEB/images")), false, false, nullptr));
  EXPECT_EQ(Entries(*image), images);
}

TEST_F(SlideshowKindTest, ValuesThatGiveNoListAreRecordedOrTakenAsOneImage) {
  CImageKind* image = Slideshow();
  CValue number;
  (void)number.SetInt(12);
  CXError error;
  EXPECT_FALSE(image->LoadImageList(number, false, false, &error));
  EXPECT_EQ(error.GetId(), errors::kErrSlideshowNoImage);
  EXPECT_TRUE(image->GetImages().empty());

  // A folder value of two lines: recorded, then one image.
  CXError lines;
  EXPECT_TRUE(image->LoadImageList(Text(u"images\r\nempty"), false, false, &lines));
  EXPECT_EQ(lines.GetId(), errors::kErrSlideshowBadValue);
  EXPECT_TRUE(image->GetImages().empty());
  EXPECT_EQ(TextOf(image->GetImageValue()), "images\r\nempty");

  // Through property 1, the recorded error is thrown; a missing folder is one image.
  int32_t thrown = 0;
  try {
    image->SetPropertyByNumber(1, Text(u"a\r\nb"), 0);
  } catch (const CXError& e) {
    thrown = e.GetId();
  }
  EXPECT_EQ(thrown, errors::kErrSlideshowBadValue);
  image->SetPropertyByNumber(1, Text(u"nowhere"), 0);
  EXPECT_TRUE(image->GetImages().empty());
  EXPECT_EQ(TextOf(image->GetImageValue()), "nowhere");
}

TEST_F(SlideshowKindTest, CommandsMoveAroundTheListAndRebuildIt) {
  CImageKind* image = Slideshow(false);
  image->SetPropertyByNumber(1, Text(u"c.png\r\na.png\r\nb.png"), 0);
  ASSERT_EQ(Entries(*image), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  const struct {
    int32_t command;
    int32_t image;
    bool active;
    bool answer;
  } steps[] = {
      {kSlideshowStart, 0, true, true},
      {kSlideshowPrevious, 2, true, true},
      {kSlideshowNext, 0, true, true},
      {kSlideshowLast, 2, true, true},
      {kSlideshowNext, 0, true, true},
      {kSlideshowStop, 0, false, true},
      {kSlideshowNext, 1, false, true},
      {kSlideshowReloadKeep, 1, true, true},
      {kSlideshowReload, 0, true, true},
      {kSlideshowLast, 2, true, true},
      {kSlideshowFirst, 0, true, true},
      {8, 0, true, false},
      {-1, 0, true, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    EXPECT_EQ(image->RunAnimationCommand(step.command, nullptr), step.answer);
    EXPECT_EQ(image->GetCurrentImage(), step.image);
    EXPECT_EQ(image->IsActive(), step.active);
  }
  // 1-based numbers, wrapping as indexes do, the smallest without overflow.
  const struct {
    int32_t number;
    int32_t image;
  } numbers[] = {{1, 0}, {3, 2}, {4, 0}, {0, 2}, {-2, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (const auto& n : numbers) {
    image->SetCurrentImageNumber(n.number);
    EXPECT_EQ(image->GetCurrentImage(), n.image) << n.number;
  }
  // A rebuilt folder list takes files that appeared meanwhile.
  CImageKind* folder = Slideshow();
  folder->SetPropertyByNumber(1, Text(u"empty"), 0);
  EXPECT_TRUE(folder->GetImages().empty());
  Touch(fs::path(platform::Utf16ToUtf8(m_tree.Path("site/WEB/empty/new.png"))));
  EXPECT_TRUE(folder->RunAnimationCommand(kSlideshowReload, nullptr));
  EXPECT_EQ(Entries(*folder), std::vector<std::string>{"empty/new.png"});
}

// A folder's pending value is listed only when the page fills its controls while it
// runs events (flags 0x40000 and the page's bit 0); a list of lines applies as any value.
TEST_F(SlideshowKindTest, AFoldersPendingValueIsListedWhenThePageFillsItsControls) {
  const struct {
    bool folders;
    uint32_t pageFlags;
    int32_t applyFlags;
    size_t listed;
  } cases[] = {
      {true, 0, 0, 0}, {true, 1, 0, 0}, {true, 0, 0x40000, 0}, {true, 1, 0x40000, 6}, {false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.folders << " " << c.pageFlags << " " << c.applyFlags);
    m_page.m_nFlagsWord = c.pageFlags;
    CImageKind* image = Slideshow(c.folders);
    image->SetPropertyByNumber(16, Text(u"images"), 0);
    EXPECT_EQ(image->ApplyPendingValue(c.applyFlags), 1);
    EXPECT_EQ(image->GetImages().size(), c.listed);
  }
  // Filling from the binding lists the folder anew.
  m_page.m_nFlagsWord = 1;
  CImageKind* image = Slideshow();
  image->SetPropertyByNumber(16, Text(u"images"), 0);
  image->FillFromBinding();
  EXPECT_EQ(image->GetImages().size(), 6u);
  m_page.m_nFlagsWord = 0;
}

TEST_F(SlideshowKindTest, TheFirstImageFileStaysInTheGivenFolder) {
  const std::u16string web = m_tree.Path("site/WEB");
  const struct {
    bool folders;
    std::u16string value;
    std::u16string answer;  // empty: none
  } cases[] = {
      {true, u"images", web + u"\\images\\A.JPG"},
      {true, u"images\\*.txt", web + u"\\images\\notes.txt"},
      {true, u"..\\outside", u""},
      {true, u"away", u""},
      {false, u"z.png\r\nimages/y.png", web + u"\\images\\y.png"},
      {false, u"../../outside/secret.png", u""},
      {false, u"a/../../x.png", u""},
      {false, u"/etc/passwd", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.value));
    CImageKind* image = Slideshow(c.folders);
    ControlServices().framework.hostFlag4.store(true);  // the value kept as it is, nothing listed
    image->SetPropertyByNumber(1, Text(c.value), 0);
    ControlServices().framework.hostFlag4.store(false);
    CValue out;
    CXError error;
    const bool found = image->GetFirstImageFile(web, out, &error);
    EXPECT_EQ(found, !c.answer.empty());
    if (found) {
      EXPECT_EQ(TextOf(out), platform::Utf16ToUtf8(c.answer));
    }
  }
}

TEST(SlideshowNamesTest, PatternsExtensionsAndTheLanguagePrefix) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
  } patterns[] = {
      {u"*.*", u"a.png", true},     {u"*.PNG", u"a.png", true},
      {u"?.png", u"ab.png", false}, {u"a*b*c", u"aXbYc", true},
      {u"a*b*c", u"aXbYd", false},  {u"*", u"", true},
      {u"**?", u"", false},         {u"*a", u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
  };
  for (const auto& p : patterns) {
    EXPECT_EQ(MatchImagePattern(p.pattern, p.name), p.match) << platform::Utf16ToUtf8(p.name);
  }
  for (const char16_t* yes : {u"a.png", u"A.JPEG", u"x.Bmp", u"..gif"}) EXPECT_TRUE(HasImageExtension(yes));
  for (const char16_t* no : {u".png", u"a.pngx", u"png", u"a.tiff"}) EXPECT_FALSE(HasImageExtension(no));

  CTempDirectory directory;
  fs::create_directories(fs::path(directory.Native()) / "fr" / "images");
  fs::create_directories(fs::path(directory.Native()) / "images");
  const struct {
    const char16_t* value;
    const char* urlBase;
  } languages[] = {{u"images", "../images/"}, {u"fr\\images", "fr/images/"}, {u"fr", "fr/"}};
  for (const auto& l : languages) {
    CImageListRoots roots;
    roots.sRoot = directory.Path();
    roots.sLanguageCode = u"fr";
    CImageDirectory resolved;
    ASSERT_TRUE(ResolveImageDirectory(l.value, roots, resolved));
    EXPECT_EQ(platform::Utf16ToUtf8(resolved.sUrlBase), l.urlBase);
  }
}

// The browser posts the show's state in the image's request parameter; the image's
// handler takes it, and its client state gives the list back.
class SlideshowRoadTest : public AjaxFixture {
 protected:
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    AjaxFixture::TearDown();
  }
};

TEST_F(SlideshowRoadTest, ThePostedStateReachesTheImageAndComesBackInItsClientState) {
  auto* image = AddKind<CImageKind>(m_page, kTypeImage, "IMG");
  image->SetImageKind(kImageKindStored);
  image->SetImageOption(kImageOptionList, true);
  image->SetImageOption(kImageOptionDirectory, false);
  image->SetPropertyByNumber(1, Text(u"a.png\r\nb\".png\r\nc.png"), 0);
  image->SetTemporisation(2500);
  image->CreatePainterAndHelper(0, kBrowserHelperMode);  // the browser's helper, as the page makes it for a request
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));

  // An index that is not exactly the number of an image of the list refuses the post
  // with 310015: the image shown and the running flag stay as they were.
  struct CPost {
    std::string posted;
    int32_t image;
    bool active;
    int32_t error;
  };
  std::vector<CPost> posts = {{"true,2", 2, true, 0}, {"false,1", 1, false, 0}, {"true,7", 1, false, 310015}};
  for (const char* index : kLooseNumbers) posts.push_back({std::string("true,") + index, 1, false, 310015});
  for (const CPost& post : posts) {
    SCOPED_TRACE(post.posted);
    m_web.SetParameter(m_request, "IMG", post.posted.c_str());
    CXError error;
    CRefBuffer posted;
    ASSERT_TRUE(GetPostedParameter(BrowserServicesOf(*image), "IMG", &error, posted));
    CIfacePtr<CElementFacade> facade(image->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(posted.GetText(), post.posted);
    const char* left = handler->ParsePostedValue(posted.GetText(), &error);
    EXPECT_EQ(left != nullptr, post.error == 0);
    EXPECT_EQ(error.GetId(), post.error);
    handler->Release();
    EXPECT_EQ(image->GetCurrentImage(), post.image);
    EXPECT_EQ(image->IsActive(), post.active);
  }

  class CQuery final : public IValueQuery {
   public:
    int32_t GetKind() override { return kQueryStateMembers; }
    const char16_t* GetArgument() override { return nullptr; }
  } members;
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(image->GetClientState(), members, answer), 1);
  EXPECT_EQ(TextOf(answer.oValue),
            "{\"m_tabImages\":[{\"m_sSrc\":\"a.png\"},{\"m_sSrc\":\"b\\\".png\"},{\"m_sSrc\":\"c.png\"}],"
            "\"m_bActif\":false,\"m_nImage\":1}");
  // Output preparation starts the show as its option says.
  image->PrepareOutput(0);
  CHostValueAnswer started;
  ASSERT_EQ(AnswerValueQuery(image->GetClientState(), members, started), 1);
  EXPECT_NE(TextOf(started.oValue).find("\"m_bActif\":true"), std::string::npos);
}

}  // namespace slideshow_kind
}  // namespace qz::test
