/*
 * Gives a host one flat, ordered set of virtual entries for a calendar control, passing plain
 * integers, floats, UTF-16 pointers and object pointers. A host that calls by position depends on
 * the declaration order, which is why entries that do nothing stay in place. Each level adds a
 * reference typed for its own control and inherits the entries of the level below. Texts go out as
 * bare pointers whose characters a member string of the lowest level keeps, so a host should copy
 * one text before it asks for the next.
 */
#pragma once
// The facades of the calendar family, each extending the one before in the host's
// order: CCalendarFacade (the control facade, the further control operations, then the
// calendar's), COrganizerFacade (then the organizer's) and CSchedulerFacade (then the
// scheduler's). Most entries read or write a setting of the control; the others add,
// fill or show appointments and resources. Every entry is a host entry: nothing thrown
// inside reaches the host. Positions in comments count from each level's first entry.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ExtendedControlFacade.h"

namespace qz {

// Only references and pointers to these types appear below, so declarations are enough and users
// of the facades don't pull in the control headers.
class CCalendarControl;
class COrganizerControl;
class CSchedulerControl;
class CValue;
class CXError;
class IPlanning;
class IResourceList;

// An entry added here, even as the last one, moves the entries of both derived levels by one
// position. The same holds for a removed or reordered entry.
class CCalendarFacade : public CExtendedControlFacade {
 public:
  // The control is kept as a reference, not counted, so it has to outlive the facade.
  explicit CCalendarFacade(CCalendarControl& calendar);

  virtual void SetCalendarOptions(uint32_t bits, int32_t on) noexcept;       // +0
  // The bits are a mask that may name several options at once. With a mask of 6 and only bit 2
  // set, not all are set and the answer is 0.
  virtual int32_t TestCalendarOptions(uint32_t bits) noexcept;               // +1: all set
  virtual const char16_t* GetTitleFormat() noexcept;                         // +2
  virtual void SetTitleFormat(const char16_t* text) noexcept;                // +3
  virtual const char16_t* GetWeekdayLetters() noexcept;                      // +4
  virtual void SetWeekdayLetters(const char16_t* text) noexcept;             // +5
  virtual const char16_t* GetAuxCaption() noexcept;                          // +6
  virtual void SetAuxCaption(const char16_t* text) noexcept;                 // +7
  // Does nothing but hold position 8. Without it SetFirstDayOfWeek and the entries after it would
  // each move up by one.
  virtual void CalendarEmpty8() noexcept {}                                  // +8
  virtual void SetFirstDayOfWeek(int32_t day) noexcept;                      // +9
  virtual int32_t GetFirstDayOfWeek() noexcept;                              // +10
  virtual void SetTodayOverride(const char16_t* date) noexcept;              // +11
  virtual void SetDisplayedMonthOverride(const char16_t* date) noexcept;     // +12
  virtual void SetRangeOverride(const char16_t* minimum, const char16_t* maximum) noexcept;  // +13

 protected:
  CCalendarControl& m_calendar;
  // Owns the characters behind a returned pointer. Assigning a new text may move or overwrite
  // them, so an earlier pointer is good only until the next assignment or the end of the facade.
  std::u16string m_sText;  // the last text handed out
};

// Its 69 entries follow the calendar's 14, so AddAppointment lies 14 positions after
// SetCalendarOptions. GetAppointmentItem is not virtual and takes no position; it is also not
// noexcept, so its callers inside the module must be ready for an exception.
class COrganizerFacade : public CCalendarFacade {
 public:
  explicit COrganizerFacade(COrganizerControl& organizer);

