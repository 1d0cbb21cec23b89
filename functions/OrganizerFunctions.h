#pragma once
// The appointment functions of organizers (and of the kinds built on them): 224 and 259
// select an appointment by its number, 225 and 260 deselect one (the selected one by
// default), 261 refills the appointments from the bound source, 262 and 263 show the
// previous and the next period. Each checks first that its control is an organizer.
#include <cstdint>

#include "functions/BuiltStub.h"
#include "functions/LanguageCall.h"

namespace qz {

class CElement;
class COrganizerControl;

// The organizer the element is; otherwise the element error naming the organizer kind,
// and null.
COrganizerControl* CheckOrganizerControl(const CLanguageCall& call, CElement* element);
// Appointment n (from 1) becomes the selected one; 310015 outside 1 .. count.
void SelectOrganizerAppointment(const CLanguageCall& call, COrganizerControl* organizer, int32_t n);
// n = -1: the selected appointment; otherwise n is checked as above. When it is the
// selected one, the selection goes; the control is redrawn either way.
void DeselectOrganizerAppointment(const CLanguageCall& call, COrganizerControl* organizer, int32_t n);

int32_t SelectAppointmentForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t DeselectSelectedForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t DeselectAppointmentForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RefillAppointmentsForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t PreviousPeriodForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NextPeriodForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// The forms of 224, 225, 246 and 247 take the control as its facade (argument kind 0x39).
int32_t SelectAppointmentFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t DeselectSelectedFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t DeselectAppointmentFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// 246 and 247 share one stub: the function called chooses the step.
int32_t StepPeriodFacadeForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kOrganizerStubs[] = {
    {224, 1, &SelectAppointmentFacadeForm},  {259, 1, &SelectAppointmentForm},
    {225, 1, &DeselectSelectedFacadeForm},   {260, 1, &DeselectSelectedForm},
    {225, 2, &DeselectAppointmentFacadeForm}, {260, 2, &DeselectAppointmentForm},
    {261, 1, &RefillAppointmentsForm},       {262, 1, &PreviousPeriodForm},
    {263, 1, &NextPeriodForm},               {246, 1, &StepPeriodFacadeForm},
};

}  // namespace qz
