// The page's JSON exchange with the browser: the JSON descriptions the host places in
// the generated page (secured properties, control groups, host-attached list) and the
// posted JSON state the page applies (secured property values, project and page
// variables).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostJsonContent.h"
#include "engine/PageEngine.h"
#include "engine/host/PostedJson.h"
#include "engine/page/CrLfList.h"
#include "engine/page/Page.h"
#include "engine/page/PageJson.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/CodePage1252.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// ---- secured properties -----------------------------------------------------------------

// How a secured property's value decides whether it is written.
enum class SecuredComparison : int32_t {
  kNotEmpty = 0,       // written when it has a type and is not empty
  kSmallInt = 1,       // the value read as a small integer, written when it differs from the default
  kBoolean = 2,        // the value read as a boolean, written when it differs from the default
};

struct SecuredPropertyRow {
  int32_t nProperty;
  bool bAlways;  // written for every element, not only when the element lists it
  SecuredComparison eComparison;
  int32_t nDefault;
};

constexpr std::array<SecuredPropertyRow, 11> kSecuredProperties{{
    {4, false, SecuredComparison::kNotEmpty, 0},
    {12, true, SecuredComparison::kSmallInt, 0},
    {16, false, SecuredComparison::kNotEmpty, 0},
    {27, false, SecuredComparison::kNotEmpty, 0},
    {30, false, SecuredComparison::kNotEmpty, 0},
    {100, false, SecuredComparison::kSmallInt, 0},
    {118, true, SecuredComparison::kSmallInt, 1},
    {124, false, SecuredComparison::kSmallInt, 0},
    {125, false, SecuredComparison::kBoolean, 1},
    {126, false, SecuredComparison::kSmallInt, 0},
    {127, false, SecuredComparison::kSmallInt, 0},
}};

// The highest property number the browser may post.
constexpr int32_t kLastPostableProperty = 136;

// Value types whose text is written quoted.
bool IsQuotedSecuredType(uint8_t code) {
  return IsTextCode(code) || IsFixedWideTextCode(code) || IsFixedNarrowTextCode(code);
}

// The bits of a property set (five words).
constexpr int32_t kPropertySetBits = 160;

// Bit P of a property set.
bool HasPropertyBit(const uint32_t* set, int32_t property) {
  if (!set || property < 0 || property >= kPropertySetBits) return false;
  return ((set[property / 32] >> (property % 32)) & 1u) != 0;
}

