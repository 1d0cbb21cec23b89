// The writers follow the platform codec's one rule for text that is not valid
// Unicode, whichever output they write.
#include <gtest/gtest.h>

#include <string>

#include "foundation/testing/TestAllocator.h"
#include "foundation/text/TextConversion.h"
#include "foundation/writers/XmlWriter.h"

namespace qz {
namespace {

std::string RuleBody(const CXmlWriter& w) {
  const std::string all(w.View());
  return all.substr(w.IsUtf8Output() ? 39 : 44);
}

class WriterTextRuleTest : public test::ProcessStateFixture {};

TEST_F(WriterTextRuleTest, XmlTextsFollowTheOneRule) {
  const std::u16string text = {u'a', 0xD83D, 0xDE00, u'b', 0xD800, u'c', 0xDC00};
  CXmlWriter latin(false, kCodePage1252, false);
  latin.WriteEscapedText(text.data(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(RuleBody(latin), "a?b?c?");  // a pair is one character
  std::string viaConverter;
  ASSERT_TRUE(WideToMultiByte(kCodePage1252, text.data(), text.size(), viaConverter));
  EXPECT_EQ(RuleBody(latin), viaConverter);

  CXmlWriter utf8(true, kCodePage1252, false);
  utf8.WriteEscapedText(text.data(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(RuleBody(utf8), Utf8FromWideText(text));

  // Every byte of code page 1252 text reaches UTF-8 as the converter writes it.
  std::string all;
  for (int b = 0x80; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  CXmlWriter narrow(true, kCodePage1252, false);
  narrow.WriteEscapedNarrow(all.c_str());
  std::u16string wide;
  ASSERT_TRUE(MultiByteToWide(kCodePage1252, all.data(), all.size(), wide));
  EXPECT_EQ(RuleBody(narrow), Utf8FromWideText(wide));
}

}  // namespace
}  // namespace qz
