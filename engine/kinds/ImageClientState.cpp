#include "engine/kinds/ImageClientState.h"

#include "controls/basic/image/ImageControl.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

CImageClientState::CImageClientState(CImageControl* image) : CClientState(image), m_pImage(image) {}

int32_t CImageClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  CImageControl& image = *m_pImage;
  const std::vector<std::u16string>& images = image.GetImages();
  writer.AddMemberName("m_tabImages");
  writer.AppendByte('[');
  for (size_t i = 0; i < images.size(); ++i) {
    writer.AddWideStringMember(nullptr, i + 1 == images.size(), kJsEscaped, images[i].c_str(),
                               static_cast<int32_t>(images[i].size()));
  }
  writer.AppendByte(']');
  writer.AppendByte(',');
  writer.WriteBoolean("m_bActif", false, image.IsActive() && image.IsAnimationEnabled(image.GetImageValue()));
  writer.AddIntegerMember("m_nImage", false, image.GetCurrentImage());
  writer.AddIntegerMember("m_nTemporisation", last, image.GetTemporisation());
  return 1;
}

}  // namespace qz
