#pragma once
// The module side of the stand-in HTTP host. `CPageModule` attaches the page engine
// through the module's exports with the stand-in host runtime and makes the
// demonstration page's description once (one control of every built kind, saved as its
// designer saved it). A `CPageSession` is one visitor's page of one answer charset,
// loaded from that description. The request road of a post (the posted value reaches
// its control as the host hands it over, the page tracks its changes and writes its AJAX
// answer through the web-server service, which is taken exactly as the module sent it)
// runs on the thread of the connection that carries the post, with the page held by that
// thread alone: the module asks of a page only that one thread at a time uses it, and of
// the host that the request and the locale it answers belong to the calling thread,
// which the session sets for each call. Sessions run at the same time, each on the
// thread of its own post.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::httphost {

// The two charsets of the module's answers: UTF-8 for a page whose locale names a
// character set of its own, ISO-8859-1 (code page 1252 bytes) for the default one.
enum class ECharset { kUtf8, kLatin1 };

// The name of the charset in addresses ("utf-8", "iso-8859-1"), and back (false for
// any other text).
const char* CharsetName(ECharset charset);
bool CharsetFromName(std::string_view name, ECharset& charset);

// An answer as the module sent it through the web-server service.
struct CModuleAnswer {
  int32_t nStatus = 0;
  std::string sContentType;
  std::string sBody;
};

// How a control is shown on the page: a look of a kind's own file (DemoLook.h), by
// name (k<Name>, from the looks' names).
enum class ELook {
#define QZ_LOOK_NAME(name) k##name,
#include "standins/httphost/DemoLookNames.inc"
#undef QZ_LOOK_NAME
};

// What a look reads of the module's state beyond what every control shows: a record of
// the look's own, declared in its kind's folder (<Name>DemoView.inc, joined below) and
// filled by the look's reading (DemoHost.h).
class CLookData {
 public:
  virtual ~CLookData() = default;
};

// A control of the page as the host shows it: alias, type code, kind name and what it
// shows (its value, property 1, or the caption, property 3, of the kinds without a
// value) as UTF-8 text, with what the module's state gives for its element: its
// options, rows or panes and which are checked or selected, a table's columns and cells.
struct CControlView {
  std::string sAlias;
  int32_t nType = 0;
  std::string sHeading;  // the section's title
  int32_t nShown = 1;
  std::string sShown;
  ELook eLook = ELook{};
  std::string sHint;                              // what a visitor does with it, in a line
  std::vector<std::string> tabItems;              // options, rows of a list, panes, zones
  std::vector<bool> tabChecked;                   // per item: checked or selected
  std::vector<std::string> tabColumns;            // a table's column titles
  std::vector<std::vector<std::string>> tabRows;  // a table's cells, row by row
  // Further properties the control is shown by (a slider's bounds, a range's ends), by
  // number, as text.
  std::vector<std::pair<int32_t, std::string>> tabProperties;
  // The control a use of this one changes too (a pager's table): shown again after each
  // use, by alias (empty: none).
  std::string sAlso;
  // What its look reads beyond the above (null: nothing).
  std::shared_ptr<const CLookData> pLook;
  // The controls it holds, each shown as itself (a composite's, a template's).
  std::vector<CControlView> tabInside;
  // What the page's code showed at the control after the visitor's last use of it, in
  // the page's words (empty: no use yet, or nothing to say): the use's effect, or, when
  // bRefused, why the control did not take it (the page goes on; the answer carries the
  // control's state as it is).
  std::string sAnswered;
  bool bRefused = false;
  // The browser test's use of it (DemoRow.h): what a visitor sees, does, and finds after.
  std::string sSee, sUse, sCheck;

  // The look's record as the look's own type (null: it reads none, or another).
  template <class Look>
  const Look* LookData() const {
    return dynamic_cast<const Look*>(pLook.get());
  }
};

// The looks' records, from the kinds' files (made by CMake).
#include "standins/httphost/DemoViews.inc"

// A file posted with a request (a part of a multipart form).
struct CPostedFile {
  std::string sClientName;  // UTF-8
  std::string sBytes;
};

// A table's window request: the rows from `nStart` (0-based), `nCount` of them, after
// sorting by column `nColumn` (-1: none) ascending (operation 0) or descending (1), or
// after searching `sSearch` in that column.
struct CWindowRequest {
  int64_t nStart = 0;
  int32_t nCount = 0;
  int32_t nColumn = -1;
  int32_t nOperation = 0;
  std::string sSearch;
};

