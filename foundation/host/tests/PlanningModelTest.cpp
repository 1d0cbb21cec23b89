#include "foundation/host/PlanningModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/time/DateTime.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/StandInHost.h"

namespace qz {
namespace {

// The client is made on first use and not deleted, so its destructor does not run at process exit
// and the tests of this program share one client.
standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// What the planning object tells the organizer.
class CPlanningListener final : public IPlanningCallback, public IPlanningStyleCallback {
 public:
  // Reference counting does nothing because the listener lives on a test's stack. It is declared
  // after the planning object and so destroyed before it, which is why the tests call
  // UnregisterCallbacks before they end.
  void AddRef() override {}
  void Release() override {}
  int32_t GetConstant() override { return 0; }
  void OnItemChanged(int32_t, void*) override {}
  uint32_t GetAppointmentColour(IPlanningAppointment*) override { return 0; }
  // IsValid is asked during the callback itself: "(held)" in the text proves that the report came
  // before the appointment was detached, which a check after RemoveAt could not show.
  void OnAppointmentRemoved(IPlanningAppointment* appointment, int32_t index, int32_t flags) override {
    events.push_back("removed " + Title(appointment) + " at " + std::to_string(index) + " flags " +
                     std::to_string(flags) + (appointment->IsValid() ? " (held)" : ""));
  }
  void OnRedraw() override { events.push_back("redraw"); }
  void OnPeriodChanged(int32_t, int32_t, int32_t, int32_t) override { events.push_back("period"); }
  void OnRefreshRequest() override {}
  void OnStateChange(int32_t) override {}
  void OnPainterNotification() override {}
  void OnFirstDayOfWeek(int32_t) override {}
  void OnPainterState76() override {}
  void OnDisplayedMonth(const CDateTime*) override {}
  void OnPainterNotification2() override {}
  void OnReset() override { events.push_back("reset"); }
  void Empty39() override {}
  void Empty40() override {}
  void OnDisplayWordsReset(const CDateTime* /*date*/) override {}
  int32_t GetDisplayWord(int32_t) override { return 0; }

  // Gives plain ASCII for comparing: a code unit from 0x80 up becomes one '?', so "Réunion" reads
  // "R?union". A null text gives an empty title.
  static std::string Title(IPlanningAppointment* appointment) {
    std::string title;
    for (const char16_t* c = appointment->GetText(kPlanningTitle); c && *c; ++c) {
      title.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return title;
  }

  std::vector<std::string> events;
};

// Gives back one reference instead of deleting. A Held therefore takes over the reference a call
// returned; a borrowed pointer, such as the one Add returns, must not be put in one.
template <typename T>
struct CReleased {
  void operator()(T* object) const {
    if (object) object->Release();
  }
};
template <typename T>
using Held = std::unique_ptr<T, CReleased<T>>;

// The time is kept in milliseconds since midnight, so hour 9 becomes 32400000.
CDateTime At(int day, int hour) { return CDateTime(2026, 12, day, static_cast<uint32_t>(hour) * 3600000); }

class PlanningModelTest : public test::ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
    m_previous = Module().pHostMainObject;
    // The previous pointer is saved just before this, as TearDown has to put it back for whatever
    // runs next in the process.
    Module().pHostMainObject =
        reinterpret_cast<IHostMainObject*>(qz::testing::StandInHost().GetObject(kHostMainObject));
    m_liveAtStart = Kit().LiveObjects();
  }
  void TearDown() override {
    // Counted before Reset, so the figure is what the test itself left behind.
    EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart) << "planning objects left unreleased";
    Kit().Reset();
    Module().pHostMainObject = m_previous;
    ProcessStateFixture::TearDown();
  }
  Held<IPlanning> NewPlanning(bool scheduler) {
    // The factory is released when this returns, so the tests that use NewPlanning also rely on a
    // planning object outliving the factory that made it.
    Held<IPlanningFactory> factory(AcquirePlanningFactory(scheduler, nullptr));
    if (!factory) return nullptr;
    return Held<IPlanning>(factory->CreatePlanning(nullptr));
  }
  // Returns the appointment without a reference for the caller: the planning object holds it, and
  // a test that needs it after a removal must call AddRef first. The colour argument 0xFF000001
  // can be read back as kPlanningColour.
  static IPlanningAppointment* Add(IPlanning& planning, const char16_t* title, int day, int from, int to) {
    const CDateTime start = At(day, from), end = At(day, to);
    IPlanningAppointment* made = planning.Add(0, &start, &end, 0xFF000001, 0, 0, 0, 0);
    if (made) made->SetText(kPlanningTitle, title);
    return made;
  }
  static std::vector<std::string> Titles(IPlanning& planning, int fromDay, int toDay) {
    // The range runs from midnight of the first day to 23:00 of the last, so a single day is asked
    // for by giving it twice.
    const CDateTime from = At(fromDay, 0), to = At(toDay, 23);
    IPlanningAppointment* found[8] = {};
    const int32_t count = planning.ListRange(&from, &to, 9, found, 8);
    std::vector<std::string> titles;
    // Bounded by the array as well as by the count, so a count above 8 cannot lead past the end of
    // found.
    for (int32_t i = 0; i < count && i < 8; ++i) {
      titles.push_back(CPlanningListener::Title(found[i]));
      found[i]->Release();
    }
    return titles;
  }
  static std::vector<uint8_t> Saved(IPlanning& planning) {
    CPlanningBytes bytes;
    if (!planning.Save(&bytes, nullptr)) return {};
    // The bytes are copied because the buffer belongs to the planning object's side and must go
    // back through its own FreeData, not through this program's delete.
    std::vector<uint8_t> copy(static_cast<uint8_t*>(bytes.pData), static_cast<uint8_t*>(bytes.pData) + bytes.nSize);
    planning.FreeData(bytes.pData);
    return copy;
  }

