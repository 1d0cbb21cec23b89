#pragma once
// Loading an image for an element, with the time it took: an image that does not load
// never fails the request; it is reported on the element as warning 310600 (missing
// file or empty path) or 310601 (the file exists but did not load, with the seconds
// spent).
#include <cstdint>

namespace qz {

class CElement;
class IHostImage;
class IHostImageService;


// Makes an image object through the image service and loads the path through the
// project loader (the host execution object's): the path mapped into the site's
// physical root when it lies under the page's virtual root (MapSitePath); when that
// load fails, the site file the path stands for as a resource path of the web folder
// (SiteFileOfResource), when that file exists. Answers the image object with one
// reference (also when loading failed; the caller releases it), null when the
// service made none; `size` receives the image's two dimensions.
IHostImage* LoadElementImage(CElement* element, const char16_t* path, IHostImageService* images, int32_t size[2]);

}  // namespace qz
