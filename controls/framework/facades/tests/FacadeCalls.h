#pragma once
// The rows of the kind checklist's sweep of facade operations: an operation of a facade
// level that changes its element, with arguments it takes. Each kind adds the rows of
// its facade levels in a file of its own tests folder (<Name>FacadeCalls.cpp), under its
// catalogue constant:
//
//   QZ_KIND_ROWS(CFacadeCall, ChartFacadeCalls, kTypeChart,
//                QZ_CALL(CChartFacade, SetDepth, c.SetDepth(1)),
//                QZ_CALL(CChartFacade, SetAngle, c.SetAngle(1.5)))
//
// The checklist (engine/kinds/tests/KindChecklistTest.cpp) calls every row on the
// element of every kind whose facade is of the row's level, and checks that every
// operation of the facades that changes an element has a row.
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/KindRows.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/values/Value.h"

namespace qz::test {

// An operation of a facade level, called on a facade; false when the facade is not of
// that level. A kind's facade takes the operations of every level it derives from.
struct CFacadeCall {
  const char* pName;  // Level::Operation
  bool (*pfnCall)(CElementFacade& facade);
};

template <class Level, class Call>
bool OnLevel(CElementFacade& facade, Call call) {
  auto* level = dynamic_cast<Level*>(&facade);
  if (!level) return false;
  call(*level);
  return true;
}

// A value the host hands over (made before the operation).
inline CValue HostText(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// A facade answered by an operation is given back.
inline void GiveBackFacade(CElementFacade* facade) {
  if (facade) facade->Release();
}

// Loads the element's own saved form back (saved by `save`, as the host does before),
// then that form cut short, then no buffer, through `load`.
template <class Level, class Save, class Load>
void LoadOwnFormBack(Level& c, Save save, Load load) {
  CByteBuffer saved;
  CByteBuffer cut;
  {
    const AllocationSweep::Spare spare;
    (void)(c.*save)(&saved);
    cut.Assign(saved.GetData(), saved.GetSize() / 2);
  }
  CXError error;
  (void)(c.*load)(&saved, &error);
  (void)(c.*load)(&cut, &error);
  (void)(c.*load)(nullptr, &error);
}

// Every kind's rows joined: the common levels' first, then each kind's in catalogue order.
inline const std::vector<CFacadeCall>& FacadeCalls() {
  static const std::vector<CFacadeCall> calls = CKindRows<CFacadeCall>::All();
  return calls;
}

}  // namespace qz::test

// A row: the level, the operation's name, and the statements that call it on `c`.
#define QZ_CALL(LEVEL, NAME, ...)                                                                             \
  ::qz::test::CFacadeCall {                                                                                   \
#LEVEL "::" #NAME,                                                                                        \
        [](::qz::CElementFacade & f) { return ::qz::test::OnLevel<LEVEL>(f, [](LEVEL& c) { __VA_ARGS__; }); } \
  }
