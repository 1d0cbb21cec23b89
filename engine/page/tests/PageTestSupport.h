#pragma once
// A page with controls of any type code for the page's tests: each control answers the
// tracking queries from fields the test sets and logs the accesses it is told of.
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "engine/tracking/TrackedKind.h"

namespace qz::test {

// A control of any type code whose name and alias are one ASCII text.
class CNamedTestControl : public CControl {
 public:
  CNamedTestControl(int32_t type, const char* alias) : CControl(nullptr, 0), m_type(type) {
    const std::u16string name(alias, alias + std::char_traits<char>::length(alias));
    CElement::SetName(name.c_str());
    SetAlias(alias);
  }
  int32_t GetTypeCode() const override { return m_type; }

  int32_t m_type;
};

class CTrackedControl final : public CNamedTestControl, public ITrackedKind {
 public:
  using CNamedTestControl::CNamedTestControl;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetProperty1(const CValue& value) override { m_value.Assign(value); }
  void GetProperty1(CValue& result) override { result.Assign(m_value); }
  void OnAccessBegin(const CPropertyRef& ref) override { accesses.push_back(ref); }
  void OnAccessEnd(int32_t property) override { ends.push_back(property); }

  uint32_t GetTrackingOptions() override { return options; }
  int64_t GetRowIndex() override { return row; }
  int64_t GetCurrentRow() override { return row; }
  const char16_t* GetPagedListName() override { return pagedList.empty() ? nullptr : pagedList.c_str(); }

  CValue m_value;
  uint32_t options = 0;
  int64_t row = -1;
  std::u16string pagedList;
  std::vector<CPropertyRef> accesses;
  std::vector<int32_t> ends;
};

// Adds a control of that type under the parent (the parent holds the only reference).
inline CTrackedControl* AddTracked(CContainerElement* parent, int32_t type, const char* alias) {
  auto* control = new CTrackedControl(type, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

// "ALIAS:property" of each access-list entry, in order.
inline std::vector<std::string> DescribeAccessList(const CAccessList& list) {
  std::vector<std::string> out;
  for (const CAccessList::CEntry& entry : list.Entries()) {
    out.push_back(std::string(entry.pElement->GetAlias()) + ":" + std::to_string(entry.nProperty));
  }
  return out;
}

}  // namespace qz::test
