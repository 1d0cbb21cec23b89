#pragma once
// The module side of the stand-in HTTP host: the page engine attached through the
// module's exports with the stand-in host runtime, one demonstration page made of one
// control of every built kind, loaded from its saved description, and the request
// road of a posted value: the value reaches its control as the host hands it over, the
// page tracks its changes and writes its AJAX answer through the web-server service.
// The answer is taken from the service exactly as the module sent it.
//
// Every call runs on the session's own thread, one at a time: the module is attached,
// used and detached there, so the HTTP server's threads never touch a page directly.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz::httphost {

// The two charsets of the module's answers: UTF-8 for a page whose locale names a
// character set of its own, ISO-8859-1 (code page 1252 bytes) for the default one.
enum class ECharset { kUtf8, kLatin1 };

// The name of the charset in addresses ("utf-8", "iso-8859-1"), and back (false for
// any other text).
const char* CharsetName(ECharset charset);
bool CharsetFromName(const std::string& name, ECharset& charset);

// An answer as the module sent it through the web-server service.
struct CModuleAnswer {
  int32_t nStatus = 0;
  std::string sContentType;
  std::string sBody;
};

// A control of the page as the host shows it: alias, type code, kind name and what it
// shows (its value, property 1, or the caption, property 3, of the kinds without a
// value) as UTF-8 text.
struct CControlView {
  std::string sAlias;
  int32_t nType = 0;
  std::string sKind;
  int32_t nShown = 1;
  std::string sShown;
};

// What a post gave: the module's answers (normally one), or the host's own refusal
// (an unknown control: status 404 and a plain text).
struct CPostResult {
  std::vector<CModuleAnswer> tabAnswers;
  int32_t nHostStatus = 0;  // 0 when the module answered
  std::string sHostText;
};

class CPageSession {
 public:
  // Attaches the module with the stand-in host of `libraryDirectory` (the folder of
  // libqzhostrt.so and the modules). On failure `error` says why and IsReady is false.
  explicit CPageSession(const std::string& libraryDirectory);
  ~CPageSession();
  CPageSession(const CPageSession&) = delete;
  CPageSession& operator=(const CPageSession&) = delete;

  bool IsReady() const { return m_bReady; }
  const std::string& Error() const { return m_sError; }

  // Loads the page of the charset afresh from its description and answers its controls.
  std::vector<CControlView> LoadPage(ECharset charset);
  // Hands the posted value to the control of that alias (none when the alias is empty)
  // and then the posted JSON state (none when empty) to the charset's page (loaded from
  // its description first when it is not open yet) and answers what was sent.
  CPostResult Post(ECharset charset, const std::string& alias, const std::string& value, const std::string& json = {});

 private:
  struct CModule;
  // Runs the job on the session's thread and waits for it.
  void Run(const std::function<void()>& job);
  void Loop();

  std::unique_ptr<CModule> m_pModule;
  bool m_bReady = false;
  std::string m_sError;

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>*> m_jobs;
  bool m_bStop = false;
  std::thread m_thread;
};

}  // namespace qz::httphost
