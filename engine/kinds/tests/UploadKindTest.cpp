// Upload fields on the production road: made through the registry on a page attached to
// the stand-in host, given the files of the stand-in request's upload store through the
// browser events of their handler, kept between requests by the handler's saved data,
// their saved block read at every version, and a table of hostile requests that must
// not make the field take, show or delete any file it was not given by its request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/basic/upload/UploadControl.h"
#include "controls/basic/upload/UploadFacade.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/UploadKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/HostUploadStore.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace upload_kind {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }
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

// The folder followed by as many "../" as it has components: the root, reached from inside.
std::string Climbing(const std::string& folder) {
  std::string path = folder + "/";
  for (const char c : folder) {
    if (c == '/') path += "../";
  }
  return path;
}

// A temporary tree of the test: removed with everything in it.
class CTempTree {
 public:
  CTempTree() {
    char pattern[] = "/tmp/qzuploadtest-XXXXXX";
    m_root = ::mkdtemp(pattern) ? pattern : "";
  }
  ~CTempTree() {
    if (!m_root.empty()) (void)std::system(("rm -rf '" + m_root + "'").c_str());
  }
  const std::string& Root() const { return m_root; }

 private:
  std::string m_root;
};

class UploadKindTest : public AjaxFixture {
 protected:
  void TearDown() override {
    ControlServices().framework.hostFlag4.store(false);
    for (void* request : m_others) m_web.FreeRequest(request);
    AjaxFixture::TearDown();
  }
  CUploadKind* AddUpload(const char* alias) {
    auto* upload = AddKind<CUploadKind>(m_page, kTypeUpload, alias);
    if (upload) upload->CreatePainterAndHelper(0, kBrowserHelperMode);
    return upload;
  }
  // One browser event through the control's handler, as the host hands it over.
  static int32_t Post(CElement* element, int32_t event, CXError& error) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    if (!handler) return -1;
    const int32_t answer = handler->HandlePosted(event, nullptr, &error);
    handler->Release();
    return answer;
  }
  static std::u16string SavedFiles(CElement* element) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    CByteBuffer buffer;
    EXPECT_EQ(handler->Save(buffer), 1);
    handler->Release();
    std::u16string text(static_cast<size_t>(buffer.GetSize()) / 2, u'\0');
    std::memcpy(text.data(), buffer.GetData(), text.size() * 2);
    EXPECT_FALSE(text.empty());
    if (!text.empty()) {
      EXPECT_EQ(text.back(), u'\0');
      text.pop_back();
    }
    return text;
  }
  static void LoadFiles(CElement* element, const std::u16string& text) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    CByteBuffer buffer;
    buffer.Assign(text.c_str(), static_cast<int32_t>((text.size() + 1) * 2));
    EXPECT_EQ(handler->Load(buffer), 1);
    handler->Release();
  }
  void* OtherRequest() {
    m_others.push_back(m_web.NewRequest());
    return m_others.back();
  }

  standin::HostUploadClient m_uploads{testing::StandInHost().Handle()};
  std::vector<void*> m_others;
};

