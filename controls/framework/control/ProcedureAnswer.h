#pragma once
// The answer of a server procedure that the browser called on a control: the value
// the procedure returned becomes a body with a content type and a character set,
// chosen by the value's kind. ChooseProcedureAnswer decides; SendProcedureAnswer is
// the one place where the answer leaves, through the web-server service
// (engine/HostServices).
#include <cstdint>

#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

class CValue;
class CXError;
class IHostXmlService;
class IPageAnswerPart;
class IPageEngineLink;

inline constexpr const char* kContentTypeText = "text/plain";
inline constexpr const char* kContentTypeXml = "text/xml";
inline constexpr const char* kContentTypeBinary = "application/octet-stream";
inline constexpr const char* kContentTypeJpeg = "image/jpeg";
inline constexpr const char* kCharsetUtf8 = "utf-8";
inline constexpr const char* kCharsetLatin = "ISO-8859-1";
inline constexpr const char16_t* kXmlDocumentHeader = u"KelpraXMLDoc";

struct CProcedureAnswer {
  CRefBuffer body;
  const char* pszContentType = kContentTypeText;
  const char* pszCharset = nullptr;  // null: no character set
  // With an XML body: the header "KelpraXMLDoc" carrying the returned text.
  bool bXmlHeader = false;
  COwnedString sXmlHeaderValue;
};

// The answer for a returned value. `codePage` and `specificCodePage` are the
// control's (CVisualElement::QueryCodePage): the text is sent as UTF-8 when the code
// page is 65001 or a specific code page applies, else in the code page. `xml` is the
// host's XML service, null when it offers none.
CProcedureAnswer ChooseProcedureAnswer(const CValue& result, uint32_t codePage, bool specificCodePage,
                                       IHostXmlService* xml);

// Sends the answer through the web-server service of the current request: the XML
// header when there is one, then the body as an answer descriptor (status 200, the
// page's answer part, the content type with its character set). Answers 1 when the
// request took it, 0 without a current request. The request is the one of `manager`
// (the manager of the control's page; null: none).
int32_t SendProcedureAnswer(IPageEngineLink* manager, const CProcedureAnswer& answer, IPageAnswerPart* page,
                            CXError* error);

}  // namespace qz
