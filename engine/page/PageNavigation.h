#pragma once
// Moving between pages from page code: displaying, opening, showing and closing pages,
// running a page nested (modal) and collecting its value, redirecting the browser, and
// reading the click position on a clickable image. The language functions call these
// operations for the component of the call; the page loader, the targets, the page
// list and the current page are the manager's, the answer and the redirects the
// request's.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings/RefString.h"

namespace qz {

class CPage;
class CPageComponent;
class CPageEngine;
class CPageTarget;
class CRefBuffer;
class CValue;
class CXError;
class IHostExecution;
class IHostLanguageContext;
class IWebRequest;

// The current language call, as the navigation operations see it.
class INavigationCall {
 public:
  // The name of the function being executed (empty when the host names none).
  virtual void GetFunctionName(CRefString& out) = 0;
  // Argument `position` (from 1) as a language value; false when the call has none.
  virtual bool GetArgument(int32_t position, CValue& out) = 0;
  // The arguments from position `first` on, gathered by the host into one language
  // value; false when they could not be.
  virtual bool GatherArguments(int32_t first, CValue& out) = 0;
  // The 0-based function-table row of the function being executed; -1 when none.
  virtual int32_t GetFunctionRow() = 0;

 protected:
  ~INavigationCall() = default;
};

// The 0-based function-table positions of the nesting pairs: the function that starts
// the nested run and the one that ends it.
inline constexpr int32_t kNestingPairModal[2] = {188, 191};   // function 189
inline constexpr int32_t kNestingPairTitled[2] = {346, 347};  // function 347
// The function-table position of the URL redirection (function 135).
inline constexpr int32_t kRedirectFunctionRow = 134;
// The function-table position of the closing with a value (function 348): closing the
// current page through it makes the page current before it current again.
inline constexpr int32_t kCloseWithValueRow = 347;
// The integer a nested run answers when it could not run.
inline constexpr int32_t kNestedRunNotRun = int32_t(0x80000001u);

// A name longer than 4 characters that ends in ".zlt" (any case) loses that ending.
void StripZltSuffix(std::u16string& name);
// The coordinate of an image-map click from the posted text: for an AJAX request the
// "ISMAP" value, whose coordinates follow its first '?'; otherwise the "POS" value. X is
// the number before the first ',', Y the number after it. The number is an optional sign
// and decimal digits after leading blanks; -1 when the text is absent or empty, has no
// '?' (AJAX) or ',' (Y), holds no digits where the number starts, or holds a number that
// does not fit 32 bits.
int32_t ReadImageMapCoordinate(const char* posted, bool ajax, bool wantX);
// A redirect text as the request receives it: converted to 8 bits (UTF-8 or code page
// 1252) and URL-escaped with the escape option word, so that no control character, CR
// and LF included, reaches a header.
void EncodeRedirectText(const char16_t* text, bool utf8, uint32_t escapeOptions, CRefBuffer& out);

// The address and the body of a URL fetch: the URL and the parameters (null: none)
// converted to 8 bits and URL-escaped as redirect texts are; a URL that does not start
// with "http://" or "https://" (any case) gets the prefix (the request's, 8-bit) in
// front; the parameters follow a "?" in the address, or are the body when asked.
void ComposeFetchAddress(const char16_t* url, const char16_t* parameters, bool asBody, bool utf8,
                         uint32_t escapeOptions, const std::string& prefix, CRefBuffer& address, CRefBuffer& body);

// The navigation operations of one language call on one component. Errors go into the
// component's error object (the function then returns normally); warnings go to the
// call's execution object.
class CPageNavigation {
 public:
  CPageNavigation(CPageComponent& component, INavigationCall& call);
  // Outside a language call (the host's page-code run): no function name, no argument.
  explicit CPageNavigation(CPageComponent& component);

