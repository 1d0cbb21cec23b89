#pragma once
// The adapter between the LE_ functions (ANSI texts, the caller's record buffers) and
// the virtual machine's database context (UTF-16 texts, its own current records).
//
// It converts the texts, resolves an empty file name to the context's current file,
// moves record bytes between the engine and the buffer associated with a file, and keeps
// the association of file names with record buffers. Every operation has one of four
// shapes:
//   plain: convert the texts, call, answer the result;
//   move:  resolve the file, call, then copy the engine's current record into the
//          file's buffer when a record is current;
//   write: resolve the file, copy the file's buffer into the engine's record, call,
//          then as move;
//   copy:  the source's buffer to the engine, call, then as move on the destination.
// An adapter without an attached context answers 0 (or the empty text) and calls
// nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "extlang/AnsiText.h"
#include "extlang/RecordDescription.h"
#include "extlang/WideDatabaseContext.h"

namespace qz::le {

// Equality of two ANSI texts ignoring case, multibyte-aware: in code page 1252 the
// letters of its repertoire fold; in other code pages only ASCII letters fold (bytes
// above 0x7F of multibyte characters compare exactly).
bool EqualsIgnoreCaseAnsi(const char* a, const char* b);
// The folding table of the current code page, and the comparison with a given table
// (for loops over many names).
const unsigned char* AnsiFoldTable();
inline bool EqualsIgnoreCaseAnsi(const unsigned char* fold, const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++p, ++q) {
    if (fold[*p] != fold[*q]) return false;
    if (*p == 0) return true;
  }
}

// File names and their record buffers.
class CJTTabAssociation {
 public:
  struct Item {
    char* m_pszName;    // owned copy
    void* m_pBuffer;
    uint32_t m_nSize;
  };
  static constexpr uint32_t kGrowthStep = 5;

  CJTTabAssociation() = default;
  CJTTabAssociation(const CJTTabAssociation&) = delete;
  CJTTabAssociation& operator=(const CJTTabAssociation&) = delete;
  virtual ~CJTTabAssociation();  // frees every name and the array

  // 1; 0 when the name is present already (the first association stays) or memory fails.
  virtual int32_t Add(const char* name, void* buffer, uint32_t size);
  // 1 with the outputs set; 0 with both outputs 0. Null outputs are allowed.
  virtual int32_t Find(const char* name, void** buffer, uint32_t* size) const;
  // 1 after removing the name; 0 when absent.
  virtual int32_t Remove(const char* name);
  // Capacity += 5; answers whether the array could be reallocated.
  [[nodiscard]] virtual bool Grow();

  uint32_t Count() const { return m_nCount; }
  uint32_t Capacity() const { return m_nCapacity; }
  // Changes whenever a name is added or removed (for caches of lookups).
  uint32_t Generation() const { return m_nGeneration; }

 private:
  uint32_t m_nGeneration = 0;
  uint32_t m_nCount = 0;
  uint32_t m_nCapacity = 0;
  Item* m_pItems = nullptr;
  uint32_t m_nGrowth = kGrowthStep;
};

// Whether a kept name equals a name given (null equals nothing). Inline: the record
// functions ask it of the same short file name several times per call, where a
// library call per comparison costs more than the bytes compared.
inline bool SameName(const std::string& kept, const char* name) {
  if (!name) return false;
  const char* k = kept.c_str();
  while (*k != 0 && *k == *name) {
    ++k;
    ++name;
  }
  return *k == *name;
}

class CVJTContext {
 public:
  CVJTContext() = default;
  CVJTContext(const CVJTContext&) = delete;
  CVJTContext& operator=(const CVJTContext&) = delete;
  // Releases the attached database context.
  virtual ~CVJTContext();
  virtual int32_t Associate(const char* name, void* buffer, uint32_t size) = 0;
  virtual int32_t Lookup(const char* name, void** buffer, uint32_t* size) = 0;
  virtual int32_t Dissociate(const char* name) = 0;
  // Both forward to the context's parameterless notification.
  virtual void NotifyContext() {
    if (m_pContext) m_pContext->Notify();
  }
  virtual void NotifyContextAgain() {
    if (m_pContext) m_pContext->Notify();
  }

  // Stores the context and answers its Attach.
  [[nodiscard]] int32_t AttachContext(IWideDatabaseContext* context);
  IWideDatabaseContext* Context() const { return m_pContext; }

  // A non-empty name unchanged; an empty (or null) name gives the context's current
  // file, converted to ANSI. The answer lives until the next resolution.
  const char* ResolveFile(const char* name);
  // The file's buffer to the engine's record of that file (nothing without association).
  void BufferToEngine(const char* name, const char16_t* wideName);
  // The engine's current record to the file's buffer (nothing without association).
  void EngineToBuffer(const char* name, const char16_t* wideName);
  // EngineToBuffer when the last move left a current record.
  void AfterMove(const char* name, const char16_t* wideName);
  // Whether EngineToBuffer filled these `size` bytes at `record` since the last
  // ForgetFilledRecord (the engine writes every byte of the size it is given).
  void ForgetFilledRecord() { m_pFilled = nullptr; }
  // The record functions' own transfer (from the memo) filled these bytes.
  void SetFilled(const void* record, uint32_t size) {
    m_pFilled = record;
    m_nFilledSize = size;
  }
  bool Filled(const void* record, uint32_t size) const { return record && m_pFilled == record && m_nFilledSize >= size; }

