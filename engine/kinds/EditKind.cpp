#include "engine/kinds/EditKind.h"

#include "engine/page/Page.h"

namespace qz {

int32_t PageDescriptionFormatOf(CElement& element) {
  IPageSite* site = element.GetPage();
  auto* page = site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr;
  return page ? static_cast<int32_t>(page->GetFormat()) : kEditMaskDoublingFormat;
}

int32_t CEditKind::GetPageDescriptionFormat() { return PageDescriptionFormatOf(*this); }

// Row 2 of the kind catalogue: a new edit control, then its creation step.
int32_t CreateEdit(CElement** out, CElement* parent) {
  *out = nullptr;
  auto* edit = new CEditKind(parent);
  // A failed creation step (out of memory included) releases the new control.
  int32_t made = 0;
  try {
    made = edit->AfterCreate();
  } catch (...) {
    edit->Release();
    throw;
  }
  if (!made) {
    edit->Release();
    return 0;
  }
  *out = edit;
  return 1;
}

}  // namespace qz
