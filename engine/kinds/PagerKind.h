#pragma once
// The pager as the engine meets it: the list it pages (a change of the list refreshes
// it), the address of its page and the page's parameters for the links that reload the
// page. Elements of the registry's row 21 are of this
// class.
#include <cstdint>
#include <string>

#include "controls/rich/pager/PagerControl.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CPagerKind final : public CPagerControl, public ITrackedKind {
 public:
  explicit CPagerKind(CElement* owner) : CPagerControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const char16_t* GetPagedListName() override { return GetListName().empty() ? nullptr : GetListName().c_str(); }

 protected:
  bool GetPageUrl(std::string& address, std::string& parameters) override;
};

}  // namespace qz
