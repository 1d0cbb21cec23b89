// The upload, request parameter, answer and site image functions as a host meets them:
// the module attached with the stand-in host, the functions called through their entry
// stubs the way the virtual machine calls them, upload fields fed by the stand-in
// request's upload store, and the answers, headers and image operations read back from
// the stand-in request. Hostile names and paths are refused on a temporary tree that
// the test checks afterwards.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/basic/upload/UploadControl.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/UploadKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/DeclaredTypes.h"
#include "platform/Module.h"
#include "standins/host/StandInHost.h"
#include "functions/FunctionTable.h"
#include "functions/UploadFunctions.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"
#include "standins/host/HostUploadStore.h"
#include "standins/host/HostVmCallStub.h"

namespace qz::test {
namespace upload_functions {

std::u16string U16(const std::string& text) { return platform::Utf8ToUtf16(text); }

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A site folder, its sibling "site2", an upload folder's stand-in and a file outside
// all of them, removed with the tree.
class CSiteTree {
 public:
  CSiteTree() {
    char pattern[] = "/tmp/qzsitetest-XXXXXX";
    m_root = ::mkdtemp(pattern) ? pattern : "";
    ::mkdir(Site().c_str(), 0700);
    ::mkdir((Site() + "/img").c_str(), 0700);
    ::mkdir((Site() + "/img/folder.png").c_str(), 0700);
    ::mkdir(Sibling().c_str(), 0700);
    WriteFile(Site() + "/img/logo.PNG", "LOGO");
    WriteFile(Site() + "/img/logo.pngx", "X");
    WriteFile(Sibling() + "/stolen.png", "SIBLING");
    WriteFile(m_root + "/outside.png", "OUTSIDE");
  }
  ~CSiteTree() {
    if (!m_root.empty()) (void)std::system(("rm -rf '" + m_root + "'").c_str());
  }
  const std::string& Root() const { return m_root; }
  std::string Site() const { return m_root + "/site"; }
  std::string Sibling() const { return m_root + "/site2"; }

 private:
  std::string m_root;
};

class UploadFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture::SetUp();
    ASSERT_TRUE(m_uploads.IsLoaded());
  }
  // Arguments are the addresses of their storage (read only by the functions).
  HostStubVmAnswer Call(uint32_t number, uint32_t form, std::initializer_list<const void*> given) {
    std::vector<void*> arguments;
    for (const void* argument : given) arguments.push_back(const_cast<void*>(argument));
    return FunctionCallFixture::Call(number, form, arguments);
  }
  // An upload field holding the files given, each with its client name.
  CUploadKind* UploadWith(const std::vector<std::pair<const char16_t*, std::string>>& files) {
    auto* upload = AddKind<CUploadKind>(m_page, kTypeUpload, "UPL_Fichier");
    for (const auto& [name, bytes] : files) {
      EXPECT_TRUE(m_uploads.AddFile(m_request, name, bytes));
      std::u16string client;
      std::u16string path;
      EXPECT_TRUE(upload->ReadPostedFile(client, path));
      CXError error;
      EXPECT_TRUE(upload->AddReceivedFile(client, path, &error));
    }
    return upload;
  }
  std::vector<std::string> RequestLog(const char* prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_web.Log(m_request)) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }

  standin::HostUploadClient m_uploads{testing::StandInHost().Handle()};
};

