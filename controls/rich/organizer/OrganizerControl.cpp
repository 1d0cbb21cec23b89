/*
 * Runs an organizer: it owns the planning object that holds the appointments, tracks the selected
 * and pending ones, and ties changes to events of program code and to records of a bound source.
 * AfterCreate makes the planning object, Refresh registers the callbacks and Detach withdraws
 * them. A change made by the user is applied first, then put to the event code, and afterwards
 * either written to the bound record or undone from a copy. Code run by an event can alter the
 * list, so indexes are looked up again where they matter. SaveState and LoadState must keep the
 * same field order.
 */
#include "controls/rich/organizer/OrganizerControl.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <utility>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementHold.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/organizer/AppointmentCopy.h"
#include "controls/rich/organizer/OrganizerCallbacks.h"
#include "controls/rich/organizer/OrganizerRowSource.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/time/Clock.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

namespace {

constexpr uint32_t kOrgDefaultAppointmentColour = 0xFF000001u;
constexpr uint32_t kOrgAutomaticColour = 0xFFFFFFFDu;  // -3
constexpr uint32_t kOrgUnsetDerivedColour = 0xFBADC0DEu;
// The page's flags word: events run (bit 0), appointment events wanted (bit 2), the
// page is closing (bit 3).
constexpr uint32_t kOrgPageRunsEvents = 0x1;
constexpr uint32_t kOrgPageAppointmentEvents = 0x4;
constexpr uint32_t kOrgPageClosing = 0x8;
constexpr int32_t kOrgMsgWeekLabel = 7016;
constexpr int32_t kOrgDesignHostMode = 4;
constexpr int32_t kOrgAttributeLines = 15;  // ids 0 to 13, then 100
constexpr uint32_t kOrgMsPerDay = 86400000u;

int32_t OrgAttributeOfLine(int32_t line) { return line < 14 ? line : kAttributeLast; }

std::u16string OrgTextOf(CElement& element, const CValue& value) {
  CRefString text;
  RequireRefOk(ValueToText(element, value, 1252, text));
  return text.GetText() ? std::u16string(text.GetText(), size_t(text.GetLength())) : std::u16string();
}

bool OrgBooleanOf(CElement* element, const CValue& value) { return ValueToInteger(element, false, value) != 0; }

std::u16string ReadOrganizerText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  return text;
}

// A date-time of an old block: the date word, then the milliseconds.
CDateTime OrgReadOldDateTime(CSerialStream& stream) {
  CDateTime value;
  int32_t word = 0;
  int32_t ms = 0;
  stream.ReadFields(word, ms);
  value.m_date.SetWord(uint32_t(word));
  // The cast makes a negative number very large, so it fails the test too. Whatever is not a time
  // within one day is read as midnight.
  value.m_nMilliseconds = uint32_t(ms) < kOrgMsPerDay ? uint32_t(ms) : 0;
  return value;
}

// "HHMM" of a time of day.
std::u16string OrgHhmmOf(const CDateTime& time) {
  // Seconds are dropped and a full day wraps to zero. For 25,500,000 ms this gives 425 minutes, so
  // h is 7, m is 5 and the text is "0705".
  const uint32_t minutes = (time.m_nMilliseconds / 60000u) % (24u * 60u);
  const uint32_t h = minutes / 60u;
  const uint32_t m = minutes % 60u;
  return {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), char16_t(u'0' + m / 10), char16_t(u'0' + m % 10)};
}

// The language value of an appointment handed to event code: the host's value object
// reached through the element reference argument, kept alive while the host holds it.
class COrgAppointmentArgument final : public IValueObject {
 public:
  // Takes over the caller's reference to the value without adding one; the last Release gives it
  // back. The argument itself starts with a count of 1 that belongs to its maker.
  explicit COrgAppointmentArgument(IPlanningValue* value) : m_pValue(value) {}
  void AddRef() override { m_nRefs.fetch_add(1); }
  void Release() override {
    if (m_nRefs.fetch_sub(1) == 1) {
      m_pValue->Release();
      delete this;
    }
  }
  IPlanningValue* GetValue() const { return m_pValue; }

 private:
  // Private, so that the object can end only through Release and cannot be placed on the stack.
  ~COrgAppointmentArgument() = default;
  IPlanningValue* m_pValue;  // one reference
  std::atomic<int32_t> m_nRefs{1};
};

}  // namespace

COrganizerControl::COrganizerControl(CElement* owner)
    : CCalendarControl(owner), m_pAttributes(std::make_unique<CAttributeItemList>()) {
  m_pAttributes->SetOwner(this);
}

COrganizerControl::~COrganizerControl() {
  // The held appointments are released while the planning object is still there, then the row
  // source goes, and the planning object and its factory come last.
  ClearAppointmentsKeepingPlanning();
  m_pRowSource.reset();
  ReleasePlanning();
}

void COrganizerControl::ClearAppointmentsKeepingPlanning() {
  // Only the control's own references and index are dropped here. The appointments stay in the
  // planning object, which is what LoadState needs after it has loaded them.
  DropReference(m_pSelected);
  DropReference(m_pPending);
  m_nSelected = -1;
}

void COrganizerControl::ReleasePlanning() {
  if (m_pPlanning) {
    // The planning object knows the control's callback by address, and others may still hold the
    // planning object after this Release. Unregistering first makes sure it does not call a
    // control that is going away.
    m_pPlanning->UnregisterCallbacks();
    m_bCallbacksRegistered = false;
    m_pPlanning->Release();
    m_pPlanning = nullptr;
  }
  if (m_pFactory) {
    m_pFactory->Release();
    m_pFactory = nullptr;
  }
}

int32_t COrganizerControl::AfterCreate() {
  const int32_t made = CCalendarControl::AfterCreate();
  CXError error;
  IPlanningFactory* factory = GetModelFactory(&error);
  IPlanning* planning = nullptr;
  try {
    planning = factory ? factory->CreatePlanning(&error) : nullptr;
  } catch (...) {
    // A throw can come only from the call on a non-null factory, so the pointer is valid here.
    // Until the two members are set below, this function is the one that must release it.
    factory->Release();
    throw;
  }
  // The new factory and planning object are complete before the old ones go, so an exception
  // during their making leaves the former pair in place.
  ClearAppointmentsKeepingPlanning();
  ReleasePlanning();
  m_pFactory = factory;
  m_pPlanning = planning;
  // The calendar counts Sunday as 0, the planning object as 7; the days 1 to 6 are the same on
  // both sides.
  if (m_pPlanning) m_pPlanning->SetFirstDayOfWeek(GetFirstDayOfWeek() == 0 ? 7 : GetFirstDayOfWeek());
  return made;
}

void COrganizerControl::Detach(void* record) {
  // Withdrawn before the base class detaches, so that no report arrives during that step. The
  // planning object itself is kept, and the next Refresh registers the callbacks again.
  if (m_pPlanning) m_pPlanning->UnregisterCallbacks();
  m_bCallbacksRegistered = false;
  CCalendarControl::Detach(record);
}

void COrganizerControl::PrepareOutput(int32_t argument) {
  CCalendarControl::PrepareOutput(argument);
  RefreshTimeMask();
}

CPainter* COrganizerControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new COrganizerPainter(&m_organizerPaintView) : nullptr;
}

void COrganizerControl::SetFirstDayOfWeek(int32_t n) {
  CCalendarControl::SetFirstDayOfWeek(n);
  // The planning object counts Monday 1 ... Sunday 7.
  if (m_pPlanning) m_pPlanning->SetFirstDayOfWeek(n == 0 ? 7 : n);
}

