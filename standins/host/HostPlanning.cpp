// Stand-in of the host's model service "MainModel" (the host main object's service
// kind 11, number 70) with its planning objects and resource lists. MainModel's object
// gives the organizer's and the scheduler's factories; a factory makes planning
// objects (a scheduler's with a resource list) and the language values of appointments
// and resource lists. A planning object holds its appointments in order, a displayed
// period of one week from the first day of the week, the day's time range and its
// parameters, and tells the registered control when appointments go or the period
// moves; its colour provider gives the day colours a test set, the planning objects'
// own and each resource's; it hides the weekdays a test names. The calls that change
// something are recorded ("Plan.<operation>"); HostKitStub.h is the control
// surface and HostKitBytes.h gives the bytes of planning objects and resource lists.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/host/PlanningModel.h"
#include "foundation/time/DateTime.h"
#include "platform/Export.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostRecord.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// Plays the host's planning side for tests: a caller walks from NewModelService to the service,
// its model object, a factory and then a planning object, and releases each one it was given. One
// process-wide PlanningState joins the two sides, since the exported HostPlanning functions write
// answers and colours there and the objects read them while they run. Planning objects,
// appointments, lists, values and factories count references; the service and the model object
// have a single owner and go at their first Release. Control callbacks are plain pointers without
// a reference. A planning object with a callback enters the listener list, through which
// HostPlanning_Notify reaches it.
class StubPlanning;

// The state that the objects and the exported functions share. Each mutex guards the container
// declared after it, while the flag and the count are atomic and need no lock.
struct PlanningState {
  CNamedAnswers answers;
  std::atomic<bool> available{true};
  // Each class here raises the count in its constructor and lowers it just before deleting itself,
  // so a rest above zero means a reference was not let go.
  std::atomic<size_t> live{0};
  // The planning objects whose control listens, in the order they were registered.
  std::mutex listening;
  // Plain pointers without a reference: the last Release of a planning object takes it out through
  // Listen(false) before the object is deleted, or the list would keep a dangling pointer.
  std::vector<StubPlanning*> listeners;
  // The day colours of the planning objects (resource "") and of their resources, by
  // resource name and date word.
  std::mutex colouring;
  // The resource part of the key is UTF-8, which is why SetColourResource converts its UTF-16 name
  // before GetDateColour looks it up.
  std::map<std::pair<std::string, uint32_t>, uint32_t> colours;
};

PlanningState& Planning() {
  static auto* state = new PlanningState();  // outlives every module that calls in
  return *state;
}

// The name is the same string that a test hands to HostPlanning_SetAnswer, so renaming one here
// breaks the tests that set it.
intptr_t PlanningAnswer(const char* name, intptr_t fallback) { return Planning().answers.Get(name, fallback); }

// 24 * 60 * 60 * 1000. Times of day must lie below this value; Load and SetDayRange refuse the
// value itself.
constexpr uint32_t kMillisecondsPerDay = 86400000;

// A date and a time of day as the planning object keeps them.
struct CPlanTime {
  uint32_t nDate = 0;  // CDate's word: year << 16 | month << 8 | day
  uint32_t nMs = 0;
  // The year sits in the highest bits of the word, then the month, then the day, so comparing
  // words as numbers gives calendar order; the time decides only between equal dates.
  bool operator<(const CPlanTime& o) const { return nDate != o.nDate ? nDate < o.nDate : nMs < o.nMs; }
  bool operator<=(const CPlanTime& o) const { return !(o < *this); }
};

// A null pointer becomes date word 0 at time 0. The part below a millisecond is dropped, so a time
// that passes through here comes back with m_nSubMillis 0.
CPlanTime FromDateTime(const CDateTime* t) { return t ? CPlanTime{t->m_date.Word(), t->m_nMilliseconds} : CPlanTime{}; }
void ToDateTime(const CPlanTime& t, CDateTime* out) {
  // Lets GetRange, GetPeriod and the other getters pass their out pointers on unchecked, so a
  // caller may ask for one end and give null for the other.
  if (!out) return;
  out->m_date.SetWord(t.nDate);
  out->m_nMilliseconds = t.nMs;
  out->m_nSubMillis = 0;
}