  // Both texts "YYYYMMDD[HHMM...]"; the resource a text. 1 when added.
  virtual int32_t AddAppointment(const char16_t* start, const char16_t* end, const char16_t* resource,
                                 int32_t extra) noexcept;                   // +0
  virtual void ClearAppointments() noexcept;                               // +1
  virtual void SetOptionWordA(int32_t value) noexcept;                     // +2: redraws
  virtual int32_t GetOptionWordA() noexcept;                               // +3
  virtual void SetFlag0(int32_t on) noexcept;                              // +4
  virtual int32_t GetFlag0() noexcept;                                     // +5
  virtual void SetFlag1(int32_t on) noexcept;                              // +6
  virtual int32_t GetFlag1() noexcept;                                     // +7
  virtual void SetPlanningFirstDay(int32_t day) noexcept;                  // +8
  virtual int32_t GetPlanningFirstDay() noexcept;                          // +9
  virtual void SetFlag2(int32_t on) noexcept;                              // +10
  virtual int32_t GetFlag2() noexcept;                                     // +11
  // This entry and the seven after it, up to GetViewTemplate2, only read. No entry of this level
  // sets the same value by name.
  virtual int32_t GetPlanningMode() noexcept;                              // +12
  virtual int32_t GetPlanningOption() noexcept;                            // +13
  virtual int32_t GetPlanningRestriction() noexcept;                       // +14
  virtual int32_t GetPlanningAllDayZone() noexcept;                        // +15
  virtual const char16_t* GetDayRangeStart() noexcept;                     // +16: "HHMM"
  virtual const char16_t* GetDayRangeEnd() noexcept;                       // +17
  virtual const char16_t* GetViewTemplate() noexcept;                      // +18
  virtual const char16_t* GetViewTemplate2() noexcept;                     // +19
  virtual void SetFlag3(int32_t on) noexcept;                              // +20
  virtual int32_t GetFlag3() noexcept;                                     // +21
  virtual void SetFlag4(int32_t on) noexcept;                              // +22
  virtual int32_t GetFlag4() noexcept;                                     // +23
  virtual void SetFlag5(int32_t on) noexcept;                              // +24
  virtual int32_t GetFlag5() noexcept;                                     // +25
  virtual void ShowPeriodOf(const char16_t* date) noexcept;                // +26: "YYYYMMDD"
  virtual void SetAttributeItem(int32_t attribute, const char16_t* item) noexcept;  // +27
  virtual const char16_t* GetAttributeItem(int32_t attribute) noexcept;    // +28
  virtual void SetFillMode(int32_t mode) noexcept;                         // +29
  virtual int32_t GetFillMode() noexcept;                                  // +30
  virtual void SetFacadeWords(int32_t first, int32_t second) noexcept;     // +31
  // Both results come back through the pointers, in the order in which SetFacadeWords takes them.
  virtual void GetFacadeWords(int32_t* first, int32_t* second) noexcept;   // +32
  virtual void SetViewKind(int32_t kind) noexcept;                         // +33: redraws
  virtual int32_t GetViewKind() noexcept;                                  // +34
  virtual void SetFlag6(int32_t on) noexcept;                              // +35
  virtual int32_t GetFlag6() noexcept;                                     // +36
  virtual int32_t Fill(CXError* error) noexcept;                           // +37
  virtual int32_t HasNoAppointment() noexcept;                             // +38
  virtual IPlanning* GetPlanningObject() noexcept;                         // +39
  virtual int32_t GetThirdPeriodWord() noexcept;                           // +40
  virtual void SetThirdPeriodWord(int32_t value) noexcept;                 // +41: redraws
  virtual int32_t QueryPainter() noexcept;                                 // +42
  virtual void SetDayRowHeight(int32_t height) noexcept;                   // +43
  virtual int32_t GetDayRowHeight() noexcept;                              // +44
  virtual void SetTimeScaleSize(int32_t size) noexcept;                    // +45
  virtual int32_t GetTimeScaleSize() noexcept;                             // +46
  virtual void SetFlag7(int32_t on) noexcept;                              // +47
  virtual int32_t GetFlag7() noexcept;                                     // +48
  virtual void SetFlag8(int32_t on) noexcept;                              // +49
  virtual int32_t GetFlag8() noexcept;                                     // +50
  virtual void SetFlag9(int32_t on) noexcept;                              // +51
  virtual int32_t GetFlag9() noexcept;                                     // +52
  // This entry and the next only hold positions 53 and 54. The second has a result, so it returns
  // 0 rather than leaving the caller with an undefined value.
  virtual void OrganizerEmpty53() noexcept {}                              // +53
  virtual int32_t OrganizerZero54() noexcept { return 0; }                 // +54
  virtual void SetFlag11(int32_t on) noexcept;                             // +55
  virtual int32_t GetFlag11() noexcept;                                    // +56
  virtual void SetFlag12(int32_t on) noexcept;                             // +57
  virtual int32_t GetFlag12() noexcept;                                    // +58
  virtual void SetFlag13(int32_t on) noexcept;                             // +59
  virtual int32_t GetFlag13() noexcept;                                    // +60
  // With `on` the count's 20-byte records are copied in; without, they go.
  virtual void SetViewRecords(int32_t on, int32_t count, const int32_t* records) noexcept;  // +61
  // Seven empty entries fill positions 62 to 68. They also fix where the scheduler's level starts,
  // so dropping one would shift the whole of CSchedulerFacade.
  virtual void OrganizerEmpty62() noexcept {}                              // +62
  virtual void OrganizerEmpty63() noexcept {}                              // +63
  virtual void OrganizerEmpty64() noexcept {}                              // +64
  virtual void OrganizerEmpty65() noexcept {}                              // +65
  virtual void OrganizerEmpty66() noexcept {}                              // +66
  virtual void OrganizerEmpty67() noexcept {}                              // +67
  virtual void OrganizerEmpty68() noexcept {}                              // +68

  // --- Services of the module (not host operations) ---
  // Indexed access of the language: the appointment a number (from 1) or an
  // appointment value names, as a language value in `out`; 0 when there is none (the
  // reason, when there is one, in the error object).
  [[nodiscard]] int32_t GetAppointmentItem(const CValue& key, CValue& out, CXError* error);

