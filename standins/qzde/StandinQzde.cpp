// The stand-in DDE module: it keeps a conversation flag in the caller's state word and
// records every command it receives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/Export.h"
#include "standins/qzde/QzdeTest.h"

namespace qz::standin {
namespace {

// One instance serves the entry and the test controls; the log is read and changed only under the
// lock.
struct Qzde {
  std::mutex lock;
  std::string log;
  int32_t startAnswer = 0;
};

Qzde& Instance() {
  static Qzde qzde;
  return qzde;
}

void Record(const std::string& line) {
  Qzde& qzde = Instance();
  {
    std::lock_guard<std::mutex> guard(qzde.lock);
    qzde.log += line;
    qzde.log += '\n';
  }
  // An unset or empty QZDE_LOG means no file. Append mode keeps earlier lines, and a file that
  // cannot be opened is skipped without failing the call.
  if (const char* path = std::getenv("QZDE_LOG"); path && *path) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fclose(file);
    }
  }
}

}  // namespace
}  // namespace qz::standin

QZ_EXPORT int32_t EXECCOMMANDEDDE(const char* command, int32_t* state, const char* a, const char* b,
                                  const char* c, const char* d) {
  try {
    using qz::standin::Instance;
    const std::string text = command ? command : "";
    std::string line = text;
    // One non-null text is enough to write all four: "INITIALISE" with only a = "x" gives
    // INITIALISE, x and three "(null)", tab-separated.
    if (a || b || c || d) {
      for (const char* extra : {a, b, c, d}) {
        line += '\t';
        line += extra ? extra : "(null)";
      }
    }
    // Recorded before any check, so refused calls appear in the log too.
    qz::standin::Record(line);
    if (!state) return kQzdeNoConversation;
    if (text == "INITIALISE") {
      const int32_t answer = Instance().startAnswer;
      if (answer == 0) *state = 1;
      return answer;
    }
    // Succeeds even when no conversation is open.
    if (text == "TERMINE") {
      *state = 0;
      return 0;
    }
    return *state != 0 ? 0 : kQzdeNoConversation;
  } catch (...) {
    // No exception may reach the caller through this entry.
    return kQzdeNoConversation;
  }
}

// Leaves the QZDE_LOG file and the callers' state words untouched.
QZ_EXPORT void QzdeTest_Reset() {
  auto& qzde = qz::standin::Instance();
  std::lock_guard<std::mutex> guard(qzde.lock);
  qzde.log.clear();
  qzde.startAnswer = 0;
}

QZ_EXPORT size_t QzdeTest_Log(char* buffer, size_t capacity) {
  auto& qzde = qz::standin::Instance();
  std::lock_guard<std::mutex> guard(qzde.lock);
  if (buffer && capacity > 0) {
    // Keeps one byte for the NUL: a 10-byte log with capacity 4 copies 3 bytes and still answers
    // 10.
    const size_t n = qzde.log.size() < capacity - 1 ? qzde.log.size() : capacity - 1;
    std::memcpy(buffer, qzde.log.data(), n);
    buffer[n] = '\0';
  }
  return qzde.log.size();
}

// Stays in force for every later start until set again or reset.
QZ_EXPORT void QzdeTest_SetStartAnswer(int32_t answer) {
  auto& qzde = qz::standin::Instance();
  std::lock_guard<std::mutex> guard(qzde.lock);
  qzde.startAnswer = answer;
}
