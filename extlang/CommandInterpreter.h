#pragma once
// The command interpreter: a foreign program drives the language runtime with short
// text commands ("OUVRE,WIN", "ECRAN,RECUP,EDT1", "FinProgramme") through the exports
// InitModule, QZExecuteCommande and TermModule.
//
// One worker thread owns the virtual machine and runs every command and every event
// callback; the caller's thread hands a command over and waits. The two threads hand
// over through two auto-reset events: "command ready" (set by the caller) and
// "command done" (set by the worker when the caller may go on). While a window of the
// runtime is open, the virtual machine calls back on every user event; the callback
// releases the caller and serves further commands from inside the callback until one
// gives control back to the virtual machine.
//
// Results travel back in the caller's exchange block (interfaces/ExchangeBlock.h).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "interfaces/ExchangeBlock.h"
#include "extlang/AnsiText.h"
#include "platform/Sync.h"

namespace qz::le {

using bridge::ExchangeBlock;

// Limits of the exchange block's texts (characters, a NUL follows).
inline constexpr size_t kExchangeTextLength = QZ_EXCHANGE_TEXT_SIZE - 1;  // 206
inline constexpr size_t kExchangeNameLength = QZ_EXCHANGE_NAME_SIZE - 1;  // 10
inline constexpr size_t kExchangeKeyLength = QZ_EXCHANGE_KEY_SIZE - 1;    // 3

// Keys the interpreter writes.
inline constexpr const char* kKeyError = "*E*";
inline constexpr const char* kKeyNoEvent = "*N*";
inline constexpr const char* kKeyMenu = "*M*";
inline constexpr const char* kKeyEscape = "ESC";

// Answer of QZExecuteCommande and InitModule when no worker can serve the call.
inline constexpr int32_t kWaitFailed = -1;

// What a handler tells the dispatcher.
struct CommandOutcome {
  int32_t m_bSignal = 1;  // release the caller after the command
  int32_t m_nResult = 0;  // non-zero gives control back to the virtual machine
  int32_t m_bReport = 1;  // write the result of the last statement into the block
};

struct CommandInterpreterState {
  std::thread m_hThread;
  platform::Event m_hCommandReady{false, false};
  platform::Event m_hCommandDone{false, false};
  const char* m_pszCommand = nullptr;  // points into m_sCommand
  CAnsiString m_sCommand;
  std::atomic<ExchangeBlock*> m_pExchange{nullptr};  // written by the caller's thread
  int32_t m_nLastCode = 0;
  std::atomic<int32_t> m_bTrace{0};  // read on the caller's thread too
  std::atomic<int32_t> m_bStop{0};
  CAnsiString m_sLastEvent;
  int32_t m_bClosing = 0;
  int32_t m_bOpenPending = 0;
  int32_t m_nSkippedEscapes = 0;
  int32_t m_bPolling = 0;
  // Worker side: a caller waits for the command the worker took last, and how many
  // times the worker released a caller (the window handler tells from it whether a
  // callback released its caller meanwhile).
  int32_t m_bCallerWaiting = 0;
  uint32_t m_nReleases = 0;
  // The worker took the stop command: its loops end. Taken, not merely requested, so
  // that the closing "FinProgramme" always runs, even when the stop is requested
  // between a release and the next wait.
  int32_t m_bStopTaken = 0;
};

CommandInterpreterState& InterpreterState();

// Keyword matching: a keyword is comma-separated words; a trailing comma means that
// arguments follow. On a match, `argument` receives the argument text.
bool MatchKeyword(std::string_view text, std::string_view keyword, std::string& argument);
// The same, but every word of the text spells the keyword's word in full.
bool MatchKeywordExactly(std::string_view text, std::string_view keyword, std::string& argument);

int32_t DispatchCommand(ExchangeBlock& exchange, const char* text);
void WriteResult(ExchangeBlock& exchange, bool showTrace);
// Runs a statement, writes its result (no trace) and answers the block's m_nValue.
int32_t RunAndRead(ExchangeBlock& exchange, const char* statement);
void ShowTrace(const char* text);
void SetKey(ExchangeBlock& exchange, const char* text);
// A failed command: the error key, and the value fields (integer, real, text, name)
// cleared, so that no earlier result reads as this command's. The long-text pointer
// is left: callers also hand "_ATL," its text through it.
void ReportFailure(ExchangeBlock& exchange);
void SetText(ExchangeBlock& exchange, const char* text);
// Releases the caller when one waits for the command the worker took.
void ReleaseCaller(CommandInterpreterState& state);

// The event callbacks registered with the virtual machine (context = the state).
void EventCallback(void* context, const char* event);
void CompatibleEventCallback(void* context, const char* event);

// A real value as a 32-bit integer: truncated toward zero, saturated at the limits;
// a NaN gives 0x80000000.
int32_t SaturateToInt32(double value);

}  // namespace qz::le
