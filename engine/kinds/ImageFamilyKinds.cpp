/*
 * Makes webcam, image map and thumbnail controls through CreateKind, which leaves the output null
 * and returns 0 when the creation step fails.
 */
#include "engine/kinds/ImageFamilyKinds.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

// Rows 20, 22 and 26 of the kind catalogue.
int32_t CreateWebcam(CElement** out, CElement* parent) { return CreateKind<CWebcamKind>(out, parent); }
int32_t CreateImageMap(CElement** out, CElement* parent) { return CreateKind<CImageMapKind>(out, parent); }
int32_t CreateThumbnail(CElement** out, CElement* parent) { return CreateKind<CThumbnailKind>(out, parent); }

}  // namespace qz
