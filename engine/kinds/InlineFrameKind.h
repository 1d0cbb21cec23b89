#pragma once
// The inline frame as the engine meets it: CInlineFrameControl with the page engine's
// answers (the kind of a page name, the loaded pages, the address of the control's
// page). Elements of the registry's row 27 are of this class (CreateInlineFrame).
#include <cstdint>
#include <string>

#include "controls/basic/frame/InlineFrameControl.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class IHostProject;

class CInlineFrameKind final : public CInlineFrameControl, public ITrackedKind {
 public:
  explicit CInlineFrameKind(CElement* owner) : CInlineFrameControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  bool IsSitePageName(const std::u16string& name) override;
  bool FindLoadedPage(const std::u16string& name, std::u16string& pageName, std::u16string& parameter) override;
  bool GetPageAddress(std::string& out) override;
  // Opens the page as a nested page call of the control's page, through the module's
  // component that the host's execution object gives (its object of kind 31); without
  // one, or when the page cannot be opened, the error (310019 naming the page without
  // a component) is thrown.
  void OpenNestedPage(const std::u16string& name) override;

 private:
  // The project of the control's page, else the manager's current one.
  IHostProject* Project();
};

}  // namespace qz