 private:
  IHostMainObject* m_previous = nullptr;
  size_t m_liveAtStart = 0;
};

TEST_F(PlanningModelTest, MainModelGivesEachControlItsFactoryAndTheirPlanningObjects) {
  // Empties the host's call record, so that the counts below come from this test's two NewPlanning
  // calls: two requests, one for each kind of factory, and two releases.
  qz::testing::StandInHost().Reset();
  Held<IPlanning> organizer = NewPlanning(false);
  ASSERT_TRUE(organizer);
  EXPECT_EQ(organizer->GetResourceList(), nullptr);
  Held<IPlanning> scheduler = NewPlanning(true);
  ASSERT_TRUE(scheduler);
  // The list comes with a reference of its own, so it goes into a Held; leaving it out would show
  // in TearDown's count.
  Held<IResourceList> resources(scheduler->GetResourceList());
  ASSERT_TRUE(resources);
  // Each asked MainModel (11, 70) for its object, which was released after the factory.
  const auto asked = qz::testing::StandInHost().CallsNamed("GetService");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(std::string(asked[0].szText), "MainModel");
  EXPECT_EQ(asked[0].anArgs[0], 11);
  EXPECT_EQ(asked[0].anArgs[1], 70);
  EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Plan.GetOrganizerFactory").size(), 1u);
  EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Plan.GetSchedulerFactory").size(), 1u);
  EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Plan.ModelObject.Release").size(), 2u);
  EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Plan.Service.Release").size(), 2u);

  // Without MainModel, or when its object makes no factory: none.
  Kit().SetPlanningAvailable(false);
  EXPECT_EQ(AcquirePlanningFactory(false, nullptr), nullptr);
  // Made available again first, so that the null below is due to the factory answer and not to a
  // missing MainModel.
  Kit().SetPlanningAvailable(true);
  Kit().SetPlanningAnswer("Factory", 0);
  EXPECT_EQ(AcquirePlanningFactory(true, nullptr), nullptr);
}

