/*
 * Builds the address and parameters of the pager's own page as UTF-8 text, and creates pagers for
 * the kind catalogue.
 */
#include "engine/kinds/PagerKind.h"

#include "controls/framework/element/PageSite.h"
#include "engine/host/Languages.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

bool CPagerKind::GetPageUrl(std::string& address, std::string& parameters) {
  IPageSite* site = GetPage();
  CElement* page = site ? site->GetPageElement() : nullptr;
  CRefString url, extra;
  // On false neither output has been written, so the caller's strings keep what they held; a null
  // text after success gives an empty string.
  if (!page || BuildElementUrl(page, nullptr, 0, url, &extra) == 0) return false;
  address = url.GetText() ? platform::Utf16ToUtf8(url.GetText()) : std::string();
  parameters = extra.GetText() ? platform::Utf16ToUtf8(extra.GetText()) : std::string();
  return true;
}

// Row 21 of the kind catalogue.
int32_t CreatePager(CElement** out, CElement* parent) { return CreateKind<CPagerKind>(out, parent); }

}  // namespace qz
