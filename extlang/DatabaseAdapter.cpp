/*
 * Carries record bytes between the caller's buffers and the database engine, using a table that
 * maps file names to buffers. A write looks up the buffer by name and hands it to the engine
 * before the operation; afterwards the engine's current record is copied back if there is one.
 * Name comparison goes through a folding table chosen by the current code page, so cached lookups
 * and conversions remember the code page they were made in. Lookups also depend on the table's
 * generation counter, which changes with its contents.
 */
#include "extlang/DatabaseAdapter.h"

#include <cstdlib>
#include <cstring>

namespace qz::le {
namespace {

// Case folding of code page 1252: ASCII letters, the Latin-1 letters and the five
// letters of 0x8A..0x9F fold to their capitals.
struct FoldTable {
  unsigned char map[256];
  constexpr FoldTable() : map() {
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    for (int i = 'a'; i <= 'z'; ++i) map[i] = static_cast<unsigned char>(i - 32);
    for (int i = 0xE0; i <= 0xFE; ++i) {
      // 0xF7 is the division sign, not a letter; folding it would make it equal to the
      // multiplication sign 0xD7.
      if (i != 0xF7) map[i] = static_cast<unsigned char>(i - 32);
    }
    map[0x9A] = 0x8A;
    map[0x9C] = 0x8C;
    map[0x9E] = 0x8E;
    // The capital of 0xFF lies outside the Latin-1 range: subtracting 32 would give 0xDF, the
    // sharp s, so the pair is set by hand.
    map[0xFF] = 0x9F;
  }
};
constexpr FoldTable k1252Fold;

struct AsciiFoldTable {
  unsigned char map[256];
  constexpr AsciiFoldTable() : map() {
    for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
    for (int i = 'a'; i <= 'z'; ++i) map[i] = static_cast<unsigned char>(i - 32);
  }
};
constexpr AsciiFoldTable kAsciiFold;

}  // namespace

const unsigned char* AnsiFoldTable() {
  return GetAnsiCodePage() == kCodePage1252 ? k1252Fold.map : kAsciiFold.map;
}

bool EqualsIgnoreCaseAnsi(const char* a, const char* b) { return EqualsIgnoreCaseAnsi(AnsiFoldTable(), a, b); }

// ---------------------------------------------------------------------------
// CJTTabAssociation

CJTTabAssociation::~CJTTabAssociation() {
  for (uint32_t i = 0; i < m_nCount; ++i) std::free(m_pItems[i].m_pszName);
  std::free(m_pItems);
}

int32_t CJTTabAssociation::Add(const char* name, void* buffer, uint32_t size) {
  if (!name) name = "";
  if (Find(name, nullptr, nullptr)) return 0;
  if (m_nCount >= m_nCapacity && !Grow()) return 0;
  // The copy is made before the count changes, so a failed allocation leaves the existing entries
  // and the generation untouched.
  char* copy = strdup(name);
  if (!copy) return 0;
  m_pItems[m_nCount++] = Item{copy, buffer, size};
  ++m_nGeneration;
  return 1;
}

int32_t CJTTabAssociation::Find(const char* name, void** buffer, uint32_t* size) const {
  const unsigned char* fold = AnsiFoldTable();
  for (uint32_t i = 0; i < m_nCount; ++i) {
    if (EqualsIgnoreCaseAnsi(fold, m_pItems[i].m_pszName, name)) {
      if (buffer) *buffer = m_pItems[i].m_pBuffer;
      if (size) *size = m_pItems[i].m_nSize;
      return 1;
    }
  }
  if (buffer) *buffer = nullptr;
  if (size) *size = 0;
  return 0;
}

int32_t CJTTabAssociation::Remove(const char* name) {
  for (uint32_t i = 0; i < m_nCount; ++i) {
    if (EqualsIgnoreCaseAnsi(m_pItems[i].m_pszName, name)) {
      std::free(m_pItems[i].m_pszName);
      // Closes the gap and keeps the order of the rest: removing index 1 of 4 moves 2 items,
      // removing the last moves none.
      std::memmove(m_pItems + i, m_pItems + i + 1, (m_nCount - i - 1) * sizeof(Item));
      --m_nCount;
      ++m_nGeneration;
      return 1;
    }
  }
  return 0;
}

bool CJTTabAssociation::Grow() {
  uint32_t capacity = m_nCapacity + m_nGrowth;
  // The result goes to a separate pointer because a failed realloc leaves the old array allocated,
  // and m_pItems must still own it. The first call passes null, which allocates 5 items.
  void* grown = std::realloc(m_pItems, capacity * sizeof(Item));
  if (!grown) return false;
  m_pItems = static_cast<Item*>(grown);
  m_nCapacity = capacity;
  return true;
}

// ---------------------------------------------------------------------------
// CVJTContext

CVJTContext::~CVJTContext() {
  if (m_pContext) m_pContext->Release();
}

int32_t CVJTContext::AttachContext(IWideDatabaseContext* context) {
  m_pContext = context;
  return context ? context->Attach() : 0;
}

const char* CVJTContext::ResolveFile(const char* name) {
  if (name && *name) return name;
  m_resolved.clear();
  if (m_pContext) {
    char16_t current[128] = {};
    m_pContext->CurrentFile(current);
    current[127] = 0;
    m_resolved = ToNarrow(current);
    if (m_resolved.size() > 255) m_resolved.resize(255);
  }
  return m_resolved.c_str();
}

void CVJTContext::BufferToEngine(const char* name, const char16_t* wideName) {
  void* buffer = nullptr;
  uint32_t size = 0;
  if (m_pContext && Lookup(name, &buffer, &size)) m_pContext->PutRecord(wideName, buffer, size);
}

void CVJTContext::EngineToBuffer(const char* name, const char16_t* wideName) {
  void* buffer = nullptr;
  uint32_t size = 0;
  if (m_pContext && Lookup(name, &buffer, &size)) {
    m_pContext->GetRecord(wideName, buffer, size);
    m_pFilled = buffer;
    m_nFilledSize = size;
  }
}

void CVJTContext::AfterMove(const char* name, const char16_t* wideName) {
  // Without a current record the caller's buffer keeps its previous bytes.
  if (m_pContext && m_pContext->IsOut() == 0) EngineToBuffer(name, wideName);
}

const char16_t* CVJTContext::WideFileName(const char* name) {
  const uint32_t codePage = GetAnsiCodePage();
  if (codePage != m_wideCodePage || !SameName(m_wideName, name)) {
    // Zero marks the cache empty while name and text are being replaced, so an exception halfway
    // cannot leave a new name paired with the old text. The name must not be null here, which
    // ResolveFile ensures.
    m_wideCodePage = 0;
    m_wideName = name;
    ToWide(m_wide, name);
    m_wideCodePage = codePage;
  }
  return m_wide.Get();
}

int32_t CJTContext::Lookup(const char* name, void** buffer, uint32_t* size) {
  if (IsLastFound(name)) {
    if (buffer) *buffer = m_lastBuffer;
    if (size) *size = m_lastSize;
    return 1;
  }
  void* found = nullptr;
  uint32_t foundSize = 0;
  const int32_t r = m_table.Find(name, &found, &foundSize);
  if (buffer) *buffer = found;
  if (size) *size = foundSize;
  // A failed lookup empties the cache too, so only names that were found are remembered and a
  // later Add cannot be hidden by an old miss.
  m_lastCodePage = 0;
  if (r && name) {
    m_lastName = name;
    m_lastBuffer = found;
    m_lastSize = foundSize;
    m_lastGeneration = m_table.Generation();
    m_lastCodePage = GetAnsiCodePage();
  }
  return r;
}

const char* CVJTContext::NarrowResult(const char16_t* text) {
  m_text = ToNarrow(text);
  return m_text.c_str();
}

int32_t CVJTContext::CopyRecord(const char* destination, const char* source) {
  if (!m_pContext) return 0;
  // Two names are needed at once, so each gets its own text instead of the single one WideFileName
  // keeps. Neither is resolved to the current file.
  WideText wideDestination;
  WideText wideSource;
  ToWide(wideDestination, destination);
  ToWide(wideSource, source);
  BufferToEngine(source ? source : "", wideSource.Get());
  int32_t r = m_pContext->CopyRecord(wideDestination.Get(), wideSource.Get(), nullptr, nullptr, kDbModeSeekRead);
  AfterMove(destination ? destination : "", wideDestination.Get());
  return r;
}

int32_t CVJTContext::RestorePosition(int32_t position) {
  if (!m_pContext) return 0;
  // The constant counts bytes, so the array has half as many UTF-16 units. The name is fetched
  // before the move because the transfer afterwards needs it to find the buffer.
  char16_t file[kDbPositionFileBytes / 2] = {};
  if (m_pContext->PositionFile(file, kDbPositionFileBytes, position) == 0) return 0;
  file[kDbPositionFileBytes / 2 - 1] = 0;
  std::string name = ToNarrow(file);
  int32_t r = m_pContext->RestorePosition(position, kDbModeRestore);
  if (m_pContext->IsOut() == 0) {
    WideText wide;
    ToWide(wide, name.c_str());
    EngineToBuffer(name.c_str(), wide.Get());
  }
  return r;
}

}  // namespace qz::le
