/*
 * Implements the element a dashboard widget shows its page through. The element keeps no caption
 * or visibility of its own: each access goes from the element to its owner, the dashboard, and
 * from there to the record that currently holds the element. Once either link is gone, reads give
 * an empty caption and false, and writes do nothing. Creation hands the caller a counted element
 * already placed at the given rectangle, but opens no page in it.
 */
#include "controls/rich/dashboard/DashboardWidgetPage.h"

#include "controls/framework/element/PageSite.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

char16_t DashPageLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The test starts from the first dot, and exactly three characters must follow it: "app\Sales.QZE"
// passes, "app\Sales.v2.qze" does not.
bool DashPageIsProjectPage(const std::u16string& name) {
  const size_t dot = name.find(u'.');
  if (dot == std::u16string::npos || name.size() - dot - 1 != 3) return false;
  static constexpr char16_t kExtension[] = u"qze";
  for (size_t i = 0; i < 3; ++i) {
    if (DashPageLower(name[dot + 1 + i]) != kExtension[i]) return false;
  }
  return true;
}

}  // namespace

// For example, "app\Sales.qze" gives "Sales", while "Sales.qze" without a backslash comes back
// unchanged.
std::u16string DashboardPagePart(const std::u16string& pageName) {
  if (!DashPageIsProjectPage(pageName) || pageName.find(u'\\') == std::u16string::npos) return pageName;
  if (pageName.size() > kWidgetPagePathMax) return std::u16string();
  std::u16string file = pageName.substr(pageName.rfind(u'\\') + 1);
  const size_t dot = file.rfind(u'.');
  if (dot != std::u16string::npos) file.resize(dot);
  return file;
}

CDashboardWidgetPage::CDashboardWidgetPage(CDashboardControl& dashboard, bool placeholder)
    : CInternalPageControl(&dashboard), m_bPlaceholder(placeholder ? 1 : 0) {}

CDashboardControl* CDashboardWidgetPage::Dashboard() const { return dynamic_cast<CDashboardControl*>(GetOwner()); }

// The element has no pointer to its record, so the list is searched on each call. The result is
// null as soon as the dashboard clears the record's page.
CDashboardWidget* CDashboardWidgetPage::Record() const {
  CDashboardControl* dashboard = Dashboard();
  const int32_t index = dashboard ? dashboard->FindWidgetOfPage(this) : -1;
  return index < 0 ? nullptr : dashboard->Widgets().At(index);
}

void CDashboardWidgetPage::GetFullName(COwnedString& out) {
  CDashboardControl* dashboard = Dashboard();
  if (!dashboard) {
    CInternalPageControl::GetFullName(out);
    return;
  }
  dashboard->GetFullName(out);
  const std::u16string part = DashboardPagePart(GetPageName());
  // A dashboard without a name gives the page part alone, with no leading dot. An empty part adds
  // no trailing dot either.
  if (out.Length() == 0) {
    out.Set(part.c_str());
  } else if (!part.empty()) {
    out.AppendChar(u'.');
    out.Append(part.c_str());
  }
}

void CDashboardWidgetPage::GetProperty0(CValue& result) { RequireRefOk(result.SetText(GetPageName().c_str())); }

void CDashboardWidgetPage::SetProperty3(const CValue& value) {
  CDashboardWidget* record = Record();
  if (!record) return;
  CRefString text;
  RequireRefOk(value.GetAsString(text, nullptr));
  // A null text is stored as an empty caption, because a string cannot be assigned from null.
  record->m_sCaption = text.GetText() ? text.GetText() : u"";
}

void CDashboardWidgetPage::GetProperty3(CValue& result) {
  const CDashboardWidget* record = Record();
  RequireRefOk(result.SetText(record ? record->m_sCaption.c_str() : u""));
}

// The dashboard's placement is the only way to move or size a widget page.
void CDashboardWidgetPage::SetProperty5(const CValue&) { PropertyNotImplemented(); }
void CDashboardWidgetPage::SetProperty6(const CValue&) { PropertyNotImplemented(); }
void CDashboardWidgetPage::SetProperty41(const CValue&) { PropertyNotImplemented(); }
void CDashboardWidgetPage::SetProperty42(const CValue&) { PropertyNotImplemented(); }
void CDashboardWidgetPage::SetProperty96(const CValue&) { PropertyNotImplemented(); }
void CDashboardWidgetPage::GetProperty96(CValue&) { PropertyNotImplemented(); }

void CDashboardWidgetPage::SetProperty18(const CValue& value) {
  // The dashboard does the work because showing needs a free place and a new page, and hiding
  // takes this element out of the dashboard.
  if (CDashboardControl* dashboard = Dashboard()) dashboard->SetWidgetVisible(*this, value.GetAsBoolean(0) != 0);
}

void CDashboardWidgetPage::GetProperty18(CValue& result) {
  const CDashboardWidget* record = Record();
  result.SetBoolean(record && record->IsVisible() ? 1 : 0);
}

CDashboardWidgetPage* CreateWidgetPageElement(CDashboardControl& dashboard, int32_t kind, const RECT& rect) {
  const bool placeholder = kind == kWidgetPageNoLivePage || kind == kWidgetPageEarlyItem;
  CElementRef made(new CDashboardWidgetPage(dashboard, placeholder));
  auto* page = static_cast<CDashboardWidgetPage*>(made.Get());
  page->SetDescription(false);
  // A failure here throws, and the holder then releases the half-made element.
  if (!page->AfterCreate()) ThrowModuleError(errors::kErrOutOfMemory);
  page->SetPositionWords(rect.left, rect.top);
  page->SetSize(rect.right - rect.left, rect.bottom - rect.top);
  if (placeholder) {
    if (IPageSite* site = dashboard.GetPage()) site->RemoveControl(page);
  }
  // The holder drops its own reference on return, so the caller needs this one.
  page->AddRef();
  return page;
}

}  // namespace qz
