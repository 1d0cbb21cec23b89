#pragma once
// The internal page's facade: the control facade's operations, then the description
// flag, the page name, the data-context flag and the hosted page (positions in
// comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CInternalPageControl;

class CInternalPageFacade final : public CControlFacade {
 public:
  explicit CInternalPageFacade(CInternalPageControl& control);

  virtual void SetDescription(int32_t on) noexcept;  // 117
  virtual int32_t IsDescription() noexcept;          // 118
  // Stores the name and, unless this is the description element or host flag 4 is
  // set, shows the page at once (an error of that is dropped).
  virtual void SetPageName(const char16_t* name) noexcept;  // 119
  // The empty text when none.
  virtual const char16_t* GetPageName() noexcept;          // 120
  virtual void SetOwnDataContext(int32_t on) noexcept;     // 121
  virtual int32_t HasOwnDataContext() noexcept;            // 122
  virtual void Nothing123() noexcept {}                    // 123
  virtual void Nothing124() noexcept {}                    // 124
  // The hosted page's facade with a reference; null when no page is shown.
  virtual CElementFacade* GetHostedPageFacade() noexcept;  // 125

 private:
  CInternalPageControl& m_page;
};

}  // namespace qz
