#pragma once
// The host's model service "MainModel" and the planning objects it makes, as the
// organizer and the scheduler call them. MainModel's object (its position 15) gives the
// model factories; a factory makes planning objects and turns their appointments into
// language values; a planning object holds the appointments of one control and its
// displayed period; a scheduler's planning object also has a resource list. All of them
// are host objects with named operations in slot order; nothing relies on vtable
// positions. Dates cross as CDateTime, of which the host reads and writes the date word
// and the milliseconds only.
#include <cstdint>

namespace qz {

class CDateTime;
class CXError;

// MainModel itself (kind 11, id 70), released after each use.
class IHostModelService {
 public:
  virtual void Reserved0() {}
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Release() = 0;  // 6
  virtual void Reserved7() {}
  virtual void* GetItem() = 0;  // 8
  virtual void Reserved9() {}
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  virtual void Reserved12() {}
  virtual void Reserved13() {}
  virtual void Reserved14() {}
  // 15: the model object (an IModelObject), owned by the caller.
  virtual void* GetObject() = 0;

 protected:
  ~IHostModelService() = default;
};

inline constexpr const char16_t* kModelServiceName = u"MainModel";
inline constexpr int32_t kModelServiceKind = 11;
inline constexpr int32_t kModelServiceNumber = 70;

// MainModel: the service itself, its object (position 15, owned by the caller) and
// its item (position 8); null when MainModel cannot be had.
IHostModelService* GetMainModel(CXError* error);
void* GetMainModelObject(CXError* error);
void* GetMainModelItem(CXError* error);

// The texts and the words of an appointment.
enum EPlanningText : int32_t {
  kPlanningTitle = 0,
  kPlanningCategory,
  kPlanningContent,
  kPlanningUser,
  kPlanningImage,
  kPlanningTooltip,
  kPlanningResource,
  kPlanningTextCount
};
enum EPlanningWord : int32_t {
  kPlanningColour = 0,  // 0xFF000001 and -3: from the category
  kPlanningImportance,
  kPlanningAllDay,
  kPlanningSortKey,
  kPlanningLane,      // written by the organizer's painter
  kPlanningDeferred,  // the painter's deferred mark
  kPlanningSourceRow,  // -1 when none
  kPlanningReadOnly,
  kPlanningWordCount
};

// What a planning object's colour provider answers for a date that has no colour.
inline constexpr uint32_t kPlanningNoColour = 0xFF000000u;

// An appointment of a planning object (reference counted).
class IPlanningAppointment {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: false once its planning object no longer holds it.
  virtual int32_t IsValid() = 0;
  // Slots 3 and 4: a text (EPlanningText), valid until the next call on the appointment.
  virtual const char16_t* GetText(int32_t which) = 0;
  virtual void SetText(int32_t which, const char16_t* text) = 0;
  // Slots 5 and 6: a word (EPlanningWord).
  virtual int32_t GetWord(int32_t which) = 0;
  virtual void SetWord(int32_t which, int32_t value) = 0;
  // Slots 7 and 8: the record object of its source row (null when none).
  virtual void* GetRowObject() = 0;
  virtual void SetRowObject(void* object) = 0;
  // Slots 9 and 10: its start and end.
  virtual void GetRange(CDateTime* start, CDateTime* end) = 0;
  virtual void SetRange(const CDateTime* start, const CDateTime* end) = 0;
  // Slot 11: whether it repeats; slot 12: the series it is an occurrence of (a
  // reference for the caller), null when none.
  virtual int32_t IsRepeated() = 0;
  virtual IPlanningAppointment* GetMaster() = 0;
  // Slot 13: a copy held by nobody (a reference for the caller); slot 14: everything
  // but its place taken back from a copy.
  virtual IPlanningAppointment* Clone() = 0;
  virtual void RestoreFrom(IPlanningAppointment* copy) = 0;

