// The page's list of cloned elements, the host's information queries on the page and
// the JSON tree of the cloned elements sent to the browser.
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "engine/page/PageKinds.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/core/Holders.h"
#include "foundation/strings/RefString.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// A control with this flag is written to the tree even while it is hidden.
constexpr uint32_t kCloneBindingShownHidden = 1u << 3;
constexpr int32_t kPageQueryCloneTree = 37;
constexpr int32_t kPageQueryAttachedList = 41;
constexpr int32_t kPageQuerySecured = 42;
constexpr int32_t kPageQueryGroups = 47;

bool IsCloneListState(int32_t state) { return state == 2 || state == 3; }

// An 8-bit alias as UTF-8 for the JSON writer.
std::string CloneAliasUtf8(const char* alias) {
  // A null alias gives an empty text, which WriteCloneLevel takes as a reason to pass the element
  // over. The byte E9 (é) comes out as C3 A9.
  return platform::Utf16ToUtf8(platform::Cp1252ToUtf16(std::string_view(alias ? alias : "")));
}

// The alias the element bore in the element it was copied from: the entry of the
// nearest clone record's alias map; the clone root itself goes by the record's text.
std::string CloneOriginalAliasOf(CElement* element) {
  // Starts at the element itself, since a clone root can hold its own record. The first record met
  // decides: when it does not know the element the answer is empty, and records further out are
  // not asked.
  for (CElement* at = element; at; at = at->GetOwner()) {
    CContainerElement* container = at->AsContainer();
    CCloneRecord* record = container ? container->GetCloneRecord() : nullptr;
    if (!record) continue;
    if (const char* alias = record->GetAliasFor(*element)) return CloneAliasUtf8(alias);
    if (record->IsRoot(*element) && record->GetText()) return platform::Utf16ToUtf8(record->GetText());
    return {};
  }
  return {};
}

bool IsCloneCalendarOfEdit(CElement* element) {
  return element->GetTypeCode() == kTypeCalendar && element->GetOwner() &&
         element->GetOwner()->GetTypeCode() == kTypeEdit;
}

// The page's clone tree as the members of one JSON object.
class CCloneTreeDescriber final : public IJsObjectDescriber {
 public:
  explicit CCloneTreeDescriber(CPage& page) : m_page(page) {}
  bool DescribeMembers(int32_t /*mode*/, CJsObjectWriter& writer) override {
    m_page.WriteCloneTree(writer);
    return true;
  }

 private:
  CPage& m_page;
};

// Writes the parameter array in one of four shapes; the first test that holds wins. The comma
// after the closing bracket relies on WriteCloneLevel adding m_oFils next.
void WriteCloneParameters(CJsObjectWriter& writer, CElement* element, ICloneParameters& parameters) {
  auto* tracked = dynamic_cast<ITrackedKind*>(element);
  writer.AddMemberName("m_tabParametres");
  writer.AppendByte('[');
  if (element->AsTable() && tracked && tracked->GetAjaxModeWord() == 1) {
    writer.AddWideStringMember(nullptr, true, kJsEscaped, parameters.GetParameterText());
  } else if (IsCloneCalendarOfEdit(element)) {
    writer.AddTextMember(nullptr, true, true, CloneAliasUtf8(element->GetOwner()->GetAlias()).c_str());
  } else if (element->GetTypeCode() == kTypeEdit) {
    writer.AddWideStringMember(nullptr, false, kJsEscaped, parameters.GetPictureText());
    CElement* popup = tracked ? tracked->GetCalendarPopup() : nullptr;
    if (popup) {
      writer.AddTextMember(nullptr, true, true, CloneAliasUtf8(popup->GetAlias()).c_str());
    } else {
      // Keeps the second place of the array filled. The word is a JavaScript value, so the text is
      // not strict JSON.
      writer.AppendText("undefined");
    }
  } else {
    parameters.DescribeParameters(writer);
  }
  writer.AppendText("],");
}

}  // namespace

// Builds the list on demand: 1 means up to date, and ElementTreeChanged sets a list once built to
// 2. The reference shows the new content after a rebuild, so entries must not be kept across tree
// changes.
const std::vector<CPage::CCloneEntry>& CPage::GetCloneList() {
  if (m_nCloneListState != 1) RebuildCloneList();
  return m_aCloneList;
}