TEST_F(PlanningModelTest, APlanningObjectHoldsListsAndRemovesAppointments) {
  Held<IPlanning> planning = NewPlanning(false);
  CPlanningListener listener;
  planning->RegisterCallbacks(&listener, &listener);
  IPlanningAppointment* meeting = Add(*planning, u"Réunion", 17, 9, 10);
  Add(*planning, u"Déjeuner", 17, 12, 13);
  Add(*planning, u"Revue", 19, 14, 16);
  ASSERT_EQ(planning->GetCount(), 3);
  EXPECT_EQ(planning->GetAt(0), meeting);
  // Three appointments have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(planning->GetAt(3), nullptr);
  EXPECT_EQ(planning->IndexOf(meeting), 0);
  CDateTime start, end;
  meeting->GetRange(&start, &end);
  EXPECT_EQ(start.m_date.Word(), At(17, 9).m_date.Word());
  EXPECT_EQ(end.m_nMilliseconds, 10u * 3600000);
  // The colour is unsigned when given to Add but read back as a signed word, where its top bit
  // makes it negative; hence the cast.
  EXPECT_EQ(meeting->GetWord(kPlanningColour), static_cast<int32_t>(0xFF000001));
  EXPECT_EQ(meeting->GetWord(kPlanningSourceRow), -1);

  // The range lists what meets it, with a reference each.
  EXPECT_EQ(Titles(*planning, 17, 17), (std::vector<std::string>{"R?union", "D?jeuner"}));
  // The 18th is empty, so the one title found comes from the appointment on the 19th.
  EXPECT_EQ(Titles(*planning, 18, 19), std::vector<std::string>{"Revue"});
  EXPECT_EQ(Titles(*planning, 20, 22), std::vector<std::string>{});

  // Removing one tells the control while the appointment still answers as held; then it
  // is no longer valid.
  meeting->AddRef();
  // Adding the three appointments may have recorded events too; clearing them leaves the removal
  // alone to compare.
  listener.events.clear();
  planning->RemoveAt(0);
  EXPECT_EQ(listener.events, std::vector<std::string>{"removed R?union at 0 flags 0 (held)"});
  // The reference taken before RemoveAt keeps the object alive, so it can still be asked here.
  // After the Release below, meeting must not be used.
  EXPECT_FALSE(meeting->IsValid());
  EXPECT_EQ(planning->IndexOf(meeting), -1);
  meeting->Release();
  planning->RemoveAt(5);  // nothing there
  planning->RemoveAll();
  EXPECT_EQ(planning->GetCount(), 0);
  // Just the last event is compared, so RemoveAll may report other things before its reset.
  EXPECT_EQ(listener.events.back(), "reset");
  planning->UnregisterCallbacks();
}

TEST_F(PlanningModelTest, LanguageValuesWrapAppointmentsAndNewOnesAreStored) {
  Held<IPlanningFactory> factory(AcquirePlanningFactory(false, nullptr));
  Held<IPlanning> planning(factory->CreatePlanning(nullptr));
  IPlanningAppointment* held = Add(*planning, u"Revue", 17, 9, 10);
  Held<IPlanningValue> wrapping(factory->MakeAppointmentValue(held));
  ASSERT_TRUE(wrapping);
  EXPECT_EQ(wrapping->GetAppointment(), held);
  // A new value's appointment is filled by the control, then stored.
  Held<IPlanningValue> fresh(factory->NewAppointmentValue());
  ASSERT_TRUE(fresh);
  IPlanningAppointment* filled = fresh->GetAppointment();
  filled->SetText(kPlanningResource, u"Salle 2");
  // Setting texts does not make an appointment valid; IsValid turns true once a planning object
  // holds it, as the check after StoreValue shows.
  EXPECT_FALSE(filled->IsValid());
  // Storing hands over the same object rather than a copy: the pointer returned equals filled,
  // which then has index 1, behind the appointment added first.
  EXPECT_EQ(factory->StoreValue(planning.get(), fresh.get()), filled);
  EXPECT_TRUE(filled->IsValid());
  EXPECT_EQ(planning->IndexOf(filled), 1);
  EXPECT_EQ(factory->StoreValue(planning.get(), fresh.get()), nullptr);  // already held
  // A copy restores what a refused change altered.
  Held<IPlanningAppointment> copy(filled->Clone());
  // This plays the refused change: the copy was taken while the text was still "Salle 2", and
  // RestoreFrom brings that text back into the same object.
  filled->SetText(kPlanningResource, u"Salle 3");
  filled->RestoreFrom(copy.get());
  EXPECT_EQ(std::u16string(filled->GetText(kPlanningResource)), u"Salle 2");
  // A factory that cannot make the value says why.
  Kit().SetPlanningAnswer("MakeValue", 0);
  EXPECT_EQ(factory->NewAppointmentValue(), nullptr);
  EXPECT_NE(std::u16string(factory->GetErrorText()), u"");
}

