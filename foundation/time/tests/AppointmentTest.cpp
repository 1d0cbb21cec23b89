/*
 * Checks how a recurrence finds and steps its occurrences, and how an appointment derives its
 * start, end and display range. Two helpers build active recurrences and weekday rules, and
 * instants are written as digit texts that At reads and Text turns back for comparison. The
 * recurrence tests come first, because the last appointment test attaches a rule recurrence and
 * expects the appointment to move to the day it allows. Small local resolvers stand in for an
 * outside calendar and a resource directory, so that results with and without them can be
 * compared.
 */
#include "foundation/time/Appointment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/time/Recurrence.h"
#include "foundation/testing/DateTimeText.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

using test::At;
using test::Text;

// Months and days are left open, so the weekday set alone picks the day. Empty hours and minutes
// texts are expected to parse and leave their sets empty; such a rule has no time of day, and the
// tests then expect the series to keep the time of its start.
std::unique_ptr<CScheduledTimeRule> Rule(const char16_t* weekdays, const char16_t* hours, const char16_t* minutes) {
  auto rule = std::make_unique<CScheduledTimeRule>();
  int code = 0;
  int pos = 0;
  EXPECT_TRUE(rule->ParseMonths(u"*", code, pos));
  EXPECT_TRUE(rule->ParseDays(u"*", code, pos));
  EXPECT_TRUE(rule->ParseWeekdays(weekdays, code, pos));
  EXPECT_TRUE(rule->ParseHours(hours, code, pos));
  EXPECT_TRUE(rule->ParseMinutes(minutes, code, pos));
  // With the flag set, FindNext takes instants as local time, so expected values don't depend on a
  // time-zone conversion.
  rule->m_nLocalTime = 1;
  return rule;
}

// Without an end date m_endDate keeps its default value, which the case "end-date limit without a
// date" relies on to get no occurrence.
CRecurrence Recurrence(int32_t kind, int32_t limitKind = kRecurLimitAutomatic, int32_t count = 0,
                       const char16_t* endDate = nullptr) {
  CRecurrence r;
  r.m_bActive = 1;
  r.m_nKind = kind;
  r.m_nLimitKind = limitKind;
  r.m_nCount = count;
  if (endDate != nullptr) r.m_endDate = At(endDate);
  return r;
}

class RecurrenceTest : public test::ProcessStateFixture {};

