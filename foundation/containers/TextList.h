#pragma once
// CTextList: a growable list of malloc'd wide texts (growth step 10), and the
// output form of the list: 8-bit pieces (shared counted buffers) that are
// joined once into one buffer of the final length.
#include <cstdint>

namespace qz {

class CRefBuffer;

class CTextList {
 public:
  CTextList() = default;
  // An output list with room for `capacity` pieces (growth step 10). A capacity
  // that cannot be had leaves the list to grow on the first append.
  explicit CTextList(int32_t capacity);
  CTextList(const CTextList&) = delete;
  CTextList& operator=(const CTextList&) = delete;
  virtual ~CTextList();  // slot 0

  // Slot 1: capacity raised to at least n (new slots zeroed); false when
  // memory runs out.
  [[nodiscard]] virtual bool Reserve(int32_t n);
  // Slot 2: capacity raised by n.
  [[nodiscard]] virtual bool GrowBy(int32_t n);
  // Slot 3: capacity raised by the growth step.
  [[nodiscard]] virtual bool Grow();
  // Slot 4: frees every text; count 0 (the item array stays).
  virtual void FreeAll();

  // Drops every text and the item array, then makes n empty slots (count 0).
  [[nodiscard]] bool Init(int32_t n);
  // Capacity raised to n plus the growth step (new slots zeroed).
  [[nodiscard]] bool GrowTo(int32_t n);
  // Frees every text; count 0 (the item array stays).
  void Clear() { FreeAll(); }

  // Adds a malloc'd copy of n characters (-1: zero-terminated); false when
  // memory runs out.
  [[nodiscard]] bool Add(const char16_t* text, int32_t n = -1);
  // Empties the list, then adds every piece of the text cut at the separator.
  // An empty text leaves the list empty. Answers 1, or 0 when adding fails.
  int Split(const char16_t* text, const char16_t* separator);

  // --- Output pieces ---
  // Appends the piece, shared (its count grows), not copied; a full list grows by
  // its growth step first. False when the list cannot grow.
  bool AppendPiece(const CRefBuffer& piece);
  // Appends a new piece made of the first n bytes of the literal; false when the
  // piece cannot be made.
  bool AppendLiteral(const char* literal, int32_t n);
  // Empties out, then writes every piece in order with the separator (null: none)
  // between each two, in one allocation of the total length. No pieces leave out
  // empty and answer true; false when the total cannot be allocated.
  bool Join(const char* separator, CRefBuffer& out) const;
  int32_t PieceCount() const { return m_nPieceCount; }
  int32_t PieceCapacity() const { return m_nPieceCapacity; }
  // The bytes of piece i ("" for an empty piece or an index out of range).
  const char* PieceAt(int32_t i) const;

  int32_t Count() const { return m_nCount; }
  int32_t Capacity() const { return m_nCapacity; }
  const char16_t* At(int32_t i) const { return i >= 0 && i < m_nCount ? m_ppItems[i] : nullptr; }

 private:
  char16_t** m_ppItems = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
  int32_t m_nGrowthStep = 10;
  // Data pointers of the output pieces, one block reference each.
  char** m_ppPieces = nullptr;
  int32_t m_nPieceCount = 0;
  int32_t m_nPieceCapacity = 0;

  bool ReservePieces(int32_t n);
};

}  // namespace qz