COrganizerStyleSet* COrganizerControl::GetOrganizerStyles() {
  // Null when the style record is of another class; the callers in this class test for that and
  // fall back to defaults.
  return dynamic_cast<COrganizerStyleSet*>(GetStyleRecord());
}

int32_t COrganizerControl::IndexOf(IPlanningAppointment* appointment) const {
  if (!m_pPlanning || !appointment) return -1;
  // The planning object's own search is used from level 16 on. Below that the list is walked and
  // pointers are compared, so the argument is not dereferenced and a foreign pointer simply gives
  // -1.
  if (m_pPlanning->GetLevel() > 15) return m_pPlanning->IndexOf(appointment);
  for (int32_t i = 0, n = m_pPlanning->GetCount(); i < n; ++i) {
    if (m_pPlanning->GetAt(i) == appointment) return i;
  }
  return -1;
}

void COrganizerControl::DropReference(IPlanningAppointment*& reference) {
  if (reference) reference->Release();
  reference = nullptr;
}

void COrganizerControl::Hold(IPlanningAppointment*& reference, IPlanningAppointment* appointment) {
  // The new reference is added before the old one is dropped. In the other order, holding the same
  // appointment again could release its last reference in between.
  if (appointment) appointment->AddRef();
  DropReference(reference);
  reference = appointment;
}

// ---- orders and colours ----------------------------------------------------------------

int32_t COrganizerControl::CompareAppointments(uint32_t flags, IPlanningAppointment& a, IPlanningAppointment& b) {
  return CompareAppointmentKeys(flags, ReadAppointmentKeys(a), ReadAppointmentKeys(b));
}

int32_t COrganizerControl::CompareForDisplay(IPlanningAppointment& a, IPlanningAppointment& b) {
  return CompareKeysForDisplay(ReadAppointmentKeys(a), ReadAppointmentKeys(b));
}

int32_t COrganizerControl::CompareSortKeys(IPlanningAppointment& a, IPlanningAppointment& b) {
  const int32_t x = a.GetWord(kPlanningSortKey);
  const int32_t y = b.GetWord(kPlanningSortKey);
  // Compared instead of subtracted, because the difference of two distant keys can overflow 32
  // bits and turn the sign round.
  return x < y ? -1 : (x > y ? 1 : 0);
}

uint32_t COrganizerControl::GetAppointmentColour(IPlanningAppointment& appointment, bool option) {
  const uint32_t colour = uint32_t(appointment.GetWord(kPlanningColour));
  // Two values of the colour word mean that the appointment has no colour of its own: the default
  // and the automatic one. Any other value wins over the category and the styles.
  if (colour != kOrgDefaultAppointmentColour && colour != kOrgAutomaticColour) return colour;
  return GetCategoryColour(appointment.GetText(kPlanningCategory), option);
}

uint32_t COrganizerControl::GetCategoryColour(const char16_t* category, bool option) {
  // The style set's fixed colour is the appointment style's background (O2), its base
  // colour the background of the appointments' frame (FO).
  if (COrganizerStyleSet* styles = GetOrganizerStyles()) {
    // A back colour counts as real only up to 0xFFFFFF; larger values are special ones and are
    // passed over. The fixed colour is considered just when option asks for it, the frame's colour
    // in both cases.
    const uint32_t fixed = styles->O(2).GetBackColour();
    if (option && fixed < 0x1000000u) return fixed;
    const uint32_t base = styles->OrganizerFrame().GetBackColour();
    if (base <= 0xFFFFFFu) return base;
  }
  const std::u16string_view text = category ? std::u16string_view(category) : std::u16string_view();
  // The last resort derives the colour from the category's text, so appointments of the same
  // category get the same colour. A null category counts as the empty text.
  return GetAutoColour(ColourIndexOfText(text, 0), 0, BrowserServicesOf(*this).GetPaletteColours());
}

CListedAppointments COrganizerControl::ListPeriod(const CDateTime& start, const CDateTime& end) {
  CListedAppointments list;
  if (!m_pPlanning) return list;
  int32_t mode = GetListingMode();
  // Under these conditions the listing mode is replaced: 9 becomes 11, and any other mode becomes
  // 3.
  if (m_pPlanning->GetOption() && m_pPlanning->GetMode() != 3 && IsRestrictedView()) mode = mode == 9 ? 11 : 3;
  // The first call passes no buffer and gives the count, the second fills a buffer of that size.
  const int32_t count = m_pPlanning->ListRange(&start, &end, mode, nullptr, 0);
  if (count <= 0) return list;
  std::vector<IPlanningAppointment*>& items = list.Items();
  items.resize(size_t(count));
  const int32_t got = m_pPlanning->ListRange(&start, &end, mode, items.data(), count);
  // The second call may give another number than the first. Cutting to it removes unfilled null
  // entries, and the clamp keeps a negative or larger answer from resizing the list wrongly.
  items.resize(size_t(std::clamp(got, 0, count)));
  SortAppointments(items, 0, true);
  return list;
}

// True when the planning object does not report itself restricted; false without a planning
// object.
bool COrganizerControl::IsRestrictedView() { return m_pPlanning && !m_pPlanning->IsRestricted(); }

// ---- selection -------------------------------------------------------------------------

void COrganizerControl::SelectAppointment(IPlanningAppointment* appointment, int32_t index, int32_t mode) {
  // A pending appointment survives only its own selection; selecting another one, or none, gives
  // it up.
  if (m_pPending && m_pPending != appointment) DropReference(m_pPending);
  // Both index and pointer must match. After a removal the same index can stand for another
  // appointment, and that is a real change.
  if (index == m_nSelected && appointment == m_pSelected) {
    if (mode == kSelectAndRedraw) Redraw();
    return;
  }
  const int32_t previous = m_nSelected;
  IPlanningAppointment* previousAppointment = m_pSelected;
  // Held for the length of the function, because Hold below drops the selection's reference and a
  // refusal must be able to bring the old appointment back.
  if (previousAppointment) previousAppointment->AddRef();
  Hold(m_pSelected, appointment);
  // Without an appointment the index is forced to -1, whatever the caller passed, so that the two
  // members do not contradict each other.
  m_nSelected = appointment ? index : -1;
  if (mode == kSelectByBrowser && appointment) {
    // The browser's choice: the code finds the source on the appointment's record, and
    // may refuse it, and the old selection comes back.
    if (m_pRowSource) m_pRowSource->PositionOn(*appointment);
    if (RunAppointmentEvent(kEventAppointmentSelected, true, index) == 0) {
      Hold(m_pSelected, previousAppointment);
      m_nSelected = previous;
    }
  }
  if (previousAppointment) previousAppointment->Release();
  // Both places are reported, the one that lost the selection and the one that has it now. After a
  // refusal they are the same index.
  ReportAppointmentChange(previous);
  ReportAppointmentChange(m_nSelected);
  if (mode == kSelectAndRedraw) {
    OnSelectedByProgram(m_pSelected);
    Redraw();
  }
}

void COrganizerControl::ClearSelection() {
  DropReference(m_pSelected);
  m_nSelected = -1;
}

