/*
 * Carries out the language functions that serve the current web request: uploaded files, request
 * parameters, answers and their headers, browser and AJAX calls, and site images. The numbered
 * entry functions unpack the argument slots of one form, fill in defaults and call a shared
 * worker. Before a copy, a header or an image operation, the caller's texts go through
 * SafeFileName, IsSafeAnswerHeader or CheckSitePath, and a text that fails is reported and not
 * used. Results leave through HandBack and failures through the component's error, while the
 * functions themselves return 0 in both cases.
 */
#include "functions/UploadFunctions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "controls/basic/upload/UploadControl.h"
#include "controls/framework/control/HttpAnswer.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/EnginePage.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/host/HostServices.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// The workers pass these fixed result words to HandBack; the entry functions leave their own
// result word parameter unused.
constexpr uint32_t kUploadResultBoolean = 0x01;
constexpr uint32_t kUploadResultText = 0x7E;
constexpr uint32_t kUploadResultText79 = 0x79;
constexpr uint32_t kUploadResultValue = 0x1F;

// Function 89's defaults: the number when absent.
constexpr int32_t kForwardDefaultNumber = 30;

// Destination paths of the upload copy hold at most this many characters.
constexpr size_t kMaxUploadCopyPath = 260;

// Site images, compared without case.
constexpr std::array<std::u16string_view, 8> kSiteImageExtensions = {u"jpg", u"jpeg", u"png",  u"gif",
                                                                     u"bmp", u"tif",  u"tiff", u"svg"};

// Codes of CheckBrowser.
constexpr int32_t kLastPlainBrowserCode = 2;

// The slot holds the address of a text pointer. Null becomes the empty text, so callers can build
// string views from the result without a test of their own.
const char16_t* UploadTextArg(void* const* arguments, int index) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[index]);
  return text ? text : u"";
}

// Copying the bytes reads the number without asking anything of the slot's alignment or declared
// type.
int32_t UploadIntArg(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

// A control argument arrives as its facade.
CElement* UploadControlArg(void* const* arguments, int index) {
  CElementFacade* facade = *static_cast<CElementFacade* const*>(arguments[index]);
  // A null reference gives a null element, which UploadEntryText answers with false.
  return facade ? &facade->GetElement() : nullptr;
}

// `kept` owns the characters that `data` points to, so it has to live until HandBack returns. An
// empty text is handed back as a null pointer.
void HandBackUploadText(const CLanguageCall& call, const std::u16string& text, uint32_t resultWord) {
  CRefString kept;
  RequireRefOk(kept.Assign(text.c_str(), static_cast<int32_t>(text.size())));
  const char16_t* data = kept.IsEmpty() ? nullptr : kept.GetText();
  call.HandBack(&data, resultWord);
}

void HandBackUploadBoolean(const CLanguageCall& call, bool value) {
  // The host gets the boolean as a 32-bit integer, 1 or 0, not as a C++ bool.
  const int32_t answer = value ? 1 : 0;
  call.HandBack(&answer, kUploadResultBoolean);
}

std::u16string UploadFunctionName(const CLanguageCall& call) {
  CRefString name;
  call.GetCurrentFunctionName(name);
  return name.GetText() ? std::u16string(name.GetText(), static_cast<size_t>(name.GetLength())) : std::u16string();
}

// Changes A to Z alone, so the result does not depend on a locale: "JPG" becomes "jpg", while an
// accented capital stays as it is.
std::u16string AsciiLowerCopy(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Letters, digits and !#$%&'*+-.^_`|~ (the HTTP token characters).
bool IsHttpTokenCharacter(char16_t c) {
  if (IsAsciiAlnum(c)) return true;
  // strchr also finds the terminating zero, so 0 has to be ruled out first. The bound of 0x80
  // keeps the cast to char from folding a wider character onto a listed one: U+0121 would
  // otherwise pass as '!' (0x21).
  return c < 0x80 && c != 0 && std::strchr("!#$%&'*+-.^_`|~", static_cast<char>(c)) != nullptr;
}

// Removes the space character alone; tabs stay. The second loop stops at `first`, so a text of
// nothing but spaces becomes empty.
std::u16string TrimmedOfSpaces(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return std::u16string(text.substr(first, last - first));
}

std::u16string WithForwardSlashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out) {
    if (c == u'\\') c = u'/';
  }
  return out;
}

// Adds a '/' unless the folder is empty or already ends with one: "a" and "b" give "a/b". With an
// empty name "a" becomes "a/", which CopyDestination uses to end its folder.
std::u16string JoinedPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  if (!out.empty() && out.back() != u'/') out += u'/';
  out += name;
  return out;
}

