/*
 * Forwards three operations to the thumbnail control through noexcept entry points, each wrapped
 * in GuardedEntry because an exception leaving a noexcept function would end the program. A null
 * argument does nothing, and the two buffer operations then answer 0 instead of 1.
 */
#include "controls/basic/thumbnail/ThumbnailFacade.h"

#include "controls/basic/thumbnail/ThumbnailControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CThumbnailFacade::CThumbnailFacade(CThumbnailControl& thumbnail) : CImageFacade(thumbnail), m_thumbnail(thumbnail) {}

void CThumbnailFacade::FillDescriptorContent(CImageDescriptor* descriptor) noexcept {
  GuardedEntry([&] {
    if (descriptor) m_thumbnail.FillDescriptorContent(*descriptor);
  });
}

int32_t CThumbnailFacade::LoadAsImage(const CByteBuffer* buffer, CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] {
    if (!buffer) return 0;
    m_thumbnail.LoadAsImage(*buffer, nullptr);
    return 1;
  });
}

int32_t CThumbnailFacade::SaveAsImage(CByteBuffer* buffer) noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    if (!buffer) return 0;
    m_thumbnail.SaveAsImage(*buffer);
    return 1;
  });
}

}  // namespace qz
