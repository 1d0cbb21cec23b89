/*
 * Answers the upload control's questions about received files from the web request being served.
 * The request is looked up afresh where it is needed, and the methods that look it up answer false
 * or do nothing when there is none. Errors land in the caller's object or, when it passes null, in
 * a local one that is dropped.
 */
#include "engine/kinds/UploadKind.h"

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz {

namespace {

IWebRequest* Request() { return FindCurrentRequest(nullptr); }

std::u16string TextOf(const CRefString& text) {
  return text.GetText() ? std::u16string(text.GetText(), static_cast<size_t>(text.GetLength())) : std::u16string();
}

// The upload enumeration's visitor: each file's text, in order.
class CFileCollector final : public IUploadedFileVisitor {
 public:
  explicit CFileCollector(std::vector<std::u16string>& out) : m_out(out) {}
  // A null path still adds an entry, an empty text, so positions in the list follow the
  // enumeration.
  void VisitFile(const char16_t* path) override { m_out.emplace_back(path ? path : u""); }

 private:
  std::vector<std::u16string>& m_out;
};

}  // namespace

CUploadKind::~CUploadKind() {
  try {
    // Called here because virtual calls still reach this class's overrides, LetFileGo included; in
    // the base destructor they no longer would.
    ClearReceivedFiles(false);
  } catch (...) {
    // A destructor lets nothing through; the request's folder goes with the request.
  }
}

bool CUploadKind::GetUploadFolder(std::u16string& out) {
  IWebRequest* request = Request();
  if (request == nullptr) return false;
  CRefString folder;
  COutText text(folder);
  request->GetUploadFolder(&text);
  out = TextOf(folder);
  return !out.empty();
}

bool CUploadKind::TakeFileInCharge(const std::u16string& path, CXError* error) {
  IWebRequest* request = Request();
  CXError local;
  return request != nullptr && request->AcceptUploadedFile(path.c_str(), error ? error : &local) != 0;
}

void CUploadKind::LetFileGo(const std::u16string& path) {
  if (IWebRequest* request = Request()) request->ReleaseUploadedFile(path.c_str());
}

bool CUploadKind::IsAjaxRequestNow() { return IsAjaxRequest(nullptr); }

// Part 0 is the client's file name, part 1 the temporary path. The path alone decides success, so
// clientName may be filled although the answer is false.
bool CUploadKind::ReadPostedFile(std::u16string& clientName, std::u16string& path) {
  IWebRequest* request = Request();
  if (request == nullptr) return false;
  CRefString name;
  CRefString temporary;
  COutText nameOut(name);
  COutText pathOut(temporary);
  (void)request->GetFieldPart(kUploadField, 0, &nameOut);
  (void)request->GetFieldPart(kUploadField, 1, &pathOut);
  clientName = TextOf(name);
  path = TextOf(temporary);
  return !path.empty();
}

bool CUploadKind::ListRequestFiles(std::vector<std::u16string>& out, CXError* error) {
  IWebRequest* request = Request();
  if (request == nullptr) return false;
  // Files are appended to out: earlier entries stay, as do those collected before a failure.
  CFileCollector collector(out);
  CXError local;
  return request->ListUploadedFiles(&collector, error ? error : &local) != 0;
}

bool CUploadKind::RegisterWithRequest(CXError* error) {
  IWebRequest* request = Request();
  if (request == nullptr) return false;
  CElementFacade* facade = GetFacade();
  const CRequestObjectPair pair{kRequestObjectFacade, facade};
  CXError local;
  const bool registered = request->RegisterRequestObject(&pair, error ? error : &local) != 0;
  // GetFacade hands out a reference, given back once the registration call has returned.
  if (facade) facade->Release();
  return registered;
}

// Row 73 of the kind catalogue.
int32_t CreateUpload(CElement** out, CElement* parent) { return CreateKind<CUploadKind>(out, parent); }

}  // namespace qz
