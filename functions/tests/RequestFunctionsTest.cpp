// The request functions as a host meets them: called through their entry stubs by the
// stand-in virtual machine's call interface, with the module's own page component, and
// the request (its server variables, information record and the server's scheduled
// tasks) answered by the stand-in web server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/rich/sitemap/SiteMapDocument.h"
#include "engine/host/PageComponent.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/Value.h"
#include "functions/ClientCertificate.h"
#include "functions/DeclaredTypes.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"

namespace qz::test {
namespace request_functions {

// Calls the request functions by number and form, and compares the text, number, null mark or
// error they leave with what the web server was told to say. The certificate reader comes first
// and needs no server: it runs on a lookup over a map. The other tests put variables, an
// information record or tasks into m_web, and the functions find their request as the thread's
// current one. That current request is shared state, so a test that switches it puts m_request
// back before it ends. Arguments go in as addresses, so each is a local that lives through the
// call.
std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// ---- the certificate reader over a table of server variables ----

struct CertificateCase {
  const char* label;
  // A name left out of the map is a variable the server does not have, which is a different case
  // from one that is there with an empty value.
  std::map<std::string, std::u16string> variables;
  // 0 is the cookie, 1 the serial number, 2 the subject, 3 the issuer, 4 whether a certificate is
  // present and 5 whether it is valid.
  int32_t kind;
  // -1 asks for the whole name. The cases use 1 for the state, 5 for the common name and 12 for
  // the e-mail; 13 and -2 are already out of range.
  int32_t field;
  std::string text;  // kinds 0 to 3
  bool yes;          // kinds 4 and 5
};

TEST(ClientCertificateTest, KindsFieldsAndBothServerFamilies) {
  // The subject writes the state as "S=" and the issuer as "ST=", so that both spellings are read
  // from one set of variables.
  const std::map<std::string, std::u16string> certForm = {
      {"CERT_SUBJECT", u"C=FR, S=Rhone, L=Lyon, O=Org, CN=Ann Lee, E=ann@example.org"},
      {"CERT_ISSUER", u"C=FR, ST=Isere, O=Issuer CA, CN=Issuing"},
      {"CERT_SERIALNUMBER", u"00-00-1a-2b-3c"},
      {"CERT_COOKIE", u"cookie-1"},
  };
  // This family has the whole name with slashes and, beside it, a variable for a single field. A
  // field is answered from its own variable, so field 3, which has none here, gives an empty text.
  const std::map<std::string, std::u16string> sslForm = {
      {"SSL_CLIENT_S_DN", u"/C=FR/O=Org/CN=Bob"},
      {"SSL_CLIENT_S_DN_CN", u"Bob"},
      {"SSL_CLIENT_I_DN", u"/CN=Root"},
      {"SSL_CLIENT_I_DN_CN", u"Root"},
      {"SSL_CLIENT_M_SERIAL", u"00-ab"},
  };
  // In the serial "00-00-1a-2b-3c" the two leading zero pairs go, then the dashes, and the letters
  // become capitals: "1A2B3C". The other family's "00-ab" stays as it is. In a whole name the
  // blank after a comma goes but the one inside "Ann Lee" stays, and each slash becomes a comma,
  // so "/C=FR/O=Org/CN=Bob" begins with one.
  const CertificateCase cases[] = {
      {"cookie", certForm, 0, -1, "cookie-1", false},
      {"serial, two leading pairs dropped", certForm, 1, -1, "1A2B3C", false},
      {"serial of the other family as it is", sslForm, 1, -1, "00-ab", false},
      {"whole subject", certForm, 2, -1, "C=FR,S=Rhone,L=Lyon,O=Org,CN=Ann Lee,E=ann@example.org", false},
      {"subject common name", certForm, 2, 5, "Ann Lee", false},
      {"state from S= without ST=", certForm, 2, 1, "Rhone", false},
      {"state from ST=", certForm, 3, 1, "Isere", false},
      {"e-mail", certForm, 2, 12, "ann@example.org", false},
      {"absent field", certForm, 2, 11, "", false},
      {"whole subject, slashes", sslForm, 2, -1, ",C=FR,O=Org,CN=Bob", false},
      {"subject field variable", sslForm, 2, 5, "Bob", false},
      {"issuer field variable", sslForm, 3, 5, "Root", false},
      {"field variable missing", sslForm, 2, 3, "", false},
      {"no certificate: text", {}, 2, 5, "", false},
      {"flags 1 present", {{"CERT_FLAGS", u"1"}}, 4, -1, "", true},
      {"flags 1 valid", {{"CERT_FLAGS", u"1"}}, 5, -1, "", true},
      {"flags 3 present", {{"CERT_FLAGS", u"3"}}, 4, -1, "", true},
      {"flags 3 not valid", {{"CERT_FLAGS", u"3"}}, 5, -1, "", false},
      {"flags empty", {{"CERT_FLAGS", u""}}, 4, -1, "", false},
      {"verify success", {{"SSL_CLIENT_VERIFY", u"SUCCESS"}}, 5, -1, "", true},
      {"verify generous present", {{"SSL_CLIENT_VERIFY", u"GENEROUS"}}, 4, -1, "", true},
      {"verify generous not valid", {{"SSL_CLIENT_VERIFY", u"GENEROUS"}}, 5, -1, "", false},
      {"verify failed present", {{"SSL_CLIENT_VERIFY", u"FAILED:reason"}}, 4, -1, "", true},
      {"verify none", {{"SSL_CLIENT_VERIFY", u"NONE"}}, 4, -1, "", false},
      {"no status", {}, 4, -1, "", false},
  };
  for (const CertificateCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Answers false and leaves the value alone for an unknown name, so the reader can tell a
    // missing variable from an empty one.
    const ServerVariableLookup lookup = [&](const char* name, std::u16string& value) {
      auto found = c.variables.find(name);
      if (found == c.variables.end()) return false;
      value = found->second;
      return true;
    };
    // A fresh answer for each case, so that a text or flag of the case before cannot pass for this
    // one's.
    CCertificateAnswer answer;
    ASSERT_TRUE(ReadClientCertificate(c.kind, c.field, lookup, answer));
    // bBoolean says which member holds the answer: bTrue for kinds 4 and 5, sText for the kinds
    // below.
    EXPECT_EQ(answer.bBoolean, c.kind >= 4);
    if (answer.bBoolean) {
      EXPECT_EQ(answer.bTrue, c.yes);
    } else {
      EXPECT_EQ(Utf8(answer.sText), c.text);
    }
  }
  // With no variables at all, a kind and field in range still succeed with an empty text, as the
  // case without a certificate shows. False is thus kept for a kind outside 0 to 5 or a field
  // outside -1 to 12.
  const ServerVariableLookup none = [](const char*, std::u16string&) { return false; };
  CCertificateAnswer answer;
  EXPECT_FALSE(ReadClientCertificate(6, -1, none, answer));
  EXPECT_FALSE(ReadClientCertificate(-1, -1, none, answer));
  EXPECT_FALSE(ReadClientCertificate(2, 13, none, answer));
  EXPECT_FALSE(ReadClientCertificate(2, -2, none, answer));
}

// ---- the functions through their stubs ----

class RequestFunctionsTest : public FunctionCallFixture<EngineFixture> {
 protected:
  // The tasks are cleared without naming a request, so they belong to the server. One left by
  // another test would show in the list of 333 and upset the counts.
  void SetUp() override {
    FunctionCallFixture::SetUp();
    m_web.ClearTasks();
  }
  void TearDown() override {
    m_web.ClearTasks();
    FunctionCallFixture::TearDown();
  }
  // Sets the variable on m_request alone; a second request made by a test does not get it. The
  // address cases pass null for a variable the request lacks.
  void Variable(const char* name, const char16_t* value) { m_web.SetServerVariable(m_request, name, value); }
  // Reads szText, which is where 118, 119 and 320 leave their answer. The texts of 230 come back
  // in szValueText, so those calls are read directly.
  std::string Text(uint32_t number, uint32_t form, std::vector<void*> arguments = {}) {
    return Call(number, form, std::move(arguments)).szText;
  }
};

// The variables are the request's: the process environment is read only when the
// request says its host serves one request per process; outside a request every
// function answers its neutral result.
TEST_F(RequestFunctionsTest, ServerVariablesAreTheRequestsOwn) {
  ::setenv("REMOTE_ADDR", "10.9.9.9", 1);
  ::setenv("SSL_CLIENT_S_DN", "/CN=Environment", 1);
  ::setenv("SSL_CLIENT_S_DN_CN", "Environment", 1);
  // The same names hold other values in the environment, so each answer tells which source it was
  // read from.
  Variable("REMOTE_ADDR", u"192.0.2.1");
  Variable("SSL_CLIENT_S_DN", u"/CN=Request");
  Variable("SSL_CLIENT_S_DN_CN", u"Request");
  int32_t subject = 2;
  int32_t commonName = 5;
  EXPECT_EQ(Text(118, 1), "192.0.2.1");
  EXPECT_EQ(std::string(Call(230, 1, {&subject, &commonName}).szValueText), "Request");

  void* other = m_web.NewRequest();
  m_web.SetServerVariable(other, "SSL_CLIENT_S_DN", u"/CN=Other");
  m_web.SetServerVariable(other, "SSL_CLIENT_S_DN_CN", u"Other");
  m_web.SetThreadRequest(other);
  EXPECT_EQ(std::string(Call(230, 1, {&subject, &commonName}).szValueText), "Other");
  EXPECT_EQ(Text(118, 1), "");

  // A one-request-per-process host: its variables are the environment.
  m_web.SetAnswer(other, "ServerVariableSource", 1);
  EXPECT_EQ(Text(118, 1), "10.9.9.9");
  EXPECT_EQ(std::string(Call(230, 1, {&subject, &commonName}).szValueText), "Environment");

  // Its headers by position are the environment's "HTTP_" entries.
  ::setenv("HTTP_QZ_TEST_ONE", "1", 1);
  std::vector<std::string> entries;
  // A null text marks the end of the entries, and the limit of 1000 keeps the loop finite if it
  // never comes. The environment has no fixed order, so the entry is searched for and not expected
  // at a position.
  for (int32_t n = 1; n < 1000; ++n) {
    HostStubVmAnswer answer = Call(320, 2, {&n});
    if (answer.bNullText) break;
    entries.push_back(answer.szText);
  }
  EXPECT_NE(std::find(entries.begin(), entries.end(), "QZ_TEST_ONE=1"), entries.end());
  ::unsetenv("HTTP_QZ_TEST_ONE");

  // Without a current request the neutral result depends on the function: 118 gives an empty text,
  // 230 gives 0, and 320 and 119 give a null text.
  m_web.SetThreadRequest(nullptr);
  int32_t present = 4;
  EXPECT_EQ(Text(118, 1), "");
  EXPECT_EQ(Call(230, 2, {&present}).nInteger, 0);
  const char16_t* header = u"user-agent";
  EXPECT_TRUE(Call(320, 1, {&header}).bNullText);
  EXPECT_EQ(Call(119, 1, {}).bNullText, 1);
  // The thread returns to the fixture's request, and the other one is freed when it is no longer
  // current.
  m_web.SetThreadRequest(m_request);
  m_web.FreeRequest(other);
  ::unsetenv("REMOTE_ADDR");
  ::unsetenv("SSL_CLIENT_S_DN");
  ::unsetenv("SSL_CLIENT_S_DN_CN");
}

TEST_F(RequestFunctionsTest, ClientAddressPrefersANonEmptyForwardedAddressWhenAsked) {
  struct Case {
    const char16_t* remote;
    const char16_t* forwarded;
    int32_t prefer;  // -1: the form without argument
    const char* expected;
  };
  const Case cases[] = {
      {u"192.0.2.1", u"203.0.113.5, 10.0.0.1", -1, "192.0.2.1"},
      {u"192.0.2.1", u"203.0.113.5, 10.0.0.1", 0, "192.0.2.1"},
      {u"192.0.2.1", u"203.0.113.5, 10.0.0.1", 1, "203.0.113.5, 10.0.0.1"},
      {u"192.0.2.1", u"", 1, "192.0.2.1"},
      {u"192.0.2.1", nullptr, 1, "192.0.2.1"},
      {nullptr, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Variable("REMOTE_ADDR", c.remote);
    Variable("HTTP_X_FORWARDED_FOR", c.forwarded);
    // The case is const and the call takes the address of a writable integer, hence the copy.
    int32_t prefer = c.prefer;
    EXPECT_EQ(c.prefer < 0 ? Text(118, 1) : Text(118, 2, {&prefer}), c.expected);
  }
}

// 230 answers a text or a boolean value; a kind or field out of range is 310042 with it.
TEST_F(RequestFunctionsTest, CertificateValuesAndRangeErrors) {
  // Only the leading "00" goes: "00-0f-a0" gives "0FA0", with the zero of "0f" kept because pairs
  // are dropped and not single digits.
  Variable("CERT_SERIALNUMBER", u"00-0f-a0");
  Variable("CERT_FLAGS", u"3");
  int32_t serial = 1;
  int32_t present = 4;
  int32_t valid = 5;
  HostStubVmAnswer answer = Call(230, 2, {&serial});
  EXPECT_EQ(std::string(answer.szValueText), "0FA0");
  EXPECT_EQ(answer.nResultType, 0x1Fu);
  answer = Call(230, 2, {&present});
  // A boolean comes back as a value whose type code is described in szText, while the truth itself
  // is in nInteger.
  EXPECT_EQ(std::string(answer.szText), "type " + std::to_string(kTypeBoolean));
  EXPECT_EQ(answer.nInteger, 1);
  EXPECT_EQ(Call(230, 2, {&valid}).nInteger, 0);
  // One kind past the last, then a field just above and one just below the range. These are the
  // limits the reader refuses with false, seen here as an error of the component.
  for (auto [kind, field] : {std::pair{6, -1}, std::pair{2, 13}, std::pair{2, -2}}) {
    Call(230, 1, {&kind, &field});
    EXPECT_EQ(ErrorId(), errors::kErrBadParameterValue);
  }
}

TEST_F(RequestFunctionsTest, HttpHeadersByNameAndByPosition) {
  // This variable has no "HTTP_" prefix, so it takes no position among the headers: "USER_AGENT"
  // is still the first.
  Variable("CONTENT_LENGTH", u"3");
  Variable("HTTP_USER_AGENT", u"Agent/1.0");
  Variable("HTTP_X_CUSTOM_THING", u"value");
  // The name is matched without case and with dashes as underscores: "x-Custom-thing" finds
  // HTTP_X_CUSTOM_THING.
  const char16_t* name = u"x-Custom-thing";
  EXPECT_EQ(Text(320, 1, {&name}), "value");
  const char16_t* missing = u"accept";
  EXPECT_TRUE(Call(320, 1, {&missing}).bNullText);
  EXPECT_EQ(Text(119, 1), "Agent/1.0");
  // Position 0 answers the same entry as position 1. With two headers, position 3 is past the end
  // and its text is empty.
  for (auto [n, expected] : {std::pair{0, "USER_AGENT=Agent/1.0"}, std::pair{1, "USER_AGENT=Agent/1.0"},
                             std::pair{2, "X_CUSTOM_THING=value"}, std::pair{3, ""}}) {
    int32_t position = n;
    EXPECT_EQ(Text(320, 2, {&position}), expected) << n;
  }
}

TEST_F(RequestFunctionsTest, InformationRecordWords) {
  // Each word has its own value, so a function that read its neighbour's word would be caught.
  const int32_t words[5] = {1, 11, 22, 33, 44};
  // The length is given because the text holds a zero byte; built from the literal alone it would
  // stop after "ab".
  m_web.SetInfoRecord(m_request, words, std::string("ab\0c", 4));
  EXPECT_EQ(Call(325, 1, {}).nInteger, 1);
  EXPECT_EQ(Call(326, 1, {}).nInteger, 11);
  EXPECT_EQ(Call(242, 1, {}).nInteger, 22);
  EXPECT_EQ(Call(243, 1, {}).nInteger, 33);
  EXPECT_EQ(Call(244, 2, {}).nInteger, 44);
  // The argument 1 asks for the record's text, which comes back as narrow text; 7 gives the number
  // again, as does the form without argument.
  int32_t form = 1;
  HostStubVmAnswer text = Call(244, 1, {&form});
  EXPECT_EQ(std::string(text.szText), "type " + std::to_string(kTypeNarrowText));
  form = 7;
  EXPECT_EQ(Call(244, 1, {&form}).nInteger, 44);
  // 325 answers whether the first word is exactly 1, so a 2 gives 0 although it is not zero.
  const int32_t notOne[5] = {2, 0, 0, 0, 0};
  m_web.SetInfoRecord(m_request, notOne, "");
  EXPECT_EQ(Call(325, 1, {}).nInteger, 0);
  // No record, or no request: the neutral results.
  m_web.SetInfoRecord(m_request, nullptr, "");
  EXPECT_EQ(Call(243, 1, {}).nInteger, 0);
  m_web.SetThreadRequest(nullptr);
  EXPECT_EQ(Call(326, 1, {}).nInteger, 0);
  // With no request 244 gives a value of type 0, not a number that happens to be 0.
  EXPECT_EQ(std::string(Call(244, 2, {}).szText), "type 0");
  m_web.SetThreadRequest(m_request);
}

// A task value with its name and procedure (one reference for the caller).
CScheduledTaskValue* NewTask(const char16_t* name, const char16_t* procedure) {
  // The cast below holds only while the first creator of entry 1 makes a CScheduledTaskValue.
  IValueObject* made = gstDeclaredTypes[1]->pCreators[0].pfnCreate(nullptr);
  auto* task = static_cast<CScheduledTaskValue*>(made);
  task->Record().sName.AssignText(name);
  task->Record().sProcedure.AssignText(procedure);
  task->Record().nCounter = 5;
  return task;
}

TEST_F(RequestFunctionsTest, TasksAreCommittedListedFoundAndRemoved) {
  IValueObject* first = NewTask(u"nightly", u"PROC_Backup");
  // The procedure is written with its project, so that the search for the bare "PROC_Purge" below
  // has a full name to meet.
  IValueObject* second = NewTask(u"hourly", u"PROJECT.PROC_Purge");
  EXPECT_EQ(Call(331, 1, {&first}).nInteger, 1);
  EXPECT_EQ(Call(331, 1, {&second}).nInteger, 1);
  EXPECT_EQ(m_web.TaskCount(), 2u);
  HostStubVmAnswer list = Call(333, 1, {});
  EXPECT_EQ(list.nResultType, 0x70u);
  EXPECT_EQ(list.nInteger, 2);
  EXPECT_EQ(std::string(list.szText), "nightly,hourly");

  // Found by name or procedure (a text that names a procedure stands for its full
  // name), blanks and case aside; none: warning 310227 and a new task.
  for (auto [designation, expected] : {std::pair{u"  NIGHTLY ", "nightly"}, std::pair{u"PROC_Purge", "hourly"},
                                       std::pair{u"project.proc_purge ", "hourly"}}) {
    const char16_t* text = designation;
    HostStubVmAnswer found = Call(334, 2, {&text});
    EXPECT_EQ(std::string(found.szText), expected);
    EXPECT_TRUE(m_component->GetError()->IsCleared());
  }
  const char16_t* unknown = u"weekly";
  // A failed search still gives a task value, not null: its name is empty, and the error tells it
  // from a found one.
  HostStubVmAnswer none = Call(334, 2, {&unknown});
  EXPECT_EQ(ErrorId(), errors::kErrNoTaskMatches);
  EXPECT_FALSE(none.bNullText);
  EXPECT_EQ(std::string(none.szText), "");

  // Committing by name answers whether the server has it; removing takes it away.
  const char16_t* name = u"hourly";
  EXPECT_EQ(Call(331, 3, {&name}).nInteger, 1);
  // The first removal answers 1 and the second 0, as the task is gone by then; committing by that
  // name then answers 0 too, and does not bring it back.
  EXPECT_EQ(Call(332, 3, {&name}).nInteger, 1);
  EXPECT_EQ(Call(332, 3, {&name}).nInteger, 0);
  EXPECT_EQ(Call(331, 3, {&name}).nInteger, 0);
  EXPECT_EQ(std::string(Call(333, 1, {}).szText), "nightly");
  EXPECT_EQ(Call(332, 1, {&first}).nInteger, 1);
  EXPECT_EQ(Call(333, 1, {}).nInteger, 0);
  const std::vector<std::string> log = m_web.Log(m_request);
  // The 0 at the end is the result of the second removal, so that call did reach the server.
  EXPECT_NE(std::find(log.begin(), log.end(), "RemoveTask name hourly 0"), log.end());

  // 329 adds with the pending text, 330 changes only a task the server has.
  CRefString note(u"note");  // the host's counted text
  const char16_t* pending = note.GetText();
  int32_t mode = 1;
  Call(343, 1, {&pending, &mode});
  // "hourly" was removed above, so 330 answers 0 and adds nothing. Once 329 has added it, the same
  // call answers 1.
  EXPECT_EQ(Call(330, 1, {&second}).nInteger, 0);
  EXPECT_EQ(Call(329, 1, {&second}).nInteger, 1);
  EXPECT_EQ(Call(330, 1, {&second}).nInteger, 1);
  // The log is read again because the first one is a copy taken before these calls.
  const std::vector<std::string> after = m_web.Log(m_request);
  EXPECT_NE(std::find(after.begin(), after.end(), "AddTask hourly note"), after.end());
  // These are the references NewTask handed over; the calls above did not use them up.
  first->Release();
  second->Release();
}

TEST_F(RequestFunctionsTest, TaskListRefusalsAndNoRequest) {
  IValueObject* task = NewTask(u"nightly", u"PROC_Backup");
  EXPECT_EQ(Call(331, 1, {&task}).nInteger, 1);
  m_web.SetAnswer(m_request, "ListTasksRefused", 1);
  EXPECT_TRUE(Call(333, 1, {}).bNullText);
  const char16_t* name = u"nightly";
  // A refused list makes the search null as well, although the task is there. This differs from a
  // search that finds nothing, which gives a new task.
  EXPECT_TRUE(Call(334, 2, {&name}).bNullText);
  m_web.SetAnswer(m_request, "ListTasksRefused", 0);
  // The server now lists its tasks again, but the host cannot make the array to hold them: null,
  // with the memory error.
  m_exec.SetAnswer("CreateValueArray", 0);
  EXPECT_TRUE(Call(333, 1, {}).bNullText);
  EXPECT_EQ(ErrorId(), errors::kErrOutOfMemory);
  m_exec.SetAnswer("CreateValueArray", 1);
  m_web.SetThreadRequest(nullptr);
  EXPECT_EQ(Call(331, 1, {&task}).nInteger, 0);
  EXPECT_EQ(Call(329, 1, {&task}).nInteger, 0);
  EXPECT_TRUE(Call(333, 1, {}).bNullText);
  m_web.SetThreadRequest(m_request);
  task->Release();
}

// The path's entries from position 1; a position outside the range does nothing; another
// kind of control is the element error.
TEST_F(RequestFunctionsTest, SiteMapPathEntries) {
  // The reference keeps the page, and with it the control added below, alive to the end of the
  // test.
  CElementRef page(new CPage(nullptr, 0));
  static_cast<CPage*>(page.Get())->AfterCreate();
  CSiteMapPathControl* path = AddKind<CSiteMapPathControl>(static_cast<CPage*>(page.Get()), kTypeSiteMapPath, "SMP");
  ASSERT_NE(path, nullptr);
  // The call takes the address of a CElement pointer, so the control's pointer is first converted
  // to that type.
  CElement* element = path;
  const char16_t* caption = u"Home";
  const char16_t* link = u"PAGE_Home";
  const char16_t* tip = u"Start";
  Call(168, 1, {&element, &caption, &link});
  const char16_t* second = u"Shop";
  Call(168, 2, {&element, &second, &link, &tip});
  ASSERT_EQ(path->GetItemCount(), 2);
  // Insertion takes positions 1 to count + 1. With two entries, 4 changes nothing and 3 appends.
  int32_t position = 4;  // count + 2
  Call(169, 1, {&element, &position, &caption, &link});
  EXPECT_EQ(path->GetItemCount(), 2);
  position = 3;  // count + 1: appended
  const char16_t* third = u"Cart";
  Call(169, 2, {&element, &position, &third, &link, &tip});
  // Inserting at 1 moves the others down: Top, Home, Shop, Cart. Positions count from 1 but Item
  // from 0, so position 1 is Item(0).
  position = 1;
  const char16_t* first = u"Top";
  Call(169, 1, {&element, &position, &first, &link});
  ASSERT_EQ(path->GetItemCount(), 4);
  EXPECT_EQ(std::u16string(path->Item(0)->Title()), u"Top");
  EXPECT_EQ(std::u16string(path->Item(3)->Title()), u"Cart");
  EXPECT_EQ(std::u16string(path->Item(3)->Description()), u"Start");
  position = 2;
  const char16_t* changed = u"Start page";
  Call(170, 1, {&element, &position, &changed, &link});
  EXPECT_EQ(std::u16string(path->Item(1)->Title()), u"Start page");
  // There are four entries. Changing and removing stop at the last one, so 5, which insertion
  // would accept, does nothing here, and neither does 0.
  position = 5;
  Call(170, 2, {&element, &position, &changed, &link, &tip});
  Call(171, 1, {&element, &position});
  position = 0;
  Call(171, 1, {&element, &position});
  EXPECT_EQ(path->GetItemCount(), 4);
  position = 1;
  Call(171, 1, {&element, &position});
  EXPECT_EQ(std::u16string(path->Item(0)->Title()), u"Start page");
  Call(172, 1, {&element});
  EXPECT_EQ(path->GetItemCount(), 0);

  CElement* pageElement = page.Get();
  Call(168, 1, {&pageElement, &caption, &link});
  EXPECT_EQ(ErrorId(), errors::kErrWrongElementKind);
}

}  // namespace request_functions
}  // namespace qz::test