TEST_F(UploadFunctionsTest, UploadedFileTextsByNumber) {
  CUploadKind* upload = UploadWith({{u"C:\\docs\\a.txt", "A"}, {u"b.txt", "B"}});
  CIfacePtr<CElementFacade> facade(upload->GetFacade());
  CElementFacade* control = facade.Get();
  const int32_t yes = 1;
  const int32_t no = 0;
  const int32_t second = 2;
  const int32_t third = 3;
  EXPECT_EQ(std::string(Call(91, 1, {&control}).szText), m_uploads.FilePath(m_request, 0));
  EXPECT_EQ(std::string(Call(91, 2, {&control, &no}).szText), "C:\\docs\\a.txt");
  EXPECT_EQ(std::string(Call(91, 3, {&control, &yes, &second}).szText), m_uploads.FilePath(m_request, 1));
  HostStubVmAnswer outside = Call(91, 3, {&control, &no, &third});
  EXPECT_TRUE(outside.bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrIndexOutOfRange);
  const int32_t lowest = INT32_MIN;
  EXPECT_TRUE(Call(91, 3, {&control, &yes, &lowest}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrIndexOutOfRange);
  upload->ClearReceivedFiles(true);
  EXPECT_TRUE(Call(91, 1, {&control}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrNoUploadedFiles);
}

// The runtime reads the two texts of an uploaded-file object the control hands out
// through the declared type's property rows.
TEST_F(UploadFunctionsTest, TheRuntimeReadsTheUploadedFilesTexts) {
  CUploadKind* upload = UploadWith({{u"C:\\docs\\a.txt", "A"}});
  CXError error;
  CUploadedFile* file = GetUploadedFile(*upload, 1, &error);
  ASSERT_NE(file, nullptr);
  using ReadFn = int32_t (*)(const void*, void*, uint32_t, HostStubVmAnswer*);
  auto read = platform::GetModuleFunction<ReadFn>(testing::StandInHost().Handle(), "HostStub_ReadDeclaredProperty");
  ASSERT_NE(read, nullptr);
  const CDeclaredTypeDescriptor* type = gstDeclaredTypes[0];
  HostStubVmAnswer answer{};
  IValueObject* object = file;
  EXPECT_EQ(read(type, object, 989, &answer), 1);
  EXPECT_EQ(std::string(answer.szText), "C:\\docs\\a.txt");
  EXPECT_EQ(read(type, object, 990, &answer), 1);
  EXPECT_EQ(std::string(answer.szText), m_uploads.FilePath(m_request, 0));
  file->Release();
}

// The copy writes under the folder with the browser's last name component, or the
// name given (with the browser's extension when it has none); names that would leave
// the folder, hidden names and names no file can have are refused with 310042, a link
// planted in the folder is refused with 310173, and nothing is written outside the folder.
TEST_F(UploadFunctionsTest, CopyUploadedFileKeepsToItsFolder) {
  CSiteTree tree;
  const std::string target = tree.Root() + "/copies";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink((tree.Root() + "/outside.png").c_str(), (target + "/planted.png").c_str()), 0);
  CUploadKind* upload = UploadWith(
      {{u"C:\\Users\\moi\\photo.JPG", "JPEG"}, {u"../../evil", "EVIL"}, {u"a\xD800" u"b.png", "LONE"}, {u"...", "DOTS"}});
  CIfacePtr<CElementFacade> facade(upload->GetFacade());
  CElementFacade* control = facade.Get();
  const std::u16string folder = U16(target);
  const char16_t* folderText = folder.c_str();
  const int32_t entries[] = {1, 2, 3, 4};
  const char* bytes[] = {"JPEG", "EVIL", "LONE", "DOTS"};
  struct Case {
    const char16_t* name;
    int32_t entry;
    const char* result;  // null: refused, nothing written
    int32_t error;
  };
  const Case cases[] = {
      {u"", 1, "photo.JPG", 0},
      {u"renamed", 1, "renamed.JPG", 0},
      {u"kept.bin", 1, "kept.bin", 0},
      {u"..\\..\\escape", 1, "escape.JPG", 0},
      {u"../../outside.png", 1, "outside.png", 0},
      {u"..", 1, nullptr, errors::kErrBadParameterValue},
      {u"a:b", 1, nullptr, errors::kErrBadParameterValue},
      {u"bad\nname", 1, nullptr, errors::kErrBadParameterValue},
      {u".htaccess", 1, nullptr, errors::kErrBadParameterValue},
      {u"...", 1, nullptr, errors::kErrBadParameterValue},
      {u"x\xDC00.png", 1, nullptr, errors::kErrBadParameterValue},
      {u"", 2, "evil", 0},
      {u"", 3, nullptr, errors::kErrBadParameterValue},
      {u"", 4, nullptr, errors::kErrBadParameterValue},
      {u"planted.png", 1, nullptr, errors::kErrPathOutsideFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name) + " #" + std::to_string(c.entry));
    const char16_t* name = c.name;
    const HostStubVmAnswer answer = Call(94, 2, {&control, &folderText, &name, &entries[c.entry - 1]});
    if (c.result) {
      EXPECT_EQ(std::string(answer.szText), c.result);
      EXPECT_EQ(ReadFile(target + "/" + c.result), bytes[c.entry - 1]);
    } else {
      EXPECT_TRUE(answer.bNullText);
      EXPECT_EQ(ErrorId(), c.error);
    }
  }
  EXPECT_EQ(ReadFile(tree.Root() + "/outside.png"), "OUTSIDE");
  EXPECT_FALSE(Exists(tree.Root() + "/escape.JPG"));
  EXPECT_EQ(SafeExtension(u"photo.JPG"), u"JPG");
  EXPECT_EQ(SafeExtension(u"x.j/pg"), u"");
}

