#pragma once
// The host's tests' raw connections: a TCP connection to the host as a client makes it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>

namespace qz::httphost::hosttest {

// A connection to address:port whose reads wait ten seconds at most (-1 when it cannot
// be made).
inline int Connect(int port, const char* address = "127.0.0.1") {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return -1;
  timeval timeout{10, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &target.sin_addr);
  if (connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

// Whether the server closed the connection (or answered) within the time.
inline bool ClosedOrAnsweredIn(int socket, int milliseconds) {
  pollfd fd{socket, POLLIN, 0};
  return ::poll(&fd, 1, milliseconds) > 0;
}

}  // namespace qz::httphost::hosttest