TEST_F(UploadKindTest, FilesArriveThroughTheRequestAndGoAfterTheUploadEvent) {
  ASSERT_TRUE(m_uploads.IsLoaded());
  CUploadKind* upload = AddUpload("UPL_Photo");
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(ValueText(upload, 15), "1");

  ASSERT_TRUE(m_uploads.AddFile(m_request, u"C:\\Users\\moi\\photo.png", "PNG1"));
  const std::string first = m_uploads.FilePath(m_request, 0);
  CXError error;
  EXPECT_EQ(Post(upload, kUploadEventFileArrived, error), 0) << error.GetId();
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"/home/moi/notes.txt", "TXT2"));
  const std::string second = m_uploads.FilePath(m_request, 1);
  EXPECT_EQ(Post(upload, kUploadEventFileArrived, error), 0);

  EXPECT_EQ(ValueText(upload, 14), "2");
  EXPECT_EQ(ValueText(upload, 15), "0");
  EXPECT_EQ(ValueText(upload, 1), first + "\r\n" + second);
  EXPECT_EQ(ValueText(upload, 63), first + "\r\n" + second);
  EXPECT_TRUE(m_uploads.IsTaken(m_request, U16(first).c_str()));
  EXPECT_EQ(U8(SavedFiles(upload)), "C:\\Users\\moi\\photo.png;" + first + "\r\n/home/moi/notes.txt;" + second);

  CUploadedFile* file = GetUploadedFile(*upload, 2, &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(U8(file->GetClientName()), "/home/moi/notes.txt");
  EXPECT_EQ(U8(file->GetTempPath()), second);
  file->Release();
  EXPECT_EQ(GetUploadedFile(*upload, 3, &error), nullptr);
  EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing);
  std::u16string text;
  EXPECT_FALSE(upload->GetReceivedFileText(5, 1, text, &error));
  EXPECT_EQ(error.GetId(), errors::kErrIndexOutOfRange);

  // The next request restores the files its predecessor kept.
  CUploadKind* next = AddUpload("UPL_Suite");
  LoadFiles(next, SavedFiles(upload));
  EXPECT_EQ(ValueText(next, 14), "2");
  EXPECT_EQ(U8(next->GetReceivedFiles()[0].sClientName), "C:\\Users\\moi\\photo.png");
  next->ClearReceivedFiles(false);

  // The last part: the upload event runs, then every file goes, deleted.
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"dernier.pdf", "PDF3"));
  const std::string third = m_uploads.FilePath(m_request, 2);
  EXPECT_EQ(Post(upload, kUploadEventFinished, error), 0) << error.GetId();
  EXPECT_EQ(ValueText(upload, 14), "0");
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(second));
  EXPECT_FALSE(Exists(third));
  EXPECT_FALSE(m_uploads.IsTaken(m_request, U16(third).c_str()));
  EXPECT_FALSE(upload->GetReceivedFileText(0, 1, text, &error));
  EXPECT_EQ(error.GetId(), errors::kErrNoUploadedFiles);

  EXPECT_EQ(Post(upload, kUploadEventNothing, error), 0);
  EXPECT_EQ(Post(upload, 5, error), kEventRefused);
  EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
}

// Outside AJAX exchanges nothing registers; in one, the field registers once however
// often its output is prepared, and only with several files allowed.
TEST_F(UploadKindTest, AjaxOutputRegistersTheFieldOnce) {
  auto registrations = [this] {
    int count = 0;
    for (const std::string& line : m_web.Log(m_request)) count += line == "RegisterRequestObject 1";
    return count;
  };
  CUploadKind* plain = AddUpload("UPL_Page");
  plain->PrepareOutput(0);
  EXPECT_EQ(registrations(), 0);

  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  CUploadKind* single = AddUpload("UPL_Un");
  CValue no;
  (void)no.SetBoolean(0);
  single->SetPropertyByNumber(69, no, 0);
  single->PrepareOutput(0);
  EXPECT_EQ(registrations(), 0);

  CUploadKind* several = AddUpload("UPL_Ajax");
  several->PrepareOutput(0);
  several->PrepareOutput(0);
  EXPECT_EQ(registrations(), 1);
  EXPECT_EQ(ValueText(several, 69), "1");
}

