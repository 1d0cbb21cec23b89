#pragma once
// What the page records while it answers an AJAX request: the designator of a changed
// property (CPropertyRef), the access list of (element, property) pairs, and the
// pending list or table answer of the request.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/errors/XError.h"

namespace qz {

class CElement;
struct CPropertyChange;

// A changed property: the property number (-1 the whole element), the form (-1 a plain
// property; 0, 1 or 2 a row-scoped refresh) and two indexes (-1 none).
class CPropertyRef {
 public:
  int32_t m_nProperty = -1;
  int32_t m_nForm = -1;
  int64_t m_llIndex1 = -1;
  int64_t m_llIndex2 = -1;

  static CPropertyRef Plain(int32_t property) { return {property, -1, -1, -1}; }
  static CPropertyRef Form0(int64_t index1, int64_t index2) { return {-1, 0, index1, index2}; }
  static CPropertyRef Form1(int64_t index1, int64_t index2) { return {-1, 1, index1, index2}; }
  static CPropertyRef Form2(int64_t index2) { return {-1, 2, -1, index2}; }
  // The same form and indexes with another property.
  CPropertyRef WithProperty(int32_t property) const { return {property, m_nForm, m_llIndex1, m_llIndex2}; }

  // The controls report a change as a property and five words: the form, then the two
  // indexes as low and high halves.
  static CPropertyRef FromChange(const CPropertyChange& change);
  CPropertyChange ToChange() const;

  bool operator==(const CPropertyRef&) const = default;
};

// The elements and properties changed during the current request, in the order of
// recording. Each element is present at most once per property and held with one
// reference from its first recording until the list is cleared. Beside the list, an
// open-addressing table gives each recorded element a bit set of its recorded
// properties, which answers "already recorded?" in constant time with one table entry
// per element whatever the number of changes.
class CAccessList {
 public:
  struct CEntry {
    CElement* pElement;
    int32_t nProperty;
  };

  CAccessList() = default;
  CAccessList(const CAccessList&) = delete;
  CAccessList& operator=(const CAccessList&) = delete;
  ~CAccessList() { Clear(); }

  // Appends the pair (taking a reference on the element) unless it is present;
  // answers true when it was appended.
  bool Add(CElement* element, int32_t property);
  bool Contains(CElement* element, int32_t property) const;
  // Tells each element, in order, that its access ended, releases it and empties the list.
  void Clear();
  // The entries sorted by element identifier (creation order, or what a saved state
  // gave back; elements sharing one stay apart, in recording order), then property
  // number: the order in which the answer is written, the same on every run.
  std::vector<CEntry> Sorted() const;
  const std::vector<CEntry>& Entries() const { return m_tabEntries; }
  size_t Size() const { return m_tabEntries.size(); }
  bool IsEmpty() const { return m_tabEntries.empty(); }
  void Reserve(size_t count);

 private:
  // The properties -1 to 136 recorded for one element, one bit each (bit P + 1).
  struct CElementSlot {
    const CElement* pElement;
    uint64_t anBits[3];
  };
  struct COddKey {
    const CElement* pElement;
    int32_t nProperty;
  };
  static size_t HashElement(const CElement* element);
  // The slot of the element, or the free slot where it belongs.
  size_t FindSlot(const CElement* element) const;
  void RebuildSlots(size_t size);

  std::vector<CEntry> m_tabEntries;
  // One slot per recorded element: a power of two in size, at most half full; free
  // slots have a null element.
  std::vector<CElementSlot> m_tabSlots;
  size_t m_nElements = 0;
  // Pairs whose property is outside -1 to 136 (rare): searched in order.
  std::vector<COddKey> m_tabOddKeys;
};

// The pending list or table answer of the current request (at most one per page): the
// control (held with a reference), the scroll figures and an error copied from the
// maker's error object when that one holds an error.
class CPendingListAnswer {
 public:
  // words: start (two words), count, total (two), second total (two), end flag, first
  // displayed row (two).
  CPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error);
  ~CPendingListAnswer();
  CPendingListAnswer(const CPendingListAnswer&) = delete;
  CPendingListAnswer& operator=(const CPendingListAnswer&) = delete;

  bool SameAs(const CPendingListAnswer& other) const;

  CElement* m_pControl;
  int64_t m_llStart;
  int32_t m_nCount;
  int64_t m_llTotal;
  int64_t m_llTotal2;
  int32_t m_bEnd;
  int64_t m_llFirst;
  CXError m_oError;
};

}  // namespace qz
