// qzhttphost_load: a bounded load of concurrent requests over loopback, with the load
// generator wrk (Debian package "wrk"). It serves the demonstration host and, beside it,
// the HTTP server library's floor: a server of the library with the same settings whose
// one handler answers fixed texts from the server's own event threads, each of the same
// size and content type as the host's answer it stands beside. wrk loads each for the
// same time with the same connections (each connection a session of its own on the
// host) in two ways:
//   post  every request posts a value to the edit field: the host answers with the
//         module's answer (its HTTP side and the module's post);
//   text  every request gets the index, a text the host answers itself: the host's HTTP
//         side alone (reading the request, its route, its answer).
// Each round runs the floor and the host in turn for both ways; the figures are the
// medians of the rounds. The host's resident memory is read after a first warm-up run and
// after the measured runs.
//
//   qzhttphost_load [--seconds N] [--rounds N] [--connections N[,N...]] [--check]
//
// For each number of connections it prints the requests per second of both, their
// ratio, and the CPU time this process spent per request in each (the server's threads
// alone: wrk runs in its own process), then the errors and the memory.
// With --check it fails (exit 1) when a request failed or the host's memory grew by more
// than 8 MB; the ratios are printed, not checked (they depend on the machine's other load).
//
//   qzhttphost_load --hostile
//
// prints how long a visitor's post takes on a new connection (40 of them, the median and
// the slowest) alone and beside slow plain senders (1,100; 4,200 from the visitor's own
// address; 4,200 from other addresses), then over HTTPS beside 2,000 connections that
// never start their handshake, and what the host holds and spends once it has ended
// those.
//
//   qzhttphost_load --memory POSTS [--leave]
//
// prints the host's resident memory over POSTS posts of eight visitors with a session
// each, then over POSTS posts without a cookie (each opens a session), after a warm-up
// of a tenth, and how the bytes the allocator has handed out and not taken back grew
// meanwhile. With --leave the process ends without closing the host, so that a heap
// profiler (heaptrack) lists what the host still holds as not freed.
#include <httplib.h>
#include <microhttpd.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoSupport.h"
#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageSession.h"
#include "standins/httphost/RawClient.h"
#include "standins/httphost/TlsIdentity.h"

extern char** environ;

