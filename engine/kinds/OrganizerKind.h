#pragma once
// The organizer as the engine meets it: its client-state writer (the view's range, the
// planning object's resolutions and hours, what the browser may do, the hour labels,
// the days and the appointments, each written again only when it changed), and its
// browser-event helper (an appointment moved, resized, deleted, created or renamed in
// the browser, and the period shown), which reads the structure the browser posts.
// Elements of the registry's row 76 are of this class.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "engine/browser/ClientState.h"
#include "engine/kinds/PlanningKind.h"

namespace qz {

// Browser events of the organizer.
inline constexpr int32_t kAgendaEventMoved = 10;
inline constexpr int32_t kAgendaEventResized = 11;
inline constexpr int32_t kAgendaEventDelete = 12;
inline constexpr int32_t kAgendaEventCreated = 13;
inline constexpr int32_t kAgendaEventTitle = 14;
inline constexpr int32_t kAgendaEventPeriod = 15;

class CAgendaClientState : public CClientState {
 public:
  explicit CAgendaClientState(COrganizerControl& organizer);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  int32_t UpdatePosition(int32_t property, int32_t a, int32_t b) override;

  // The appointment at the index changed: it joins the next list (-1: everything).
  void NoteChanged(int32_t index);
  void NoteAllChanged();
  void SetEditTitle(IPlanningAppointment* appointment) { m_pEditTitle = appointment; }
  // What the caller asks of every appointment written: a border colour ("m_cBord", the
  // darker shade of its colour), and no position ("m_nIndice" left out).
  static constexpr uint32_t kAppointmentBorders = 0x1;
  static constexpr uint32_t kAppointmentNoIndex = 0x2;
  void SetAppointmentOptions(uint32_t options) { m_nAppointmentOptions = options; }
  uint32_t GetAppointmentOptions() const { return m_nAppointmentOptions; }
  // The label of a day of "m_tabJours": in the planning modes of day numbers (1 and 2)
  // the day of the month, the first of the displayed month with its month and year,
  // nothing for a hidden day of another month; in the other modes the date in the day
  // mask, the first day with " (MMM)" when the control asks for it and the mask names
  // no month.
  std::u16string FormatDayLabel(const CDateTime& day, bool first);
  // The view's range: its first day at 00:00, its last at 23:59:59.000.
  virtual void GetViewRange(CDateTime& start, CDateTime& end);
  // The sizes the browser lays the view out with: the smallest side of the container,
  // the height of the titles across the top and the width of the titles down the side.
  virtual void GetTitleSizes(int32_t& minimumSide, int32_t& topHeight, int32_t& sideWidth);
  // How an appointment is written: 3 skips it, 2 writes it with its resource index.
  virtual int32_t GetAppointmentKind(IPlanningAppointment& /*appointment*/, int32_t& /*resource*/) { return 1; }
  // The identifier the browser gets for an appointment (its place counted from 1).
  static int32_t KeyOf(COrganizerControl& organizer, IPlanningAppointment* appointment);

 private:
  void WriteAppointment(CJsObjectWriter& writer, IPlanningAppointment& appointment, bool last);
  // The all-day zone's height: a day row for each all-day appointment that meets one
  // day of the view with the others, one row at least.
  int32_t AllDayZoneHeight(const CDateTime& start, const CDateTime& end);
  // "m_sID" and "m_sIDSelection": the appointment's token text in AJAX answers, else its
  // key.
  void WriteIdentifier(CJsObjectWriter& writer, const char* name, IPlanningAppointment& appointment, bool last);

  COrganizerControl& m_organizer;
  IPlanningAppointment* m_pEditTitle = nullptr;  // not held
  uint32_t m_nAppointmentOptions = 0;
  std::vector<int32_t> m_changed;                // keys

 protected:
  bool m_bAllChanged = true;
};

// The organizer's browser-event helper.
class CAgendaEventHelper : public CControlEventHelper {
 public:
  CAgendaEventHelper(COrganizerControl& organizer, bool ownedByHandler);
  ~CAgendaEventHelper() override;
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override;
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override;
  // "first date,second date,structure": the period the browser shows and the
  // appointment the structure names (selected when it is not yet).
  const char* ParsePostedValue(const char* text, CXError* error) override;

  IPlanningAppointment* GetAppointment() const { return m_pAppointment; }
  bool HasPosted() const { return m_bPosted; }

 protected:
  // The resource the posted structure names (the organizer has none: true, empty).
  virtual bool ReadResource(std::u16string& resource, bool& given) {
    given = false;
    resource.clear();
    return true;
  }
  // The second date posted with the value (the scheduler's first visible time).
  virtual void ApplySecondDate(const CDateTime& /*date*/) {}
  const std::u16string* Member(const char* name) const;

 private:
  void Reset();
  bool ReadDate(const char* name, CDateTime& out) const;
  bool ReadFlag(const char* name) const;
  int32_t Run(int32_t event);

  COrganizerControl& m_organizer;
  bool m_bPosted = false;
  std::vector<std::pair<std::string, std::u16string>> m_members;  // the posted structure
  IPlanningAppointment* m_pAppointment = nullptr;                 // one reference
  int32_t m_nAppointment = -1;
  CDateTime m_oFirstDate;
};

class COrganizerKind final : public TPlanningKind<COrganizerControl, CAgendaClientState, CAgendaEventHelper> {
 public:
  using TPlanningKind::TPlanningKind;
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

}  // namespace qz