// Days since 1970-01-01 of a date word, and back (proleptic Gregorian calendar).
int64_t DayNumber(uint32_t word) {
  // The count runs in years that begin in March, which puts the leap day last and keeps the month
  // lengths regular. For 1970-01-01 the year becomes 1969, the era 4, the year of era 369 and the
  // day of year 306; 584388 + 135080 - 719468 gives 0.
  int64_t y = static_cast<int64_t>(word >> 16);
  const int64_t m = (word >> 8) & 0xFF, d = word & 0xFF;
  // January and February count as the end of the year before.
  y -= m <= 2;
  // Division rounds toward zero in C++, so a negative year is shifted first to get the floor. Date
  // word 0 reaches this, because its month 0 turns year 0 into -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March. January gives (153 * 10 + 2) / 5 = 306, the days from March to December.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}
uint32_t DateWord(int64_t days) {
  // Reverses DayNumber. For day 0 the era is 4 and the day of era 135080, which gives year of era
  // 369, day of year 306, month index 10, and so 1 January 1970.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes the leap days out of the day of era before dividing by 365; without these corrections
  // days near the end of a March year would land in the wrong year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  // Word 0 stands for a date outside the years 1 to 9999. Callers test for it and keep the date
  // they had.
  if (y < 1 || y > 9999) return 0;
  return static_cast<uint32_t>(y << 16 | m << 8 | d);
}

// One appointment, counted by references. It can outlive its place in a planning object, since a
// value, a clone's owner or a ListRange caller may hold it too; m_held tells whether a planning
// object lists it at the moment.
class StubAppointment final : public IPlanningAppointment {
 public:
  StubAppointment() {
    ++Planning().live;
    m_words[kPlanningColour] = static_cast<int32_t>(0xFF000001);
    m_words[kPlanningSourceRow] = -1;
  }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    // fetch_sub gives the count before the subtraction, so 1 means that this was the last
    // reference.
    if (m_refs.fetch_sub(1) == 1) {
      if (m_master) m_master->Release();
      --Planning().live;
      delete this;
    }
  }
  // A new or cloned appointment answers 0 until a planning object takes it through Hold, and 0
  // again once it is removed, even while others still hold references.
  int32_t IsValid() override { return m_held ? 1 : 0; }
  const char16_t* GetText(int32_t which) override {
    // An index outside the table gives null. Otherwise the pointer leads into the stored string,
    // so it holds only until that text is changed or the appointment goes.
    if (which < 0 || which >= kPlanningTextCount) return nullptr;
    return m_texts[which].c_str();
  }
  void SetText(int32_t which, const char16_t* text) override {
    // Recorded before the range check, so a test also sees calls whose index is then ignored.
    RecordHostCall("Plan.Appointment.SetText", {AsInt(this), which}, Utf8(text).c_str());
    if (which >= 0 && which < kPlanningTextCount) m_texts[which] = text ? text : u"";
  }
  int32_t GetWord(int32_t which) override { return which >= 0 && which < kPlanningWordCount ? m_words[which] : 0; }
  void SetWord(int32_t which, int32_t value) override {
    RecordHostCall("Plan.Appointment.SetWord", {AsInt(this), which, value});
    if (which >= 0 && which < kPlanningWordCount) m_words[which] = value;
  }
  void* GetRowObject() override { return m_rowObject; }
  void SetRowObject(void* object) override {
    RecordHostCall("Plan.Appointment.SetRowObject", {AsInt(this), AsInt(object)});
    // Kept as a plain pointer with no reference taken; CopyFields hands the same pointer to a
    // clone.
    m_rowObject = object;
  }
  void GetRange(CDateTime* start, CDateTime* end) override {
    ToDateTime(m_start, start);
    ToDateTime(m_end, end);
  }
  void SetRange(const CDateTime* start, const CDateTime* end) override {
    RecordHostCall("Plan.Appointment.SetRange", {AsInt(this), start ? start->m_date.Word() : 0,
                                                 end ? end->m_date.Word() : 0});
    // A null end leaves that end of the range as it was, although the record above shows it as 0.
    if (start) m_start = FromDateTime(start);
    if (end) m_end = FromDateTime(end);
  }
  int32_t IsRepeated() override { return m_master ? 1 : 0; }
  IPlanningAppointment* GetMaster() override {
    if (m_master) m_master->AddRef();
    return m_master;
  }
  // The caller owns the copy's first reference. The copy belongs to no planning object, so IsValid
  // answers 0 for it until it is stored.
  IPlanningAppointment* Clone() override {
    RecordHostCall("Plan.Appointment.Clone", {AsInt(this)});
    auto* copy = new StubAppointment();
    copy->CopyFields(*this);
    return copy;
  }
  void RestoreFrom(IPlanningAppointment* copy) override {
    RecordHostCall("Plan.Appointment.RestoreFrom", {AsInt(this), AsInt(copy)});
    // The cast relies on the copy being an appointment made by this model; another implementation
    // of the interface must not be passed in.
    if (copy && copy != this) CopyFields(*static_cast<StubAppointment*>(copy));
  }

  // Copies content but not standing: the reference count and m_held stay with each object, so
  // restoring from a clone cannot take a listed appointment out of its list or put the clone in.
  void CopyFields(const StubAppointment& o) {
    for (int i = 0; i < kPlanningTextCount; ++i) m_texts[i] = o.m_texts[i];
    std::copy(std::begin(o.m_words), std::end(o.m_words), std::begin(m_words));
    m_rowObject = o.m_rowObject;
    m_start = o.m_start;
    m_end = o.m_end;
  }

  std::u16string m_texts[kPlanningTextCount];
  int32_t m_words[kPlanningWordCount] = {};
  void* m_rowObject = nullptr;
  CPlanTime m_start;
  CPlanTime m_end;
  StubAppointment* m_master = nullptr;
  // Set by Hold and cleared wherever an appointment leaves a list: RemoveAt, Drop and the
  // "Removed" report. StoreValue reads it to refuse an appointment that is already listed.
  bool m_held = false;

 private:
  ~StubAppointment() = default;
  std::atomic<int32_t> m_refs{1};
};

