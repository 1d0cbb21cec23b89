#pragma once
// Walking memory content: the row sources read a language variable through the first
// enumeration interface it offers, whatever its kind (E1 to E5, RowSourceHost.h).
// Every fetch answers kFetchElement with an element (one reference for the caller),
// kFetchEnd past the end or kFetchMissing for a slot without an element. The
// enumerators release every interface they hold when destroyed.
#include <cstdint>

#include "controls/lists/RowSourceHost.h"

namespace qz {

// E4 or E5 walked by index: the adapter keeps the index itself.
class CIndexAdapter {
 public:
  CIndexAdapter() = default;
  ~CIndexAdapter();
  CIndexAdapter(const CIndexAdapter&) = delete;
  CIndexAdapter& operator=(const CIndexAdapter&) = delete;

  // Takes over one reference of the interface (at most one is ever set).
  void Set(IContentEnumeration4* e4) { m_pE4 = e4; }
  void Set(IContentEnumeration5* e5) { m_pE5 = e5; }
  bool IsSet() const { return m_pE4 || m_pE5; }
  void First() { m_nIndex = 0; }
  void Next() {
    if (m_nIndex >= 0) ++m_nIndex;
  }
  void Last(CHostCallInfo* call) { m_nIndex = Count(call) - 1; }
  void Previous() {
    if (m_nIndex >= 0) --m_nIndex;
  }
  void GoTo(int64_t index) { m_nIndex = index; }
  int64_t Index() const { return m_nIndex; }
  // The element at the index; past either end kFetchEnd, and the index becomes -1.
  int32_t Get(CHostCallInfo* call, IHostContentElement** out);

 private:
  int64_t Count(CHostCallInfo* call);

  IContentEnumeration4* m_pE4 = nullptr;
  IContentEnumeration5* m_pE5 = nullptr;
  int64_t m_nIndex = -1;
};

// Forward enumeration over E1, E2, E3, E4 or E5 (the first the content offers).
class CContentEnumerator {
 public:
  explicit CContentEnumerator(IHostContent* content);
  ~CContentEnumerator();
  CContentEnumerator(const CContentEnumerator&) = delete;
  CContentEnumerator& operator=(const CContentEnumerator&) = delete;

  // False when the content offers no enumeration.
  bool IsAvailable() const;
  int32_t First(CHostCallInfo* call, IHostContentElement** out);
  int32_t Next(CHostCallInfo* call, IHostContentElement** out);

 private:
  IContentEnumeration1* m_pE1 = nullptr;
  IContentEnumeration2* m_pE2 = nullptr;
  IContentEnumeration3* m_pE3 = nullptr;
  CIndexAdapter m_oIndex;
};

// Enumeration both ways with indexes, over E3, E4 or E5.
class CKeyedContentEnumerator {
 public:
  explicit CKeyedContentEnumerator(IHostContent* content);
  ~CKeyedContentEnumerator();
  CKeyedContentEnumerator(const CKeyedContentEnumerator&) = delete;
  CKeyedContentEnumerator& operator=(const CKeyedContentEnumerator&) = delete;

  bool IsAvailable() const { return m_pE3 || m_oIndex.IsSet(); }
  // The capability flags: the elements have keys; they are read by key (which
  // decides keyed reading).
  int32_t HasKeys() const { return m_bHasKeys; }
  int32_t IsKeyed() const { return m_bKeyed; }

  int32_t First(CHostCallInfo* call, IHostContentElement** out);
  int32_t Next(CHostCallInfo* call, IHostContentElement** out);
  int32_t Last(CHostCallInfo* call, IHostContentElement** out);
  int32_t Previous(CHostCallInfo* call, IHostContentElement** out);
  int32_t Get(CHostCallInfo* call, IHostContentElement** out);
  int64_t Index() const;
  int32_t GoTo(CHostCallInfo* call, int64_t index, IHostContentElement** out);

 private:
  IContentEnumeration3* m_pE3 = nullptr;
  CIndexAdapter m_oIndex;
  int32_t m_bHasKeys = 0;
  int32_t m_bKeyed = 0;
};

}  // namespace qz
