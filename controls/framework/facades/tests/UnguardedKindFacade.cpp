/*
 * Passes both a name and a title on to the facade's element as its name; CountChildren answers 1
 * or 0 by whether that element has a name.
 */
#include "controls/framework/facades/tests/UnguardedKindFacade.h"

#include "controls/framework/element/Element.h"
#include "foundation/errors/EntryGuard.h"

namespace qz::test {

int32_t CUnguardedKindFacade::Rename(const char16_t* name) noexcept {
  return GuardedEntry([&] {
    GetElement().SetName(name);
    return 1;
  });
}

void CUnguardedKindFacade::SetTitle(const char16_t* title) noexcept { GetElement().SetName(title); }

int32_t CUnguardedKindFacade::CountChildren() {
  return GuardedEntry([&] { return GetElement().GetName() ? 1 : 0; });
}

}  // namespace qz::test
