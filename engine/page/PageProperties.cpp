// The page's own properties, its property table, and the lookups and services it
// offers the controls, the host and the page facade.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/PageAliases.h"
#include "controls/framework/groups/ControlGroup.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/page/CrLfList.h"
#include "engine/page/Page.h"
#include "engine/page/PageKinds.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "platform/CodePage1252.h"

namespace qz {

namespace {

// Tested in property 96 when the load mode is neither of the two first-child modes; set, it makes
// that property stand for the caption.
constexpr uint32_t kContainerOptionCaption96 = 0x2;  // bit 1 of the container option word
// Counted in UTF-16 units. SiteFolderOfPath accepts a path of exactly 260 and answers an empty
// folder for a longer one.
constexpr size_t kMaxSitePath = 260;
// Names and paths compare through the string service ignoring case and accents.
constexpr uint32_t kPageNameComparison = kStrIgnoreCase | kStrIgnoreAccents;

// An empty value gives an empty text. The status of the conversion is dropped on purpose, so
// callers get no sign of a value that could not be turned into text.
std::u16string PageValueText(const CValue& value) {
  CRefString text;
  if (!value.IsEmpty()) static_cast<void>(CValue::CopyAsString(value, 0, nullptr, text));
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// The drive and folder of a path: everything up to its last separator.
std::u16string SiteFolderOfPath(const std::u16string& path) {
  if (path.size() > kMaxSitePath) return {};
  // Both separators count, so virtual and physical paths go through the same code. For
  // C:\site\page.htm the last separator is at index 7, and the first 8 characters, C:\site\, are
  // the answer. A path with no separator has no folder and gives an empty text.
  const size_t last = path.find_last_of(u"\\/");
  return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

// A null element is allowed and answers false, so callers can pass GetChild(0) of a page that may
// have no children.
bool IsPageContentOrTemplate(const CElement* element) {
  return element && HasKindFlag(element->GetTypeCode(), kKindContentPart);
}

// The page's own creator for row 1 of the control-type registry: a page with the
// owner, flag 0 and no target.
int32_t CreatePageControl(CElement** out, CElement* parent) {
  *out = new CPage(parent, 0, nullptr);
  // The new expression either gives a page or throws, so 1 is the one result a caller can receive.
  return 1;
}

}  // namespace

// The page kind's creator comes with the page engine's code: a module services' field
// that nothing else fills, set as the code is loaded so that pages can be made by type
// code before the module starts (tests, tools).
extern const bool kPageKindCreatorInstalled;
// The comma operator runs the store first and then yields true for the constant. The store happens
// during static initialization, so ControlServices() has to be usable that early. The extern
// declaration above gives the constant external linkage, which a const at namespace scope would
// otherwise lack.
const bool kPageKindCreatorInstalled = (ControlServices().framework.pageKindCreator.store(&CreatePageControl), true);

// The first number of a row is the property identifier that GetPropertyTable exposes. The second
// is -1 except in the row of 201, which holds 199. Keep kPropertyRows in step when adding or
// removing rows: too many rows do not compile, but too few leave zero-filled rows that read as
// identifier 0.
const CPage::CPropertyRow CPage::kPropertyTable[CPage::kPropertyRows] = {
    {0, -1, 2},    {28, -1, 2},  {49, -1, 2},  {151, -1, 2}, {31, -1, 0},  {32, -1, 0},  {234, -1, 2}, {199, -1, 5},
    {201, 199, 0}, {257, -1, 0}, {259, -1, 5}, {260, -1, 0}, {2, -1, 2},   {11, -1, 2},  {30, -1, 1},  {25, -1, 1},
    {33, -1, 1},   {34, -1, 1},  {35, -1, 1},  {36, -1, 1},  {40, -1, 1},  {37, -1, 1},  {39, -1, 1},  {38, -1, 1},
    {268, -1, 1},  {269, -1, 1}, {256, -1, 1}, {41, -1, 1},  {15, -1, 1},  {42, -1, 1},  {43, -1, 1},  {44, -1, 1},
    {45, -1, 1},   {46, -1, 1},  {154, -1, 1}, {155, -1, 1}, {156, -1, 1}, {271, -1, 1},
};

// The caller gets the address of the first identifier and the row size in bytes, and so can walk
// the table without knowing the row type: identifier i lies i * stride bytes after the first.
const uint16_t* CPage::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = kPropertyRows;
  stride = static_cast<int32_t>(sizeof(CPropertyRow));
  return &kPropertyTable[0].nIdentifier;
}

int32_t CPage::AfterCreate() {
  // The constructor made the style set already: it is made once.
  if (!m_pStyle) CreateStyleSet();
  return 1;
}

// ---- properties ------------------------------------------------------------------------------------

std::u16string& CPage::TextOfProperty(int32_t property) {
  // Setters and getters of the text properties share this one mapping and work on the returned
  // reference directly. Any number not listed lands on the HTML footer, so a new text property
  // needs its own case or it would overwrite that text.
  switch (property) {
    case kPropTitle: return m_oSettings.m_sTitle;
    case kPropSourceName: return m_oSettings.m_sParamName;
    case kPropKeywords: return m_oSettings.m_sKeywords;
    case kPropDescription: return m_oSettings.m_sDescription;
    case kPropHtmlHeader: return m_oSettings.m_sHtmlHeader;
    default: return m_oSettings.m_sHtmlFooter;  // 86
  }
}

// The notification goes out for each write, with no comparison against the colour the page had
// before.
void CPage::SetBackColourProperty(const CValue& value, uint32_t defaultColour) {
  SetBackColour(static_cast<uint32_t>(ValueToIntegerOrDefault(this, true, value, static_cast<int32_t>(defaultColour),
                                                              static_cast<int32_t>(kColourDefaultSelector))));
  NotifyPropertyChange(11);
}

void CPage::SetProperty11(const CValue& value) {
  SetBackColourProperty(value, m_nDefaultBackColour);
  // A page that shows an internal page over its whole surface gives it the colour too
  // (not a description of an internal page: that one gives its colour to the page).
  if (CElement* first = GetChild(0); first && first->GetTypeCode() == kTypeInternalPage) {
    // An internal page may not implement property 11. That one exception is swallowed, because the
    // page's own colour is already set and must stand; other exceptions still reach the caller.
    try {
      first->SetPropertyByNumber(11, value, 0);
    } catch (const CXPropNomImplemente&) {
    }
  }
}

void CPage::GetProperty11(CValue& result) {
  const uint32_t colour = m_nBackColour;
  // As the controls answer colours: -1 for none and the transparent forms.
  if (colour == kNoColour || colour == kNoBackground || colour == 0xFF000001u || colour == 0xFFFFFFFFu) {
    result.SetInt(-1);
  } else {
    // Any colour with a bit in its top byte that was not caught above is answered as 0xFFFFFF. For
    // example 0x00FF0000 comes back unchanged as 16711680, while 0x05000010 comes back as
    // 16777215.
    result.SetInt(colour >= 0x1000000u ? 0xFFFFFF : static_cast<int32_t>(colour));
  }
}

void CPage::SetProperty17(const CValue& value) {
  // Must come before the assignment: at this point the settings still hold the old title, which
  // the next line overwrites.
  KeepBaseTitle();
  TextOfProperty(17) = PageValueText(value);
}
void CPage::GetProperty17(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(17).c_str())); }
// This text is later compared with the tables' inner part texts by FindTableByText, both when
// property 23 is set on a mini page and in NoteTableSortItem.
void CPage::SetProperty22(const CValue& value) { TextOfProperty(22) = PageValueText(value); }
void CPage::GetProperty22(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(22).c_str())); }
void CPage::SetProperty59(const CValue& value) { TextOfProperty(59) = PageValueText(value); }
void CPage::GetProperty59(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(59).c_str())); }
void CPage::SetProperty60(const CValue& value) { TextOfProperty(60) = PageValueText(value); }
void CPage::GetProperty60(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(60).c_str())); }
void CPage::SetProperty85(const CValue& value) { TextOfProperty(85) = PageValueText(value); }
void CPage::GetProperty85(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(85).c_str())); }
void CPage::SetProperty86(const CValue& value) { TextOfProperty(86) = PageValueText(value); }
void CPage::GetProperty86(CValue& result) { RequireRefOk(result.SetText(TextOfProperty(86).c_str())); }

