// Clones of controls made and deleted by page code. A clone is a new control of its
// source's kind that takes the source's saved state, placed in a container that flows
// its children or, for a control positioned by coordinates, in its own container; a
// clone of a table's column is a new column of a table, after the table's own columns.
#include "functions/CloneFunctions.h"

#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "functions/ListCallSupport.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr uint32_t kResultFacade = 0x39;

// A container flows its children when option bit 1 is set (the bit that also keeps its
// clones out of its saved child list).
constexpr uint32_t kOptionFlowsChildren = 0x2;
// A control may be cloned in place when it is positioned by coordinates (binding flag 1);
// a copy placed so may move in x and y (binding flags 4 and 5).
constexpr int32_t kBindingPositioned = 1;
constexpr int32_t kBindingMovesX = 4;
constexpr int32_t kBindingMovesY = 5;
constexpr int32_t kPropertyX = 41;
constexpr int32_t kPropertyY = 42;
// The page state in which nothing may be cloned.
constexpr int32_t kPageStateRefusingClones = 1;
// Lookup flags of the destination's children: the children and their subtrees.
constexpr int32_t kFindBelow = kFindChildren | kFindDescendants | kFindSelf;

bool Flows(CElement* element) {
  CContainerElement* container = element ? element->AsContainer() : nullptr;
  return container && (container->GetOptions() & kOptionFlowsChildren) != 0;
}

CElement* NearestLooper(CElement* element) {
  for (CElement* at = element; at; at = at->GetOwner()) {
    if (at->AsLooper()) return at;
  }
  return nullptr;
}

// The table a column is one of; null when it is no column of a table.
CTableControl* TableOfColumn(CElement& source) {
  auto* column = dynamic_cast<CTableColumn*>(&source);
  CElement* owner = column ? column->GetOwner() : nullptr;
  CTableControl* table = owner ? owner->AsTable() : nullptr;
  return table && table->IndexOfColumn(column) >= 0 ? table : nullptr;
}

// The placement mode, or 0 after the error.
int32_t CheckCloneOrigin(const CLanguageCall& call, CElement& source, CElement& destination) {
  const char16_t* sourceName = NameOf(&source);
  CControl* control = source.AsControl();
  CElement* owner = source.GetOwner();
  int32_t mode = 0;
  if (!control) {
    // A column of a table, into a table that is not a looper. Columns the table makes
    // for itself at run time (attribute columns) are not cloned.
    auto* column = dynamic_cast<CTableColumn*>(&source);
    if (!TableOfColumn(source) || column->IsAutomatic()) {
      call.SetError(errors::kErrColumnNotClonable, sourceName);
      return 0;
    }
    if (!destination.AsTable() || destination.AsLooper()) {
      call.SetError(errors::kErrColumnCloneNeedsTable, sourceName);
      return 0;
    }
    if (destination.AsTable()->HoldsBothLayoutWords()) {
      call.SetError(errors::kErrTableRefusesColumnClone, sourceName);
      return 0;
    }
    mode = kCloneColumn;
  } else if (Flows(owner)) {
    if (!Flows(&destination)) {
      call.SetError(errors::kErrCloneTargetNotFlowing, sourceName, NameOf(&destination));
      return 0;
    }
    mode = kCloneIntoFlow;
  } else {
    if ((control->GetBindingFlags() & (1u << kBindingPositioned)) == 0) {
      call.SetError(errors::kErrNotClonable, sourceName);
      return 0;
    }
    if (&destination != owner) {
      call.SetError(errors::kErrCloneOutsideContainer, sourceName, NameOf(&destination));
      return 0;
    }
    mode = kCloneInPlace;
  }
  if (mode != kCloneColumn && (NearestLooper(owner) != nullptr) != (NearestLooper(&destination) != nullptr)) {
    call.SetError(errors::kErrClonePlacement, sourceName);
    return 0;
  }
  IPageSite* page = source.GetPage();
  if (!page || page != destination.GetPage()) {
    call.SetError(errors::kErrDifferentPages, sourceName, NameOf(&destination));
    return 0;
  }
  auto* pageElement = dynamic_cast<CPage*>(page);
  if (pageElement && pageElement->GetState() == kPageStateRefusingClones) {
    call.SetError(errors::kErrCloneInPageState, sourceName);
    return 0;
  }
  uint32_t offset = 0;
  uint32_t length = 0;
  if (!FindEventCodeInPage(source, page, kEventCloneInitialise, offset, length)) {
    call.SetError(errors::kErrNoEventCode, sourceName);
    return 0;
  }
  return mode;
}

// A new column of the table modelled on the source column, after the table's own
// columns (before those it makes for itself); null when the table makes none.
CElement* AddColumnLike(CTableControl& table, CElement& source, const std::u16string& name) {
  auto& column = static_cast<CTableColumn&>(source);
  int32_t position = 0;
  while (position < table.GetColumnCount() && !table.GetTableColumn(position)->IsAutomatic()) ++position;
  const int32_t index = table.AddColumn(name.c_str(), column.GetCellKind(), position, true);
  return index < 0 ? nullptr : table.GetTableColumn(index);
}

// Takes the copy out of its container, or out of its table for a column.
void RemoveCopy(CContainerElement& destination, CElement* copy) {
  if (CTableControl* table = destination.AsTable(); table && dynamic_cast<CTableColumn*>(copy)) {
    const int32_t index = table->IndexOfColumn(copy);
    if (index >= 0) table->DeleteColumn(index);
    return;
  }
  (void)destination.RemoveChild(copy);
}

