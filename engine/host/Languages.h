#pragma once
// What the page engine answers about names and addresses: the kind of page a name
// designates, the web folders of a project and the site, the language code of a page,
// URLs of pages and elements, and CSS image texts.
#include <cstdint>

#include "foundation/strings/RefString.h"

namespace qz {

class CElement;
class CPageTarget;
class CValue;
class IHostProject;

// Language codes by page language number 1 to 65.
inline constexpr int32_t kLanguageCount = 65;
extern const char16_t* const gstLanguageCodes[kLanguageCount];
// The code of a language number; numbers outside 1..65 give "FR".
const char16_t* LanguageCodeOfNumber(int32_t number);

// Page kinds.
inline constexpr int32_t kPageKindAbsoluteUrl = 0;
inline constexpr int32_t kPageKindServerPage = 5;

// 0 for "http://" and "https://" names; else the project's kind of the name (also
// without a ".zlt" or ".php" extension), 5 for a name the current request knows as a
// page; with the old-page-kinds option kind 4 becomes 1.
int32_t ClassifyPageName(const char16_t* name, IHostProject* project);

// Web folders.
void GetWebFolderName(IHostProject* project, CRefString& out);
void GetWebFolderUrl(bool withProject, IHostProject* project, CRefString& out);
void GetSiteFolder(bool withProject, IHostProject* project, CRefString& out);
void GetProjectFolderName(IHostProject* project, CRefString& out);
// Positions 10 and 8 of a new "VMProjet" object of the host, released before they
// answer; 0 without one.
void* GetProjectItem();
intptr_t GetProjectValue();

// The language code of the element: from its page with host flag 4 (null unless the
// page mode is 2 to 5), else from the current request; null without a request.
const char16_t* GetLanguageCode(CElement* element);

// Scheme modes of URL composition: 0 no prefix, 2 https, others http.
// The URL is the prefix, "/" when asked for and the path does not start with one, and
// the path.
void ComposeUrl(int32_t schemeMode, const char16_t* host, bool needSlash, const char16_t* path, CRefString& out);
// The element's URL through the current request (relative URL of its page, and the
// extra text when asked for): 1, or 0 with both texts emptied without a request.
[[nodiscard]] int32_t BuildElementUrl(CElement* element, void* languageContext, int32_t schemeMode, CRefString& url,
                                      CRefString* extra);

// The address of a page target, by its page kind: an absolute URL (kind 0) is the
// target's text escaped as a URL, with nothing added; kind 1 has no address; kinds 2 to 4
// take the address the request gives for the target (position 47); kind 5 and above
// build it from the route of the target's page name in the route file the request reads
// (position 46): the route's pattern with each capture group replaced by the value of
// the parameter its segment names, a group left optional dropped when that parameter
// has no value; a route file that cannot be read, no route of that name, or a pattern
// that is not a plain address with groups (or a required group without its value) give
// the request's address as for kinds 2 to 4. The target's other parameters follow as
// "name=value" pairs; names, values and route values are written as URL components
// (every byte but letters, digits, "-", "_", "." and "~" as %XX, in UTF-8 or code page
// 1252 as the encoder says), so that no text of the target can add a parameter or
// change the address's path.
//
// BuildPageUrl: only with a cached request, inside a request call for the target's
// language context: the address with its parameters after "?" (or "&" when the address
// already holds a "?"), composed with the scheme mode. Without a request the URL is
// emptied.
void BuildPageUrl(CPageTarget& target, int32_t schemeMode, CRefString& url);
// BuildTargetUrl: the address and parameters joined by the request (position 15); an
// absolute URL is given as it is, unjoined. Answers 1 when a URL was built (the URL is
// then not empty), else 0 with the URL emptied.
[[nodiscard]] int32_t BuildTargetUrl(CPageTarget& target, CRefString& url);

// The CSS image text of a value, as the image-value visitor reads it: a name or URL
// gives "url('text')" with the text escaped for a CSS string (the request's base path
// in front of a name the project resolved), a CSS image value that stands whole
// ("none", a gradient) itself, image content or an image object a data URL; without
// the css flag the bare text. Nothing to show (no element, an empty or other value):
// "none" with the css flag, else empty.
void GetCssImage(CElement* element, const CValue& value, bool cssFlag, CRefString& out);
// Whether a file name ends with ".pdf" (compared without case).
bool IsPdfName(const char16_t* name);

}  // namespace qz