// The text is a JSON number (optional minus, digits, fraction, exponent).
bool IsJsonNumberText(std::u16string_view text) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == u'-') ++i;
  if (i < text.size() && text[i] == u'0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == u'.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

// An 8-bit (code page 1252) alias as the UTF-8 of a member name.
std::string AliasAsUtf8(const char* alias) {
  return platform::Utf16ToUtf8(platform::Cp1252ToUtf16(std::string_view(alias ? alias : "")));
}

// Writes the secured properties of one element: "ALIAS":{"P":value,...} when it has
// any (a comma first when an element was written before).
void WriteElementSecuredProperties(CElement& element, CJsObjectWriter& writer, bool& anyElement) {
  CContainerElement* container = element.AsContainer();
  const uint32_t* listed = container ? container->GetLayoutA() : nullptr;
  bool anyMember = false;
  for (const SecuredPropertyRow& row : kSecuredProperties) {
    if (!row.bAlways && !HasPropertyBit(listed, row.nProperty)) continue;
    CValue value;
    try {
      element.GetPropertyByNumber(row.nProperty, value);
    } catch (const CXPropNomImplemente&) {
      continue;
    } catch (const CXError&) {
      continue;
    }
    const std::string name = std::to_string(row.nProperty);
    std::u16string text;
    bool quoted = false;
    int32_t number = 0;
    switch (row.eComparison) {
      case SecuredComparison::kNotEmpty: {
        if (value.IsEmpty() || value.IsNull()) continue;
        const uint8_t code = value.GetTypeCode();
        CRefString converted;
        static_cast<void>(CValue::CopyAsString(value, 0, nullptr, converted));
        // The whole text, NUL characters included (the writer escapes them): a text
        // is empty only when it holds nothing at all, not when it starts with a NUL.
        if (converted.GetText()) text.assign(converted.GetText(), static_cast<size_t>(converted.GetLength()));
        if (text.empty() && CValue::IsEmptyText(value)) continue;
        // Any text that is not a number goes between quotes, so the answer stays JSON.
        quoted = IsQuotedSecuredType(code) || !IsJsonNumberText(text);
        break;
      }
      case SecuredComparison::kSmallInt:
        static_cast<void>(value.GetSmallInt(number));
        if (number == row.nDefault) continue;
        break;
      case SecuredComparison::kBoolean:
        number = value.GetAsBoolean(row.nDefault) != 0 ? 1 : 0;
        if (number == row.nDefault) continue;
        break;
    }
    if (!anyMember) {
      if (anyElement) writer.AppendByte(',');
      writer.AddMemberName(AliasAsUtf8(element.GetAlias()).c_str());
      writer.AppendByte('{');
      anyElement = true;
    } else {
      writer.AppendByte(',');
    }
    anyMember = true;
    switch (row.eComparison) {
      case SecuredComparison::kNotEmpty:
        writer.AddWideStringMember(name.c_str(), true, quoted ? kJsEscaped : kJsRaw, text.c_str(),
                                   static_cast<int32_t>(text.size()));
        break;
      case SecuredComparison::kSmallInt: writer.AddIntegerMember(name.c_str(), true, number); break;
      case SecuredComparison::kBoolean: writer.WriteBoolean(name.c_str(), true, number != 0); break;
    }
  }
  if (anyMember) writer.AppendByte('}');
}

// ---- host-attached list --------------------------------------------------------------------

// The host's code for a number its attached objects are asked about.
constexpr int32_t kAttachedCheckBase = 0xD0000;

// ---- control groups -----------------------------------------------------------------------

// ---- posted JSON -------------------------------------------------------------------------------

constexpr std::u16string_view kSectionSecured = u"M_OPROPRIETESSECURISEES";
constexpr std::u16string_view kSectionProjectVariables = u"M_OVARIABLESPROJET";
constexpr std::u16string_view kSectionPageVariables = u"M_OVARIABLESPAGE";

// The operation kind of a variable's acceptance check for a set.
constexpr int32_t kVariableSetCheck = 47;
// The page mode of AJAX answers, in which posted variables become synchronised ones.
constexpr int32_t kPageModeAjax = 4;

bool IsWideBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// A member name read as the runtime library reads a wide decimal integer: leading
// blanks, a sign, the digits up to the first other character; saturated on overflow.
int64_t ParseMemberNumber(std::u16string_view name) {
  size_t i = 0;
  while (i < name.size() && IsWideBlank(name[i])) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == u'+' || name[i] == u'-')) negative = name[i++] == u'-';
  int64_t n = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
    if (n < (int64_t{1} << 40)) n = n * 10 + (name[i] - u'0');
  }
  return negative ? -n : n;
}

// The element of a posted name (converted to code page 1252), without attribute
// proxies; null when the page has none. A name with a NUL in it names nothing (the
// lookup would stop at the NUL and find another element).
CElement* FindPostedElement(CPage& page, std::u16string_view name) {
  if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return nullptr;
  const std::string narrow = platform::Utf16ToCp1252(name);
  // The page itself is answered without the alias cache, which would otherwise hold a
  // reference on the page that owns it.
  if (page.MatchesName(nullptr, narrow.c_str())) return &page;
  return page.FindElementByName(narrow.c_str(), false);
}

// The property set that rules what the browser may set on an element: the element's
// own when it is a container, else the nearest container's up its owner chain.
const uint32_t* PostablePropertySet(CElement& element) {
  for (CElement* at = &element; at; at = at->GetOwner()) {
    if (CContainerElement* container = at->AsContainer()) return container->GetLayoutB();
  }
  return nullptr;
}

