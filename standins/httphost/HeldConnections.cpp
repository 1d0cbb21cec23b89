#include "standins/httphost/HeldConnections.h"

#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "standins/httphost/HttpHost.h"

namespace qz::httphost {

namespace {

// The coarse monotonic clock (a few milliseconds fine, read without the time counter):
// the waits are seconds long, and every answer starts one.
int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The bytes that must have come before the system tells the server that a connection the
// host ends can be read: more than a whole request may hold, so that the server reads
// such a connection again only to refuse it.
constexpr int kEndingReadMark = int(kMaxHeaderBytes + kMaxBodyBytes + 1);

}  // namespace

struct CHeldConnections::CEntry {
  int nSocket = -1;
  CAddress* pAddress = nullptr;
  std::unordered_map<std::string, CAddress>::iterator itAddress;
  int64_t nWaitingSince = 0;
  bool bWaiting = false;
  std::atomic<bool> bHeaderCame{false};  // of the request it waits for
  std::atomic<bool> bEnding{false};
  CLinks oAll;      // among every waiting connection
  CLinks oAddress;  // among its address's
};

CHeldConnections::CHeldConnections(int64_t allowedMilliseconds, size_t maxHeld, size_t maxPerAddress)
    : m_nAllowed(allowedMilliseconds),
      m_nMaxHeld(std::max<size_t>(maxHeld, 1)),
      m_nMaxPerAddress(std::max<size_t>(maxPerAddress, 1)),
      m_watcher([this] { Watch(); }) {}

CHeldConnections::~CHeldConnections() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStopping = true;
  }
  m_wake.notify_all();
  m_watcher.join();
}

template <CHeldConnections::CLinks CHeldConnections::CEntry::*kLinks>
void CHeldConnections::Append(CWaitList& list, CEntry* entry) {
  CLinks& links = entry->*kLinks;
  links.pOlder = list.pNewest;
  links.pNewer = nullptr;
  (list.pNewest ? (list.pNewest->*kLinks).pNewer : list.pOldest) = entry;
  list.pNewest = entry;
}

template <CHeldConnections::CLinks CHeldConnections::CEntry::*kLinks>
void CHeldConnections::Unlink(CWaitList& list, CEntry* entry) {
  CLinks& links = entry->*kLinks;
  (links.pOlder ? (links.pOlder->*kLinks).pNewer : list.pOldest) = links.pNewer;
  (links.pNewer ? (links.pNewer->*kLinks).pOlder : list.pNewest) = links.pOlder;
  links = CLinks();
}

void CHeldConnections::Wait(CEntry* entry) {
  if (entry->bWaiting || entry->bEnding.load(std::memory_order_relaxed)) return;
  entry->nWaitingSince = NowMilliseconds();
  entry->bWaiting = true;
  Append<&CEntry::oAll>(m_waiting, entry);
  Append<&CEntry::oAddress>(entry->pAddress->oWaiting, entry);
}

void CHeldConnections::StopWaiting(CEntry* entry) {
  entry->bHeaderCame.store(false, std::memory_order_relaxed);
  if (!entry->bWaiting) return;
  entry->bWaiting = false;
  Unlink<&CEntry::oAll>(m_waiting, entry);
  Unlink<&CEntry::oAddress>(entry->pAddress->oWaiting, entry);
}

void CHeldConnections::End(CEntry* entry) {
  StopWaiting(entry);
  entry->bEnding.store(true, std::memory_order_relaxed);
  --m_nHeld;
  --entry->pAddress->nHeld;
  // The server is told of no more of its bytes: its idle limit ends it.
  (void)setsockopt(entry->nSocket, SOL_SOCKET, SO_RCVLOWAT, &kEndingReadMark, sizeof kEndingReadMark);
}

CHeldConnections::CEntry* CHeldConnections::Open(int socket, std::string_view address) {
  auto* entry = new CEntry;
  entry->nSocket = socket;
  std::lock_guard<std::mutex> guard(m_lock);
  entry->itAddress = m_addresses.try_emplace(std::string(address)).first;
  CAddress& held = entry->itAddress->second;
  entry->pAddress = &held;
  ++held.nOpen;
  ++held.nHeld;
  ++m_nHeld;
  Wait(entry);
  // One too many: the one that has waited longest gives way (the newcomer last of all).
  while (held.nHeld > m_nMaxPerAddress && held.oWaiting.pOldest) End(held.oWaiting.pOldest);
  while (m_nHeld > m_nMaxHeld && m_waiting.pOldest) End(m_waiting.pOldest);
  return entry;
}

void CHeldConnections::Close(CEntry* entry) {
  if (!entry) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    StopWaiting(entry);
    if (!entry->bEnding.load(std::memory_order_relaxed)) {
      --m_nHeld;
      --entry->pAddress->nHeld;
    }
    if (--entry->pAddress->nOpen == 0) m_addresses.erase(entry->itAddress);
  }
  delete entry;
}

void CHeldConnections::HeaderCame(CEntry* entry) {
  if (entry) entry->bHeaderCame.store(true, std::memory_order_relaxed);
}

void CHeldConnections::RequestWhole(CEntry* entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  StopWaiting(entry);
}

void CHeldConnections::Answered(CEntry* entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  Wait(entry);
}

bool CHeldConnections::Ending(const CEntry* entry) { return entry && entry->bEnding.load(std::memory_order_relaxed); }

bool CHeldConnections::WaitsForABody(int socket) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const CEntry* entry = m_waiting.pOldest; entry; entry = entry->oAll.pNewer) {
    if (entry->nSocket == socket) return entry->bHeaderCame.load(std::memory_order_relaxed);
  }
  return false;
}

// Ends each connection whose wait has lasted its time, waking when the oldest's is over;
// with none waiting, after the time a wait lasts (none that begins meanwhile is over
// sooner), so that a new wait needs no wake-up.
void CHeldConnections::Watch() {
  std::unique_lock<std::mutex> guard(m_lock);
  while (!m_bStopping) {
    const int64_t now = NowMilliseconds();
    while (m_waiting.pOldest && m_waiting.pOldest->nWaitingSince + m_nAllowed <= now) End(m_waiting.pOldest);
    const int64_t next = m_waiting.pOldest ? m_waiting.pOldest->nWaitingSince + m_nAllowed : now + m_nAllowed;
    m_wake.wait_for(guard, std::chrono::milliseconds(next - now));
  }
}

}  // namespace qz::httphost