void COrganizerControl::RemoveAppointment(int32_t index) {
  IPlanningAppointment* appointment = GetAt(index);
  if (!appointment) return;
  // The references and the bound row are let go before RemoveAt, while the pointer is still known
  // to be in the list.
  if (index == m_nSelected) ClearSelection();
  if (appointment == m_pPending) DropReference(m_pPending);
  ReleaseBoundRow(*appointment);
  m_pPlanning->RemoveAt(index);
  // The selection keeps its appointment (the planning object's report may have moved it
  // already).
  if (m_pSelected) m_nSelected = IndexOf(m_pSelected);
  ReportAllChanged();
}

void COrganizerControl::ClearAppointments() {
  // The control's references go first, so that RemoveAll finds neither a selected nor a pending
  // appointment held here.
  ClearAppointmentsKeepingPlanning();
  if (m_pPlanning) m_pPlanning->RemoveAll();
  ReportAllChanged();
}

bool COrganizerControl::CheckIndex(int32_t n, CXError* error) {
  const int32_t count = GetCount();
  // Numbers seen by program code start at 1, so 0 is out of range and the last valid number equals
  // the count. GetAppointmentByNumber turns them into indexes by taking 1 away.
  if (n >= 1 && n <= count) return true;
  if (error) error->SetError(errors::kErrIndexOutOfRange, n, GetName(), count);
  return false;
}

IPlanningValue* COrganizerControl::MakeValue(int32_t index, CXError* error) {
  IPlanningAppointment* appointment = GetAt(index);
  if (!appointment || !m_pFactory) return nullptr;
  IPlanningValue* value = m_pFactory->MakeAppointmentValue(appointment);
  // The error is filled only when the factory was asked and failed. A missing appointment or
  // factory gives null with the error untouched.
  if (!value && error) {
    const char16_t* text = m_pFactory->GetErrorText();
    error->SetError(errors::kWarnNoAppointmentAtIndex, text ? text : u"");
  }
  return value;
}

IPlanningValue* COrganizerControl::GetAppointmentByNumber(int32_t n, CXError* error) {
  if (!CheckIndex(n, error)) return nullptr;
  return MakeValue(n - 1, error);
}

int32_t COrganizerControl::IndexOfValue(IPlanningValue* value, CXError* error) {
  IPlanningAppointment* appointment = value ? value->GetAppointment() : nullptr;
  if (!appointment) return -1;
  // No walk through the list here, unlike IndexOf: below level 16 the appointment counts as
  // unidentified and the error is set.
  const int32_t index = m_pPlanning && m_pPlanning->GetLevel() > 15 ? m_pPlanning->IndexOf(appointment) : -1;
  if (index < 0 && error) error->SetError(errors::kErrAppointmentUnidentified, GetName());
  return index;
}

bool COrganizerControl::GetAppointmentItem(const CValue& key, CValue& out, CXError* error) {
  IPlanningValue* value = nullptr;
  CValue given = key;
  IValueObject* object = nullptr;
  // The key is either an appointment value handed out earlier or a number. An object of another
  // class gives a null from the cast, then index -1, and the call fails.
  if (given.GetElementRef(object) < kValueFirstError) {
    const auto* held = dynamic_cast<const COrgAppointmentArgument*>(object);
    const int32_t index = IndexOfValue(held ? held->GetValue() : nullptr, error);
    if (index < 0) return false;
    value = MakeValue(index, error);
  } else {
    int64_t n = 0;
    if (key.GetInt64Widened(n) >= kValueFirstError) n = 0;
    // The 64-bit number is clamped instead of cut to 32 bits. Cut, 4294967297 would become 1 and
    // find the first appointment; clamped, it becomes 2147483647 and goes through the normal range
    // check.
    const int32_t number = n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    value = GetAppointmentByNumber(number, error);
  }
  if (!value) return false;
  // The argument takes over the reference to the value, so value is not released here. The Release
  // further down gives up the maker's own count.
  auto* argument = new COrgAppointmentArgument(value);
  const int32_t set = out.SetElementRef(argument);
  argument->Release();
  return set < kValueFirstError;
}

// ---- events of program code ------------------------------------------------------------

int32_t COrganizerControl::RunAppointmentEvent(int32_t event, bool wantsResult, int32_t index) {
  IPageSite* page = GetPage();
  if (!page) return 1;
  const uint32_t flags = page->GetFlagsWord();
  // Bits 0 and 2 must be set and bit 3 clear: 0x5 lets the event run, while 0x1, 0x4 and 0xD do
  // not. An event that cannot run answers 1, which callers take as consent.
  if (!(flags & kOrgPageRunsEvents) || !(flags & kOrgPageAppointmentEvents) || (flags & kOrgPageClosing)) return 1;
  IHostExecution* host = GetHostObject();
  if (!host) return 1;
  // Event code can remove the control from its page, so the element is held until this function
  // has finished using it.
  const CElementHold hold(*this);
  CXError error;
  if (index >= 0) {
    IPlanningValue* value = MakeValue(index, &error);
    // The event is not run when its appointment value cannot be made. The problem is reported as a
    // warning and the change stands.
    if (!value) {
      ReportError(error);
      return 1;
    }
    auto* argument = new COrgAppointmentArgument(value);
    CValue pushed;
    const int32_t set = pushed.SetElementRef(argument);
    if (set < kValueFirstError) host->PushArgument(pushed);
    // Released before the result is checked, so that a failure raised by the check does not leave
    // this count behind.
    argument->Release();
    RequireRefOk(set);
  }
  host->CloseArguments();
  CValue result;
  RunElementEventCode(event, this, host, &error, wantsResult ? &result : nullptr);
  if (error.GetId() != 0) ReportError(error);
  // Code that returns nothing agrees to the change, and so does a result that is not a number.
  // Just a numeric 0 refuses.
  if (!wantsResult || result.IsEmpty()) return 1;
  int64_t answer = 1;
  if (result.GetInt64Widened(answer) >= kValueFirstError) return 1;
  return answer == 0 ? 0 : 1;
}

void COrganizerControl::ReportError(const CXError& error) {
  if (IHostExecution* host = GetHostObject()) host->ReportWarning(error);
}

void COrganizerControl::Redraw() {
  if (HasHostFlag4()) return;
  PainterNotify(1, 0);
}

// ---- changes ---------------------------------------------------------------------------

bool COrganizerControl::IsAppointmentEditable(IPlanningAppointment* appointment) {
  return appointment && appointment->GetWord(kPlanningReadOnly) == 0 && TestState0();
}

bool COrganizerControl::CanMoveAppointment(IPlanningAppointment* appointment) {
  return IsAppointmentEditable(appointment) && (m_nFlags & kOrganizerEditable);
}

bool COrganizerControl::CanResizeAppointment(IPlanningAppointment* appointment) {
  // Mode 2 of the planning object rules out resizing whatever the flags say.
  return IsAppointmentEditable(appointment) && GetPlanningMode() != 2 && (m_nFlags & kOrganizerResize);
}

