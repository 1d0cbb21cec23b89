#pragma once
// The browser test's checker: what the page must show after the client script applied
// the module's answers (each <CHAMP>'s <PROP> values, read as the browser reads them),
// and what a page dumped by the browser does show. A page passes when it shows every
// value the answers carry, as text, and no element or script came in with a value.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standins/httphost/PageSession.h"

namespace qz::httphost {

// The shown values by (alias, property number), as UTF-8 text.
using CShownValues = std::map<std::pair<std::string, std::string>, std::string>;

// The values the answers carry, applied in order (a later one replaces an earlier
// one). False, with the reason, when an answer is not what a browser reads: no XML
// content type, a charset other than UTF-8 and ISO-8859-1 (read as windows-1252, as
// browsers do), bytes that are no text of that charset, an XML declaration that names
// another encoding, XML that is not well formed, or a root other than ZAJAX.
bool ValuesFromAnswers(const std::vector<CModuleAnswer>& answers, CShownValues& values, std::string& why);

// What a page dumped by the browser shows.
struct CDumpedPage {
  CShownValues values;
  std::string sStatus;                   // the status line's text
  std::string sRun;                      // the body's data-run attribute ("done", "failed" or empty)
  size_t nScripts = 0;                   // script elements outside the run list
  std::vector<std::string> tabProblems;  // markup inside a value, injected elements
};
CDumpedPage ReadDumpedPage(const std::string& dom);

// The problems of the page against the answers it was given (empty: it passes).
std::vector<std::string> CheckPage(const std::vector<CModuleAnswer>& answers, const std::string& dom,
                                   size_t expectedScripts);

}  // namespace qz::httphost