 protected:
  ~IPlanningAppointment() = default;
};

// The organizer's interface handed to its planning object: what the planning object
// tells the control. Operations in their order.
class IPlanningCallback {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  virtual int32_t GetConstant() = 0;  // slot 2
  // Slots 3 to 26: change n (0 to 23) of an item.
  virtual void OnItemChanged(int32_t change, void* item) = 0;
  virtual uint32_t GetAppointmentColour(IPlanningAppointment* appointment) = 0;  // 27
  // 28: an appointment was removed (flag bit 0: remove its row from the bound source).
  virtual void OnAppointmentRemoved(IPlanningAppointment* appointment, int32_t index, int32_t flags) = 0;
  virtual void OnRedraw() = 0;  // 29
  virtual void OnPeriodChanged(int32_t a, int32_t b, int32_t c, int32_t d) = 0;  // 30
  virtual void OnRefreshRequest() = 0;              // 31
  virtual void OnStateChange(int32_t flags) = 0;    // 32
  virtual void OnPainterNotification() = 0;         // 33
  virtual void OnFirstDayOfWeek(int32_t day) = 0;   // 34
  virtual void OnPainterState76() = 0;              // 35
  virtual void OnDisplayedMonth(const CDateTime* date) = 0;  // 36
  virtual void OnPainterNotification2() = 0;        // 37
  virtual void OnReset() = 0;                       // 38: the planning object was reset
  virtual void Empty39() = 0;                       // 39
  virtual void Empty40() = 0;                       // 40
  // 41: the two display words go back to 0; the date is where the range starts again
  // (null when none).
  virtual void OnDisplayWordsReset(const CDateTime* date) = 0;

 protected:
  ~IPlanningCallback() = default;
};

// The organizer's second interface, given with its style: two display words.
class IPlanningStyleCallback {
 public:
  virtual int32_t GetDisplayWord(int32_t which) = 0;  // slot 0: word 0 or 1

 protected:
  ~IPlanningStyleCallback() = default;
};

// The scheduler's two interfaces handed to its resource list.
class IResourceCallback {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  virtual void OnRedraw() = 0;  // slot 2
  // Slot 3: a new period start (kind, date, flag).
  virtual void OnPeriodStart(int32_t kind, const CDateTime* date, int32_t flag) = 0;
  virtual void OnPeriodChanged() = 0;  // slot 4

 protected:
  ~IResourceCallback() = default;
};
class IResourceViewCallback {
 public:
  virtual void GetFirstDisplayedDay(CDateTime* day) = 0;  // slot 0
  virtual void RequestTwelveHourPosition() = 0;           // slot 1
  virtual int32_t IsHoliday(const CDateTime* date) = 0;   // slot 2

 protected:
  ~IResourceViewCallback() = default;
};

// Bytes a planning object or a resource list wrote of itself; FreeData frees them.
struct CPlanningBytes {
  void* pData = nullptr;
  uint32_t nSize = 0;
};

// The resource list of a scheduler's planning object.
class IResourceList {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  virtual int32_t GetKind() = 0;  // slot 2: 1 to 5
  // Slots 3 and 4: the switch (property 74).
  virtual int32_t GetSwitch() = 0;
  virtual void SetSwitch(int32_t on) = 0;
  virtual int32_t GetCount() = 0;  // slot 5
  // Slot 6: text `kind` (0 name, 1 caption, 2 third text) of resource `index`, valid
  // until the next call; null when there is none.
  virtual const char16_t* GetText(int32_t index, int32_t kind) = 0;
  virtual int32_t IndexOf(const char16_t* name) = 0;  // slot 7: -1 when absent
  virtual int32_t Add(const char16_t* name) = 0;      // slot 8: at the end; its index
  // Slots 9 to 11: the list as bytes and back; false (the error object may say why)
  // when it cannot.
  virtual int32_t Save(CPlanningBytes* out, CXError* error) = 0;
  virtual void FreeData(void* data) = 0;
  virtual int32_t Load(const void* data, uint32_t size, CXError* error) = 0;
  // Slots 12 and 13.
  virtual void RegisterCallbacks(IResourceCallback* first, IResourceViewCallback* second) = 0;
  virtual void UnregisterCallbacks() = 0;
  // Slots 14 to 16: settings that only old saved blocks carry.
  virtual void SetOldValue1(int32_t value) = 0;
  virtual void SetOldValue2(int32_t value) = 0;
  virtual void SetOldRange(int32_t value, const CDateTime* firstDay) = 0;
  // Slot 17: a range was chosen in the browser.
  virtual void OnRangeChosen(const CDateTime* start, const CDateTime* end, int32_t resource) = 0;

