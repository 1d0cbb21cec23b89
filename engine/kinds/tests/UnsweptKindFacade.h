#pragma once
// The facade of a test kind with an operation that changes its element, guarded as a
// host entry must be, but with no row in the checklist's table of facade operations:
// the check that every such operation is swept must name it.
#include <string>

#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticFacades.h"
#include "foundation/errors/EntryGuard.h"

namespace qz::test {

class CUnsweptNoteFacade final : public CStaticFacade {
 public:
  explicit CUnsweptNoteFacade(CStaticControl& control) : CStaticFacade(control) {}
  virtual void SetNote(const char16_t* note) noexcept {
    GuardedEntry([&] { m_sNote = note; });
  }

 private:
  std::u16string m_sNote;
};

}  // namespace qz::test
