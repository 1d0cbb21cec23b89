// The bridge for Fortran and Cobol programs. The program registers fifteen of its
// variables once (INITORVANEFC); every command with results copies the exchange block
// into them. The same module forwards commands to the DDE module QZDE.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bridges/core/BridgeCore.h"
#include "bridges/core/BridgeGuard.h"
#include "bridges/fc/WindowsFormat.h"
#include "platform/Export.h"
#include "platform/Module.h"
#include "platform/Sync.h"

namespace qz::bridge {
namespace {

constexpr size_t kCommandSize = kCommandBufferSize;  // V14 and V15 hold at least this
constexpr size_t kSentLength = 255;                  // V14 is cleared over this many bytes
constexpr size_t kNameCopy = 10;                     // V6
constexpr size_t kKeyCopy = 3;                       // V8

// The addresses of the caller's variables, in INITORVANEFC's argument order. The
// layer keeps the addresses, never copies of the variables.
struct CallerVariables {
  int32_t* v1 = nullptr;   // integer result; answer of every DDE call
  int32_t* v2 = nullptr;   // integer result again
  double* v3 = nullptr;    // real result
  float* v4 = nullptr;     // real result in single precision
  char* v5 = nullptr;      // text result (207 bytes); sixth text of the DDE start
  char* v6 = nullptr;      // name result: 10 bytes, NUL-padded
  int32_t* v7 = nullptr;   // cleared at the first command only
  char* v8 = nullptr;      // key: 3 bytes, NUL-padded
  char* v9 = nullptr;      // first byte cleared; texts of the DDE start
  char* v10 = nullptr;
  char* v11 = nullptr;
  char* v12 = nullptr;     // first byte cleared after every command with results
  int32_t* v13 = nullptr;  // started flag
  char* v14 = nullptr;     // the command sent (at least 256 bytes)
  char* v15 = nullptr;     // the formatted command (at least 256 bytes)
};

// QZDE's entry: command, address of the conversation word, four texts or nulls.
extern "C" using PFN_EXECCOMMANDEDDE = int32_t (*)(const char* command, int32_t* state, const char* a,
                                                   const char* b, const char* c, const char* d);

constexpr const char* kDdeModuleName = "QZDE.DLL";

struct FortranLayer {
  CBridgeCore core;
  CallerVariables vars;
  // Stand in for V14 and V15 when a program sends before registering its variables.
  char ownCommand[kCommandSize] = {};
  char ownSent[kCommandSize] = {};
  int32_t ddeState = 0;  // QZDE keeps its conversation state here
  platform::ModuleHandle qzde = nullptr;
  PFN_EXECCOMMANDEDDE execDde = nullptr;

  char* Command() { return vars.v15 ? vars.v15 : ownCommand; }
  char* Sent() { return vars.v14 ? vars.v14 : ownSent; }
};

FortranLayer& Layer() {
  static FortranLayer layer;
  return layer;
}

template <typename T>
void Store(T* target, T value) {
  if (target) *target = value;
}

void ClearFirstByte(char* text) {
  if (text) text[0] = '\0';
}

// Bounded copy that pads with NULs and adds no terminator when the source fills it.
void CopyPadded(char* target, const char* source, size_t size) {
  if (!target) return;
  size_t i = 0;
  for (; i < size && source[i]; ++i) target[i] = source[i];
  for (; i < size; ++i) target[i] = '\0';
}

// The outputs of the first command with results after registration.
void ClearOutputs(CallerVariables& v) {
  Store(v.v1, 0);
  Store(v.v2, 0);
  Store(v.v3, 0.0);
  Store(v.v4, 0.0f);
  Store(v.v7, 0);
  for (char* text : {v.v5, v.v6, v.v8, v.v9, v.v10, v.v11, v.v12}) ClearFirstByte(text);
  Store(v.v13, 1);
}

// Sends the formatted command (V15) as data and copies the results into the variables.
int32_t SendAndFetch(FortranLayer& layer) {
  CallerVariables& v = layer.vars;
  if (v.v13 && *v.v13 == 0) ClearOutputs(v);
  char* sent = layer.Sent();
  std::memset(sent, 0, kSentLength);
  const char* command = layer.Command();
  const size_t length = strnlen(command, kSentLength);
  std::memcpy(sent, command, length);
  sent[length] = '\0';
  layer.core.SendCommand("%s", sent);

  const ExchangeBlock& block = layer.core.Block();
  ClearFirstByte(v.v12);
  CopyPadded(v.v8, block.m_szKey, kKeyCopy);
  CopyPadded(v.v6, block.m_szName, kNameCopy);
  if (v.v5) {
    const size_t textLength = strnlen(block.m_szText, QZ_EXCHANGE_TEXT_SIZE - 1);
    std::memcpy(v.v5, block.m_szText, textLength);
    v.v5[textLength] = '\0';
  }
  Store(v.v1, block.m_nValue);
  Store(v.v4, static_cast<float>(block.m_dValue));
  Store(v.v2, block.m_nValue);
  Store(v.v3, block.m_dValue);
  return 0;
}

// The Windows formatter's rules (no floating point), into the 256 bytes of V15.
void FormatWindows(FortranLayer& layer, const char* format, va_list arguments) {
  FormatWindowsV(layer.Command(), kCommandSize, format, arguments);
}

// The C rules (floating point allowed), cut to 255 characters.
void FormatC(FortranLayer& layer, const char* format, va_list arguments) {
  char* command = layer.Command();
  command[0] = '\0';
  if (format && std::vsnprintf(command, kCommandSize, format, arguments) < 0) command[0] = '\0';
}

// Forwards V15 to QZDE, starting the conversation first when none is open.
int32_t ForwardToDde(FortranLayer& layer) {
  CallerVariables& v = layer.vars;
  if (layer.ddeState == 0) {
    if (!layer.qzde) {
      if (!ConfigureBridgeSettings()) return 0;
      layer.qzde = platform::LoadModule(kDdeModuleName, reinterpret_cast<const void*>(&Layer));
      if (!layer.qzde) return 0;
    }
    if (!layer.execDde) {
      layer.execDde = platform::GetModuleFunction<PFN_EXECCOMMANDEDDE>(layer.qzde, "EXECCOMMANDEDDE");
      if (!layer.execDde) {
        platform::FreeModule(layer.qzde);
        layer.qzde = nullptr;
        return 0;
      }
    }
    const int32_t started = layer.execDde("INITIALISE", &layer.ddeState, v.v9, v.v10, v.v11, v.v5);
    Store(v.v1, started);
    if (started != 0) return started;
  }
  const int32_t answer = layer.execDde(layer.Command(), &layer.ddeState, nullptr, nullptr, nullptr, nullptr);
  Store(v.v1, answer);
  return answer;
}

}  // namespace
}  // namespace qz::bridge