 protected:
  // Work on a single flag by its bit number, unlike SetCalendarOptions, which takes a mask.
  // Neither helper is virtual, so they can change without moving an entry.
  void SetFlagBit(int32_t bit, int32_t on) noexcept;
  int32_t GetFlagBit(int32_t bit) noexcept;
  // The same kind of uncounted reference as m_calendar, typed so that this level can reach the
  // organizer's own methods without a cast.
  COrganizerControl& m_organizer;
};

// Being final, it closes the chain, so new entries can be added at its end without moving others.
// AddResource lies 14 + 69 = 83 positions after SetCalendarOptions.
class CSchedulerFacade final : public COrganizerFacade {
 public:
  explicit CSchedulerFacade(CSchedulerControl& scheduler);

  // CSchedulerControl::AddResource answers -1 when the control has no resource list, so a negative
  // result is not an index.
  virtual int32_t AddResource(const char16_t* name) noexcept;              // +0: its index
  virtual int32_t GetResourceCount() noexcept;                             // +1
  // This entry and the next hold positions 2 and 3, which keeps GetSizeWord1 at position 4.
  virtual int32_t SchedulerZero2() noexcept { return 0; }                  // +2
  virtual void SchedulerEmpty3() noexcept {}                               // +3
  virtual int32_t GetSizeWord1() noexcept;                                 // +4
  // CSchedulerControl::SetSizeWord stores this word as given, with no lower limit, and tells the
  // painter unless the resource kind is 1.
  virtual void SetSizeWord1(int32_t value) noexcept;                       // +5
  virtual int32_t GetSizeWord2() noexcept;                                 // +6
  // A value of -5 is stored as 0. No redraw follows from the control's side, unlike for word 3.
  virtual void SetSizeWord2(int32_t value) noexcept;                       // +7: at least 0
  virtual int32_t GetSizeWord3() noexcept;                                 // +8
  // The control redraws only when the limited value differs from the stored one: with 0 stored,
  // setting -5 changes nothing.
  virtual void SetSizeWord3(int32_t value) noexcept;                       // +9: at least 0
  // Texts completed to 17 digits, used only when valid; 1 when added.
  virtual int32_t AddAppointmentOnResource(const char16_t* start, const char16_t* end,
                                           const char16_t* resource) noexcept;  // +10
  virtual int32_t GetResourceKind() noexcept;                              // +11
  virtual int32_t GetResourceSwitch() noexcept;                            // +12
  virtual int32_t GetSizeWord4() noexcept;                                 // +13
  // The one size word that can't be set to 0: both 0 and -3 are stored as 1.
  virtual void SetSizeWord4(int32_t value) noexcept;                       // +14: 0 or less: 1
  virtual int32_t GetResourceMode() noexcept;                              // +15
  virtual void BringResourceIntoView(int32_t resource) noexcept;           // +16
  // The control keeps name and caption as two texts of one resource, kinds 0 and 1 of
  // GetResourceText, and gives an empty text when the list has none for the index.
  virtual const char16_t* GetResourceName(int32_t index) noexcept;         // +17
  virtual const char16_t* GetResourceCaption(int32_t index) noexcept;      // +18
  // The value is fixed and independent of the control's state; no entry changes it.
  virtual float GetConstant478() noexcept { return 478.0f; }               // +19
  virtual void SchedulerEmpty20() noexcept {}                              // +20
  // Hands back the facade typed as the last level. No count is taken, so the pointer lives as long
  // as the facade.
  virtual CSchedulerFacade* GetIdentity() noexcept { return this; }        // +21
  virtual IResourceList* GetPainterResources() noexcept;                   // +22
  virtual void SetStartFromText(const char16_t* dateTime) noexcept;        // +23
  virtual void SetAppointmentRange(const char16_t* resource, const char16_t* start,
                                   const char16_t* end) noexcept;          // +24
  virtual int32_t IsVerticalTimed() noexcept;                              // +25
  virtual const char16_t* GetLocaleTimeMask() noexcept;                    // +26
  virtual void SetLocaleTimeMask(const char16_t* mask) noexcept;           // +27: redraws
  virtual IResourceList* GetResourceList() noexcept;                       // +28
  virtual void SetOptionWordC(int32_t value) noexcept;                     // +29
  virtual int32_t GetOptionWordC() noexcept;                               // +30
  virtual void SetOptionWordB(int32_t value) noexcept;                     // +31
  virtual int32_t GetOptionWordB() noexcept;                               // +32
  virtual IResourceList* GetPainterResources2() noexcept;                  // +33
  virtual float MultiplyWords(int32_t a, int32_t b) noexcept;  // +34

 private:
  // The third reference of the chain, with the scheduler's type, for the resource and size
  // operations that the organizer lacks.
  CSchedulerControl& m_scheduler;
};

}  // namespace qz
