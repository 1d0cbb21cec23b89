#pragma once
// The period of an appointment of the organizer and scheduler controls: its
// stored start and end, its length (kept as a duration or computed by an outside
// calendar), the occurrence actually shown (after recurrence, minimum end and
// all-day rounding), the range shown on a time grid, and the tests applied to
// periods (overlap, several days, same resource).
#include <cstdint>
#include <memory>

#include "foundation/time/DateTime.h"
#include "foundation/time/Duration.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/Recurrence.h"

namespace qz {

// An outside calendar that computes the length of appointments (working hours
// and the like). Both operations answer whether they produced a result.
class IDurationResolver {
 public:
  // Slot 0: the end of a period of `duration` that starts at `start`.
  [[nodiscard]] virtual bool ComputeEnd(const CDateTime& start, const CDuration& duration, int32_t mode,
                                        int32_t resourceIndex, CDateTime& end) = 0;
  // Slot 1: the length of the period from `start` to `end`.
  [[nodiscard]] virtual bool ComputeDuration(const CDateTime& start, const CDateTime& end, int32_t mode,
                                             int32_t resourceIndex, CDuration& duration) = 0;

 protected:
  ~IDurationResolver() = default;
};

// Resolves a resource text to the name the scheduler knows it by (a known
// resource name gives its resolved text); the page-engine manager provides it.
class IResourceNameResolver {
 public:
  virtual void ResolveResourceName(const CRefString& text, CRefString& resolved) = 0;

 protected:
  ~IResourceNameResolver() = default;
};

enum EDurationMode : int32_t {
  kDurationFromEnd = 0,  // the end is stored; the length follows from start and end
  kDurationStored = 1,   // the stored duration is the length
  // any other value: the resolver computes the length with this mode
};

class CAppointment {
 public:
  CDateTime m_start;
  CDateTime m_end;
  CDateTime m_occurrenceStart;  // the period last computed by GetStart / GetEnd
  CDateTime m_occurrenceEnd;
  std::unique_ptr<CRecurrence> m_recurrence;  // owned, may be null
  CRefString m_resource;  // scheduler row: a name or a number
  int32_t m_bAllDay = 0;
  CDuration m_duration;
  int32_t m_nDurationMode = kDurationFromEnd;
  int32_t m_bPoint = 0;  // the occurrence ends where it starts
  CDateTime m_minimumEnd;  // when set, an occurrence never ends before it

  CAppointment() = default;
  CAppointment(const CAppointment&) = delete;
  CAppointment& operator=(const CAppointment&) = delete;
  virtual ~CAppointment() = default;

  // Every field (the recurrence with a fresh copy of its rule), then CopyHook.
  void CopyFrom(const CAppointment& other);

  void SetRange(const CDateTime& start, const CDateTime& end);
  void SetRangeAndDuration(const CDateTime& start, const CDateTime& end, IDurationResolver* resolver);
  void SetStart(const CDateTime& start);

  // 0 for an empty resource text, -1 when it does not start with a digit, else
  // its decimal value.
  int32_t ResourceIndex() const;

  void GetOccurrence(CDateTime& start, CDateTime& end, IDurationResolver* resolver) const;
  const CDateTime& GetStart();
  const CDateTime& GetEnd(IDurationResolver* resolver);
  // The occurrence as shown on a grid of `step`.
  void GetDisplayRange(CDateTime& start, CDateTime& end, const CDuration& step, IDurationResolver* resolver) const;
  // Touching periods overlap.
  bool Overlaps(const CAppointment& other) const;
  bool IsMultiDay(IDurationResolver* resolver) const;
  // Both texts resolved (when a resolver is given), then compared without case and
  // accents.
  bool HasSameResource(const CRefString& text, IResourceNameResolver* names) const;

 protected:
  // Hooks of the owning control's appointment class.
  virtual void CopyHook(const CAppointment& /*other*/) {}
  // True when the length never depends on the resolver.
  virtual bool IsFixedLength() const { return false; }
  // True when the owner places the occurrence itself (no rule search).
  virtual bool PlacesOccurrence() const { return false; }
};

}  // namespace qz
