/*
 * Walks the elements of a memory content, forward or both ways, over whichever enumeration
 * interface the constructor found. E1 to E3 keep their own place, so the walkers only pass the
 * moves on; for E4 and E5 CIndexAdapter holds an index and checks it against the count at each
 * fetch. A walk has to begin with First (or Last or GoTo in the keyed walker): the index starts at
 * -1, and Next and Previous leave a negative index alone.
 */
#include "controls/lists/ContentEnumerators.h"

namespace qz {

CIndexAdapter::~CIndexAdapter() {
  if (m_pE4) m_pE4->Release();
  if (m_pE5) m_pE5->Release();
}

int64_t CIndexAdapter::Count(CHostCallInfo* call) {
  return m_pE4 ? m_pE4->GetCount(call) : m_pE5 ? m_pE5->GetCount(call) : 0;
}

int32_t CIndexAdapter::Get(CHostCallInfo* call, IHostContentElement** out) {
  *out = nullptr;
  // The count is asked again at each fetch, so content that shrinks during a walk ends it early.
  // With 3 elements index 3 gives kFetchEnd and turns into -1, and further calls of Next then stay
  // at the end. With no interface set the count is 0, which keeps the last line from reaching a
  // null m_pE5.
  if (m_nIndex < 0 || m_nIndex >= Count(call)) {
    m_nIndex = -1;
    return kFetchEnd;
  }
  return m_pE4 ? m_pE4->GetAt(call, m_nIndex, out) : m_pE5->GetAt(call, m_nIndex, out);
}

// ---------------------------------------------------------------------------

CContentEnumerator::CContentEnumerator(IHostContent* content) {
  if (!content) return;
  if ((m_pE1 = content->GetEnumeration1()) != nullptr) return;
  if ((m_pE2 = content->GetEnumeration2()) != nullptr) return;
  if ((m_pE3 = content->GetEnumeration3()) != nullptr) return;
  if (IContentEnumeration4* e4 = content->GetEnumeration4()) {
    m_oIndex.Set(e4);
  } else if (IContentEnumeration5* e5 = content->GetEnumeration5()) {
    m_oIndex.Set(e5);
  }
}

CContentEnumerator::~CContentEnumerator() {
  if (m_pE1) m_pE1->Release();
  if (m_pE2) m_pE2->Release();
  if (m_pE3) m_pE3->Release();
}

bool CContentEnumerator::IsAvailable() const { return m_pE1 || m_pE2 || m_pE3 || m_oIndex.IsSet(); }

int32_t CContentEnumerator::First(CHostCallInfo* call, IHostContentElement** out) {
  *out = nullptr;
  if (m_pE1) return m_pE1->First(call, out);
  if (m_pE2) {
    m_pE2->MoveFirst(call);
    return m_pE2->Fetch(call, out);
  }
  if (m_pE3) {
    m_pE3->MoveFirst(call);
    return m_pE3->Fetch(call, out);
  }
  if (!m_oIndex.IsSet()) return kFetchEnd;
  m_oIndex.First();
  return m_oIndex.Get(call, out);
}

int32_t CContentEnumerator::Next(CHostCallInfo* call, IHostContentElement** out) {
  *out = nullptr;
  if (m_pE1) return m_pE1->Next(call, out);
  if (m_pE2) {
    m_pE2->MoveNext(call);
    return m_pE2->Fetch(call, out);
  }
  if (m_pE3) {
    m_pE3->MoveNext(call);
    return m_pE3->Fetch(call, out);
  }
  if (!m_oIndex.IsSet()) return kFetchEnd;
  m_oIndex.Next();
  return m_oIndex.Get(call, out);
}

// ---------------------------------------------------------------------------

CKeyedContentEnumerator::CKeyedContentEnumerator(IHostContent* content) {
  if (!content) return;
  if ((m_pE3 = content->GetEnumeration3()) != nullptr) {
    m_bHasKeys = 1;
    m_bKeyed = 1;
    return;
  }
  if (IContentEnumeration4* e4 = content->GetEnumeration4()) {
    // An interface below version 4 is not asked about keys: it passes for one without keys that is
    // still read by key. E5 gets the same treatment below version 3.
    const bool asks = e4->GetVersion() >= 4;
    m_bHasKeys = asks ? e4->HasKeys() : 0;
    m_bKeyed = asks ? e4->IsKeyed() : 1;
    m_oIndex.Set(e4);
  } else if (IContentEnumeration5* e5 = content->GetEnumeration5()) {
    const bool asks = e5->GetVersion() >= 3;
    m_bHasKeys = asks ? e5->HasKeys() : 0;
    m_bKeyed = asks ? e5->IsKeyed() : 1;
    m_oIndex.Set(e5);
  }
}

CKeyedContentEnumerator::~CKeyedContentEnumerator() {
  if (m_pE3) m_pE3->Release();
}

int32_t CKeyedContentEnumerator::First(CHostCallInfo* call, IHostContentElement** out) {
  if (m_pE3)
    m_pE3->MoveFirst(call);
  else
    m_oIndex.First();
  return Get(call, out);
}

int32_t CKeyedContentEnumerator::Next(CHostCallInfo* call, IHostContentElement** out) {
  if (m_pE3)
    m_pE3->MoveNext(call);
  else
    m_oIndex.Next();
  return Get(call, out);
}

// Five elements put the adapter's index at 4; an empty content puts it at -1, and Get then answers
// kFetchEnd.
int32_t CKeyedContentEnumerator::Last(CHostCallInfo* call, IHostContentElement** out) {
  if (m_pE3)
    m_pE3->MoveLast(call);
  else
    m_oIndex.Last(call);
  return Get(call, out);
}

int32_t CKeyedContentEnumerator::Previous(CHostCallInfo* call, IHostContentElement** out) {
  if (m_pE3)
    m_pE3->MovePrevious(call);
  else
    m_oIndex.Previous();
  return Get(call, out);
}

// Reads the present element without moving; the other fetches move first and then end here.
int32_t CKeyedContentEnumerator::Get(CHostCallInfo* call, IHostContentElement** out) {
  *out = nullptr;
  if (m_pE3) return m_pE3->Fetch(call, out);
  if (!m_oIndex.IsSet()) return kFetchEnd;
  return m_oIndex.Get(call, out);
}

int64_t CKeyedContentEnumerator::Index() const { return m_pE3 ? m_pE3->GetIndex() : m_oIndex.Index(); }

int32_t CKeyedContentEnumerator::GoTo(CHostCallInfo* call, int64_t index, IHostContentElement** out) {
  if (m_pE3)
    m_pE3->GoTo(call, index);
  else
    m_oIndex.GoTo(index);
  return Get(call, out);
}

}  // namespace qz