// Runs one text getter of the request, chosen by member pointer, and copies what it wrote. A
// getter that writes nothing gives the empty text.
std::u16string RequestOutText(void (IWebRequest::*operation)(IOutText*), IWebRequest& request) {
  CRefString text;
  COutText out(text);
  (request.*operation)(&out);
  return text.GetText() ? std::u16string(text.GetText(), static_cast<size_t>(text.GetLength())) : std::u16string();
}

// --- Uploaded files ---

bool UploadEntryText(const CLanguageCall& call, CElement* control, bool serverPath, int32_t n, std::u16string& out) {
  // There are two sources. An upload control answers from the files it received, by number; for
  // any other control the current request is asked under the control's alias, and `n` plays no
  // part there.
  out.clear();
  if (auto* upload = dynamic_cast<CUploadControl*>(control)) {
    // The caller counts files from 1 and the control from 0. Widening to 64 bits first keeps the
    // subtraction from overflowing for the smallest 32-bit number.
    return upload->GetReceivedFileText(int64_t{n} - 1, serverPath ? 1 : 0, out, call.Error());
  }
  if (control == nullptr) return false;
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  if (request == nullptr) return false;
  const char* alias = control->GetAlias();
  CRefString text;
  COutText target(text);
  (void)request->GetUploadedFile(alias, alias, serverPath ? 1 : 0, &target);
  if (text.GetText()) out.assign(text.GetText(), static_cast<size_t>(text.GetLength()));
  // On the request path success is judged by the text, not by the answer of GetUploadedFile, so an
  // empty text counts as a failure.
  return !out.empty();
}

int32_t UploadedFileText(const CLanguageCall& call, void* const* arguments, bool serverPath, int32_t n) {
  // The outcome of the lookup is dropped on purpose of the result: a file that is not found is
  // handed back as the empty text.
  std::u16string text;
  (void)UploadEntryText(call, UploadControlArg(arguments, 0), serverPath, n, text);
  HandBackUploadText(call, text, kUploadResultText);
  return 0;
}

// The destination of the copy: the folder, '/', then the name; empty when no safe name
// remains (`refused` then names the text that gave none) or the destination would be
// longer than 260 characters.
std::u16string CopyDestination(std::u16string_view folder, std::u16string_view fileName,
                               std::u16string_view browserName, std::u16string& namePart, std::u16string& refused) {
  // An empty folder means the current one. For folder "a\b", file name "pic" and browser name
  // "C:\x\photo.jpg", the folder becomes "a/b/", the name gains the browser's extension and the
  // destination is "a/b/pic.jpg".
  std::u16string destination =
      folder.empty() ? u"./" : JoinedPath(WithForwardSlashes(folder.substr(0, kMaxUploadCopyPath)), u"");
  const std::u16string browserPart = SafeFileName(browserName);
  // Set before the checks, so that a return with an empty path leaves the caller the text to show
  // in its error.
  refused = fileName;
  if (!fileName.empty()) {
    namePart = SafeFileName(fileName);
    if (namePart.empty()) return {};
    // The browser's extension is borrowed when the given name has no dot at all. "pic.png" keeps
    // its own, and "pic." stays unchanged because it has a dot.
    if (namePart.find(u'.') == std::u16string::npos) {
      const std::u16string extension = SafeExtension(browserPart);
      if (!extension.empty()) namePart += u'.' + extension;
    }
  } else {
    // Without a given name the file keeps the last part of the name the browser sent, and that
    // name becomes the one to report.
    namePart = browserPart;
    refused = browserName;
  }
  if (namePart.empty()) return {};
  destination += namePart;
  // The limit covers folder, separator and name together, so it can be tested only after the name
  // is final.
  if (destination.size() > kMaxUploadCopyPath) return {};
  return destination;
}

int32_t CopyUploadedFile(const CLanguageCall& call, void* const* arguments, int32_t n) {
  CElement* control = UploadControlArg(arguments, 0);
  std::u16string server;
  std::u16string browser;
  std::u16string result;
  // Both texts are needed: the server path is the source of the copy, and the browser name
  // supplies the name or its extension. If either is missing, the result is empty.
  if (UploadEntryText(call, control, true, n, server) && UploadEntryText(call, control, false, n, browser) &&
      !server.empty() && !browser.empty()) {
    std::u16string namePart;
    std::u16string refused;
    const std::u16string destination =
        CopyDestination(UploadTextArg(arguments, 1), UploadTextArg(arguments, 2), browser, namePart, refused);
    // Cutting the name off the end gives back the normalised folder with its slash: "a/b/pic.jpg"
    // less the seven characters of "pic.jpg" is "a/b/". The containment check that follows must
    // run before CopyPath writes anything.
    const std::u16string folder = destination.empty() ? u"" : destination.substr(0, destination.size() - namePart.size());
    if (destination.empty()) {
      call.SetError(errors::kErrBadParameterValue, refused.c_str());
    } else if (!platform::IsRealPathInside(destination.c_str(), folder.c_str())) {
      // A link planted in the folder leads out of it: the copy is refused, not followed.
      call.SetError(errors::kErrPathOutsideFolder, UploadFunctionName(call).c_str(), destination.c_str(),
                    folder.c_str());
    } else if (CopyPath(destination.c_str(), server.c_str(), call.Error())) {
      // The caller gets the final name without its folder, including a borrowed extension. It is
      // set after the copy has succeeded, so a refusal or a failed copy hands back the empty text.
      result = namePart;
    }
  }
  HandBackUploadText(call, result, kUploadResultText);
  return 0;
}

