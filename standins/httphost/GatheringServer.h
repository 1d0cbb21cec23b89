#pragma once
// The plain HTTP host's server: a request is gathered whole before a thread serves it.
//
// One gathering thread watches every open connection (poll) and reads what each sends
// into its buffer, without waiting on any of them; a connection whose request (its
// header, then the body its Content-Length or chunks announce) has come whole, or that
// the peer ended, goes to a thread of the serving pool, which serves the request from
// the buffer and writes the answer. A kept-alive connection then comes back to the
// gathering thread with the bytes that followed the request. So a connection that sends
// slowly holds no serving thread: the others are served meanwhile.
//
// Time limits: a connection that sends nothing for `nIdleSeconds` (between requests or
// in the middle of one) is closed, and so is one whose request has not come whole
// within `nRequestSeconds` of its first byte, however steadily it trickles in. A header
// longer than kMaxGatheredHeader, or a body larger than the host takes, is served as it
// stands (the server refuses it) without waiting for the rest. At most
// `nMaxGathered` connections are held; one more is closed at once.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qz::httphost {

// A stream that reads a request's bytes from memory (their end is the peer's end).
class CBytesInStream : public httplib::Stream {
 public:
  explicit CBytesInStream(std::string_view in) : m_in(in) {}
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, m_in.size());
    std::memcpy(ptr, m_in.data(), n);
    m_in.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  // What is not read yet.
  std::string_view Rest() const { return m_in; }

 private:
  std::string_view m_in;
};

// The longest request header gathered (request line and fields).
constexpr size_t kMaxGatheredHeader = 64 * 1024;

struct CGatheringLimits {
  size_t nMaxServing = 64;       // threads of the serving pool
  size_t nMaxGathered = 1024;    // connections held at once
  int nIdleSeconds = 2;
  int nRequestSeconds = 10;
  size_t nMaxBody = 64 * 1024;   // a larger announced body is not waited for
  size_t nRequestsPerConnection = 10000;
};

// Whether a request's bytes are whole: false while more are to come. A header that
// cannot be read, a body over `maxBody`, or a header over kMaxGatheredHeader count as
// whole (they are refused as they stand). Exposed for the tests.
bool RequestIsWhole(std::string_view bytes, size_t maxBody);

class CGatheringServer final : public httplib::Server {
 public:
  explicit CGatheringServer(const CGatheringLimits& limits);
  ~CGatheringServer() override;
  CGatheringServer(const CGatheringServer&) = delete;
  CGatheringServer& operator=(const CGatheringServer&) = delete;

  // Closes every connection held and waits for the requests being served (after the
  // server's stop()).
  void StopGathering();

 private:
  struct CConnection;
  class CServingPool;
  using Clock = std::chrono::steady_clock;

  // The listener hands each accepted connection here (on its own thread): it joins the
  // gathered ones.
  bool process_and_close_socket(socket_t sock) override;
  void Hold(std::unique_ptr<CConnection> connection);
  void Gather();
  void Serve(std::unique_ptr<CConnection> connection);

  const CGatheringLimits m_limits;
  std::mutex m_lock;
  std::vector<std::unique_ptr<CConnection>> m_incoming;  // handed over, not yet watched
  bool m_bStopping = false;
  int m_aWake[2] = {-1, -1};  // a pipe that wakes the gathering thread
  std::unique_ptr<CServingPool> m_pPool;
  std::thread m_gatherer;
};

}  // namespace qz::httphost
