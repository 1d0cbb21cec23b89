#pragma once
// Reducing an absolute image or resource path to the path the browser asks for: the
// part after the project's web folder, relative to the page's language folder.
#include <string>

namespace qz {

class CElement;
class CRefString;
class CValue;

// An absolute path (starting with a backslash, or with a letter and ":", or ending
// with ":") has its backslashes turned into "/". When "<webFolder>/" occurs in it,
// the part after its last occurrence is kept: as it is with `keepAbsolute`, else made
// relative to the language folder (leading components equal to the folder's are
// dropped; each folder component from the first that differs puts "../" in front);
// answers true. Otherwise the file name alone is kept (at most 260 characters) and the
// answer is false. A relative path is left as it is (false).
bool ReduceResourcePath(std::u16string& path, const std::u16string& webFolder, const std::u16string& languageFolder,
                        bool keepAbsolute);

// Whether a relative path stays inside the folder it is joined to: its ".." components
// never climb above the start (a backslash and "/" both separate components).
bool PathStaysInside(const std::u16string& relative);

// ReduceResourcePath with the folders of the element's page (the web folder name,
// the language folder); false without a page that knows them or when the path does
// not reduce.
bool ReduceResourcePathString(CElement& element, const std::u16string& path, bool keepAbsolute,
                              std::u16string& out);

// ReduceResourcePath on a value's text, with the folders of the element's page (none
// when it has no page that knows them): only a value whose text is an absolute path
// changes (it becomes the reduced wide text). Answers ReduceResourcePath's answer.
bool ReduceResourcePathValue(CElement& element, CValue& value, bool keepAbsolute);
// The same on a text: only an absolute path changes.
bool ReduceResourcePathText(CElement& element, CRefString& text, bool keepAbsolute);

// Outside host mode 4, for a page that knows its site roots: a path that starts,
// ignoring case, with the page's virtual root is mapped into its physical root (the
// rest of the path, leading backslashes skipped, appended to the physical root).
// A rest that would climb out of the root with "..", or whose real path (symbolic
// links resolved) lies outside the root's, is refused. Answers whether the path was
// mapped.
bool MapSitePath(CElement& element, const std::u16string& path, std::u16string& out);

// The site file a resource path stands for: the site directory of the element's
// page, a backslash and the reduced path. False when the path does not reduce or the
// reduced path would leave the site directory, lexically or through a symbolic link.
bool SiteFileOfResource(CElement& element, const std::u16string& path, std::u16string& out);

}  // namespace qz