// Header lines of the answer functions and function 321: control characters other than
// tab are refused, and names must be HTTP tokens.
TEST_F(UploadFunctionsTest, AnswerHeadersRefuseInjection) {
  struct Case {
    const char16_t* name;
    const char16_t* value;
    bool added;
  };
  const Case cases[] = {
      {u"X-Frame-Options", u"DENY", true},
      {u"X-Empty", u"", true},
      {u"X-Bad", u"a\r\nSet-Cookie: s=1", false},
      {u"X-Lf", u"a\nb", false},
      {u"X-Tab", u"a\tb", true},
      {u"X-Vt", u"a\vb", false},
      {u"X-Ff", u"a\fb", false},
      {u"X-Del", u"a\x7F", false},
      {u"X-Latin", u"caf\u00E9", true},
      {u"Set-Cookie: s=1\r\nX", u"v", false},
      {u"Bad Name", u"v", false},
      {u"", u"v", false},
      {u"X\xE9", u"v", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    const size_t before = m_web.Headers(m_request).size();
    const char16_t* name = c.name;
    const char16_t* value = c.value;
    Call(321, 1, {&name, &value});
    EXPECT_EQ(m_web.Headers(m_request).size(), before + (c.added ? 1 : 0));
    EXPECT_EQ(ErrorId() == 0, c.added);
  }

  // The header text of the buffer answer: the content type, then two headers; a line
  // made of a name and a colon adds that header empty, one starting with a colon nothing,
  // and an injected line is refused.
  CValue body;
  ASSERT_EQ(body.SetBufferFromText("<b>ok</b>"), kValueDone);
  const char16_t* header = u"text/plain\r\nX-One: 1\rX-Two:\n: nothing\nX Bad: 2";
  const size_t before = m_web.Headers(m_request).size();
  Call(131, 2, {&body, &header});
  const std::vector<standin::HostWebClient::Header> headers = m_web.Headers(m_request);
  ASSERT_EQ(headers.size(), before + 2);
  EXPECT_EQ(headers[before].sName, "X-One");
  EXPECT_EQ(headers[before].sValue, "1");
  EXPECT_EQ(headers[before + 1].sName, "X-Two");
  EXPECT_EQ(headers[before + 1].sValue, "");
  const std::vector<standin::HostWebClient::Answer> answers = Answers();
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.back().sContentType, "text/plain");
  EXPECT_EQ(answers.back().sBody, "<b>ok</b>");

  // The charset of the three-argument forms is a token, and the content type a header
  // value; otherwise the call is refused and nothing is sent, not even its headers.
  const char16_t* file = u"/srv/files/page.html";
  struct Charset {
    const char16_t* header;
    const char16_t* charset;
    const char* contentType;  // null: refused
  };
  const Charset charsets[] = {
      {u"text/html", u"utf-8", "text/html; charset=utf-8"},
      {u"text/html", u"", "text/html"},
      {u"text/html\nX-Side: 1", u"utf-8\r\nSet-Cookie: s=1", nullptr},
      {u"text/html", u"utf-8\nX", nullptr},
      {u"text/html", u"utf 8", nullptr},
      {u"text/html", u"utf-8;x=\"1\"", nullptr},
      {u"text/html\v; charset=x", u"", nullptr},
  };
  for (const Charset& c : charsets) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.charset));
    for (const uint32_t function : {88u, 131u}) {
      const size_t answersBefore = Answers().size();
      const size_t headersBefore = m_web.Headers(m_request).size();
      const char16_t* lines = c.header;
      const char16_t* charset = c.charset;
      if (function == 88) {
        Call(88, 3, {&file, &lines, &charset});
      } else {
        Call(131, 3, {&body, &lines, &charset});
      }
      const std::vector<standin::HostWebClient::Answer> sent = Answers();
      if (c.contentType) {
        EXPECT_EQ(ErrorId(), 0);
        ASSERT_EQ(sent.size(), answersBefore + 1);
        EXPECT_EQ(sent.back().sContentType, c.contentType);
      } else {
        EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
        EXPECT_EQ(sent.size(), answersBefore);
        EXPECT_EQ(m_web.Headers(m_request).size(), headersBefore);
      }
    }
  }
}

