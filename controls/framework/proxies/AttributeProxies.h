#pragma once
// Attribute proxies: elements that stand for one property of a control placed in a
// table row, addressed by a generated name "ATT_" control name "_" property number
// (1 to 136), and read like elements. CAttributeProxyTable resolves such names and
// keeps every proxy it made for as long as it lives; its holder (a page, the element
// name index of an internal page) gives it the lookup of controls by name.
#include <cstdint>
#include <string>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementMap.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

class IRowAttributeStorage;

// How the table finds a control by name in its holder (the page answers with its
// FindElement of flags 12). The answer is borrowed.
class IProxyElementLookup {
 public:
  virtual CElement* FindProxyControl(const char16_t* name) = 0;

 protected:
  ~IProxyElementLookup() = default;
};

// What the proxies ask of the table that holds the control: its columns, its row
// attribute storage and its mode word. The table control implements it.
class IProxyTableSite {
 public:
  // The column of that name (borrowed), or null.
  virtual CElement* FindColumnByName(const char16_t* name) = 0;
  virtual IRowAttributeStorage* GetProxyRowStorage() = 0;
  virtual int32_t GetModeWord() = 0;

 protected:
  ~IProxyTableSite() = default;
};

inline constexpr int32_t kAttributeProxyType = kTypeGroup;
inline constexpr int32_t kFirstProxyProperty = 1;
inline constexpr int32_t kLastProxyProperty = 136;

// Splits a proxy name: the control's name (before the last "_") and the number.
// False for a name without "ATT_", without a control name or number, or with a
// number outside 1..136.
bool ParseAttributeProxyName(const char16_t* text, std::u16string& control, int32_t& property);

class CAttributeProxyTable {
 public:
  explicit CAttributeProxyTable(IProxyElementLookup* lookup = nullptr) : m_pLookup(lookup) {}
  CAttributeProxyTable(const CAttributeProxyTable&) = delete;
  CAttributeProxyTable& operator=(const CAttributeProxyTable&) = delete;

  void SetLookup(IProxyElementLookup* lookup) { m_pLookup = lookup; }
  // The element the name stands for (borrowed: the table keeps the proxy, a column
  // answered is the table's), or null for a name that designates nothing.
  CElement* Find(const char16_t* name);
  int32_t Count() const { return m_map.Count(); }
  void Clear() { m_map.ReleaseAll(); }

 private:
  CElement* Resolve(const char16_t* name, const std::string& key);

  IProxyElementLookup* m_pLookup;
  CElementNameMap m_map;
};

// The table that holds a control: the nearest element above it that offers the proxy
// services; null when there is none.
IProxyTableSite* FindProxyTableOf(CElement* control, CElement** tableElement = nullptr);

// The common level of the three proxies. A proxy has no owner (the table that made it
// keeps it); it keeps what it reads with a reference.
class CAttributeProxy : public CElement {
 public:
  CAttributeProxy(const char* alias);
  int32_t GetTypeCode() const override { return kAttributeProxyType; }
  CElementFacade* CreateFacade() override;
  const char* GetAlias() const override { return m_sAlias.c_str(); }
  // Every write is refused.
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override;

 protected:
  std::string m_sAlias;
};

// A property the table keeps per row: read from the table's attribute object.
class CAttributeColumnProxy : public CAttributeProxy {
 public:
  CAttributeColumnProxy(const char* alias, CElement* attribute);
  ~CAttributeColumnProxy() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetUnicodeOption() override { return m_pAttribute->GetUnicodeOption(); }
  int32_t IsUnicodeElement() override { return m_pAttribute->IsUnicodeElement(); }
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

 protected:
  CElement* m_pAttribute;  // referenced
};

// The HTML caption of a control whose caption the table keeps per row.
class CHtmlCaptionProxy final : public CAttributeColumnProxy {
 public:
  CHtmlCaptionProxy(const char* alias, CElement* attribute, CElement* control);
  ~CHtmlCaptionProxy() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void GetPropertyByNumber(int32_t property, CValue& result) override;

 private:
  CElement* m_pControl;  // referenced
};

// Any other property: read from the control itself.
class CControlAttributeProxy final : public CAttributeProxy {
 public:
  CControlAttributeProxy(const char* alias, CElement* control, int32_t property);
  ~CControlAttributeProxy() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetUnicodeOption() override { return m_pControl->GetUnicodeOption(); }
  int32_t IsUnicodeElement() override { return m_pControl->IsUnicodeElement(); }
  CVisualElement* AsVisual() override { return m_pControl->AsVisual(); }
  CElementFacade* GetColumnOwnerFacade() override;
  void GetPropertyByNumber(int32_t property, CValue& result) override;

  int32_t GetProperty() const { return m_nProperty; }

 private:
  CElement* m_pControl;  // referenced
  int32_t m_nProperty;
};

}  // namespace qz
