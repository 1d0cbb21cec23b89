/*
 * Resolves texts such as ATT_MY_EDIT_10 to elements that can be read like a control, and caches
 * them by name. Find asks the map first; on a miss Resolve splits the text, finds the control,
 * climbs to its table and picks a real column, a proxy on the table's attribute object or a proxy
 * on the control itself. The proxies hold references and no values: each read goes back to the
 * attribute or control, so a cached proxy still gives current data.
 */
#include "controls/framework/proxies/AttributeProxies.h"

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr char16_t kProxyPrefix[] = u"ATT_";
constexpr int32_t kProxyPrefixLength = 4;
constexpr int32_t kPropTextColour = 10;
constexpr int32_t kPropBorderColour = 123;
constexpr int32_t kTableModeOwnsColumns = 2;
constexpr char16_t kTransparentText[] = u"transparent";

// The element's Unicode flag decides the kind of the empty text, so an absent value has the same
// text kind as a present one.
void EmptyTextOfKind(CElement* element, CValue& result) {
  result.ResetToText(element->IsUnicodeElement());
}

// The colour value as its text; an empty back colour gives the control's back colour.
void ColourPropertyText(CElement* control, int32_t property, CValue& result) {
  CValue colour;
  control->GetPropertyByNumber(property, colour);
  CValue text;
  if (ColourValueToText(colour, text) && !CValue::IsEmptyText(text)) {
    result.Assign(text);
    return;
  }
  // A text colour has no fallback: its text goes out as the conversion left it, even when empty.
  // Only back and border colours go on to the control's back colour.
  if (property == kPropTextColour) {
    result.Assign(text);
    return;
  }
  uint32_t back = 0;
  control->GetBackColour(back);
  // The order matters: the two special values are caught before the conversion, so
  // ColourToValueText writes the result only for other colours. If it fails, the text is
  // "transparent" as well.
  if (back == 0xFF000000u || back == 0xFFFFFFFFu || !ColourToValueText(back, result))
    RequireRefOk(result.SetText(kTransparentText));
}

}  // namespace

bool ParseAttributeProxyName(const char16_t* text, std::u16string& control, int32_t& property) {
  if (!text) return false;
  const std::u16string name(text);
  // A text shorter than the prefix compares unequal, so the substr below cannot start past the
  // end. The match is case-sensitive.
  if (name.compare(0, kProxyPrefixLength, kProxyPrefix) != 0) return false;
  const std::u16string rest = name.substr(kProxyPrefixLength);
  // Control names may contain underscores, so the last one separates: ATT_MY_EDIT_136 gives
  // MY_EDIT and 136. A separator at 0 means an empty control name, as in ATT__5.
  const size_t separator = rest.rfind(u'_');
  if (rest.empty() || separator == std::u16string::npos || separator == 0) return false;
  const std::u16string digits = rest.substr(separator + 1);
  // Three digits at most keep the number below 1000, so the sum cannot overflow. Leading zeros
  // pass: 005 is read as 5.
  if (digits.empty() || digits.size() > 3) return false;
  int32_t number = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  if (number < kFirstProxyProperty || number > kLastProxyProperty) return false;
  // The outputs are written only here, so a refused name leaves the caller's variables untouched.
  control = rest.substr(0, separator);
  property = number;
  return true;
}

IProxyTableSite* FindProxyTableOf(CElement* control, CElement** tableElement) {
  // The climb starts at the owner, so a table is not taken as its own holder. When nothing is
  // found, tableElement keeps what the caller put there.
  for (CElement* e = control ? control->GetOwner() : nullptr; e; e = e->GetOwner()) {
    if (auto* site = dynamic_cast<IProxyTableSite*>(e)) {
      if (tableElement) *tableElement = e;
      return site;
    }
  }
  return nullptr;
}

// --- The table ---

CElement* CAttributeProxyTable::Find(const char16_t* name) {
  if (!name) return nullptr;
  const std::string key = platform::Utf16ToUtf8(name);
  // Only successful answers are in the map. A name that failed is resolved again on the next call,
  // while a known one keeps its first answer until Clear, even after SetLookup.
  if (CElement* known = m_map.Lookup(key.c_str())) return known;
  return Resolve(name, key);
}