// A leading minus is a sign, not part of the value: it is cut off and kept as a cleared
// kFlagPositiveParam. "-Name" stores "Name" with the flag cleared, "Name" stores the same text
// with the flag set, and "--Name" loses just its first minus. An empty text counts as positive.
void CPage::SetParamValueText(std::u16string text) {
  if (!text.empty() && text[0] == u'-') {
    text.erase(0, 1);
    m_nPageFlags &= ~kFlagPositiveParam;
  } else {
    m_nPageFlags |= kFlagPositiveParam;
  }
  m_oSettings.m_sParamValue = std::move(text);
}

void CPage::NoteTableSortItem(CElement* table, const CValue& value) {
  if (!table || m_oSettings.m_sParamName.empty() || !IsAjaxRequest(nullptr)) return;
  // FindTableByText answers the first match in element order, so a second table with the same text
  // is not the page's sort table and its value is ignored.
  if (FindTableByText(m_oSettings.m_sParamName.c_str()) != table) return;
  // Kept as the page's value only: the table already has it.
  SetParamValueText(PageValueText(value));
}

void CPage::SetProperty23(const CValue& value) {
  // The page keeps the value first, whatever its mode, so the value is stored even when no table
  // is found below.
  SetParamValueText(PageValueText(value));
  // A mini page also gives the value to the table its property 22 names.
  if (m_nPageMode == 1) {
    // No match is not an error. The table receives the original value with its minus, not the
    // split text the page keeps.
    if (CElement* table = FindTableByText(m_oSettings.m_sParamName.c_str())) table->SetPropertyByNumber(1, value, 1);
  }
}

