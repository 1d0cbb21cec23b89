// State tokens made while a request is served take the request's digest object
// through the manager (the stand-in server's digest is SHA-1), and let it go once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/EngineTestSupport.h"
#include "foundation/serial/ByteRunSource.h"
#include "foundation/serial/StateToken.h"
#include "foundation/serial/TokenRequest.h"

namespace qz::test {
namespace {

class RequestDigestTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  }
  void TearDown() override {
    if (GetPageEngine()) Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    EngineFixture::TearDown();
  }
  // The manager's request holder, as its pages hand it to the tokens they make.
  IRequestHolder* Requests() { return Manager().GetEngineSide()->GetRequestHolder(); }
  size_t StorageReleases() const {
    const std::vector<std::string> log = m_web.Log(m_request);
    return size_t(std::count(log.begin(), log.end(), "StorageRelease"));
  }
};

// Byte runs of texts, with their 20-byte area.
class CTextRuns final : public IByteRunSource {
 public:
  explicit CTextRuns(std::vector<std::string> runs) : m_runs(std::move(runs)) {}
  int32_t Next(const void** address, uint32_t* count) override {
    if (m_next == m_runs.size()) return 0;
    *address = m_runs[m_next].data();
    *count = uint32_t(m_runs[m_next].size());
    ++m_next;
    return 1;
  }
  uint32_t DigestSize() override { return 20; }
  uint8_t* DigestArea() override { return m_area; }
  std::string Hex() const {
    std::string hex;
    char two[3];
    for (uint8_t byte : m_area) {
      std::snprintf(two, sizeof two, "%02x", byte);
      hex += two;
    }
    return hex;
  }

 private:
  std::vector<std::string> m_runs;
  size_t m_next = 0;
  uint8_t m_area[20] = {};
};

// The runs are digested as one text, each token starting afresh; the digest object goes
// back to the request once per token.
TEST_F(RequestDigestTest, TokensDigestThroughTheCurrentRequest) {
  EXPECT_EQ(Requests()->GetCurrentRequest() != nullptr, true);
  const struct {
    std::vector<std::string> runs;
    const char* sha1;
  } cases[] = {
      {{"abc"}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {{"a", "", "bc"}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {{}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {{"abcdbcdecdefdefgefghfghighijhi", "jkijkljklmklmnlmnomnopnopq"}, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
  };
  size_t tokens = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sha1);
    {
      CStateToken token(u"FILE", Requests());
      ASSERT_NE(token.DigestObject(), nullptr);
      CTextRuns runs(c.runs);
      EXPECT_TRUE(token.FeedEnumerator(runs));
      EXPECT_EQ(runs.Hex(), c.sha1);
    }
    EXPECT_EQ(StorageReleases(), ++tokens);
  }
}

// Outside a request a token has no digest, and digesting fails.
TEST_F(RequestDigestTest, WithoutARequestThereIsNoDigest) {
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
  m_web.SetThreadRequest(nullptr);
  CStateToken token(u"FILE", Requests());
  EXPECT_EQ(token.DigestObject(), nullptr);
  CTextRuns runs({"abc"});
  EXPECT_FALSE(token.FeedEnumerator(runs));
  m_web.SetThreadRequest(m_request);
}

// The manager's pages reach its request holder while it exists; a page that outlives
// it reaches none.
TEST_F(RequestDigestTest, ThePagesReachTheHolderWhileTheManagerExists) {
  const std::shared_ptr<CPageEngineSide> side = Manager().GetEngineSide();
  EXPECT_NE(side->GetRequestHolder(), nullptr);
  ResetModule();
  EXPECT_EQ(GetPageEngine(), nullptr);
  EXPECT_EQ(side->GetRequestHolder(), nullptr);
}

}  // namespace
}  // namespace qz::test
