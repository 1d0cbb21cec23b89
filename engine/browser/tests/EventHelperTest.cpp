/*
 * Follows a posted event from the handler the host holds down to the event that runs. HandlePosted
 * first asks CheckEvent, which looks at the control's state word and state, then ProcessEvent,
 * which turns the event number into an event kind and runs it through the page's services. The
 * handler is a counted adapter that can outlive its helper, so several tests count references and
 * call it after the helper is gone. EventHelperServicesTest repeats the basic path with the fake
 * and with the engine's services; the other tests read the fake's records.
 */
#include "controls/framework/browser/EventHelper.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/browser/tests/BrowserTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"

namespace qz::test {
namespace {

// Control types that decide what a click runs: in the table of ProcessEvent cases, 2 gives event
// kind 16, 5 and 132 give 47, and 121 gives 252.
constexpr int32_t kEditField = 2;
constexpr int32_t kCheckBox = 5;
constexpr int32_t kSwitch = 132;
constexpr int32_t kComposite = 121;

class EventHelperTest : public BrowserFixture {
 protected:
  // The page is a member of the base fixture, so it is built before this control, which takes it
  // as owner, and destroyed after it.
  CBrowserTestControl control{&page, u"EDT_Name", kEditField};
};

// The state test: the state word first (only 1 and 5 let events through), then the
// control's state by the strictness of the mode.
struct CheckCase {
  int32_t nStateWord;
  int32_t nState;
  int32_t nMode;
  int32_t nAnswer;
};

TEST_F(EventHelperTest, CheckEventFollowsStateWordStateAndMode) {
  // Mode 0 ignores the state: (1, 2, 0) goes on. Mode 1 admits states 0 and 1, so (1, 2, 1) is
  // refused. Mode 2 admits state 0 only, so (5, 1, 2) is refused, and the unlisted mode 7 is as
  // strict with state 1. A wrong state word comes before all this: (4, 2, 0) is ignored though
  // mode 0 would admit its state.
  const CheckCase cases[] = {
      {3, 0, 0, kEventIgnored}, {3, 0, 2, kEventIgnored}, {2, 0, 1, kEventIgnored}, {4, 2, 0, kEventIgnored},
      {1, 2, 0, kEventGoOn},    {5, 4, 0, kEventGoOn},    {1, 0, 1, kEventGoOn},    {1, 1, 1, kEventGoOn},
      {1, 2, 1, kEventRefused}, {1, 0, 2, kEventGoOn},    {5, 1, 2, kEventRefused}, {1, 1, 7, kEventRefused},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "word " << c.nStateWord << " state " << c.nState << " mode " << c.nMode);
    control.SetMode(c.nStateWord);
    control.SetStateForTest(c.nState);
    CControlEventHelper helper(&control);
    // A new error for each case, so that a refusal cannot leave its error behind for a later case
    // that expects none.
    CXError error;
    EXPECT_EQ(helper.CheckEvent(12, c.nMode, &error), c.nAnswer);
    if (c.nAnswer == kEventRefused) {
      EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
      const std::u16string message = error.GetMessage();
      // The message of a refusal has to carry the event number, the control's name and the reason;
      // its text is French.
      EXPECT_NE(message.find(u"12"), std::u16string::npos);
      EXPECT_NE(message.find(u"EDT_Name"), std::u16string::npos);
      EXPECT_NE(message.find(u"l'état actuel du champ"), std::u16string::npos);
    } else {
      // An ignored event is dropped without an error, so only the returned code distinguishes it
      // from one that goes on.
      EXPECT_TRUE(error.IsCleared());
    }
  }
}

// What each event runs, by control kind and posted data.
struct EventCase {
  const char* pszLabel;
  // True runs the case on CControlEventHelperBase, which has no table of kinds by control type;
  // false on CControlEventHelper.
  bool bBaseHelper;
  int32_t nType;
  int32_t nEvent;
  int32_t nData;  // -1: no data; -2: a text; else an integer
  bool bPlanes;
  int32_t nAnswer;
  int32_t nKindRun;  // -1: none
  int32_t nRunMode;
  int32_t nError;
};

TEST_F(EventHelperTest, ProcessEventRunsTheEventKindOfTheControl) {
  // Event 0 is the click. The same switch gives 47 with the control helper and 16 with the base
  // helper. Event 23 needs both planes on the control and an integer as data; lacking either, it
  // ends like an unknown number: answer 1, an error and no event run.
  const EventCase cases[] = {
      {"edit click", false, kEditField, 0, -1, false, 0, 16, 1, 0},
      {"switch click", false, kSwitch, 0, -1, false, 0, 47, 1, 0},
      {"check box click", false, kCheckBox, 0, -1, false, 0, 47, 1, 0},
      {"composite click", false, kComposite, 0, -1, false, 0, 252, 1, 0},
      {"page helper ignores kinds", true, kSwitch, 0, -1, false, 0, 16, 1, 0},
      {"event 1", false, kSwitch, 1, -1, false, 0, 27, 1, 0},
      {"plane with integer", false, kEditField, 23, 3, true, 0, 259, 1, 0},
      {"plane with text", false, kEditField, 23, -2, true, 1, -1, 0, errors::kErrEventUnknown},
      {"plane without planes", false, kEditField, 23, 3, false, 1, -1, 0, errors::kErrEventUnknown},
      {"plane without data", false, kEditField, 23, -1, true, 1, -1, 0, errors::kErrEventUnknown},
      {"unknown event", false, kEditField, 99, -1, false, 1, -1, 0, errors::kErrEventUnknown},
      {"unknown on page helper", true, kEditField, -5, -1, false, 1, -1, 0, errors::kErrEventUnknown},
  };
  services.pageRunMode = 7;  // any non-zero run mode runs the event with mode 1
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.pszLabel);
    CBrowserTestControl target(&page, u"CTRL", c.nType);
    if (c.bPlanes) target.EnablePlanes();
    // The services are shared by all cases, so the record is emptied to let each case expect
    // exactly one event or none.
    services.events.clear();
    std::unique_ptr<CControlEventHelperBase> helper(c.bBaseHelper ? new CControlEventHelperBase(&target)
                                                                  : new CControlEventHelper(&target));
    CValue data;
    if (c.nData == -2) {
      // The text "3" would read as a valid plane number; it is refused because the value's type is
      // not integer.
      CRefString text(u"3");
      RequireRefOk(data.SetString(text));
    } else if (c.nData >= 0) {
      data.SetInt(c.nData);
    }
    CXError error;
    // No data means a null pointer here, not an empty value.
    EXPECT_EQ(helper->ProcessEvent(c.nEvent, c.nData == -1 ? nullptr : &data, &error), c.nAnswer);
    if (c.nKindRun >= 0) {
      ASSERT_EQ(services.events.size(), 1u);
      EXPECT_EQ(services.events[0], (RanEvent{&target, c.nKindRun, c.nRunMode}));
    } else {
      EXPECT_TRUE(services.events.empty());
    }
    EXPECT_EQ(error.GetId(), c.nError);
    if (c.nEvent == 23 && c.nAnswer == 0) {
      // The plane reaches the control through SetProperty118, which records it, as well as running
      // the event.
      EXPECT_EQ(target.planesSet, std::vector<int32_t>{3});
    }
    if (c.nError == errors::kErrEventUnknown) {
      EXPECT_NE(std::u16string(error.GetMessage()).find(u"<CTRL>"), std::u16string::npos);
    }
  }
}