using qz::bridge::Guarded;
using qz::bridge::Layer;

QZ_EXPORT char* INITORVANEFC(int32_t* v1, int32_t* v2, double* v3, float* v4, char* v5, char* v6, int32_t* v7,
                             char* v8, char* v9, char* v10, char* v11, char* v12, int32_t* v13, char* v14,
                             char* v15) {
  return Guarded(v12, [&] {
    auto& layer = Layer();
    layer.vars = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15};
    qz::bridge::Store(v13, 0);
    return v12;
  });
}

QZ_EXPORT int32_t APPELQZFC(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] {
    qz::bridge::FormatWindows(Layer(), format, arguments);
    return qz::bridge::SendAndFetch(Layer());
  });
  va_end(arguments);
  return answer;
}

// APPELHS and CALLLHS: the command formatted by the C rules, then sent with the
// results copied into the registered variables.
static int32_t SendFormattedC(const char* format, va_list arguments) {
  qz::bridge::FormatC(Layer(), format, arguments);
  return qz::bridge::SendAndFetch(Layer());
}

QZ_EXPORT int32_t APPELHS(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] { return SendFormattedC(format, arguments); });
  va_end(arguments);
  return answer;
}

QZ_EXPORT int32_t CALLLHS(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] { return SendFormattedC(format, arguments); });
  va_end(arguments);
  return answer;
}

// Sends without copying results and without clearing the outputs.
QZ_EXPORT int32_t CALLQZ(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] {
    qz::bridge::FormatWindows(Layer(), format, arguments);
    return Layer().core.SendCommand("%s", Layer().Command());
  });
  va_end(arguments);
  return answer;
}

QZ_EXPORT int32_t AFFICHETEXTELONG(const char* target, const char* longText, int16_t number) {
  return Guarded(0, [&] { return Layer().core.DisplayLongText(target, longText, number); });
}

QZ_EXPORT int32_t DISPLAYLONGTEXT(const char* target, const char* longText, int16_t number) {
  return Guarded(0, [&] { return AFFICHETEXTELONG(target, longText, number); });
}

// Stops qz240le whenever it runs, whether a command with results or CALLQZ started it.
QZ_EXPORT void QZTERMINEFC() {
  Guarded([] {
    auto& layer = Layer();
    layer.core.TerminateBridge();
    qz::bridge::Store(layer.vars.v13, 0);
  });
}

QZ_EXPORT int32_t APPELDDE(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] {
    qz::bridge::FormatC(Layer(), format, arguments);
    return qz::bridge::ForwardToDde(Layer());
  });
  va_end(arguments);
  return answer;
}

QZ_EXPORT int32_t CALLDDE(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t answer = Guarded(0, [&] {
    qz::bridge::FormatC(Layer(), format, arguments);
    return qz::bridge::ForwardToDde(Layer());
  });
  va_end(arguments);
  return answer;
}

QZ_EXPORT void DDETermine() {
  Guarded([] {
    auto& layer = Layer();
    if (layer.ddeState == 0) return;
    layer.execDde("TERMINE", &layer.ddeState, nullptr, nullptr, nullptr, nullptr);
    qz::platform::FreeModule(layer.qzde);
    layer.qzde = nullptr;
    layer.execDde = nullptr;
    layer.ddeState = 0;
  });
}

// Entry and exit routines of the old 16-bit library interface: nothing to do.
QZ_EXPORT int32_t LibMain(void* /*instance*/, uint16_t /*dataSegment*/, uint16_t /*heapSize*/,
                          char* /*commandLine*/) {
  return 1;
}

QZ_EXPORT int32_t WEP(int32_t /*exitCode*/) { return 1; }

// Shows V1 and counts it up: a program checks that it reaches the library.
QZ_EXPORT int32_t TESTDLL() {
  return Guarded(1, [] {
    int32_t* v1 = Layer().vars.v1;
    char text[32];
    std::snprintf(text, sizeof text, "%d", v1 ? *v1 : 0);
    qz::platform::ShowMessageBox("test cobol", text);
    if (v1) *v1 = static_cast<int32_t>(static_cast<uint32_t>(*v1) + 1u);
    return 1;
  });
}
