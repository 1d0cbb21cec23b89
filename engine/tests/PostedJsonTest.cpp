#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/host/HostJsonContent.h"
#include "engine/host/PostedJson.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/HostJsonContentStub.h"

namespace qz::test {
namespace {

// Records "name=kind:text" for each member, walking objects in place.
class CRecordingJsonVisitor final : public IPostedJsonVisitor {
 public:
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    if (throwAt == name) throw std::bad_alloc();
    std::string line = platform::Utf16ToUtf8(name) + "=" + std::to_string(value.GetKind());
    CValue read;
    if (value.ReadValue(read)) {
      CRefString text;
      static_cast<void>(CValue::CopyAsString(read, 0, nullptr, text));
      line += ":" + std::to_string(read.GetTypeCode()) + ":" + platform::Utf16ToUtf8(text.GetText());
    }
    seen.push_back(line);
    if (value.GetKind() == kHostJsonObject) return value.WalkMembers(*this, error);
    return name == u"stop" ? kPostedJsonFailed : kPostedJsonGoOn;
  }
  std::vector<std::string> seen;
  std::u16string throwAt = u"<none>";
};

class PostedJsonFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_json.IsLoaded());
    m_json.Reset();
    m_nLive = m_json.LiveObjects();
  }
  void TearDown() override {
    EXPECT_EQ(m_json.LiveObjects(), m_nLive);
    EngineFixture::TearDown();
  }
  // The text read through the manager's services, as the controls of its pages read it.
  bool ReadPostedJson(const char* text, int32_t kind, IPostedJsonTarget& target, CXError* error) {
    return qz::ReadPostedJson(Manager().GetBrowserServices(), text, kind, target, error);
  }
  standin::HostJsonClient m_json{testing::StandInHost().Handle()};
  int32_t m_nLive = 0;
};

TEST_F(PostedJsonFixture, MembersComeInTheirOrderAsLanguageValues) {
  CRecordingJsonVisitor visitor;
  EXPECT_TRUE(ReadPostedJson(
      R"({"b":1,"a":"x\u00e9","c":2.5,"d":true,"e":null,"f":[1],"g":{"h":-3000000000},"stop":0,"after":1})",
      kHostJsonObject, visitor, nullptr) == false);  // "stop" answers a failure: the walk ends there
  EXPECT_EQ(visitor.seen, (std::vector<std::string>{"b=4:8:1", "a=3:16:x\xC3\xA9", "c=5:12:2.5", "d=6:1:1", "e=0",
                                                    "f=2", "g=1", "h=4:9:-3000000000", "stop=4:8:0"}));
  CRecordingJsonVisitor other;
  EXPECT_FALSE(ReadPostedJson("[1]", kHostJsonObject, other, nullptr));  // not an object
  EXPECT_TRUE(ReadPostedJson("[1]", kHostJsonArray, other, nullptr));  // an array's elements, without names
  EXPECT_EQ(other.seen, (std::vector<std::string>{"=4:8:1"}));
  other.seen.clear();
  EXPECT_TRUE(ReadPostedJson("{}", kHostJsonObject, other, nullptr));
  EXPECT_TRUE(other.seen.empty());
}

TEST_F(PostedJsonFixture, BadTextsParseToNothing) {
  const std::string deep(100000, '[');
  const char* texts[] = {"", "{", "{\"a\":1}}", "{\"a\":\"\xC3\"}", "{\"\xFF\":1}", "{'a':1}", "NaN", deep.c_str()};
  for (const char* text : texts) {
    CRecordingJsonVisitor visitor;
    EXPECT_FALSE(ReadPostedJson(text, kHostJsonObject, visitor, nullptr)) << text;
    EXPECT_TRUE(visitor.seen.empty()) << text;
  }
  // Lone low surrogates pass the parser; their text reaches the visitor (a high one
  // without its pair does not parse).
  CRecordingJsonVisitor visitor;
  EXPECT_TRUE(ReadPostedJson(R"({"\udddd":"x\udc00"})", kHostJsonObject, visitor, nullptr));
  ASSERT_EQ(visitor.seen.size(), 1u);
}

TEST_F(PostedJsonFixture, WhatAVisitorThrowsWaitsForTheHostsWalkToReturn) {
  CRecordingJsonVisitor visitor;
  visitor.throwAt = u"inner";
  EXPECT_THROW(
      static_cast<void>(ReadPostedJson(R"({"outer":{"inner":1},"next":2})", kHostJsonObject, visitor, nullptr)),
      std::bad_alloc);
  EXPECT_EQ(visitor.seen, (std::vector<std::string>{"outer=1"}));
  // The walk ended at the failure: the host never visited "next" (one walk of each
  // object, both stopped).
  const auto walks = Calls("Json.WalkMembers");
  EXPECT_EQ(walks.size(), 2u);

  // A target that is not a visitor is handed nothing.
  IPostedJsonTarget plain;
  EXPECT_FALSE(ReadPostedJson("{\"a\":1}", kHostJsonObject, plain, nullptr));
}

}  // namespace
}  // namespace qz::test
