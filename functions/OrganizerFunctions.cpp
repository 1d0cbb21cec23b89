/*
 * Each stub takes the control from its first argument, directly or through a facade, and passes it
 * to CheckOrganizerControl before anything else touches it. That check records the error itself
 * and gives null, which the select and deselect helpers accept and ignore, so the stubs can chain
 * the calls without testing. Appointment numbers count from 1 in the language and from 0 in the
 * control, and the helpers convert between them. The stubs return 0 even when a check fails;
 * errors travel through the call.
 */
#include "functions/OrganizerFunctions.h"

#include <cstring>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/CallContext.h"

namespace qz {

namespace {

CElement* OrganizerElementAt(void* const* arguments, int index) {
  // A slot holds the address of the argument, so it is read as a pointer to an element pointer.
  return *static_cast<CElement* const*>(arguments[index]);
}
// A control given as its facade (a detached facade gives none).
CElement* OrganizerFacadeElementAt(void* const* arguments, int index) {
  CElementFacade* facade = *static_cast<CElementFacade* const*>(arguments[index]);
  return facade ? &facade->GetElement() : nullptr;
}
// The row of function 246 in the function table (247 is the next row).
constexpr uint32_t kPreviousPeriodRow = 245;
int32_t OrganizerIntAt(void* const* arguments, int index) {
  int32_t value = 0;
  // Copying the bytes reads the integer without assuming anything about the alignment or type of
  // the slot.
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

}  // namespace

COrganizerControl* CheckOrganizerControl(const CLanguageCall& call, CElement* element) {
  // The cast accepts classes derived from the organizer too, and turns a null element into null,
  // which then takes the error path.
  if (auto* organizer = dynamic_cast<COrganizerControl*>(element)) return organizer;
  call.RaiseElementError(element, GetControlTypeDef(kTypeOrganizer).m_nNameMessage);
  return nullptr;
}

void SelectOrganizerAppointment(const CLanguageCall& call, COrganizerControl* organizer, int32_t n) {
  if (!organizer) return;
  // The check must come before n - 1 is used: it records the error and stops, so GetAt sees only
  // an index it has accepted. For example, n = 3 selects index 2.
  if (!organizer->CheckIndex(n, call.Error())) return;
  organizer->SelectAppointment(organizer->GetAt(n - 1), n - 1, kSelectAndRedraw);
}

void DeselectOrganizerAppointment(const CLanguageCall& call, COrganizerControl* organizer, int32_t n) {
  if (!organizer) return;
  // This index is used only for n = -1; an explicit number replaces it below.
  int32_t index = organizer->GetSelectedIndex();
  if (n == -1) {
    // With nothing selected there is nothing to undo, so this leaves without an error and without
    // a redraw.
    if (index < 0) return;
  } else {
    if (!organizer->CheckIndex(n, call.Error())) return;
    index = n - 1;
  }
  IPlanningAppointment* appointment = organizer->GetAt(index);
  // The selection is cleared only when the given appointment holds it: deselecting number 2 while
  // number 5 is selected leaves 5 selected.
  if (appointment && organizer->IsSelectedAppointment(appointment)) organizer->ClearSelection();
  organizer->PainterNotify(1, 0);
}

int32_t SelectAppointmentForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  SelectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerElementAt(arguments, 0)),
                             OrganizerIntAt(arguments, 1));
  return 0;
}

int32_t DeselectSelectedForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  // -1 asks for whichever appointment is selected, so the stub needs no number argument.
  DeselectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerElementAt(arguments, 0)), -1);
  return 0;
}

int32_t DeselectAppointmentForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  DeselectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerElementAt(arguments, 0)),
                               OrganizerIntAt(arguments, 1));
  return 0;
}

int32_t RefillAppointmentsForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  COrganizerControl* organizer = CheckOrganizerControl(call, OrganizerElementAt(arguments, 0));
  // The refill's result is dropped; a failure can show only through the error object passed in.
  if (organizer) (void)organizer->RefillAppointments(kOrganizerRefillReadMode, call.Error());
  return 0;
}

int32_t PreviousPeriodForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  if (COrganizerControl* organizer = CheckOrganizerControl(call, OrganizerElementAt(arguments, 0))) {
    organizer->ShowPreviousPeriod();
  }
  return 0;
}

int32_t NextPeriodForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  if (COrganizerControl* organizer = CheckOrganizerControl(call, OrganizerElementAt(arguments, 0))) {
    organizer->ShowNextPeriod();
  }
  return 0;
}

int32_t SelectAppointmentFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  SelectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerFacadeElementAt(arguments, 0)),
                             OrganizerIntAt(arguments, 1));
  return 0;
}

int32_t DeselectSelectedFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  DeselectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerFacadeElementAt(arguments, 0)), -1);
  return 0;
}

int32_t DeselectAppointmentFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  DeselectOrganizerAppointment(call, CheckOrganizerControl(call, OrganizerFacadeElementAt(arguments, 0)),
                               OrganizerIntAt(arguments, 1));
  return 0;
}

int32_t StepPeriodFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  if (COrganizerControl* organizer = CheckOrganizerControl(call, OrganizerFacadeElementAt(arguments, 0))) {
    // The stub gets no argument telling the step, so the row of the called function decides: 245
    // steps back and any other row steps forward. Without a context it steps back.
    const bool previous = !call.Context() || call.Context()->nFunctionPosition == kPreviousPeriodRow;
    if (previous) {
      organizer->ShowPreviousPeriod();
    } else {
      organizer->ShowNextPeriod();
    }
  }
  return 0;
}

}  // namespace qz
