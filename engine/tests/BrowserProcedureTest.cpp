// A server procedure called from the browser, end to end: the host runs it, the
// returned value becomes the answer, and the stand-in web-server service records what
// the request was sent (content type, body bytes, headers).
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "controls/framework/control/BrowserProcedure.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "standins/host/HostServicesStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

// A page drawn on screen that records what a procedure call asks of it.
class CProcedurePage final : public CVisualElement, public IPageSite {
 public:
  CProcedurePage() : CVisualElement(nullptr, 0) { CElement::SetName(u"P"); }
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_holder; }
  // Bit 0 is the flag that lets the page run element code.
  uint32_t GetFlagsWord() override { return 1; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return runMode; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return 24; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  CElement* GetPageElement() override { return this; }
  void ClearAccessList() override { log.push_back("clear"); }
  // The mode is kept as well as logged, because a later call reads it back through GetRunMode to
  // learn whether the page is already tracking.
  void SetRunMode(int32_t state) override {
    runMode = state;
    log.push_back("track " + std::to_string(state));
  }
  void EndRequestTracking() override {
    runMode = 0;
    log.push_back("end");
  }
  // Wraps the body so that a test can tell an answer that passed through here from one sent
  // directly: the 2 bytes "ok" come out as 7 + 2 + 8 = 17 bytes. The forced failure is thrown
  // before the answer buffer is touched, so the caller still has whatever it held.
  bool WriteRequestAnswer(const uint8_t* body, int32_t length, CRefBuffer& answer) override {
    if (failWriting) ThrowModuleError(310011, uint64_t(1), uint64_t(2));
    std::string text = "<ZAJAX>";
    text.append(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
    text += "</ZAJAX>";
    RequireRefOk(answer.AssignBinary(text.data(), static_cast<int32_t>(text.size())));
    return true;
  }
  // The manager the page belongs to.
  IPageEngineLink* GetPageEngineLink() override { return link; }

  IPageEngineLink* link = nullptr;
  int32_t runMode = 0;
  bool failWriting = false;
  std::vector<std::string> log;
  CHostObjectHolder m_holder;
};

// Mode 1 is the default because an answer is sent only in that mode; a test that expects silence
// sets another one. Reported errors are kept by number alone.
class CAnswerObject final : public IProcedureAnswerObject {
 public:
  int32_t GetMode() override { return mode; }
  void ReportError(const CXError& error) override { errors.push_back(error.GetId()); }
  int32_t mode = 1;
  std::vector<int32_t> errors;
};

// The host's side of the call: the result it makes the procedure return.
class CProcedureCall final : public IBrowserProcedureCall {
 public:
  IProcedureAnswerObject* GetAnswerObject() override { return &answer; }
  uint32_t GetAnswerFlags() override { return flags; }
  int32_t GetParameterCount() override { return static_cast<int32_t>(parameters.size()); }
  // The index is not checked, so it must lie below GetParameterCount. The pointer stays valid only
  // while the parameters vector is left unchanged.
  const char* GetParameter(int32_t index) override { return parameters[static_cast<size_t>(index)].c_str(); }
  void PushArgument(const CValue&) override { pushed.push_back("value"); }
  void PushRawArgument(const char* text) override { pushed.push_back(std::string("raw ") + text); }
  // Both failures are thrown before the result is copied out, so a failing run leaves the output
  // as it came in. The result is copied even when ran is false, so a test of a refused run shows
  // that the return value, not an empty result, holds the answer back.
  bool RunProcedure(CElementFacade* current, IProcedureAnswerObject* object, CValue& out) override {
    EXPECT_NE(current, nullptr);
    EXPECT_EQ(object, &answer);
    if (fail) ThrowModuleError(310011, uint64_t(3), uint64_t(4));
    if (throwOther) throwOther();
    out.Assign(result);
    return ran;
  }
  int32_t GetCallState() override { return callState; }

  CAnswerObject answer;
  uint32_t flags = 0;
  std::vector<std::string> parameters;
  std::vector<std::string> pushed;
  CValue result;
  bool ran = true;
  bool fail = false;
  // A plain function pointer, so only lambdas without captures can be assigned to it.
  void (*throwOther)() = nullptr;  // a failure that is not a CXError
  int32_t callState = 0;
};

class BrowserProcedureTest : public EngineFixture {
 protected:
  // The base goes first: it attaches the module, which makes the manager that the page's link
  // points to. The holder must be attached to the host too, since without it a procedure call does
  // nothing.
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.Reset();
    page.m_holder.Attach(Host(), &page);
    page.link = &Manager();
    control = AddTestControl(&page, u"BTN", 4);
  }
  void TearDown() override {
    // This flag belongs to the module and outlives the test. Clearing it here covers a test that
    // was left by an exception while the flag was set.
    ControlServices().framework.hostFlag4.store(false);
    page.m_holder.Detach(false, false);
    m_services.Reset();
    EngineFixture::TearDown();
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  CProcedurePage page;
  CTestControl* control = nullptr;
};

TEST_F(BrowserProcedureTest, AnswerContentTypeByValueKind) {
  CRefBuffer bytes;
  // The length is given because the second byte is zero and would otherwise end the text.
  RequireRefOk(bytes.AssignBinary("\x01\x00\xFF", 3));
  struct Case {
    const char* what;
    void (*make)(CValue&, const CRefBuffer&);
    bool hostMode4;
    std::string type;
    std::string body;
    std::string header;  // the "KelpraXMLDoc" header's value, empty: none
  };
  // The kind of value decides the type, and the host mode decides the charset of text: U+00E9
  // leaves as the single byte E9 in ISO-8859-1, but as C3 A9 in UTF-8. XML on one line is sent
  // both as body and as header; an HTTP header value cannot hold a line break, and the XML that
  // has one goes out as plain text without the header.
  const Case cases[] = {
      {"nothing", [](CValue&, const CRefBuffer&) {}, false, "text/plain; charset=ISO-8859-1", "", ""},
      {"wide text", [](CValue& v, const CRefBuffer&) { RequireRefOk(v.SetText(u"caf\u00e9")); }, false,
       "text/plain; charset=ISO-8859-1", "caf\xE9", ""},
      {"wide text in host mode 4", [](CValue& v, const CRefBuffer&) { RequireRefOk(v.SetText(u"caf\u00e9")); }, true,
       "text/plain; charset=utf-8", "caf\xC3\xA9", ""},
      {"8-bit text", [](CValue& v, const CRefBuffer&) { RequireRefOk(v.SetBufferFromText("caf\xE9")); }, false,
       "text/plain; charset=ISO-8859-1", "caf\xE9", ""},
      {"number", [](CValue& v, const CRefBuffer&) { v = CValue::CValueFromInt(-7); }, false,
       "text/plain; charset=ISO-8859-1", "-7", ""},
      {"binary", [](CValue& v, const CRefBuffer& b) { RequireRefOk(v.SetBinary(b)); }, false,
       "application/octet-stream", std::string("\x01\x00\xFF", 3), ""},
      {"XML on one line", [](CValue& v, const CRefBuffer&) { RequireRefOk(v.SetText(u"<a x=\"1\"/>")); }, false,
       "text/xml", "<a x=\"1\"/>", "<a x=\"1\"/>"},
      {"XML with a line break", [](CValue& v, const CRefBuffer&) { RequireRefOk(v.SetText(u"<a>\n</a>")); }, false,
       "text/plain; charset=ISO-8859-1", "<a>\n</a>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_web.Reset();
    // Each case gets a request of its own, so its answers and headers can be counted from zero.
    void* request = m_web.NewRequest();
    m_web.SetThreadRequest(request);
    ControlServices().framework.hostFlag4.store(c.hostMode4);
    CProcedureCall call;
    c.make(call.result, bytes);
    control->AnswerBrowserProcedureCall(call);
    // The flag, the thread's request and the case's request are all put back before the first
    // ASSERT, which would leave the function at once. The answers are copied out before their
    // request is freed.
    ControlServices().framework.hostFlag4.store(false);
    const auto answers = m_web.Answers(request);
    const auto headers = m_web.Headers(request);
    m_web.SetThreadRequest(m_request);
    m_web.FreeRequest(request);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].nStatus, 200);
    EXPECT_EQ(answers[0].sContentType, c.type);
    EXPECT_EQ(answers[0].sBody, c.body);
    if (c.header.empty()) {
      EXPECT_TRUE(headers.empty());
    } else {
      ASSERT_EQ(headers.size(), 1u);
      EXPECT_EQ(headers[0].sName, "KelpraXMLDoc");
      EXPECT_EQ(headers[0].sValue, c.header);
    }
  }
}

