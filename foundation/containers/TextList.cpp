/*
 * Manages two independent lists in one object: UTF-16 items, each a malloc'd copy the list frees,
 * and 8-bit pieces, each a share in a reference-counted block. Items come from Add or Split,
 * pieces from AppendPiece or AppendLiteral, and Join concatenates the pieces alone. Allocation
 * failures are mostly reported as false, with the existing entries kept.
 */
#include "foundation/containers/TextList.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/containers/TextSplit.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

CTextList::CTextList(int32_t capacity) { ReservePieces(capacity); }

CTextList::~CTextList() {
  FreeAll();
  std::free(m_ppItems);
  for (int32_t i = 0; i < m_nPieceCount; ++i) {
    // Gives back the share taken in AppendPiece; a null slot stands for an empty piece.
    if (m_ppPieces[i]) refblock::Release(m_ppPieces[i]);
  }
  std::free(m_ppPieces);
}

bool CTextList::ReservePieces(int32_t n) {
  if (n <= m_nPieceCapacity) return true;
  if (n > INT32_MAX / static_cast<int32_t>(sizeof(char*))) return false;
  // The result goes to a separate pointer because a failed realloc leaves the old block valid and
  // still owned.
  void* grown = std::realloc(m_ppPieces, sizeof(char*) * static_cast<size_t>(n));
  if (grown == nullptr) return false;
  m_ppPieces = static_cast<char**>(grown);
  m_nPieceCapacity = n;
  return true;
}

bool CTextList::AppendPiece(const CRefBuffer& piece) {
  if (m_nPieceCount == m_nPieceCapacity) {
    if (m_nPieceCapacity > INT32_MAX - m_nGrowthStep || !ReservePieces(m_nPieceCapacity + m_nGrowthStep)) return false;
  }
  // The local copy takes a share of the block, and DetachData hands that share to the array
  // instead of dropping it at the end of the scope.
  CRefBuffer shared(piece);
  m_ppPieces[m_nPieceCount++] = shared.DetachData();
  return true;
}

// With n of 0 or less an empty piece is appended, which still gets its separators in Join.
bool CTextList::AppendLiteral(const char* literal, int32_t n) {
  CRefBuffer piece;
  try {
    if (n > 0 && (literal == nullptr || piece.Assign(literal, n) != kRefOk)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return AppendPiece(piece);
}

bool CTextList::Join(const char* separator, CRefBuffer& out) const {
  out.Empty();
  if (m_nPieceCount == 0) return true;
  const int64_t separatorLength = separator ? static_cast<int64_t>(std::strlen(separator)) : 0;
  // Pieces "ab", "" and "c" joined with "," need 1 * 2 + 3 = 5 units and give "ab,,c". The sum is
  // 64-bit so that it cannot wrap before the limit is checked.
  int64_t total = separatorLength * (m_nPieceCount - 1);
  for (int32_t i = 0; i < m_nPieceCount; ++i) {
    if (m_ppPieces[i]) total += refblock::Header(m_ppPieces[i])->length;
  }
  if (total > int64_t{kRefMaxUnits}) return false;
  if (total == 0) return true;
  try {
    if (out.Reserve(static_cast<int32_t>(total)) != kRefOk) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  char* at = out.GetBuffer();
  for (int32_t i = 0; i < m_nPieceCount; ++i) {
    if (i > 0 && separatorLength > 0) {
      std::memcpy(at, separator, static_cast<size_t>(separatorLength));
      at += separatorLength;
    }
    if (m_ppPieces[i]) {
      const uint32_t length = refblock::Header(m_ppPieces[i])->length;
      // Copies by stored length, so zero bytes inside a piece are kept.
      std::memcpy(at, m_ppPieces[i], length);
      at += length;
    }
  }
  // The raw copies do not record a length, so it is set here.
  refblock::SetLength(out.GetBuffer(), static_cast<uint32_t>(total));
  return true;
}

const char* CTextList::PieceAt(int32_t i) const {
  if (i < 0 || i >= m_nPieceCount || m_ppPieces[i] == nullptr) return "";
  return m_ppPieces[i];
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

// Discards the items but leaves the pieces alone.
bool CTextList::Init(int32_t n) {
  FreeAll();
  std::free(m_ppItems);
  m_ppItems = nullptr;
  m_nCapacity = 0;
  return Reserve(n);
}

// Reserves one growth step beyond n, leaving room for further Adds.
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
  // A negative n means the text is zero-terminated and is measured here.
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

// Runs SplitText twice, first to count the pieces and then to add them, so the slots are reserved
// in one step. Text must not point into this list's own items, since they are freed first. Null or
// empty text leaves no items and answers 1; a failed reservation answers 0.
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
    // Answers 0 to SplitText when an item could not be added.
    int OnPiece(int32_t, const char16_t* piece, int32_t length) override { return list.Add(piece, length) ? 1 : 0; }
    CTextList& list;
  } adder(*this);
  return SplitText(text, separator, adder);
}

}  // namespace qz
