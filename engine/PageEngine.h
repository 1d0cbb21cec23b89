#pragma once
// The page-engine manager: one per module, reference counted, reachable through one
// process-wide pointer. This is its lifetime frame only; pages, the root element and
// the manager's interfaces for the host join it as the page engine is built.
#include <cstdint>

namespace qz {

class CPageEngine {
 public:
  // Makes the manager with one reference (the module frame's) and publishes it as the
  // process-wide manager. Throws on failure (out of memory included).
  CPageEngine();
  CPageEngine(const CPageEngine&) = delete;
  CPageEngine& operator=(const CPageEngine&) = delete;

  int32_t AddRef();
  // Drops one reference; at zero the manager clears the process-wide pointer and
  // deletes itself. Answers the remaining count.
  int32_t Release();

 private:
  ~CPageEngine();
  int32_t m_nRefCount = 1;
};

// The process-wide manager, null when none exists.
CPageEngine* GetPageEngine();

}  // namespace qz