 protected:
  ~IResourceList() = default;
};

// The planning object of an organizer or a scheduler.
class IPlanning {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  virtual int32_t GetLevel() = 0;  // slot 2
  // Slots 3 and 4: the organizer's two interfaces (at refresh, and off at detach).
  virtual void RegisterCallbacks(IPlanningCallback* callback, IPlanningStyleCallback* style) = 0;
  virtual void UnregisterCallbacks() = 0;
  // Slots 5 to 7: the appointments and settings as bytes and back.
  virtual int32_t Save(CPlanningBytes* out, CXError* error) = 0;
  virtual void FreeData(void* data) = 0;
  virtual int32_t Load(const void* data, uint32_t size, CXError* error) = 0;
  // Slot 8: the appointments that meet [start, end] in the mode (1, 3, 9, 11), each
  // with a reference for the caller, into `out` (at most `capacity`); answers how many
  // there are.
  virtual int32_t ListRange(const CDateTime* start, const CDateTime* end, int32_t mode, IPlanningAppointment** out,
                            int32_t capacity) = 0;
  virtual int32_t GetCount() = 0;  // slot 9
  // Slot 10: the appointment at the index (no reference added), null outside.
  virtual IPlanningAppointment* GetAt(int32_t index) = 0;
  virtual void RemoveAt(int32_t index) = 0;  // slot 11
  virtual void RemoveAll() = 0;              // slot 12
  // Slot 13: a new appointment (kind, start, end, colour, four further words), held by
  // the planning object; answers it (no reference added), null when refused.
  virtual IPlanningAppointment* Add(int32_t kind, const CDateTime* start, const CDateTime* end, uint32_t colour,
                                    int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual void Modify(IPlanningAppointment* appointment, uint32_t colour) = 0;  // slot 14
  // Slot 15: 1, 2 (full day) or 3 (half day).
  virtual int32_t GetMode() = 0;
  // Slots 16 to 18: the boolean queries of the view tests.
  virtual int32_t GetOption() = 0;
  virtual int32_t IsRestricted() = 0;
  virtual int32_t HasAllDayZone() = 0;
  // Slots 19 and 20: the times of the displayed day.
  virtual void GetDayRange(CDateTime* start, CDateTime* end) = 0;
  virtual void SetDayRange(const CDateTime* start, const CDateTime* end) = 0;
  // Slots 21 and 22: the second time pair, set from "HHMM" texts (null: unchanged).
  virtual void SetSecondTimes(const char16_t* first, const char16_t* second) = 0;
  virtual void GetSecondTimes(CDateTime* first, CDateTime* second) = 0;
  // Slots 23 and 24: the integer parameters of kinds 1, 2 and 3.
  virtual void SetParameter(int32_t kind, int32_t value) = 0;
  virtual int32_t GetParameter(int32_t kind) = 0;
  // Slots 25 and 26: the start of the previous or next period, made the displayed one.
  virtual void PreviousPeriod(CDateTime* start) = 0;
  virtual void NextPeriod(CDateTime* start) = 0;
  // Slot 27: the period containing a date in a mode becomes the displayed one.
  virtual void ShowPeriod(const CDateTime* date, int32_t mode) = 0;
  // Slot 28: the displayed period.
  virtual void GetPeriod(CDateTime* start, CDateTime* end) = 0;
  // Slots 29 and 30: the first day of the week (1 Monday ... 7 Sunday).
  virtual void SetFirstDayOfWeek(int32_t day) = 0;
  virtual int32_t GetFirstDayOfWeek() = 0;
  // Slot 31: the week-label format ("%1" for the number), null when none; slot 32:
  // whether week labels are plain numbers.
  virtual const char16_t* GetWeekFormat() = 0;
  virtual int32_t IsPlainWeekNumber() = 0;
  // Slot 33 (level above 15): the index of the appointment, -1 when it holds none.
  virtual int32_t IndexOf(IPlanningAppointment* appointment) = 0;
  // Slot 34: the settings back to their defaults and no appointment.
  virtual void Reset() = 0;
  // Slot 35: the scheduler's resource list (a reference for the caller), null for an
  // organizer's planning object.
  virtual IResourceList* GetResourceList() = 0;
  // Slot 36: the starts of the previous and the next period, the displayed one left as
  // it is.
  virtual void GetAdjacentPeriods(CDateTime* previous, CDateTime* next) = 0;
  // Slots 37 and 38: the colour provider, a background colour per date that the
  // organizer's and the scheduler's days take. Slot 37 chooses whose colours slot 38
  // gives: a resource's (by its name), or the planning object's own with an empty text.
  // Slot 38 answers 0xFF000000 for a date that has no colour. A host that keeps no
  // colours gives none.
  virtual void SetColourResource(const char16_t* /*resource*/) {}
  virtual uint32_t GetDateColour(const CDateTime* /*date*/) { return kPlanningNoColour; }
  // Slots 39 and 40: the days the view leaves out (a weekday, say). Slot 39 answers
  // whether it leaves out any; slot 40 whether it shows a date. A host that hides no
  // day shows every one.
  virtual int32_t HasHiddenDays() { return 0; }
  virtual int32_t IsDayShown(const CDateTime* /*date*/) { return 1; }
  // Slot 41: the week-label flag (the planning object's flag 86): the view runs in
  // whole periods, labelled by months and weeks, with no day marked as today and no day
  // left out. A host that keeps no such flag answers 0.
  virtual int32_t GetWeekLabelFlag() { return 0; }

 protected:
  ~IPlanning() = default;
};

// A language value made by a factory (an appointment, or a resource list).
class IPlanningValue {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: the appointment it wraps (no reference added), null for other values.
  virtual IPlanningAppointment* GetAppointment() = 0;
  // Slot 3: the resource list it refers to (no reference added), null for others.
  virtual IResourceList* GetResourceList() = 0;