void CPage::GetProperty23(CValue& result) {
  // Reverses the split made by SetParamValueText, so a value set as "-Name" is read back as
  // "-Name". A lone "-" survives too: it is stored as an empty text with the flag cleared and gets
  // its minus back here.
  if (m_nPageFlags & kFlagPositiveParam) {
    RequireRefOk(result.SetText(m_oSettings.m_sParamValue.c_str()));
  } else {
    RequireRefOk(result.SetText((u"-" + m_oSettings.m_sParamValue).c_str()));
  }
}

// The names form one text separated by CR LF, the form VisitChildren splits again.
void CPage::GetProperty33(CValue& result) { RequireRefOk(result.SetText(m_oGroups.Names().c_str())); }

void CPage::SetProperty61(const CValue& value) { m_oReturnValue.Assign(value); }
void CPage::GetProperty61(CValue& result) { result.Assign(m_oReturnValue); }

void CPage::SetProperty96(const CValue& value) {
  // The load mode is tested before the option bit, so in the two first-child modes the bit has no
  // effect. GetProperty96 has to choose by the same tests in the same order, or a value written to
  // the child would be read from the caption.
  if (m_oSettings.m_nLoadMode == kLoadModeFirstChild96A || m_oSettings.m_nLoadMode == kLoadModeFirstChild96B) {
    // A page without children has nothing to forward to.
    CElement* first = GetChild(0);
    // Relies on this call leaving by an exception, since the next line uses the child without
    // another test.
    if (!first) PropertyNotImplemented();
    first->SetProperty96(value);
  } else if (m_nOptions & kContainerOptionCaption96) {
    SetCaption(value);
  } else {
    PropertyNotImplemented();
  }
}

void CPage::GetProperty96(CValue& result) {
  if (m_oSettings.m_nLoadMode == kLoadModeFirstChild96A || m_oSettings.m_nLoadMode == kLoadModeFirstChild96B) {
    CElement* first = GetChild(0);
    // As in the setter, the call must not return here, because the child is null.
    if (!first) PropertyNotImplemented();
    first->GetProperty96(result);
  } else if (m_nOptions & kContainerOptionCaption96) {
    GetCaption(result, true);
  } else {
    PropertyNotImplemented();
  }
}

