// Command texts through QZExecuteCommande, as every bridge forwards them, against the
// stand-in virtual machine: each input starts the interpreter, sends its lines as
// commands (at most 16, each cut to the bridges' 255 characters) and stops the
// interpreter. No command may crash, hang or leave the block without NUL-terminated
// texts.
//
// The stand-in (libqz240vm.so) is found in the build's library folder beside bin/.
// Each input starts from a fresh interpreter and virtual-machine session.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "interfaces/ExchangeBlock.h"
#include "platform/Module.h"

using qz::bridge::ExchangeBlock;

extern "C" {
int32_t InitModule(void* ignored);
int32_t QZExecuteCommande(ExchangeBlock* exchange, const char* command);
void TermModule(ExchangeBlock* exchange);
}

namespace command_text_fuzz {

constexpr size_t kMaxCommands = 16;
constexpr size_t kCommandLength = 255;

void CheckTerminated(const char* field, size_t size) {
  if (std::memchr(field, 0, size) == nullptr) std::abort();
}

}  // namespace command_text_fuzz

extern "C" int QzFuzz_command_text(const uint8_t* data, size_t size) {
  using namespace command_text_fuzz;
  static const bool ready = [] {
    const std::string lib = qz::platform::ModuleDirectoryOf(nullptr) + "/../lib";
    qz::platform::SetModuleDirectory(lib);
    // Held for the whole run: the interpreter loads and unloads the stand-in with every
    // input, and an instrumented module must stay mapped while the fuzzer counts in it.
    qz::platform::LoadModule(lib + "/libqz240vm.so");
    return true;
  }();
  (void)ready;
  ExchangeBlock block;
  std::memset(&block, 0, sizeof block);
  block.m_wFormat = QZ_EXCHANGE_FORMAT;
  if (InitModule(&block) != 0) std::abort();
  block.m_bActive = 1;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (size_t n = 0; n < kMaxCommands && !rest.empty(); ++n) {
    const size_t end = rest.find('\n');
    std::string command(rest.substr(0, end));
    if (command.size() > kCommandLength) command.resize(kCommandLength);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    QZExecuteCommande(&block, command.c_str());
    CheckTerminated(block.m_szText, sizeof block.m_szText);
    CheckTerminated(block.m_szName, sizeof block.m_szName);
    CheckTerminated(block.m_szKey, sizeof block.m_szKey);
  }
  TermModule(&block);
  return 0;
}