// Every way a request or a saved state could name a file the field was not given: none
// is taken, shown or handed out, and nothing outside the upload folder is deleted or
// read. Lines come through the handler's Load (saved data the host hands back) and
// through AddReceivedFile directly.
TEST_F(UploadKindTest, HostileRequestsTakeNoFileTheirRequestDidNotMake) {
  CTempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  const std::string victim = tree.Root() + "/secret.png";
  WriteFile(victim, "SECRET");
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"ok.png", "OK"));
  const std::string folder = m_uploads.Folder(m_request);
  const std::string own = m_uploads.FilePath(m_request, 0);
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"ok2.png", "OK2"));
  const std::string own2 = m_uploads.FilePath(m_request, 1);
  // A sibling folder whose name begins with the upload folder's.
  const std::string sibling = folder + "2";
  ASSERT_EQ(::mkdir(sibling.c_str(), 0700), 0);
  WriteFile(sibling + "/x.png", "SIBLING");
  // A link inside the folder to the file outside, and a file the host did not make.
  ASSERT_EQ(::symlink(victim.c_str(), (folder + "/link.tmp").c_str()), 0);
  WriteFile(folder + "/planted.tmp", "PLANTED");
  void* other = OtherRequest();
  ASSERT_TRUE(m_uploads.AddFile(other, u"theirs.png", "THEIRS"));
  const std::string theirs = m_uploads.FilePath(other, 0);

  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"a path outside the folder", victim},
      {"a path climbing out of the folder", Climbing(folder) + tree.Root().substr(1) + "/secret.png"},
      {"a link inside the folder", folder + "/link.tmp"},
      {"a sibling folder", sibling + "/x.png"},
      {"a file of another request", theirs},
      {"a file the request did not make", folder + "/planted.tmp"},
      {"the folder itself", folder},
      {"a relative path", "secret.png"},
      {"an empty path", ""},
  };
  CUploadKind* upload = AddUpload("UPL_Cible");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CXError error;
    EXPECT_FALSE(upload->AddReceivedFile(u"x", U16(c.path), &error));
    LoadFiles(upload, u"x;" + U16(c.path));
    EXPECT_EQ(ValueText(upload, 14), "0");
    EXPECT_EQ(ValueText(upload, 1), "");
    EXPECT_EQ(GetUploadedFile(*upload, 1, &error), nullptr);
  }
  // A request that refuses takes nothing, not even its own files.
  m_uploads.SetRefuse(m_request, true);
  CXError error;
  EXPECT_FALSE(upload->AddReceivedFile(u"ok.png", U16(own), &error));
  m_uploads.SetRefuse(m_request, false);

  // Names: split at the last ';'; CR and LF never reach a saved line.
  LoadFiles(upload, u"a;b\r\n;c;" + U16(own));
  ASSERT_EQ(ValueText(upload, 14), "1");
  EXPECT_EQ(U8(upload->GetReceivedFiles()[0].sClientName), ";c");
  // Outside AJAX requests the files go with the page's request, deleted.
  upload->ClearReceivedFiles(false);
  EXPECT_FALSE(Exists(own));
  ASSERT_TRUE(upload->AddReceivedFile(u"two\r\nlines.png", U16(own2), &error));
  EXPECT_EQ(U8(SavedFiles(upload)), "twolines.png;" + own2);

  // Clearing with deletion removes the one file taken, nothing else.
  upload->ClearReceivedFiles(true);
  EXPECT_FALSE(Exists(own2));
  EXPECT_EQ(ReadFile(victim), "SECRET");
  EXPECT_EQ(ReadFile(sibling + "/x.png"), "SIBLING");
  EXPECT_EQ(ReadFile(theirs), "THEIRS");
  EXPECT_EQ(ReadFile(folder + "/planted.tmp"), "PLANTED");
  EXPECT_TRUE(Exists(folder + "/link.tmp"));
  EXPECT_FALSE(m_uploads.IsTaken(other, U16(theirs).c_str()));
  (void)::unlink((folder + "/link.tmp").c_str());
  (void)::unlink((folder + "/planted.tmp").c_str());
  (void)::unlink((sibling + "/x.png").c_str());
  (void)::rmdir(sibling.c_str());
}

