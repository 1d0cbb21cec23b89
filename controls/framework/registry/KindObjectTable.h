#pragma once
// One object per kind, filled from a column of the kind catalogue: the column names, for
// each row, the function of the kind's own file that answers the object (its refresh
// rule, its AJAX parts). The table is made when the module compiles; codes without a row,
// and codes outside the table, answer the fallback's object.
//
//   #define ROW(CODE, ..., REFRESH, PART) {CODE, &RefreshRule##REFRESH},
//   constexpr CKindObjectTable<CKindRefreshRule> kRules{&RefreshRuleRefuse, {QZ_CONTROL_TYPE_LIST(ROW)}};
#include <array>
#include <cstdint>
#include <initializer_list>

#include "controls/framework/element/KindCast.h"
#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

template <class Object>
class CKindObjectTable {
 public:
  using Getter = const Object& (*)();
  struct CRow {
    int32_t nCode;
    Getter pfnGet;
  };

  constexpr CKindObjectTable(Getter fallback, std::initializer_list<CRow> rows) : m_pfnFallback(fallback) {
    for (Getter& getter : m_tabGetters) getter = fallback;
    for (const CRow& row : rows) m_tabGetters[static_cast<size_t>(row.nCode)] = row.pfnGet;
  }

  // The object of a type code.
  const Object& Of(int32_t typeCode) const {
    const auto index = static_cast<uint32_t>(typeCode);
    return index < m_tabGetters.size() ? m_tabGetters[index]() : m_pfnFallback();
  }

  // The object of an element: the answer of its class when the class offers the
  // interface `Kind` (which may choose another object than its row's), else its row's.
  template <class Kind>
  const Object& OfElement(CElement* element, const Object& (Kind::*answer)(int32_t)) const {
    const int32_t type = element->GetTypeCode();
    Kind* kind = KindCast<Kind>(element);
    return kind ? (kind->*answer)(type) : Of(type);
  }

 private:
  Getter m_pfnFallback;
  std::array<Getter, kControlTypeCount> m_tabGetters{};
};

}  // namespace qz