CElement* CAttributeProxyTable::Resolve(const char16_t* name, const std::string& key) {
  std::u16string controlName;
  int32_t property = 0;
  if (!ParseAttributeProxyName(name, controlName, property) || !m_pLookup) return nullptr;
  CElement* control = m_pLookup->FindProxyControl(controlName.c_str());
  if (!control || !(control->AsControl() || control->GetTypeCode() == kTypeDispPane)) return nullptr;
  IProxyTableSite* table = FindProxyTableOf(control);
  if (!table) return nullptr;
  // A column named like the whole proxy text answers for it.
  if (CElement* column = table->FindColumnByName(name)) {
    m_map.Add(key.c_str(), column);
    return column;
  }
  CElementRef proxy;
  IRowAttributeStorage* storage = table->GetProxyRowStorage();
  const int32_t effective = EffectivePropertyNumber(control, property);
  int32_t index = 0;
  // The attribute object is tried only when the number was mapped to another one (89 becomes 1,
  // the value) or the control has a clone state. Otherwise the control answers.
  if (storage && (effective != property || control->GetCloneState() != 0)) {
    if (CElement* attribute = storage->FindAttribute(control, effective, index)) {
      proxy.Reset(new CAttributeColumnProxy(key.c_str(), attribute));
    }
  }
  if (!proxy && storage && property == kPropHtmlCaption) {
    if (CElement* attribute = storage->FindAttribute(control, kPropCaption, index)) {
      proxy.Reset(new CHtmlCaptionProxy(key.c_str(), attribute, control));
    }
  }
  // The control gets the number from the name, not the effective one.
  if (!proxy) proxy.Reset(new CControlAttributeProxy(key.c_str(), control, property));
  m_map.Add(key.c_str(), proxy.Get());
  return proxy.Get();
}

// --- Proxies ---

CAttributeProxy::CAttributeProxy(const char* alias) : CElement(nullptr), m_sAlias(alias ? alias : "") {}

CElementFacade* CAttributeProxy::CreateFacade() {
  auto* facade = new CRowCellRefFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CAttributeProxy::SetPropertyByNumber(int32_t /*property*/, const CValue& /*value*/, int32_t /*notify*/) {
  PropertyNotImplemented();
}

CAttributeColumnProxy::CAttributeColumnProxy(const char* alias, CElement* attribute)
    : CAttributeProxy(alias), m_pAttribute(attribute) {
  // The pointer must not be null; Resolve builds this proxy only after FindAttribute has answered.
  m_pAttribute->AddRef();
}

CAttributeColumnProxy::~CAttributeColumnProxy() { m_pAttribute->Release(); }

CElementFacade* CAttributeColumnProxy::GetItemByIndex(int32_t index, CXError* error) {
  return m_pAttribute->GetItemByIndex(index, error);
}

void CAttributeColumnProxy::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property == kPropValue) {
    m_pAttribute->GetPropertyByNumber(kPropValue, result);
  } else if (property == kPropAlias) {
    // This gives the attribute's alias, while GetAlias() of the same proxy still gives the ATT_
    // name.
    RequireRefOk(result.SetBufferFromText(m_pAttribute->GetAlias()));
  } else {
    PropertyNotImplemented();
  }
}

CHtmlCaptionProxy::CHtmlCaptionProxy(const char* alias, CElement* attribute, CElement* control)
    : CAttributeColumnProxy(alias, attribute), m_pControl(control) {
  m_pControl->AddRef();
}

CHtmlCaptionProxy::~CHtmlCaptionProxy() { m_pControl->Release(); }

void CHtmlCaptionProxy::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property != kPropValue) {
    CAttributeColumnProxy::GetPropertyByNumber(property, result);
    return;
  }
  m_pAttribute->GetPropertyByNumber(kPropValue, result);
  // The empty text follows the control's text kind rather than the attribute's.
  if (CValue::IsEmptyText(result) || result.IsEmpty()) EmptyTextOfKind(m_pControl, result);
}

CControlAttributeProxy::CControlAttributeProxy(const char* alias, CElement* control, int32_t property)
    : CAttributeProxy(alias), m_pControl(control), m_nProperty(property) {
  m_pControl->AddRef();
}

CControlAttributeProxy::~CControlAttributeProxy() { m_pControl->Release(); }

CElementFacade* CControlAttributeProxy::GetColumnOwnerFacade() {
  CElement* table = nullptr;
  IProxyTableSite* site = FindProxyTableOf(m_pControl, &table);
  // Table and mode are looked up at each call, so a change of mode shows at once.
  if (site && site->GetModeWord() == kTableModeOwnsColumns) return table->GetFacade();
  return CElement::GetColumnOwnerFacade();
}

void CControlAttributeProxy::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property == kPropAlias) {
    RequireRefOk(result.SetBufferFromText(m_sAlias.c_str()));
    return;
  }
  // A proxy made for 18 answers to 1 and 18 alike and throws for 3. The alias was handled above,
  // so a proxy for the alias property gives the control's alias only through 1.
  if (property != kPropValue && property != m_nProperty) PropertyNotImplemented();
  const int32_t n = m_nProperty;
  if (n == kPropVisible) {
    CContainerElement* container = m_pControl->AsContainer();
    // An element that is no container counts as visible.
    result.SetBoolean(container ? container->IsVisible() != 0 : 1);
  } else if (n == kPropTextColour || n == kPropBackColour || n == kPropBorderColour) {
    ColourPropertyText(m_pControl, n, result);
  } else {
    m_pControl->GetPropertyByNumber(n, result);
  }
}

}  // namespace qz
