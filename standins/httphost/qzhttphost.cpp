// qzhttphost: the stand-in host over HTTP. It attaches the page module with the stand-in
// host runtime, serves the demonstration page on 127.0.0.1 and answers its posted values
// with the module's AJAX answers, until Ctrl-C (SIGINT) or SIGTERM.
//
//   qzhttphost [--port N]     N: the port (default 0: a free port, printed)
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (!end || *end || value < 0 || value > 65535) {
        std::fprintf(stderr, "qzhttphost: the port is a number from 0 to 65535\n");
        return 2;
      }
      port = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: qzhttphost [--port N]\n");
      return 2;
    }
  }
  // The stop signals are taken by this thread alone, waiting below: every thread made
  // after this point inherits the mask.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  // Every connection held is a file open: as many as the system lets this process have
  // (the server holds thousands of connections, and a full table would refuse visitors).
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &files);
  }

  qz::httphost::CPageModule module(qzdemo::LibraryDirectory());
  if (!module.IsReady()) {
    std::fprintf(stderr, "qzhttphost: %s\n", module.Error().c_str());
    return 1;
  }
  qz::httphost::CHttpHost host(module);
  if (!host.Start(port)) {
    std::fprintf(stderr, "qzhttphost: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("qzhttphost: the demonstration is served at http://127.0.0.1:%d/ (Ctrl-C stops it)\n", host.Port());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stops, &signal);
  std::printf("\nqzhttphost: stopping\n");
  host.Stop();
  return 0;
}
