#include "extlang/CommandInterpreter.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "extlang/CommandTable.h"
#include "extlang/LeExports.h"
#include "extlang/LeGuard.h"
#include "extlang/LeSettings.h"
#include "extlang/ModuleFrame.h"
#include "extlang/VmBinding.h"
#include "platform/Export.h"
#include "platform/Module.h"

namespace qz::le {
namespace {

// The state lives as long as the module. A worker still running when the module goes
// away (the foreign program ended without TermModule) keeps the state it waits on.
struct StateHolder {
  std::unique_ptr<CommandInterpreterState> state = std::make_unique<CommandInterpreterState>();
  ~StateHolder() {
    if (state->m_hThread.joinable()) {
      state->m_hThread.detach();
      (void)state.release();
    }
  }
};

StateHolder gHolder;

// Serialises foreign callers: one command is handed over at a time.
std::mutex gCallerLock;

// Copies at most `size - 1` bytes of the text into a field and ends it with a NUL.
void CopyField(char* field, size_t size, const char* text) {
  size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, 0, size - n);
}

bool IsKeywordSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Takes the waiting command on the worker: remembers that its caller waits.
void TakeCommand(CommandInterpreterState& state) {
  state.m_bCallerWaiting = 1;
  // A stop is requested under the caller lock before its command is handed over, so a
  // command taken while the flag is set is the stop command.
  if (state.m_bStop) state.m_bStopTaken = 1;
}

// Takes the waiting command, copies its text and dispatches it; answers the dispatch
// answer. Nothing escapes: a failure anywhere (the copy included) answers the error
// key in the caller's block, which is then released.
int32_t ServeCommand(CommandInterpreterState& state) {
  TakeCommand(state);
  ExchangeBlock* exchange = state.m_pExchange;
  if (!exchange) return 0;
  return Guarded<int32_t>(
      [&] {
        if (!state.m_pszCommand) {
          ReportFailure(*exchange);  // no command text was handed over
          return 0;
        }
        const std::string command(state.m_pszCommand);
        return DispatchCommand(*exchange, command.c_str());
      },
      [&] {
        ReportFailure(*exchange);
        ReleaseCaller(state);
        return 0;
      });
}

void WorkerThread(CommandInterpreterState* state) {
  // Commands run with what could be set up; each answers its own failure.
  Guarded<void>([&] {
    LoadLanguageVm();
    state->m_bTrace = 0;
    if (platform::ModuleHandle vm = VmModule()) {
      if (auto setParam = platform::GetModuleFunction<PFN_VK_SetParam>(vm, "VK_SetParam")) setParam(1015, 1);
      BindVmAsHost(vm);
    }
  });
  state->m_hCommandDone.Set();
  while (!state->m_bStopTaken) {
    state->m_hCommandReady.Wait();
    ServeCommand(*state);
    // Control is back here: nothing else will answer a caller that still waits.
    ReleaseCaller(*state);
  }
  // The frame bound to the virtual machine holds its objects: released before it goes.
  Guarded<void>([] {
    ReleaseVmAsHost(VmModule());
    UnloadLanguageVm();
  });
  state->m_bStopTaken = 0;
  state->m_bStop = 0;
}

// The shared part of both event callbacks.
void ServeEvent(CommandInterpreterState& state, int mode, const char* eventText) {
  std::string event = eventText ? eventText : "";
  if (mode == 1) {
    if (event == "__ESC__") {
      if (!state.m_bClosing && state.m_nSkippedEscapes > 0) {
        --state.m_nSkippedEscapes;
        return;
      }
      event = kKeyEscape;
    } else if (event.empty()) {
      if (!state.m_bOpenPending) {
        ++state.m_nSkippedEscapes;
        return;
      }
      state.m_bOpenPending = 0;
    }
  }
  ShowTrace(event.c_str());
  ExchangeBlock* exchange = state.m_pExchange;
  if (exchange) SetKey(*exchange, event.c_str());
  state.m_sLastEvent = event.c_str();
  if (exchange && event == kKeyMenu) {
    const char* text = VmPrepareText() == kVmOk ? GetVmResultArea().m_pszText : nullptr;
    std::string upper = text ? text : "";
    UpperCaseAnsi(upper);
    SetText(*exchange, upper.c_str());
    exchange->m_nValue = GetVmResultArea().m_nValue;
  }
  if (state.m_bPolling) return;
  if (!state.m_bClosing) ReleaseCaller(state);
  while (!state.m_bStopTaken && !state.m_bClosing) {
    state.m_hCommandReady.Wait();
    if (ServeCommand(state) != 0) break;
    // The command stays in this loop: its caller must not wait for an event.
    ReleaseCaller(state);
  }
}

void Callback(void* context, int mode, const char* event) {
  if (!context) return;
  auto& state = *static_cast<CommandInterpreterState*>(context);
  // Nothing may unwind into the virtual machine; a caller waiting for this event
  // learns of the failure.
  Guarded<void>([&] { ServeEvent(state, mode, event); },
                [&] {
                  if (state.m_bCallerWaiting) {
                    if (ExchangeBlock* exchange = state.m_pExchange) ReportFailure(*exchange);
                    ReleaseCaller(state);
                  }
                });
}

// Hands a command to the worker (caller's thread, caller lock held). A command whose
// copy cannot be made is not handed over: the block answers the error key at once.
int32_t HandOver(CommandInterpreterState& state, ExchangeBlock* exchange, const char* text) {
  const char* handed = state.m_sCommand.Assign(text) ? state.m_sCommand.Text() : nullptr;
  if (!handed) {
    if (!state.m_bStop) {
      ReportFailure(*exchange);
      return kWaitFailed;
    }
    // The stop command is a literal of this module: it is handed over as it stands,
    // so that the worker always ends.
    handed = text;
  }
  ShowTrace(text);
  state.m_pszCommand = handed;
  state.m_pExchange = exchange;
  state.m_hCommandReady.Set();
  if (state.m_bStop) return 0;
  return static_cast<int32_t>(state.m_hCommandDone.Wait());
}

}  // namespace

