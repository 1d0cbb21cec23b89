/*
 * Builds the page address of the HTML static control from its element URL, and holds the creation
 * functions of the static and clickable kinds, each handing its class to the shared CreateKind
 * template.
 */
#include "engine/kinds/StaticKinds.h"

#include "engine/host/Languages.h"
#include "engine/kinds/KindCreator.h"

namespace qz {

bool CHtmlStaticKind::GetPageAddress(std::u16string& out) {
  CRefString url;
  if (!BuildElementUrl(this, nullptr, 0, url, nullptr)) return false;
  // GetText can be null, which assign does not accept; such a URL gives an empty address and still
  // counts as success.
  out.assign(url.GetText() ? url.GetText() : u"");
  return true;
}

// Rows 3, 4, 12, 13, 16 and 17 of the kind catalogue.
int32_t CreateStatic(CElement** out, CElement* parent) { return CreateKind<CStaticKind>(out, parent); }
int32_t CreateHtmlText(CElement** out, CElement* parent) { return CreateKind<CHtmlKind>(out, parent); }
int32_t CreateHorizontalRule(CElement** out, CElement* parent) { return CreateKind<CHorizontalRuleKind>(out, parent); }
int32_t CreateHtmlStatic(CElement** out, CElement* parent) { return CreateKind<CHtmlStaticKind>(out, parent); }
int32_t CreateButton(CElement** out, CElement* parent) { return CreateKind<CButtonKind>(out, parent); }
int32_t CreateLink(CElement** out, CElement* parent) { return CreateKind<CLinkKind>(out, parent); }

}  // namespace qz