TEST_F(BrowserProcedureTest, NoAnswerUnlessTheHostRanItInMode1) {
  struct Case {
    const char* what;
    bool ran;
    int32_t mode;
    int32_t callState;
  };
  // Each case changes one condition and leaves the other two at the values that let an answer out.
  // They share the fixture's request, so a stray answer would fail the later cases too.
  for (const Case& c : {Case{"not run", false, 1, 0}, Case{"answer mode 0", true, 0, 0},
                        Case{"call state 14", true, 1, 14}}) {
    SCOPED_TRACE(c.what);
    CProcedureCall call;
    RequireRefOk(call.result.SetText(u"x"));
    call.ran = c.ran;
    call.answer.mode = c.mode;
    call.callState = c.callState;
    control->AnswerBrowserProcedureCall(call);
    EXPECT_TRUE(Answers().empty());
  }
  // Without a host execution object nothing happens: not even the parameters go out.
  page.m_holder.Detach(false, false);
  CProcedureCall call;
  // One parameter is supplied so that an empty pushed list proves the call stopped before handing
  // it over.
  call.parameters = {"a"};
  control->AnswerBrowserProcedureCall(call);
  EXPECT_TRUE(call.pushed.empty());
  EXPECT_TRUE(Answers().empty());
  // Attached again so that TearDown finds the holder as SetUp left it.
  page.m_holder.Attach(Host(), &page);
}