CommandInterpreterState& InterpreterState() { return *gHolder.state; }

int32_t SaturateToInt32(double value) {
  if (std::isnan(value)) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void ReleaseCaller(CommandInterpreterState& state) {
  if (!state.m_bCallerWaiting) return;
  state.m_bCallerWaiting = 0;
  ++state.m_nReleases;
  state.m_hCommandDone.Set();
}

namespace {

// The keyword walk. With `exact`, each word of the text must spell the keyword's word
// in full (ignoring case and the spaces around it) instead of its first letters.
bool MatchWords(std::string_view text, std::string_view keyword, std::string& argument, bool exact) {
  size_t limit = 4;
  size_t pos = 0;  // in the text
  for (;;) {
    const size_t comma = keyword.find(',');
    const std::string_view word = keyword.substr(0, comma);
    if (comma != std::string_view::npos && word.size() >= 1) limit = std::min(limit, word.size() - 1);
    while (pos < text.size() && IsKeywordSpace(text[pos])) ++pos;
    const size_t textComma = text.find(',', pos);
    if (exact) {
      std::string_view textWord = text.substr(pos, textComma == std::string_view::npos ? textComma : textComma - pos);
      while (!textWord.empty() && IsKeywordSpace(textWord.back())) textWord.remove_suffix(1);
      if (textWord.size() != word.size()) return false;
      for (size_t i = 0; i < word.size(); ++i) {
        if (LowerAscii(textWord[i]) != LowerAscii(word[i])) return false;
      }
    } else {
      // The first `limit` bytes, ignoring case; past its end a word reads as NUL, so a
      // shorter word matches only a text that ends there too.
      for (size_t i = 0; i < limit; ++i) {
        const char t = pos + i < text.size() ? text[pos + i] : '\0';
        const char w = i < word.size() ? word[i] : '\0';
        if (LowerAscii(t) != LowerAscii(w)) return false;
        if (t == '\0') break;
      }
    }
    if (comma == std::string_view::npos) {
      if (textComma != std::string_view::npos) return false;
      argument.clear();
      return true;
    }
    if (comma + 1 == keyword.size()) {
      argument = textComma == std::string_view::npos ? std::string() : std::string(text.substr(textComma + 1));
      return true;
    }
    if (textComma == std::string_view::npos) return false;
    pos = textComma + 1;
    keyword.remove_prefix(comma + 1);
    limit = 3;
  }
}

}  // namespace

bool MatchKeyword(std::string_view text, std::string_view keyword, std::string& argument) {
  return MatchWords(text, keyword, argument, false);
}

bool MatchKeywordExactly(std::string_view text, std::string_view keyword, std::string& argument) {
  return MatchWords(text, keyword, argument, true);
}

int32_t DispatchCommand(ExchangeBlock& exchange, const char* text) {
  CommandInterpreterState& state = InterpreterState();
  CommandOutcome outcome;
  std::string argument;
  const std::string_view command = text ? text : "";
  if (const CommandEntry* entry = FindLegacyCommand(command, argument)) {
    CommandCall call{state, exchange, command, argument, outcome, *entry};
    entry->m_pfnHandler(call);
  } else {
    VmExecute(std::string(command).c_str());
  }
  if (outcome.m_bReport && !state.m_bStop) WriteResult(exchange, true);
  if (outcome.m_bSignal) ReleaseCaller(state);
  return outcome.m_nResult;
}

void WriteResult(ExchangeBlock& exchange, bool showTrace) {
  CommandInterpreterState& state = InterpreterState();
  if (state.m_nLastCode == kVmNotLoaded) return;
  char trace[64] = "";
  std::string longTrace;
  const char* traceText = trace;
  if (state.m_nLastCode != 0) {
    VmResume();
    ReportFailure(exchange);
    std::snprintf(trace, sizeof trace, "%s", kKeyError);
  } else {
    if (std::strcmp(exchange.m_szKey, kKeyError) == 0) SetKey(exchange, "");
    const VmResultArea& area = GetVmResultArea();
    char text[400];
    switch (area.m_wType) {
      case kVmTypeInt:
      case kVmTypeInt32: {
        const int32_t n = area.m_nValue;
        exchange.m_nValue = n;
        exchange.m_dValue = n;
        std::snprintf(text, sizeof text, "%d", n);
        SetText(exchange, text);
        std::snprintf(trace, sizeof trace, "%d", n);
        break;
      }
      case kVmTypeInt64: {
        const int64_t v = area.m_i64Value;
        exchange.m_dValue = static_cast<double>(v);
        exchange.m_nValue = SaturateToInt32(exchange.m_dValue);
        std::snprintf(text, sizeof text, "%" PRId64, v);
        SetText(exchange, text);
        std::snprintf(trace, sizeof trace, "%d", exchange.m_nValue);
        break;
      }
      case kVmTypeDouble: {
        const double d = area.m_dValue;
        exchange.m_nValue = SaturateToInt32(d);
        exchange.m_dValue = d;
        // "%f" of a large real is long: the text field keeps its first 206 characters.
        std::string formatted(std::snprintf(nullptr, 0, "%f", d) + 1, '\0');
        std::snprintf(formatted.data(), formatted.size(), "%f", d);
        SetText(exchange, formatted.c_str());
        longTrace = formatted.c_str();
        traceText = longTrace.c_str();
        break;
      }
      case kVmTypeText:
      case kVmTypeText2: {
        const char* s = VmPrepareText() == kVmOk ? area.m_pszText : nullptr;
        if (!s) s = "";
        exchange.m_pszLongText = s;
        SetText(exchange, s);
        CopyField(exchange.m_szName, sizeof exchange.m_szName, s);
        traceText = s;
        break;
      }
      default:
        break;
    }
  }
  if (showTrace) ShowTrace(traceText);
}

int32_t RunAndRead(ExchangeBlock& exchange, const char* statement) {
  CommandInterpreterState& state = InterpreterState();
  state.m_nLastCode = VmExecute(statement);
  WriteResult(exchange, false);
  return exchange.m_nValue;
}

void ShowTrace(const char* text) {
  CommandInterpreterState& state = InterpreterState();
  if (!state.m_bTrace) return;
  constexpr int kAnswerOk = 1;
  if (platform::ShowMessageBox("Option,test", text ? text : "") != kAnswerOk) state.m_bTrace = 0;
}

void ReportFailure(ExchangeBlock& exchange) {
  SetKey(exchange, kKeyError);
  exchange.m_nValue = 0;
  exchange.m_dValue = 0.0;
  std::memset(exchange.m_szText, 0, sizeof exchange.m_szText);
  std::memset(exchange.m_szName, 0, sizeof exchange.m_szName);
  // The long-text pointer stays: it is also the caller's input of "_ATL,".
}

void SetKey(ExchangeBlock& exchange, const char* text) { CopyField(exchange.m_szKey, sizeof exchange.m_szKey, text); }

void SetText(ExchangeBlock& exchange, const char* text) {
  CopyField(exchange.m_szText, sizeof exchange.m_szText, text);
}

void EventCallback(void* context, const char* event) { Callback(context, 0, event); }
void CompatibleEventCallback(void* context, const char* event) { Callback(context, 1, event); }

}  // namespace qz::le