// --- Answers ---

// The header text: its first line the content type (as UTF-8), each further line a
// header "name: value" added to the answer; a line without a name adds nothing, an
// unsafe one is refused with 310042. False (with 310042) when the content type is not
// a header value or the charset not a token: nothing is to be sent then.
bool ApplyHeaderText(const CLanguageCall& call, std::u16string_view text, const char16_t* charsetText,
                     std::string& contentType, std::string& charset) {
  // Brings the line ends to one form first, so the splitting below looks for '\n' alone.
  // "a\r\nb\rc" becomes "a\nb\nc"; the skip after '\r' keeps a pair from making an extra empty
  // line.
  std::u16string normal;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      normal += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      normal += text[i];
    }
  }
  // Without a line end find gives npos and min turns it into the length. The whole text is then
  // the content type, and the loop below starts past the end and does not run.
  const size_t firstEnd = std::min(normal.find(u'\n'), normal.size());
  const std::u16string_view firstLine = std::u16string_view(normal).substr(0, firstEnd);
  contentType = platform::Utf16ToUtf8(firstLine);
  charset = platform::Utf16ToUtf8(charsetText ? charsetText : u"");
  // Content type and charset are checked before the loop adds any header, so a refusal here leaves
  // the answer's headers as they were.
  if (!IsHttpFieldValue(contentType)) {
    call.SetError(errors::kErrBadParameterValue, std::u16string(firstLine).c_str());
    return false;
  }
  // An empty charset is allowed and passed on as empty.
  if (!charset.empty() && !IsHttpToken(charset)) {
    call.SetError(errors::kErrBadParameterValue, charsetText);
    return false;
  }
  size_t start = firstEnd + 1;
  // A start equal to the length is still a line, the empty one after a final line end. It has no
  // name and adds nothing.
  while (start <= normal.size()) {
    size_t end = normal.find(u'\n', start);
    if (end == std::u16string::npos) end = normal.size();
    const std::u16string_view line = std::u16string_view(normal).substr(start, end - start);
    const size_t colon = line.find(u':');
    // The first colon divides the line, so "X-A: b:c" gives the name "X-A" and the value "b:c". A
    // line without a colon is all name with an empty value.
    const std::u16string name = TrimmedOfSpaces(line.substr(0, colon));
    const std::u16string value = colon == std::u16string_view::npos ? u"" : TrimmedOfSpaces(line.substr(colon + 1));
    if (!name.empty()) {
      if (IsSafeAnswerHeader(name, value)) {
        AddResponseHeader(nullptr, name.c_str(), value.c_str(), 0);
      } else {
        // A refused line records the error but does not stop the loop; later lines are still added
        // and the answer is still sent.
        call.SetError(errors::kErrBadParameterValue, name.c_str());
      }
    }
    start = end + 1;
  }
  return true;
}

// The answer part of the engine's current page; null without a current page.
IPageAnswerPart* CurrentAnswerPart() {
  // Each step can be missing, and the null is then carried to the end. The result goes straight
  // into the answer objects, so a call outside a page passes them null.
  CPageEngine* engine = GetPageEngine();
  IEnginePage* current = engine ? engine->GetCurrentPage() : nullptr;
  CElement* element = current ? current->GetPageElement() : nullptr;
  IPageSite* site = element ? element->GetPage() : nullptr;
  return site ? site->GetAnswerPart() : nullptr;
}

int32_t SendFileAnswer(const CLanguageCall& call, const char16_t* file, std::u16string_view header,
                       const char16_t* third) {
  // No file name means a warning and no answer, and it is tested before the header text can add
  // anything.
  if (file == nullptr || *file == 0) {
    call.SetError(errors::kWarnEmptyFileAnswer);
    return 0;
  }
  std::string contentType;
  std::string charset;
  if (!ApplyHeaderText(call, header, third, contentType, charset)) return 0;
  // The answer is given pointers into the two strings, so they are declared before it and outlive
  // the SendFile call.
  CHttpAnswer answer(CurrentAnswerPart(), contentType.c_str(), charset.c_str());
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  if (request) (void)request->SendFile(file, &answer, call.Error());
  return 0;
}

