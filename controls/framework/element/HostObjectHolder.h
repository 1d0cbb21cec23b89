#pragma once
// CHostObjectHolder: the context holder through which an element reaches the host's
// execution object. It caches the object's answers to the mode query (3 when empty)
// and to the text-width query (0 when empty). The page owns one; the module-wide
// default holder serves elements without a page and releases its object at process
// exit.
//
// The fields are atomic so that the default holder, shared by every request thread,
// can be read while another thread attaches it.
#include <atomic>
#include <cstdint>

#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz {

class CElement;
class IHostExecution;

class CHostObjectHolder {
 public:
  CHostObjectHolder() = default;
  CHostObjectHolder(const CHostObjectHolder&) = delete;
  CHostObjectHolder& operator=(const CHostObjectHolder&) = delete;
  ~CHostObjectHolder();

  // Releases the held object and keeps the new one (taking a reference); when both are
  // given, tells the object its owner's facade; caches the two answers.
  void Attach(IHostExecution* host, CElement* owner);
  // Tells the object it has no owner any more (first or second form, the first flag
  // first), sends it notification 13, releases it and empties the holder.
  void Detach(bool first, bool second);

  IHostExecution* GetObject() const { return m_pHost.load(std::memory_order_acquire); }
  int32_t GetMode() const { return m_nMode.load(std::memory_order_relaxed); }
  int32_t GetTextWidth() const { return m_nTextWidth.load(std::memory_order_relaxed); }

 private:
  std::atomic<IHostExecution*> m_pHost{nullptr};
  std::atomic<int32_t> m_nMode{3};
  std::atomic<int32_t> m_nTextWidth{0};
};

// The module-wide default holder.
CHostObjectHolder& DefaultHostObjectHolder();

// Host flag 4 (the module works without a host execution object): the module
// services' field, set at attach.
inline bool HasHostFlag4() { return ControlServices().framework.hostFlag4.load(std::memory_order_relaxed); }

}  // namespace qz