TEST_F(EventHelperTest, APlaneTheControlCannotTakeIsRefused) {
  control.EnablePlanes();
  // Makes SetProperty118 report itself as not implemented, as a control without that property
  // would.
  control.planeSetterMissing = true;
  CControlEventHelper helper(&control);
  IPostedValueHandler* handler = helper.GetPostedValueHandler();
  CValue plane;
  plane.SetInt(2);
  CXError error;
  EXPECT_EQ(handler->HandlePosted(23, &plane, &error), kEventRefused);
  EXPECT_FALSE(error.IsCleared());
  // The event's code must not run for a plane that was not set: the failure of the setter stops
  // the handling before RunEvent.
  EXPECT_TRUE(services.events.empty());
  handler->Release();
}

TEST_F(EventHelperTest, RunModeFollowsThePage) {
  CControlEventHelper helper(&control);
  CXError error;
  services.pageRunMode = 0;
  // Run mode 0 is passed on as 0, whereas the table of cases above sets 7 and expects 1: the event
  // gets only whether the page's mode is non-zero.
  EXPECT_EQ(helper.ProcessEvent(1, nullptr, &error), 0);
  ASSERT_EQ(services.events.size(), 1u);
  EXPECT_EQ(services.events[0].nRunMode, 0);
}

TEST_F(EventHelperTest, HandlePostedChecksThenProcessesAndDropsSilently) {
  CControlEventHelper helper(&control);
  IPostedValueHandler* handler = helper.GetPostedValueHandler();
  CXError error;
  // State word 3 makes CheckEvent answer ignored, and HandlePosted returns that code before
  // ProcessEvent can run anything.
  control.SetMode(3);
  EXPECT_EQ(handler->HandlePosted(0, nullptr, &error), kEventIgnored);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_TRUE(services.events.empty());
  control.SetMode(1);
  control.SetStateForTest(2);  // mode 0 looks only at the state word
  EXPECT_EQ(handler->HandlePosted(0, nullptr, &error), 0);
  // One event in total: the ignored post added none.
  EXPECT_EQ(services.events.size(), 1u);
  handler->Release();
}

