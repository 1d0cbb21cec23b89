/*
 * Checks tokens that carry a stream of fields as Base64 text under a key, together with the digest
 * object they borrow from the current request. The fixture writes a fixed series of fields, turns
 * them into text and later tries to read the same series back with the right key, another key or
 * altered text. The fake request, digest and run source record their calls, so the tests can also
 * verify that the digest is begun, fed and ended in order and released once per token. The last
 * test covers the row position token, which releases the objects handed to it as well.
 */
#include "foundation/serial/StateToken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/RowPositionToken.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// A digest object that records its calls; its digest folds the bytes into 20
// bytes (the algorithm belongs to the web server).
class CRecordingDigest : public IDigestObject {
 public:
  // Only counts, because the digest is a member of CTestRequest and must outlive the tokens that
  // release it.
  void Release() override { ++releases; }
  void AddBytes(const void* address, uint32_t count) override {
    calls.push_back("add " + std::to_string(count));
    const auto* bytes = static_cast<const uint8_t*>(address);
    for (uint32_t i = 0; i < count; ++i) {
      // The position picks one of 20 slots in turn, so the order of the bytes matters. The added 1
      // makes a zero byte count as well: on an empty slot it leaves 1 instead of 0.
      state[position % 20] = static_cast<uint8_t>(state[position % 20] * 31 + bytes[i] + 1);
      ++position;
    }
  }
  void EndDigest(uint8_t* area) override {
    calls.push_back("end");
    std::memcpy(area, state, 20);
  }
  void BeginDigest() override {
    calls.push_back("begin");
    std::memset(state, 0, sizeof state);
    position = 0;
  }
  std::vector<std::string> calls;
  int releases = 0;
  uint8_t state[20] = {};
  size_t position = 0;
};

// Plays both the holder and the request it hands out. Clearing serving makes it answer as if no
// request were running.
class CTestRequest : public ITokenRequest, public IRequestHolder {
 public:
  IDigestObject* GetStorageObject() override { return &digest; }
  ITokenRequest* GetCurrentRequest() override { return serving ? this : nullptr; }
  CRecordingDigest digest;
  bool serving = true;
};

class CRunSource : public IByteRunSource {
 public:
  explicit CRunSource(std::vector<std::string> runs) : m_runs(std::move(runs)) {}
  int32_t Next(const void** address, uint32_t* count) override {
    // Returns 0 at the end and 1 with a run. The addresses point into m_runs, so they hold only as
    // long as this source does.
    if (m_next >= m_runs.size()) return 0;
    *address = m_runs[m_next].data();
    *count = static_cast<uint32_t>(m_runs[m_next].size());
    ++m_next;
    return 1;
  }
  uint32_t DigestSize() override { return 20; }
  uint8_t* DigestArea() override { return area; }
  uint8_t area[20] = {};

 private:
  std::vector<std::string> m_runs;
  size_t m_next = 0;
};

class StateTokenTest : public test::ProcessStateFixture {
 protected:
  // A token of the key holding 7, "row 12", a digest of two runs and -1.
  std::string MakeText(const char16_t* key, uint8_t digestOut[20]) {
    CStateToken token(key, &m_request);
    CSerialStream& stream = token.Stream();
    stream.Reset();
    stream.WriteDword(7);
    stream.WriteTaggedUtf8(u"row 12", true);
    // The empty run in the middle is there to show that it adds nothing to the digest.
    CRunSource source({"key", "", "value"});
    EXPECT_TRUE(token.FeedEnumerator(source));
    // Must follow FeedEnumerator, which fills source.area; before that the area is all zeros.
    stream.Write(source.area, 20);
    stream.WriteQword(-1);
    std::memcpy(digestOut, source.area, 20);
    CRefBuffer text;
    EXPECT_TRUE(token.ToBase64(text));
    CRefBuffer again;
    EXPECT_TRUE(token.ToBase64(again));  // already coded: the same text
    EXPECT_EQ(std::string(again.GetText()), std::string(text.GetText()));
    return text.GetText();
  }
  // True when the token gives back exactly the fields MakeText wrote.
  static bool ReadsBack(CStateToken& token, const uint8_t digest[20]) {
    // Reads the fields in the order MakeText wrote them. Damaged bytes can make a read throw,
    // which counts as not reading back. 65001 is the code page number of UTF-8.
    try {
      CSerialStream& stream = token.Stream();
      if (stream.ReadDwordValue() != 7) return false;
      CRefString text;
      if (!stream.ReadRefText(text, kTextModeTaggedOrZero, 65001) || std::u16string(text.GetText()) != u"row 12") {
        return false;
      }
      uint8_t stored[20];
      stream.Read(stored, 20);
      return std::memcmp(stored, digest, 20) == 0 && stream.ReadQwordValue() == -1;
    } catch (const CXError&) {
      return false;
    }
  }
  CTestRequest m_request;
};

TEST_F(StateTokenTest, RoundTripWithTheSameKey) {
  uint8_t digest[20];
  const std::string text = MakeText(u"key of the list", digest);
  // The runs of 3 and 5 bytes show up and the empty one does not. The single release comes from
  // the token inside MakeText, which is gone by now.
  EXPECT_EQ(m_request.digest.calls, (std::vector<std::string>{"begin", "add 3", "add 5", "end"}));
  EXPECT_EQ(m_request.digest.releases, 1);
  CStateToken reader(u"key of the list", &m_request);
  ASSERT_EQ(reader.ImportBase64(text.c_str()), 1);
  // An import leaves the stream at its start, so reading can begin without a Reset.
  EXPECT_EQ(reader.Stream().GetPosition(), 0u);
  EXPECT_TRUE(ReadsBack(reader, digest));
}