bool COrganizerControl::MoveAppointment(IPlanningAppointment* appointment, const CDateTime& start) {
  if (!appointment) return false;
  CDateTime oldStart;
  CDateTime oldEnd;
  appointment->GetRange(&oldStart, &oldEnd);
  if (start == oldStart) return false;
  int64_t length = 0;
  // When the difference cannot be computed the appointment is moved with length 0. Normally the
  // length is kept: 09:00 to 10:30 moved to 14:00 ends at 15:30.
  if (CDateTime::DiffMilliseconds(oldEnd, oldStart, length) != 0) length = 0;
  CDateTime end = start;
  if (!end.AddMilliseconds(length)) return false;
  // GetMaster gives a reference, and only its presence matters here, so it is released at once. An
  // appointment with a master takes the path of ChangeAppointmentRange and so runs the range event
  // instead of the moved event.
  if (IPlanningAppointment* master = appointment->GetMaster()) {
    master->Release();
    return ChangeAppointmentRange(appointment, start, end);
  }
  const CElementHold hold(*this);
  // The code of the event may delete the appointment. This reference keeps the pointer usable for
  // writing back or restoring until the function ends.
  appointment->AddRef();
  // Taken before SetRange, since Restore can only bring back what the copy saw.
  CAppointmentCopy copy(*appointment);
  appointment->SetRange(&start, &end);
  Redraw();
  const int32_t index = IndexOf(appointment);
  ReportAppointmentChange(index);
  const bool accepted = RunAppointmentEvent(kEventAppointmentMoved, true, index) != 0;
  if (accepted) {
    (void)WriteBackBoundRow(*appointment);
  } else {
    copy.Restore();
    Redraw();
  }
  appointment->Release();
  return accepted;
}

bool COrganizerControl::SettleAppointmentChange(IPlanningAppointment& appointment, CAppointmentCopy& copy,
                                                int32_t index, bool accepted) {
  // The write to the bound record comes after the event, so a refused change never reaches the
  // source through this function. A failed write is reported but does not undo the change or alter
  // the answer.
  if (accepted) {
    (void)WriteBackBoundRow(appointment);
  } else {
    copy.Restore();
    ReportAppointmentChange(index);
  }
  return accepted;
}

bool COrganizerControl::ChangeAppointmentRange(IPlanningAppointment* appointment, const CDateTime& start,
                                               const CDateTime& end) {
  if (!appointment) return false;
  CDateTime oldStart;
  CDateTime oldEnd;
  appointment->GetRange(&oldStart, &oldEnd);
  if (start == oldStart && end == oldEnd) return false;
  // An end equal to the start is allowed; only an end before the start is refused.
  if (end.Compare(start) < 0) return false;
  const CElementHold hold(*this);
  appointment->AddRef();
  CAppointmentCopy copy(*appointment);
  const int32_t index = IndexOf(appointment);
  // Reported before and after SetRange, because the appointment can leave one place on the display
  // and appear in another.
  ReportAppointmentChange(index);
  appointment->SetRange(&start, &end);
  ReportAppointmentChange(index);
  const bool accepted =
      SettleAppointmentChange(*appointment, copy, index, RunAppointmentEvent(kEventAppointmentRange, true, index) != 0);
  Redraw();
  appointment->Release();
  return accepted;
}

IPlanningAppointment* COrganizerControl::CreateAppointment(bool allDay, const std::u16string& title,
                                                          const CDateTime& start, const CDateTime& end,
                                                          uint32_t colour, const std::u16string* resource) {
  // Refused before anything is added, so there is nothing to take back in this case.
  if (!m_pPlanning || end.Compare(start) < 0) return nullptr;
  const CElementHold hold(*this);
  IPlanningAppointment* made = m_pPlanning->Add(allDay ? 1 : 0, &start, &end, colour, 0, 0, 0, 0);
  if (!made) return nullptr;
  if (!title.empty()) made->SetText(kPlanningTitle, title.c_str());
  if (resource) {
    made->SetText(kPlanningResource, resource->c_str());
    OnAppointmentResource(*made);
  }
  int32_t index = IndexOf(made);
  // Selected before the event runs, so that the event's code finds the new appointment as the
  // current one. m_bCreating, which property 13 shows, is set just for the length of that event.
  SelectAppointment(made, index, kSelectCreated);
  m_bCreating = 1;
  const bool accepted = RunAppointmentEvent(kEventAppointmentCreated, true, index) != 0;
  m_bCreating = 0;
  index = IndexOf(made);  // the code may have changed the list
  if (index < 0) return nullptr;
  // Either the event refuses, or title editing is wanted and cannot be started. In both cases the
  // appointment is taken out again before the bound source hears of it.
  if (!accepted || (!(m_nFlags & kOrganizerNoTitleEdit) && !RequestTitleEdit(made))) {
    RemoveAppointment(index);
    return nullptr;
  }
  // The bound source takes the new appointment as a record of its own.
  (void)AddBoundRow(*made);
  ReportAllChanged();
  return made;
}

bool COrganizerControl::RenameAppointment(IPlanningAppointment* appointment, const std::u16string& title) {
  if (!appointment) return false;
  const CElementHold hold(*this);
  appointment->AddRef();
  // The old title is saved in the copy before SetText, and SettleAppointmentChange puts it back if
  // the event refuses the new one.
  CAppointmentCopy copy(*appointment);
  appointment->SetText(kPlanningTitle, title.c_str());
  const int32_t index = IndexOf(appointment);
  ReportAppointmentChange(index);
  const bool accepted =
      SettleAppointmentChange(*appointment, copy, index, RunAppointmentEvent(kEventAppointmentTitle, true, index) != 0);
  appointment->Release();
  return accepted;
}

bool COrganizerControl::DeleteSelectedAppointment() {
  if (!m_pSelected) return false;
  const CElementHold hold(*this);
  IPlanningAppointment* selected = m_pSelected;
  selected->AddRef();
  const bool accepted = RunAppointmentEvent(kEventAppointmentDelete, true, m_nSelected) != 0;
  // Removed only when the code allowed it and left the selection as it was.
  const bool removed = accepted && m_pSelected == selected;
  if (removed) {
    (void)DeleteBoundRow(*selected);
    RemoveAppointment(IndexOf(selected));
  }
  selected->Release();
  if (removed) Redraw();
  return removed;
}

void COrganizerControl::SetFirstDate(const CDateTime& date, int32_t mode) {
  if (!m_pPlanning) return;
  m_pPlanning->ShowPeriod(&date, mode);
  ReportPeriodChange();
}

// ---- navigation and texts --------------------------------------------------------------

void COrganizerControl::ShowPreviousPeriod() {
  if (!m_pPlanning) return;
  CDateTime start;
  m_pPlanning->PreviousPeriod(&start);
  ReportPeriodChange();
  Redraw();
}

void COrganizerControl::ShowNextPeriod() {
  if (!m_pPlanning) return;
  CDateTime start;
  m_pPlanning->NextPeriod(&start);
  ReportPeriodChange();
  Redraw();
}

void COrganizerControl::ShowNow() {
  CSystemTime now{};
  GetClock().GetLocalTime(now);
  CDateTime date;
  // Only the date is set and the milliseconds keep their initial value, so the period is chosen by
  // day and not by the time of the call.
  date.m_date = CDate(now.wYear, now.wMonth, now.wDay);
  SetFirstDate(date, 1);
}

std::u16string COrganizerControl::GetWeekdayNameFormat() {
  // A day header format with "JJj" selects the mixed spelling here and in
  // GetShortWeekdayNameFormat, so both names follow the same style. Without it both use capitals.
  return m_sDayHeaderFormat.find(u"JJj") != std::u16string::npos ? u"JJJj" : u"JJJJ";
}

std::u16string COrganizerControl::GetShortWeekdayNameFormat() {
  return m_sDayHeaderFormat.find(u"JJj") != std::u16string::npos ? u"JJj" : u"JJJ";
}