int32_t SendBufferAnswer(const CLanguageCall& call, std::u16string_view header, const char16_t* third) {
  // Read as a value because its type decides how the bytes are taken. GetArgument counts from 1,
  // so this is the first argument, while the header text of the longer forms is slot 1, the
  // second.
  CValue value;
  (void)call.GetArgument(1, value);
  std::string contentType;
  std::string charset;
  if (!ApplyHeaderText(call, header, third, contentType, charset)) return 0;
  std::vector<uint8_t> bytes;
  const uint8_t type = value.GetTypeCode();
  if (type == kTypeWideText) {
    const char16_t* text = nullptr;
    uint32_t length = 0;
    if (value.ViewWideText(text, length)) {
      const auto* start = reinterpret_cast<const uint8_t*>(text);
      // Wide text goes out as its 16-bit units in memory order, with no conversion to the charset
      // named in the call: two units make four bytes.
      bytes.assign(start, start + length * sizeof(char16_t));
    }
  } else if (type == kTypeNarrowText || type == kTypeBinary) {
    // Narrow text and binary values are copied byte for byte. A value of another type, or one that
    // cannot be read, leaves `bytes` empty, and an answer of length 0 is still sent.
    CRefBuffer buffer;
    if ((type == kTypeNarrowText ? value.GetBuffer(buffer) : value.GetBinary(buffer)) == kValueDone) {
      bytes.assign(buffer.GetBytes(), buffer.GetBytes() + buffer.GetLength());
    }
  }
  CHttpAnswerEx answer(CurrentAnswerPart(), contentType.c_str(), charset.c_str(), nullptr, 0, 0);
  static const char kNothing[] = "";
  // data() of an empty vector may be null, so an empty answer points to a static empty text and
  // the host gets a usable address with length 0.
  const void* data = bytes.empty() ? static_cast<const void*>(kNothing) : bytes.data();
  (void)SendResponseData(nullptr, data, static_cast<uint32_t>(bytes.size()), &answer.Content(), call.Error());
  return 0;
}

// --- Site images ---

bool ImageStoreOffered(const CLanguageCall& call, IWebRequest*& request) {
  // The out parameter is written even when the answer is false, so callers use the request only
  // after true. A missing request and one that cannot store images give the same error.
  request = FindCurrentRequest(nullptr, call.Error());
  if (request == nullptr || request->CanStoreImages() == 0) {
    call.SetError(errors::kErrNoImageStorage, UploadFunctionName(call).c_str());
    return false;
  }
  return true;
}

bool IsRelativeSitePath(std::u16string_view path) {
  // A leading separator or a colon in second place, as in "C:x", makes the path not relative. The
  // empty path is not relative either, so it is not joined to the base.
  return !path.empty() && path.front() != u'/' && path.front() != u'\\' && !(path.size() > 1 && path[1] == u':');
}

// The path as given, or joined to the base when it is relative and fails as given;
// empty (the check's error in `error`) when neither passes.
std::u16string CheckedSitePath(std::u16string_view path, std::u16string_view base, bool mustExist,
                               const char16_t* function, CXError& error) {
  // The path is first tried as it stands. If that fails, "img/a.png" with base "/srv/site" is
  // tried as "/srv/site/img/a.png", and the joined path has to pass the same check against the
  // same base.
  if (CheckSitePath(path, base, mustExist, function, &error)) return WithForwardSlashes(path);
  if (!IsRelativeSitePath(path) || base.empty()) return {};
  const std::u16string joined = JoinedPath(WithForwardSlashes(base), WithForwardSlashes(path));
  // The second attempt has its own error object. When both fail, the caller sees the first error,
  // about the path as it was given; when the second passes, the first error is cleared.
  CXError second;
  if (!CheckSitePath(joined, base, mustExist, function, &second)) return {};
  error.Clear();
  return joined;
}

}  // namespace

std::u16string SafeFileName(std::u16string_view name) {
  // Cuts at the last '/', or at the last '\' when there is no '/'. "a/b\c.txt" leaves "b\c.txt"
  // here and "c.txt" after the second cut; "dir/" leaves nothing and is refused below.
  size_t cut = name.find_last_of(u'/');
  if (cut == std::u16string_view::npos) cut = name.find_last_of(u'\\');
  const std::u16string_view part = cut == std::u16string_view::npos ? name : name.substr(cut + 1);
  // A name with both separators keeps only what follows the last of either.
  const size_t other = part.find_last_of(u"/\\");
  const std::u16string_view last = other == std::u16string_view::npos ? part : part.substr(other + 1);
  // A leading dot makes a hidden file, or a server's folder settings (".htaccess").
  if (last.empty() || last.front() == u'.') return {};
  for (size_t i = 0; i < last.size(); ++i) {
    const char16_t c = last[i];
    // An unwanted character refuses the whole name instead of being removed, so the caller never
    // gets a name that differs from the last part of its text. On Windows a colon can mark a drive
    // or a file stream.
    if (c < 0x20 || c == 0x7F || c == u':') return {};
    // A surrogate must pair: a lone one names no file.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= last.size() || last[i + 1] < 0xDC00 || last[i + 1] > 0xDFFF) return {};
      // Steps over the second half of the pair, which the branch below would otherwise take for a
      // lone one and refuse.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return {};
    }
  }
  return std::u16string(last);
}