TEST_F(BrowserProcedureTest, AjaxAnswerThroughThePageWriter) {
  CProcedureCall call;
  call.flags = 1;
  call.parameters = {"first", "second"};
  RequireRefOk(call.result.SetText(u"ok"));
  control->AnswerBrowserProcedureCall(call);
  EXPECT_EQ(call.pushed.size(), 2u);
  // Flag bit 0 gives state 2. There is no "end" after a call that succeeds: the page stays in that
  // state until something resets it.
  EXPECT_EQ(page.log, (std::vector<std::string>{"clear", "track 2"}));
  auto answers = Answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].sContentType, "text/xml; charset=utf-8");
  EXPECT_EQ(answers[0].sBody, "<ZAJAX>ok</ZAJAX>");

  // Flag bit 1 alone: state 3; a page already tracking is left as it is.
  page.runMode = 0;
  page.log.clear();
  CProcedureCall partial;
  partial.flags = 2;
  control->AnswerBrowserProcedureCall(partial);
  EXPECT_EQ(page.log, (std::vector<std::string>{"clear", "track 3"}));
  page.log.clear();
  // The mode is still 3 from the previous call, so neither the clearing nor the tracking is
  // repeated.
  control->AnswerBrowserProcedureCall(partial);
  EXPECT_TRUE(page.log.empty());

  // A failing writer is reported to the answer object; the body still leaves.
  page.failWriting = true;
  CProcedureCall failing;
  failing.flags = 1;
  RequireRefOk(failing.result.SetText(u"b"));
  control->AnswerBrowserProcedureCall(failing);
  // Unlike a failure of the host's run, a writer's failure does not leave the call; it only
  // reaches the answer object.
  EXPECT_EQ(failing.answer.errors, (std::vector<int32_t>{310011}));
  answers = Answers();
  // The request collects the answers of the whole test: the first call, the two partial ones with
  // their empty bodies, and this one.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers.back().sBody, "b");
}

TEST_F(BrowserProcedureTest, AHostFailureEndsTrackingAndPassesOn) {
  CProcedureCall call;
  call.flags = 1;
  call.fail = true;
  bool thrown = false;
  try {
    control->AnswerBrowserProcedureCall(call);
  } catch (const CXError& error) {
    // Set only for the number the host raised, so a different CXError fails the test as surely as
    // none.
    thrown = error.GetId() == 310011;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(page.log, (std::vector<std::string>{"clear", "track 2", "end"}));
  EXPECT_TRUE(Answers().empty());
}

// Any other failure of the host's run does the same: the facade's reference on the
// control goes back and the page leaves the tracking this call started.
TEST_F(BrowserProcedureTest, AnyFailureReleasesTheFacadeAndEndsTracking) {
  // The three types share no base that a single typed handler could name, the last being a plain
  // int, so the clean-up has to work whatever is thrown.
  const struct {
    const char* what;
    void (*raise)();
  } cases[] = {
      {"property not implemented", [] { throw CXPropNomImplemente(); }},
      {"out of memory", [] { throw std::bad_alloc(); }},
      {"anything else", [] { throw 7; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Tracking must be off at the start, because a call ends only the tracking it began itself.
    page.runMode = 0;
    page.log.clear();
    // Counted afresh in each case, before the call wraps the control in the facade that
    // RunProcedure receives.
    const int32_t refs = control->GetRefCount();
    CProcedureCall call;
    call.flags = 1;
    call.throwOther = c.raise;
    EXPECT_ANY_THROW(control->AnswerBrowserProcedureCall(call));
    EXPECT_EQ(control->GetRefCount(), refs);
    EXPECT_EQ(page.runMode, 0);
    // The exact list also shows that tracking ends once, not twice.
    EXPECT_EQ(page.log, (std::vector<std::string>{"clear", "track 2", "end"}));
    EXPECT_TRUE(Answers().empty());
  }
}

}  // namespace
}  // namespace qz::test