TEST_F(UploadFunctionsTest, FileAnswersAndRequestParameters) {
  const char16_t* empty = u"";
  Call(88, 1, {&empty});
  EXPECT_EQ(ErrorId(), errors::kWarnEmptyFileAnswer);
  const char16_t* file = u"/srv/files/rapport.pdf";
  const char16_t* header = u"application/pdf";
  Call(88, 2, {&file, &header});
  const std::vector<standin::HostWebClient::Answer> answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].sContentType, "application/pdf");
  EXPECT_EQ(answers[0].sBody, "/srv/files/rapport.pdf");

  m_web.SetField(m_request, "NOM", u"raw", u"second", u"Zo\u00E9");
  const char16_t* name = u"NOM";
  const int32_t raw = 1;
  EXPECT_EQ(std::string(Call(86, 1, {&name}).szText), "Zo\xC3\xA9");
  EXPECT_EQ(std::string(Call(86, 3, {&name, &raw}).szText), "raw");

  m_web.SetAnswer(m_request, "TestBrowser", 0);
  const int32_t code = 1;
  const int32_t other = 7;
  Call(179, 1, {&code});
  EXPECT_EQ(ErrorId(), errors::kErrBrowserUnsupported);
  Call(179, 1, {&other});
  EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
  m_web.SetAnswer(m_request, "TestBrowser", 1);
  Call(179, 1, {&code});
  EXPECT_EQ(ErrorId(), 0);
}

// The site image store: paths are compared on their real paths and on folder
// boundaries, so a sibling folder "site2", a climb out of the site or a link out of it
// never pass; wildcards and other extensions are refused with their errors.
TEST_F(UploadFunctionsTest, SiteImagePathsStayInTheirFolders) {
  CSiteTree tree;
  const std::string site = tree.Site();
  ASSERT_EQ(::symlink((tree.Root() + "/outside.png").c_str(), (site + "/img/link.png").c_str()), 0);
  struct Case {
    std::string path;
    bool mustExist;
    int32_t error;  // 0: passes
  };
  const Case cases[] = {
      {site + "/img/logo.PNG", true, 0},
      {site + "\\img\\logo.PNG", true, 0},
      {site + "/img/new.jpeg", false, 0},
      {site + "/img/logo.pngx", true, errors::kErrExtensionRefused},
      {site + "/img/folder.png", true, errors::kErrExtensionRefused},
      {site + "/img/folder.png", false, errors::kErrExtensionRefused},
      {site + "/img/*.png", false, errors::kErrPathHasWildcard},
      {tree.Sibling() + "/stolen.png", true, errors::kErrPathOutsideFolder},
      {site + "/../outside.png", true, errors::kErrPathOutsideFolder},
      {site + "/img/link.png", true, errors::kErrPathOutsideFolder},
      {site, false, errors::kErrPathOutsideFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CXError error;
    EXPECT_EQ(CheckSitePath(U16(c.path), U16(site), c.mustExist, u"F257", &error), c.error == 0);
    EXPECT_EQ(error.GetId(), c.error);
  }
  EXPECT_FALSE(CheckSitePath(U16(site + "/img/logo.PNG"), u"", true, u"F257", nullptr));

  // Through the functions: nothing without the store; with it, the source must come
  // from the request's upload folder and the destination go into the site.
  const std::u16string siteText = U16(site);
  m_web.SetText(m_request, "SiteDirectory", siteText.c_str());
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"photo.png", "PNG"));
  const std::u16string uploaded = U16(m_uploads.FilePath(m_request, 0));
  const char16_t* source = uploaded.c_str();
  const char16_t* destination = u"img/photo.png";
  EXPECT_EQ(Call(257, 1, {&source, &destination}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrNoImageStorage);
  m_web.SetAnswer(m_request, "CanStoreImages", 1);
  EXPECT_EQ(Call(257, 1, {&source, &destination}).nInteger, 1);
  const std::vector<std::string> stored = RequestLog("StoreImage ");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], "StoreImage " + m_uploads.FilePath(m_request, 0) + " " + site + "/img/photo.png");

  const std::u16string sibling = U16(tree.Sibling() + "/stolen.png");
  const std::u16string outside = U16(tree.Root() + "/outside.png");
  const char16_t* hostileDestination = u"../site2/x.png";
  for (const char16_t* badSource : {sibling.c_str(), outside.c_str()}) {
    EXPECT_EQ(Call(257, 1, {&badSource, &destination}).nInteger, 0);
    EXPECT_EQ(ErrorId(), errors::kErrPathOutsideFolder);
  }
  EXPECT_EQ(Call(257, 1, {&source, &hostileDestination}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrPathOutsideFolder);
  EXPECT_EQ(RequestLog("StoreImage ").size(), 1u);

  const char16_t* image = u"img/logo.PNG";
  EXPECT_EQ(Call(258, 1, {&image}).nInteger, 1);
  const char16_t* stolen = sibling.c_str();
  EXPECT_EQ(Call(258, 1, {&stolen}).nInteger, 0);
  EXPECT_EQ(RequestLog("ApplyImageOperation ").size(), 1u);
  EXPECT_EQ(ReadFile(tree.Sibling() + "/stolen.png"), "SIBLING");
}