TEST_F(EventHelperTest, NothingThrownInsideLeavesTheHandler) {
  CControlEventHelper helper(&control);
  IPostedValueHandler* handler = helper.GetPostedValueHandler();
  // The fake records the event and then throws a CXError; HandlePosted has to turn it into a
  // refusal, because its caller is the host.
  services.throwEvents = true;
  CXError error;
  EXPECT_EQ(handler->HandlePosted(0, nullptr, &error), kEventRefused);
  handler->Release();
}

TEST_F(EventHelperTest, AdapterIsSharedAndOutlivesItsHelper) {
  // Made with new because the test deletes it halfway, while a handler is still held.
  auto* helper = new CControlEventHelper(&control);
  IPostedValueHandler* first = helper->GetPostedValueHandler();
  IPostedValueHandler* second = helper->GetPostedValueHandler();
  ASSERT_EQ(first, second);
  CPostedValueHandlerAdapter* adapter = helper->GetAdapter();
  EXPECT_EQ(static_cast<IPostedValueHandler*>(adapter), first);
  // One reference is the helper's own and each GetPostedValueHandler call added one: 1 + 2 = 3.
  EXPECT_EQ(adapter->GetRefCount(), 3);
  EXPECT_EQ(first->GetMode(), 2);
  first->Release();
  EXPECT_EQ(adapter->GetRefCount(), 2);

  // The helper dies while the host still holds the handler: calls do nothing.
  delete helper;
  // Deleting the helper gave up its reference and cleared the adapter's link to it; the remaining
  // reference is the one behind second.
  EXPECT_EQ(adapter->GetRefCount(), 1);
  EXPECT_EQ(adapter->GetHelper(), nullptr);
  CXError error;
  EXPECT_EQ(second->HandlePosted(0, nullptr, &error), 0);
  EXPECT_TRUE(services.events.empty());
  CByteBuffer buffer;
  EXPECT_EQ(second->Save(buffer), 0);
  EXPECT_EQ(second->Load(buffer), 0);
  // With no helper left there is nobody to parse the text, so the answer is null; a living default
  // helper hands the text back.
  EXPECT_EQ(second->ParsePostedValue("12,3", &error), nullptr);
  second->Release();  // the last reference: the adapter goes (the leak checker watches)
}

TEST_F(EventHelperTest, ReleasingEveryHostReferenceKeepsTheAdapterUntilTheHelperGoes) {
  auto* helper = new CControlEventHelper(&control);
  IPostedValueHandler* handler = helper->GetPostedValueHandler();
  handler->Release();
  ASSERT_NE(helper->GetAdapter(), nullptr);
  // The helper's own reference remains, so the host can release everything it was given and ask
  // again later.
  EXPECT_EQ(helper->GetAdapter()->GetRefCount(), 1);
  EXPECT_EQ(helper->GetPostedValueHandler(), handler);  // the same adapter again
  handler->Release();
  delete helper;
}