  // Functions 87, 100, 349, 350, 351.
  void DisplayPage(const char16_t* name);
  // Function 95: opened, neither displayed nor made current.
  void OpenPage(const char16_t* name);
  // Function 96 (a null value closes without one).
  void ClosePageByName(const char16_t* name, const CValue* value);
  // Function 348: the page the name designates (the empty name: the current page), else
  // 310001 naming it, closes with the call's argument 2 as its value (none without one).
  // The current page closed this way hands the current page back to the page that was
  // current when it was displayed, when that page is still open.
  void ClosePageWithValue(const char16_t* name);
  // The loaded page the name designates (the empty name: the current page); null when
  // none.
  CPage* FindPage(const char16_t* name);
  // Functions 98 and 99 (the empty name: the current page).
  void ShowPage(const char16_t* name);
  // Functions 101, 102, 166: every open page closes and the target is displayed (a
  // server page is a redirect).
  void UsePage(const char16_t* name);
  // Function 103: the address of the page (form 0 relative, 1 "http://", 2 "https://",
  // other forms absolute) in 8 bits as the request answers (UTF-8 or code page 1252);
  // empty for an external URL and for a page of this engine that is not loaded.
  void GetPageAddress(const char16_t* name, int32_t form, CRefBuffer& out);
  // Functions 104 and 125: the web folder URL of the current page's project.
  void GetWebFolderAddress(CRefString& out);
  // Function 123: the site directory, with "\" and the project's folder when asked.
  void GetWebFolderDirectory(bool withProject, CRefString& out);
  // Function 124: the request's plain-http prefix with its own host, then its path
  // text for the option (null: none), in 8 bits.
  void GetServerAddress(const char16_t* option, CRefBuffer& out);
  // Functions 126 and 165: the current page's controls apply their pending values
  // (when asked), then the page runs its display events again. Refused with warning
  // 310621 while a page's opening code runs.
  void RefreshPage(bool apply);
  // Functions 136, 139 and 140: the runtime fetches the URL (escaped; a relative URL
  // gets the request's prefix) with the parameters in its query, or as the body when
  // asked; the answer's bytes, empty when the fetch failed (the runtime's error then in
  // the component's error object).
  void FetchUrl(const char16_t* url, const char16_t* parameters, bool asBody, CRefBuffer& out);
  // Functions 132 (X) and 133 (Y).
  int32_t GetImageMapClick(bool wantX);
  // Functions 135, 137, 138.
  void RedirectToUrl(const char16_t* url, const char16_t* second, bool permanent);
  // Function 177.
  int32_t RunPageForInteger(const char16_t* name);
  // Runs the named page nested from the current page, without nesting pair (the direct
  // flag loads it directly): true when it ran and ended with status 0; the page's value
  // in `value`, an error in `error`.
  bool RunNestedPage(const char16_t* name, bool direct, CValue& value, CXError& error);
  // Functions 189 and 347 with their nesting pair; the page's value, or false after an
  // error.
  void RunPageModal(const char16_t* name, const int32_t* pair, CValue& out);
  // The page an inline frame of `calling` shows, opened as a nested page call of that
  // page while it runs a request: false with the error in `error` when it could not be
  // opened. The current page stays the current page.
  bool OpenFramePage(const char16_t* name, CPage& calling, CXError& error);
  // Function 192: ends the nested run of the current page with argument 1 as its value
  // (none without argument).
  void CloseModalPage();
  // The host's call of a page procedure (the control proxy): the language context
  // describes the procedure the name designates; it runs in the language context of its
  // page, which must be open (else 310118), with the caller's two values. Answers 1 when
  // it ran (its value in `out`, null: none), or when the context knows no such procedure
  // (the value is then 0); 0 when it cannot be called or failed (its error in `error`).
  int32_t CallPageProcedure(const char16_t* name, intptr_t a, IHostLanguageContext& context, intptr_t b, CValue* out,
                            CXError* error);

 private:
  void FunctionName(CRefString& out);
  IHostExecution* Execution() const;
  CPage* CurrentPage() const;
  class CProjectOfTargets;
  bool CheckPageChange(const char16_t* name, bool warn);
  bool IsPageChangeAllowed();
  void EndRequestPageTracking();
  void SendPageAsAnswer(CPage& page);
  // The text in 8 bits as the request answers.
  void NarrowAnswerText(const CRefString& text, CRefBuffer& out);
  // The page the target designates among the loaded pages, or null.
  CPage* FindLoaded(CPageTarget& target);
  // Opens the target's page (the calling page given for a nested run): the loaded page
  // (open, or closed again while it opened) with one reference for the caller, else
  // null (a failed load's error in `error`).
  CPage* OpenTargetPage(CPageTarget& target, CPage* calling, CXError& error);
  // The call's arguments from position 2 (at most up to 256), as texts, until one is
  // missing: the parameters of the page the call opens.
  void ReadPageParameters();
  // Closes the page and the child pages it opened; a value given becomes its returned
  // value. The page's retained link word goes to `retained` when asked.
  void ClosePage(CPage* page, const CValue* value, int32_t* retained = nullptr);
  void RedirectToTarget(CPageTarget& target, const char16_t* name, bool refused);
  // A page the web server serves: in an AJAX request the refusal does not apply.
  void RedirectToServerPage(CPageTarget& target, const char16_t* name, bool refused);
  void OpenAndDisplay(CPageTarget& target, const char16_t* name, bool refused);
  // Whether the server-page target is the page the request itself addresses (and does
  // not serve as a server page): not when it resolves to a loaded page; otherwise when
  // the requested page's name is the target's name, or its name or alias the target's
  // resolved name (ignoring case and accents).
  bool IsRequestedServerPage(CPageTarget& target);
  bool CanRunNestedPage(CPageTarget& target, const char16_t* name, CPage* calling);
  // Runs the target's page nested; false when an error was left in `error` or the run
  // ended with a status other than 0.
  bool RunPageNested(CPageTarget& target, const int32_t* pair, CPage* calling, CValue& value, int32_t& status,
                     CXError& error);

  class CNoCall final : public INavigationCall {
   public:
    void GetFunctionName(CRefString& out) override { out.Empty(); }
    bool GetArgument(int32_t, CValue&) override { return false; }
    bool GatherArguments(int32_t, CValue&) override { return false; }
    int32_t GetFunctionRow() override { return -1; }
  };
  CNoCall m_oNoCall;
  CPageComponent& m_component;
  INavigationCall& m_call;
  CPageEngine* m_pEngine;
  IWebRequest* m_pRequest;
  std::vector<std::u16string> m_tabParameters;
};

}  // namespace qz