int32_t COrganizerControl::GetWeekNumber(const CDateTime& date) {
  // The host's code context counts the week by the ISO rule when it offers that;
  // otherwise the week is counted from 1 January while the page asks for it.
  if (IHostExecution* host = GetHostContext()) {
    // Three answers are told apart: 1 gives the number, 0 means there is none and ends with -1,
    // and anything else leads on to the count below.
    int32_t number = -1;
    const int32_t answer = host->ComputeWeekNumber(date, u"<ISO8601>", &number);
    if (answer == 1) return number;
    if (answer == 0) return -1;
  }
  IPageSite* page = GetPage();
  if (!page || !(page->GetFlagsWord() & kOrgPageClosing)) return -1;
  const int32_t day = date.GetDayNumber();
  CDateTime january = date;
  january.m_date = CDate(date.m_date.m_nYear, 1, 1);
  const int32_t first = january.GetDayNumber();
  // A day number of 0 marks a date that cannot be counted, and -1 is returned instead of a false
  // week.
  if (day == 0 || first == 0) return -1;
  // Weeks of seven days from 1 January, whatever weekday that is: 1 to 7 January give week 1, 8
  // January gives 7 / 7 + 1 = 2.
  return (day - first) / 7 + 1;
}

std::u16string COrganizerControl::FormatWeekLabel(const CDateTime& date) {
  const std::u16string number = std::u16string(u"") + [](int32_t n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }(GetWeekNumber(date));
  const char16_t* format = m_pPlanning ? m_pPlanning->GetWeekFormat() : nullptr;
  std::u16string text;
  // The planning object's format comes first, then its wish for the plain number, then the host's
  // message text. If that text is missing too, the number stands alone.
  if (format) {
    text = format;
  } else if (m_pPlanning && m_pPlanning->IsPlainWeekNumber()) {
    return number;
  } else if (!GetHostMessageText(kOrgMsgWeekLabel, text)) {
    return number;
  }
  // The label is the designer's text with the number put in place of "%1": the text
  // is never handed to a formatter, so whatever else it holds stays as written.
  std::u16string label;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the two characters "%1" are replaced, at each place they occur. With week 7, "Week %1"
    // becomes "Week 7" and "%10" becomes "70"; a "%" at the very end is copied.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'1') {
      label += number;
      ++i;
    } else {
      label += text[i];
    }
  }
  return label;
}

int32_t COrganizerControl::GetTimeScaleSize() {
  // A size set explicitly wins; 0 or less means that it is derived from the time mask.
  if (m_nTimeScaleSize > 0) return m_nTimeScaleSize;
  const std::u16string& mask = GetTimeMask();
  for (size_t i = 0; i + 1 < mask.size(); ++i) {
    const char16_t a = mask[i];
    const char16_t b = mask[i + 1];
    // Looks for a 12-hour marker: "AM" not followed by another "M", "AP" or "PM". A mask such as
    // "HH:MM AM" gives 60, plain "HH:MM" gives 48.
    if ((a == u'A' && b == u'M' && (i + 2 >= mask.size() || mask[i + 2] != u'M')) || (a == u'A' && b == u'P') ||
        (a == u'P' && b == u'M')) {
      return 60;
    }
  }
  return 48;
}

void COrganizerControl::RefreshTimeMask() {
  // The locale's time format, when the host gives one, takes precedence over the
  // control's own mask: hours without a leading zero, no seconds.
  const CIfacePtr<IHostLocale> locale(GetLocale());
  CLocaleTimeSettings settings{};
  // On any of these the locale mask from an earlier call is kept, not cleared.
  if (!locale || !locale->GetTimeSettings(settings) || !settings.pszTimeMask || !*settings.pszTimeMask) return;
  std::u16string mask = settings.pszTimeMask;
  // One H of each pair is removed and the seconds are cut out, so "HH:MM:SS" becomes "H:MM". The
  // work is done on a copy and stored when it is complete.
  for (size_t at = mask.find(u"HH"); at != std::u16string::npos; at = mask.find(u"HH", at + 1)) mask.erase(at, 1);
  for (size_t at = mask.find(u":SS"); at != std::u16string::npos; at = mask.find(u":SS", at)) mask.erase(at, 3);
  m_sLocaleTimeMask = std::move(mask);
}

int32_t COrganizerControl::GetDayRowHeight() {
  COrganizerStyleSet* styles = GetOrganizerStyles();
  const int32_t height = styles ? styles->GetW(4) : 0;
  // A missing style set and a height of 0 or less both lead to 20, so callers get a positive
  // height.
  return height > 0 ? height : 20;
}

int32_t COrganizerControl::GetHeaderRowHeight() {
  COrganizerStyleSet* styles = GetOrganizerStyles();
  const int32_t height = styles ? styles->GetW(3) : 0;
  return height > 0 ? height : 20;
}

bool COrganizerControl::HasAllDayZone() {
  // The level is tested before the planning object is asked for the zone: up to level 7 the answer
  // is false without that call.
  if (!m_pPlanning || m_pPlanning->GetMode() == 2 || !m_pPlanning->GetOption() || m_pPlanning->GetLevel() <= 7) {
    return false;
  }
  return m_pPlanning->HasAllDayZone() != 0;
}

bool COrganizerControl::IsInMarkedRange(const CDateTime& dateTime, int32_t mode) const {
  // A range marked in one mode does not show in another, and an unset start means that nothing is
  // marked.
  if (!m_oMarkedStart.IsSet() || mode != m_nMarkedMode) return false;
  if (mode == 2) {
    const uint32_t d = dateTime.m_date.Word();
    // In mode 2 whole days are compared and the last day belongs to the range. In the other modes
    // the end is exclusive: with 09:00 to 10:00 marked, 09:30 is inside and 10:00 is not.
    return m_oMarkedStart.m_date.Word() <= d && d <= m_oMarkedEnd.m_date.Word();
  }
  return m_oMarkedStart.Compare(dateTime) <= 0 && dateTime.Compare(m_oMarkedEnd) < 0;
}

void COrganizerControl::SetMarkedRange(const CDateTime& start, const CDateTime& end, int32_t mode) {
  m_oMarkedStart = start;
  m_oMarkedEnd = end;
  m_nMarkedMode = mode;
}

// ---- the bound source ------------------------------------------------------------------

bool COrganizerControl::FillFromBoundData(CXError* error, int32_t readMode) {
  const char16_t* start = m_pAttributes->GetItemName(kAttributeStart);
  const char16_t* end = m_pAttributes->GetItemName(kAttributeEnd);
  // Checked before anything is cleared, so a control without bound start or end items keeps its
  // present appointments.
  if (!start || !*start || !end || !*end) {
    const char16_t* source = m_pAttributes->m_sSource.GetText();
    if (error) error->SetError(errors::kErrAppointmentTimesUnbound, GetName(), source ? source : u"");
    return false;
  }
  ClearSelection();
  DropReference(m_pPending);
  const CElementHold hold(*this);
  if (!m_pRowSource) m_pRowSource = std::make_unique<COrganizerRowSource>(*this);
  // The rows of the previous fill give way to the source's.
  ClearAppointments();
  m_pAttributes->SetOwner(this);
  CXError failure;
  // The failure is collected in a local error, because where it goes is decided below: with a page
  // that runs events it goes through ReportWrappedError, otherwise it is copied to the caller if
  // one wants it.
  const bool filled = m_pRowSource->Fill(GetDataContext(), readMode, &failure);
  ReportAllChanged();
  Redraw();
  if (filled) return true;
  IPageSite* page = GetPage();
  if (page && (page->GetFlagsWord() & kOrgPageRunsEvents)) {
    ReportWrappedError(this, true, GetName(), error, failure);
  } else if (error) {
    error->CopyFrom(failure);
  }
  return false;
}

