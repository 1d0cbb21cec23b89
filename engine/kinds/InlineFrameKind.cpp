/*
 * Answers the inline frame control's questions about pages with the help of the page engine, and
 * opens a page nested in the frame's own page. Name checks and loaded-page searches both depend on
 * the project that Project() picks, so they resolve a name in the same context. Opening goes
 * through the module's page component and reports failures by exception.
 */
#include "engine/kinds/InlineFrameKind.h"

#include "controls/framework/control/HostCalls.h"
#include "engine/host/EnginePage.h"
#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/kinds/KindCreator.h"
#include "engine/host/PageComponent.h"
#include "engine/page/Page.h"
#include "engine/page/PageNavigation.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The kind ClassifyPageName answers for a page of the site.
constexpr int32_t kSitePageKind = 1;
// The module number of this module's component.
constexpr int32_t kPageModuleNumber = 31;

}  // namespace

IHostProject* CInlineFrameKind::Project() {
  IHostProject* project = nullptr;
  if (auto* page = dynamic_cast<CPage*>(GetPage())) project = page->GetContextProject();
  if (project == nullptr) {
    // Reached when the control's page is not a CPage or has no context project; the result stays
    // null without an engine.
    if (CPageEngine* engine = GetPageEngine()) project = engine->GetCurrentProject();
  }
  return project;
}

bool CInlineFrameKind::IsSitePageName(const std::u16string& name) {
  return ClassifyPageName(name.c_str(), Project()) == kSitePageKind;
}

bool CInlineFrameKind::FindLoadedPage(const std::u16string& name, std::u16string& pageName, std::u16string& parameter) {
  CPageEngine* engine = GetPageEngine();
  IEnginePage* found = engine ? engine->FindLoadedPage(name.c_str(), Project()) : nullptr;
  CElement* element = found ? found->GetPageElement() : nullptr;
  // Both outputs keep their old contents when nothing is found.
  if (element == nullptr) return false;
  pageName.assign(element->GetName() ? element->GetName() : u"");
  parameter.clear();
  // Only a CPage supplies a parameter; for another element it stays empty.
  if (auto* page = dynamic_cast<CPage*>(element)) parameter = page->Settings().m_sParamValue;
  return true;
}

bool CInlineFrameKind::GetPageAddress(std::string& out) {
  CRefString url;
  if (!BuildElementUrl(this, nullptr, 0, url, nullptr)) return false;
  out = platform::Utf16ToUtf8(url.GetText() ? url.GetText() : u"");
  return true;
}

void CInlineFrameKind::OpenNestedPage(const std::u16string& name) {
  auto* calling = dynamic_cast<CPage*>(GetPage());
  if (calling == nullptr) return;
  auto* component = static_cast<CComponentObject*>(QueryHostService31(*this, nullptr));
  CXError error;
  // The module number is checked before the cast to CPageComponent below, which has no runtime
  // check of its own.
  if (component == nullptr || component->GetModuleNumber() != kPageModuleNumber) {
    error.SetError(gModuleErrorSource, errors::kErrCannotExecute, name.c_str(), u"QZPage");
    throw _CXErrorModule31(error);
  }
  CPageNavigation navigation(*static_cast<CPageComponent*>(component));
  // A failed opening throws only if it filled in the error; with a cleared error the method
  // returns normally.
  if (!navigation.OpenFramePage(name.c_str(), *calling, error) && !error.IsCleared()) throw _CXErrorModule31(error);
}

// Row 27 of the kind catalogue.
int32_t CreateInlineFrame(CElement** out, CElement* parent) { return CreateKind<CInlineFrameKind>(out, parent); }

}  // namespace qz
