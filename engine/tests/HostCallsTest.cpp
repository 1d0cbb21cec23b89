// Element operations through the host execution object: events run with arguments,
// host procedure calls under mode 159, the host's objects by kind, event code run
// through a caller's executor, and texts sent to the current request.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementOwners.h"
#include "controls/framework/control/HostCalls.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/values/Value.h"
#include "platform/Module.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

using HostCallsTest = AttachedPageFixture;

TEST_F(HostCallsTest, ArgumentsArePushedAndClosedBeforeTheEventRuns) {
  CTestControl* edit = AddTestControl(&page, u"E");
  const CValue values[] = {CValue::CValueFromInt(5), CValue::CValueFromInt(-9)};
  // Drops the calls recorded while the page and the control were set up, so the record below
  // starts with this event.
  testing::StandInHost().Reset();
  m_exec.SetAnswer("RunEventCode", 42);
  EXPECT_EQ(RunEventWithArguments(edit, 12, false, values, 2, nullptr), 42);
  const auto calls = testing::StandInHost().Calls();
  std::vector<std::string> order;
  // Other host calls may be recorded in between. Only the relative order of these three names
  // matters, so everything else is left out before comparing.
  for (const HostStubCall& call : calls) {
    const std::string name = call.szName;
    if (name == "Exec.PushArgument" || name == "Exec.CloseArguments" || name == "Exec.RunEventCode") {
      order.push_back(name);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Exec.PushArgument", "Exec.PushArgument", "Exec.CloseArguments",
                                             "Exec.RunEventCode"}));
  const auto pushed = Calls("Exec.PushArgument");
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(pushed[0].anArgs[1], 5);
  EXPECT_EQ(pushed[1].anArgs[1], -9);

  // No values: the list is still closed (an event without arguments).
  testing::StandInHost().Reset();
  RunEventWithArguments(edit, 12, true, nullptr, 0, nullptr);
  EXPECT_TRUE(Calls("Exec.PushArgument").empty());
  EXPECT_EQ(Calls("Exec.CloseArguments").size(), 1u);
  // A null element answers 0 even though two values are passed with it.
  EXPECT_EQ(RunEventWithArguments(nullptr, 12, true, values, 2, nullptr), 0);
}

// With the flag, CallHostProcedure sets mode 159 to 1, calls the procedure, then writes back the
// value the mode had before. The earlier value is 7 here, so a mode merely switched to 0
// afterwards would not pass as restored.
TEST_F(HostCallsTest, TheModeFlagSetsMode159OnlyDuringTheCall) {
  CTestControl* edit = AddTestControl(&page, u"E");
  int procedure = 0;
  int arguments = 0;
  m_exec.SetAnswer("Mode.159", 7);
  m_exec.SetAnswer("CallProcedure", 3);
  EXPECT_EQ(CallHostProcedure(*edit, &procedure, &arguments, false, Host(), nullptr), 3);
  // Has to be checked before the second call, which does record mode changes.
  EXPECT_TRUE(Calls("Exec.SetModeValue").empty());
  EXPECT_EQ(CallHostProcedure(*edit, &procedure, &arguments, true, Host(), nullptr), 3);

  const auto calls = Calls("Exec.CallProcedure");
  ASSERT_EQ(calls.size(), 2u);
  // GetFacade adds a reference that is counted on the element, so releasing the element gives it
  // back. The pointer is kept only to compare with what the host received.
  CElementFacade* facade = edit->GetFacade();
  edit->Release();
  for (const HostStubCall& call : calls) {
    EXPECT_EQ(call.anArgs[0], reinterpret_cast<intptr_t>(&procedure));
    EXPECT_EQ(call.anArgs[1], reinterpret_cast<intptr_t>(&arguments));
    EXPECT_EQ(call.anArgs[2], reinterpret_cast<intptr_t>(facade));
  }
  EXPECT_EQ(calls[0].anArgs[3], 7);  // untouched without the flag
  EXPECT_EQ(calls[1].anArgs[3], 1);
  const auto modes = Calls("Exec.SetModeValue");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].anArgs[0], 159);
  EXPECT_EQ(modes[0].anArgs[1], 1);
  EXPECT_EQ(modes[1].anArgs[0], 159);
  EXPECT_EQ(modes[1].anArgs[1], 7);  // restored
  // Without an execution object there is nothing to call, and the answer is 0.
  EXPECT_EQ(CallHostProcedure(*edit, &procedure, &arguments, true, nullptr, nullptr), 0);
}