 protected:
  ~IPlanningValue() = default;
};

// A model factory: the organizer's or the scheduler's.
class IPlanningFactory {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: a new planning object (a reference for the caller), null on failure.
  virtual IPlanning* CreatePlanning(CXError* error) = 0;
  // Slots 3 and 4: a language appointment value, new (for an appointment not yet held)
  // or wrapping an appointment of a planning object; null on failure, with the reason
  // in GetErrorText. Slot 5: the new value of a host in mode 4 (design time).
  virtual IPlanningValue* NewAppointmentValue() = 0;
  virtual IPlanningValue* MakeAppointmentValue(IPlanningAppointment* appointment) = 0;
  virtual IPlanningValue* NewDesignAppointmentValue() = 0;
  // Slot 6: the language value of a resource list (the scheduler's factory).
  virtual IPlanningValue* MakeResourceListValue(IResourceList* list) = 0;
  // Slot 7: the text of the last failure ("" when none).
  virtual const char16_t* GetErrorText() = 0;
  // Slot 8: stores the appointment of a value in the planning object; answers it (no
  // reference added), null when refused.
  virtual IPlanningAppointment* StoreValue(IPlanning* planning, IPlanningValue* value) = 0;

 protected:
  ~IPlanningFactory() = default;
};

// MainModel's object: its factory entries.
class IModelObject {
 public:
  virtual void Release() = 0;  // slot 0
  // Slots 1 and 2: the organizer's and the scheduler's model factory (a new reference
  // each time), null on failure.
  virtual IPlanningFactory* GetOrganizerFactory(CXError* error) = 0;
  virtual IPlanningFactory* GetSchedulerFactory(CXError* error) = 0;

 protected:
  ~IModelObject() = default;
};

// The organizer's (`scheduler` false) or the scheduler's model factory, through
// MainModel's object; null when MainModel, its object or the factory cannot be had.
IPlanningFactory* AcquirePlanningFactory(bool scheduler, CXError* error);

}  // namespace qz