// Property 70: a list of "description TAB patterns" lines or nothing.
TEST_F(UploadKindTest, FileTypesAreCheckedLineByLine) {
  struct Case {
    const char16_t* text;
    bool accepted;
  };
  const Case cases[] = {
      {u"", true},
      {u"Images\t*.png;*.jpg", true},
      {u"Images\t*.png\r\nDocuments\t*.pdf", true},
      {u"Images\t", false},
      {u"Images *.png", false},
      {u"Images\tpng", false},
      {u"Images\t*.png\r\n", false},
      {u"*\tImages", false},
  };
  CUploadKind* upload = AddUpload("UPL_Types");
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(CUploadControl::IsFileTypeList(c.text), c.accepted);
    CValue value;
    (void)value.SetText(c.text);
    int32_t thrown = 0;
    try {
      upload->SetPropertyByNumber(70, value, 0);
    } catch (const CXError& e) {
      thrown = e.GetId();
    }
    EXPECT_EQ(thrown, c.accepted ? 0 : errors::kErrSlideshowBadValue);
    if (c.accepted) {
      EXPECT_EQ(ValueText(upload, 70), U8(c.text));
    }
  }
  CValue number;
  (void)number.SetInt(3);
  int32_t thrown = 0;
  try {
    upload->SetPropertyByNumber(70, number, 0);
  } catch (const CXError& e) {
    thrown = e.GetId();
  }
  EXPECT_EQ(thrown, errors::kErrSlideshowNoImage);
}

// The control's blocks up to its own, then an upload block written at `version`.
std::vector<uint8_t> WithBlock(const std::vector<uint8_t>& saved, size_t at, int32_t version, int32_t options,
                               const CValue* types) {
  CSerialStream stream;
  {
    CStateBlockWriter block(stream, version);
    stream.WriteDword(options);
    if (types) CValue(*types).Save(stream);
    block.End();
  }
  std::vector<uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(at));
  bytes.insert(bytes.end(), stream.GetData(), stream.GetData() + stream.GetLength());
  return bytes;
}

TEST_F(UploadKindTest, SavedBlockReadsEveryVersionAndRefusesCutsAndStrangers) {
  CPage* loaded = LoadedBackPage(u"PAGE_Envoi", [](CPage* page) {
    auto* upload = AddKind<CUploadKind>(page, kTypeUpload, "UPL_Envoi");
    upload->SetUploadOption(false);
    CValue types;
    (void)types.SetText(u"Images\t*.png");
    upload->SetPropertyByNumber(70, types, 0);
  });
  auto* restored = dynamic_cast<CUploadKind*>(loaded->FindElementByName("UPL_Envoi", false));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetUploadOptions(), kUploadMultiple);
  EXPECT_EQ(ValueText(restored, 70), "Images\t*.png");
  loaded->Release();

  CUploadKind* source = AddUpload("UPL_Source");
  const std::vector<uint8_t> saved = SavedControl(*source);
  const size_t at = LastWord(saved, kUploadVersion);
  ASSERT_GT(at, 0u);
  CValue narrow;
  ASSERT_EQ(narrow.SetBufferFromText("Docs\t*.pdf"), kValueDone);
  CValue wide;
  ASSERT_EQ(wide.SetText(u"Docs\t*.pdf"), kValueDone);
  struct Case {
    int32_t version;
    const CValue* types;
    int32_t error;
    int32_t options;  // afterwards
    const char* typesText;
  };
  const Case cases[] = {
      {kUploadOldestVersion, nullptr, 0, kUploadMultiple, ""},
      {kUploadFileTypesVersion, &narrow, 0, kUploadMultiple, "Docs\t*.pdf"},
      {kUploadWideTextVersion, &wide, 0, kUploadMultiple, "Docs\t*.pdf"},
      {kUploadVersion, &wide, 0, kUploadMultiple | kUploadSecondOption, "Docs\t*.pdf"},
      {kUploadNewestVersion, &wide, 0, kUploadMultiple | kUploadSecondOption, "Docs\t*.pdf"},
      {kUploadOldestVersion - 1, nullptr, errors::kErrVersionTooOld, kUploadMultiple | kUploadSecondOption, ""},
      {kUploadNewestVersion + 1, &wide, errors::kErrVersionTooNew, kUploadMultiple | kUploadSecondOption, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(kTypeUpload, m_page, false, made), 1);
    CElementRef held(made);
    auto* upload = dynamic_cast<CUploadControl*>(made);
    EXPECT_EQ(LoadControl(*upload, WithBlock(saved, at, c.version, 3, c.types)), c.error);
    EXPECT_EQ(upload->GetUploadOptions(), c.options);
    EXPECT_EQ(ValueText(upload, 70), c.typesText);
    if (c.version == kUploadFileTypesVersion) {
      CValue types;
      upload->GetPropertyByNumber(70, types);
      EXPECT_EQ(types.GetTypeCode(), kTypeWideText);
    }
  }
  // Every cut inside the block raises 310011 and leaves the field as it was.
  const std::vector<uint8_t> full = WithBlock(saved, at, kUploadVersion, 1, &wide);
  for (size_t cut = at + 4; cut < full.size(); ++cut) {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(kTypeUpload, m_page, false, made), 1);
    CElementRef held(made);
    auto* upload = dynamic_cast<CUploadControl*>(made);
    const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(LoadControl(*upload, part), errors::kErrStreamOverrun) << cut;
    EXPECT_EQ(upload->GetUploadOptions(), kUploadMultiple | kUploadSecondOption) << cut;
    EXPECT_EQ(ValueText(upload, 70), "") << cut;
  }
}