// The resource list of a scheduler's planning object. Resources are kept in the order they were
// added and are addressed by index.
class StubResourceList final : public IResourceList {
 public:
  StubResourceList() { ++Planning().live; }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      --Planning().live;
      delete this;
    }
  }
  int32_t GetKind() override { return m_kind; }
  int32_t GetSwitch() override { return m_switch; }
  void SetSwitch(int32_t on) override {
    RecordHostCall("Plan.Resources.SetSwitch", {AsInt(this), on});
    m_switch = on;
  }
  int32_t GetCount() override { return static_cast<int32_t>(m_resources.size()); }
  const char16_t* GetText(int32_t index, int32_t kind) override {
    if (index < 0 || static_cast<size_t>(index) >= m_resources.size() || kind < 0 || kind > 2) return nullptr;
    return m_resources[index][kind].c_str();
  }
  int32_t IndexOf(const char16_t* name) override {
    // A null name is looked up as an empty one. The comparison is exact, and of equal names the
    // first index is given.
    const std::u16string wanted = name ? name : u"";
    for (size_t i = 0; i < m_resources.size(); ++i) {
      if (m_resources[i][0] == wanted) return static_cast<int32_t>(i);
    }
    return -1;
  }
  int32_t Add(const char16_t* name) override {
    RecordHostCall("Plan.Resources.Add", {AsInt(this)}, Utf8(name).c_str());
    const std::u16string text = name ? name : u"";
    // The name fills the first two texts and the third starts empty. Equal names are not refused,
    // so a second "A" gets its own index while IndexOf goes on giving the first.
    m_resources.push_back({text, text, std::u16string()});
    // Called after the resource is in the list, so a callback that asks for the count already sees
    // it.
    if (m_callback) m_callback->OnRedraw();
    return static_cast<int32_t>(m_resources.size() - 1);
  }
  // Writes the kind, the switch and the count, then three texts for each resource. Load reads the
  // same order, so the two must change together.
  int32_t Save(CPlanningBytes* out, CXError* error) override {
    RecordHostCall("Plan.Resources.Save", {AsInt(this), AsInt(error)});
    // The answer named "Save" also governs the planning object's Save; setting it to 0 makes both
    // fail.
    if (!out || !PlanningAnswer("Save", 1)) return 0;
    CKitWriter w;
    w.Word(static_cast<uint32_t>(m_kind));
    w.Word(static_cast<uint32_t>(m_switch));
    w.Word(static_cast<uint32_t>(m_resources.size()));
    for (const auto& resource : m_resources) {
      for (const std::u16string& text : resource) w.Text(platform::Utf16ToUtf8(text));
    }
    return Hand(w.Bytes(), out);
  }
  void FreeData(void* data) override { std::free(data); }
  int32_t Load(const void* data, uint32_t size, CXError* error) override {
    RecordHostCall("Plan.Resources.Load", {AsInt(this), static_cast<intptr_t>(size), AsInt(error)});
    CKitReader in(static_cast<const uint8_t*>(data), size);
    uint32_t kind = 0, on = 0, n = 0;
    // Each resource holds three texts of at least their length word.
    if (!in.Word(kind) || kind < 1 || kind > 5 || !in.Word(on) || !in.Count(n, 12)) return 0;
    // Read into a local list first, so that bytes which break off halfway leave the kind, the
    // switch and the resources untouched.
    std::vector<std::array<std::u16string, 3>> resources(n);
    for (auto& resource : resources) {
      for (std::u16string& text : resource) {
        std::string utf8;
        if (!in.Text(utf8)) return 0;
        text = platform::Utf8ToUtf16(utf8);
      }
    }
    // Bytes left over after the last text make the whole load fail.
    if (!in.AtEnd()) return 0;
    m_kind = static_cast<int32_t>(kind);
    // Any switch word other than 0 is stored as 1, whereas SetSwitch keeps the value it is given.
    m_switch = on != 0;
    m_resources = std::move(resources);
    return 1;
  }
  void RegisterCallbacks(IResourceCallback* first, IResourceViewCallback* second) override {
    RecordHostCall("Plan.Resources.RegisterCallbacks", {AsInt(this), AsInt(first), AsInt(second)});
    // Both pointers are kept without a reference, so the control has to unregister before its
    // callbacks go away.
    m_callback = first;
    m_view = second;
  }
  void UnregisterCallbacks() override {
    RecordHostCall("Plan.Resources.UnregisterCallbacks", {AsInt(this)});
    m_callback = nullptr;
    m_view = nullptr;
  }
  // The old-value, old-range and chosen-range calls change nothing in the list; their effect is
  // the record that a test can read.
  void SetOldValue1(int32_t value) override { RecordHostCall("Plan.Resources.SetOldValue1", {AsInt(this), value}); }
  void SetOldValue2(int32_t value) override { RecordHostCall("Plan.Resources.SetOldValue2", {AsInt(this), value}); }
  void SetOldRange(int32_t value, const CDateTime* firstDay) override {
    RecordHostCall("Plan.Resources.SetOldRange", {AsInt(this), value, firstDay ? firstDay->m_date.Word() : 0});
  }
  void OnRangeChosen(const CDateTime* start, const CDateTime* end, int32_t resource) override {
    RecordHostCall("Plan.Resources.OnRangeChosen",
                   {AsInt(this), start ? start->m_date.Word() : 0, end ? end->m_date.Word() : 0, resource});
  }

  // Gives the caller a malloc copy, to be returned through FreeData, which calls free.
  // StubPlanning::Save uses it too. On failure the output structure is left untouched.
  static int32_t Hand(const std::vector<uint8_t>& bytes, CPlanningBytes* out) {
    // malloc(0) may return null, which would look like a lack of memory, so empty data still takes
    // one byte while nSize stays 0.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) return 0;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    out->pData = copy;
    out->nSize = static_cast<uint32_t>(bytes.size());
    return 1;
  }

  // Asked once, while the list is being built; a test has to set "ResourceKind" before the
  // planning object is created. A later Load replaces it.
  int32_t m_kind = static_cast<int32_t>(PlanningAnswer("ResourceKind", 1));
  int32_t m_switch = 0;
  // Each entry holds the texts that GetText numbers 0 to 2; text 0 is the name that IndexOf
  // compares.
  std::vector<std::array<std::u16string, 3>> m_resources;
  IResourceCallback* m_callback = nullptr;
  IResourceViewCallback* m_view = nullptr;

 private:
  ~StubResourceList() = default;
  std::atomic<int32_t> m_refs{1};
};

// The settings of a planning object that its bytes carry.
struct CPlanSettings {
  int32_t nMode = 1;
  int32_t nFirstDay = 1;  // Monday
  // Milliseconds since midnight: 8 * 3600000 = 28800000 is 08:00, and the end below, 64800000, is
  // 18:00.
  uint32_t nDayStart = 8 * 3600000;
  uint32_t nDayEnd = 18 * 3600000;
  // SetParameter and GetParameter number these 1 to 3, so kind 1 is the element at index 0.
  int32_t anParameters[3] = {30, 0, 0};
};