bool COrganizerControl::RefillAppointments(int32_t readMode, CXError* error) {
  // Without a fill mode there is nothing to read, and this counts as success. The same holds for a
  // design host when the control has neither page nor owner.
  if (GetFillMode() == kFillNone) return true;
  if (DefaultHostObjectHolder().GetMode() == kOrgDesignHostMode && !GetPage() && !GetOwner()) return true;
  const CElementHold hold(*this);
  IHostDataContext* data = GetDataContext();
  // The data context hears that a read of the source starts, for the language context
  // of the control's code and in the read mode, and that it ends.
  struct CReadNotice {
    IHostDataContext* data;
    ~CReadNotice() {
      if (data) data->Leave();
    }
  } notice{data};
  if (data) data->Enter(GetContextHolder()->GetObject(), readMode);
  return FillFromBoundData(error, readMode);
}

void COrganizerControl::FillFromBinding() {
  CCalendarControl::FillFromBinding();
  // A row source that is already open has been filled, and reading again would replace its
  // appointments.
  if (GetFillMode() == kFillNone || (m_pRowSource && m_pRowSource->IsOpen())) return;
  (void)RefillAppointments(kOrganizerPageReadMode, nullptr);
}

void COrganizerControl::ResetBoundSource(int32_t readAhead) {
  if (!m_pRowSource) m_pRowSource = std::make_unique<COrganizerRowSource>(*this);
  m_pRowSource->Reset(readAhead);
}

bool COrganizerControl::WriteBackBoundRow(IPlanningAppointment& appointment) {
  // Without a row source the control is not bound, and the write counts as done. AddBoundRow and
  // DeleteBoundRow follow the same rule.
  if (!m_pRowSource) return true;
  CXError failure;
  if (m_pRowSource->WriteBack(appointment, &failure)) return true;
  // Failures go to the host as warnings, which lets callers ignore the result. An error object
  // that is still cleared means a refusal with nothing to report.
  if (!failure.IsCleared()) ReportError(failure);
  return false;
}

bool COrganizerControl::AddBoundRow(IPlanningAppointment& appointment) {
  if (!m_pRowSource) return true;
  CXError failure;
  if (m_pRowSource->AddRowOf(appointment, &failure)) return true;
  if (!failure.IsCleared()) ReportError(failure);
  return false;
}

bool COrganizerControl::DeleteBoundRow(IPlanningAppointment& appointment) {
  if (!m_pRowSource) return true;
  CXError failure;
  if (m_pRowSource->DeleteRowOf(appointment, &failure)) return true;
  if (!failure.IsCleared()) ReportError(failure);
  return false;
}

void COrganizerControl::ReleaseBoundRow(IPlanningAppointment& appointment) {
  // The setters are called only when there is something to clear, so an appointment without a
  // record is not touched.
  if (appointment.GetWord(kPlanningSourceRow) != -1) appointment.SetWord(kPlanningSourceRow, -1);
  if (appointment.GetRowObject()) appointment.SetRowObject(nullptr);
}

// ---- properties ------------------------------------------------------------------------

void COrganizerControl::SetProperty1(const CValue& value) {
  const int32_t n = ValueToInteger(this, true, value);
  // Out of range is ignored without an error, so 0 does not clear the selection. Reading gives the
  // index plus 1, hence 0 when nothing is selected.
  if (n < 1 || n > GetCount()) return;
  SelectAppointment(GetAt(n - 1), n - 1, kSelectAndRedraw);
}
void COrganizerControl::GetProperty1(CValue& result) { result.SetInt(m_nSelected + 1); }

void COrganizerControl::GetProperty13(CValue& result) { result.SetBoolean(m_bCreating != 0); }

void COrganizerControl::SetProperty22(const CValue& value) {
  const std::u16string text = OrgTextOf(*this, value);
  // RenameSource is called before m_sSource is overwritten, while the list still has the former
  // source text.
  m_pAttributes->RenameSource(text.c_str());
  m_pAttributes->m_sSource.Set(text.c_str());
  PainterNotifyState(22, 0);
}
void COrganizerControl::GetProperty22(CValue& result) {
  const char16_t* text = m_pAttributes->m_sSource.GetText();
  RequireRefOk(result.SetText(text ? text : u""));
}

void COrganizerControl::SetProperty23(const CValue& value) {
  m_pAttributes->m_sSecondText.Set(OrgTextOf(*this, value).c_str());
  PainterNotifyState(23, 0);
}
void COrganizerControl::GetProperty23(CValue& result) {
  const char16_t* text = m_pAttributes->m_sSecondText.GetText();
  RequireRefOk(result.SetText(text ? text : u""));
}

void COrganizerControl::SetProperty24(const CValue& value) {
  const std::u16string text = OrgTextOf(*this, value);
  size_t at = 0;
  for (int32_t line = 0; line < kOrgAttributeLines; ++line) {
    const size_t next = text.find(u"\r\n", at);
    const std::u16string field = at <= text.size() ? text.substr(at, next == std::u16string::npos ? next : next - at)
                                                   : std::u16string();
    m_pAttributes->SetItem(OrgAttributeOfLine(line), field.c_str(), 0);
    if (next == std::u16string::npos) {
      at = text.size() + 1;
    } else {
      at = next + 2;
    }
  }
}
void COrganizerControl::GetProperty24(CValue& result) {
  std::u16string text;
  for (int32_t line = 0; line < kOrgAttributeLines; ++line) {
    const char16_t* name = m_pAttributes->GetItemName(OrgAttributeOfLine(line));
    if (name) text += name;
    // Fourteen separators are written even for unset names, so that each name keeps its line when
    // the text is given back to SetProperty24.
    if (line < 14) text += u"\r\n";
  }
  RequireRefOk(result.SetText(text.c_str()));
}

void COrganizerControl::SetProperty67(const CValue& value) {
  const int32_t mode = ValueToInteger(this, true, value);
  if (mode == kFillRefused) ThrowModuleError(errors::kErrBadParameterValue);
  // Other values out of range are ignored without an error, unlike kFillRefused above.
  if (mode > 3 || mode < 0) return;
  const int32_t previous = m_pAttributes->m_nFillMode;
  m_pAttributes->m_nFillMode = mode;
  if (mode == kFillNone) {
    // Turning the fill off empties the list. Setting the mode it already has does not read the
    // source again.
    ClearAppointments();
  } else if (mode != previous) {
    CXError error;
    // Thrown only when the error was really filled. The new mode is already stored at this point
    // and stays so.
    if (!FillFromBoundData(&error) && !error.IsCleared()) throw _CXErrorModule31(error);
  }
}
void COrganizerControl::GetProperty67(CValue& result) { result.SetInt(m_pAttributes->m_nFillMode); }

void COrganizerControl::SetProperty76(const CValue& value) {
  if (m_pPlanning) m_pPlanning->SetParameter(3, ValueToInteger(this, true, value));
}
void COrganizerControl::GetProperty76(CValue& result) { result.SetInt(m_pPlanning ? m_pPlanning->GetParameter(3) : 0); }
void COrganizerControl::SetProperty80(const CValue& value) {
  if (m_pPlanning) m_pPlanning->SetParameter(2, ValueToInteger(this, true, value));
}
void COrganizerControl::GetProperty80(CValue& result) { result.SetInt(m_pPlanning ? m_pPlanning->GetParameter(2) : 0); }
void COrganizerControl::SetProperty81(const CValue& value) {
  if (m_pPlanning) m_pPlanning->SetParameter(1, ValueToInteger(this, true, value));
}
void COrganizerControl::GetProperty81(CValue& result) {
  int32_t n = m_pPlanning ? m_pPlanning->GetParameter(1) : 0;
  const int32_t mode = GetPlanningObjectMode();
  // The stored parameter is left alone and only the answer is raised: with a stored 60, mode 2
  // answers 1440, mode 3 answers 720 and other modes answer 60.
  if (mode == 2) n = std::max(n, 1440);
  if (mode == 3) n = std::max(n, 720);
  result.SetInt(n);
}