TEST_F(EventHelperTest, ControlWithoutHelperHandsOutADefaultHelperPerRequest) {
  IPostedValueHandler* first = GetControlPostedValueHandler(nullptr, &control, false);
  IPostedValueHandler* second = GetControlPostedValueHandler(nullptr, &control, false);
  // With no helper to share, each call builds its own helper and adapter, so the two handlers
  // differ and each must be released.
  EXPECT_NE(first, second);
  CXError error;
  EXPECT_EQ(first->HandlePosted(1, nullptr, &error), 0);
  EXPECT_STREQ(first->ParsePostedValue("abc", &error), "abc");
  first->Release();  // deletes its helper
  second->Release();
  // Only the HandlePosted call on first ran an event; parsing and releasing run none.
  EXPECT_EQ(services.events.size(), 1u);

  // The page's default helper is the base helper: no kinds table.
  CBrowserTestControl pageControl(&page, u"PAGE", kSwitch);
  IPostedValueHandler* pageHandler = GetControlPostedValueHandler(nullptr, &pageControl, true);
  EXPECT_EQ(pageHandler->HandlePosted(0, nullptr, &error), 0);
  // A switch's click would run kind 47 with the control helper; 16 shows that the flag true chose
  // the base helper.
  EXPECT_EQ(services.events.back().nKind, 16);
  pageHandler->Release();

  // A control with a helper hands out the helper's adapter.
  CControlEventHelper kept(&control);
  IPostedValueHandler* handler = GetControlPostedValueHandler(&kept, &control, false);
  EXPECT_EQ(static_cast<IPostedValueHandler*>(kept.GetAdapter()), handler);
  handler->Release();
}

TEST_F(EventHelperTest, HelperRemembersWhetherItWasMadeDuringAnAjaxCall) {
  services.ajax = true;
  CControlEventHelper ajax(&control);
  // Switched off before the second helper is made but before either is asked: ajax still answers
  // true, so the mark was taken in its constructor.
  services.ajax = false;
  CControlEventHelper plain(&control);
  EXPECT_TRUE(ajax.IsAjax());
  EXPECT_FALSE(plain.IsAjax());
  EXPECT_FALSE(plain.IsPrepared());
}

TEST_F(EventHelperTest, FindTargetAsksTheFirstOwnerWithAnEventSite) {
  int siteObject = 0;
  // The owners form a chain from inner through middle to outer. Only outer is given a site later,
  // so the search has to pass over middle to find it.
  CBrowserTestControl outer(&page, u"LOOPER", 3);
  CBrowserTestControl* middle = new CBrowserTestControl(&outer, u"CELL", 3);
  outer.AddChild(middle, true);
  middle->Release();
  CBrowserTestControl* inner = new CBrowserTestControl(middle, u"BTN", 4);
  middle->AddChild(inner, true);
  inner->Release();

  CControlEventHelper helper(inner);
  // Set to a real control beforehand, so that the null expected below proves FindTarget clears it
  // when no owner has a site.
  CElement* out = &control;
  EXPECT_EQ(helper.FindTarget(1, out), nullptr);
  EXPECT_EQ(out, nullptr);

  outer.m_pSite = TestSite(&siteObject);
  services.siteTarget = middle;
  // The site itself is returned, while out receives whatever the services resolved it to.
  EXPECT_EQ(helper.FindTarget(5, out), TestSite(&siteObject));
  EXPECT_EQ(out, middle);
  // A single entry shows that the first call, made without a site, did not ask the services; the
  // entry names inner, the control the helper serves, and not the owner that has the site.
  ASSERT_EQ(services.resolved.size(), 1u);
  EXPECT_EQ(services.resolved[0].pControl, inner);
  EXPECT_EQ(services.resolved[0].nKind, 5);
}

// The helper against the fake services and against the engine's own: the event it runs
// reaches the element's code on its page, and the AJAX mark comes from the request.
class EventHelperServicesTest : public BrowserServicesFixture {
 protected:
  void SetUp() override {
    // Must come first: it creates the fake when the parameter asks for it, and GivenServicesOn
    // needs that choice made.
    BrowserServicesFixture::SetUp();
    GivenServicesOn(m_page);
    m_page.m_nFlagsWord = 0x1 | 0x4;  // the page runs the code of every event
    m_page.m_holder.Attach(Host(), &m_page);
    m_exec.SetAnswer("RunEventCode", 0);
    control = new CBrowserTestControl(&m_page, u"EDT_Name", kEditField);
    m_page.AddChild(control, true);
    control->Release();  // the page keeps the only reference
  }
  void TearDown() override {
    // The page is a member and outlives TearDown, so it is detached from the host before the base
    // fixture takes the environment down.
    m_page.m_holder.Detach(false, false);
    BrowserServicesFixture::TearDown();
  }
  // (element identifier, event kind) of each event run: the fake's record, or the
  // element code the host was asked to run.
  std::vector<std::pair<uint64_t, int32_t>> Ran() const {
    std::vector<std::pair<uint64_t, int32_t>> ran;
    if (m_fake) {
      // Elements are turned into identifiers because the host's calls carry no pointers; both
      // records then compare with the same expected list.
      for (const RanEvent& event : m_fake->events) ran.emplace_back(event.pElement->GetUniqueId(), event.nKind);
      return ran;
    }
    for (const HostStubCall& call : Calls("Exec.RunEventCode")) {
      // The second argument is the element's identifier. The event kind is the low 16 bits of the
      // third, so the mask drops whatever the upper bits carry.
      ran.emplace_back(static_cast<uint64_t>(call.anArgs[1]), static_cast<int32_t>(call.anArgs[2] & 0xFFFF));
    }
    return ran;
  }