// A planning object holds one reference to each listed appointment and, for a scheduler, one to
// its resource list. Changes are made first and told to the callback afterwards, so a control that
// reads back from within the callback finds the new state.
class StubPlanning final : public IPlanning {
 public:
  explicit StubPlanning(bool scheduler) {
    ++Planning().live;
    if (scheduler) m_resources = new StubResourceList();
    // The member initialisers have already set Monday as the first day, which ShowWeekOf needs.
    // 1970-01-01 was a Thursday, so a new object shows the week from 1969-12-29.
    ShowWeekOf(DateWord(0));
  }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      // Leaves the listener list first, so that HostPlanning_Notify no longer finds an object that
      // is being taken apart.
      Listen(false);
      Drop();
      if (m_resources) m_resources->Release();
      --Planning().live;
      delete this;
    }
  }
  int32_t GetLevel() override { return static_cast<int32_t>(PlanningAnswer("Level", 16)); }
  void RegisterCallbacks(IPlanningCallback* callback, IPlanningStyleCallback* style) override {
    RecordHostCall("Plan.RegisterCallbacks", {AsInt(this), AsInt(callback), AsInt(style)});
    m_callback = callback;
    m_style = style;
    // Registering a null callback counts as not listening, even when a style callback is given.
    Listen(callback != nullptr);
  }
  void UnregisterCallbacks() override {
    RecordHostCall("Plan.UnregisterCallbacks", {AsInt(this)});
    m_callback = nullptr;
    m_style = nullptr;
    Listen(false);
  }
  // Writes seven words of settings, the appointment count, and for each appointment six words and
  // its texts. The row object, the source row, the second times, the displayed week and the
  // resource list are not part of the bytes.
  int32_t Save(CPlanningBytes* out, CXError* error) override {
    RecordHostCall("Plan.Save", {AsInt(this), AsInt(error)});
    if (!out || !PlanningAnswer("Save", 1)) return 0;
    CKitWriter w;
    w.Word(static_cast<uint32_t>(m_settings.nMode));
    w.Word(static_cast<uint32_t>(m_settings.nFirstDay));
    w.Word(m_settings.nDayStart);
    w.Word(m_settings.nDayEnd);
    for (int32_t p : m_settings.anParameters) w.Word(static_cast<uint32_t>(p));
    w.Word(static_cast<uint32_t>(m_items.size()));
    for (const StubAppointment* a : m_items) {
      w.Word(a->m_start.nDate);
      w.Word(a->m_start.nMs);
      w.Word(a->m_end.nDate);
      w.Word(a->m_end.nMs);
      w.Word(static_cast<uint32_t>(a->m_words[kPlanningColour]));
      w.Word(static_cast<uint32_t>(a->m_words[kPlanningAllDay]));
      for (const std::u16string& text : a->m_texts) w.Text(platform::Utf16ToUtf8(text));
    }
    return StubResourceList::Hand(w.Bytes(), out);
  }
  void FreeData(void* data) override { std::free(data); }
  // The bytes are read whole before anything changes: bytes that do not read leave
  // the planning object as it was.
  int32_t Load(const void* data, uint32_t size, CXError* error) override {
    RecordHostCall("Plan.Load", {AsInt(this), static_cast<intptr_t>(size), AsInt(error)});
    CKitReader in(static_cast<const uint8_t*>(data), size);
    CPlanSettings settings;
    uint32_t words[7] = {};
    for (uint32_t& w : words) {
      if (!in.Word(w)) return 0;
    }
    settings.nMode = static_cast<int32_t>(words[0]);
    settings.nFirstDay = static_cast<int32_t>(words[1]);
    settings.nDayStart = words[2];
    settings.nDayEnd = words[3];
    for (int i = 0; i < 3; ++i) settings.anParameters[i] = static_cast<int32_t>(words[4 + i]);
    // Mode 1 to 3, first day 1 to 7, and times below one day; anything else refuses the bytes
    // before an appointment is read.
    if (settings.nMode < 1 || settings.nMode > 3 || settings.nFirstDay < 1 || settings.nFirstDay > 7 ||
        settings.nDayStart >= kMillisecondsPerDay || settings.nDayEnd >= kMillisecondsPerDay) {
      return 0;
    }
    // An appointment takes six words and seven length words at least.
    constexpr size_t kLeastAppointment = 6 * 4 + kPlanningTextCount * 4;
    uint32_t n = 0;
    if (!in.Count(n, kLeastAppointment)) return 0;
    struct Read {
      CPlanTime start, end;
      int32_t colour = 0, allDay = 0;
      std::u16string texts[kPlanningTextCount];
    };
    // Appointments are gathered as plain values here and become objects after the last check, so a
    // refusal has nothing to release.
    std::vector<Read> read(n);
    for (Read& r : read) {
      uint32_t colour = 0, allDay = 0;
      // Each word is read before its value is judged, in the order Save wrote them. An end equal
      // to the start is accepted; an earlier end is not.
      if (!in.Word(r.start.nDate) || !in.Word(r.start.nMs) || !in.Word(r.end.nDate) || !in.Word(r.end.nMs) ||
          !in.Word(colour) || !in.Word(allDay) || r.start.nMs >= kMillisecondsPerDay ||
          r.end.nMs >= kMillisecondsPerDay || r.end < r.start) {
        return 0;
      }
      r.colour = static_cast<int32_t>(colour);
      r.allDay = allDay != 0;
      for (std::u16string& text : r.texts) {
        std::string utf8;
        if (!in.Text(utf8)) return 0;
        text = platform::Utf8ToUtf16(utf8);
      }
    }
    if (!in.AtEnd()) return 0;
    // From here on the bytes are known to be good. The old appointments lose the list's reference,
    // and those held elsewhere live on with IsValid 0.
    Drop();
    m_settings = settings;
    for (Read& r : read) {
      // Hold takes over the reference that the constructor starts with, so no Release follows.
      StubAppointment* a = Hold(new StubAppointment());
      a->m_start = r.start;
      a->m_end = r.end;
      a->m_words[kPlanningColour] = r.colour;
      a->m_words[kPlanningAllDay] = r.allDay;
      for (int i = 0; i < kPlanningTextCount; ++i) a->m_texts[i] = std::move(r.texts[i]);
    }
    if (m_callback) m_callback->OnReset();
    return 1;
  }
  int32_t ListRange(const CDateTime* start, const CDateTime* end, int32_t mode, IPlanningAppointment** out,
                    int32_t capacity) override {
    RecordHostCall("Plan.ListRange", {AsInt(this), start ? start->m_date.Word() : 0, end ? end->m_date.Word() : 0,
                                      mode});
    const CPlanTime from = FromDateTime(start), to = FromDateTime(end);
    int32_t count = 0;
    for (StubAppointment* a : m_items) {
      // Both ranges include their ends, so touching is enough: an appointment from 09:00 to 10:00
      // is listed for a range from 10:00 to 11:00 on the same day.
      if (!(a->m_start <= to && from <= a->m_end)) continue;
      if (out && count < capacity) {
        // Each pointer written out carries a reference that the caller must release, unlike the
        // pointer from GetAt.
        a->AddRef();
        out[count] = a;
      }
      // Counts matches beyond the capacity too, so a call with a null array tells how much room is
      // needed. With 5 matches and capacity 3, three are written and 5 is returned.
      ++count;
    }
    return count;
  }
  int32_t GetCount() override { return static_cast<int32_t>(m_items.size()); }
  // Gives a borrowed pointer with no added reference; a caller that keeps it past the next removal
  // must call AddRef itself.
  IPlanningAppointment* GetAt(int32_t index) override {
    return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[index] : nullptr;
  }
  void RemoveAt(int32_t index) override {
    RecordHostCall("Plan.RemoveAt", {AsInt(this), index});
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return;
    StubAppointment* a = m_items[index];
    // The list shrinks before the callback, but the list's reference is let go after it. The
    // callback thus gets a living appointment that still answers IsValid with 1, together with the
    // index it had.
    m_items.erase(m_items.begin() + index);
    if (m_callback) m_callback->OnAppointmentRemoved(a, index, 0);
    a->m_held = false;
    a->Release();
  }
  void RemoveAll() override {
    RecordHostCall("Plan.RemoveAll", {AsInt(this)});
    Drop();
    // One OnReset stands for the whole removal; OnAppointmentRemoved is not called for each
    // appointment.
    if (m_callback) m_callback->OnReset();
  }
  // The result is borrowed, because its one reference belongs to the list. A missing start or end,
  // or a test answer of 0 under "Add", gives null and adds nothing.
  IPlanningAppointment* Add(int32_t kind, const CDateTime* start, const CDateTime* end, uint32_t colour, int32_t a,
                            int32_t b, int32_t c, int32_t d) override {
    RecordHostCall("Plan.Add", {AsInt(this), kind, start ? start->m_date.Word() : 0, static_cast<intptr_t>(colour)});
    (void)a, (void)b, (void)c, (void)d;
    if (!start || !end || !PlanningAnswer("Add", 1)) return nullptr;
    StubAppointment* made = Hold(new StubAppointment());
    made->m_start = FromDateTime(start);
    // An end before the start is raised to the start: 10:00 to 09:00 becomes 10:00 to 10:00. This
    // keeps the order that Load insists on.
    made->m_end = std::max(FromDateTime(end), made->m_start, [](const CPlanTime& x, const CPlanTime& y) { return x < y; });
    made->m_words[kPlanningColour] = static_cast<int32_t>(colour);
    // Kind 1 makes an all-day appointment; other kinds leave the word 0.
    made->m_words[kPlanningAllDay] = kind == 1;
    if (m_callback) m_callback->OnRedraw();
    return made;
  }
  void Modify(IPlanningAppointment* appointment, uint32_t colour) override {
    RecordHostCall("Plan.Modify", {AsInt(this), AsInt(appointment), static_cast<intptr_t>(colour)});
    // Finding the pointer in this object's own list also makes the cast below valid, as the list
    // holds StubAppointment objects.
    if (!appointment || IndexOf(appointment) < 0) return;
    static_cast<StubAppointment*>(appointment)->m_words[kPlanningColour] = static_cast<int32_t>(colour);
    if (m_callback) m_callback->OnRedraw();
  }
  // A test may set the mode under "Mode" (1, 2 full day, 3 half day).
  int32_t GetMode() override { return static_cast<int32_t>(PlanningAnswer("Mode", m_settings.nMode)); }
  int32_t GetOption() override { return static_cast<int32_t>(PlanningAnswer("Option", 1)); }
  int32_t IsRestricted() override { return static_cast<int32_t>(PlanningAnswer("Restricted", 0)); }
  int32_t HasAllDayZone() override { return static_cast<int32_t>(PlanningAnswer("AllDayZone", 1)); }
  void GetDayRange(CDateTime* start, CDateTime* end) override {
    // The date part is 0, as the range applies to each day; only the milliseconds carry meaning.
    ToDateTime(CPlanTime{0, m_settings.nDayStart}, start);
    ToDateTime(CPlanTime{0, m_settings.nDayEnd}, end);
  }
  void SetDayRange(const CDateTime* start, const CDateTime* end) override {
    RecordHostCall("Plan.SetDayRange", {AsInt(this), start ? start->m_nMilliseconds : -1,
                                        end ? end->m_nMilliseconds : -1});
    // Each end is judged by itself, so one that is null or a day or longer keeps its old value
    // while the other still changes.
    if (start && start->m_nMilliseconds < kMillisecondsPerDay) m_settings.nDayStart = start->m_nMilliseconds;
    if (end && end->m_nMilliseconds < kMillisecondsPerDay) m_settings.nDayEnd = end->m_nMilliseconds;
  }
  void SetSecondTimes(const char16_t* first, const char16_t* second) override {
    RecordHostCall("Plan.SetSecondTimes", {AsInt(this)}, (Utf8(first) + "|" + Utf8(second)).c_str());
    // A text that does not read as a time leaves the earlier value in place.
    ReadHhmm(first, m_second[0]);
    ReadHhmm(second, m_second[1]);
  }
  void GetSecondTimes(CDateTime* first, CDateTime* second) override {
    ToDateTime(CPlanTime{0, m_second[0]}, first);
    ToDateTime(CPlanTime{0, m_second[1]}, second);
  }
  void SetParameter(int32_t kind, int32_t value) override {
    RecordHostCall("Plan.SetParameter", {AsInt(this), kind, value});
    if (kind >= 1 && kind <= 3) m_settings.anParameters[kind - 1] = value;
  }
  int32_t GetParameter(int32_t kind) override { return kind >= 1 && kind <= 3 ? m_settings.anParameters[kind - 1] : 0; }
  // Both directions move by seven days, which keeps the start on the same weekday.
  void PreviousPeriod(CDateTime* start) override { MovePeriod(-7, start); }
  void NextPeriod(CDateTime* start) override { MovePeriod(7, start); }
  void ShowPeriod(const CDateTime* date, int32_t mode) override {
    RecordHostCall("Plan.ShowPeriod", {AsInt(this), date ? date->m_date.Word() : 0, mode});
    // A date that does not exist comes back changed from the round trip: 30 February 2024 returns
    // as 1 March 2024 and is refused. Word 0 returns as 0 and passes, but ShowWeekOf then keeps
    // the week it has.
    if (!date || DateWord(DayNumber(date->m_date.Word())) != date->m_date.Word()) return;
    ShowWeekOf(date->m_date.Word());
    // Told even when the date lies in the week already shown. The mode is passed on to the control
    // and not stored.
    if (m_callback) m_callback->OnPeriodChanged(1, 0, 0, mode);
  }
  void GetPeriod(CDateTime* start, CDateTime* end) override {
    ToDateTime(CPlanTime{m_periodStart, 0}, start);
    // The seventh day at 23:59:59: start + 6 days, and 86400000 - 1000 = 86399000 ms.
    ToDateTime(CPlanTime{DateWord(DayNumber(m_periodStart) + 6), kMillisecondsPerDay - 1000}, end);
  }
  void SetFirstDayOfWeek(int32_t day) override {
    RecordHostCall("Plan.SetFirstDayOfWeek", {AsInt(this), day});
    if (day < 1 || day > 7) return;
    m_settings.nFirstDay = day;
    // Takes the week that holds the old start. With the start on Monday 1969-12-29 and the first
    // day set to 7, the period moves back one day to Sunday 1969-12-28. The callback is not told.
    ShowWeekOf(m_periodStart);
  }
  int32_t GetFirstDayOfWeek() override { return m_settings.nFirstDay; }
  // 1: "S%1"; 2: a designer's text holding printf directives besides "%1".
  const char16_t* GetWeekFormat() override {
    switch (PlanningAnswer("WeekFormat", 0)) {
      case 0: return nullptr;
      case 2: return u"%s%n %1 %d%%";
      default: return u"S%1";
    }
  }
  int32_t IsPlainWeekNumber() override { return static_cast<int32_t>(PlanningAnswer("PlainWeekNumber", 0)); }
  int32_t IndexOf(IPlanningAppointment* appointment) override {
    // Compares addresses, not contents, so a clone of a listed appointment is not found.
    auto found = std::find(m_items.begin(), m_items.end(), appointment);
    return found == m_items.end() ? -1 : static_cast<int32_t>(found - m_items.begin());
  }
  void Reset() override {
    RecordHostCall("Plan.Reset", {AsInt(this)});
    Drop();
    // Puts the settings back to their defaults; the callbacks, the second times and the resource
    // list stay.
    m_settings = CPlanSettings{};
    if (m_callback) m_callback->OnReset();
  }
  IResourceList* GetResourceList() override {
    // The caller gets its own reference and must release it. An organizer's planning object has no
    // list and gives null.
    if (m_resources) m_resources->AddRef();
    return m_resources;
  }
  void SetColourResource(const char16_t* resource) override {
    RecordHostCall("Plan.SetColourResource", {AsInt(this)});
    m_colourResource = resource ? Utf8(resource) : std::string();
  }
  uint32_t GetDateColour(const CDateTime* date) override {
    if (!date) return kPlanningNoColour;
    std::lock_guard<std::mutex> guard(Planning().colouring);
    // The key joins the chosen resource name with the exact date word; a day for which no colour
    // was set gives kPlanningNoColour.
    const auto found = Planning().colours.find({m_colourResource, date->m_date.Word()});
    return found == Planning().colours.end() ? kPlanningNoColour : found->second;
  }
  // A test hides weekdays under "HiddenWeekdays": bit d - 1 for weekday d (1 Monday ...
  // 7 Sunday); and sets the week-label flag under "WeekLabelFlag".
  int32_t HasHiddenDays() override { return (PlanningAnswer("HiddenWeekdays", 0) & 0x7F) != 0 ? 1 : 0; }
  int32_t IsDayShown(const CDateTime* date) override {
    // A null or non-existent date counts as shown.
    if (!date || DateWord(DayNumber(date->m_date.Word())) != date->m_date.Word()) return 1;
    const int64_t weekday = ((DayNumber(date->m_date.Word()) + 3) % 7 + 7) % 7 + 1;  // as in ShowWeekOf
    // Weekday 6 is tested by bit 5, so an answer of 32 + 64 = 96 hides Saturday and Sunday.
    return (PlanningAnswer("HiddenWeekdays", 0) >> (weekday - 1) & 1) != 0 ? 0 : 1;
  }
  int32_t GetWeekLabelFlag() override { return PlanningAnswer("WeekLabelFlag", 0) != 0 ? 1 : 0; }
  void GetAdjacentPeriods(CDateTime* previous, CDateTime* next) override {
    const auto start = [&](int32_t days) {
      const uint32_t moved = DateWord(DayNumber(m_periodStart) + days);
      // Where a step would leave the years 1 to 9999, the current start is given instead. The
      // displayed period itself does not move.
      return CPlanTime{moved != 0 ? moved : m_periodStart, 0};
    };
    if (previous) ToDateTime(start(-7), previous);
    if (next) ToDateTime(start(7), next);
  }

  // Takes the caller's reference to the appointment; when it cannot be listed, the
  // reference is let go and the failure goes on.
  StubAppointment* Hold(StubAppointment* a) {
    try {
      m_items.push_back(a);
    } catch (...) {
      a->Release();
      throw;
    }
    // Marked after the list has accepted the pointer, so an appointment that could not be listed
    // is not left looking valid.
    a->m_held = true;
    return a;
  }

  // What a test makes the planning object or its resource list report (see
  // HostPlanning_Notify); answers the report's answer. The date is the caller's.
  intptr_t Notify(const std::string& what, intptr_t a, intptr_t b, CDateTime* date) {
    // Gives a borrowed pointer, or null for an index outside the list.
    const auto item = [this](intptr_t index) -> IPlanningAppointment* {
      return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[static_cast<size_t>(index)] : nullptr;
    };
    // Names that begin with "Res." go to the resource list's callbacks and return from this block,
    // so they do not reach the planning callback below.
    if (what.rfind("Res.", 0) == 0) {
      IResourceCallback* first = m_resources ? m_resources->m_callback : nullptr;
      IResourceViewCallback* second = m_resources ? m_resources->m_view : nullptr;
      if (what == "Res.Redraw" && first) first->OnRedraw();
      if (what == "Res.PeriodStart" && first) first->OnPeriodStart(static_cast<int32_t>(a), date, static_cast<int32_t>(b));
      if (what == "Res.Period" && first) first->OnPeriodChanged();
      if (what == "Res.FirstDay" && second && date) {
        second->GetFirstDisplayedDay(date);
        // The 1 tells a test that the callback was there and was asked; the result is in the date.
        return 1;
      }
      if (what == "Res.Twelve" && second) second->RequestTwelveHourPosition();
      if (what == "Res.Holiday" && second) return second->IsHoliday(date);
      return 0;
    }
    IPlanningCallback* callback = m_callback;
    if (!callback) return 0;
    if (what == "Changed") callback->OnItemChanged(static_cast<int32_t>(a), item(b));
    if (what == "Colour") return item(a) ? static_cast<intptr_t>(callback->GetAppointmentColour(item(a))) : 0;
    if (what == "Removed" && item(a)) {
      StubAppointment* gone = m_items[static_cast<size_t>(a)];
      // Keeps to the order of RemoveAt: out of the list, then the callback, then the release, so
      // the control is handed a living object.
      m_items.erase(m_items.begin() + a);
      callback->OnAppointmentRemoved(gone, static_cast<int32_t>(a), static_cast<int32_t>(b));
      gone->m_held = false;
      gone->Release();
    }
    if (what == "Redraw") callback->OnRedraw();
    if (what == "Period") callback->OnPeriodChanged(static_cast<int32_t>(a), static_cast<int32_t>(b), 0, 0);
    if (what == "RefreshRequest") callback->OnRefreshRequest();
    if (what == "State") callback->OnStateChange(static_cast<int32_t>(a));
    if (what == "Painter") callback->OnPainterNotification();
    if (what == "FirstDay") {
      // Stored before the report, so a control that calls GetFirstDayOfWeek from the callback gets
      // the new day.
      m_settings.nFirstDay = static_cast<int32_t>(a);
      callback->OnFirstDayOfWeek(static_cast<int32_t>(a));
    }
    if (what == "State76") callback->OnPainterState76();
    if (what == "Month") callback->OnDisplayedMonth(date);
    if (what == "Painter2") callback->OnPainterNotification2();
    if (what == "Reset") callback->OnReset();
    if (what == "RangeReset") callback->OnDisplayWordsReset(date);
    if (what == "DisplayWord" && m_style) return m_style->GetDisplayWord(static_cast<int32_t>(a));
    return 0;
  }

 private:
  ~StubPlanning() = default;

  void Listen(bool on) {
    std::lock_guard<std::mutex> guard(Planning().listening);
    std::vector<StubPlanning*>& listeners = Planning().listeners;
    // Removing first keeps each object in the list once. Registering again moves it to the end,
    // which makes it the one that HostPlanning_Notify picks.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    if (on) listeners.push_back(this);
  }
  void Drop() {
    std::vector<StubAppointment*> items;
    // The list is emptied before the first reference is let go, so it holds no pointer to an
    // appointment that a Release may already have deleted.
    items.swap(m_items);
    for (StubAppointment* a : items) {
      a->m_held = false;
      a->Release();
    }
  }
  // The week that holds the date, from the first day of the week.
  void ShowWeekOf(uint32_t date) {
    const int64_t day = DayNumber(date);
    // Day 0 gives 3 + 1 = 4. The added 7 corrects the negative remainder of days before 1970: day
    // -4 gives -1, then 6, then weekday 7, a Sunday.
    const int64_t weekday = ((day + 3) % 7 + 7) % 7 + 1;  // 1970-01-01 was a Thursday (4)
    // Steps back to the nearest first day on or before the date. Thursday (4) with first day 1
    // goes back 3 days; with first day 7 it goes back (4 - 7 + 7) % 7 = 4 days, to Sunday.
    const uint32_t start = DateWord(day - ((weekday - m_settings.nFirstDay + 7) % 7));
    // A week that would start before year 1 is not taken; the period stays where it was.
    if (start != 0) m_periodStart = start;
  }
  void MovePeriod(int32_t days, CDateTime* start) {
    RecordHostCall("Plan.MovePeriod", {AsInt(this), days});
    // At the ends of the calendar the period stays put, yet the caller still gets the start and
    // the callback is still told.
    if (const uint32_t moved = DateWord(DayNumber(m_periodStart) + days); moved != 0) m_periodStart = moved;
    ToDateTime(CPlanTime{m_periodStart, 0}, start);
    if (m_callback) m_callback->OnPeriodChanged(1, 0, 0, 0);
  }
  // Reads four digits as hours and minutes: "0730" gives (7 * 60 + 30) * 60000 = 27000000.
  // Characters after the fourth are ignored, and on null or unreadable text ms keeps its value.
  static void ReadHhmm(const char16_t* text, uint32_t& ms) {
    if (!text) return;
    uint32_t digits[4];
    for (int i = 0; i < 4; ++i) {
      // The terminating zero is not a digit either, so a short text ends the loop before anything
      // past its end is read.
      if (text[i] < u'0' || text[i] > u'9') return;
      digits[i] = text[i] - u'0';
    }
    const uint32_t hours = digits[0] * 10 + digits[1], minutes = digits[2] * 10 + digits[3];
    if (hours < 24 && minutes < 60) ms = (hours * 60 + minutes) * 60000;
  }

  std::atomic<int32_t> m_refs{1};
  // One reference for each entry, taken over by Hold and let go on removal. The position is the
  // index that callers and callbacks use.
  std::vector<StubAppointment*> m_items;
  CPlanSettings m_settings;
  uint32_t m_second[2] = {0, 0};
  // The date word of the first displayed day. The steps that change it refuse word 0, so it stays
  // a real date once the constructor has set it.
  uint32_t m_periodStart = 0;
  IPlanningCallback* m_callback = nullptr;
  IPlanningStyleCallback* m_style = nullptr;
  StubResourceList* m_resources = nullptr;
  std::string m_colourResource;  // whose day colours GetDateColour gives ("": its own)
};