namespace {

using namespace qz::httphost;

// The resident memory of this process, in KB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

struct CRun {
  double dRequestsPerSecond = 0;
  long nRequests = 0;
  double dCpuMicroseconds = 0;  // this process's user and system time over the run
  long nErrors = 0;             // socket errors and answers other than 2xx or 3xx
  bool bRan = false;
};

// Runs wrk and reads its summary. A request counts as failed when no answer came in a
// minute (wrk's own limit, two seconds, is within reach of a loaded machine).
CRun RunWrk(const std::string& url, const std::string& script, int seconds, int connections) {
  CRun run;
  const std::string output = "/tmp/qzload-" + std::to_string(getpid()) + ".txt";
  std::vector<std::string> arguments = {"wrk",
                                        "-t" + std::to_string(connections),
                                        "-c" + std::to_string(connections),
                                        "-d" + std::to_string(seconds) + "s",
                                        "--timeout",
                                        "60s",
                                        "-s",
                                        script,
                                        url};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "wrk", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  waitpid(pid, &status, 0);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  auto microseconds = [](const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  };
  run.dCpuMicroseconds = microseconds(after) - microseconds(before);
  std::ifstream file(output);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  std::remove(output.c_str());
  std::smatch found;
  if (std::regex_search(text, found, std::regex("Requests/sec:\\s+([0-9.]+)"))) {
    run.dRequestsPerSecond = std::strtod(found[1].str().c_str(), nullptr);
    run.bRan = true;
  }
  if (std::regex_search(text, found, std::regex("([0-9]+) requests in"))) run.nRequests = std::stol(found[1]);
  if (std::regex_search(text, found, std::regex("Non-2xx or 3xx responses: ([0-9]+)"))) {
    run.nErrors += std::stol(found[1]);
  }
  if (std::regex_search(
          text, found,
          std::regex("Socket errors: connect ([0-9]+), read ([0-9]+), write ([0-9]+), timeout ([0-9]+)"))) {
    for (int i = 1; i <= 4; ++i) run.nErrors += std::stol(found[i]);
  }
  return run;
}

// The wrk script: every connection (one per wrk thread) sends the request with a cookie
// of its own (the form's body when it posts). `name` tells the scripts of a run apart.
std::string WriteScript(const std::string& name, const char* method, const std::string& body,
                        const std::vector<std::string>& cookies) {
  const std::string path = "/tmp/qzload-" + std::to_string(getpid()) + "-" + name + ".lua";
  std::ofstream script(path);
  script << "local cookies = {";
  for (const std::string& cookie : cookies) script << "\"" << cookie << "\",";
  script << "}\nlocal made = 0\n"
            "function setup(thread)\n  made = made + 1\n  thread:set(\"cookie\", cookies[made])\nend\n"
            "function init(args)\n"
            "  wrk.method = \""
         << method << "\"\n";
  if (!body.empty()) {
    script << "  wrk.body = \"" << body
           << "\"\n"
              "  wrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n";
  }
  script << "  wrk.headers[\"Cookie\"] = cookie\nend\n";
  return path;
}

// The seconds of each of `count` posts of a visitor that comes on a new connection each
// time (its session's cookie kept), in order; empty when one failed.
std::vector<double> VisitorPosts(const std::function<bool()>& post, int count) {
  std::vector<double> seconds;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!post()) return {};
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Prints a visitor's posts alone and beside the hostile connections: their median and
// slowest, and the delay (the medians' difference). False when a post failed.
bool Report(const char* what, const std::vector<double>& alone, const std::vector<double>& beside) {
  if (alone.empty() || beside.empty()) {
    std::printf("%s: a visitor's post failed\n", what);
    return false;
  }
  std::printf("%s: a visitor's post %.2f ms alone (slowest %.2f), %.2f ms beside them (slowest %.2f): %+.2f ms\n", what,
              Median(alone) * 1e3, *std::max_element(alone.begin(), alone.end()) * 1e3, Median(beside) * 1e3,
              *std::max_element(beside.begin(), beside.end()) * 1e3, (Median(beside) - Median(alone)) * 1e3);
  return true;
}

// A visitor's posts over plain HTTP on a new host, alone and beside slow senders (each
// sends a byte of its header every half second), `count` from each of the addresses.
bool MeasureBesideSlowSenders(CPageModule& module, const char* what, size_t count,
                              const std::vector<const char*>& addresses) {
  constexpr int kPosts = 40;
  const std::string form = "alias=SAI_Nom&value=Dupont+%26+fils";
  CHttpHost host(module);
  if (!host.Start(0)) return false;
  httplib::Client first("127.0.0.1", host.Port());
  const auto page = first.Get("/page/utf-8");
  if (!page || page->status != 200) return false;
  const httplib::Headers cookie = {{"Cookie", page->get_header_value("Set-Cookie").substr(0, 42)}};
  // A new connection for each post (the client keeps none open).
  httplib::Client visitor("127.0.0.1", host.Port());
  visitor.set_tcp_nodelay(true);
  const auto post = [&] {
    const auto answer = visitor.Post("/ajax/utf-8", cookie, form, "application/x-www-form-urlencoded");
    return answer && answer->status == 200;
  };
  const std::vector<double> alone = VisitorPosts(post, kPosts);
  std::vector<std::unique_ptr<rawclient::CSlowSenders>> slow;
  size_t made = 0;
  for (const char* address : addresses) {
    slow.push_back(std::make_unique<rawclient::CSlowSenders>(host.Port(), count, address, 500));
    made += slow.back()->Count();
  }
  const std::vector<double> beside = VisitorPosts(post, kPosts);
  // Those that gave way end at the idle limit.
  const CHostLimits limits;
  const size_t limit = std::min(limits.nMaxHeld, limits.nMaxPerAddress * addresses.size());
  size_t held = 0;
  (void)rawclient::Eventually([&] {
    held = 0;
    for (const auto& senders : slow) held += senders->StillOpen();
    return held <= limit;
  });
  std::printf("%s: %zu slow senders connected, %zu of them held once those that gave way had ended\n", what, made,
              held);
  return Report(what, alone, beside);
}

// How long a visitor's post takes beside hostile connections, against the same posts
// alone: over HTTP beside 1,100 slow senders, beside 4,200 from the visitor's own address
// (more than one address may hold: each newcomer makes the one held longest give way)
// and beside 4,200 from four other addresses (more than the host holds); over HTTPS
// beside 2,000 connections that never start their handshake. Then, once the host has
// ended those 2,000, the descriptors this process holds against those before them, and
// the CPU time the server's threads spend in the next second.
int MeasureHostile(CPageModule& module) {
  constexpr size_t kSilent = 2000;
  constexpr int kPosts = 40;
  const CHostLimits limits;
  if (!rawclient::MayOpen(2 * 4200 + 2 * limits.nMaxPerAddress)) {
    std::fprintf(stderr, "qzhttphost_load: this process may not open %zu files\n",
                 2 * 4200 + 2 * limits.nMaxPerAddress);
    return 1;
  }
  bool posted = MeasureBesideSlowSenders(module, "HTTP beside 1,100 slow senders", 1100, {"127.0.0.1"});
  posted =
      MeasureBesideSlowSenders(module, "HTTP beside 4,200 slow senders of its address", 4200, {"127.0.0.1"}) && posted;
  posted = MeasureBesideSlowSenders(module, "HTTP beside 4,200 slow senders of other addresses", 1050,
                                    {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) &&
           posted;
  const std::string form = "alias=SAI_Nom&value=Dupont+%26+fils";
  const CTestAuthority authority;
  CIdentity visitor;
  authority.Sign(visitor, "Visitor", 3);
  CHttpHost host(module, authority.HostTls());
  if (!host.Start(0)) return 1;
  httplib::Headers cookie;
  // A new connection and handshake for each post (the client keeps none open).
  httplib::SSLClient https("127.0.0.1", host.Port(), visitor.pCertificate, visitor.pKey);
  https.enable_server_certificate_verification(false);
  https.set_tcp_nodelay(true);
  const auto post = [&] {
    if (cookie.empty()) {
      const auto page = https.Get("/page/utf-8");
      if (!page || page->status != 200) return false;
      cookie = {{"Cookie", page->get_header_value("Set-Cookie").substr(0, 42)}};
    }
    const auto answer = https.Post("/ajax/utf-8", cookie, form, "application/x-www-form-urlencoded");
    return answer && answer->status == 200;
  };
  (void)post();
  const std::vector<double> alone = VisitorPosts(post, kPosts);
  const size_t descriptors = rawclient::OpenDescriptors();
  std::vector<int> silent;
  for (size_t i = 0; i < kSilent; ++i) {
    const int socket = rawclient::Connect(host.Port());
    if (socket >= 0) silent.push_back(socket);
  }
  const std::vector<double> beside = VisitorPosts(post, kPosts);
  std::printf("HTTPS: %zu silent connections made\n", silent.size());
  posted = Report("HTTPS beside 2,000 silent connections", alone, beside) && posted;
  // The host ends them at its idle limit.
  const size_t ended = rawclient::AwaitEnds(silent);
  for (int socket : silent) close(socket);
  (void)rawclient::Eventually([&] { return rawclient::OpenDescriptors() <= descriptors; });
  const rawclient::CCpuWindow cpu = rawclient::ServerThreadsOverASecond();
  std::printf(
      "HTTPS: %zu of them ended by the host; this process holds %zu descriptors (%zu before them); the server's "
      "threads then spent %.3f s of CPU in %.3f s\n",
      ended, rawclient::OpenDescriptors(), descriptors, cpu.dSpent, cpu.dWindow);
  // A visitor is served after them.
  posted = post() && posted;
  return posted ? 0 : 1;
}

// The host's resident memory over `posts` posts of eight visitors with a session each,
// then over as many posts without a cookie (each opens a session, and closes the one
// used longest ago). The first tenth of each is a warm-up.
int MeasureMemory(CPageModule& module, long posts, bool leave) {
  CHttpHost host(module);
  if (!host.Start(0)) return 1;
  const std::string form = "alias=SAI_Nom&value=Dupont+%26+fils";
  constexpr int kVisitors = 8;
  bool failed = false;
  for (const bool withCookie : {true, false}) {
    std::atomic<long> done{0};
    long warm = -1;
    long after = -1;
    std::vector<std::thread> visitors;
    for (int v = 0; v < kVisitors; ++v) {
      visitors.emplace_back([&] {
        httplib::Client client("127.0.0.1", host.Port());
        httplib::Headers cookie;
        if (withCookie) {
          const auto page = client.Get("/page/utf-8");
          if (!page || page->status != 200) return;
          cookie = {{"Cookie", page->get_header_value("Set-Cookie").substr(0, 42)}};
        }
        while (done.fetch_add(1) < posts) {
          const auto answer = client.Post("/ajax/utf-8", cookie, form, "application/x-www-form-urlencoded");
          if (!answer || answer->status != 200) failed = true;
        }
      });
    }
    // The warm-up's end, watched from here.
    while (done.load() < posts / 10 && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    warm = ResidentKb();
    const size_t warmInUse = mallinfo2().uordblks;
    const long counted = std::min(done.load(), posts);
    for (std::thread& visitor : visitors) visitor.join();
    after = ResidentKb();
    const size_t inUse = mallinfo2().uordblks;
    std::printf(
        "%ld posts %s: %ld KB after the first %ld, %ld KB at the end (%+.1f bytes a post); "
        "the allocator's blocks in use %+.1f bytes a post\n",
        posts, withCookie ? "of 8 visitors with their sessions" : "without a cookie", warm, counted, after,
        double(after - warm) * 1024.0 / double(posts - counted),
        (double(inUse) - double(warmInUse)) / double(posts - counted));
  }
  std::printf("sessions open at the end: %zu\n", host.SessionCount());
  if (leave) {
    // What the host holds stays allocated: a heap profiler lists it as not freed.
    std::fflush(stdout);
    std::_Exit(failed ? 1 : 0);
  }
  return failed ? 1 : 0;
}

// The floor's answers: the text to a GET, the module's answer's stand-in to anything else.
struct CFloorAnswers {
  MHD_Response* pText = nullptr;
  MHD_Response* pPost = nullptr;
};

// A way of loading both: the floor's and the host's runs, one of each per round.
struct CWay {
  const char* szName;
  std::string sScript;
  std::string sPath;
  size_t nBytes;  // the answer's
  std::vector<CRun> tabFloor;
  std::vector<CRun> tabHost;
};

double PerRequest(const CRun& run) { return run.nRequests > 0 ? run.dCpuMicroseconds / double(run.nRequests) : 0.0; }

// The medians of the runs: requests per second and CPU time per request.
std::pair<double, double> Medians(const std::vector<CRun>& runs) {
  std::vector<double> rates;
  std::vector<double> cpu;
  for (const CRun& run : runs) {
    rates.push_back(run.dRequestsPerSecond);
    cpu.push_back(PerRequest(run));
  }
  return {Median(rates), Median(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  int rounds = 3;
  std::vector<int> connectionCounts;
  bool check = false;
  bool hostile = false;
  long memoryPosts = 0;
  bool leave = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--connections") == 0 && i + 1 < argc) {
      for (const char* at = argv[++i]; *at;) {
        char* end = nullptr;
        connectionCounts.push_back(int(std::strtol(at, &end, 10)));
        if (end == at || (*end && *end != ',')) {
          connectionCounts.push_back(0);
          break;
        }
        at = *end ? end + 1 : end;
      }
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--hostile") == 0) {
      hostile = true;
    } else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
      memoryPosts = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--leave") == 0) {
      leave = true;
    } else {
      std::fprintf(stderr,
                   "usage: qzhttphost_load [--seconds N] [--rounds N] [--connections N[,N...]] [--check] | --hostile | "
                   "--memory POSTS [--leave]\n");
      return 2;
    }
  }
  if (connectionCounts.empty()) connectionCounts.push_back(4);
  const int connections = *std::max_element(connectionCounts.begin(), connectionCounts.end());
  if (seconds < 1 || rounds < 1 || rounds > 15 ||
      std::any_of(connectionCounts.begin(), connectionCounts.end(), [](int n) { return n < 1 || n > 64; })) {
    std::fprintf(stderr, "qzhttphost_load: 1 s or more, 1 to 15 rounds, 1 to 64 connections\n");
    return 2;
  }
  CPageModule module(qzdemo::LibraryDirectory());
  if (!module.IsReady()) {
    std::fprintf(stderr, "qzhttphost_load: %s\n", module.Error().c_str());
    return 1;
  }
  if (hostile) return MeasureHostile(module);
  if (memoryPosts > 0) return MeasureMemory(module, memoryPosts, leave);
  CHostLimits limits;
  // A session for each connection: none closes another's.
  limits.nMaxSessions = std::max<size_t>(limits.nMaxSessions, size_t(connections));
  CHttpHost host(module, limits);
  if (!host.Start(0)) return 1;

  // One session per connection, and the module's answer to the post the load repeats.
  const std::string body = "alias=SAI_Nom&value=Dupont+%26+fils";
  httplib::Client client("127.0.0.1", host.Port());
  std::vector<std::string> cookies;
  std::string answer;
  std::string contentType;
  for (int i = 0; i < connections; ++i) {
    const auto page = client.Get("/page/utf-8");
    if (!page || page->status != 200) return 1;
    const std::string cookie = page->get_header_value("Set-Cookie");
    cookies.push_back(cookie.substr(0, cookie.find(';')));
    httplib::Headers headers = {{"Cookie", cookies.back()}};
    const auto posted = client.Post("/ajax/utf-8", headers, body, "application/x-www-form-urlencoded");
    if (!posted || posted->status != 200) return 1;
    answer = posted->body;
    contentType = posted->get_header_value("Content-Type");
  }

  // The index, the text the host answers itself.
  const auto index = client.Get("/");
  if (!index || index->status != 200) return 1;
  const std::string text = index->body;
  const std::string textType = index->get_header_value("Content-Type");

  // The floor: the same settings, fixed answers of the same sizes and types.
  CFloorAnswers fixed;
  fixed.pPost = MHD_create_response_from_buffer(answer.size(), answer.data(), MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(fixed.pPost, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.c_str());
  fixed.pText = MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(fixed.pText, MHD_HTTP_HEADER_CONTENT_TYPE, textType.c_str());
  const int floorSocket = ListenOnLoopback(0);
  sockaddr_in bound{};
  socklen_t boundSize = sizeof bound;
  getsockname(floorSocket, reinterpret_cast<sockaddr*>(&bound), &boundSize);
  const int floorPort = ntohs(bound.sin_port);
  std::vector<MHD_OptionItem> options = ServerOptions(limits);
  options.insert(options.end() - 1, {MHD_OPTION_LISTEN_SOCKET, floorSocket, nullptr});
  MHD_Daemon* floor = MHD_start_daemon(
      ServerFlags(limits, false), 0, nullptr, nullptr,
      [](void* cls, MHD_Connection* connection, const char*, const char* method, const char*, const char*, size_t* size,
         void** context) {
        // The header (nothing yet), the body (left), then the answer.
        if (!*context) {
          *context = cls;
          return MHD_YES;
        }
        if (*size > 0) {
          *size = 0;
          return MHD_YES;
        }
        const auto& answers = *static_cast<const CFloorAnswers*>(cls);
        return MHD_queue_response(connection, MHD_HTTP_OK,
                                  std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 ? answers.pText : answers.pPost);
      },
      &fixed, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  if (!floor) return 1;

  const std::string hostUrl = "http://127.0.0.1:" + std::to_string(host.Port());
  const std::string floorUrl = "http://127.0.0.1:" + std::to_string(floorPort);
  CWay ways[] = {{"post", WriteScript("post", "POST", body, cookies), "/ajax/utf-8", answer.size(), {}, {}},
                 {"text", WriteScript("text", "GET", "", cookies), "/", text.size(), {}, {}}};
  // A warm-up run: the allocator's and the threads' memory settle.
  const CRun warmUp = RunWrk(hostUrl + ways[0].sPath, ways[0].sScript, std::max(1, seconds / 2), connections);
  const long before = ResidentKb();
  long errors = warmUp.nErrors;
  long requests = 0;
  bool ran = warmUp.bRan;
  std::vector<std::string> lines;
  for (const int count : connectionCounts) {
    for (CWay& way : ways) {
      way.tabFloor.clear();
      way.tabHost.clear();
    }
    for (int round = 0; round < rounds; ++round) {
      for (CWay& way : ways) {
        const CRun floorRun = RunWrk(floorUrl + way.sPath, way.sScript, seconds, count);
        const CRun hostRun = RunWrk(hostUrl + way.sPath, way.sScript, seconds, count);
        ran = ran && floorRun.bRan && hostRun.bRan;
        errors += floorRun.nErrors + hostRun.nErrors;
        requests += hostRun.nRequests;
        way.tabFloor.push_back(floorRun);
        way.tabHost.push_back(hostRun);
      }
    }
    char line[512];
    std::snprintf(line, sizeof line, "%d connections, %d s per run, medians of %d rounds\n", count, seconds, rounds);
    lines.emplace_back(line);
    for (const CWay& way : ways) {
      const auto [floorRate, floorCpu] = Medians(way.tabFloor);
      const auto [hostRate, hostCpu] = Medians(way.tabHost);
      std::snprintf(line, sizeof line,
                    "  %s (answer of %zu bytes): floor %.0f requests/s, %.1f us of CPU per request; host %.0f "
                    "requests/s (%.2fx the floor), %.1f us of CPU per request\n",
                    way.szName, way.nBytes, floorRate, floorCpu, hostRate, floorRate > 0 ? hostRate / floorRate : 0.0,
                    hostCpu);
      lines.emplace_back(line);
    }
  }
  const long after = ResidentKb();
  for (const CWay& way : ways) std::remove(way.sScript.c_str());
  MHD_stop_daemon(floor);
  MHD_destroy_response(fixed.pPost);
  MHD_destroy_response(fixed.pText);
  host.Stop();

  if (!ran) {
    std::fprintf(stderr, "qzhttphost_load: wrk did not run (install the Debian package wrk)\n");
    return 3;
  }
  for (const std::string& line : lines) std::fputs(line.c_str(), stdout);
  std::printf("errors: %ld; host requests measured: %ld\n", errors, requests);
  std::printf("host memory: %ld KB after the warm-up, %ld KB after the measured runs (%+ld KB)\n", before, after,
              after - before);
  if (check && (errors != 0 || after - before > 8 * 1024)) return 1;
  return 0;
}