TEST_F(StateTokenTest, AnotherKeyOrAlteredTextFailsCleanly) {
  uint8_t digest[20];
  const std::string text = MakeText(u"key of the list", digest);
  CStateToken other(u"another key", &m_request);
  // Another key may fail at the import or only when the fields are read, and either is accepted.
  EXPECT_FALSE(other.ImportBase64(text.c_str()) == 1 && ReadsBack(other, digest));

  // Every single-letter change is refused, or reads back as different fields;
  // never as the fields that were written, never a fault.
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Padding is left out, since '=' is not in kLetters and the search below would return null for
  // it.
  const size_t letters = text.find('=') == std::string::npos ? text.size() : text.find('=');
  for (size_t i = 0; i < letters; ++i) {
    std::string altered = text;
    // Moving 17 places round the 64 letters always gives a different one: 'A' becomes 'R', and '/'
    // at 63 wraps to 16, 'Q'.
    altered[i] = kLetters[(std::strchr(kLetters, text[i]) - kLetters + 17) % 64];
    CStateToken reader(u"key of the list", &m_request);
    if (reader.ImportBase64(altered.c_str()) == 1) {
      EXPECT_FALSE(ReadsBack(reader, digest)) << "letter " << i << " of " << text;
    } else {
      EXPECT_EQ(reader.Stream().GetLength(), 0u);
    }
  }
}

TEST_F(StateTokenTest, StrictBase64) {
  // Strict means a length divisible by four, the standard alphabet, '=' only at the end and no
  // white space. An empty text passes here, but ImportBase64 refuses it below.
  struct Case {
    const char* text;
    bool strict;
  } cases[] = {{"QUJD", true}, {"QUI=", true}, {"QQ==", true}, {"Q===", false}, {"QUJ", false},
               {"QU=D", false}, {"QUJD\r\n", false}, {"QU D", false}, {"QU-_", false}, {"", true}};
  for (const Case& c : cases) EXPECT_EQ(IsStrictBase64(c.text, std::strlen(c.text)), c.strict) << c.text;
  CStateToken token(u"k", &m_request);
  // "AAAA" and "////////" are well-formed Base64 and still no token. The cast gives the null the
  // same type as the literals, which the braced list needs to deduce one.
  for (const char* text : {static_cast<const char*>(nullptr), "", "QUJ", "QUJD\n", "AAAA", "////////"}) {
    EXPECT_EQ(token.ImportBase64(text), 0) << (text ? text : "(null)");
    EXPECT_EQ(token.Stream().GetLength(), 0u);
  }
}

TEST_F(StateTokenTest, DigestObjectLifetime) {
  {
    CStateToken token(u"k", &m_request);
    CRunSource empty({});
    EXPECT_TRUE(token.FeedEnumerator(empty));  // no run: still begun and ended
    EXPECT_EQ(m_request.digest.calls, (std::vector<std::string>{"begin", "end"}));
  }
  EXPECT_EQ(m_request.digest.releases, 1);

  // Without a key and without the default key setting the stream cannot be set
  // up: the digest object is released before the error goes on.
  EXPECT_THROW(CStateToken token(nullptr, &m_request), CXError);
  EXPECT_EQ(m_request.digest.releases, 2);
  // The default key stays in place until the end of the test, so the constructor that threw above
  // now succeeds with a null key.
  const CScopedService<std::shared_ptr<const CScramblerKeySetting>> defaultKey(
      ModuleServices().foundation.defaultScramblerKey,
      CCodecSettings::MakeDefaultScramblerKey(u"123456789012345678901234567890123456789"));
  {
    CStateToken token(nullptr, &m_request);
    EXPECT_NE(token.DigestObject(), nullptr);
  }
  EXPECT_EQ(m_request.digest.releases, 3);

  // With no current request there is no digest object, and feeding a source reports false instead
  // of computing anything.
  m_request.serving = false;  // outside a request
  CStateToken token(u"k", &m_request);
  EXPECT_EQ(token.DigestObject(), nullptr);
  CRunSource source({"x"});
  EXPECT_FALSE(token.FeedEnumerator(source));
}

// Several objects share one counter by reference, so the counter has to be declared before them
// and outlive the token.
class CCountedObject : public IRowTokenObject {
 public:
  explicit CCountedObject(int& releases) : m_releases(releases) {}
  void Release() override { ++m_releases; }

 private:
  int& m_releases;
};

TEST_F(StateTokenTest, RowPositionToken) {
  int releases = 0;
  CCountedObject a(releases), b(releases), item(releases);
  {
    CRowPositionToken token(u"k", &m_request);
    // Of the kinds tried, 51, 52 and 79 count as having a record key and their neighbours do not,
    // which pins the borders. The kind may be set repeatedly, and the last one holds.
    for (int32_t kind : {51, 52, 79}) {
      token.SetKeyKind(kind);
      EXPECT_TRUE(token.HasRecordKey()) << kind;
    }
    for (int32_t kind : {50, 53, 78}) {
      token.SetKeyKind(kind);
      EXPECT_FALSE(token.HasRecordKey()) << kind;
    }
    token.AddKeyValue(&a);
    // A null key value is accepted and needs no release, so the total below is three: a, b and the
    // linked item.
    token.AddKeyValue(nullptr);
    token.AddKeyValue(&b);
    token.SetLinkedItem(&item);
  }
  EXPECT_EQ(releases, 3);
  EXPECT_EQ(m_request.digest.releases, 1);
}

}  // namespace
}  // namespace qz