// Wraps either an appointment or a resource list as a language value; the other pointer is null.
// The constructor takes over a reference that its caller has already obtained.
class StubPlanningValue final : public IPlanningValue {
 public:
  StubPlanningValue(StubAppointment* appointment, StubResourceList* list) : m_appointment(appointment), m_list(list) {
    ++Planning().live;
  }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      if (m_appointment) m_appointment->Release();
      if (m_list) m_list->Release();
      --Planning().live;
      delete this;
    }
  }
  // Both getters lend their pointer without adding a reference, so it is good for as long as the
  // value or another owner lives.
  IPlanningAppointment* GetAppointment() override { return m_appointment; }
  IResourceList* GetResourceList() override { return m_list; }

 private:
  ~StubPlanningValue() = default;
  std::atomic<int32_t> m_refs{1};
  StubAppointment* m_appointment;  // one reference each
  StubResourceList* m_list;
};

// Makes planning objects and values for one of the two kinds, fixed by m_scheduler. What it makes
// holds no pointer back, so a factory may be released before its products.
class StubPlanningFactory final : public IPlanningFactory {
 public:
  explicit StubPlanningFactory(bool scheduler) : m_scheduler(scheduler) { ++Planning().live; }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      --Planning().live;
      delete this;
    }
  }
  IPlanning* CreatePlanning(CXError* error) override {
    RecordHostCall("Plan.CreatePlanning", {AsInt(this), m_scheduler, AsInt(error)});
    if (!PlanningAnswer("CreatePlanning", 1)) return nullptr;
    return new StubPlanning(m_scheduler);
  }
  IPlanningValue* NewAppointmentValue() override {
    RecordHostCall("Plan.NewAppointmentValue", {AsInt(this)});
    return MakeValue(nullptr);
  }
  IPlanningValue* MakeAppointmentValue(IPlanningAppointment* appointment) override {
    RecordHostCall("Plan.MakeAppointmentValue", {AsInt(this), AsInt(appointment)});
    if (!appointment) return nullptr;
    return MakeValue(static_cast<StubAppointment*>(appointment));
  }
  IPlanningValue* NewDesignAppointmentValue() override {
    RecordHostCall("Plan.NewDesignAppointmentValue", {AsInt(this)});
    return MakeValue(nullptr);
  }
  IPlanningValue* MakeResourceListValue(IResourceList* list) override {
    RecordHostCall("Plan.MakeResourceListValue", {AsInt(this), AsInt(list)});
    // An organizer's factory makes no resource list values, even for a list that exists.
    if (!m_scheduler || !list) return nullptr;
    // This reference belongs to the new value, which lets it go in its last Release.
    list->AddRef();
    return new StubPlanningValue(nullptr, static_cast<StubResourceList*>(list));
  }
  const char16_t* GetErrorText() override { return m_error.c_str(); }
  IPlanningAppointment* StoreValue(IPlanning* planning, IPlanningValue* value) override {
    RecordHostCall("Plan.StoreValue", {AsInt(this), AsInt(planning), AsInt(value)});
    auto* a = value ? static_cast<StubAppointment*>(value->GetAppointment()) : nullptr;
    // An appointment that is already listed is refused, so it cannot stand in two lists, or twice
    // in one.
    if (!planning || !a || a->m_held) return nullptr;
    // The value keeps its own reference and Hold takes over this one. The planning object
    // therefore lists the same appointment that the value wraps, not a copy, and the returned
    // pointer is borrowed.
    a->AddRef();
    return static_cast<StubPlanning*>(planning)->Hold(a);
  }

 private:
  ~StubPlanningFactory() = default;

  // The path shared by new and existing appointments. A null argument makes a fresh appointment,
  // whose first reference passes to the value; an existing one gets an added reference.
  IPlanningValue* MakeValue(StubAppointment* existing) {
    // Clears the text of an earlier failure, so GetErrorText speaks of the latest attempt to make
    // an appointment value.
    m_error.clear();
    if (!PlanningAnswer("MakeValue", 1)) {
      m_error = u"The appointment value cannot be made.";
      return nullptr;
    }
    if (existing) {
      existing->AddRef();
    } else {
      existing = new StubAppointment();
    }
    return new StubPlanningValue(existing, nullptr);
  }

  std::atomic<int32_t> m_refs{1};
  bool m_scheduler;
  std::u16string m_error;
};

