#pragma once
// The memory of the elements a page load makes: one arena per load, taken in chunks,
// so that making and dropping a page's controls costs a few large blocks rather than
// one block per control, and the controls of a page lie together.
//
// Every element's memory starts with a head that names its arena (null: a block of its
// own). The arena is held by the load that made it (until the page loads again or goes)
// and by each of its elements; it goes with its last holder. An element that outlives
// its page keeps its arena, and with it the chunks, alive.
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

  friend class CElementArenaScope;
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

// The memory of one element: from the current arena when there is one, else a block of
// its own; the element's head names where it came from.
void* NewElementMemory(size_t size);
void DeleteElementMemory(void* element) noexcept;

}  // namespace qz