void CPage::SetProperty118(const CValue& value) { m_oPlaneState.SetPlaneProperty(value, this); }
void CPage::GetProperty118(CValue& result) { m_oPlaneState.GetPlaneProperty(result, this); }

// ---- element operations -------------------------------------------------------------------------

const char* CPage::GetAlias() const {
  if (HasHostFlag4()) {
    // Under design the name may change at any time: the alias follows it.
    auto* self = const_cast<CPage*>(this);
    // The buffer is rebuilt inside a const method, hence the cast. The pointer returned points
    // into it, so another GetAlias call under the same flag can invalidate it; copy the text to
    // keep it. A name that cleans to an empty alias falls through to the base class.
    self->m_sAliasBuffer = CleanAliasFromName(GetName());
    if (!self->m_sAliasBuffer.empty()) return self->m_sAliasBuffer.c_str();
  }
  return CVisualElement::GetAlias();
}

int32_t CPage::MatchesName(const char16_t* name, const char* alias) {
  // The target text acts as a second name of the page and is tried before the ordinary one. Both
  // texts must be non-empty, so an empty name cannot match a page without a target. The alias is
  // not compared with the target.
  const CRefString* target = m_oTarget.GetText();
  if (name && *name && target && target->GetLength() > 0 &&
      CompareTextsLocale(target->GetText(), target->GetLength(), name, -1, kPageNameComparison) == 0) {
    return 1;
  }
  return CVisualElement::MatchesName(name, alias);
}

CElement* CPage::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  // The flags are compared as a number, so any value from kFindChildren upwards searches the tree.
  // The mask then passes on just the child and descendant bits, leaving the page itself and the
  // other pages to FindBeyondTree. This order makes an element win over a group of the same name,
  // and a group over the page.
  if (flags >= kFindChildren) {
    if (CElement* found = CVisualElement::FindElement(name, alias, flags & (kFindChildren | kFindDescendants))) {
      return found;
    }
  }
  return FindBeyondTree(name, alias, flags);
}

CElement* CPage::FindBeyondTree(const char16_t* name, const char* alias, int32_t flags) {
  if (flags & kFindChildren) {
    // The name has priority; the alias, converted from code page 1252, serves as group name when
    // the name is null or empty. With neither, the text stays empty and the group lookup is
    // skipped.
    const std::u16string groupName =
        name && *name ? std::u16string(name) : platform::Cp1252ToUtf16(std::string_view(alias ? alias : ""));
    if (!groupName.empty()) {
      if (CControlGroup* group = GetGroupObject(groupName.c_str())) return group;
    }
  }
  if ((flags & kFindSelf) && MatchesName(name, alias)) return this;
  if (flags & kFindUpward) {
    if (CPageEngine* manager = GetPageEngine()) {
      for (IEnginePage* page : manager->GetPages()) {
        CElement* other = page->GetPageElement();
        if (other == this || !other) continue;
        // The upward bit is removed for the other page. With it, that page would search its
        // neighbours in turn, this one included, and two pages without a match would call each
        // other without end.
        if (CElement* found = other->FindElement(name, alias, flags & ~kFindUpward)) return found;
      }
    }
  }
  return nullptr;
}

