#include "engine/kinds/ImageKind.h"

#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/HostServices.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

constexpr int32_t kModeWithoutSource = 2;

}  // namespace

// --- CImageClientState ---

std::u16string CImageClientState::SourceOf(const std::u16string& path, const std::u16string& folder) {
  if (folder.empty()) return path;
  if (path.compare(0, 3, u"../") == 0) return path.substr(3);
  if (path.compare(0, folder.size(), folder) == 0) return path;
  return folder + path;
}

std::u16string CImageClientState::ImageFolder() const {
  IPageSite* page = m_pImage->GetPage();
  std::u16string webFolder, languageFolder, siteDirectory;
  if (!page || !page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) return {};
  if (!webFolder.empty() && webFolder.back() != u'/') webFolder += u'/';
  return webFolder;
}

int32_t CImageClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  writer.AddIntegerMember("m_nTemporisation", last, m_pImage->GetTemporisation());
  return 1;
}

int32_t CImageClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  const std::u16string folder = ImageFolder();
  writer.AddMemberName("m_tabImages");
  writer.AppendByte('[');
  const auto& images = m_pImage->GetImages();
  for (size_t i = 0; i < images.size(); ++i) {
    writer.AppendByte('{');
    writer.AddWideStringMember("m_sSrc", true, kJsEscaped, SourceOf(images[i], folder).c_str());
    writer.AppendByte('}');
    if (i + 1 < images.size()) writer.AppendByte(',');
  }
  writer.AppendText("],");
  writer.WriteBoolean("m_bActif", false,
                      m_pImage->IsActive() && m_pImage->IsAnimationEnabled(m_pImage->GetImageValue()));
  writer.AddIntegerMember("m_nImage", last, m_pImage->GetCurrentImage());
  return 1;
}

// --- CImageKind ---

bool CImageKind::HasImageSource() {
  if (ImageStyle().GetMode() == kModeWithoutSource) return false;
  return !GetImagePath().empty() || !GetImageValue().IsEmpty();
}

void CImageKind::NoteImageToRequest() {
  IWebRequest* request = FindCurrentRequest(nullptr);
  if (!request) return;
  CElementFacade* facade = GetFacade();
  request->SetChangedElement(facade);
  if (facade) facade->Release();
}

// Row 8 of the kind catalogue.
int32_t CreateImage(CElement** out, CElement* parent) { return CreateKind<CImageKind>(out, parent); }

}  // namespace qz