// What one post hands the page, in this order: a posted value of one control (none when
// the alias is empty), or the files of an upload control, or a table's window request;
// then the page's JSON state (none when empty).
// A request's server variables as one block of UTF-8 entries "NAME=value", each ended
// by a NUL, made once per request and handed to the request whole (a NUL inside a value
// is dropped). The first entry of a name stays.
class CServerVariableBlock {
 public:
  void Add(std::string_view name, std::string_view value);
  void Reserve(size_t bytes, size_t entries) {
    m_text.reserve(bytes);
    m_names.reserve(entries);
  }
  bool Find(std::string_view name) const;
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
  // Where each entry's name lies in the text: its start and length (a name is found
  // among the names alone, not by reading the values).
  std::vector<std::pair<uint32_t, uint32_t>> m_names;
};

struct CPostedRequest {
  std::string sAlias;
  std::string sValue;
  // With a tree view's value: the node its browser selected (the hidden input
  // "<alias>_AS": the node's path in base64); empty: none.
  std::string sSelect;
  // With a browser event: a parameter of the control's own the event goes with,
  // "<alias>_<name>=<value>" (a calendar's day or month); empty: none.
  std::string sParameter;
  // The browser event the value goes with (an agenda's move, for one), 0 to 9999; -1:
  // none, the value is the control's.
  int32_t nEvent = -1;
  std::string sJson;
  std::vector<CPostedFile> tabFiles;
  bool bWindow = false;
  CWindowRequest oWindow;
  // The request's server variables: the connection's address, its client certificate
  // when one was presented, and the headers as HTTP_ variables.
  CServerVariableBlock oServerVariables;
  // Or, when set, what makes them: called on the post's thread when the module first
  // asks for a server variable, at most once, while the post runs (a post whose page
  // asks for none makes none).
  std::function<void(CServerVariableBlock&)> fnServerVariables;
  // The page's code of this request (the host's; empty: none): run on the request's
  // thread while the request is current, after the posted value reached its control.
  std::function<void()> fnPageCode;
};

// What a post gave: the module's answers (normally one), or the host's own refusal
// (an unknown control: status 404 and a plain text; a value or state the module
// refused: 500 and the module's error text).
struct CPostResult {
  std::vector<CModuleAnswer> tabAnswers;
  int32_t nHostStatus = 0;  // 0 when the module answered
  std::string sHostText;
};

class CPageSession;

// The texts the designer gave the page: a shop's, or the browser test's texts that must
// stay texts wherever the module writes them (markup, script, quotes).
enum class EPageTexts { kShop, kHostile };

class CPageModule {
 public:
  // Attaches the module with the stand-in host of `libraryDirectory` (the folder of
  // libqzhostrt.so and the modules). On failure Error() says why and IsReady is false.
  explicit CPageModule(const std::string& libraryDirectory, EPageTexts texts = EPageTexts::kShop);
  // Detaches the module: every session must be gone.
  ~CPageModule();
  CPageModule(const CPageModule&) = delete;
  CPageModule& operator=(const CPageModule&) = delete;

  bool IsReady() const { return m_bReady; }
  const std::string& Error() const { return m_sError; }
  // The bytes that the page's saved state codes (its coded region before coding), for
  // the page as its designer made it with its controls placed `copies` times over:
  // real states of several sizes for the codec's benchmarks. Empty when the module is
  // not ready or a control could not be designed.
  std::vector<uint8_t> DesignedPlainState(int copies);

 private:
  friend class CPageSession;
  struct CShared;
  std::unique_ptr<CShared> m_pShared;
  bool m_bReady = false;
  std::string m_sError;
};

class CPageSession {
 public:
  // A session of the charset with no page open yet.
  CPageSession(CPageModule& module, ECharset charset);
  // Closes the page.
  ~CPageSession();
  CPageSession(const CPageSession&) = delete;
  CPageSession& operator=(const CPageSession&) = delete;

  ECharset Charset() const { return m_eCharset; }

  // Loads the page afresh from its description and answers its controls (empty when the
  // module is not attached or the page cannot be loaded).
  std::vector<CControlView> LoadPage();
  // The controls of the open page (the page is loaded first when none is open).
  std::vector<CControlView> Controls();
  // The type codes of every element of the open page (loaded first when none is open),
  // the page and the elements inside its controls included.
  std::vector<int32_t> KindsInPage();
  // Hands the request to the page (loaded first when none is open) and answers what was
  // sent.
  CPostResult Post(const CPostedRequest& request);
  // The picture the module draws for the control of the open page, as PNG bytes (empty
  // when it draws none).
  std::string Picture(const std::string& alias);

 private:
  struct CState;
  // Runs the job on the calling thread, the page held by it alone, with the locale of the
  // session's charset answered to that thread for the time of the job.
  template <class Job>
  void Run(Job&& job);

  CPageModule& m_module;
  const ECharset m_eCharset;
  std::unique_ptr<CState> m_pState;

  std::mutex m_lock;
};

}  // namespace qz::httphost