// The property settings of one element: member name = property number, value = the
// value to set.
class CPostedPropertyVisitor final : public IPostedJsonVisitor {
 public:
  explicit CPostedPropertyVisitor(CElement& element) : m_element(element) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    const int64_t number = ParseMemberNumber(name);
    if (number < 0 || number > kLastPostableProperty || (number == 0 && name != u"0")) return kPostedJsonFailed;
    const auto property = static_cast<int32_t>(number);
    const uint32_t* allowed = PostablePropertySet(m_element);
    if (!allowed) return kPostedJsonFailed;
    if (!HasPropertyBit(allowed, property)) return kPostedJsonGoOn;
    CValue posted;
    if (!value.ReadValue(posted)) return kPostedJsonFailed;
    try {
      m_element.SetPropertyByNumber(property, posted, 0);
      return kPostedJsonGoOn;
    } catch (const CXError& thrown) {
      if (error && error != &thrown) error->CopyFrom(thrown);
    } catch (const CXPropNomImplemente&) {
      ReportPropertyNotImplemented(&m_element, property, error);
    }
    return kPostedJsonFailed;
  }

 private:
  CElement& m_element;
};

// Element names, each with its property settings.
class CPostedElementsVisitor final : public IPostedJsonVisitor {
 public:
  explicit CPostedElementsVisitor(CPage& page) : m_page(page) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    CElement* element = FindPostedElement(m_page, name);
    if (!element) return kPostedJsonGoOn;
    CPostedPropertyVisitor properties(*element);
    return value.WalkMembers(properties, error) == kPostedJsonGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  CPage& m_page;
};

// Sets a posted variable found in a context by its full name.
int32_t SetPostedVariable(CPage& page, IHostVariableContext* context, const std::u16string& fullName,
                          CPostedJsonMember& value, const std::u16string& parentName, int32_t parentType) {
  IHostVariable* variable = context ? context->FindVariable(fullName.c_str()) : nullptr;
  if (!variable) return kPostedJsonGoOn;
  struct Releaser {
    IHostVariable* p;
    ~Releaser() { p->Release(); }
  } release{variable};
  if (page.GetPageMode() == kPageModeAjax && variable->WantsSynchronisation()) {
    page.AddSyncVariable(variable, parentName.c_str(), parentType);
  }
  std::u16string text;
  if (variable->AcceptsOperation(kVariableSetCheck) && value.ReadText(text)) variable->SetText(text.c_str());
  return kPostedJsonGoOn;
}

// The members of one variable group or element: each names a variable of the context.
class CPostedVariablesVisitor final : public IPostedJsonVisitor {
 public:
  CPostedVariablesVisitor(CPage& page, IHostVariableContext* context, std::u16string prefix,
                          std::u16string parentName, int32_t parentType)
      : m_page(page), m_pContext(context), m_sPrefix(std::move(prefix)), m_sParentName(std::move(parentName)),
        m_nParentType(parentType) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* /*error*/) override {
    return SetPostedVariable(m_page, m_pContext, m_sPrefix + std::u16string(name), value, m_sParentName,
                             m_nParentType);
  }

 private:
  CPage& m_page;
  IHostVariableContext* m_pContext;
  std::u16string m_sPrefix;
  std::u16string m_sParentName;
  int32_t m_nParentType;
};

// Project variable groups: group N, member V is the project variable "N.V".
class CPostedProjectVisitor final : public IPostedJsonVisitor {
 public:
  CPostedProjectVisitor(CPage& page, IHostVariableContext* context) : m_page(page), m_pContext(context) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    const std::u16string group(name);
    CPostedVariablesVisitor variables(m_page, m_pContext, group + u".", group, 0);
    return value.WalkMembers(variables, error) == kPostedJsonGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  CPage& m_page;
  IHostVariableContext* m_pContext;
};