void COrganizerControl::SetProperty77(const CValue& value) {
  // The null stands for the time that this property does not concern; SetProperty78 passes its
  // text in the other place.
  if (m_pPlanning) m_pPlanning->SetSecondTimes(OrgTextOf(*this, value).c_str(), nullptr);
}
void COrganizerControl::GetProperty77(CValue& result) {
  CDateTime first;
  CDateTime second;
  if (m_pPlanning) m_pPlanning->GetSecondTimes(&first, &second);
  RequireRefOk(result.SetText(OrgHhmmOf(first).c_str()));
}
void COrganizerControl::SetProperty78(const CValue& value) {
  if (m_pPlanning) m_pPlanning->SetSecondTimes(nullptr, OrgTextOf(*this, value).c_str());
}
void COrganizerControl::GetProperty78(CValue& result) {
  CDateTime first;
  CDateTime second;
  if (m_pPlanning) m_pPlanning->GetSecondTimes(&first, &second);
  RequireRefOk(result.SetText(OrgHhmmOf(second).c_str()));
}

void COrganizerControl::SetProperty79(const CValue& value) {
  m_sDayHeaderFormat = OrgTextOf(*this, value);
  PainterNotifyState(79, 0);
}
void COrganizerControl::GetProperty79(CValue& result) { RequireRefOk(result.SetText(m_sDayHeaderFormat.c_str())); }

void COrganizerControl::SetProperty92(const CValue& value) { SetFlag(kOrganizerEditable, OrgBooleanOf(this, value)); }
void COrganizerControl::GetProperty92(CValue& result) { result.SetBoolean((m_nFlags & kOrganizerEditable) != 0); }
void COrganizerControl::SetProperty93(const CValue& value) { SetFlag(kOrganizerResize, OrgBooleanOf(this, value)); }
void COrganizerControl::GetProperty93(CValue& result) { result.SetBoolean((m_nFlags & kOrganizerResize) != 0); }
void COrganizerControl::SetProperty94(const CValue& value) { SetFlag(kOrganizerCreate, OrgBooleanOf(this, value)); }
void COrganizerControl::GetProperty94(CValue& result) { result.SetBoolean((m_nFlags & kOrganizerCreate) != 0); }
// The flag has the opposite sense of the property: true clears it, and reading turns it round
// again.
void COrganizerControl::SetProperty95(const CValue& value) { SetFlag(kOrganizerNoTitleEdit, !OrgBooleanOf(this, value)); }
void COrganizerControl::GetProperty95(CValue& result) { result.SetBoolean((m_nFlags & kOrganizerNoTitleEdit) == 0); }

void COrganizerControl::SetBackColour(uint32_t colour) {
  CCalendarControl::SetBackColour(colour);
  if (HasHostFlag4()) return;
  // The colours the style set derives from the back colour are made again.
  if (COrganizerStyleSet* styles = GetOrganizerStyles()) {
    // The marker replaces the back colours of these four styles, so that values derived from the
    // former back colour do not remain.
    for (int32_t n : {7, 8, 9, 12}) styles->O(n).SetBackColour(kOrgUnsetDerivedColour);
  }
}

// ---- saved state -----------------------------------------------------------------------

void COrganizerControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeOrganizer)) return;
  CPlanningBytes bytes;
  CXError error;
  // Saved before the block is opened, so a planning object that cannot save leaves no half-written
  // block in the stream.
  if (m_pPlanning && !m_pPlanning->Save(&bytes, &error)) throw _CXErrorModule31(error);
  struct CFree {
    IPlanning* planning;
    CPlanningBytes& bytes;
    // The bytes belong to the planning object and must be freed by it. Doing so in a destructor
    // covers a write that throws as well as the normal end.
    ~CFree() {
      if (planning && bytes.pData) planning->FreeData(bytes.pData);
    }
  } freeBytes{m_pPlanning, bytes};
  const auto bit = [&](int32_t n) { stream.WriteDword(int32_t((m_nFlags >> n) & 1u)); };
  // The order and number of the writes from here to End form the format. LoadState reads the same
  // sequence, so a new field belongs at the end, with a new version number.
  CRichBlockWriter block(stream, kOrganizerVersion);
  stream.WriteDword(GetFirstDayOfWeek());
  stream.WriteDword(m_nOptionA);
  bit(0);
  bit(1);
  stream.WriteTaggedUtf8(kOrganizerViewText, true);
  bit(2);
  bit(3);
  // Written to keep the place of a word that LoadState reads and throws away; the three zeros and
  // the single zero further down do the same.
  stream.WriteDword(48);
  bit(4);
  bit(5);
  m_pAttributes->Save(stream);
  stream.WriteTaggedUtf8(m_sDayHeaderFormat.c_str(), true);
  stream.WriteDword(m_nViewKind);
  bit(6);
  stream.WriteDword(int32_t(bytes.nSize));
  if (bytes.nSize) stream.Write(bytes.pData, bytes.nSize);
  for (int i = 0; i < 3; ++i) stream.WriteDword(0);
  stream.WriteDword(m_periodWords[2]);
  COrganizerStyleSet* styles = GetOrganizerStyles();
  // The row height is still written, but LoadState applies it only from blocks older than version
  // 1522.
  stream.WriteDword(styles ? styles->GetW(4) : 0);
  stream.WriteDword(m_nTimeScaleSize);
  bit(7);
  bit(8);
  bit(9);
  stream.WriteDword(0);
  bit(10);
  bit(11);
  bit(12);
  bit(13);
  stream.WriteDword(int32_t(m_views.size()));
  for (const ViewRecord& view : m_views) {
    for (int32_t word : view) stream.WriteDword(word);
  }
  block.End();
}

void COrganizerControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeOrganizer)) return;
  CRichBlockReader block(stream, kOrganizerOldestVersion, kOrganizerNewestVersion);
  const int32_t v = block.Version();
  // Starts from the present flags, so a bit that an old block does not hold keeps its value unless
  // it is given a default below.
  uint32_t flags = m_nFlags;
  const auto readBit = [&](int32_t n) {
    const int32_t word = stream.ReadDwordValue();
    flags = word ? (flags | (1u << n)) : (flags & ~(1u << n));
  };
  const auto setBit = [&](int32_t n, bool on) { flags = on ? (flags | (1u << n)) : (flags & ~(1u << n)); };
  // Everything is read first; the control and its planning object take it at the end.
  const int32_t firstDay = stream.ReadDwordValue();
  const int32_t optionA = stream.ReadDwordValue();
  readBit(0);
  readBit(1);
  (void)ReadOrganizerText(stream);
  bool hasSecondTimes = false;
  CDateTime second[2];
  // Before version 1513 the planning object's settings were separate fields, read here and in the
  // similar version tests below. From 1513 on they come within its own bytes.
  if (v >= 1502 && v < 1513) {
    second[0] = OrgReadOldDateTime(stream);
    second[1] = OrgReadOldDateTime(stream);
    hasSecondTimes = true;
  }
  if (v >= 1502) readBit(2);
  bool hasOldRange = false;
  int32_t oldA = 0;
  int32_t oldB = 0;
  CDateTime dayRange[2];
  if (v >= 1503 && v <= 1512) {
    oldA = stream.ReadDwordValue();
    oldB = stream.ReadDwordValue();
    dayRange[0] = OrgReadOldDateTime(stream);
    dayRange[1] = OrgReadOldDateTime(stream);
    hasOldRange = true;
  }
  if (v >= 1504) {
    readBit(3);
    (void)stream.ReadDwordValue();
  }
  if (v >= 1505) readBit(4);
  bool hasThird = false;
  int32_t third = 0;
  if (v >= 1506 && v <= 1512) {
    third = stream.ReadDwordValue();
    hasThird = true;
  }
  if (v >= 1507) readBit(5);
  std::unique_ptr<CAttributeItemList> attributes;
  if (v >= 1508) {
    attributes = std::make_unique<CAttributeItemList>();
    attributes->SetOwner(this);
    attributes->Load(stream);
  }
  std::u16string dayHeader = m_sDayHeaderFormat;
  if (v >= 1509) dayHeader = ReadOrganizerText(stream);
  int32_t viewKind = m_nViewKind;
  if (v >= 1510) viewKind = stream.ReadDwordValue();
  if (v >= 1511) readBit(6);
  bool hasFirst = false;
  int32_t first = 0;
  // This word exists in version 1512 alone, hence the test for equality.
  if (v == 1512) {
    first = stream.ReadDwordValue();
    hasFirst = true;
  }
  std::vector<uint8_t> planningBytes;
  const bool hasBuffer = v >= 1513;
  if (hasBuffer) {
    const uint32_t size = uint32_t(stream.ReadDwordValue());
    // The size is read as unsigned and compared with what is left in the stream before memory is
    // taken. A negative or oversized number ends here instead of in a huge allocation.
    if (size > stream.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
    planningBytes.resize(size);
    if (size) stream.Read(planningBytes.data(), size);
  }
  if (v >= 1516) {
    uint8_t skipped[12];
    stream.Read(skipped, sizeof(skipped));
  }
  std::array<int32_t, 4> periodWords = m_periodWords;
  if (v >= 1519) {
    periodWords[2] = stream.ReadDwordValue();
    // For a version 1519 block the word is read to keep the position, then replaced by -1 when the
    // compatibility word is 0.
    if (v < 1520 && GetCompatibilityWord() == 0) periodWords[2] = -1;
  }
  bool hasDayRowHeight = false;
  int32_t dayRowHeight = 0;
  int32_t timeScale = m_nTimeScaleSize;
  if (v >= 1521) {
    const int32_t height = stream.ReadDwordValue();
    // The word has to be read in every version from 1521, but its value is used for 1521 only.
    if (v < 1522) {
      hasDayRowHeight = true;
      dayRowHeight = height;
    }
    timeScale = stream.ReadDwordValue();
    readBit(7);
    readBit(8);
    readBit(9);
  }
  if (v >= 1523) (void)stream.ReadDwordValue();
  if (v >= 1524) {
    readBit(10);
  } else if (GetCompatibilityWord() == 0) {
    setBit(10, false);
  }
  if (v >= 1525) {
    readBit(11);
    readBit(12);
  } else {
    setBit(11, true);
    setBit(12, true);
  }
  std::vector<ViewRecord> views;
  if (v >= 1526) {
    readBit(13);
    // The reader is given the size of one record along with the request for the count, and the
    // result sizes the vector.
    const int32_t count = block.ReadCount(sizeof(ViewRecord));
    views.resize(size_t(count));
    for (ViewRecord& view : views) {
      for (int32_t& word : view) word = stream.ReadDwordValue();
    }
  } else {
    // Blocks older than 1526 have no such bit and load as if it were set, with an empty list of
    // views.
    setBit(13, true);
  }
  block.End();

  // The planning object takes its part first: it may refuse its bytes.
  if (m_pPlanning) {
    if (hasBuffer) {
      CXError error;
      // If this throws, the control's own members are still as they were, since they are assigned
      // only after the planning object is done.
      if (!m_pPlanning->Load(planningBytes.data(), uint32_t(planningBytes.size()), &error)) {
        if (error.GetId() == 0) ThrowModuleError(errors::kErrStreamOverrun);
        throw _CXErrorModule31(error);
      }
      if (v < 1515) {
        CDateTime start;
        CDateTime end;
        m_pPlanning->GetDayRange(&start, &end);
        // An empty or reversed day range in these older blocks is replaced by 07:00 to 20:00.
        if (start.m_nMilliseconds >= end.m_nMilliseconds) {
          CDateTime from;
          CDateTime to;
          from.m_nMilliseconds = 7u * 3600000u;
          to.m_nMilliseconds = 20u * 3600000u;
          m_pPlanning->SetDayRange(&from, &to);
        }
      }
    } else {
      // Blocks without planning bytes start from a reset object, so that nothing of its former
      // state mixes with the separate fields applied below.
      m_pPlanning->Reset();
    }
    if (hasSecondTimes) m_pPlanning->SetSecondTimes(OrgHhmmOf(second[0]).c_str(), OrgHhmmOf(second[1]).c_str());
    if (hasOldRange) {
      m_pPlanning->SetParameter(2, oldA);
      (void)oldB;
      m_pPlanning->SetDayRange(&dayRange[0], &dayRange[1]);
    }
    if (hasThird) m_pPlanning->SetParameter(3, third);
    if (hasFirst) m_pPlanning->SetParameter(1, first);
  }
  // References to appointments from before the load are dropped, because the planning object may
  // now hold a different list.
  ClearAppointmentsKeepingPlanning();
  // The base class setter is called, as the planning object gets the day in its own count on the
  // next line. The clamp keeps a damaged word within 0 to 6.
  CCalendarControl::SetFirstDayOfWeek(std::clamp(firstDay, 0, 6));
  if (m_pPlanning) m_pPlanning->SetFirstDayOfWeek(GetFirstDayOfWeek() == 0 ? 7 : GetFirstDayOfWeek());
  m_nOptionA = optionA;
  // The mask keeps bits 0 to 13, the fourteen that are saved.
  m_nFlags = flags & 0x3FFFu;
  // Before version 1508 no list was read, and the present one stays.
  if (attributes) m_pAttributes = std::move(attributes);
  m_sDayHeaderFormat = std::move(dayHeader);
  m_nViewKind = viewKind;
  m_periodWords = periodWords;
  m_nTimeScaleSize = timeScale;
  m_views = std::move(views);
  if (hasDayRowHeight) {
    // Within the bounds the style set keeps when it loads its own word, so that the
    // control saved now loads back the same.
    const bool valid = dayRowHeight >= 0 && dayRowHeight <= COrganizerStyleSet::kMaxW4;
    // A height out of bounds becomes 0, for which GetDayRowHeight answers 20.
    if (COrganizerStyleSet* styles = GetOrganizerStyles()) styles->SetW(4, valid ? dayRowHeight : 0);
  }
  if (HasHostFlag4()) RefreshTimeMask();
  ReportAllChanged();
}

QZ_KIND_PROPERTY_TABLE(Organizer, QZ_ORGANIZER_PROPERTIES)

}  // namespace qz