class StubModelObject final : public IModelObject {
 public:
  StubModelObject() { ++Planning().live; }
  // There is no count here: the first Release deletes the object, so it must be called exactly
  // once.
  void Release() override {
    RecordHostCall("Plan.ModelObject.Release", {AsInt(this)});
    --Planning().live;
    delete this;
  }
  IPlanningFactory* GetOrganizerFactory(CXError* error) override {
    RecordHostCall("Plan.GetOrganizerFactory", {AsInt(this), AsInt(error)});
    // Each call makes a new factory whose first reference belongs to the caller. The "Factory"
    // answer governs both getters.
    return PlanningAnswer("Factory", 1) ? new StubPlanningFactory(false) : nullptr;
  }
  IPlanningFactory* GetSchedulerFactory(CXError* error) override {
    RecordHostCall("Plan.GetSchedulerFactory", {AsInt(this), AsInt(error)});
    return PlanningAnswer("Factory", 1) ? new StubPlanningFactory(true) : nullptr;
  }

 private:
  ~StubModelObject() = default;
};

class StubModelService final : public IHostModelService {
 public:
  StubModelService() { ++Planning().live; }
  void Release() override {
    RecordHostCall("Plan.Service.Release", {AsInt(this)});
    --Planning().live;
    delete this;
  }
  void* GetItem() override { return nullptr; }
  void* GetObject() override {
    RecordHostCall("Plan.Service.GetObject", {AsInt(this)});
    // Cast to the interface before it becomes void*, because the receiver can only turn the
    // pointer back correctly through that same type.
    return static_cast<IModelObject*>(new StubModelObject());
  }

