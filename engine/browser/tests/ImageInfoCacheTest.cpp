/*
 * Drives the image information store through page clients, accessors and the request hook, with
 * the host database replaced by an in-memory double. Page clients add 20-byte keys to the shared
 * store, an accessor then writes a JSON text for such a key, and the page's answer joins the
 * stored texts into one JSON object. The tests follow that path and then its edges: the saved key
 * block, the age at which a record is rewritten, the shared opening of the data file, failures and
 * threads. Besides the answers, assertions read the double's records, log and live-object
 * counters.
 */
#include "engine/browser/ImageInfoCache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/ImageInfoDatabase.h"
#include "engine/browser/JsonCheck.h"
#include "engine/browser/tests/BrowserTestSupport.h"
#include "engine/browser/tests/ImageInfoTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestClock.h"

namespace qz::test {
namespace {

// Member order matters: `cache` is built from `services`, so it is declared after it and destroyed
// before it. Page clients are locals of the test bodies, so they are gone before either member.
class ImageInfoCacheTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    // The two objects refer to each other: the cache takes the services in its constructor, and
    // the services can get the cache's address only afterwards.
    services.cache = &cache;
  }
  // A page that shows the keys, and an accessor that stores a text for each.
  bool Store(const Key& key, const char* json) {
    CImageInfoAccessor* accessor = cache.CreateAccessor(&caller);
    const bool stored = accessor->StoreImageInfo(key.data(), json, &caller);
    accessor->Release();
    return stored;
  }
  // Returns the answer's JSON whichever way it went: on success from the buffer value, on failure
  // from the plain text field. Because both can read "{}", tests that care pass `answered` to tell
  // an empty page from a failed read.
  std::string PageJson(CImageInfoPageClient& page, bool* answered = nullptr) {
    CHostValueAnswer answer;
    const bool ok = page.WriteImageInfoJson(answer, 0);
    if (answered) *answered = ok;
    // "<null>" keeps a failure without any text distinct from one that answers an empty string.
    if (!ok) return answer.pszText ? answer.pszText : "<null>";
    CRefBuffer text;
    EXPECT_EQ(answer.oValue.GetBuffer(text), 0);
    EXPECT_EQ(answer.nFlags & 1u, 1u);
    // The explicit length keeps a zero byte inside the text from cutting the comparison short.
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
  }

  CCacheServices services;
  CFixedClock clock;
  CImageInfoCache cache{services};
  CRecordingCaller caller;
};