// Works in two passes, as a record can be linked only to an owner whose index is known. The links
// are indices into the list with -1 for none, which stay right when the vector grows, as pointers
// would not.
void CPage::RebuildCloneList() {
  m_aCloneList.clear();
  m_nCloneListHead = -1;
  std::vector<CElement*> elements;
  CollectChildren(elements, 0);
  std::unordered_map<const CElement*, int32_t> indexOf;
  for (CElement* element : elements) {
    CContainerElement* container = element->AsContainer();
    if (!container || !IsCloneListState(container->GetCloneState())) continue;
    indexOf.emplace(element, static_cast<int32_t>(m_aCloneList.size()));
    m_aCloneList.push_back({element, -1, -1, -1, -1});
  }
  // Each record hangs under the record of its nearest listed owner, in tree order (an
  // order by address would make the browser's tree depend on where the elements lie
  // in memory); an option without alias is passed over.
  std::vector<int32_t> lastChild(m_aCloneList.size(), -1);
  int32_t lastTop = -1;
  for (size_t i = 0; i < m_aCloneList.size(); ++i) {
    CCloneEntry& entry = m_aCloneList[i];
    for (CElement* owner = entry.pElement->GetOwner(); owner && owner != this; owner = owner->GetOwner()) {
      if (owner->AsMenuOption() && !*owner->GetAlias()) continue;
      const auto found = indexOf.find(owner);
      if (found != indexOf.end()) {
        entry.nParent = found->second;
        break;
      }
    }
    const auto index = static_cast<int32_t>(i);
    // The last record hung under the same parent, so that each new one goes behind it without
    // walking the siblings. For A, B and A's child C in that order: A becomes the head, B the next
    // of A, and C, whose parent is 0, A's first child.
    int32_t& last = entry.nParent < 0 ? lastTop : lastChild[static_cast<size_t>(entry.nParent)];
    if (last < 0) {
      (entry.nParent < 0 ? m_nCloneListHead : m_aCloneList[static_cast<size_t>(entry.nParent)].nFirstChild) = index;
    } else {
      m_aCloneList[static_cast<size_t>(last)].nNext = index;
    }
    last = index;
  }
  // Set last, so that a build cut short by a failed allocation is done again at the next call.
  m_nCloneListState = 1;
}

void CPage::WriteCloneTree(CJsObjectWriter& writer) {
  // Must come before m_nCloneListHead is read, because a rebuild changes it.
  GetCloneList();
  bool wroteAny = false;
  WriteCloneLevel(writer, m_nCloneListHead, wroteAny);
}

void CPage::WriteCloneLevel(CJsObjectWriter& writer, int32_t first, bool& wroteAny) {
  for (int32_t i = first; i >= 0; i = m_aCloneList[static_cast<size_t>(i)].nNext) {
    const CCloneEntry& entry = m_aCloneList[static_cast<size_t>(i)];
    CElement* element = entry.pElement;
    const int32_t type = element->GetTypeCode();
    // Passing over a record leaves out all that hangs under it, because children are written only
    // from within their parent; this holds for the skips below as well.
    if (HasKindFlag(type, kKindClonedWithOwner)) continue;
    CControl* control = element->AsControl();
    if (control && !(control->GetBindingFlags() & kCloneBindingShownHidden) && !element->IsVisibleSelf()) continue;
    const std::string alias = CloneAliasUtf8(element->GetAlias());
    const std::string original = CloneOriginalAliasOf(element);
    if (alias.empty() || original.empty()) continue;
    // Members are separated by commas: one before every member after the first.
    if (wroteAny) writer.AppendByte(',');
    // Set only after the skips, so a record left out at the start of a level costs no stray comma.
    wroteAny = true;
    writer.AddMemberName(alias.c_str());
    writer.AppendByte('{');
    writer.AddTextMember("m_sAliasOriginal", false, true, original.c_str());
    auto* parameters = dynamic_cast<ICloneParameters*>(element);
    if (control && parameters && parameters->HasParameterObject()) WriteCloneParameters(writer, element, *parameters);
    writer.AddMemberName("m_oFils");
    writer.AppendByte('{');
    // Each level tracks its own commas: the first child gets none even when its parent had
    // siblings before it.
    bool childWritten = false;
    WriteCloneLevel(writer, entry.nFirstChild, childWritten);
    writer.AppendText("}}");
  }
}

int32_t CPage::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  switch (kind) {
    case kQueryCloneEvents: {
      const int32_t sub = query.GetSubKind();
      if (sub != 0 && sub != 6) return CVisualElement::QueryInfo(query, answer);
      // The events may change the tree: the listed elements are held while they run.
      std::vector<CRefPtr<CElement>> listed;
      for (const CCloneEntry& entry : GetCloneList()) {
        // The list may be older than the element's present clone state, which is therefore asked
        // again.
        if (!IsCloneListState(entry.pElement->GetCloneState())) continue;
        if (sub == 6 && !IsCloneCalendarOfEdit(entry.pElement)) continue;
        listed.emplace_back().Assign(entry.pElement);
      }
      IHostExecution* host = GetHostObject();
      for (const CRefPtr<CElement>& element : listed) {
        // Sub-kind 0 runs the initialise event on all held elements, 6 the clone event on the
        // calendars of edits only.
        RunElementEventCode(sub == 0 ? kEventInitialise : kEventCloneInitialise, element.Get(), host, nullptr);
      }
      return 1;
    }
    case kPageQueryCloneTree: {
      CCloneTreeDescriber describer(*this);
      WriteJsObjectValue(describer, false, answer.oResult);
      return 1;
    }
    case kPageQueryAttachedList:
    case kPageQuerySecured:
    case kPageQueryGroups: {
      CRefString text;
      if (WriteJsonQuery(kind, text)) {
        RequireRefOk(answer.oResult.SetString(text));
      } else {
        // The query still counts as handled: 1 is returned, and the base class is not asked.
        answer.SetNoAnswer();
      }
      return 1;
    }
    default: return CVisualElement::QueryInfo(query, answer);
  }
}

}  // namespace qz
