/*
 * Supplies site maps and site map paths with the addresses their links need. Both kinds forward to
 * the same two static functions, one for the control's own page and one for the page a node names.
 * A target without a usable address is reported as the post-back kind.
 */
#include "engine/kinds/SiteMapKind.h"

#include "controls/framework/element/PageSite.h"
#include "engine/host/EnginePage.h"
#include "engine/host/Languages.h"
#include "engine/kinds/KindCreator.h"
#include "engine/host/PageOpening.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The page kind whose targets have no address of their own: their links post back.
constexpr int32_t kPageKindPostBack = 1;

}  // namespace

bool CSiteMapEngineLink::PageUrl(CElement& control, std::string& address, std::string& parameters) {
  IPageSite* site = control.GetPage();
  CElement* page = site ? site->GetPageElement() : nullptr;
  CRefString url, extra;
  // Both outputs keep their former content when there is no page or the address cannot be built,
  // so the caller must test the result.
  if (!page || BuildElementUrl(page, nullptr, 0, url, &extra) == 0) return false;
  address = url.GetText() ? platform::Utf16ToUtf8(url.GetText()) : std::string();
  parameters = extra.GetText() ? platform::Utf16ToUtf8(extra.GetText()) : std::string();
  return true;
}

int32_t CSiteMapEngineLink::ResolveTarget(CElement& control, const char16_t* target, const CNamedNode& node,
                                          std::string& address) {
  IPageSite* site = control.GetPage();
  auto* page = site ? dynamic_cast<IEnginePage*>(site->GetPageElement()) : nullptr;
  CPageTarget resolved(target, page ? page->GetContextProject() : nullptr);
  if (resolved.GetTargetKind() == kPageKindPostBack) return kPageKindPostBack;
  // The node's conditions that expect a value are the page's parameters.
  for (int32_t i = 0; i < node.ConditionCount(); ++i) {
    const CNodeCondition* condition = node.Condition(i);
    // Only conditions of kind 0 with a definite value become parameters: "id" expecting "12" adds
    // id=12, while "*" adds nothing.
    if (condition->Kind() != 0 || std::u16string_view(condition->ExpectedValue()) == u"*") continue;
    resolved.AddParameter(condition->ParameterName(), condition->ExpectedValue());
  }
  CRefString url;
  // A failed build answers like a post-back target and leaves the address untouched, so the
  // address may be read only for other kinds.
  if (BuildTargetUrl(resolved, url) == 0) return kPageKindPostBack;
  address = platform::Utf16ToUtf8(url.GetText());
  return resolved.GetTargetKind();
}

// Rows 45 and 23 of the kind catalogue.
int32_t CreateSiteMap(CElement** out, CElement* parent) { return CreateKind<CSiteMapKind>(out, parent); }
int32_t CreateSiteMapPath(CElement** out, CElement* parent) { return CreateKind<CSiteMapPathKind>(out, parent); }

}  // namespace qz
