/*
 * Keeps a page's control group names in one string, each name followed by CR LF, and makes group
 * objects for them on demand. Has decides whether a name is listed; Add, Remove, Rename and
 * GetObject ask it first. Edits touch only the string, so group objects already made stay in
 * m_aObjects until ReleaseObjects.
 */
#include "engine/page/PageGroups.h"

#include <string>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/groups/ControlGroup.h"
#include "engine/page/CrLfList.h"
#include "engine/page/ElementList.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/HostStringService.h"
#include "foundation/text/TextCompare.h"

namespace qz {
namespace {

constexpr uint32_t kGroupNameComparison = kStrIgnoreCase | kStrIgnoreAccents;
constexpr char16_t kGroupSeparator[] = u"\r\n";

// The name without any CR LF pair.
std::u16string NormaliseGroupName(const char16_t* name) {
  // A null name becomes empty text, which the callers treat as no name.
  std::u16string text = name ? name : u"";
  for (size_t at = text.find(kGroupSeparator); at != std::u16string::npos; at = text.find(kGroupSeparator, at)) {
    text.erase(at, 2);
  }
  return text;
}

bool GroupNamesEqual(const std::u16string& a, const std::u16string& b) {
  return CompareLoose(CRefString(a.c_str()), CRefString(b.c_str())) == 0;
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (CompareCharsNoCase(text[i], prefix[i]) != 0) return false;
  }
  return true;
}

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // Searching on after the inserted text keeps a replacement that contains the searched text from
  // being replaced without end.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool CPageGroups::Has(const char16_t* name) const {
  const std::u16string wanted = NormaliseGroupName(name);
  if (wanted.empty()) return false;
  for (const std::u16string& entry : SplitCrLfList(m_sNames, true)) {
    if (GroupNamesEqual(entry, wanted)) return true;
  }
  return false;
}

void CPageGroups::Add(const char16_t* name) {
  const std::u16string normalised = NormaliseGroupName(name);
  if (normalised.empty() || Has(normalised.c_str())) return;
  m_sNames += normalised;
  m_sNames += kGroupSeparator;
}

void CPageGroups::Remove(const char16_t* name) {
  const std::u16string normalised = NormaliseGroupName(name);
  if (normalised.empty() || !Has(normalised.c_str())) return;
  // The separators on both sides keep the end of a longer name from matching: removing B from A CR
  // LF B CR LF AB CR LF leaves A CR LF AB CR LF.
  const std::u16string framed = kGroupSeparator + normalised + kGroupSeparator;
  ReplaceAll(m_sNames, framed, kGroupSeparator);
  // The first name has no separator before it, so the framed search misses it.
  const std::u16string first = normalised + kGroupSeparator;
  if (StartsWithNoCase(m_sNames, first)) m_sNames.erase(0, first.size());
}

void CPageGroups::Rename(const char16_t* oldName, const char16_t* newName) {
  const std::u16string from = NormaliseGroupName(oldName);
  const std::u16string to = NormaliseGroupName(newName);
  // A new name that is already listed, or that compares equal to the old one, leaves the list
  // unchanged.
  if (from.empty() || to.empty() || !Has(from.c_str()) || Has(to.c_str())) return;
  ReplaceAll(m_sNames, kGroupSeparator + from + kGroupSeparator, kGroupSeparator + to + kGroupSeparator);
  const std::u16string first = from + kGroupSeparator;
  if (StartsWithNoCase(m_sNames, first)) m_sNames.replace(0, first.size(), to + kGroupSeparator);
}

const char16_t* CPageGroups::GetName(int32_t i) {
  const std::vector<std::u16string> entries = SplitCrLfList(m_sNames, true);
  if (i < 0 || static_cast<size_t>(i) >= entries.size() || entries[static_cast<size_t>(i)].empty()) return nullptr;
  // Copied to a member because entries ends with this call.
  m_sNameBuffer = entries[static_cast<size_t>(i)];
  return m_sNameBuffer.c_str();
}

CControlGroup* CPageGroups::GetObject(const char16_t* name) {
  if (!Has(name)) return nullptr;
  // Has answers false for null, so name points to text here.
  const std::u16string wanted = name;
  for (CControlGroup* group : m_aObjects) {
    if (CompareTextsLocale(group->GetName(), -1, wanted.c_str(), -1, kGroupNameComparison) == 0) return group;
  }
  // The page keeps the group objects it hands out, so that an answer without a
  // reference stays valid as long as the page.
  auto* group = new CControlGroup(&m_page, wanted.c_str());
  m_aObjects.push_back(group);
  return group;
}

void CPageGroups::ReleaseObjects() {
  for (CControlGroup* group : m_aObjects) {
    // Another holder's reference can keep the group alive past this Release, so its pointer to the
    // page is cleared first.
    group->SetOwner(nullptr);
    group->Release();
  }
  m_aObjects.clear();
}

void CPageGroups::CollectMembers(const char16_t* name, std::vector<CElement*>& members) const {
  // Walks in element order, passing over elements that are not containers; members is not cleared
  // first.
  for (CElement* element : m_elements) {
    if (CContainerElement* container = element->AsContainer()) container->AddIfMatching(name, members);
  }
}

}  // namespace qz