uint32_t CPage::GetMemoryFootprint(int32_t unused) {
  // Text lengths are summed in UTF-16 units and doubled to bytes only in the total: 100 units
  // count as 200 bytes.
  size_t texts = m_oGroups.TextLength();
  for (const std::u16string* text :
       {&m_oSettings.m_sFrameList, &m_oSettings.m_sTitle, &m_oSettings.m_sHostTextA, &m_oSettings.m_sCallAlias,
        &m_oSettings.m_sParamName, &m_oSettings.m_sParamValue, &m_oSettings.m_sHostTextB, &m_oSettings.m_sVirtualPath,
        &m_oSettings.m_sPhysicalPath, &m_oSettings.m_sRightsPages, &m_oSettings.m_sLoadedDescription,
        &m_oSettings.m_sKeywords, &m_oSettings.m_sDescription, &m_oSettings.m_sDeadlineText1,
        &m_oSettings.m_sDeadlineText2, &m_oSettings.m_sHostTextC, &m_oSettings.m_sHtmlHeader,
        &m_oSettings.m_sHtmlFooter}) {
    texts += text->size();
  }
  // Lists count by their elements, not by reserved capacity, and the objects behind the pointers
  // are not included. A new list or text member has to be added here by hand.
  const size_t lists = (m_aElements.size() + m_aRegisteredObjects.size() + m_aRegisteredOwners.size()) * sizeof(void*) +
                       m_oTracking.AccessList().Entries().size() * sizeof(CAccessList::CEntry) +
                       m_aSyncVariables.size() * sizeof(CSyncVariable) + m_aCloneList.size() * sizeof(CCloneEntry);
  const uint64_t total = uint64_t{CVisualElement::GetMemoryFootprint(unused)} + 2 * texts + lists;
  // The sum is built in 64 bits and capped, so a very large page answers the highest 32-bit value
  // instead of wrapping round to a small one.
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

int32_t CPage::VisitChildren(CElementVisitHelper& helper, int32_t context) {
  if (helper.HasKind(kVisitKindGroups)) {
    // Groups are visited before the elements. A visit that answers 0 ends the whole walk, and the
    // 0 is handed up; a walk that reaches its end answers 2.
    for (const std::u16string& name : SplitCrLfList(m_oGroups.Names())) {
      if (helper.Visit(GetGroupObject(name.c_str()), context, false) == 0) return 0;
    }
  }
  const bool withInternal = helper.HasKind(kVisitKindInternalPages);
  // The walk runs over a copy of the list, so a visit that adds or removes elements cannot
  // invalidate the iteration.
  const std::vector<CElement*> elements = m_aElements;
  for (CElement* element : elements) {
    // Content parts are left out unless the visitor asks for internal pages.
    if (!withInternal && IsPageContentOrTemplate(element)) continue;
    if (helper.Visit(element, context, false) == 0) return 0;
  }
  return 2;
}

int32_t CPage::ResolveBinding(CXError* error) {
  int32_t all = 1;
  for (CElement* element : std::vector<CElement*>(m_aElements)) {
    // A failure does not end the loop: the remaining elements are still resolved, and the result
    // is 0 if at least one failed. A page without elements answers 1.
    if (!element->ResolveBinding(error)) all = 0;
  }
  return all;
}

// ---- lookups and services ------------------------------------------------------------------------

CContainerElement* CPage::SetElementPropertySets(const char* name, const uint32_t (&setA)[5],
                                                 const uint32_t (&setB)[5]) {
  CElement* element = FindElementByName(name, false);
  CContainerElement* container = element ? element->AsContainer() : nullptr;
  // An unknown name and an element that is not a container both answer null, and nothing has been
  // written by then.
  if (!container) return nullptr;
  // Exactly five words go into each set, so the arrays behind LayoutA and LayoutB need room for
  // five.
  std::copy(std::begin(setA), std::end(setA), container->LayoutA());
  std::copy(std::begin(setB), std::end(setB), container->LayoutB());
  return container;
}

int32_t CPage::GetMinChildX() {
  // Also the answer when no child is visual, so callers must be ready for INT32_MAX and not add to
  // it.
  int32_t least = INT32_MAX;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (CVisualElement* visual = GetChild(i)->AsVisual()) least = std::min(least, visual->GetX());
  }
  return least;
}

