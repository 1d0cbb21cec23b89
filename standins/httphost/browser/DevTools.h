#pragma once
// Headless Chromium driven through its DevTools protocol over a pipe (the browser reads
// commands on its descriptor 3 and writes answers and events on 4, each message a JSON
// text ended by a NUL): pages in browser contexts of their own (a context shares no
// cookie with another), real mouse and keyboard input, scripts evaluated in the page,
// the script errors and error entries the page logs, and pictures of the page.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qz::httphost {

// How long the browser may take to answer a command, load a page or draw its picture:
// a limit for a browser that hangs, which no load of the machine reaches.
inline constexpr std::chrono::seconds kBrowserAnswerLimit{120};

class CDevToolsBrowser {
 public:
  // Starts the browser (`program`: its path). On failure Error() says why.
  explicit CDevToolsBrowser(const std::string& program);
  // Ends the browser and its helpers, and removes its profile.
  ~CDevToolsBrowser();
  CDevToolsBrowser(const CDevToolsBrowser&) = delete;
  CDevToolsBrowser& operator=(const CDevToolsBrowser&) = delete;

  bool IsRunning() const { return m_pid > 0 && m_sError.empty(); }
  const std::string& Error() const { return m_sError; }

  // Opens a page of `width` x `height` CSS pixels in a new browser context and goes to
  // the address, waiting for its load. False (Error() says why) when it could not.
  [[nodiscard]] bool OpenPage(const std::string& address, int width, int height);
  // Closes the page and its context.
  void ClosePage();

  // Evaluates the expression in the page (a promise is awaited) and answers its value as
  // JSON text ("" when it threw or the browser did not answer: Error() says why).
  std::string Evaluate(const std::string& expression);

  // Input as a user makes it, at the point (x, y) of the viewport.
  void MouseMove(double x, double y);
  void MousePress(double x, double y, int clicks = 1);
  void MouseRelease(double x, double y, int clicks = 1);
  void Click(double x, double y);
  void DoubleClick(double x, double y);
  // A drag: pressed at the start, moved in steps, released at the end.
  void Drag(double fromX, double fromY, double toX, double toY);
  // Text typed into the focused element, then a key by its DOM name ("Enter", "ArrowDown",
  // "Tab").
  void InsertText(const std::string& text);
  void Key(const std::string& key);
  // The files of the file field the expression answers, as a user picks them.
  [[nodiscard]] bool SetFiles(const std::string& expression, const std::vector<std::string>& paths);

  // A PNG picture of the whole page (empty when the browser gave none).
  std::string Screenshot();

  // The script errors thrown and the error entries logged since the last call.
  std::vector<std::string> TakeErrors();

 private:
  // Sends a command (to the page's session when `page`) and answers its result as JSON
  // text ("" on an error or when no answer came within the limit).
  std::string Call(const std::string& method, const std::string& params, bool page = true);
  bool Send(const std::string& text);
  // Reads messages until one answers `id` (its whole text) or an event `method` of the
  // page's session arrives (when `event` is given); "" when the time ran out.
  std::string Read(int64_t id, const std::string& event, std::chrono::milliseconds wait);
  void Note(const std::string& message);

  pid_t m_pid = -1;
  int m_nToBrowser = -1;
  int m_nFromBrowser = -1;
  std::string m_sProfile;
  std::string m_sError;
  std::string m_sPending;  // bytes read past the last whole message
  int64_t m_nNextId = 1;
  std::string m_sContext, m_sTarget, m_sSession;
  std::vector<std::string> m_tabErrors;
};

}  // namespace qz::httphost