 private:
  ~StubModelService() = default;
};

}  // namespace

void* NewModelService() {
  // Read at each call, so turning the service off affects later requests and leaves services
  // already handed out working.
  if (!Planning().available.load()) return nullptr;
  return static_cast<IHostModelService*>(new StubModelService());
}

}  // namespace qz::standin

using namespace qz::standin;

// Restores the answers, the availability and the colours between tests. Living objects, their
// count and the listeners are left alone, as they end with their own references.
QZ_EXPORT void HostPlanning_Reset() {
  Planning().available = true;
  Planning().answers.Clear();
  std::lock_guard<std::mutex> guard(Planning().colouring);
  Planning().colours.clear();
}

QZ_EXPORT void HostPlanning_SetDayColour(const char* resource, uint32_t dateWord, uint32_t colour) {
  std::lock_guard<std::mutex> guard(Planning().colouring);
  const std::pair<std::string, uint32_t> key{resource ? resource : "", dateWord};
  // Setting kPlanningNoColour removes the entry, which gives GetDateColour the same result as a
  // day that was never set.
  if (colour == qz::kPlanningNoColour) {
    Planning().colours.erase(key);
  } else {
    Planning().colours[key] = colour;
  }
}

QZ_EXPORT void HostPlanning_SetAvailable(int on) { Planning().available = on != 0; }

QZ_EXPORT void HostPlanning_SetAnswer(const char* operation, intptr_t answer) {
  Planning().answers.Set(operation, answer);
}

QZ_EXPORT size_t HostPlanning_GetLiveObjects() { return Planning().live.load(); }

QZ_EXPORT intptr_t HostPlanning_Notify(const char* what, intptr_t a, intptr_t b, qz::CDateTime* date) {
  std::vector<StubPlanning*> listeners;
  {
    std::lock_guard<std::mutex> guard(Planning().listening);
    // Copied so that the lock is free before a callback runs. A control may register or unregister
    // from within it, and Listen would then wait for the same mutex on the same thread.
    listeners = Planning().listeners;
  }
  // The last planning object whose control listens reports.
  if (listeners.empty() || !what) return 0;
  StubPlanning* planning = listeners.back();
  // Keeps the planning object alive through the report, even if the callback lets go of the
  // control's last reference.
  planning->AddRef();
  const intptr_t answer = planning->Notify(what, a, b, date);
  planning->Release();
  return answer;
}