bool CPage::GetResourceFolders(std::u16string& webFolder, std::u16string& languageFolder,
                               std::u16string& siteDirectory) {
  // The page's own project comes first and the engine's current one is the substitute. It may
  // still be null when the web folder is asked for.
  IHostProject* project = m_pContextProject;
  if (!project) {
    CPageEngine* manager = GetPageEngine();
    project = manager ? manager->GetCurrentProject() : nullptr;
  }
  CRefString text;
  GetWebFolderName(project, text);
  // The same text object is filled again for the site folder below, so its content has to be
  // copied out before that call.
  webFolder = text.GetText() ? text.GetText() : u"";
  const char16_t* language = GetLanguageCode(this);
  languageFolder = language ? language : u"";
  GetSiteFolder(false, nullptr, text);
  siteDirectory = text.GetText() ? text.GetText() : u"";
  // The language folder does not count: a language alone, with neither web folder nor site
  // directory, answers false, though all three outputs have been written.
  return !webFolder.empty() || !siteDirectory.empty();
}

bool CPage::GetUploadFolder(std::u16string& folder) {
  // Cleared first, so a false result leaves an empty folder and not the caller's old text.
  folder.clear();
  IWebRequest* request = FindCurrentRequest(nullptr);
  if (!request) return false;
  CRefString text;
  COutText out(text);
  request->GetUploadFolder(&out);
  if (text.GetText()) folder = text.GetText();
  return !folder.empty();
}

bool CPage::GetSiteRoots(std::u16string& virtualRoot, std::u16string& physicalRoot) {
  const std::u16string& virtualPath = m_oSettings.m_sVirtualPath;
  const std::u16string& physicalPath = m_oSettings.m_sPhysicalPath;
  if (virtualPath.empty() || physicalPath.empty()) return false;
  // Two equal paths mean there is no separate physical location to map to, so they answer false
  // like missing ones.
  if (CompareTextsLocale(virtualPath.c_str(), static_cast<int32_t>(virtualPath.size()), physicalPath.c_str(),
                         static_cast<int32_t>(physicalPath.size()), kPageNameComparison) == 0) {
    return false;
  }
  // For /shop/page.htm and D:\web\shop\page.htm the roots are /shop/ and D:\web\shop\. A true
  // result does not promise non-empty roots, since SiteFolderOfPath answers an empty text for a
  // path without separator or over its length limit.
  virtualRoot = SiteFolderOfPath(virtualPath);
  physicalRoot = SiteFolderOfPath(physicalPath);
  return true;
}

CElement* CPage::FindTableByText(const char16_t* text) {
  if (!text) return nullptr;
  for (CElement* element : m_aElements) {
    // Looks at the page's own element list without descending into containers, and elements
    // without inner parts are passed over.
    if (!element->AsTable()) continue;
    auto* parts = dynamic_cast<ITableInnerParts*>(element);
    const char16_t* part = parts ? parts->GetInnerPartText(0) : nullptr;
    if (part && CompareTextsLocale(part, -1, text, -1, kPageNameComparison) == 0) return element;
  }
  return nullptr;
}

bool CPage::IsPageFormatBefore(CElement* element, uint32_t n) {
  IPageSite* site = element ? element->GetPage() : nullptr;
  auto* page = site ? dynamic_cast<CPage*>(site->GetPageElement()) : nullptr;
  // The comparison is strict: a page whose format equals n answers false, as does an element that
  // belongs to no CPage.
  return page && page->GetFormat() < n;
}

int32_t CPage::CallOnPart(PartFunction function, int32_t part, intptr_t a, intptr_t b) {
  if (!function) return 0;
  CElement* first = GetChild(0);
  // The call goes to the first child when that is a content part or template, otherwise to the
  // page itself; a page without children is its own target.
  return function(IsPageContentOrTemplate(first) ? first : this, part, a, b);
}

CControlGroup* CPage::GetGroupObject(const char16_t* name) { return m_oGroups.GetObject(name); }

// The members are collected again on each call, here and in GetGroupMember. An index is therefore
// valid only as long as the group's membership does not change between the calls.
int32_t CPage::GetGroupMemberCount(const char16_t* group) {
  std::vector<CElement*> members;
  CollectGroupMembers(group, members);
  return static_cast<int32_t>(members.size());
}

CElement* CPage::GetGroupMember(const char16_t* group, int32_t i) {
  std::vector<CElement*> members;
  CollectGroupMembers(group, members);
  // A negative index or one past the end answers null.
  return i >= 0 && static_cast<size_t>(i) < members.size() ? members[static_cast<size_t>(i)] : nullptr;
}

