/*
 * Turns a value into the body, content type and character set of an HTTP answer, then hands that
 * answer to the page engine. The value's type code picks the branch: binary values and file
 * references return early with raw bytes, and the rest becomes text, which is tried as XML before
 * it goes out as plain text. Choosing needs no manager; sending reads the finished answer without
 * changing it.
 */
#include "controls/framework/control/ProcedureAnswer.h"

#include "controls/framework/control/HttpAnswer.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr uint8_t kKindEmpty = 0;
constexpr uint8_t kKindNarrowOwned = 18;
constexpr uint8_t kKindBinary = 28;
constexpr uint8_t kKindFileReference = 30;

bool HasLineBreak(const CRefString& text) {
  for (const char16_t* c = text.GetText(); *c; ++c) {
    if (*c == u'\n' || *c == u'\r') return true;
  }
  return false;
}

// The bytes of the image a file or memo reference holds.
void FileReferenceBytes(const CValue& result, CRefBuffer& out) {
  CCountedHostObject* object = nullptr;
  // A failed read or a null object leaves `out` as it was, so the caller still answers image/jpeg,
  // with the body it started with.
  if (const_cast<CValue&>(result).GetFileRef(object) >= kValueFirstError || !object) return;
  auto* reference = dynamic_cast<IImageFileReference*>(object);
  if (reference && (reference->GetContentFlags() & 1)) out = reference->GetContent();
}

}  // namespace

CProcedureAnswer ChooseProcedureAnswer(const CValue& result, uint32_t codePage, bool specificCodePage,
                                       IHostXmlService* xml) {
  CProcedureAnswer answer;
  const uint8_t kind = result.GetTypeCode();
  if (kind == kKindBinary) {
    static_cast<void>(const_cast<CValue&>(result).GetBinary(answer.body));
    answer.pszContentType = kContentTypeBinary;
    return answer;
  }
  if (kind == kKindFileReference) {
    FileReferenceBytes(result, answer.body);
    answer.pszContentType = kContentTypeJpeg;
    return answer;
  }
  // Every other kind as text (an empty value is an empty text; an owned 8-bit text is
  // read as an 8-bit text).
  CRefString text;
  // The conversion is given a copy, so the caller's const value keeps its kind.
  if (kind != kKindEmpty) {
    CValue copy(result);
    if (kind == kKindNarrowOwned) static_cast<void>(CValue::ConvertToTextKind(0, 0, copy));
    static_cast<void>(CValue::CopyAsString(copy, 0, nullptr, text));
  }
  // A specific code page outranks the number: 1252 with the flag set is sent as UTF-8, while 1252
  // without it is encoded in 1252 and labelled ISO-8859-1.
  const bool utf8 = codePage == kCodePageUtf8 || specificCodePage;
  const uint32_t target = utf8 ? kCodePageUtf8 : codePage;
  // The XML branch also puts the text into a header value, where a line break would end the header
  // early, so such text goes out as plain text.
  if (xml && text.GetLength() > 0 && !HasLineBreak(text)) {
    const char* document = nullptr;
    int32_t length = 0;
    if (xml->ParseDocument(text.GetText(), utf8 ? 1 : 0, &document, &length) && document && length >= 0) {
      RequireRefOk(answer.body.AssignBinary(document, length));
      answer.pszContentType = kContentTypeXml;
      answer.bXmlHeader = true;
      answer.sXmlHeaderValue.Set(text.GetText());
      return answer;
    }
  }
  (void)answer.body.SetFromWide(text.GetText(), text.GetLength(), 0, target);  // nothing converted: empty body
  answer.pszContentType = kContentTypeText;
  answer.pszCharset = utf8 ? kCharsetUtf8 : kCharsetLatin;
  return answer;
}

int32_t SendProcedureAnswer(IPageEngineLink* manager, const CProcedureAnswer& answer, IPageAnswerPart* page,
                            CXError* error) {
  if (!manager) return 0;  // no manager, no request to answer
  // The header has to be added before the next call sends the answer.
  if (answer.bXmlHeader) manager->AddRequestHeader(kXmlDocumentHeader, answer.sXmlHeaderValue.GetText(), 0);
  CHttpAnswer descriptor(page, answer.pszContentType, answer.pszCharset);
  return manager->SendRequestData(answer.body.GetBytes(), static_cast<uint32_t>(answer.body.GetLength()),
                                  &descriptor.Content(), error);
}

}  // namespace qz