TEST_F(PlanningModelTest, TheBytesOfAPlanningObjectLoadIntoAnotherAndDamagedOnesChangeNothing) {
  Held<IPlanning> planning = NewPlanning(false);
  // SetWord replaces the colour that Add gave, so reading 0x00FF00 after the load proves that the
  // word was carried over and not just set by Add.
  Add(*planning, u"Réunion", 17, 9, 10)->SetWord(kPlanningColour, 0x00FF00);
  Add(*planning, u"Congés", 21, 0, 23)->SetWord(kPlanningAllDay, 1);
  planning->SetParameter(3, 45);
  planning->SetFirstDayOfWeek(7);
  const std::vector<uint8_t> bytes = Saved(*planning);
  ASSERT_FALSE(bytes.empty());

  Held<IPlanning> other = NewPlanning(false);
  CPlanningListener listener;
  other->RegisterCallbacks(&listener, &listener);
  ASSERT_TRUE(other->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr));
  EXPECT_EQ(listener.events, std::vector<std::string>{"reset"});
  // Saving the loaded object again must give identical bytes. This also covers saved values
  // without a check of their own, and it lets the loop below use the bytes as a picture of the
  // whole state.
  EXPECT_EQ(Saved(*other), bytes);
  EXPECT_EQ(other->GetParameter(3), 45);
  EXPECT_EQ(other->GetFirstDayOfWeek(), 7);
  EXPECT_EQ(other->GetAt(0)->GetWord(kPlanningColour), 0x00FF00);
  EXPECT_EQ(other->GetAt(1)->GetWord(kPlanningAllDay), 1);

  // Cut anywhere, an appointment count the bytes cannot hold, a mode or time out of
  // range, or a byte too many: refused, and the planning object keeps what it held.
  std::vector<std::vector<uint8_t>> damaged;
  // The cuts go from no bytes at all to one byte short; 28 stops just before the bytes that
  // hugeCount changes.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{28}, size_t{40}, bytes.size() - 1}) {
    damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  std::vector<uint8_t> hugeCount = bytes;
  // The fourth byte is left alone, so a little-endian count of 2 becomes 0x00FFFFFF, or 16777215:
  // too large but still positive, which tests the size check and not the sign check.
  hugeCount[28] = hugeCount[29] = hugeCount[30] = 0xFF;
  damaged.push_back(hugeCount);
  std::vector<uint8_t> badMode = bytes;
  badMode[0] = 9;
  damaged.push_back(badMode);
  std::vector<uint8_t> badTime = bytes;
  // As the top byte of a little-endian word at offset 12, 0x7F makes at least 2130706432
  // milliseconds, far beyond the 86400000 of a day.
  badTime[12 + 3] = 0x7F;  // the day's end past midnight
  damaged.push_back(badTime);
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  damaged.push_back(longer);
  for (const std::vector<uint8_t>& bad : damaged) {
    EXPECT_FALSE(other->Load(bad.data(), static_cast<uint32_t>(bad.size()), nullptr)) << bad.size();
    // Compared after each refusal, so a load that applied part of the damaged bytes before giving
    // up would be caught.
    EXPECT_EQ(Saved(*other), bytes);
  }
  other->UnregisterCallbacks();
}

