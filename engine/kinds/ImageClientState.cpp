/*
 * Writes an image control's slideshow for the browser as members of a script object. The static
 * part carries the period; the state part carries the image list, the running flag and the current
 * image. Each image path passes through SourceOf, with the folder that ImageFolder takes from the
 * page.
 */
#include "engine/kinds/ImageClientState.h"

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/element/PageSite.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

CImageClientState::CImageClientState(CImageControl* image) : CClientState(image), m_pImage(image) {}

std::u16string CImageClientState::SourceOf(const std::u16string& path, const std::u16string& folder) {
  // With folder "web/", "../a.png" gives "a.png", "web/a.png" stays as it is and "a.png" gives
  // "web/a.png".
  if (folder.empty()) return path;
  if (path.compare(0, 3, u"../") == 0) return path.substr(3);
  if (path.compare(0, folder.size(), folder) == 0) return path;
  return folder + path;
}

std::u16string CImageClientState::ImageFolder() const {
  IPageSite* page = m_pImage->GetPage();
  std::u16string webFolder, languageFolder, siteDirectory;
  if (!page || !page->GetResourceFolders(webFolder, languageFolder, siteDirectory)) return {};
  // SourceOf joins folder and path without a separator, so the slash must be added here.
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
  // The comma is unconditional because two more members follow, even when the list is empty.
  writer.AppendText("],");
  writer.WriteBoolean("m_bActif", false,
                      m_pImage->IsActive() && m_pImage->IsAnimationEnabled(m_pImage->GetImageValue()));
  writer.AddIntegerMember("m_nImage", last, m_pImage->GetCurrentImage());
  return 1;
}

}  // namespace qz