// Function 86 by position and function 196: "name=value" from the request's
// parameter collection (the raw bytes read in code page 1252 with flag bit 0), the
// complete parameter text for -1, and the empty text for any other position.
TEST_F(UploadFunctionsTest, RequestParametersByPosition) {
  m_web.AddParameterEntry(m_request, "pr\xC3\xA9nom", "caf\xE9+cr\xE8me", u"caf\u00E9 cr\u00E8me");
  m_web.AddParameterEntry(m_request, "ville", "Paris", u"Paris");
  m_web.SetText(m_request, "CompleteParameters", u"pr%C3%A9nom=caf%E9+cr%E8me&ville=Paris");
  struct Case {
    int32_t n;
    int32_t flag;  // -1: the one-argument form
    const char* text;
  };
  const Case cases[] = {
      {1, -1, "pr\xC3\xA9nom=caf\xC3\xA9 cr\xC3\xA8me"},
      {1, 1, "pr\xC3\xA9nom=caf\xC3\xA9+cr\xC3\xA8me"},
      {1, 2, "pr\xC3\xA9nom=caf\xC3\xA9 cr\xC3\xA8me"},
      {2, 0, "ville=Paris"},
      {3, -1, ""},
      {0, -1, ""},
      {-1, -1, "pr%C3%A9nom=caf%E9+cr%E8me&ville=Paris"},
      {-2, 1, ""},
      {INT32_MIN, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.flag));
    const HostStubVmAnswer answer = c.flag < 0 ? Call(86, 2, {&c.n}) : Call(86, 4, {&c.n, &c.flag});
    EXPECT_EQ(answer.nResultType, 0x1Fu);
    EXPECT_STREQ(answer.szText, "type 16");
    EXPECT_EQ(std::string(answer.szValueText), c.text);
  }
  const HostStubVmAnswer complete = Call(196, 1, {});
  EXPECT_EQ(std::string(complete.szValueText), "pr%C3%A9nom=caf%E9+cr%E8me&ville=Paris");
  EXPECT_EQ(ErrorId(), 0);
}

// Function 89: the texts, the number (30 when absent) and the two flag bits reach the
// runtime's service object; without one nothing happens.
TEST_F(UploadFunctionsTest, ForwardsToTheRuntimeService) {
  const char16_t* first = u"service";
  const char16_t* second = u"action";
  const int32_t number = 7;
  const char16_t* fourth = u"x";
  const char16_t* fifth = u"y";
  struct Case {
    uint32_t form;
    int32_t flags;
    intptr_t number, bit0, bit1;
    const char* texts;
  };
  const Case cases[] = {
      {1, 0, 30, 0, 0, "service|action||"},  {2, 0, 7, 0, 0, "service|action||"},
      {4, 0, 7, 0, 0, "service|action|x|y"}, {5, 1, 7, 1, 0, "service|action|x|y"},
      {5, 2, 7, 0, 1, "service|action|x|y"}, {5, 7, 7, 1, 1, "service|action|x|y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form * 10 + uint32_t(c.flags));
    testing::StandInHost().Reset();
    Call(89, c.form, {&first, &second, &number, &fourth, &fifth, &c.flags});
    const std::vector<HostStubCall> forwarded = Calls("Exec.Service.Forward");
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].anArgs[0], c.number);
    EXPECT_EQ(forwarded[0].anArgs[1], c.bit0);
    EXPECT_EQ(forwarded[0].anArgs[2], c.bit1);
    EXPECT_STREQ(forwarded[0].szText, c.texts);
    EXPECT_EQ(Calls("Exec.Service.Release").size(), 1u);
  }
  testing::StandInHost().Reset();
  m_exec.SetAnswer("GetRuntimeService", 0);
  Call(89, 1, {&first, &second});
  EXPECT_TRUE(Calls("Exec.Service.Forward").empty());
  m_exec.SetAnswer("GetRuntimeService", 1);
}