// The stand-in's execution object whose procedure calls throw.
class CThrowingHost final : public IHostExecution {
 public:
  // The inner object is borrowed: the wrapper takes no reference of its own and must not outlive
  // it. AddRef and Release go through to the inner object, so they never end the wrapper's life
  // and it can stand on the stack.
  explicit CThrowingHost(IHostExecution* inner) : m_pInner(inner) {}
  void AddRef() override { m_pInner->AddRef(); }
  void Release() override { m_pInner->Release(); }
  int32_t GetMode() override { return m_pInner->GetMode(); }
  int32_t GetTextWidth() override { return m_pInner->GetTextWidth(); }
  void SetOwnerFacade(CElementFacade* owner) override { m_pInner->SetOwnerFacade(owner); }
  void ClearOwner() override { m_pInner->ClearOwner(); }
  void ClearOwnerFinal() override { m_pInner->ClearOwnerFinal(); }
  void Notify(int32_t code) override { m_pInner->Notify(code); }
  int32_t QueryFlag(uint64_t id, int32_t flag, void* attached) override {
    return m_pInner->QueryFlag(id, flag, attached);
  }
  int32_t QueryFlag16(uint64_t id, void* attached) override { return m_pInner->QueryFlag16(id, attached); }
  CElementFacade* FindElementByPath(const char16_t* path) override { return m_pInner->FindElementByPath(path); }
  int32_t WantsReports() override { return m_pInner->WantsReports(); }
  int32_t AcceptsWarnings1() override { return m_pInner->AcceptsWarnings1(); }
  int32_t AcceptsWarnings2() override { return m_pInner->AcceptsWarnings2(); }
  int32_t AcceptsWarnings3() override { return m_pInner->AcceptsWarnings3(); }
  int32_t AcceptsOtherReports() override { return m_pInner->AcceptsOtherReports(); }
  void ReportWarning(const CXError& error) override { m_pInner->ReportWarning(error); }
  void ReportError(const CXError& error, IHostCountedObject* element) override {
    m_pInner->ReportError(error, element);
  }
  IHostCountedObject* DescribeElement(const char16_t* argument, uint64_t id) override {
    return m_pInner->DescribeElement(argument, id);
  }
  int32_t IsPropertyAllowed(uint64_t id, int32_t property) override {
    return m_pInner->IsPropertyAllowed(id, property);
  }
  int32_t RunEventCode(IElementObject* element, uint64_t id, int32_t event, CXError* error) override {
    return m_pInner->RunEventCode(element, id, event, error);
  }
  int32_t SetModeValue(int32_t mode, int32_t value) override { return m_pInner->SetModeValue(mode, value); }
  int32_t CallProcedure(void* procedure, void* arguments, CElementFacade* current, CXError* error) override {
    m_pInner->CallProcedure(procedure, arguments, current, error);
    throw std::runtime_error("procedure failed");
  }

 private:
  IHostExecution* m_pInner;
};

// The exception has to reach the caller, yet by then the mode must be back at its old value and
// the facade reference released. The test therefore compares both the recorded mode changes and
// the element's reference count with the state before the call.
TEST_F(HostCallsTest, Mode159AndTheElementAreRestoredWhenTheCallThrows) {
  CTestControl* edit = AddTestControl(&page, u"E");
  CThrowingHost host(Host());
  m_exec.SetAnswer("Mode.159", 4);
  // Release returns the count that remains, so an AddRef and Release pair reads the current count
  // without changing it.
  edit->AddRef();
  const int32_t before = edit->Release();
  EXPECT_THROW(CallHostProcedure(*edit, nullptr, nullptr, true, &host, nullptr), std::runtime_error);
  const auto calls = Calls("Exec.CallProcedure");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].anArgs[3], 1);
  // Two changes are expected despite the throw: 1 before the call, then the earlier 4 while the
  // exception leaves CallHostProcedure.
  const auto modes = Calls("Exec.SetModeValue");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[1].anArgs[1], 4);
  edit->AddRef();
  EXPECT_EQ(edit->Release(), before);  // the facade's reference was given back
}

