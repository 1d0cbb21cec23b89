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

class COwnedString;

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

// An element's name: a text of its own (malloc'd), or one taken from an arena while a
// page loads (ArenaTextRoom), which holds the arena until the name goes.
class CElementName {
 public:
  CElementName() noexcept = default;
  CElementName(CElementName&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
  CElementName& operator=(CElementName&& other) noexcept;
  CElementName(const CElementName&) = delete;
  CElementName& operator=(const CElementName&) = delete;
  ~CElementName() { Free(); }

  // The text (null when empty).
  const char16_t* Get() const { return reinterpret_cast<const char16_t*>(m_bits & ~kInArena); }
  // The text, or the empty text.
  const char16_t* GetText() const {
    const char16_t* text = Get();
    return text ? text : u"";
  }
  bool IsEmpty() const {
    const char16_t* text = Get();
    return !text || !*text;
  }
  // A copy of the text of its own; null or "" empties. Throws std::bad_alloc (the name
  // unchanged).
  void Set(const char16_t* text);
  // Takes the text of a COwnedString, which is left empty.
  void Adopt(COwnedString& text) noexcept;
  // Takes a text ArenaTextRoom made (null empties).
  void AdoptArenaText(char16_t* text) noexcept;
  // Room in the arena for a text of `units` characters and its zero, holding the arena:
  // a text room of the stream's reads, given to AdoptArenaText at once.
  static char16_t* ArenaTextRoom(void* arena, size_t units);

 private:
  static constexpr uintptr_t kInArena = 1;  // texts are 2-aligned: the low bit is free
  void Free() noexcept;
  uintptr_t m_bits = 0;
};

// The memory of one element (or of a part of it, such as its list of children): from
// the current arena when there is one, else a block of its own; the head before it
// names where it came from.
void* NewElementMemory(size_t size);
void DeleteElementMemory(void* element) noexcept;

}  // namespace qz
