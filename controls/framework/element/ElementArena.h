#pragma once
// The memory of the elements a page load makes, of their names and of their lists of
// children: one arena per load, taken in chunks, so that making and dropping a page's
// controls costs a few large blocks rather than a few blocks per control, and the
// controls of a page lie together.
//
// Every such block starts with a head that names its arena (null: a block of its own).
// The arena is held by the load that made it (until the page loads again or goes) and
// by each of its blocks; it goes with its last holder. An element that outlives its
// page keeps its arena, and with it the chunks, alive.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qz {

class CElementArena {
 public:
  // The room of a chunk: small enough that the chunk a load leaves part-filled costs
  // little, large enough that a page of controls takes a few.
  static constexpr size_t kChunkSize = 4096;

  // A new arena, held by its maker (std::bad_alloc when memory runs out).
  static CElementArena* Create();
  CElementArena(const CElementArena&) = delete;
  CElementArena& operator=(const CElementArena&) = delete;

  // `bytes` of room (a multiple of 8), held until Drop. Throws std::bad_alloc.
  void* Take(size_t bytes);
  // One block taken from the arena goes back (its memory stays until the arena goes).
  void Drop(void* block, size_t bytes);
  // The maker's hold goes.
  void Release() { DropHold(); }

  // The arena that new elements of this thread take their memory from (null: the heap).
  static CElementArena* Current();

 private:
  struct alignas(8) CChunk {  // the room after it is 8-aligned
    CChunk* pNext;
  };
  CElementArena() = default;
  ~CElementArena();
  // A chunk of `room` bytes joins the arena (its memory goes with the arena).
  CChunk* NewChunk(size_t room);
  void DropHold() {
    if (--m_nHolds == 0) delete this;
  }

  CChunk* m_pChunks = nullptr;
  uint8_t* m_pAt = nullptr;
  uint8_t* m_pEnd = nullptr;
  size_t m_nHolds = 1;
};

// A hold on an arena that goes with its holder.
struct CElementArenaRelease {
  void operator()(CElementArena* arena) const { arena->Release(); }
};
using CElementArenaHold = std::unique_ptr<CElementArena, CElementArenaRelease>;

// While it lives, the elements made on this thread take their memory from the arena
// (nested scopes put back the outer one).
class CElementArenaScope {
 public:
  explicit CElementArenaScope(CElementArena* arena);
  ~CElementArenaScope();
  CElementArenaScope(const CElementArenaScope&) = delete;
  CElementArenaScope& operator=(const CElementArenaScope&) = delete;

 private:
  CElementArena* m_pPrevious;
};

// An element's name: a text in a block with a head (NewElementMemory's form), taken
// from the load's arena while a page loads, else a block of its own.
class CElementName {
 public:
  CElementName() noexcept = default;
  CElementName(CElementName&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
  CElementName& operator=(CElementName&& other) noexcept;
  CElementName(const CElementName&) = delete;
  CElementName& operator=(const CElementName&) = delete;
  ~CElementName() { Free(); }

  // The text (null when empty).
  const char16_t* Get() const { return m_text; }
  // The text, or the empty text.
  const char16_t* GetText() const { return m_text ? m_text : u""; }
  bool IsEmpty() const { return !m_text || !*m_text; }
  // A copy of the text in a block of its own; null or "" empties. Throws std::bad_alloc
  // (the name unchanged).
  void Set(const char16_t* text);
  // Takes a text TextRoom made (null empties).
  void Adopt(char16_t* text) noexcept;
  // Room for a text of `units` characters and its zero, in the arena given (which the
  // text then holds) or, without one, in a block of its own: a text room of the
  // stream's reads, given to Adopt at once.
  static char16_t* TextRoom(void* arena, size_t units);

 private:
  void Free() noexcept;
  char16_t* m_text = nullptr;
};

// The memory of one element (or of a part of it, such as its list of children): from
// the current arena when there is one, else a block of its own; the head before it
// names where it came from.
void* NewElementMemory(size_t size);
void DeleteElementMemory(void* element) noexcept;

}  // namespace qz