TEST_F(HostCallsTest, Service31IsTheHostsObjectOfKind31) {
  CTestControl* edit = AddTestControl(&page, u"E");
  int argument = 0;
  int object = 0;
  m_exec.SetAnswer("QueryObject", reinterpret_cast<intptr_t>(&object));
  EXPECT_EQ(QueryHostService31(*edit, &argument), &object);
  const auto asked = Calls("Exec.QueryObject");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].anArgs[0], 31);
  EXPECT_EQ(asked[0].anArgs[1], reinterpret_cast<intptr_t>(&argument));
}

// Keeps what it was asked to run and answers 9, a value that differs from both defaults, 0 and 1,
// so a 9 can only have come from the executor.
class CRecordingExecutor final : public IEventCodeExecutor {
 public:
  int32_t RunCode(uint32_t offset, uint32_t length, CElementFacade* element) override {
    runs.push_back({offset, length, element});
    return 9;
  }
  struct CRun {
    uint32_t offset;
    uint32_t length;
    CElementFacade* element;
  };
  std::vector<CRun> runs;
};

TEST_F(HostCallsTest, EventCodeRunsThroughTheExecutorOrAnswersItsDefault) {
  CTestControl* panel = AddTestControl(&page, u"Panel");
  // One block: event 4 of the panel, at offset 10 with length 20. The executor must get exactly
  // these two numbers, along with the panel's facade.
  page.codeBlocks = {{panel, 4, 10, 20}};
  CRecordingExecutor executor;
  EXPECT_EQ(CallEventCode(*panel, 4, &page, executor), 9);
  ASSERT_EQ(executor.runs.size(), 1u);
  EXPECT_EQ(executor.runs[0].offset, 10u);
  EXPECT_EQ(executor.runs[0].length, 20u);
  CElementFacade* facade = panel->GetFacade();
  panel->Release();
  EXPECT_EQ(executor.runs[0].element, facade);
  // Without code: 1 for the initialisation event, 0 otherwise; the executor is not asked.
  struct Case {
    int32_t event;
    IPageSite* site;
    int32_t answer;
  };
  // The page has no block for events 12 and 5, so they get 1 and 0. Event 4 does have a block, but
  // with a null site it cannot be looked up, so it answers 0 as well.
  const Case cases[] = {{12, &page, 1}, {5, &page, 0}, {12, nullptr, 1}, {4, nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(CallEventCode(*panel, c.event, c.site, executor), c.answer) << c.event;
  // Still the single run from the first call.
  EXPECT_EQ(executor.runs.size(), 1u);
}

// The search goes up the owners and skips those that are no control: from Inner past Cell to
// Outer. When it runs out of owners, as from Outer, whose owner is the page, the answer is null.
TEST_F(HostCallsTest, TheParentControlIsTheNearestOwnerThatIsAControl) {
  CTestControl* outer = AddTestControl(&page, u"Outer");
  CTestElement* cell = AddTestChild(outer, u"Cell");  // a plain container between them
  CTestControl* inner = AddTestControl(cell, u"Inner");
  CElementFacade* expected = outer->GetFacade();
  outer->Release();
  CElementFacade* facade = GetParentControlFacade(*inner);
  EXPECT_EQ(facade, expected);
  if (facade) outer->Release();                        // the reference the answer carries
  EXPECT_EQ(GetParentControlFacade(*outer), nullptr);  // the page is no control
}

// The count starts at 1 for the reference that passes to the element in SetResourceContext, so a
// replaced context ends at 0. Release only counts and deletes nothing, because the objects live on
// the stack.
class CCountedContext final : public IHostCountedObject {
 public:
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  int refs = 1;
};

TEST_F(HostCallsTest, TheResourceContextIsFoundUpTheChainInHostMode4Only) {
  CTestControl* outer = AddTestControl(&page, u"Outer");
  CTestElement* cell = AddTestChild(outer, u"Cell");
  CTestControl* inner = AddTestControl(cell, u"Inner");
  CCountedContext pageContext;
  CCountedContext outerContext;
  page.SetResourceContext(&pageContext);
  outer->SetResourceContext(&outerContext);
  EXPECT_EQ(FindResourceContext(*inner), nullptr);  // outside host mode 4
  // The flag belongs to the shared services, not to this page, so it has to be switched off again
  // before the test ends.
  ControlServices().framework.hostFlag4.store(true);
  // Inner and Cell have no context of their own, so the nearest one above them wins: Outer's, not
  // the page's.
  EXPECT_EQ(FindResourceContext(*inner), &outerContext);
  EXPECT_EQ(FindResourceContext(*cell), &outerContext);
  EXPECT_EQ(FindResourceContext(page), &pageContext);
  CCountedContext innerContext;
  inner->SetResourceContext(&innerContext);
  EXPECT_EQ(FindResourceContext(*inner), &innerContext);
  ControlServices().framework.hostFlag4.store(false);
  // A new context releases the one it replaces.
  outer->SetResourceContext(nullptr);
  EXPECT_EQ(outerContext.refs, 0);
  // The contexts are locals, while the page outlives the test body, so they are detached before
  // they go out of scope.
  inner->SetResourceContext(nullptr);
  page.SetResourceContext(nullptr);
}

using SendTextTest = EngineFixture;

// The text goes to the request of the manager of the element's page; an element of no
// page sends nothing.
TEST_F(SendTextTest, TheTextGoesToTheCurrentRequest) {
  CEnginePage* page = AddPage(u"PAGE");
  CTestElement alone(nullptr, u"ALONE", 2);
  SendTextToRequest(alone, u"alone");
  SendTextToRequest(*page, u"<b>\u00e9</b>");
  const std::vector<std::string> log = m_web.Log(m_request);
  // The text leaves as UTF-8: the single UTF-16 unit U+00E9 arrives as the two bytes C3 A9, and
  // the markup is not escaped.
  EXPECT_NE(std::find(log.begin(), log.end(), "WriteAnswerText <b>\xC3\xA9</b> 1"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "WriteAnswerText alone 1"), log.end());
  // Without a request nothing is sent and nothing fails.
  m_web.SetServiceAvailable(false);
  SendTextToRequest(*page, u"lost");
  m_web.SetServiceAvailable(true);
}

// The host's record of calls keeps the latest calls only: over 10,000 requests of twenty
// host calls each, it stops growing at its bound and still holds the newest calls, in
// order.
TEST(HostCallRecord, StaysBoundedOverManyRequestsAndKeepsTheLatestCalls) {
  using ExecutionFn = intptr_t (*)(unsigned int, intptr_t);
  const auto execution = platform::GetModuleFunction<ExecutionFn>(testing::StandInHost().Handle(), "Execution");
  ASSERT_NE(execution, nullptr);
  testing::StandInHost().Reset();
  constexpr intptr_t kRequests = 10000;
  constexpr intptr_t kCallsPerRequest = 20;
  // 65,536 calls, far fewer than the 200,000 made below, so the record has to drop old entries.
  constexpr size_t kBound = size_t{1} << 16;
  size_t largest = 0;
  for (intptr_t request = 0; request < kRequests; ++request) {
    // The second argument is a running number from 0 to 199,999, which lets the checks below tell
    // exactly which calls were kept.
    for (intptr_t i = 0; i < kCallsPerRequest; ++i) execution(1, request * kCallsPerRequest + i);
    largest = std::max(largest, testing::StandInHost().CallCount());
  }
  // Equality, not just an upper limit: the record must fill up completely before it drops
  // anything. It gets there during the 3,277th request.
  EXPECT_EQ(largest, kBound);
  const std::vector<HostStubCall> calls = testing::StandInHost().Calls();
  ASSERT_EQ(calls.size(), kBound);
  const intptr_t total = kRequests * kCallsPerRequest;
  // The oldest call kept is number 200,000 - 65,536 = 134,464, and the newest is number 199,999.
  EXPECT_EQ(calls.front().anArgs[1], total - intptr_t(kBound));
  EXPECT_EQ(calls.back().anArgs[1], total - 1);
  // Empties the full record, so that later tests do not start with these calls.
  testing::StandInHost().Reset();
  EXPECT_EQ(testing::StandInHost().CallCount(), 0u);
}

}  // namespace
}  // namespace qz::test