std::u16string SafeExtension(std::u16string_view fileName) {
  // Takes what follows the last dot, with its case kept: "a.tar.gz" gives "gz". No dot, a dot at
  // the end or a character that is not an ASCII letter or digit gives the empty text.
  const size_t dot = fileName.rfind(u'.');
  if (dot == std::u16string_view::npos || dot + 1 >= fileName.size()) return {};
  const std::u16string_view extension = fileName.substr(dot + 1);
  for (const char16_t c : extension) {
    if (!IsAsciiAlnum(c)) return {};
  }
  return std::u16string(extension);
}

bool IsSafeAnswerHeader(std::u16string_view name, std::u16string_view value) {
  // The loop below accepts an empty name because it has nothing to test, so that case is refused
  // first.
  if (name.empty()) return false;
  for (const char16_t c : name) {
    if (!IsHttpTokenCharacter(c)) return false;
  }
  // The value is tested in UTF-8.
  return IsHttpFieldValue(platform::Utf16ToUtf8(value));
}

bool CheckSitePath(std::u16string_view path, std::u16string_view base, bool mustExist, const char16_t* function,
                   CXError* error) {
  // Without a base there is nothing to be inside of, so no path passes. This is the one refusal
  // that records no error, which is why the callers test the error's id before copying it.
  if (base.empty()) return false;
  const std::u16string given(path);
  const std::u16string slashed = WithForwardSlashes(path);
  const std::u16string root = WithForwardSlashes(base);
  // Wildcards are refused before the file system is asked about the path.
  if (slashed.find_first_of(u"*?") != std::u16string::npos) {
    if (error) error->SetError(errors::kErrPathHasWildcard, function, given.c_str());
    return false;
  }
  std::string real;
  std::string realRoot;
  // A zero character would end the text at c_str(), and the checks would then see a shorter path
  // than the one given. Both paths must resolve to real ones, the base folder itself does not
  // count, and the real path must lie inside the real base.
  if (slashed.find(u'\0') != std::u16string::npos || !platform::GetRealPath(slashed.c_str(), real) ||
      !platform::GetRealPath(root.c_str(), realRoot) || real == realRoot ||
      !platform::IsRealPathInside(slashed.c_str(), root.c_str())) {
    if (error) error->SetError(errors::kErrPathOutsideFolder, function, given.c_str(), std::u16string(base).c_str());
    return false;
  }
  // PathExists reports into `error` itself, so nothing is added here. Destinations pass mustExist
  // as false, since the file may yet have to be made.
  if (mustExist && !PathExists(slashed.c_str(), error)) return false;
  // A folder is no image, whatever its name ends with.
  const bool folder = DirectoryExists(slashed.c_str());
  // The extension is looked for in the last part of the path alone, so a dot in a folder name does
  // not count: "a.png/file" has no extension and is refused.
  const size_t slash = slashed.rfind(u'/');
  const std::u16string_view fileName =
      slash == std::u16string::npos ? std::u16string_view(slashed) : std::u16string_view(slashed).substr(slash + 1);
  const size_t dot = fileName.rfind(u'.');
  const std::u16string extension = dot == std::u16string_view::npos ? u"" : AsciiLowerCopy(fileName.substr(dot + 1));
  for (const std::u16string_view accepted : kSiteImageExtensions) {
    // The list is in lower case and the extension was lowered above, so "photo.JPG" matches "jpg".
    if (extension == accepted && !folder) return true;
  }
  if (error) error->SetError(errors::kErrExtensionRefused, function, given.c_str());
  return false;
}

// With the control alone, the server path of its first file is handed back.
int32_t UploadedFileText1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return UploadedFileText(call, arguments, true, 1);
}

// A nonzero second argument asks for the server path, 0 for the name from the browser; the file is
// the first.
int32_t UploadedFileText2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return UploadedFileText(call, arguments, UploadIntArg(arguments, 1) != 0, 1);
}

int32_t UploadedFileText3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return UploadedFileText(call, arguments, UploadIntArg(arguments, 1) != 0, UploadIntArg(arguments, 2));
}

int32_t CopyUploadedFile3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CopyUploadedFile(call, arguments, 1);
}

// The fourth argument is the number of the file, counted from 1; the form with three copies the
// first.
int32_t CopyUploadedFile4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CopyUploadedFile(call, arguments, UploadIntArg(arguments, 3));
}

