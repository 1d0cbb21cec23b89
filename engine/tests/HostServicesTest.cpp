// The module's side of the host's web services: the current-request lookup with its
// use counter (also from several threads), answers and headers sent through the
// current request, request parameters and JSON, and the answer descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/ImageRefreshCounter.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/writers/XmlWriter.h"

namespace qz::test {
namespace {

using HostServices = EngineFixture;

// Must be read when no lookup is in progress: a service still in use would make created and
// released differ and fail the check.
size_t CreatedServices(const HostWebClient& web) {
  size_t created = 0, released = 0;
  web.ServiceCounts(created, released);
  EXPECT_EQ(created, released);  // no service outlives its lookup
  return created;
}

// With no holder given, the lookup falls back to the manager's own, so both forms must find the
// request cached there. The count of 0 shows that neither went through the host's service.
TEST_F(HostServices, ACachedRequestNeverCreatesTheService) {
  CRequestHolder* holder = Manager().GetRequestHolder();
  holder->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  EXPECT_EQ(GetCurrentRequest(nullptr, nullptr), m_request);
  EXPECT_EQ(GetCurrentRequest(holder, nullptr), m_request);
  EXPECT_EQ(CreatedServices(m_web), 0u);
  holder->SetCurrentRequest(nullptr);
}

// Requests served at once, each on its thread, each cached in the manager's holder by
// the host: every lookup finds its own thread's request, none asks for the service, and
// a thread that cached nothing is not answered another's.
TEST_F(HostServices, EachThreadCachesItsOwnRequest) {
  constexpr int kThreads = 6;
  CRequestHolder* holder = Manager().GetRequestHolder();
  std::vector<void*> requests(kThreads);
  for (void*& request : requests) request = m_web.NewRequest();
  std::atomic<int> wrong{0};
  std::atomic<int> cached{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto* own = static_cast<IWebRequest*>(requests[static_cast<size_t>(t)]);
      holder->SetCurrentRequest(own);
      // The counter works as a barrier: lookups start once all six threads have cached their
      // request. A holder with a single shared slot would then hold the last one written, and the
      // other threads would count wrong answers.
      ++cached;
      while (cached.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        if (GetCurrentRequest(nullptr, nullptr) != own) ++wrong;
      }
      holder->SetCurrentRequest(nullptr);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(CreatedServices(m_web), 0u);
  // The main thread has a request cached while a new thread reads the holder and must get null.
  // The join finishes the write to seen before the check reads it.
  holder->SetCurrentRequest(static_cast<IWebRequest*>(requests[0]));
  IWebRequest* seen = nullptr;
  std::thread([&] { seen = holder->GetCachedRequest(); }).join();
  EXPECT_EQ(seen, nullptr);
  holder->SetCurrentRequest(nullptr);
  for (void* request : requests) m_web.FreeRequest(request);
}

TEST_F(HostServices, EachLookupCreatesAndReleasesTheService) {
  testing::StandInHost().Reset();
  EXPECT_EQ(FindCurrentRequest(nullptr), m_request);
  EXPECT_EQ(FindCurrentRequest(nullptr), m_request);
  EXPECT_EQ(CreatedServices(m_web), 2u);
  const std::vector<HostStubCall> modules = testing::StandInHost().CallsNamed("GetServiceModule");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].anArgs[0], 62);
  const std::vector<HostStubCall> services = testing::StandInHost().CallsNamed("GetService");
  ASSERT_FALSE(services.empty());
  EXPECT_EQ(services[0].anArgs[0], 19);
  EXPECT_EQ(services[0].anArgs[1], 62);
  EXPECT_STREQ(services[0].szText, "Oxta");
  EXPECT_EQ(GetWebServiceUseCount(), 0);
}

// Hands the web client to the hook and carries its result back, since the hook receives a single
// untyped pointer.
struct NestedLookup {
  const HostWebClient* web;
  IWebRequest* found;
};

// Inside the host's answer: once, another lookup.
void LookUpAgain(void* argument) {
  auto* nested = static_cast<NestedLookup*>(argument);
  // Removing the hook comes first: the lookup on the next line makes the host answer again and
  // would otherwise enter this function without end.
  nested->web->SetContextHook(nullptr, nullptr);
  nested->found = FindCurrentRequest(nullptr);
}

// The hook runs while the outer lookup still holds the service. The inner lookup must use that
// one, so a single service is created, where two lookups in a row create two.
TEST_F(HostServices, ALookupNestedInTheHostsAnswerSharesTheService) {
  NestedLookup nested{&m_web, nullptr};
  m_web.SetContextHook(&LookUpAgain, &nested);
  EXPECT_EQ(FindCurrentRequest(nullptr), m_request);
  EXPECT_EQ(nested.found, m_request);
  EXPECT_EQ(CreatedServices(m_web), 1u);
}

// Each helper reports the missing service by its own empty result: null, 0 or false. The use
// counter must be back at 0 after the failed attempt.
TEST_F(HostServices, AServiceThatCannotBeMadeLeavesTheCounterAsItWas) {
  m_web.SetServiceAvailable(false);
  CXError error;
  EXPECT_EQ(GetCurrentRequest(nullptr, &error), nullptr);
  EXPECT_EQ(GetWebServiceUseCount(), 0);
  EXPECT_EQ(SendResponseData(nullptr, "x", 1, nullptr, nullptr), 0);
  EXPECT_FALSE(IsAjaxRequest(nullptr));
  EXPECT_EQ(GetRequestServerFlag(nullptr), 0);
  m_web.SetServiceAvailable(true);
}

TEST_F(HostServices, RequestThreadsLookUpTheirOwnRequestsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kLookups = 400;
  std::vector<void*> requests(kThreads);
  for (void*& request : requests) request = m_web.NewRequest();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      m_web.SetThreadRequest(requests[static_cast<size_t>(t)]);
      for (int i = 0; i < kLookups; ++i) {
        if (FindCurrentRequest(nullptr) != requests[static_cast<size_t>(t)]) ++wrong;
      }
      m_web.SetThreadRequest(nullptr);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // Overlapping lookups may share one service, so the number created depends on timing; at least
  // one is all that can be required.
  EXPECT_GE(CreatedServices(m_web), 1u);  // created == released
  EXPECT_EQ(GetWebServiceUseCount(), 0);
  for (void* request : requests) m_web.FreeRequest(request);
}

TEST_F(HostServices, AnswersAndHeadersLeaveThroughTheCurrentRequest) {
  CHttpAnswer text(nullptr, "text/plain", "");
  // The null first argument selects the current request, here and in the calls below. Null data
  // with a count of 5 must not be read: the answer goes out with an empty body.
  EXPECT_EQ(SendResponseData(nullptr, nullptr, 5, &text.Content(), nullptr), 1);
  // The writer's first argument decides the encoding: both writers get code page 1252, yet true
  // yields the utf-8 declaration and charset, and false the ISO-8859-1 ones.
  CXmlWriter utf8(true, 1252, false);
  utf8.AppendText("<A/>");
  EXPECT_EQ(SendXmlAnswer(nullptr, utf8, 0, nullptr, nullptr), 1);
  CXmlWriter latin(false, 1252, false);
  latin.AppendText("<B/>");
  EXPECT_EQ(SendXmlAnswer(nullptr, latin, 0, nullptr, nullptr), 1);
  AddResponseHeader(nullptr, u"Cache-Control", u"no-cache", 1);

  const std::vector<HostWebClient::Answer> answers = Answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].sBody, "");  // no bytes: an empty text, count 0
  EXPECT_EQ(answers[0].sContentType, "text/plain");  // an empty charset adds nothing
  EXPECT_EQ(answers[1].sContentType, "text/xml; charset=utf-8");
  EXPECT_EQ(answers[1].sBody, "<?xml version=\"1.0\" encoding=\"utf-8\" ?><A/>");
  EXPECT_EQ(answers[2].sContentType, "text/xml; charset=ISO-8859-1");
  EXPECT_EQ(answers[2].sBody, "<?xml version=\"1.0\" encoding=\"iso-8859-1\" ?><B/>");
  const std::vector<HostWebClient::Header> headers = m_web.Headers(m_request);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].sName, "Cache-Control");
  EXPECT_EQ(headers[0].sValue, "no-cache");
  EXPECT_EQ(headers[0].nOption, 1);
}