TEST(JsonCheckTest, OnlyExactlyOneJsonValuePasses) {
  // `deep` is also unclosed, so it would fail at any depth. `deepClosed` is balanced and one level
  // past the limit, so only the depth check can refuse it, while `limit` proves that the limit
  // itself still passes.
  const std::string deep(kMaxJsonCheckDepth + 1, '[');
  const std::string deepClosed = deep + std::string(kMaxJsonCheckDepth + 1, ']');
  const std::string limit = std::string(kMaxJsonCheckDepth, '[') + std::string(kMaxJsonCheckDepth, ']');
  const struct {
    std::string text;
    bool bOk;
  } cases[] = {
      {"{\"w\":640,\"h\":480}", true},
      {" [1, 2.5e3, \"x\", null, true] ", true},
      {"42", true},
      {"\"caf\xC3\xA9\"", true},
      {"", false},
      {"   ", false},
      {"{", false},
      {"{} {}", false},
      {"{}x", false},
      {"{'a':1}", false},
      {"\"\xFF\"", false},
      {std::string("{}\0", 3), false},
      {"</script><script>alert(1)</script>", false},
      {limit, true},
      {deepClosed, false},
      {deep, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // The size is passed explicitly, so the three-byte case "{}" plus a zero byte is seen whole
    // and refused for its trailing byte.
    EXPECT_EQ(IsSingleJsonValue(c.text.data(), c.text.size()), c.bOk);
  }
  EXPECT_FALSE(IsSingleJsonValue(nullptr, 0));
}

TEST_F(ImageInfoCacheTest, OnlyShownKeysAndJsonTextsAreStored) {
  CImageInfoPageClient page(&cache, &caller);
  const Key shown = MakeKey(1);
  // Without this step every store below would be refused, since a text is accepted only for a key
  // that a page has added.
  page.AddImageKey(shown.data(), &caller);
  const struct {
    const char* pszLabel;
    Key key;
    const char* pszText;
    bool bStored;
  } cases[] = {
      {"object", shown, "{\"w\":1}", true},
      {"number", shown, "7", true},
      {"two values", shown, "{} {}", false},
      {"not json", shown, "width=1", false},
      {"empty", shown, "", false},
      {"key no page showed", MakeKey(50), "{\"w\":1}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszLabel);
    // A copy, not a reference: a refused store must leave the record as the last accepted one
    // wrote it. After "number" the shown key holds "7", and the three refused texts must not
    // change that.
    const auto before = services.disk.records;
    EXPECT_EQ(Store(c.key, c.pszText), c.bStored);
    if (c.bStored) {
      EXPECT_EQ(services.disk.records.at(c.key).json, c.pszText);
    } else {
      EXPECT_EQ(services.disk.records.size(), before.size());
      if (services.disk.records.count(c.key)) {
        EXPECT_EQ(services.disk.records.at(c.key).json, before.at(c.key).json);
      }
    }
  }
  // The first store added the record, the second modified it.
  EXPECT_EQ(std::count(services.disk.log.begin(), services.disk.log.end(), "add"), 1);
  // One "add" and one "modify" in total also prove that the refused cases never reached the
  // database's write calls.
  EXPECT_EQ(std::count(services.disk.log.begin(), services.disk.log.end(), "modify"), 1);
  // The record's time is the accessor's creation time (UTC).
  EXPECT_EQ(services.disk.records.at(shown).stamp, CDateTime(2024, 2, 29, ((12 * 60 + 45) * 60 + 30) * 1000 + 250));
  // A refused key or text is an ordinary answer of false, not an error for the caller.
  EXPECT_TRUE(caller.reported.empty());
}

TEST_F(ImageInfoCacheTest, PageJsonNamesEachFoundKeyByItsHexDigits) {
  CImageInfoPageClient page(&cache, &caller);
  const Key withRecord = MakeKey(0xA0);
  const Key without = MakeKey(0x10);
  page.AddImageKey(withRecord.data(), &caller);
  page.AddImageKey(without.data(), &caller);
  // The same key again: it must still appear only once in the object, as a repeated member name
  // would be ambiguous.
  page.AddImageKey(withRecord.data(), &caller);
  // Dated one day before the fixed clock, so reading it does not trigger the refresh tested
  // further down.
  services.disk.records[withRecord] = {"{\"w\":3}", CDateTime(2024, 2, 28)};
  bool answered = false;
  EXPECT_EQ(PageJson(page, &answered),
            "{\"A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3\":{\"w\":3}}");
  EXPECT_TRUE(answered);
  EXPECT_EQ(page.GetKeyCount(), 0);  // read once: the list is emptied
  EXPECT_EQ(PageJson(page), "{}");

  // Two records: members separated by a comma, in key order; a stored text that is not
  // JSON is left out.
  const Key third = MakeKey(0x30);
  // Key order is 10, 30, A0, which differs from the order of adding. The unusable text sits in the
  // middle, so skipping it must not leave a doubled comma.
  services.disk.records[without] = {"[1]", CDateTime(2024, 2, 28)};
  services.disk.records[third] = {"oops", CDateTime(2024, 2, 28)};
  page.AddImageKey(withRecord.data(), &caller);
  page.AddImageKey(without.data(), &caller);
  page.AddImageKey(third.data(), &caller);
  EXPECT_EQ(PageJson(page), "{\"101112131415161718191A1B1C1D1E1F20212223\":[1],"
                            "\"A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3\":{\"w\":3}}");
}

TEST_F(ImageInfoCacheTest, RecordsAreRefreshedAfterFifteenDays) {
  // The fixed clock's UTC date is 2024-02-29.
  const struct {
    CDateTime stamp;
    bool bRewritten;
  } cases[] = {
      {CDateTime(2024, 2, 15, 5), false},  // 14 days
      {CDateTime(2024, 2, 14, 5), true},   // 15 days
      {CDateTime(2023, 12, 1), true},
      {CDateTime(2024, 3, 20), false},     // written "later" than now
  };
  for (const auto& c : cases) {
    CImageInfoPageClient page(&cache, &caller);
    const Key key = MakeKey(3);
    // Each round overwrites the same record and clears the log, so the last entry can only come
    // from this round.
    services.disk.records[key] = {"{}", c.stamp};
    services.disk.log.clear();
    page.AddImageKey(key.data(), &caller);
    // The adjacent literals join into one 40-digit name: the key runs from 03 to 16 in hex, as 3 +
    // 19 = 22.
    EXPECT_EQ(PageJson(page), "{\"030405060708090A0B0C0D0E0F1011121314151" "6\":{}}");
    // Looks at the last entry rather than for an empty log, because opening the data file writes
    // entries of its own.
    const bool rewritten = !services.disk.log.empty() && services.disk.log.back() == "modify";
    EXPECT_EQ(rewritten, c.bRewritten);
    EXPECT_EQ(services.disk.records.at(key).stamp,
              c.bRewritten ? CDateTime(2024, 2, 29, ((12 * 60 + 45) * 60 + 30) * 1000 + 250) : c.stamp);
  }
}

TEST_F(ImageInfoCacheTest, KeySetBlockIsFourPlusTwentyBytesPerKey) {
  CByteBuffer empty;
  cache.SaveKeys(empty);
  EXPECT_EQ(empty.GetSize(), 4);

  CImageInfoPageClient page(&cache, &caller);
  // Seed 1 comes twice and the seeds are unsorted: three distinct keys remain, giving 4 + 3 * 20 =
  // 64 bytes.
  for (uint8_t seed : {9, 1, 5, 1}) {
    const Key key = MakeKey(seed);
    page.AddImageKey(key.data(), &caller);
  }
  CByteBuffer saved;
  cache.SaveKeys(saved);
  ASSERT_EQ(saved.GetSize(), 64);
  // The count is stored low byte first. The keys follow in ascending order, so their first bytes
  // 1, 5 and 9 stand at offsets 4, 24 and 44.
  EXPECT_EQ(std::vector<uint8_t>(saved.GetData(), saved.GetData() + 4), (std::vector<uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(saved.GetData()[4], 1);
  EXPECT_EQ(saved.GetData()[24], 5);
  EXPECT_EQ(saved.GetData()[44], 9);
  EXPECT_EQ(cache.GetKeyCount(), 0);  // saved keys leave the store until loaded back

  const std::vector<uint8_t> block(saved.GetData(), saved.GetData() + saved.GetSize());
  std::vector<uint8_t> wrongCount = block;
  // Two keys would need 44 bytes, but the block has 64: count and size must agree exactly, or
  // nothing is loaded.
  wrongCount[0] = 2;
  std::vector<uint8_t> hugeCount(4, 0xFF);
  const struct {
    const char* pszLabel;
    std::vector<uint8_t> bytes;
    int32_t nKeys;
  } cases[] = {
      {"63 bytes", std::vector<uint8_t>(block.begin(), block.end() - 1), 0},
      {"3 bytes", std::vector<uint8_t>(block.begin(), block.begin() + 3), 0},
      {"count 2 with three keys", wrongCount, 0},
      {"count 0xFFFFFFFF in 4 bytes", hugeCount, 0},
      {"empty block", std::vector<uint8_t>{0, 0, 0, 0}, 0},
      {"the saved block", block, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszLabel);
    // The store is empty when the loop starts, and each malformed block must leave it so. The good
    // block comes last because its keys would hide a partial load in later cases.
    cache.LoadKeys(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(cache.GetKeyCount(), c.nKeys);
  }
  EXPECT_TRUE(cache.HasKey(MakeKey(5).data()));
  // A null block is ignored whatever size is given, and the three loaded keys stay.
  cache.LoadKeys(nullptr, 64);
  EXPECT_EQ(cache.GetKeyCount(), 3);
}

TEST_F(ImageInfoCacheTest, RequestHookKeepsTheKeySetForTheHost) {
  services.ajax = true;
  CImageInfoPageClient page(&cache, &caller);
  page.AddImageKey(MakeKey(1).data(), &caller);
  page.AddImageKey(MakeKey(2).data(), &caller);  // the set is no longer empty: no second hook
  // The hook is registered when the key set goes from empty to not empty, hence once for two keys.
  ASSERT_EQ(services.registered.size(), 1u);
  EXPECT_EQ(services.registered[0].first, kRequestObjectImageInfoHook);
  IRequestHook* hook = services.registered[0].second;
  hook->AddRef();  // the host's own hold (the double does not keep one)

  CByteBuffer saved;
  hook->SaveKeys(saved);
  // Two keys: 4 + 2 * 20 bytes. The hook works on the same set as the cache, so saving through it
  // empties the cache too.
  EXPECT_EQ(saved.GetSize(), 44);
  EXPECT_EQ(cache.GetKeyCount(), 0);
  hook->LoadKeys(saved.GetData(), saved.GetSize());
  EXPECT_EQ(cache.GetKeyCount(), 2);
  const char16_t* name = nullptr;
  hook->GetStorageName(name);
  EXPECT_EQ(std::u16string(name), u"klimageinfocache");
  int32_t released = 0;
  // The name is handed out by pointer and goes back through the hook that gave it.
  hook->ReleaseText(name, released);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(hook->Answer1(), 1);
  EXPECT_TRUE(hook->IsAvailable());
  // Availability is asked of the services at each call, not remembered from registration.
  services.pageEngine = false;
  EXPECT_FALSE(hook->IsAvailable());
  hook->Release();

  // Outside AJAX requests nothing is registered.
  services.ajax = false;
  CByteBuffer again;
  // Empties the set first. Otherwise the next key would meet a filled set, and no hook would be
  // registered even with `ajax` on, so the check would prove nothing.
  cache.SaveKeys(again);
  page.AddImageKey(MakeKey(3).data(), &caller);
  EXPECT_EQ(services.registered.size(), 1u);
}

TEST_F(ImageInfoCacheTest, DataFileOpensForTheFirstHandleAndClosesWithTheLast) {
  services.disk.fileExists = false;  // made on first open where the alias settings say
  {
    CImageInfoPageClient first(&cache, &caller);
    CImageInfoPageClient second(&cache, &caller);
    first.AddImageKey(MakeKey(1).data(), &caller);
    second.AddImageKey(MakeKey(2).data(), &caller);
    EXPECT_EQ(cache.GetUserCount(), 2);
    EXPECT_EQ(services.disk.contexts, 1);
    EXPECT_EQ(services.storageObjects, 1);
    // Composed from the alias settings of the double: "/data", a backslash, "cache" and ".fic".
    EXPECT_EQ(services.disk.createdPath, u"/data\\cache.fic");  // the path layer's separator
    EXPECT_EQ(services.disk.directory, u"/srv/app");
    EXPECT_EQ(std::count(services.disk.log.begin(), services.disk.log.end(), "prepare"), 1);
    // Both handles share one context, so each needs an alias of its own to keep its current record
    // apart.
    EXPECT_NE(first.GetHandle().sAlias.GetText(), std::u16string(second.GetHandle().sAlias.GetText()));
    EXPECT_EQ(std::u16string(first.GetHandle().sAlias.GetText()).rfind(u"__ImageInformationsCache__", 0), 0u);
  }
  // Leaving the block destroyed both clients; the last one must release the context and the
  // storage object.
  EXPECT_EQ(cache.GetUserCount(), 0);
  EXPECT_EQ(services.disk.contexts, 0);
  EXPECT_EQ(services.storageObjects, 0);
  EXPECT_TRUE(caller.reported.empty());  // the missing file was made, not reported
}

TEST_F(ImageInfoCacheTest, FailuresAnswerTheEmptyObjectAndAreReportedOnce) {
  services.databaseAvailable = false;
  CImageInfoPageClient page(&cache, &caller);
  page.AddImageKey(MakeKey(1).data(), &caller);
  bool answered = true;
  EXPECT_EQ(PageJson(page, &answered), "{}");
  EXPECT_FALSE(answered);
  EXPECT_EQ(caller.reported, std::vector<int32_t>{310011});

  // A second failure is not reported again; the failed handle is not retried.
  services.databaseAvailable = true;
  // Now the context can be created but fails one step later, so it must also be released again,
  // which `contexts` checks below.
  services.disk.failPrepare = true;
  CImageInfoPageClient other(&cache, &caller);
  other.AddImageKey(MakeKey(1).data(), &caller);
  EXPECT_EQ(other.GetHandle().nState, CImageInfoHandle::kFailed);
  EXPECT_EQ(services.disk.contexts, 0);
  EXPECT_EQ(caller.reported.size(), 1u);
  EXPECT_FALSE(Store(MakeKey(1), "{}"));

  // A database error while reading ends the answer as a failure.
  services.disk.failPrepare = false;
  CImageInfoPageClient reading(&cache, &caller);
  reading.AddImageKey(MakeKey(4).data(), &caller);
  // A key that is merely absent would give "{}" as a success; a failing search must give "{}" as a
  // failure.
  services.disk.failSearch = true;
  EXPECT_EQ(PageJson(reading, &answered), "{}");
  EXPECT_FALSE(answered);
}

TEST_F(ImageInfoCacheTest, ConcurrentRequestsShareTheStore) {
  CImageInfoPageClient shown(&cache, &caller);
  for (uint8_t i = 0; i < 32; ++i) shown.AddImageKey(MakeKey(i).data(), &caller);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        CImageInfoPageClient page(&cache, nullptr);
        // The ranges overlap, so threads compete for the same keys: thread 0 uses seeds 0 to 19,
        // thread 1 uses 7 to 26.
        const Key key = MakeKey(static_cast<uint8_t>((t * 7 + round) % 32));
        page.AddImageKey(key.data(), nullptr);
        if (round % 5 == 0) {
          CByteBuffer saved;
          cache.SaveKeys(saved);
          // Loading has to merge with the keys present. If one thread saves all 32 and another
          // then adds and saves a single key, the second load must not replace the 32 put back by
          // the first.
          cache.LoadKeys(saved.GetData(), saved.GetSize());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(cache.GetKeyCount(), 32);
  EXPECT_EQ(cache.GetUserCount(), 1);  // the page `shown` still holds the file open
}

}  // namespace
}  // namespace qz::test
