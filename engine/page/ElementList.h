#pragma once
// CElementList: the page's controls in the order they joined it, each listed once.
// Adding and removing cost the same whatever the page's size: a removal leaves a hole
// that iteration skips, and the holes are squeezed out (keeping the order) once they
// outnumber the listed elements, so that a walk over the list stays proportional to
// what it holds. The list takes no references.
//
// Adding only appends: an element added again is found, and its later copy dropped, by
// the next call that reads the list. A page load adds every control once and may read
// nothing before the page goes, so the index of positions (what removals and the check
// for elements already listed use) is made at the first call that needs it, in one go.
//
// The list also answers the listed elements of one type code (the pagers a list change
// refreshes) from a registry rebuilt only after the list changed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace qz {

class CElement;

class CElementList {
 public:
  // Iterates over the listed elements in order, passing over the holes.
  class const_iterator {
   public:
    using value_type = CElement*;
    using difference_type = std::ptrdiff_t;
    using reference = CElement* const&;
    using pointer = CElement* const*;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    const_iterator(CElement* const* at, CElement* const* end) : m_at(at), m_end(end) { Skip(); }
    CElement* operator*() const { return *m_at; }
    const_iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
    bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

   private:
    void Skip() {
      while (m_at != m_end && !*m_at) ++m_at;
    }
    CElement* const* m_at = nullptr;
    CElement* const* m_end = nullptr;
  };

  const_iterator begin() const {
    Settle();
    return {m_tabSlots.data(), m_tabSlots.data() + m_tabSlots.size()};
  }
  const_iterator end() const {
    Settle();
    CElement* const* last = m_tabSlots.data() + m_tabSlots.size();
    return {last, last};
  }
  size_t size() const {
    Settle();
    return m_tabSlots.size() - m_nHoles;
  }
  bool empty() const { return size() == 0; }
  // At least size(), without settling the elements added since the list was last read:
  // what a caller sizing room for the list needs.
  size_t SizeBound() const { return m_tabSlots.size() - m_nHoles; }
  // The i-th listed element (i below size()).
  CElement* operator[](size_t i) const;
  // A copy of the listed elements, for callers whose work may change the list.
  operator std::vector<CElement*>() const;

  // Lists the element at the end; an element already listed stays where it is. A
  // failed allocation leaves the list as it was.
  void push_back(CElement* element);
  // Unlists the element: false when it was not listed.
  bool erase(CElement* element);
  void clear();
  bool contains(CElement* element) const;

  // The listed elements whose type code is `type`, in list order. The answer holds
  // until the list changes; an element's type code is taken once it is listed and
  // asked for.
  const std::vector<CElement*>& OfType(int32_t type) const;

 private:
  // One slot of the index: a listed element and its place in m_tabSlots.
  struct CKey {
    CElement* pElement;
    size_t nPosition;
  };
  // Checks the elements added since the list was last read: a second copy of an element
  // goes, the others enter the index. Allocates nothing when the index has room; when
  // it cannot get room, the index goes and the copies are found by comparing: the list
  // stays right, only slower.
  void Settle() const {
    if (m_nChecked != m_tabSlots.size()) SettleAdded();
  }
  void SettleAdded() const;
  // Makes the index again for `count` elements (the listed ones among them); false,
  // with no index, when the room cannot be had.
  bool RemakeIndex(size_t count) const;
  // Squeezes the holes out, keeping the order.
  void Compact() const;
  // Where the element is in m_tabSlots; SIZE_MAX when it is not listed. Settled lists only.
  size_t PositionOf(const CElement* element) const;
  // The index: open addressing with linear probing over a power-of-two number of keys,
  // at most half used; a null key is a free slot.
  size_t Home(const CElement* element) const;
  // The slot of the element, or the free slot where it would go.
  size_t Probe(const CElement* element) const;
  // Empties the slot and moves the keys after it back (no deletion markers).
  void EraseSlot(size_t slot);

  // The listed elements and holes, then those added since the list was last read (from
  // m_nChecked on: no holes there, and maybe copies).
  mutable std::vector<CElement*> m_tabSlots;
  mutable size_t m_nChecked = 0;
  mutable size_t m_nHoles = 0;
  // The index of the settled elements, empty when not made (or not to be had).
  mutable std::vector<CKey> m_tabKeys;
  // The registry of one type code, valid while m_bTypedValid.
  mutable std::vector<CElement*> m_tabTyped;
  mutable int32_t m_nTyped = 0;
  mutable bool m_bTypedValid = false;
};

}  // namespace qz