TEST_F(HostServices, ParametersAndJsonOfTheRequest) {
  m_web.SetParameter(m_request, "QZ_ACTION_", "REFRESH");
  std::string value;
  EXPECT_TRUE(GetRequestParameter(nullptr, "QZ_ACTION_", value, nullptr));
  EXPECT_EQ(value, "REFRESH");
  EXPECT_FALSE(GetRequestParameter(nullptr, "QZ_PARAM_", value, nullptr));

  EXPECT_EQ(ParseRequestJson(nullptr, "", -1, nullptr), nullptr);
  EXPECT_EQ(ParseRequestJson(nullptr, "{}", 0, nullptr), nullptr);
  EXPECT_TRUE(m_web.Log(m_request).empty());  // an empty text never reaches the request
  // The length of 7 covers exactly {"a":1}, so the trailing xyz does not reach the parser. The
  // caller must release the returned object.
  IHostJsonObject* json = ParseRequestJson(nullptr, "{\"a\":1}xyz", 7, nullptr);
  ASSERT_NE(json, nullptr);
  json->Release();
  const std::vector<std::string> log = m_web.Log(m_request);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "ParseJson {\"a\":1} 7");  // the collection's option value

  CRefString a, b, c;
  a.AssignText(u"old");
  EXPECT_EQ(GetRequestFieldParts(nullptr, u"Filedata", a, b, c, nullptr), 0);
  // Now the thread has no request at all. The output is filled with old text again so that the
  // length check can tell a cleared output from an untouched one.
  m_web.SetThreadRequest(nullptr);
  a.AssignText(u"old");
  EXPECT_EQ(GetRequestFieldParts(nullptr, u"Filedata", a, b, c, nullptr), 0);
  EXPECT_EQ(a.GetLength(), 0);
}

