#include "controls/framework/element/ElementArena.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>


#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ARENA_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QZ_ARENA_POISON 1
#endif
#ifdef QZ_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace qz {
namespace {

thread_local CElementArena* tlsCurrentArena = nullptr;

// The head of an element's memory: its arena (null: a block of its own), and under the
// address checker the block's size, so that a dropped element's bytes are marked gone.
struct alignas(8) CElementHead {
  CElementArena* pArena;
#ifdef QZ_ARENA_POISON
  size_t nBytes;
#endif
};
constexpr size_t kHeadSize = sizeof(CElementHead);  // a multiple of 8: elements stay 8-aligned

constexpr size_t RoundUp8(size_t bytes) { return (bytes + 7) & ~size_t{7}; }

}  // namespace

CElementArena* CElementArena::Create() { return new CElementArena(); }

CElementArena::~CElementArena() {
  for (CChunk* chunk = m_pChunks; chunk;) {
    CChunk* next = chunk->pNext;
    ::operator delete(chunk);
    chunk = next;
  }
}

CElementArena::CChunk* CElementArena::NewChunk(size_t room) {
  auto* chunk = static_cast<CChunk*>(::operator new(sizeof(CChunk) + room));
  chunk->pNext = m_pChunks;
  m_pChunks = chunk;
#ifdef QZ_ARENA_POISON
  ASAN_POISON_MEMORY_REGION(chunk + 1, room);
#endif
  return chunk;
}

void* CElementArena::Take(size_t bytes) {
  constexpr size_t kRoom = kChunkSize - sizeof(CChunk);
  void* block;
  if (size_t(m_pEnd - m_pAt) >= bytes) {
    block = m_pAt;
    m_pAt += bytes;
  } else if (bytes > kRoom / 4) {
    // A large block gets a chunk of its own: the room left in the current one stays.
    block = NewChunk(bytes) + 1;
  } else {
    CChunk* chunk = NewChunk(kRoom);
    m_pAt = reinterpret_cast<uint8_t*>(chunk + 1);
    m_pEnd = m_pAt + kRoom;
    block = m_pAt;
    m_pAt += bytes;
  }
  ++m_nHolds;
#ifdef QZ_ARENA_POISON
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
  return block;
}

void CElementArena::Drop(void* block, size_t bytes) {
#ifdef QZ_ARENA_POISON
  // A use of an element after it went is caught as it is in a block of its own.
  ASAN_POISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
  DropHold();
}

CElementArena* CElementArena::Current() { return tlsCurrentArena; }

CElementArenaScope::CElementArenaScope(CElementArena* arena) : m_pPrevious(tlsCurrentArena) {
  tlsCurrentArena = arena;
}

CElementArenaScope::~CElementArenaScope() { tlsCurrentArena = m_pPrevious; }

namespace {

// A block with its head, from the arena (or the heap without one).
void* NewHeadedBlock(CElementArena* arena, size_t size) {
  const size_t bytes = RoundUp8(size) + kHeadSize;
  void* block = arena ? arena->Take(bytes) : ::operator new(bytes);
  auto* head = static_cast<CElementHead*>(block);
  head->pArena = arena;
#ifdef QZ_ARENA_POISON
  head->nBytes = bytes;
#endif
  return static_cast<uint8_t*>(block) + kHeadSize;
}

void DeleteHeadedBlock(void* payload) noexcept {
  void* block = static_cast<uint8_t*>(payload) - kHeadSize;
  const CElementHead head = *static_cast<CElementHead*>(block);
  if (head.pArena) {
#ifdef QZ_ARENA_POISON
    head.pArena->Drop(block, head.nBytes);
#else
    head.pArena->Drop(block, 0);
#endif
  } else {
    ::operator delete(block);
  }
}

}  // namespace

void* NewElementMemory(size_t size) { return NewHeadedBlock(tlsCurrentArena, size); }

void DeleteElementMemory(void* element) noexcept {
  if (element) DeleteHeadedBlock(element);
}

// --- CElementName ---

CElementName& CElementName::operator=(CElementName&& other) noexcept {
  if (this != &other) {
    Free();
    m_text = std::exchange(other.m_text, nullptr);
  }
  return *this;
}

void CElementName::Free() noexcept {
  if (m_text) DeleteHeadedBlock(m_text);
  m_text = nullptr;
}

void CElementName::Set(const char16_t* text) {
  if (text == m_text) return;
  char16_t* copy = nullptr;
  if (text && *text) {
    const size_t units = std::char_traits<char16_t>::length(text);
    copy = TextRoom(nullptr, units);
    std::memcpy(copy, text, (units + 1) * sizeof(char16_t));
  }
  Free();
  m_text = copy;
}

void CElementName::Adopt(char16_t* text) noexcept {
  Free();
  m_text = text;
}

char16_t* CElementName::TextRoom(void* arena, size_t units) {
  return static_cast<char16_t*>(NewHeadedBlock(static_cast<CElementArena*>(arena), (units + 1) * sizeof(char16_t)));
}

}  // namespace qz
