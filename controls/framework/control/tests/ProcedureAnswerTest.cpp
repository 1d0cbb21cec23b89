// The answer of a browser procedure by the kind of the returned value: body bytes,
// content type, character set and the XML header (the answer sent end to end:
// BrowserProcedureTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/control/ProcedureAnswer.h"
#include "controls/framework/element/HostServices.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace procedure_answer_test {

// An XML service that accepts texts starting with "<" and answers them with a prefix.
class CFakeXml final : public IHostXmlService {
 public:
  int32_t ParseDocument(const char16_t* text, int32_t utf8, const char** out, int32_t* outLength) override {
    ++calls;
    lastUtf8 = utf8;
    if (!text || text[0] != u'<') return 0;
    m_result = "<?xml?>";
    for (const char16_t* c = text; *c; ++c) m_result.push_back(static_cast<char>(*c));
    *out = m_result.data();
    *outLength = static_cast<int32_t>(m_result.size());
    return 1;
  }
  int calls = 0;
  int32_t lastUtf8 = -1;

 private:
  std::string m_result;
};

class ProcedureAnswerTest : public ElementFixture {};

std::string Bytes(const CRefBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetBytes()), static_cast<size_t>(buffer.GetLength()));
}

TEST_F(ProcedureAnswerTest, ContentTypeByValueKind) {
  CValue empty;
  CValue wide;
  RequireRefOk(wide.SetText(u"caf\u00e9"));
  CValue narrow;
  RequireRefOk(narrow.SetBufferFromText("caf\xE9"));
  CValue number = CValue::CValueFromInt(42);
  CValue binary;
  CRefBuffer bytes;
  RequireRefOk(bytes.AssignBinary("\x01\x02\x00\x03", 4));
  RequireRefOk(binary.SetBinary(bytes));
  CValue xmlText;
  RequireRefOk(xmlText.SetText(u"<a>1</a>"));
  CValue xmlWithBreak;
  RequireRefOk(xmlWithBreak.SetText(u"<a>\n1</a>"));
  struct Case {
    const char* what;
    const CValue* value;
    uint32_t codePage;
    bool specific;
    std::string body;
    const char* type;
    const char* charset;
    bool header;
  };
  const Case cases[] = {
      {"nothing", &empty, 1252, false, "", "text/plain", "ISO-8859-1", false},
      {"wide text, western page", &wide, 1252, false, "caf\xE9", "text/plain", "ISO-8859-1", false},
      {"wide text, specific page", &wide, 1253, true, "caf\xC3\xA9", "text/plain", "utf-8", false},
      {"wide text, UTF-8 page", &wide, 65001, false, "caf\xC3\xA9", "text/plain", "utf-8", false},
      {"8-bit text", &narrow, 1252, false, "caf\xE9", "text/plain", "ISO-8859-1", false},
      {"number", &number, 1252, false, "42", "text/plain", "ISO-8859-1", false},
      {"binary", &binary, 1252, false, std::string("\x01\x02\x00\x03", 4), "application/octet-stream", nullptr, false},
      {"XML on one line", &xmlText, 1252, false, "<?xml?><a>1</a>", "text/xml", nullptr, true},
      {"XML with a line break", &xmlWithBreak, 1252, false, "<a>\n1</a>", "text/plain", "ISO-8859-1", false},
  };
  CFakeXml xml;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CProcedureAnswer answer = ChooseProcedureAnswer(*c.value, c.codePage, c.specific, &xml);
    EXPECT_EQ(Bytes(answer.body), c.body);
    EXPECT_STREQ(answer.pszContentType, c.type);
    if (c.charset) {
      EXPECT_STREQ(answer.pszCharset, c.charset);
    } else {
      EXPECT_EQ(answer.pszCharset, nullptr);
    }
    EXPECT_EQ(answer.bXmlHeader, c.header);
  }
  // Without an XML service the single-line XML text is plain text.
  CProcedureAnswer plain = ChooseProcedureAnswer(xmlText, 65001, false, nullptr);
  EXPECT_STREQ(plain.pszContentType, "text/plain");
  EXPECT_STREQ(plain.pszCharset, "utf-8");
  // The empty text is not offered to the XML service; a UTF-8 answer asks for its options.
  xml.calls = 0;
  ChooseProcedureAnswer(empty, 1252, false, &xml);
  EXPECT_EQ(xml.calls, 0);
  ChooseProcedureAnswer(xmlText, 1252, true, &xml);
  EXPECT_EQ(xml.lastUtf8, 1);
}

}  // namespace procedure_answer_test
}  // namespace qz::test