  // A text the context answered (UTF-16, owned by it), converted to ANSI; the answer
  // stays valid until the next text answer of this adapter.
  const char* NarrowResult(const char16_t* text);

  // Shapes. `op` receives the context and the UTF-16 file name.
  template <typename Op>
  auto Plain(Op op) -> decltype(op(static_cast<IWideDatabaseContext*>(nullptr))) {
    using R = decltype(op(static_cast<IWideDatabaseContext*>(nullptr)));
    if (!m_pContext) return R{};
    return op(m_pContext);
  }
  template <typename Op>
  int32_t Move(const char* name, Op op) {
    if (!m_pContext) return 0;
    const char* f = ResolveFile(name);
    const char16_t* wide = WideFileName(f);
    int32_t r = op(m_pContext, wide);
    AfterMove(f, wide);
    return r;
  }
  template <typename Op>
  int32_t Write(const char* name, Op op) {
    if (!m_pContext) return 0;
    const char* f = ResolveFile(name);
    const char16_t* wide = WideFileName(f);
    BufferToEngine(f, wide);
    int32_t r = op(m_pContext, wide);
    AfterMove(f, wide);
    return r;
  }
  // The name is used as given, for the call and for the transfer afterwards.
  template <typename Op>
  int32_t MoveUnresolved(const char* name, Op op) {
    if (!m_pContext) return 0;
    WideText wide;
    ToWide(wide, name);
    int32_t r = op(m_pContext, wide.Get());
    AfterMove(name ? name : "", wide.Get());
    return r;
  }
  // Called with the name as given; the transfer afterwards uses the resolved name.
  template <typename Op>
  int32_t MoveCalledUnresolved(const char* name, Op op) {
    if (!m_pContext) return 0;
    const char* f = ResolveFile(name);
    WideText resolved;
    ToWide(resolved, f);
    WideText wide;
    ToWide(wide, name);
    int32_t r = op(m_pContext, wide.Get());
    AfterMove(f, resolved.Get());
    return r;
  }
  int32_t CopyRecord(const char* destination, const char* source);
  int32_t RestorePosition(int32_t position);

 protected:
  IWideDatabaseContext* m_pContext = nullptr;

 private:
  // The UTF-16 form of a resolved file name, kept for the last name converted (record
  // functions name the same file call after call); valid until the next call.
  const char16_t* WideFileName(const char* name);

  std::string m_resolved;
  std::string m_text;
  const void* m_pFilled = nullptr;
  uint32_t m_nFilledSize = 0;
  std::string m_wideName;  // the ANSI name m_wide was converted from
  uint32_t m_wideCodePage = 0;  // the code page it was converted in (0: none yet)
  WideText m_wide;
};

// What the record functions work out from a file name, for the last name a record
// function was given: a program names the same file call after call. It stays valid
// while the name (byte for byte), the code page (which decides the case folding), the
// association table and the number of descriptions stay as they were, since the
// answers depend on nothing else (descriptions are only ever appended, and their names
// and layouts never change).
struct CFileMemo {
  std::string m_name;
  uint32_t m_nCodePage = 0;  // 0: empty
  uint32_t m_nGeneration = 0;
  uint32_t m_nDescriptions = 0;
  RecordDescription* m_pDescription = nullptr;  // the description lookup's answer
  bool m_bAssociated = false;  // the description's file is in the table (Associate refuses it)
  WideText m_wide;             // the name in UTF-16
  bool m_bFound = false;       // the association of the name, as Lookup answers it
  void* m_pBuffer = nullptr;
  uint32_t m_nSize = 0;
  std::vector<CompactRun> m_runs;  // the description's compact unpacking (empty: none)

  bool Holds(const char* name, uint32_t generation, uint32_t descriptions) const {
    return m_nCodePage != 0 && m_nCodePage == GetAnsiCodePage() && m_nGeneration == generation &&
           m_nDescriptions == descriptions && SameName(m_name, name);
  }
};

class CJTContext : public CVJTContext {
 public:
  // The memo of the record functions (LeFunctions.cpp fills and reads it).
  CFileMemo& FileMemo() { return m_memo; }

  // A name found by the last lookup is present: Add would refuse it.
  int32_t Associate(const char* name, void* buffer, uint32_t size) override {
    if (IsLastFound(name)) return 0;
    return m_table.Add(name, buffer, size);
  }
  int32_t Lookup(const char* name, void** buffer, uint32_t* size) override;
  int32_t Dissociate(const char* name) override { return m_table.Remove(name); }
  const CJTTabAssociation& Table() const { return m_table; }

 private:
  // The last name looked up and found, with its association, while the table and the
  // code page (which decides the case folding) stay as they were.
  bool IsLastFound(const char* name) const {
    return m_lastCodePage != 0 && m_lastCodePage == GetAnsiCodePage() && m_lastGeneration == m_table.Generation() &&
           SameName(m_lastName, name);
  }

  CJTTabAssociation m_table;
  CFileMemo m_memo;
  std::string m_lastName;
  uint32_t m_lastGeneration = 0;
  uint32_t m_lastCodePage = 0;  // 0: nothing cached
  void* m_lastBuffer = nullptr;
  uint32_t m_lastSize = 0;
};

}  // namespace qz::le