// Property 1 (and 63) on a page whose host works in 8-bit text: the paths as 8-bit
// text; with a wide host, or a field made Unicode, wide text.
TEST_F(UploadKindTest, PathsAreNarrowOnAPageThatIsNotUnicode) {
  CUploadKind* upload = AddUpload("UPL_Etroit");
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"a.png", "A"));
  CXError error;
  ASSERT_EQ(Post(upload, kUploadEventFileArrived, error), 0);
  const std::string path = m_uploads.FilePath(m_request, 0);
  CValue value;
  upload->GetPropertyByNumber(1, value);
  EXPECT_EQ(value.GetTypeCode(), kTypeWideText);
  m_exec.SetAnswer("GetTextWidth", 1);
  m_page->GetContextHolder()->Attach(Host(), m_page);
  for (int32_t property : {1, 63}) {
    SCOPED_TRACE(property);
    upload->GetPropertyByNumber(property, value);
    EXPECT_EQ(value.GetTypeCode(), kTypeNarrowText);
    CRefBuffer bytes;
    ASSERT_EQ(value.GetAsBuffer(bytes, nullptr), kRefOk);
    EXPECT_EQ(std::string(bytes.GetText(), static_cast<size_t>(bytes.GetLength())), path);
  }
  CValue on;
  (void)on.SetBoolean(true);
  upload->SetPropertyByNumber(57, on, 0);
  upload->GetPropertyByNumber(1, value);
  EXPECT_EQ(value.GetTypeCode(), kTypeWideText);
  m_exec.SetAnswer("GetTextWidth", 0);
  m_page->GetContextHolder()->Attach(Host(), m_page);
}

