#pragma once
// The connections the host holds, as the host watches them: how many each address holds,
// and which wait for a request to come whole, oldest first.
//
// A connection waits from its start, and from each answer until its next request has
// come whole (over HTTPS its handshake is part of its first wait). The host ends a
// waiting connection when it has waited `allowed` milliseconds, however steadily its
// bytes trickle in; and when one connection more than the limits allow comes (of all,
// or of one address), the connection that has waited longest (of all, or of that
// address) gives way to it, so that thousands of slow senders never lock a visitor out.
//
// A connection is ended through the server's own road: the host stops reading it (the
// system then tells the server of none of its bytes until more than a whole request may
// hold has come), and the server's idle limit closes it as a silent connection, with its
// own notifications and release. The host never shuts a socket down or closes it under
// the server. Until then the connection still counts against the server's own limits,
// which leave room for those being ended (ServerOptions).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace qz::httphost {

class CHeldConnections {
 public:
  struct CEntry;

  CHeldConnections(int64_t allowedMilliseconds, size_t maxHeld, size_t maxPerAddress);
  ~CHeldConnections();
  CHeldConnections(const CHeldConnections&) = delete;
  CHeldConnections& operator=(const CHeldConnections&) = delete;

  // A connection opens on the socket from the address (its bytes): it waits from now.
  // When it is one too many, the one that has waited longest gives way.
  CEntry* Open(int socket, std::string_view address);
  // The connection is closed (by the server): its entry goes.
  void Close(CEntry* entry);
  // Its request's header has come and announced a body: it waits for that body.
  static void HeaderCame(CEntry* entry);
  // Its request has come whole: it no longer waits.
  void RequestWhole(CEntry* entry);
  // Its request is answered: it waits for its next one from now.
  void Answered(CEntry* entry);
  // Whether the host is ending the connection (it reads no more of it).
  static bool Ending(const CEntry* entry);
  // Whether the connection on that socket waits for the body of a request whose header
  // came.
  bool WaitsForABody(int socket);

 private:
  struct CLinks {
    CEntry* pOlder = nullptr;
    CEntry* pNewer = nullptr;
  };
  // Waiting connections in the order they began to wait (so also of their deadlines).
  struct CWaitList {
    CEntry* pOldest = nullptr;
    CEntry* pNewest = nullptr;
  };
  // An address: its connections open, those of them counted against the limit (not
  // being ended), and those that wait.
  struct CAddress {
    size_t nOpen = 0;
    size_t nHeld = 0;
    CWaitList oWaiting;
  };

  template <CLinks CEntry::*kLinks>
  static void Append(CWaitList& list, CEntry* entry);
  template <CLinks CEntry::*kLinks>
  static void Unlink(CWaitList& list, CEntry* entry);
  void Wait(CEntry* entry);
  void StopWaiting(CEntry* entry);
  void End(CEntry* entry);
  void Watch();

  const int64_t m_nAllowed;
  const size_t m_nMaxHeld;
  const size_t m_nMaxPerAddress;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::unordered_map<std::string, CAddress> m_addresses;
  CWaitList m_waiting;
  size_t m_nHeld = 0;
  bool m_bStopping = false;
  std::thread m_watcher;
};

}  // namespace qz::httphost
