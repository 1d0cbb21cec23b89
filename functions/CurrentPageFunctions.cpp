#include "functions/CurrentPageFunctions.h"

#include <string>

#include "controls/framework/control/HttpAnswer.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/PageSite.h"
#include "engine/host/EnginePage.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/page/PageNavigation.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/EscFormatting.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/NavigationCallReader.h"

namespace qz {
namespace {

inline constexpr uint32_t kCpResultBoolean = 0x01;
inline constexpr uint32_t kCpResultText79 = 0x79;
// The host string service's mapping of page texts.
inline constexpr uint32_t kCpPageTextMapping = 1;
// The page's title property, and the character that stands for its base title.
inline constexpr int32_t kCpTitleProperty = 17;
inline constexpr char16_t kCpBaseTitleMark = u'\x04';

CElement* CpCurrentPageElement() {
  CPageEngine* engine = GetPageEngine();
  IEnginePage* current = engine ? engine->GetCurrentPage() : nullptr;
  return current ? current->GetPageElement() : nullptr;
}

// The text mapped through the host string service, handed back as code 0x79.
int32_t CpHandBackMapped(const CLanguageCall& call, CRefString& text) {
  if (!text.IsEmpty()) RequireRefOk(MapTextInPlace(text, kCpPageTextMapping));
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, kCpResultText79);
  return 0;
}

}  // namespace

// The current page's name; the empty text without a current page.
int32_t CurrentPageName(const CLanguageCall& call, void* const*, uint32_t) {
  CRefString name;
  if (CElement* page = CpCurrentPageElement()) {
    if (const char16_t* text = page->GetName()) name.AssignText(text);
  }
  return CpHandBackMapped(call, name);
}

// The text of the current page's answer part; the empty text without a current page.
int32_t CurrentPageText(const CLanguageCall& call, void* const*, uint32_t) {
  CRefString text;
  CElement* page = CpCurrentPageElement();
  IPageSite* site = page ? page->GetPage() : nullptr;
  if (IPageAnswerPart* part = site ? site->GetAnswerPart() : nullptr) {
    if (const char16_t* answer = part->GetAnswerText()) text.AssignText(answer);
  }
  return CpHandBackMapped(call, text);
}

// True when the name (the empty name: the current page) designates an open page.
int32_t IsPageOpenFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t open = 0;
  if (auto* component = dynamic_cast<CPageComponent*>(call.Component())) {
    const char16_t* name = *static_cast<const char16_t* const*>(arguments[0]);
    CNavigationCallReader reader(call);
    CPageNavigation navigation(*component, reader);
    open = navigation.FindPage(name ? name : u"") != nullptr ? 1 : 0;
  }
  call.HandBack(&open, kCpResultBoolean);
  return 0;
}

}  // namespace qz

namespace qz {

// Function 362: the current page's title. A leading U+0004 stands for the title the
// page was loaded with, so that the same call made again (or after the page's state was
// restored) gives the same title instead of stacking a second suffix. ESC formatting is
// removed. Nothing without a current page.
int32_t SetCurrentPageTitle(const CLanguageCall&, void* const* arguments, uint32_t) {
  auto* page = dynamic_cast<CPage*>(CpCurrentPageElement());
  if (!page) return 0;
  const char16_t* given = *static_cast<const char16_t* const*>(arguments[0]);
  std::u16string title = given ? given : u"";
  if (!title.empty() && title.front() == kCpBaseTitleMark) title = page->GetBaseTitle() + title.substr(1);
  CValue value;
  RequireRefOk(value.SetText(title.c_str()));
  StripEscFormattingFromValue(value, kEscPlainText);
  page->SetProperty17(value);
  (void)MarkPropertyModified(page, kCpTitleProperty);
  return 0;
}

}  // namespace qz