namespace {

// The field's parts are fetched together and one of them is chosen by the flag. If the chosen part
// has no text, the empty text is handed back.
int32_t RequestParameterByName(const CLanguageCall& call, const char16_t* name, int32_t flag) {
  CRefString raw;
  CRefString second;
  CRefString value;
  (void)GetRequestFieldParts(nullptr, name, raw, second, value, call.Error());
  std::u16string text;
  // With flag bit 0 the raw part (the host hands its bytes over read in code page
  // 1252), else the value.
  const CRefString& chosen = (flag & 1) ? raw : value;
  if (chosen.GetText()) text.assign(chosen.GetText(), static_cast<size_t>(chosen.GetLength()));
  HandBackUploadText(call, text, kUploadResultText79);
  return 0;
}

}  // namespace

namespace {

// The bytes a request hands out.
class CByteCollector final : public IOutBytes {
 public:
  // Each call replaces what an earlier one stored. A null pointer counts as no bytes whatever the
  // count says.
  void SetBytes(const void* bytes, size_t count) override {
    m_bytes.assign(static_cast<const char*>(bytes), bytes ? count : 0);
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// Every byte is read as one character of code page 1252, so 0xE9 becomes U+00E9. No bytes or a
// failed conversion gives the empty text.
std::u16string FromCodePage1252(const std::string& bytes) {
  CRefString text;
  if (bytes.empty() ||
      text.SetFromBytes(bytes.data(), static_cast<int32_t>(bytes.size()), 0, kCodePage1252) != kRefOk ||
      text.GetText() == nullptr) {
    return {};
  }
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// Parameter n (from 1) of the request as "name=value": the name read as UTF-8, the
// value its text, or with flag bit 0 its raw bytes read in code page 1252. n = -1: the
// request's complete parameter text. Any other n, or no request: the empty text.
int32_t RequestParameterAt(const CLanguageCall& call, int32_t n, int32_t flag) {
  std::u16string text;
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  // The parameters object comes with a reference that this function must give back; the Release
  // below is reached from each branch.
  IRequestParameters* parameters = request ? request->GetParameters(call.Error()) : nullptr;
  if (parameters) {
    if (n == -1) {
      CRefString complete;
      COutText out(complete);
      parameters->GetCompleteText(&out);
      if (complete.GetText()) text.assign(complete.GetText(), static_cast<size_t>(complete.GetLength()));
    } else if (n >= 1 && n <= parameters->GetCount()) {
      // The caller counts from 1 and GetEntry from 0: n = 2 reads entry 1. The range test uses the
      // request's own count, so 0 and numbers past the end fall through to the empty text.
      CByteCollector name;
      CByteCollector raw;
      CRefString value;
      COutText valueOut(value);
      // When GetEntry answers 0 the text stays empty, without even the '='. A parameter with an
      // empty value still gives "name=".
      if (parameters->GetEntry(n - 1, &name, &raw, &valueOut) != 0) {
        text = platform::Utf8ToUtf16(name.Bytes());
        text += u'=';
        if (flag & 1) {
          text += FromCodePage1252(raw.Bytes());
        } else if (value.GetText()) {
          text.append(value.GetText(), static_cast<size_t>(value.GetLength()));
        }
      }
    }
    parameters->Release();
  }
  // This result travels as a CValue with its own result word, unlike the lookup by name, which
  // hands back a plain text pointer.
  CValue result;
  RequireRefOk(result.SetText(text.c_str()));
  call.HandBack(&result, kUploadResultValue);
  return 0;
}

}  // namespace

int32_t RequestParameterAt1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RequestParameterAt(call, UploadIntArg(arguments, 0), 0);
}

int32_t RequestParameterAt2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RequestParameterAt(call, UploadIntArg(arguments, 0), UploadIntArg(arguments, 1));
}

// Uses the same -1 that a caller can pass to the numbered form, so both give the same text.
int32_t CompleteRequestParameters(const CLanguageCall& call, void* const*, uint32_t) {
  return RequestParameterAt(call, -1, 0);
}

int32_t RequestParameterByName1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RequestParameterByName(call, UploadTextArg(arguments, 0), 0);
}

int32_t RequestParameterByName2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return RequestParameterByName(call, UploadTextArg(arguments, 0), UploadIntArg(arguments, 1));
}

// Without a header text the content type is text/html, and the null charset becomes an empty one.
int32_t SendFileAnswer1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SendFileAnswer(call, UploadTextArg(arguments, 0), u"text/html", nullptr);
}

int32_t SendFileAnswer2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SendFileAnswer(call, UploadTextArg(arguments, 0), UploadTextArg(arguments, 1), nullptr);
}

int32_t SendFileAnswer3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SendFileAnswer(call, UploadTextArg(arguments, 0), UploadTextArg(arguments, 1), UploadTextArg(arguments, 2));
}

int32_t SendBufferAnswer1(const CLanguageCall& call, void* const*, uint32_t) {
  return SendBufferAnswer(call, u"text/html", nullptr);
}