using namespace qz::le;

// Starts the worker, which loads and binds the virtual machine; returns once the worker
// is ready (0). A worker that already runs is kept. A setting refused (LeSettings.h)
// starts nothing: kWaitFailed.
QZ_EXPORT int32_t InitModule(void* /*ignored*/) {
  return Guarded<int32_t>(
      [] {
        CommandInterpreterState& state = InterpreterState();
        std::lock_guard guard(gCallerLock);
        if (state.m_hThread.joinable()) return 0;
        if (!ConfigureLeSettings()) return kWaitFailed;
        state.m_hCommandReady.Reset();
        state.m_hCommandDone.Reset();
        state.m_bStop = 0;
        state.m_bStopTaken = 0;
        state.m_bCallerWaiting = 0;
        state.m_hThread = std::thread(WorkerThread, &state);
        return static_cast<int32_t>(state.m_hCommandDone.Wait());
      },
      [] { return kWaitFailed; });
}

// Hands a command to the worker and waits until the worker releases the caller.
QZ_EXPORT int32_t QZExecuteCommande(ExchangeBlock* exchange, const char* command) {
  return Guarded<int32_t>(
      [&] {
        if (!exchange || !command) return kWaitFailed;
        CommandInterpreterState& state = InterpreterState();
        std::lock_guard guard(gCallerLock);
        if (!state.m_hThread.joinable()) return kWaitFailed;
        return HandOver(state, exchange, command);
      },
      [] { return kWaitFailed; });
}

// Stops the worker (which ends the program's windows and unloads the virtual machine)
// and waits for it to end. Does nothing for an inactive block; the block's active flag
// is the bridge's to clear.
QZ_EXPORT void TermModule(ExchangeBlock* exchange) {
  Guarded<void>([&] {
    if (!exchange || !exchange->m_bActive) return;
    CommandInterpreterState& state = InterpreterState();
    std::lock_guard guard(gCallerLock);
    if (!state.m_hThread.joinable()) return;
    if (state.m_hThread.get_id() == std::this_thread::get_id()) return;
    state.m_bStop = 1;
    HandOver(state, exchange, "FinProgramme");
    state.m_hThread.join();
  });
}