int32_t CPage::ApplyGroupBindingText(const char16_t* name, const char16_t* text, CXError* error) {
  std::vector<CElement*> members;
  CollectGroupMembers(name, members);
  for (CElement* member : members) {
    // The text is applied to each member in turn, and only a control that refuses it ends the
    // loop; other elements may fail unnoticed. Members handled before the failure keep the new
    // text. The members get no error object, so a 0 comes without details, and a group with no
    // members answers 1.
    if (!member->ApplyBindingText(text, nullptr) && member->AsControl()) return 0;
  }
  if (error) error->Clear();
  return 1;
}

void CPage::ApplyGroupPendingValues(const char16_t* name, int32_t flags) {
  if (!HasGroupName(name)) return;
  std::vector<CElement*> members;
  CollectGroupMembers(name, members);
  for (CElement* member : members) {
    // The result is dropped so that one control's failure does not keep the others from applying
    // their values.
    if (CControl* control = member->AsControl()) static_cast<void>(control->ApplyPendingValueGuarded(flags));
  }
}

bool CPage::ReadBoundValues(const char16_t* name, CXError* error) {
  for (CElement* element : std::vector<CElement*>(m_aElements)) {
    CControl* control = element->AsControl();
    if (!control || !control->MatchesBindingName(name)) continue;
    // The first failure ends the loop, and controls read before it keep their new values.
    if (!control->ReadBoundValue(error)) return false;
    const char16_t* binding = control->GetBindingText();
    // A value change is recorded only for a control with a binding text, while tracking is on and
    // the page does not have host flag 4.
    if (binding && *binding && m_oTracking.RecordsChanges() && !HasHostFlag4()) {
      RecordChange(control, CPropertyRef::Plain(kPropValue));
    }
  }
  return true;
}

bool CPage::WriteBoundValues(const char16_t* name, CXError* error) {
  for (CElement* element : std::vector<CElement*>(m_aElements)) {
    CControl* control = element->AsControl();
    if (!control || !control->MatchesBindingName(name)) continue;
    // Stops at the first failure like ReadBoundValues, without undoing earlier writes, but records
    // no changes.
    if (!control->WriteBoundValue(error)) return false;
  }
  return true;
}

void CPage::SetLinkRecord(const CLinkRecord* primary, const CLinkRecord* fallback) {
  // The old record is wiped before the source is read, so neither argument may point to this
  // page's own record, such as the one GetLinkRecord returns.
  m_oLinkRecord = CLinkRecord();
  m_nPageFlags &= ~kFlagNoLinkRecord;
  const CLinkRecord* source = primary;
  if (!source) {
    source = fallback;
    // Set even when a fallback is given: its data is copied below, yet GetLinkRecord answers null
    // for as long as the flag stands.
    m_nPageFlags |= kFlagNoLinkRecord;
  }
  if (!source) return;
  m_oLinkRecord.nKind = source->nKind;
  m_oLinkRecord.nWord1 = source->nWord1;
  m_oLinkRecord.nWord2 = source->nWord2;
  // The pointer wins over the string when both are present, and the text is copied, so the source
  // may go away afterwards.
  m_oLinkRecord.sText = source->pszText ? std::u16string(source->pszText) : source->sText;
  // Must follow the assignment above, which can move the string's buffer. The pointer refers to
  // this page's own copy, not to the source.
  m_oLinkRecord.pszText = m_oLinkRecord.sText.c_str();
}

const CPage::CLinkRecord* CPage::GetLinkRecord() const {
  // The pointer returned on success refers to the member itself, so the next SetLinkRecord changes
  // what the caller sees.
  if ((m_nPageFlags & kFlagNoLinkRecord) || m_oLinkRecord.nKind == -1 || m_oLinkRecord.sText.empty()) return nullptr;
  return &m_oLinkRecord;
}

QZ_KIND_PROPERTY_TABLE(Page, QZ_PAGE_PROPERTIES)

}  // namespace qz