// Functions 176 and 178: in AJAX requests only, every control among the arguments goes
// to the request as {0, control}; other arguments are passed over, and the first
// refusal stops the loop with its error.
TEST_F(UploadFunctionsTest, AjaxControlsGoToTheRequest) {
  auto* first = AddKind<CUploadKind>(m_page, kTypeUpload, "UPL_Un");
  auto* second = AddKind<CUploadKind>(m_page, kTypeUpload, "UPL_Deux");
  CValue one;
  CValue text;
  CValue two;
  ASSERT_EQ(one.SetElementRef(first->GetElementObject()), kValueDone);
  ASSERT_EQ(text.SetText(u"UPL_Un"), kValueDone);
  ASSERT_EQ(two.SetElementRef(second->GetElementObject()), kValueDone);
  auto lines = [this](const char* prefix) { return RequestLog(prefix); };

  EXPECT_EQ(Call(176, 1, {&one, &text, &two}).nInteger, 0);
  Call(178, 1, {&one});
  EXPECT_TRUE(lines("NoteControl").empty());
  EXPECT_TRUE(lines("ControlCommand").empty());

  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  EXPECT_EQ(Call(176, 1, {&one, &text, &two}).nInteger, 1);
  EXPECT_EQ(lines("NoteControl"), (std::vector<std::string>{"NoteControl 0 UPL_Un", "NoteControl 0 UPL_Deux"}));
  Call(178, 1, {&two, &one});
  Call(178, 1, {});
  EXPECT_EQ(lines("ControlCommand"),
            (std::vector<std::string>{"ControlCommand 0 UPL_Deux", "ControlCommand 0 UPL_Un"}));

  m_web.SetAnswer(m_request, "NoteControl", 0);
  EXPECT_EQ(Call(176, 1, {&one, &two}).nInteger, 0);
  EXPECT_EQ(lines("NoteControl").size(), 3u);
  m_web.SetAnswer(m_request, "ControlCommand", 0);
  Call(178, 1, {&one, &two});
  EXPECT_EQ(lines("ControlCommand").size(), 3u);
}

// A page that answers its answer part.
class CAnsweringPage final : public CPage, public IPageAnswerPart {
 public:
  CAnsweringPage() : CPage(nullptr, 0) {}
  IPageAnswerPart* GetAnswerPart() override { return this; }
  intptr_t GetAnswerValue() override { return 42; }
  const char16_t* GetAnswerText() override { return u"page-part"; }
};

// The file and buffer answers carry the answer part of the engine's current page;
// without a current page they carry none.
TEST_F(UploadFunctionsTest, AnswersCarryTheCurrentPagesAnswerPart) {
  const char16_t* file = u"/srv/files/rapport.pdf";
  CValue body;
  ASSERT_EQ(body.SetBufferFromText("ok"), kValueDone);
  Call(88, 1, {&file});
  Call(131, 1, {&body});
  EXPECT_TRUE(RequestLog("AnswerPage").empty());

  CElementRef held(new CAnsweringPage());
  auto* page = static_cast<CAnsweringPage*>(held.Get());
  GetPageEngine()->SetCurrentPage(page);
  Call(88, 1, {&file});
  Call(131, 1, {&body});
  GetPageEngine()->SetCurrentPage(nullptr);
  EXPECT_EQ(RequestLog("AnswerPage"), (std::vector<std::string>{"AnswerPage 42 page-part", "AnswerPage 42 page-part"}));
  EXPECT_EQ(Answers().size(), 4u);
}

}  // namespace upload_functions
}  // namespace qz::test
