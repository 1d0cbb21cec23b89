#include "controls/framework/control/ImageLoading.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "foundation/errors/ErrorTable.h"
#include "platform/Sync.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr int32_t kLoadOption = 0;

// Whether the path's directory exists and the file is in it (a backslash separates
// components too).
bool FileIsThere(const char16_t* path) {
  std::string text = platform::Utf16ToUtf8(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return false;  // no directory part
  std::error_code error;
  const std::filesystem::path file(text);
  const std::filesystem::path dir = slash == 0 ? std::filesystem::path("/") : file.parent_path();
  return std::filesystem::is_directory(dir, error) && std::filesystem::is_regular_file(file, error);
}

}  // namespace

IHostImage* LoadElementImage(CElement* element, const char16_t* path, IHostImageService* images, int32_t size[2]) {
  if (size) size[0] = size[1] = 0;
  IHostImage* image = images ? images->CreateImage() : nullptr;
  if (!image) return nullptr;
  std::u16string text = path ? path : u"";
  std::u16string mapped;
  if (element && MapSitePath(*element, text, mapped)) text = mapped;
  const uint32_t t0 = platform::GetTickCount();
  // Outside host mode 4 the host's project loader; in host mode 4 the resource
  // context's loader, which no element kind makes yet.
  const bool hostMode4 = HasHostFlag4();
  IHostExecution* host = element && !hostMode4 ? element->GetHostObject() : nullptr;
  auto* loader = host ? static_cast<IHostImageLoader*>(host->GetHostService(kHostServiceLoader)) : nullptr;
  bool loaded = loader && !text.empty() && image->LoadFromLoader(loader, text.c_str(), kLoadOption, 0) != 0;
  // A resource path of the project's web folder may still be a file of the site.
  std::u16string siteFile;
  if (!loaded && loader && !hostMode4 && SiteFileOfResource(*element, text, siteFile) &&
      FileIsThere(siteFile.c_str())) {
    loaded = image->LoadFromLoader(loader, siteFile.c_str(), kLoadOption, 0) != 0;
  }
  const uint32_t t1 = platform::GetTickCount();
  if (!loaded && element) {
    if (text.empty() || !FileIsThere(text.c_str())) {
      RaiseControlError(element, true, errors::kWarnImageMissing, text.c_str());
    } else {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%1.3f", static_cast<double>(t1 - t0) / 1000.0);
      RaiseControlError(element, true, errors::kWarnImageNotLoaded, text.c_str(), seconds);
    }
  }
  if (size) {
    size[0] = image->GetFirstDimension();
    size[1] = image->GetSecondDimension();
  }
  return image;
}

}  // namespace qz
