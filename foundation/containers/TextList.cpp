#include "foundation/containers/TextList.h"

#include <cstdlib>
#include <cstring>

#include "foundation/containers/TextSplit.h"

namespace qz {

CTextList::~CTextList() {
  FreeAll();
  std::free(m_ppItems);
}

bool CTextList::Reserve(int32_t n) {
  if (n <= m_nCapacity) return true;
  if (n > (INT32_MAX / static_cast<int32_t>(sizeof(char16_t*)))) return false;
  void* grown = std::realloc(m_ppItems, sizeof(char16_t*) * static_cast<size_t>(n));
  if (grown == nullptr) return false;
  m_ppItems = static_cast<char16_t**>(grown);
  std::memset(m_ppItems + m_nCapacity, 0, sizeof(char16_t*) * static_cast<size_t>(n - m_nCapacity));
  m_nCapacity = n;
  return true;
}

bool CTextList::GrowBy(int32_t n) {
  if (n <= 0) return true;
  if (m_nCapacity > INT32_MAX - n) return false;
  return Reserve(m_nCapacity + n);
}

bool CTextList::Init(int32_t n) {
  FreeAll();
  std::free(m_ppItems);
  m_ppItems = nullptr;
  m_nCapacity = 0;
  return Reserve(n);
}

bool CTextList::GrowTo(int32_t n) {
  if (n > INT32_MAX - m_nGrowthStep) return false;
  return Reserve(n + m_nGrowthStep);
}

bool CTextList::Grow() { return GrowBy(m_nGrowthStep); }

void CTextList::FreeAll() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    std::free(m_ppItems[i]);
    m_ppItems[i] = nullptr;
  }
  m_nCount = 0;
}

bool CTextList::Add(const char16_t* text, int32_t n) {
  if (text == nullptr) text = u"";
  if (n < 0) {
    n = 0;
    while (text[n] != 0) ++n;
  }
  if (m_nCount == m_nCapacity && !Grow()) return false;
  auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (static_cast<size_t>(n) + 1)));
  if (copy == nullptr) return false;
  std::memcpy(copy, text, sizeof(char16_t) * static_cast<size_t>(n));
  copy[n] = 0;
  m_ppItems[m_nCount++] = copy;
  return true;
}

int CTextList::Split(const char16_t* text, const char16_t* separator) {
  FreeAll();
  if (text == nullptr || text[0] == 0) return 1;
  struct Counter : IPieceCallback {
    int OnPiece(int32_t, const char16_t*, int32_t) override {
      ++count;
      return 1;
    }
    int32_t count = 0;
  } counter;
  SplitText(text, separator, counter);
  if (!Reserve(counter.count)) return 0;
  struct Adder : IPieceCallback {
    explicit Adder(CTextList& list) : list(list) {}
    int OnPiece(int32_t, const char16_t* piece, int32_t length) override { return list.Add(piece, length) ? 1 : 0; }
    CTextList& list;
  } adder(*this);
  return SplitText(text, separator, adder);
}

}  // namespace qz