TEST_F(PlanningModelTest, PeriodsAreWeeksFromTheFirstDayAndMovingThemTellsTheControl) {
  Held<IPlanning> planning = NewPlanning(false);
  CPlanningListener listener;
  planning->RegisterCallbacks(&listener, &listener);
  const CDateTime thursday = At(17, 12);  // 17 December 2026
  planning->ShowPeriod(&thursday, 2);
  CDateTime start, end;
  planning->GetPeriod(&start, &end);
  // The 17th is a Thursday, so the week goes back three days to the 14th. Its end is the Sunday
  // itself, the 20th, and not the day after.
  EXPECT_EQ(start.m_date.Word(), CDate(2026, 12, 14).Word());  // the Monday before
  EXPECT_EQ(end.m_date.Word(), CDate(2026, 12, 20).Word());
  // The new start is written into the argument, so start can be checked without another GetPeriod.
  planning->NextPeriod(&start);
  EXPECT_EQ(start.m_date.Word(), CDate(2026, 12, 21).Word());
  planning->NextPeriod(&start);
  EXPECT_EQ(start.m_date.Word(), CDate(2026, 12, 28).Word());
  planning->NextPeriod(&start);
  EXPECT_EQ(start.m_date.Word(), CDate(2027, 1, 4).Word());  // across the year
  planning->PreviousPeriod(&start);
  EXPECT_EQ(start.m_date.Word(), CDate(2026, 12, 28).Word());
  // One event from ShowPeriod, three from NextPeriod and one from PreviousPeriod make five. The
  // check stands before SetFirstDayOfWeek so that its events do not count.
  EXPECT_EQ(listener.events, std::vector<std::string>(5, "period"));
  planning->SetFirstDayOfWeek(7);  // Sunday: the week holding the 28th starts on the 27th
  planning->GetPeriod(&start, &end);
  EXPECT_EQ(start.m_date.Word(), CDate(2026, 12, 27).Word());
  // The day range and the second time pair.
  planning->SetSecondTimes(u"0730", nullptr);
  // A null leaves that time of the pair as it was, so the 07:30 set before must survive this call.
  planning->SetSecondTimes(nullptr, u"2460");  // not a time: unchanged
  CDateTime first, second;
  planning->GetSecondTimes(&first, &second);
  // 7 x 3600000 + 30 x 60000 = 27000000. The second time is still 0 because the first call passed
  // null for it and the other text was refused.
  EXPECT_EQ(first.m_nMilliseconds, 27000000u);
  EXPECT_EQ(second.m_nMilliseconds, 0u);
  planning->UnregisterCallbacks();
}

TEST_F(PlanningModelTest, ASchedulersResourceListFindsAddsAndKeepsItsResources) {
  Held<IPlanningFactory> factory(AcquirePlanningFactory(true, nullptr));
  Held<IPlanning> planning(factory->CreatePlanning(nullptr));
  Held<IResourceList> list(planning->GetResourceList());
  EXPECT_EQ(list->GetKind(), 1);
  EXPECT_EQ(list->IndexOf(u"Salle 1"), -1);
  EXPECT_EQ(list->Add(u"Salle 1"), 0);
  EXPECT_EQ(list->Add(u"Véronique"), 1);
  EXPECT_EQ(list->IndexOf(u"Véronique"), 1);
  EXPECT_EQ(std::u16string(list->GetText(1, 1)), u"Véronique");
  EXPECT_EQ(list->GetText(2, 0), nullptr);
  // Set before saving, so that the loaded list can show that the switch travels with the
  // resources.
  list->SetSwitch(1);

  CPlanningBytes bytes;
  ASSERT_TRUE(list->Save(&bytes, nullptr));
  const std::vector<uint8_t> saved(static_cast<uint8_t*>(bytes.pData),
                                   static_cast<uint8_t*>(bytes.pData) + bytes.nSize);
  list->FreeData(bytes.pData);
  Held<IPlanning> other(factory->CreatePlanning(nullptr));
  Held<IResourceList> loaded(other->GetResourceList());
  ASSERT_TRUE(loaded->Load(saved.data(), static_cast<uint32_t>(saved.size()), nullptr));
  EXPECT_EQ(loaded->GetCount(), 2);
  EXPECT_EQ(loaded->GetSwitch(), 1);
  EXPECT_EQ(loaded->IndexOf(u"Véronique"), 1);
  // A count of resources the bytes cannot hold, a kind out of 1 to 5: refused.
  std::vector<uint8_t> huge = saved;
  // With the upper bytes left alone, a little-endian count of 2 becomes 65535, more than the bytes
  // could hold.
  huge[8] = huge[9] = 0xFF;
  EXPECT_FALSE(loaded->Load(huge.data(), static_cast<uint32_t>(huge.size()), nullptr));
  std::vector<uint8_t> badKind = saved;
  badKind[0] = 6;
  EXPECT_FALSE(loaded->Load(badKind.data(), static_cast<uint32_t>(badKind.size()), nullptr));
  // The two resources loaded earlier are still there, so neither refusal emptied the list.
  EXPECT_EQ(loaded->GetCount(), 2);

  // The language value of the list comes from the scheduler's factory only.
  Held<IPlanningValue> value(factory->MakeResourceListValue(list.get()));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetResourceList(), list.get());
  Held<IPlanningFactory> organizers(AcquirePlanningFactory(false, nullptr));
  EXPECT_EQ(organizers->MakeResourceListValue(list.get()), nullptr);
}

}  // namespace
}  // namespace qz