// Slot 0 is the buffer, which the worker fetches itself through GetArgument, so the header text is
// slot 1.
int32_t SendBufferAnswer2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SendBufferAnswer(call, UploadTextArg(arguments, 1), nullptr);
}

int32_t SendBufferAnswer3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return SendBufferAnswer(call, UploadTextArg(arguments, 1), UploadTextArg(arguments, 2));
}

int32_t AddAnswerHeaderFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const char16_t* name = UploadTextArg(arguments, 0);
  const char16_t* value = UploadTextArg(arguments, 1);
  // The same test that the header lines of an answer go through. A refused header is reported by
  // its name and nothing is added.
  if (!IsSafeAnswerHeader(name, value)) {
    call.SetError(errors::kErrBadParameterValue, name);
    return 0;
  }
  AddResponseHeader(nullptr, name, value, 0);
  return 0;
}

namespace {

int32_t CheckBrowser(const CLanguageCall& call, int32_t code, int32_t second) {
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  // No request and a nonzero answer from TestBrowser both end quietly. An answer of 0 leads to the
  // choice of error below.
  if (request == nullptr || request->TestBrowser(code, second) != 0) return 0;
  if (code == 1 || code == 2) {
    // Decides which argument to blame. Code 1 with 0 reports an unsupported browser, code 1 with 5
    // reports the value 5, and code 7 reports the value 7.
    if (second <= kLastPlainBrowserCode) {
      call.SetError(errors::kErrBrowserUnsupported);
    } else {
      call.SetError(errors::kErrBadParameterValue, second);
    }
  } else {
    call.SetError(errors::kErrBadParameterValue, code);
  }
  return 0;
}

int32_t AjaxSetOption(const CLanguageCall& call, int32_t flag) {
  // Outside an AJAX request the call does nothing and records no error.
  if (!IsAjaxRequest(nullptr)) return 0;
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  // The request writes into a local error, which is copied to the component only when the answer
  // is 0. A successful call therefore leaves the component's error alone.
  CXError error;
  if (request && request->SetAjaxOption(flag, &error) == 0) {
    if (CXError* target = call.Error()) *target = error;
  }
  return 0;
}

}  // namespace

namespace {

// Each argument that is a control reference goes to the request as the record {0,
// its facade}, through NoteControl or ControlCommand; the first refusal stops the loop
// and its error becomes the component's. Only in AJAX requests; true when every
// control was handed over.
bool HandControlsToRequest(const CLanguageCall& call, bool note) {
  if (!IsAjaxRequest(nullptr)) return false;
  IWebRequest* request = FindCurrentRequest(nullptr, call.Error());
  if (request == nullptr) return false;
  // Without a call context the count is 0, the loop does not run and the result is true.
  const uint32_t count = call.Context() ? call.Context()->nArgumentCount : 0;
  for (uint32_t position = 1; position <= count && position <= kLastArgumentLine; ++position) {
    CValue argument;
    // An argument that cannot be read or is no control is skipped, not treated as a refusal, so
    // controls and other values can be mixed.
    if (!call.GetArgument(static_cast<int32_t>(position), argument)) continue;
    CElementFacade* facade = argument.GetElementFacade();
    if (facade == nullptr) continue;
    const CRequestObjectPair record{0, facade};
    CXError error;
    const int32_t answer = note ? request->NoteControl(&record, &error) : request->ControlCommand(&record, &error);
    // Gives back the reference taken from the argument. It comes after the request has used the
    // record that points to the facade, and before the answer is tested, so the early return
    // releases it too.
    facade->Release();
    if (answer == 0) {
      if (CXError* target = call.Error()) *target = error;
      return false;
    }
  }
  return true;
}

}  // namespace

// Hands back true when no control was refused, even if the call had no control among its
// arguments; outside AJAX requests it is false.
int32_t AjaxNoteControlsFunction(const CLanguageCall& call, void* const*, uint32_t) {
  HandBackUploadBoolean(call, HandControlsToRequest(call, true));
  return 0;
}

// This function has no result, so a refusal shows only in the component's error.
int32_t AjaxControlCommandFunction(const CLanguageCall& call, void* const*, uint32_t) {
  (void)HandControlsToRequest(call, false);
  return 0;
}