  CEnginePage m_page{u"PAGE"};
  // Not owned: valid while the page keeps its reference.
  CBrowserTestControl* control = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothServices, EventHelperServicesTest, kBothServices, ServicesName);

TEST_P(EventHelperServicesTest, TheControlsEventRunsOnItsPage) {
  CControlEventHelper helper(control);
  CXError error;
  EXPECT_EQ(helper.ProcessEvent(0, nullptr, &error), 0);
  EXPECT_TRUE(error.IsCleared());
  using Run = std::pair<uint64_t, int32_t>;
  EXPECT_EQ(Ran(), (std::vector<Run>{{control->GetUniqueId(), 16}}));
  // A posted value the state test refuses runs nothing more.
  IPostedValueHandler* handler = helper.GetPostedValueHandler();
  control->SetMode(3);
  EXPECT_EQ(handler->HandlePosted(0, nullptr, &error), kEventIgnored);
  handler->Release();
  // Still the single click from before: the ignored post reached neither the fake nor the host.
  EXPECT_EQ(Ran().size(), 1u);
}

TEST_P(EventHelperServicesTest, TheAjaxMarkComesFromTheRequest) {
  GivenAjaxRequest(true);
  CControlEventHelper ajax(control);
  GivenAjaxRequest(false);
  // The request has changed between the two constructors, and each helper keeps what it saw when
  // it was made.
  CControlEventHelper plain(control);
  EXPECT_TRUE(ajax.IsAjax());
  EXPECT_FALSE(plain.IsAjax());
}

// A kind's helper as later kinds add theirs: its own event with the strict state test,
// everything else left to the common handling.
class CSliderLikeHelper final : public CControlEventHelper {
 public:
  using CControlEventHelper::CControlEventHelper;
  // The common test runs first with the caller's mode, so an ignored or refused event keeps that
  // answer. Event 5 is then tested again with the strict mode: posted with state 1, it passes the
  // first test and is refused by the second. Both calls name the base class, since a plain
  // CheckEvent call would come back here.
  int32_t CheckEvent(int32_t event, int32_t mode, CXError* error) override {
    const int32_t base = CControlEventHelper::CheckEvent(event, mode, error);
    if (base != kEventGoOn || event != 5) return base;
    return CControlEventHelper::CheckEvent(event, kCheckState0Only, error);
  }
  // Event 5 is consumed here and only counted, so it leaves nothing in the services' record; all
  // others take the common path.
  int32_t ProcessEvent(int32_t event, CValue* data, CXError* error) override {
    if (event != 5) return CControlEventHelper::ProcessEvent(event, data, error);
    ++moved;
    return kEventGoOn;
  }
  int moved = 0;
};

TEST_F(EventHelperTest, AKindAddsItsEventsAndKeepsTheCommonOnes) {
  CBrowserTestControl slider(&page, u"SLD", 100);
  CSliderLikeHelper helper(&slider);
  IPostedValueHandler* handler = helper.GetPostedValueHandler();
  CXError error;
  EXPECT_EQ(handler->HandlePosted(5, nullptr, &error), kEventGoOn);
  EXPECT_EQ(helper.moved, 1);
  slider.SetStateForTest(1);  // read-only: its own event is refused, the click is not
  EXPECT_EQ(handler->HandlePosted(5, nullptr, &error), kEventRefused);
  EXPECT_EQ(error.GetId(), errors::kErrEventRefused);
  EXPECT_EQ(handler->HandlePosted(0, nullptr, &error), kEventGoOn);
  // Only the click is recorded: event 5 never reaches the services, whether accepted or refused.
  ASSERT_EQ(services.events.size(), 1u);
  EXPECT_EQ(services.events[0].nKind, kEventKindValueChange);
  // Unchanged by the refused event 5, which shows that CheckEvent stopped it before ProcessEvent.
  EXPECT_EQ(helper.moved, 1);
  handler->Release();
}

}  // namespace
}  // namespace qz::test
