#pragma once
// The core every language bridge links: it loads qz240le on the first command, starts
// its command interpreter, sends it text commands and stops it again. Results come
// back in the bridge's exchange block, which qz240le's worker fills after each command.
//
// One instance per bridge (each bridge is a module of its own and keeps its core as a
// static object). The core has no lock: it serves one calling thread, and each command
// blocks that thread until qz240le has served it.
#include <cstdarg>
#include <cstdint>

#include "extlang/LeExports.h"
#include "interfaces/ExchangeBlock.h"
#include "platform/Module.h"

namespace qz::bridge {

// A bridge binds four exports of qz240le (InitModule, TermModule, QZExecuteCommande
// and pGetJTContext), declared with their pointer types in extlang/LeExports.h.

inline constexpr const char* kLanguageModuleName = "QZ240LE.DLL";
inline constexpr int kCommandBufferSize = 256;  // 255 characters and a NUL
// Exit code of the process when qz240le cannot be loaded.
inline constexpr int kLoadFailureExitCode = 1;

extern const char* const kLoadFailureText;
extern const char* const kBindFailureText;
extern const char* const kFailureCaption;

// Reads the bridge's setting from the host's configuration: QZ_MODULE_DIR, where the
// modules it loads by name are looked for (platform/Settings.h). A malformed one shows
// its message and answers false.
[[nodiscard]] bool ConfigureBridgeSettings();

class CBridgeCore {
 public:
  // `moduleName` is the Windows name of the module to load (tests name others).
  explicit CBridgeCore(const char* moduleName = kLanguageModuleName);
  ~CBridgeCore();
  CBridgeCore(const CBridgeCore&) = delete;
  CBridgeCore& operator=(const CBridgeCore&) = delete;

  ExchangeBlock& Block() { return m_block; }
  bool IsActive() const { return m_block.m_bActive != 0; }

  // Loads qz240le and binds its four exports. A module that cannot be loaded shows
  // the failure message and ends the process with kLoadFailureExitCode; a missing
  // export shows the bind message and aborts the process.
  void BindLanguageInterface();
  // Reads the bridge's settings, then loads, binds and starts qz240le when the block is
  // not active. A setting refused ends the process as a module that cannot be loaded
  // does.
  void EnsureStarted();
  // Formats the command by the C printf rules into a 256-byte buffer (longer commands
  // are cut to 255 characters) and hands it to qz240le; answers the wait result of
  // QZExecuteCommande, not the command's success (that is in the block's key).
  int32_t SendCommand(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t SendCommandV(const char* format, va_list arguments);
  // Assigns a long text to a target element through "_ATL,": only the pointer travels
  // in the block; the 16-bit number goes to m_nValue widened with its sign.
  int32_t DisplayLongText(const char* target, const char* longText, int16_t number);
  // Stops and unloads qz240le when it is active; otherwise nothing.
  void TerminateBridge();

  // The database context of qz240le's virtual machine (null when not bound).
  void* GetJTContext() const { return m_pfnGetJTContext ? m_pfnGetJTContext() : nullptr; }

 private:
  const char* m_pszModuleName;
  ExchangeBlock m_block{};
  platform::ModuleHandle m_hModule = nullptr;
  PFN_InitModule m_pfnInitModule = nullptr;
  PFN_TermModule m_pfnTermModule = nullptr;
  PFN_QZExecuteCommande m_pfnExecute = nullptr;
  PFN_pGetJTContext m_pfnGetJTContext = nullptr;
};

}  // namespace qz::bridge
