#pragma once
// The language functions whose work this module does today: the stub tables of the
// families of functions/ joined into one, with the checks every row must pass. Every
// other stub of the catalogue takes the not-built route (EntryStubs.cpp). A function is
// added in its family's files alone: its work, and its row in the family's table.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "functions/AnswerWritingFunctions.h"
#include "functions/BindingFunctions.h"
#include "functions/BuiltStub.h"
#include "functions/CloneFunctions.h"
#include "functions/CodeTextFunctions.h"
#include "functions/ControlFunctions.h"
#include "functions/CurrentPageFunctions.h"
#include "functions/DashboardFunctions.h"
#include "functions/DialogBoxFunctions.h"
#include "functions/EditFunctions.h"
#include "functions/EngineSettingFunctions.h"
#include "functions/FillFunctions.h"
#include "functions/GeneralFunctions.h"
#include "functions/ImageFunctions.h"
#include "functions/ListFunctions.h"
#include "functions/MapFunctions.h"
#include "functions/MenuFunctions.h"
#include "functions/MessageBoxFunctions.h"
#include "functions/OrganizerFunctions.h"
#include "functions/PageFunctions.h"
#include "functions/PaneElementFunctions.h"
#include "functions/PaneFunctions.h"
#include "functions/RequestFunctions.h"
#include "functions/RequestQueryFunctions.h"
#include "functions/SchedulerFunctions.h"
#include "functions/table/Catalogue.h"
#include "functions/TableFunctions.h"
#include "functions/TreeTableFunctions.h"
#include "functions/TreeViewFunctions.h"
#include "functions/UploadFunctions.h"

namespace qz {

namespace built_stubs {

template <typename Table>
constexpr size_t RowsOf(const Table& table) {
  return static_cast<size_t>(std::end(table) - std::begin(table));
}

// The tables (arrays of rows, plain or std::array) one after another.
template <typename... Tables>
constexpr auto Join(const Tables&... tables) {
  std::array<CBuiltStub, ((sizeof(Tables) / sizeof(CBuiltStub)) + ...)> joined{};
  size_t at = 0;
  ((std::copy(std::begin(tables), std::end(tables), joined.begin() + static_cast<std::ptrdiff_t>(at)),
    at += RowsOf(tables)),
   ...);
  return joined;
}

// Each row names a form of a function the catalogue has, whose stub is a call (not a
// forwarding or an empty stub).
template <size_t Size>
constexpr bool EveryStubIsACall(const std::array<CBuiltStub, Size>& rows) {
  for (const CBuiltStub& row : rows) {
    if (row.nFunction < 1 || row.nFunction > catalogue::kFunctionLineCount || !row.pfnWork) return false;
    const int32_t stub = catalogue::StubOf(row.nFunction, row.nForm);
    if (stub < 0 || catalogue::kStubLines[stub].eKind != catalogue::StubKind::Call) return false;
  }
  return true;
}

// No stub gets two works: two rows never reach the same stub (through the same form, an
// alias, or a list another function uses).
template <size_t Size>
constexpr bool EveryStubOnce(const std::array<CBuiltStub, Size>& rows) {
  std::array<bool, catalogue::kStubLineCount> taken{};
  for (const CBuiltStub& row : rows) {
    const int32_t stub = catalogue::StubOf(row.nFunction, row.nForm);
    if (stub < 0 || taken[static_cast<size_t>(stub)]) return false;
    taken[static_cast<size_t>(stub)] = true;
  }
  return true;
}

}  // namespace built_stubs

inline constexpr auto kBuiltStubs = built_stubs::Join(kGeneralStubs, kPageStubs, kImageStubs, kUploadStubs, kListStubs,
                                                      kTableStubs, kFillStubs, kTreeTableStubs, kTreeViewStubs, kControlStubs,
                                                      kCloneStubs, kEditStubs, kOrganizerStubs, kMapStubs,
                                                      kMessageBoxStubs, kPaneStubs, kDialogBoxStubs, kMenuStubs,
                                                      kRequestQueryStubs, kEngineSettingStubs, kAnswerWritingStubs,
                                                      kCurrentPageStubs, kCodeTextStubs, kBindingStubs, kRequestStubs,
                                                      kSchedulerStubs, kPaneElementStubs, kDashboardStubs);
static_assert(built_stubs::EveryStubIsACall(kBuiltStubs));
static_assert(built_stubs::EveryStubOnce(kBuiltStubs));

}  // namespace qz
