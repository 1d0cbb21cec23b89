/*
 * Loads the language module on first use and passes it text commands through four functions looked
 * up by name. Each entry that sends something calls EnsureStarted first, so callers need no
 * separate start step. One exchange block, m_block, goes with every call and also holds the active
 * flag. TerminateBridge undoes the start, and a later command starts everything again.
 */
#include "bridges/core/BridgeCore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Settings.h"
#include "platform/Sync.h"

namespace qz::bridge {

// The literals are split after \xA9 where a "c" follows, because a hex escape takes in every hex
// digit after it and would swallow that letter.
const char* const kLoadFailureText =
    "La fonction loadlibrary sur la DLL QZ240LE.DLL a \xC3\xA9" "chou\xC3\xA9.\n"
    "Cette DLL doit se trouver dans le r\xC3\xA9pertoire de l'ex\xC3\xA9" "cutable, dans le r\xC3\xA9pertoire "
    "Windows ou dans un r\xC3\xA9pertoire du path.\nProgramme arr\xC3\xAAt\xC3\xA9!";
const char* const kBindFailureText =
    "La r\xC3\xA9solution des liens avec la DLL Orvane a \xC3\xA9" "chou\xC3\xA9.\nProgramme arr\xC3\xAAt\xC3\xA9!";
const char* const kFailureCaption = "Erreur";

CBridgeCore::CBridgeCore(const char* moduleName) : m_pszModuleName(moduleName) {
  m_block.m_wFormat = QZ_EXCHANGE_FORMAT;
}

CBridgeCore::~CBridgeCore() {
  // A bridge unloaded while qz240le still runs leaves qz240le loaded: stopping its
  // worker from a module destructor could deadlock the unloading thread.
}

// Returns false only after showing the problems to the user; one trailing newline is dropped for
// the message box.
bool ConfigureBridgeSettings() {
  std::string problems;
  if (platform::ConfigureModuleDirectory(problems)) return true;
  if (!problems.empty() && problems.back() == '\n') problems.pop_back();
  platform::ShowMessageBox(kFailureCaption, problems);
  return false;
}

void CBridgeCore::BindLanguageInterface() {
  if (!m_hModule) {
    // The second argument is the address of a variable inside this bridge, not the message text.
    m_hModule = platform::LoadModule(m_pszModuleName, reinterpret_cast<const void*>(&kLoadFailureText));
    if (!m_hModule) {
      platform::ShowMessageBox(kFailureCaption, kLoadFailureText);
      // The failure must reach whoever started the program: a non-zero exit code.
      std::exit(kLoadFailureExitCode);
    }
  }
  // All four are looked up, even when one is missing.
  m_pfnInitModule = platform::GetModuleFunction<PFN_InitModule>(m_hModule, "InitModule");
  m_pfnTermModule = platform::GetModuleFunction<PFN_TermModule>(m_hModule, "TermModule");
  m_pfnExecute = platform::GetModuleFunction<PFN_QZExecuteCommande>(m_hModule, "QZExecuteCommande");
  m_pfnGetJTContext = platform::GetModuleFunction<PFN_pGetJTContext>(m_hModule, "pGetJTContext");
  if (!m_pfnInitModule || !m_pfnTermModule || !m_pfnExecute || !m_pfnGetJTContext) {
    platform::ShowMessageBox(kFailureCaption, kBindFailureText);
    std::abort();
  }
}

// The order matters: settings, then binding, then InitModule, which needs the pointer just bound.
// The flag is set last, once the start is complete.
void CBridgeCore::EnsureStarted() {
  if (m_block.m_bActive) return;
  if (!ConfigureBridgeSettings()) std::exit(kLoadFailureExitCode);
  BindLanguageInterface();
  m_pfnInitModule(&m_block);
  m_block.m_bActive = 1;
}

int32_t CBridgeCore::SendCommand(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int32_t answer = SendCommandV(format, arguments);
  va_end(arguments);
  return answer;
}

// A null format or a formatting error sends an empty command. The text sits on the stack, so it is
// valid only during the call.
int32_t CBridgeCore::SendCommandV(const char* format, va_list arguments) {
  EnsureStarted();
  char buffer[kCommandBufferSize];
  buffer[0] = '\0';
  if (format) {
    // vsnprintf cuts at 255 characters and always ends with a NUL.
    if (std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0) buffer[0] = '\0';
  }
  return m_pfnExecute(&m_block, buffer);
}

int32_t CBridgeCore::DisplayLongText(const char* target, const char* longText, int16_t number) {
  EnsureStarted();
  // The long text travels by pointer in the block, since the command buffer would cut it. The
  // fields are filled after the start because InitModule receives the same block. A null target
  // sends "_ATL,".
  m_block.m_pszLongText = longText;
  m_block.m_nValue = number;
  return SendCommand("_ATL,%s", target ? target : "");
}

void CBridgeCore::TerminateBridge() {
  if (!m_block.m_bActive) return;
  // TermModule must run before the module is freed, as its code lives there.
  m_pfnTermModule(&m_block);
  platform::FreeModule(m_hModule);
  // Clearing the handle makes the next start load the module again instead of using a freed one.
  m_hModule = nullptr;
  m_pfnInitModule = nullptr;
  m_pfnTermModule = nullptr;
  m_pfnExecute = nullptr;
  m_pfnGetJTContext = nullptr;
  m_block.m_bActive = 0;
}

}  // namespace qz::bridge