// The monthly cases show that the day is taken from the series start and not from the previous,
// shortened occurrence: a series from 31 January gives 29 February, then 31 March, then 30 April.
// The limits count the start itself: three daily occurrences from 1 May 09:00 end on 3 May 09:00,
// so a target of 10:00 that day finds nothing. A target equal to an occurrence returns that
// occurrence.
TEST_F(RecurrenceTest, NextOccurrenceOfPeriodicSeries) {
  const struct {
    const char* name;
    CRecurrence recurrence;
    const char16_t* start;
    const char16_t* target;
    const char16_t* next;  // null: none
  } cases[] = {
      {"weekly, Monday 09:00, target Wednesday", Recurrence(kRecurWeekly), u"202405060900", u"202405080000",
       u"202405130900"},
      {"weekly, target the start", Recurrence(kRecurWeekly), u"202405060900", u"202405060900", u"202405060900"},
      {"daily, later the same day", Recurrence(kRecurDaily), u"202405060900", u"202405080901", u"202405090900"},
      {"daily, five years on", Recurrence(kRecurDaily), u"201905060900", u"202405080900", u"202405080900"},
      {"monthly on the 31st, February", Recurrence(kRecurMonthly), u"202401311000", u"202402011000",
       u"202402291000"},
      {"monthly on the 31st keeps the 31st", Recurrence(kRecurMonthly), u"202401311000", u"202403011000",
       u"202403311000"},
      {"monthly on the 31st, after April", Recurrence(kRecurMonthly), u"202401311000", u"202404051000",
       u"202404301000"},
      {"monthly on the 31st, after April 30", Recurrence(kRecurMonthly), u"202401311000", u"202405011000",
       u"202405311000"},
      {"yearly on 29 February", Recurrence(kRecurYearly), u"202402290800", u"202703010000", u"202802290800"},
      {"yearly, same day later", Recurrence(kRecurYearly), u"202002290800", u"202102280900", u"202202280800"},
      {"count 3, third occurrence", Recurrence(kRecurDaily, kRecurLimitCount, 3), u"202405010900",
       u"202405030800", u"202405030900"},
      {"count 3, after the third", Recurrence(kRecurDaily, kRecurLimitCount, 3), u"202405010900",
       u"202405031000", nullptr},
      {"automatic limit takes the count", Recurrence(kRecurWeekly, kRecurLimitAutomatic, 2), u"202405060900",
       u"202405140000", nullptr},
      {"end date", Recurrence(kRecurDaily, kRecurLimitEndDate, 0, u"202405031200"), u"202405010900",
       u"202405030000", u"202405030900"},
      {"after the end date", Recurrence(kRecurDaily, kRecurLimitEndDate, 0, u"202405031200"), u"202405010900",
       u"202405040000", nullptr},
      {"end-date limit without a date", Recurrence(kRecurDaily, kRecurLimitEndDate), u"202405010900",
       u"202405040000", nullptr},
      {"start after target", Recurrence(kRecurDaily), u"202405010900", u"202404300000", nullptr},
      {"unknown kind", Recurrence(7), u"202405010900", u"202405020000", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDateTime out;
    const bool found = c.recurrence.NextOccurrence(At(c.start), At(c.target), out);
    // This has to end the test on a mismatch: an unexpected find would otherwise compare the text
    // with a null c.next.
    ASSERT_EQ(found, c.next != nullptr);
    if (found) {
      EXPECT_EQ(Text(out), c.next);
    }
  }
  // The kind and dates would give an occurrence, so the cleared active flag is the one reason for
  // the refusal.
  CRecurrence inactive = Recurrence(kRecurDaily);
  inactive.m_bActive = 0;
  CDateTime out;
  EXPECT_FALSE(inactive.NextOccurrence(At(u"20240501"), At(u"20240502"), out));
  // A default-constructed start must give no occurrence, even with a usable target.
  EXPECT_FALSE(Recurrence(kRecurDaily).NextOccurrence(CDateTime(), At(u"20240502"), out));
}

// Rules without hours take the time of day from the start: a series begun on Monday 2019-01-07 at
// 14:00 is still expected at 14:00 in 2024. Counting begins with the first day the rule allows.
// From Sunday 5 May with count 2 the occurrences are 6 and 13 May, so the start uses up none of
// the count.
TEST_F(RecurrenceTest, NextOccurrenceByRule) {
  const struct {
    const char* name;
    const char16_t* weekdays;
    const char16_t* hours;
    const char16_t* minutes;
    int32_t count;
    const char16_t* start;
    const char16_t* target;
    const char16_t* next;
  } cases[] = {
      {"Mondays, five years on", u"1", u"", u"", 0, u"201901071400", u"202405080000", u"202405131400"},
      {"Mondays, the start matches but lies before the target", u"1", u"", u"", 0, u"202405061400",
       u"202405061500", u"202405131400"},
      {"Mondays, target earlier that Monday", u"1", u"", u"", 0, u"202405061400", u"202405061400",
       u"202405061400"},
      {"Mondays, a target on a Monday before the time", u"1", u"", u"", 0, u"201901071400", u"202405131000",
       u"202405131400"},
      {"every day 09:30", u"*", u"9", u"30", 0, u"201901010930", u"202405081000", u"202405090930"},
      {"every day 09:30, target matches", u"*", u"9", u"30", 0, u"201901010930", u"202405080930",
       u"202405080930"},
      {"count 3, third Monday", u"1", u"", u"", 3, u"202405061400", u"202405201400", u"202405201400"},
      {"count 3, past the third Monday", u"1", u"", u"", 3, u"202405061400", u"202405211400", nullptr},
      {"count 2, start not on the rule", u"1", u"", u"", 2, u"202405051400", u"202405131400", u"202405131400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A count of 0 in the table means an unlimited series; it selects the automatic limit, which
    // then has no count to apply.
    CRecurrence r = Recurrence(kRecurByRule, c.count ? kRecurLimitCount : kRecurLimitAutomatic, c.count);
    r.m_rule = Rule(c.weekdays, c.hours, c.minutes);
    CDateTime out;
    const bool found = r.NextOccurrence(At(c.start), At(c.target), out);
    ASSERT_EQ(found, c.next != nullptr);
    if (found) {
      EXPECT_EQ(Text(out), c.next);
    }
  }
  // The kind asks for a rule but m_rule is null; the search must report nothing found.
  CRecurrence noRule = Recurrence(kRecurByRule);
  CDateTime out;
  EXPECT_FALSE(noRule.NextOccurrence(At(u"20240501"), At(u"20240502"), out));
}

// Advance changes the instant in place and knows no series start, so a month after 31 January is
// 29 February and a year after 29 February 2024 is 28 February 2025. By rule it must move past the
// current match: Monday 6 May goes to 13 May and does not stay where it is.
TEST_F(RecurrenceTest, AdvanceByKind) {
  const struct {
    int32_t kind;
    const char16_t* from;
    const char16_t* to;
  } cases[] = {
      {kRecurDaily, u"202402281015", u"202402291015"},
      {kRecurWeekly, u"202402281015", u"202403061015"},
      {kRecurMonthly, u"202401311015", u"202402291015"},
      {kRecurYearly, u"202402291015", u"202502281015"},
      {kRecurByRule, u"202405061015", u"202405131015"},  // Mondays, the time of day kept
  };
  for (const auto& c : cases) {
    CRecurrence r = Recurrence(c.kind);
    // The Monday rule is attached for every kind, yet the daily, weekly, monthly and yearly
    // results follow from their own step.
    r.m_rule = Rule(u"1", u"", u"");
    CDateTime when = At(c.from);
    ASSERT_TRUE(r.Advance(when)) << c.kind;
    EXPECT_EQ(Text(when), c.to) << c.kind;
  }
  CRecurrence other = Recurrence(9);
  CDateTime when = At(u"20240101");
  EXPECT_FALSE(other.Advance(when));
}

// A copy must own a separate rule object with equal contents; different pointers together with
// equal hour sets show a deep copy. Count and texts have to come along too.
TEST_F(RecurrenceTest, CopyTakesItsOwnRule) {
  CRecurrence r = Recurrence(kRecurByRule, kRecurLimitCount, 4);
  r.m_rule = Rule(u"1", u"9", u"0");
  r.m_texts[2].AssignText(u"note");
  const CRecurrence copy(r);
  // Ends the test on null, since the lines below dereference the copied rule.
  ASSERT_NE(copy.m_rule, nullptr);
  EXPECT_NE(copy.m_rule.get(), r.m_rule.get());
  EXPECT_EQ(copy.m_rule->m_nHours, r.m_rule->m_nHours);
  EXPECT_EQ(copy.m_nCount, 4);
  EXPECT_EQ(std::u16string(copy.m_texts[2].GetText()), u"note");
}

// An outside calendar whose periods last twice the stored duration.
class CDoublingResolver final : public IDurationResolver {
 public:
  // Stores the mode and resource index it was called with, so that a test can check what the
  // appointment passed on. The end is the start plus twice the stored duration.
  bool ComputeEnd(const CDateTime& start, const CDuration& duration, int32_t mode, int32_t resourceIndex,
                  CDateTime& end) override {
    lastMode = mode;
    lastResource = resourceIndex;
    end = start;
    return end.AddMilliseconds(2 * duration.m_nMilliseconds);
  }
  bool ComputeDuration(const CDateTime& start, const CDateTime& end, int32_t mode, int32_t resourceIndex,
                       CDuration& duration) override {
    lastMode = mode;
    lastResource = resourceIndex;
    // A SetBetween result other than 0 counts as failure and skips the halving. The comma
    // expression halves the span and yields true, making this the inverse of ComputeEnd: two hours
    // are stored as one.
    return duration.SetBetween(end, start) == 0 && (duration.m_nMilliseconds /= 2, true);
  }
  // The initial values differ from what the tests expect after a call; -1 would not do for the
  // resource, because ResourceIndex returns it for a text without a leading number.
  int32_t lastMode = -1;
  int32_t lastResource = -99;
};

class AppointmentTest : public test::ProcessStateFixture {};

TEST_F(AppointmentTest, OccurrencesAndMultiDay) {
  CAppointment a;
  // Start and end are equal on purpose: in stored mode the end must come from the duration, 23:00
  // plus 90 minutes, which is 00:30 the next day.
  a.SetRange(At(u"202405062300"), At(u"202405062300"));
  a.m_nDurationMode = kDurationStored;
  a.m_duration = CDuration(90 * kMillisPerMinute);
  EXPECT_EQ(Text(a.GetEnd(nullptr)), u"202405070030");
  EXPECT_TRUE(a.IsMultiDay(nullptr));

  // An end exactly at midnight still belongs to the day before; one millisecond later the
  // appointment spans two days.
  CAppointment midnight;
  midnight.SetRange(At(u"202405062300"), At(u"202405070000"));
  EXPECT_FALSE(midnight.IsMultiDay(nullptr));
  midnight.SetRange(At(u"202405062300"), At(u"20240507000000001"));
  EXPECT_TRUE(midnight.IsMultiDay(nullptr));

  CAppointment backwards;  // an end before the start ends at the start
  backwards.SetRange(At(u"202405061000"), At(u"202405060900"));
  EXPECT_EQ(Text(backwards.GetEnd(nullptr)), u"202405061000");

  // The point flag overrides the stored end of 12:00, so start and end coincide.
  CAppointment point;
  point.SetRange(At(u"202405061000"), At(u"202405061200"));
  point.m_bPoint = 1;
  EXPECT_EQ(Text(point.GetEnd(nullptr)), u"202405061000");

  // All-day appointments widen to whole days: the start drops to 00:00 and the end rises to
  // 23:59:59 of its own day.
  CAppointment allDay;
  allDay.SetRange(At(u"202405061000"), At(u"202405071200"));
  allDay.m_bAllDay = 1;
  EXPECT_EQ(Text(allDay.GetStart()), u"202405060000");
  EXPECT_EQ(Text(allDay.GetEnd(nullptr)), u"20240507235959");
  EXPECT_TRUE(allDay.IsMultiDay(nullptr));
}

TEST_F(AppointmentTest, DurationModesAndResolver) {
  CDoublingResolver resolver;
  CAppointment a;
  // Only the leading digits form the resource index, so the resolver should receive 12.
  a.m_resource.AssignText(u"12abc");
  a.m_nDurationMode = 5;
  // The resolver halves the two-hour span, so one hour is stored. GetEnd through the same resolver
  // doubles it back to 12:00, while without one the plain hour gives 11:00.
  a.SetRangeAndDuration(At(u"202405061000"), At(u"202405061200"), &resolver);
  EXPECT_EQ(a.m_duration.m_nMilliseconds, kMillisPerHour);
  EXPECT_EQ(resolver.lastMode, 5);
  EXPECT_EQ(resolver.lastResource, 12);
  EXPECT_EQ(Text(a.GetEnd(&resolver)), u"202405061200");
  EXPECT_EQ(Text(a.GetEnd(nullptr)), u"202405061100");  // without a resolver: start + duration
  // The minimum end is a lower bound: 11:30 replaces the computed 11:00.
  a.m_minimumEnd = At(u"202405061130");
  EXPECT_EQ(Text(a.GetEnd(nullptr)), u"202405061130");

  CAppointment b;  // mode 0 without a resolver: the difference is kept, mode 1
  b.SetRangeAndDuration(At(u"202405061000"), At(u"202405061245"), nullptr);
  EXPECT_EQ(b.m_nDurationMode, kDurationStored);
  EXPECT_EQ(b.m_duration.m_nMilliseconds, 165 * kMillisPerMinute);

  CAppointment c;  // mode 0: moving the start keeps the length
  c.SetRange(At(u"202405061000"), At(u"202405061130"));
  // The 90 minutes between 10:00 and 11:30 move along, so the end crosses midnight to 00:30.
  c.SetStart(At(u"202405062300"));
  EXPECT_EQ(Text(c.m_end), u"202405070030");

  const struct {
    const char16_t* resource;
    int32_t index;
  } indexes[] = {{u"", 0}, {u"Room", -1}, {u"7", 7}, {u"42 b", 42}};
  for (const auto& r : indexes) {
    CAppointment x;
    // For the empty text the resource is left as constructed, and its index is 0; a text without a
    // leading number gives -1 instead.
    if (r.resource[0] != 0) x.m_resource.AssignText(r.resource);
    EXPECT_EQ(x.ResourceIndex(), r.index);
  }
}

// The step chooses the grid. At one day both ends widen: an end at 13:15 shows as 23:59:59 and one
// at 11:00 as the following midnight. On the 12-hour grid an end that would snap down onto the
// shown start moves to the next line, so 10:30 to 11:00 shows as 00:00 to 12:00. On the hour grid
// an empty period gets one step of length, and other times stay as stored.
TEST_F(AppointmentTest, DisplayRanges) {
  const struct {
    const char* name;
    const char16_t* start;
    const char16_t* end;
    int64_t step;
    const char16_t* shownStart;
    const char16_t* shownEnd;
  } cases[] = {
      // A 12-hour grid snaps both ends down to the grid: the end 13:15 shows as 12:00.
      {"12-hour grid", u"202405061030", u"202405061315", 12 * kMillisPerHour, u"202405060000", u"202405061200"},
      {"12-hour grid, end in the first half", u"202405061030", u"202405061100", 12 * kMillisPerHour,
       u"202405060000", u"202405061200"},
      {"12-hour grid, ending at the last second", u"202405061330", u"20240506235959", 12 * kMillisPerHour,
       u"202405061200", u"20240506235959"},
      {"12-hour grid, ending at midnight", u"202405061330", u"202405070000", 12 * kMillisPerHour,
       u"202405061200", u"20240506235959"},
      {"day grid, afternoon end", u"202405061030", u"202405061315", kMillisPerDay, u"202405060000",
       u"20240506235959"},
      {"day grid, morning end", u"202405060830", u"202405061100", kMillisPerDay, u"202405060000",
       u"202405070000"},
      {"hour grid, empty period", u"202405061030", u"202405061030", kMillisPerHour, u"202405061030",
       u"202405061130"},
      {"hour grid, as stored", u"202405061030", u"202405061315", kMillisPerHour, u"202405061030",
       u"202405061315"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAppointment a;
    a.SetRange(At(c.start), At(c.end));
    CDateTime start;
    CDateTime end;
    a.GetDisplayRange(start, end, CDuration(c.step), nullptr);
    EXPECT_EQ(Text(start), c.shownStart);
    EXPECT_EQ(Text(end), c.shownEnd);
  }
}

// Touching ranges count as overlapping: one ending at 11:00 meets one starting at 11:00, but not
// one starting at 11:01. Both directions are checked because the relation must be symmetric.
TEST_F(AppointmentTest, OverlapsAndResources) {
  CAppointment a;
  CAppointment b;
  a.SetRange(At(u"202405061000"), At(u"202405061100"));
  b.SetRange(At(u"202405061100"), At(u"202405061200"));
  EXPECT_TRUE(a.Overlaps(b));
  EXPECT_TRUE(b.Overlaps(a));
  b.SetRange(At(u"202405061101"), At(u"202405061200"));
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_FALSE(b.Overlaps(a));

  // Resource names are compared without regard to case or accents.
  a.m_resource.AssignText(u"Salle \u00c9t\u00e9");
  EXPECT_TRUE(a.HasSameResource(CRefString(u"salle ete"), nullptr));
  EXPECT_FALSE(a.HasSameResource(CRefString(u"salle hiver"), nullptr));
  // Translates "1" and leaves `resolved` untouched for other texts. The same "1" must therefore
  // match with this resolver and fail without it.
  struct CNames final : IResourceNameResolver {
    void ResolveResourceName(const CRefString& text, CRefString& resolved) override {
      if (std::u16string(text.GetText()) == u"1") resolved.AssignText(u"SALLE ETE");
    }
  } names;
  EXPECT_TRUE(a.HasSameResource(CRefString(u"1"), &names));
  EXPECT_FALSE(a.HasSameResource(CRefString(u"1"), nullptr));
}

TEST_F(AppointmentTest, RuleRecurrencePlacesTheOccurrence) {
  CAppointment a;
  a.SetRange(At(u"202405051000"), At(u"202405051130"));  // a Sunday
  a.m_recurrence = std::make_unique<CRecurrence>(Recurrence(kRecurByRule));
  a.m_recurrence->m_rule = Rule(u"1", u"", u"");
  // The Sunday appointment moves to Monday 6 May with its time of day kept. m_occurrenceEnd is
  // read after GetStart because nothing earlier in this test works with the finished rule; it
  // keeps the 90-minute length.
  EXPECT_EQ(Text(a.GetStart()), u"202405061000");
  EXPECT_EQ(Text(a.m_occurrenceEnd), u"202405061130");

  CAppointment copy;
  copy.CopyFrom(a);
  ASSERT_NE(copy.m_recurrence, nullptr);
  EXPECT_NE(copy.m_recurrence->m_rule.get(), a.m_recurrence->m_rule.get());
  EXPECT_EQ(Text(copy.GetStart()), u"202405061000");
  // Copying onto itself must not release the recurrence before it has been read.
  copy.CopyFrom(copy);
  EXPECT_NE(copy.m_recurrence, nullptr);
}

}  // namespace
}  // namespace qz
