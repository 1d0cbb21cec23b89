// A file that a record only names is read by a table's column when its real path lies
// under a root of the page: the request's site directory or its upload folder, as the
// stand-in host gives them to a real page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/testing/TempDirectory.h"
#include "standins/host/HostUploadStore.h"

namespace qz::test {
namespace page_file_roots {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A reference that only names a file.
CValue NamedFile(const std::u16string& name) {
  auto* descriptor = new CImageDescriptor();
  descriptor->SetPath(name);
  CValue value;
  RequireRefOk(value.SetObject(descriptor));
  descriptor->Release();
  return value;
}

std::string BytesOf(CValue& value) {
  CRefBuffer bytes;
  if (value.GetTypeCode() != kTypeBinary || value.GetBinary(bytes) != kValueDone) return "<not binary>";
  return std::string(bytes.GetText(), size_t(bytes.GetLength()));
}

class PageFileRootsTest : public EngineFixture {
 protected:
  void TearDown() override {
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    EngineFixture::TearDown();
  }
  standin::HostUploadClient m_uploads{testing::StandInHost().Handle()};
};

TEST_F(PageFileRootsTest, AColumnReadsANamedFileOnlyUnderTheSiteOrUploadFolder) {
  ASSERT_TRUE(m_uploads.IsLoaded());
  CTempDirectory directory;
  const fs::path root(directory.Native());
  fs::create_directories(root / "site" / "img");
  fs::create_directories(root / "outside");
  WriteFile((root / "site" / "img" / "in.bin").string(), "INSIDE");
  WriteFile((root / "outside" / "out.bin").string(), "OUTSIDE");
  fs::create_symlink(root / "outside" / "out.bin", root / "site" / "img" / "link.bin");
  const std::u16string site = directory.Path("site");
  m_web.SetText(m_request, "SiteDirectory", site.c_str());
  ASSERT_TRUE(m_uploads.AddFile(m_request, u"sent.bin", "UPLOADED"));
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));

  CElementRef ref(new CPage(nullptr, 0));
  CPage& page = *static_cast<CPage*>(ref.Get());
  std::u16string upload;
  ASSERT_TRUE(page.GetUploadFolder(upload));
  EXPECT_EQ(platform::Utf16ToUtf8(upload), m_uploads.Folder(m_request));
  page.GetContextHolder()->Attach(Host(), &page);

  auto* table = AddKind<CTableControl>(&page, kTypeTable, "TABLE1");
  ASSERT_NE(table, nullptr);
  CTableColumn* column = table->GetTableColumn(table->AddColumn(u"COL1", kTypeImage, -1, false));
  ASSERT_NE(column, nullptr);

  // The host keeps an uploaded file under a name of its own.
  const std::string sent = fs::path(m_uploads.FilePath(m_request, 0)).filename().string();
  const std::u16string outside = directory.Path("outside/out.bin");
  const struct {
    std::u16string name;
    const char* content;  // null: no content
    bool refused;         // the file opened but lies outside every root
  } cases[] = {
      {u"img/in.bin", "INSIDE", false},
      {u"img\\in.bin", "INSIDE", false},
      {directory.Path("site/img/in.bin"), "INSIDE", false},
      {platform::Utf8ToUtf16(sent), "UPLOADED", false},  // found in the upload folder
      {u"img/../../outside/out.bin", nullptr, true},
      {directory.Path("site/../outside/out.bin"), nullptr, true},
      {outside, nullptr, true},
      {u"img/link.bin", nullptr, true},  // a link inside that leads outside
      {u"img/missing.bin", nullptr, false},
      {u"img", nullptr, false},  // a folder has no content
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    testing::StandInHost().Reset();
    CValue value = NamedFile(c.name);
    EXPECT_EQ(column->LoadBinaryContent(value), c.content != nullptr);
    EXPECT_EQ(BytesOf(value), c.content ? c.content : "");
    std::vector<HostStubCall> reports = Calls("Exec.ReportError");
    for (const HostStubCall& call : Calls("Exec.ReportWarning")) reports.push_back(call);
    ASSERT_EQ(reports.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(reports[0].anArgs[0], errors::kErrPathOutsideFolder);
      EXPECT_NE(std::string(reports[0].szText).find("COL1"), std::string::npos) << reports[0].szText;
    }
  }

  // Without a request the page knows no root: nothing is opened.
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
  m_web.SetThreadRequest(nullptr);
  CValue value = NamedFile(u"img/in.bin");
  EXPECT_FALSE(column->LoadBinaryContent(value));
  m_web.SetThreadRequest(m_request);
  page.GetContextHolder()->Detach(false, false);
}

}  // namespace page_file_roots
}  // namespace qz::test