// The code context of an element: its context holder's execution object's variables.
IHostVariableContext* ElementVariables(CElement& element) {
  CHostObjectHolder* holder = element.GetContextHolder();
  IHostExecution* host = holder ? holder->GetObject() : nullptr;
  return host ? static_cast<IHostVariableContext*>(host->GetHostService(kHostServiceVariables)) : nullptr;
}

// Page variables by element: element E, member V is the variable V of E's code context.
class CPostedPageVariablesVisitor final : public IPostedJsonVisitor {
 public:
  explicit CPostedPageVariablesVisitor(CPage& page) : m_page(page) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    CElement* element = FindPostedElement(m_page, name);
    if (!element) return kPostedJsonGoOn;
    const std::u16string alias = platform::Cp1252ToUtf16(std::string_view(element->GetAlias()));
    CPostedVariablesVisitor variables(m_page, ElementVariables(*element), u"", alias, 1);
    return value.WalkMembers(variables, error) == kPostedJsonGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  CPage& m_page;
};

// The project whose variables the posted groups name: the manager's project.
IHostVariableContext* ProjectVariables() {
  CPageEngine* manager = GetPageEngine();
  IHostProject* project = manager ? manager->GetCurrentProject() : nullptr;
  return project ? project->GetVariables() : nullptr;
}

// The sections of a posted state (pages above generation 22).
class CPostedSectionsVisitor final : public IPostedJsonVisitor {
 public:
  explicit CPostedSectionsVisitor(CPage& page) : m_page(page) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    int32_t answer = kPostedJsonGoOn;
    if (name == kSectionSecured) {
      CPostedElementsVisitor elements(m_page);
      answer = value.WalkMembers(elements, error);
    } else if (name == kSectionProjectVariables) {
      CPostedProjectVisitor groups(m_page, ProjectVariables());
      answer = value.WalkMembers(groups, error);
    } else if (name == kSectionPageVariables) {
      CPostedPageVariablesVisitor elements(m_page);
      answer = value.WalkMembers(elements, error);
    }
    return answer == kPostedJsonGoOn ? kPostedJsonGoOn : kPostedJsonFailed;
  }

 private:
  CPage& m_page;
};

// The members of every group at once: each element's group names (its comma-separated
// list) sorted by the rule that CollectGroupMembers compares them with (case and
// accents ignored), so that a group's members are found by a binary search instead
// of a walk over every element. Members come in element order, each once, as
// CollectGroupMembers gives them.
class CGroupMemberIndex {
 public:
  explicit CGroupMemberIndex(const std::vector<CElement*>& elements) {
    COwnedString field;
    for (size_t e = 0; e < elements.size(); ++e) {
      CContainerElement* container = elements[e]->AsContainer();
      if (container == nullptr) continue;
      const COwnedString groups(container->GetGroups());
      for (int32_t i = 0; groups.GetFieldByChar(i, u',', field); ++i) {
        if (field.GetText() != nullptr && *field.GetText() != 0) m_entries.push_back({field.GetText(), e, elements[e]});
      }
    }
    // Stable: entries that compare equal keep element order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const CEntry& a, const CEntry& b) { return Compare(a.name.c_str(), b.name.c_str()) < 0; });
  }

  std::vector<CElement*> Members(const char16_t* group) const {
    std::vector<CElement*> members;
    if (group == nullptr || *group == 0) return members;
    auto first = std::lower_bound(m_entries.begin(), m_entries.end(), group,
                                  [](const CEntry& a, const char16_t* g) { return Compare(a.name.c_str(), g) < 0; });
    size_t last = SIZE_MAX;
    for (auto it = first; it != m_entries.end() && Compare(it->name.c_str(), group) == 0; ++it) {
      if (it->position != last) members.push_back(it->element);
      last = it->position;
    }
    return members;
  }