// The copy, its state, name and place; null after an error (the copy then gone).
CElement* MakeClone(CElement& source, CContainerElement& destination,
                    const std::u16string& name, int32_t mode, int32_t x, int32_t y) {
  CElement* copy = nullptr;
  if (mode == kCloneColumn) {
    copy = AddColumnLike(*destination.AsTable(), source, name);
    if (!copy) return nullptr;
  } else {
    if (CreateControl(source.GetTypeCode(), &destination, false, copy) != 1 || !copy) return nullptr;
    destination.AddChild(copy, true);
    copy->Release();  // the destination holds it
  }
  try {
    (void)copy->CopyStateFrom(source);  // a failure throws
    const int32_t sourceState = source.GetCloneState();
    if (sourceState != 2 && sourceState != 3) {
      if (CContainerElement* container = copy->AsContainer()) {
        container->SetCloneRecord(new CCloneRecord(*copy, NameOf(&source)));
      }
    }
    copy->SetName(name.c_str());
    if (CContainerElement* container = copy->AsContainer()) {
      container->SetAlias(platform::Utf16ToUtf8(name).c_str());
    }
    if (mode == kCloneInPlace) {
      CControl* control = copy->AsControl();
      (void)control->SetBindingFlag(kBindingMovesX, true);
      (void)control->SetBindingFlag(kBindingMovesY, true);
      copy->SetPropertyByNumber(kPropertyX, CValue::CValueFromInt(x == kCoordinateNotGiven ? 0 : x), 0);
      copy->SetPropertyByNumber(kPropertyY, CValue::CValueFromInt(y == kCoordinateNotGiven ? 0 : y), 0);
    }
  } catch (...) {
    RemoveCopy(destination, copy);
    throw;
  }
  return copy;
}

int32_t CloneControl(const CLanguageCall& call, void* const* arguments, int32_t x, int32_t y) {
  CElementFacade* result = nullptr;
  CElement* source = list_args::FacadeElement(arguments, 0);
  std::u16string name = list_args::Text(arguments, 1);
  CElement* destination = source ? source->GetOwner() : nullptr;
  CElementRef heldDestination;
  const size_t dot = name.rfind(u'.');
  if (source && dot != std::u16string::npos) {
    const std::u16string path = name.substr(0, dot);
    name = name.substr(dot + 1);
    // Among the elements of the source's page, else through the runtime's lookup.
    auto* page = dynamic_cast<CElement*>(source->GetPage());
    destination = page ? page->FindElement(path.c_str(), nullptr, kFindBelow) : nullptr;
    if (destination) {
      destination->AddRef();
    } else {
      destination = source->FindElementByPath(path.c_str());
    }
    heldDestination.Reset(destination);  // the lookup's reference
    if (!destination || !destination->AsContainer()) {
      call.SetError(errors::kErrElementNotFound, path.c_str(), u"?");
      destination = nullptr;
    }
  }
  if (!source) call.SetError(errors::kErrElementNotFound, u"", u"?");
  if (source && destination) {
    const CElementRef holdSource((source->AddRef(), source));
    const int32_t mode = CheckCloneOrigin(call, *source, *destination);
    if (mode != 0) {
      CContainerElement& container = *destination->AsContainer();
      if (container.FindElement(name.c_str(), nullptr, kFindBelow) != nullptr) {
        call.SetError(errors::kErrNameTaken, name.c_str());
      } else if (CElement* copy = MakeClone(*source, container, name, mode, x, y)) {
        auto* page = dynamic_cast<CPage*>(copy->GetPage());
        bool open = page && page->IsActive();
        if (open) open = RunInitEvents(*copy, *page, call.Error()) && page->IsActive();
        if (open) {
          if (CControl* control = copy->AsControl()) control->FillFromBinding();
          // The page shows the copy anew, and its container with it.
          (void)MarkPropertyModified(destination, -1);
          (void)MarkPropertyModified(copy, -1);
          result = copy->GetFacade();
        }
      }
    }
  }
  call.HandBack(&result, kResultFacade);
  if (result) result->Release();  // the host took its own
  return 0;
}

}  // namespace

int32_t CloneControl2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CloneControl(call, arguments, kCoordinateNotGiven, kCoordinateNotGiven);
}
int32_t CloneControl3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CloneControl(call, arguments, list_args::Int(arguments, 2), kCoordinateNotGiven);
}
int32_t CloneControl4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CloneControl(call, arguments, list_args::Int(arguments, 2), list_args::Int(arguments, 3));
}

// Function 322: only a clone root is deleted; its container is marked wholly changed.
int32_t DeleteCloneFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CElement* clone = list_args::FacadeElement(arguments, 0);
  if (!clone || !clone->AsContainer() || clone->GetCloneState() != 2) {
    call.SetError(errors::kErrNotAClone, clone ? NameOf(clone) : u"");
    return 0;
  }
  const CElementRef hold((clone->AddRef(), clone));
  CElement* owner = clone->GetOwner();
  CContainerElement* container = owner ? owner->AsContainer() : nullptr;
  clone->AsContainer()->Detach(clone->GetHostObject());
  if (container) {
    RemoveCopy(*container, clone);
    (void)MarkPropertyModified(owner, -1);
  }
  return 0;
}

}  // namespace qz
