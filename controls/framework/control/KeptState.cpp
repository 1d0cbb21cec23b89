#include "controls/framework/element/KeptState.h"

#include <atomic>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

thread_local CKeptStateSave* tlsKeptStateSave = nullptr;

// The controls below a copied control (through any element between) whose bytes the
// last save holds: their bytes moved with it.
void MoveKeptBytesBelow(CElement& element, uint64_t fromSave, uint64_t toSave, int64_t shift) {
  CContainerElement* container = element.AsContainer();
  if (!container) return;
  const int32_t count = container->GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    CElement* child = container->GetChild(i);
    if (CControl* control = child->AsControl()) control->MoveKeptBytes(fromSave, toSave, shift);
    MoveKeptBytesBelow(*child, fromSave, toSave, shift);
  }
}
// Pages of several request threads save at once: the counts are atomic.
std::atomic<uint64_t> g_nKeptStateIds{0};
std::atomic<uint64_t> g_nKeptStateEpoch{1};

}  // namespace

CKeptStateSave* CurrentKeptStateSave(const CSerialStream& stream, uint32_t bits) {
  CKeptStateSave* save = tlsKeptStateSave;
  return save && save->pStream == &stream && save->nBits == bits ? save : nullptr;
}

CKeptStateSaveScope::CKeptStateSaveScope(CKeptStateSave& save) : m_pPrevious(tlsKeptStateSave) {
  tlsKeptStateSave = &save;
}

CKeptStateSaveScope::~CKeptStateSaveScope() { tlsKeptStateSave = m_pPrevious; }

uint64_t NewKeptStateId() { return g_nKeptStateIds.fetch_add(1, std::memory_order_relaxed) + 1; }

uint64_t GetKeptStateEpoch() { return g_nKeptStateEpoch.load(std::memory_order_acquire); }

void ForgetAllKeptStates() { g_nKeptStateEpoch.fetch_add(1, std::memory_order_acq_rel); }

void ForgetKeptState(CElement* element) {
  // The whole chain of owners: a control saved by its kind's own block (not through a
  // child list) keeps no bytes, so a control without kept bytes says nothing of the
  // controls above it.
  bool first = true;
  for (CElement* at = element; at; at = at->GetOwner()) {
    CControl* control = at->AsControl();
    if (!control) continue;
    control->ForgetKeptBytes(first);
    first = false;
  }
  // The page (or an element outside any control) changed: its blocks hold everything.
  if (first && element) ForgetAllKeptStates();
}

void ForgetKeptStateAbove(CElement* container) {
  for (CElement* at = container; at; at = at->GetOwner()) {
    if (CControl* control = at->AsControl()) control->ForgetKeptBytes(false);
  }
}

// --- CControl ---

void CControl::ForgetKeptBytes(bool withEverythingBelow) {
  m_nKeptSave = 0;
  if (withEverythingBelow) m_bKeptRebuildAll = true;
}

void CControl::MoveKeptBytes(uint64_t fromSave, uint64_t toSave, int64_t shift) {
  if (m_nKeptSave != fromSave) return;
  m_nKeptSave = toSave;
  m_nKeptOffset = uint32_t(int64_t(m_nKeptOffset) + shift);
}

void CControl::SaveStateKept(CSerialStream& stream, const CSerialOptions& options, CKeptStateSave& save) {
  const uint64_t start = stream.GetPosition();
  if (save.nForced == 0 && save.pPrevious && m_nKeptSave == save.nPreviousId && m_nKeptSave != 0 &&
      uint64_t(m_nKeptOffset) + m_nKeptLength <= save.nPreviousSize) {
    stream.Write(save.pPrevious + m_nKeptOffset, m_nKeptLength);
    MoveKeptBytesBelow(*this, save.nPreviousId, save.nId, int64_t(start) - int64_t(m_nKeptOffset));
  } else {
    // A control that changed itself saves everything below it again: what changed it
    // may have changed its children without their knowing.
    const bool all = m_bKeptRebuildAll;
    m_nKeptSave = 0;
    if (all) ++save.nForced;
    struct CForcedEnd {
      CKeptStateSave& save;
      bool all;
      ~CForcedEnd() {
        if (all) --save.nForced;
      }
    } forcedEnd{save, all};
    SaveState(stream, options);
  }
  const uint64_t end = stream.GetPosition();
  m_nKeptSave = save.nId;
  m_nKeptOffset = uint32_t(start);
  m_nKeptLength = uint32_t(end - start);
  m_bKeptRebuildAll = false;
}

}  // namespace qz