 private:
  struct CEntry {
    std::u16string name;
    size_t position;  // in the page's element list
    CElement* element;
  };
  static int32_t Compare(const char16_t* a, const char16_t* b) {
    return CompareTexts(a, b, kStrIgnoreCase | kStrIgnoreAccents);
  }
  std::vector<CEntry> m_entries;
};

// The generation from which posted states and secured properties come in sections.
constexpr int32_t kLastGenerationWithoutSections = 22;

}  // namespace

bool CPageJsonExchange::WriteQuery(int32_t query, CRefString& text) {
  CJsObjectWriter writer;
  switch (query) {
    case 41: {
      // Only once a host object was attached to an element.
      if (!(m_page.GetFlagsWord() & (1u << 12))) return false;
      writer.AppendByte('{');
      bool any = false;
      for (CElement* element : m_page.Elements()) {
        const int32_t number = AttachedNumberOfKind(element->GetTypeCode());
        if (number == 0 || !element->GetAttachedObject()) continue;
        if (!element->QueryHostFlag(number + kAttachedCheckBase, 0)) continue;
        if (any) writer.AppendByte(',');
        any = true;
        writer.AddMemberName(AliasAsUtf8(element->GetAlias()).c_str());
        writer.AppendByte('[');
        writer.AddIntegerMember(nullptr, true, number);
        writer.AppendByte(']');
      }
      writer.AppendByte('}');
      break;
    }
    case 42: {
      const bool sections = m_page.GetCreatorVersion() > kLastGenerationWithoutSections;
      writer.AppendByte('{');
      if (sections) {
        writer.AddMemberName("m_oProprietesSecurisees");
        writer.AppendByte('{');
      }
      bool anyElement = false;
      WriteElementSecuredProperties(m_page, writer, anyElement);
      for (CElement* element : m_page.Elements()) WriteElementSecuredProperties(*element, writer, anyElement);
      if (sections) writer.AppendByte('}');
      writer.AppendByte('}');
      break;
    }
    case 47: {
      writer.AppendByte('[');
      bool anyGroup = false;
      const CGroupMemberIndex index(m_page.Elements());
      for (const std::u16string& group : SplitCrLfList(m_page.GetGroupNames())) {
        if (anyGroup) writer.AppendByte(',');
        anyGroup = true;
        writer.AppendByte('{');
        writer.AddWideStringMember("m_sNom", false, kJsEscaped, group.c_str());
        writer.AddMemberName("m_tabMembres");
        writer.AppendByte('[');
        const std::vector<CElement*> members = index.Members(group.c_str());
        for (size_t m = 0; m < members.size(); ++m) {
          if (m > 0) writer.AppendByte(',');
          writer.AppendByte('{');
          const std::u16string alias = platform::Cp1252ToUtf16(std::string_view(members[m]->GetAlias()));
          writer.AddWideStringMember("m_sAlias", false, kJsEscaped, alias.c_str());
          writer.AddIntegerMember("m_eIDObjet", true, members[m]->GetTypeCode());
          writer.AppendByte('}');
        }
        writer.AppendByte(']');
        writer.AppendByte('}');
      }
      writer.AppendByte(']');
      break;
    }
    default: return false;
  }
  const std::u16string wide = platform::Utf8ToUtf16(writer.View());
  RequireRefOk(text.Assign(wide.c_str(), static_cast<int32_t>(wide.size())));
  return true;
}

int32_t CPageJsonExchange::ApplyPosted(const char* text, CValue* /*value*/, CXError* error) {
  if (!text || !*text) return 1;
  if (m_page.GetCreatorVersion() > kLastGenerationWithoutSections) {
    CPostedSectionsVisitor sections(m_page);
    return ReadPostedJson(BrowserServicesOf(m_page), text, kHostJsonObject, sections, error) ? 1 : 0;
  }
  CPostedElementsVisitor elements(m_page);
  return ReadPostedJson(BrowserServicesOf(m_page), text, kHostJsonObject, elements, error) ? 1 : 0;
}

}  // namespace qz