namespace {

// Function 89: the texts, the number and the flag bits go to the runtime's service
// object, when the call's execution object answers one.
int32_t ForwardToRuntimeService(const CLanguageCall& call, void* const* arguments, int32_t given) {
  // Each link of the chain may be null. Without a service at its end the call does nothing and
  // sets no error.
  auto* component = dynamic_cast<CPageComponent*>(call.Component());
  auto* execution = component ? static_cast<IHostExecution*>(component->GetCallExecution()) : nullptr;
  IHostRuntimeService* service = execution ? execution->GetRuntimeService() : nullptr;
  if (service == nullptr) return 0;
  // `given` is the argument count of the form. Slots at or beyond it are not read, and the number,
  // the two texts and the flags take 30, empty texts and 0.
  const int32_t number = given > 2 ? UploadIntArg(arguments, 2) : kForwardDefaultNumber;
  const char16_t* fourth = given > 3 ? UploadTextArg(arguments, 3) : u"";
  const char16_t* fifth = given > 4 ? UploadTextArg(arguments, 4) : u"";
  const int32_t flags = given > 5 ? UploadIntArg(arguments, 5) : 0;
  // Bits 0 and 1 of the flags are passed as separate 0 or 1 values, so flags 2 gives 0 and then 1.
  // Higher bits are dropped.
  service->Forward(UploadTextArg(arguments, 0), UploadTextArg(arguments, 1), number, fourth, fifth, flags & 1,
                   (flags >> 1) & 1);
  // The service was obtained with a reference, which is given back after its one use.
  service->Release();
  return 0;
}

}  // namespace

// The entry functions from here on differ in the argument count they pass, which must match the
// form, since the worker reads slots by it.
int32_t ForwardToRuntimeService2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ForwardToRuntimeService(call, arguments, 2);
}
int32_t ForwardToRuntimeService3(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ForwardToRuntimeService(call, arguments, 3);
}
int32_t ForwardToRuntimeService4(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ForwardToRuntimeService(call, arguments, 4);
}
int32_t ForwardToRuntimeService5(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ForwardToRuntimeService(call, arguments, 5);
}
int32_t ForwardToRuntimeService6(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ForwardToRuntimeService(call, arguments, 6);
}

// The absent second number becomes 0, which leads codes 1 and 2 to the unsupported browser error
// when the test fails.
int32_t CheckBrowser1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CheckBrowser(call, UploadIntArg(arguments, 0), 0);
}

int32_t CheckBrowser2(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return CheckBrowser(call, UploadIntArg(arguments, 0), UploadIntArg(arguments, 1));
}

int32_t AjaxSetOption1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AjaxSetOption(call, UploadIntArg(arguments, 0));
}

// The form without an argument sets option 0.
int32_t AjaxSetOption0(const CLanguageCall& call, void* const*, uint32_t) { return AjaxSetOption(call, 0); }

// Takes an image from the request's upload folder into the site folder. Each path is checked
// against its own base before the request is asked to store anything, and the outcome is handed
// back as a boolean on each way out.
int32_t StoreSiteImageFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = nullptr;
  if (!ImageStoreOffered(call, request)) {
    HandBackUploadBoolean(call, false);
    return 0;
  }
  const std::u16string function = UploadFunctionName(call);
  // The source comes from the request's upload folder; without one nothing passes.
  const std::u16string uploads = RequestOutText(&IWebRequest::GetUploadFolder, *request);
  const std::u16string site = RequestOutText(&IWebRequest::GetSiteDirectory, *request);
  CXError error;
  // The source must already exist inside the upload folder. A relative name is also tried below
  // that folder.
  const std::u16string source = CheckedSitePath(UploadTextArg(arguments, 0), uploads, true, function.c_str(), error);
  std::u16string destination;
  // Checked only when the source has passed, so `error` still holds the source's refusal if there
  // was one. The destination need not exist yet.
  if (!source.empty()) destination = CheckedSitePath(UploadTextArg(arguments, 1), site, false, function.c_str(), error);
  bool stored = false;
  if (!source.empty() && !destination.empty()) {
    stored = request->StoreImage(source.c_str(), destination.c_str(), call.Error()) != 0;
  } else if (CXError* target = call.Error()) {
    // An id of 0 means the check refused without recording a reason, as with an empty base folder.
    // The component's error is then left as it is.
    if (error.GetId() != 0) *target = error;
  }
  HandBackUploadBoolean(call, stored);
  return 0;
}

// Works on one image that already lies in the site folder, with the same path check and the same
// handling of errors as the storing function.
int32_t ApplySiteImageOperationFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = nullptr;
  if (!ImageStoreOffered(call, request)) {
    HandBackUploadBoolean(call, false);
    return 0;
  }
  const std::u16string function = UploadFunctionName(call);
  const std::u16string site = RequestOutText(&IWebRequest::GetSiteDirectory, *request);
  CXError error;
  // The image must exist, because the operation is applied to the file at this path.
  const std::u16string path = CheckedSitePath(UploadTextArg(arguments, 0), site, true, function.c_str(), error);
  bool applied = false;
  if (!path.empty()) {
    // From here the request reports straight into the component's error; the local one serves the
    // path check alone.
    applied = request->ApplyImageOperation(path.c_str(), call.Error()) != 0;
  } else if (CXError* target = call.Error()) {
    if (error.GetId() != 0) *target = error;
  }
  HandBackUploadBoolean(call, applied);
  return 0;
}

}  // namespace qz
