#pragma once
// A copy of an appointment taken before a change, put back when the change is refused.
#include "foundation/host/PlanningModel.h"

namespace qz {

class CAppointmentCopy {
 public:
  explicit CAppointmentCopy(IPlanningAppointment& appointment)
      : m_appointment(appointment), m_pCopy(appointment.Clone()) {}
  ~CAppointmentCopy() {
    if (m_pCopy) m_pCopy->Release();
  }
  CAppointmentCopy(const CAppointmentCopy&) = delete;
  CAppointmentCopy& operator=(const CAppointmentCopy&) = delete;
  void Restore() {
    if (m_pCopy) m_appointment.RestoreFrom(m_pCopy);
  }

 private:
  IPlanningAppointment& m_appointment;
  IPlanningAppointment* m_pCopy;
};

}  // namespace qz