TEST(AnswerDescriptors, ContentTypesAndDefaults) {
  CHttpContent both("text/html", "utf-8");
  EXPECT_STREQ(both.GetContentType(), "text/html; charset=utf-8");
  EXPECT_EQ(both.GetKind(), 1);
  EXPECT_EQ(both.GetOwner(), nullptr);
  CHttpContent noType("", "utf-8");
  EXPECT_STREQ(noType.GetContentType(), "");
  // Nothing given to a descriptor adds a line to the answer's header: a charset that
  // is not a token is left out, a content type with a control character left empty.
  CHttpContent split("text/html", "utf-8\r\nSet-Cookie: s=1");
  EXPECT_STREQ(split.GetContentType(), "text/html");
  CHttpContent spaced("text/html", "utf 8");
  EXPECT_STREQ(spaced.GetContentType(), "text/html");
  // A bad type empties the whole value, and the valid charset is not added; a bad charset costs
  // just itself, as in the two cases above.
  CHttpContent badType("text/html\r\nSet-Cookie: s=1", "utf-8");
  EXPECT_STREQ(badType.GetContentType(), "");
  // A tab is a control character too, but it is accepted in a type, and the charset still follows
  // it.
  CHttpContent tabbed("text/html;\tq=1", "utf-8");
  EXPECT_STREQ(tabbed.GetContentType(), "text/html;\tq=1; charset=utf-8");
  // An answer's content points back to the answer, whereas the standalone content above has no
  // owner. A null charset is accepted.
  CHttpAnswer answer(nullptr, "image/png", nullptr);
  EXPECT_EQ(answer.Content().GetOwner(), &answer);
  EXPECT_EQ(answer.GetStatus(), 200);
  EXPECT_EQ(answer.GetPageValue(), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(answer.GetPageText()), "");
  EXPECT_EQ(answer.IsComplete(), 1);
  CHttpAnswerRef light(404, nullptr);
  EXPECT_EQ(light.GetStatus(), 404);
  EXPECT_EQ(CUrlEscapeOptions(nullptr).GetWord(), 2u);
  // Answers 1 for the pair 13 and 8 and 0 for other pairs. That answer turns the option word from
  // 2, its value without a query, into 0.
  struct Query final : IHostOptionQuery {
    int32_t QueryOption(int32_t a, int32_t b) override { return a == 13 && b == 8; }
  } query;
  EXPECT_EQ(CUrlEscapeOptions(&query).GetWord(), 0u);
}

}  // namespace
}  // namespace qz::test

namespace qz {
namespace {

TEST(ImageRefreshNumber, EveryCallerGetsItsOwnNumber) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 1000;
  std::vector<std::vector<uint32_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < kCalls; ++i) seen[static_cast<size_t>(t)].push_back(NextImageRefreshNumber());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<uint32_t> all;
  for (const auto& numbers : seen) all.insert(all.end(), numbers.begin(), numbers.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  // 4 x 1000 distinct numbers that span 3999 leave no gap, whatever the first number was. This
  // holds as long as nothing else takes numbers during the test.
  EXPECT_EQ(all.back() - all.front(), static_cast<uint32_t>(kThreads * kCalls - 1));
}

}  // namespace
}  // namespace qz