// The facade: the option bits, the second form of indexed access, and an entry as a
// language value that holds the uploaded-file object (counted by the value).
TEST_F(UploadKindTest, FacadeHandsOutOptionsAndUploadedFileValues) {
  CUploadKind* upload = AddUpload("UPL_Facade");
  CIfacePtr<CElementFacade> held(upload->GetFacade());
  auto* facade = dynamic_cast<CUploadFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->Answer1Second(), 2);
  EXPECT_EQ(facade->IsMultiple(), 1);
  EXPECT_EQ(facade->GetUploadOption(), 1);
  facade->SetUploadOption(0);
  EXPECT_EQ(upload->GetUploadOptions(), kUploadMultiple);
  facade->SetMultiple(0);
  facade->SetUploadOption(1);
  EXPECT_EQ(upload->GetUploadOptions(), kUploadSecondOption);
  EXPECT_EQ(facade->IsMultiple(), 0);
  EXPECT_EQ(ValueText(upload, 69), "0");

  CValue value;
  CXError error;
  EXPECT_EQ(facade->GetUploadedFile(1, value, &error), 0);
  EXPECT_EQ(error.GetId(), errors::kErrRowColumnMissing);
  EXPECT_TRUE(value.IsEmpty());
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"C:\\docs\\plan.pdf", "PDF"));
  ASSERT_EQ(Post(upload, kUploadEventFileArrived, error), 0);
  ASSERT_EQ(facade->GetUploadedFile(1, value, &error), 1);
  ASSERT_EQ(value.GetTypeCode(), kTypeObjectRef);
  void* object = nullptr;
  std::memcpy(&object, value.m_oData.m_abyPayload, sizeof object);
  auto* file = static_cast<CUploadedFile*>(static_cast<IValueObject*>(object));
  EXPECT_EQ(file->GetRefCount(), 1);
  EXPECT_EQ(U8(file->GetClientName()), "C:\\docs\\plan.pdf");
  EXPECT_EQ(U8(file->GetTempPath()), m_uploads.FilePath(m_request, 0));
  {
    CValue copy(value);
    EXPECT_EQ(file->GetRefCount(), 2);
  }
  EXPECT_EQ(file->GetRefCount(), 1);
  // The object keeps its texts when the field lets its files go.
  upload->ClearReceivedFiles(true);
  EXPECT_EQ(U8(file->GetClientName()), "C:\\docs\\plan.pdf");
  EXPECT_EQ(facade->GetUploadedFile(0, value, &error), 0);
  EXPECT_EQ(value.GetTypeCode(), kTypeObjectRef);
}

// The last part of an upload: the request's files fill the field's list, which is
// finished and holds them while the upload event runs with their count; a failed
// enumeration leaves the list unfinished, runs no event and reports its error.
TEST_F(UploadKindTest, UploadEndFillsTheFileListForTheEvent) {
  CUploadKind* upload = AddUpload("UPL_Liste");
  m_page->SetFlagsBits(0x1 | 0x4);  // the page runs the code of every event
  testing::StandInHost().Reset();
  struct Seen {
    CUploadKind* upload;
    std::vector<size_t> counts;
    bool finished = false;
  } seen{upload, {}};
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto* s = static_cast<Seen*>(argument);
        if ((event & 0xFFFF) != kEventKindUploaded) return;
        s->counts.push_back(s->upload->GetRequestFileList().tabFiles.size());
        s->finished = s->upload->GetRequestFileList().bFinished;
      },
      &seen);
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"un.png", "1"));
  CXError error;
  ASSERT_EQ(Post(upload, kUploadEventFileArrived, error), 0);
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"deux.png", "2"));
  EXPECT_EQ(Post(upload, kUploadEventFinished, error), 0) << error.GetId();
  const CUploadFileList& list = upload->GetRequestFileList();
  EXPECT_TRUE(list.bFinished);
  EXPECT_EQ(list.tabFiles.size(), 2u);
  EXPECT_EQ(seen.counts, std::vector<size_t>{2});
  EXPECT_TRUE(seen.finished);
  const std::vector<HostStubCall> pushed = Calls("Exec.PushArgument");
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].anArgs[0], kTypeInt32);
  EXPECT_EQ(pushed[0].anArgs[1], 2);
  EXPECT_EQ(ValueText(upload, 14), "0");

  m_uploads.SetListFailure(m_request, true);
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"trois.png", "3"));
  EXPECT_EQ(Post(upload, kUploadEventFinished, error), kEventRefused);
  EXPECT_FALSE(upload->GetRequestFileList().bFinished);
  EXPECT_EQ(seen.counts.size(), 1u);
  EXPECT_EQ(ValueText(upload, 14), "0");
  m_uploads.SetListFailure(m_request, false);
  m_exec.SetEventHook(nullptr, nullptr);
}

}  // namespace upload_kind
}  // namespace qz::test
