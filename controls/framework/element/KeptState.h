#pragma once
// Kept saved bytes: a page's state save copies, for a control that did not change since
// the page's last save, the bytes that save wrote for it instead of saving it again.
//
// What may change a control forgets its kept bytes:
//   - ForgetKeptState(element): the element changed (a property set, a recorded change,
//     a posted value, a child added or removed). The nearest control at or above it is
//     saved again with everything below it, its enclosing controls save their own blocks
//     again (their unchanged children are still copied).
//   - CKeptStateForgetScope: code of the host runs (events, procedures, language
//     functions), which may reach any control: no page copies anything at its next save.
// Only the page's compressed state save keeps and copies bytes (one set of option bits,
// one stream); every other save writes everything.
#include <cstdint>

namespace qz {

class CElement;
class CSerialStream;

// The page's state save under way on this thread.
struct CKeptStateSave {
  CSerialStream* pStream = nullptr;   // the stream the page saves into
  uint32_t nBits = 0;                 // the children's option bits the kept bytes were saved with
  uint64_t nId = 0;                   // this save
  const uint8_t* pPrevious = nullptr; // the bytes of the page's last save (null: copy nothing)
  uint64_t nPreviousSize = 0;
  uint64_t nPreviousId = 0;           // the id of that save
  int32_t nForced = 0;                // > 0 while a changed control's subtree is saved
};

// The save under way on this thread for this stream and these child option bits, or null.
CKeptStateSave* CurrentKeptStateSave(const CSerialStream& stream, uint32_t bits);

// Makes the save current on this thread for its lifetime (nested saves put back the outer).
class CKeptStateSaveScope {
 public:
  explicit CKeptStateSaveScope(CKeptStateSave& save);
  ~CKeptStateSaveScope();
  CKeptStateSaveScope(const CKeptStateSaveScope&) = delete;
  CKeptStateSaveScope& operator=(const CKeptStateSaveScope&) = delete;

 private:
  CKeptStateSave* m_pPrevious;
};

// A new save id: never 0, never given twice in the process.
uint64_t NewKeptStateId();

// The element changed: see above. Null is ignored.
void ForgetKeptState(CElement* element);
// The container's own blocks changed (a child added, removed or moved): every control
// at or above it saves its own blocks again, their unchanged children are still copied.
void ForgetKeptStateAbove(CElement* container);

// A count that moves whenever every kept byte of every page is forgotten; a page copies
// only when the count is the one its last save started with.
uint64_t GetKeptStateEpoch();
void ForgetAllKeptStates();

// Forgets every kept byte when made and again when left: code of the host runs between.
class CKeptStateForgetScope {
 public:
  CKeptStateForgetScope() { ForgetAllKeptStates(); }
  ~CKeptStateForgetScope() { ForgetAllKeptStates(); }
  CKeptStateForgetScope(const CKeptStateForgetScope&) = delete;
  CKeptStateForgetScope& operator=(const CKeptStateForgetScope&) = delete;
};

}  // namespace qz
