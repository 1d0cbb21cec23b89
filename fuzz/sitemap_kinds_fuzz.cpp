// The site map (kind 45) and the site-map path (kind 23) read from arbitrary bytes, and
// the post-back action of their links. The first byte chooses:
// - bit 0: the kind (clear: the site map, set: the path);
// - bit 2 clear: the rest is saved state. With bit 1 clear it stands in for the kind's
//   own block after the blocks of the levels below it, as a new control saves them; with
//   bit 1 set it is the whole state after the type code. A control that loads is saved
//   again; those bytes must load, and the saved form must be a fixed point (saved,
//   loaded and saved once more, it gives the same bytes). A loaded path's entries are
//   then read back as its item elements (kind 64).
// - bit 2 set: the rest is a post-back action ("CLICSMP;alias;number") applied to a
//   container holding a site map SM (which has written no link) and a path SMP with
//   three entries. Only "CLICSMP;SMP;n" with n a decimal number (leading zeros allowed)
//   naming entry 0, 1 or 2 is taken, and it selects that entry; anything else changes
//   nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"

namespace sitemap_kinds_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

void SiteMapBlocks(bool path, bool whole, const uint8_t* data, size_t size) {
  const int32_t type = path ? kTypeSiteMapPath : kTypeSiteMap;
  auto* owner = new fuzz::CKindFuzzOwner(1);
  CControl* fresh = fuzz::MakeOwnedControl(type, *owner);
  const CByteBuffer input = whole ? fuzz::WholeState(type, data, size) : fuzz::WithLastBlock(*fresh, data, size);
  CControl* loaded = fuzz::MakeOwnedControl(type, *owner);
  if (Loads([&] { loaded->LoadFromBuffer(input, nullptr); })) {
    CByteBuffer first;
    loaded->SaveToBuffer(first);
    CControl* again = fuzz::MakeOwnedControl(type, *owner);
    if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    CControl* third = fuzz::MakeOwnedControl(type, *owner);
    if (!Loads([&] { third->LoadFromBuffer(second, nullptr); })) std::abort();
    CByteBuffer last;
    third->SaveToBuffer(last);
    if (!SameBytes(second, last)) std::abort();
    if (auto* smp = dynamic_cast<CSiteMapPathControl*>(loaded)) {
      // The entries as elements: each of 1..count answers, the others refuse.
      (void)smp->InsertEntry(0, u"A", u"PAGE_A", u"");
      for (int32_t i = 0; i <= smp->GetItemCount() + 1; ++i) {
        CXError error;
        CIfacePtr<CElementFacade> item(smp->GetItemByIndex(i, &error));
        const bool inside = i >= 1 && i <= smp->GetItemCount();
        if ((item.Get() != nullptr) != inside) std::abort();
      }
    }
  }
  owner->Release();
}

void SiteMapClick(std::string_view text) {
  auto* page = new fuzz::CKindFuzzOwner(1);
  auto* map = dynamic_cast<CSiteMapControl*>(fuzz::MakeOwnedControl(kTypeSiteMap, *page));
  auto* path = dynamic_cast<CSiteMapPathControl*>(fuzz::MakeOwnedControl(kTypeSiteMapPath, *page));
  if (!map || !path) std::abort();
  map->SetAlias("SM");
  path->SetAlias("SMP");
  for (int32_t i = 0; i < 3; ++i) (void)path->InsertEntry(i, u"Rayon", u"PAGE_R", u"");
  CXError error;
  const int32_t taken = ApplySiteMapClick(*page, text, &error);
  const std::string_view prefix = "CLICSMP;SMP;";
  std::string_view digits = text.substr(std::min(text.size(), prefix.size()));
  const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const bool ours = text.starts_with(prefix) && allDigits && digits.size() == 1 && digits[0] <= '2';
  if (taken != (ours ? 1 : 0)) std::abort();
  if (path->GetClickedItem() != (ours ? digits[0] - '0' + 1 : 0)) std::abort();
  page->Release();
}

}  // namespace sitemap_kinds_fuzz

extern "C" int QzFuzz_sitemap_kinds(const uint8_t* data, size_t size) {
  using namespace sitemap_kinds_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  const uint8_t mode = data[0];
  if (mode & 4) {
    SiteMapClick(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    SiteMapBlocks((mode & 1) != 0, (mode & 2) != 0, data + 1, size - 1);
  }
  return 0;
}
