// Controls of a page bound to items of data files, end to end: the module attached to
// the stand-in host, the host's database context (the SQLite stand-in) handed to the
// manager as its default, the page handing it to its controls, and values loaded into
// the controls and stored back, through link levels, fallbacks, a renamed source and
// occurrences. Variable bindings go through the stand-in host's binding accessors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/framework/binding/AttributeItemList.h"
#include "controls/framework/control/tests/ControlTestSupport.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "platform/Module.h"
#include "standins/host/StandInHost.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace {

using standin::CStandinDataContext;
using standin::data::Field;

std::u16string TextOfValue(const CValue& value) {
  CValue copy(value);
  CRefString text;
  static_cast<void>(CValue::ConvertToString(copy, text));
  return text.GetText();
}

// A switch-like control whose two options are its occurrences.
class COptionsControl final : public CTestControl {
 public:
  explicit COptionsControl(CElement* owner) : CTestControl(owner, u"SWITCH", 5) {}
  // The options become children once the switch is in the page (the switch holds them).
  void AddOptions() {
    for (auto*& option : options) option = AddTestControl(this, u"OPTION");
  }
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override {
    if (index < 1 || index > 2) return CTestControl::GetItemByIndex(index, error);
    return options[index - 1]->GetFacade();
  }
  CTestControl* options[2] = {nullptr, nullptr};
};

class BoundDataTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    testing::StandInHost().Reset();
    ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true},
                                                {"NAME", Field::kText, false},
                                                {"CITY", Field::kText, false},
                                                {"OPT", Field::kInteger, false},
                                                {"OPT[2]", Field::kInteger, false}}));
    ASSERT_TRUE(m_data.CreateFile(u"CITY", {{"CODE", Field::kText, true},
                                            {"LABEL", Field::kText, true},
                                            {"COUNTRY", Field::kText, false}}));
    ASSERT_TRUE(m_data.CreateFile(u"COUNTRY", {{"CODE", Field::kText, true}, {"NAME", Field::kText, false}}));
    AddCustomer(1, "Ann", "PAR", 1, 0);
    AddCustomer(2, "Bob", "NCE", 0, 1);
    AddCustomer(3, "Cy", "XXX", 0, 0);  // no such city
    AddCustomer(4, "Di", "", 0, 0);     // no city at all
    Add(u"CITY", {Field::Text("PAR"), Field::Text("Paris"), Field::Text("FR")});
    Add(u"CITY", {Field::Text("NCE"), Field::Text("Nice"), Field::Text("FR")});
    Add(u"COUNTRY", {Field::Text("FR"), Field::Text("France")});
    // What the host does once its database context is open.
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    m_page = new CPage(nullptr, 0);
  }
  void TearDown() override {
    m_page->Release();
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    EngineFixture::TearDown();
  }

  void Add(const char16_t* file, const std::vector<Field>& values) {
    ASSERT_TRUE(m_data.SetBuffer(file, values));
    ASSERT_NE(m_data.Add(file), 0) << m_data.Database().LastError();
  }
  void AddCustomer(int64_t id, const char* name, const char* city, int64_t opt1, int64_t opt2) {
    Add(u"CUSTOMER", {Field::Integer(id), Field::Text(name), Field::Text(city), Field::Integer(opt1),
                      Field::Integer(opt2)});
  }
  // A control of the page bound through its binding property (20).
  CTestControl* Bound(const char16_t* name, const char16_t* binding) {
    CTestControl* control = AddTestControl(m_page, name);
    CValue text;
    RequireRefOk(text.SetText(binding));
    control->SetPropertyByNumber(20, text, 0);
    return control;
  }
  std::u16string Loaded(CTestControl* control) {
    CXError error;
    control->m_value.Clear();
    EXPECT_EQ(control->ReadBoundValue(&error), 1);
    return TextOfValue(control->m_value);
  }
  void Customer(int64_t id) {
    CValue key;
    key.SetInt64(id);
    ASSERT_TRUE(static_cast<IHostDataContext&>(m_data).Seek(u"CUSTOMER", u"ID", key, 0x201000));
  }

  CStandinDataContext m_data;
  CPage* m_page = nullptr;
};

TEST_F(BoundDataTest, ControlsLoadAndStoreItemsOfTheManagersDataContext) {
  CTestControl* name = Bound(u"EDNAME", u"CUSTOMER.NAME");
  EXPECT_EQ(name->GetDataContext(), &m_data);  // the page hands out the manager's default
  Customer(2);
  EXPECT_EQ(Loaded(name), u"Bob");

  // Stored back into the record buffer, then into the file.
  RequireRefOk(name->m_value.SetText(u"Robert"));
  CXError error;
  EXPECT_EQ(name->WriteBoundValue(&error), 1);
  ASSERT_TRUE(m_data.Modify(u"CUSTOMER"));
  Customer(1);
  EXPECT_EQ(Loaded(name), u"Ann");
  Customer(2);
  EXPECT_EQ(Loaded(name), u"Robert");

  // The binding text comes back through property 20 and survives the saved state.
  CValue text;
  name->GetPropertyByNumber(20, text);
  EXPECT_EQ(TextOfValue(text), u"CUSTOMER.NAME");
  CByteBuffer saved;
  name->SaveToBuffer(saved);
  CTestControl* copy = AddTestControl(m_page, u"EDCOPY");
  copy->LoadFromBuffer(saved, nullptr);
  EXPECT_TRUE(copy->Binding().IsBoundToSource(u"customer"));
  EXPECT_EQ(Loaded(copy), u"Robert");
}

TEST_F(BoundDataTest, LinkLevelsLookUpTheDisplayedValueAndFallBackToMarkers) {
  CTestControl* city = Bound(u"EDCITY", u"CUSTOMER.CITY\tCITY.CODE.LABEL");
  CTestControl* country = Bound(u"EDCOUNTRY", u"CUSTOMER.CITY\tCITY.CODE:COUNTRY\tCOUNTRY.CODE.NAME");
  CTestControl* missing = Bound(u"EDMISSING", u"CUSTOMER.NOSUCHITEM");
  const struct {
    int64_t customer;
    const char16_t* city;
    const char16_t* country;
  } cases[] = {
      {1, u"Paris", u"France"},
      {2, u"Nice", u"France"},
      {3, u"###", u"###"},  // the key names no record
      {4, u"###", u"###"},  // an empty key
  };
  for (const auto& c : cases) {
    Customer(c.customer);
    EXPECT_EQ(Loaded(city), c.city) << c.customer;
    EXPECT_EQ(Loaded(country), c.country) << c.customer;
    // The bound file keeps its current record through the lookups.
    EXPECT_EQ(m_data.RecordNumber(u"CUSTOMER"), c.customer);
    EXPECT_EQ(Loaded(missing), u"#####");
  }

  // A binding with link levels is never written back.
  Customer(1);
  RequireRefOk(city->m_value.SetText(u"Lyon"));
  CXError error;
  EXPECT_EQ(city->WriteBoundValue(&error), 1);
  EXPECT_EQ(m_data.Buffer(u"CUSTOMER")[2].bytes, "PAR");
}

TEST_F(BoundDataTest, RenamedSourceAndBadTexts) {
  CTestControl* name = Bound(u"EDNAME", u"CUSTOMER.NAME");
  CTestControl* label = Bound(u"EDLABEL", u"CITY.LABEL");
  ASSERT_TRUE(m_data.CreateFile(u"CLIENT", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}}));
  Add(u"CLIENT", {Field::Integer(7), Field::Text("Eve")});

  CXError error;
  for (CTestControl* control : {name, label}) EXPECT_EQ(control->ApplyBindingText(u"CLIENT=customer", &error), 1);
  EXPECT_EQ(std::u16string(name->GetBindingText()), u"CLIENT.NAME");
  EXPECT_EQ(std::u16string(label->GetBindingText()), u"CITY.LABEL");  // bound elsewhere: left alone
  CValue key;
  key.SetInt64(7);
  ASSERT_TRUE(static_cast<IHostDataContext&>(m_data).Seek(u"CLIENT", u"ID", key, 0x201000));
  EXPECT_EQ(Loaded(name), u"Eve");

  // A text that does not parse: 310075 from the binding property, nothing bound.
  CValue bad;
  RequireRefOk(bad.SetText(u"NODOT"));
  try {
    name->SetPropertyByNumber(20, bad, 0);
    ADD_FAILURE() << "no error";
  } catch (const CXError& thrown) {
    EXPECT_EQ(thrown.GetId(), errors::kErrBindingSyntax);
  }
  EXPECT_TRUE(name->Binding().Path().Level(0).m_sSource.IsEmpty());
}

TEST_F(BoundDataTest, OccurrencesTravelOneSubscriptEach) {
  auto* options = new COptionsControl(m_page);
  m_page->AddChild(options, true);
  options->Release();
  options->AddOptions();
  CXError error;
  options->Binding().SetBindingText(options, u"CUSTOMER.OPT", &error);
  const struct {
    int64_t customer;
    const char16_t* first;
    const char16_t* second;
  } cases[] = {{1, u"1", u"0"}, {2, u"0", u"1"}};
  for (const auto& c : cases) {
    Customer(c.customer);
    EXPECT_TRUE(options->Binding().LoadOccurrences(options, 2, &error));
    EXPECT_EQ(TextOfValue(options->options[0]->m_value), c.first);
    EXPECT_EQ(TextOfValue(options->options[1]->m_value), c.second);
  }
  // Both options on for customer 3, stored and read back from the file.
  Customer(3);
  for (CTestControl* option : options->options) option->m_value.SetInt64(1);
  EXPECT_TRUE(options->Binding().StoreOccurrences(options, 2, &error));
  ASSERT_TRUE(m_data.Modify(u"CUSTOMER"));
  Customer(1);
  Customer(3);
  const std::vector<Field> record = m_data.Buffer(u"CUSTOMER");
  EXPECT_EQ(record[3].integer, 1);
  EXPECT_EQ(record[4].integer, 1);
  EXPECT_EQ(options->options[0]->GetRefCount(), 1);  // every occurrence facade was released
}

// An appointment of the organizer: its attributes by id.
class CTestAppointment final : public IAppointment {
 public:
  void SetAttribute(int32_t id, const CValue& value) override { attributes[id].Assign(value); }
  bool GetAttribute(int32_t id, CValue& value) override {
    auto found = attributes.find(id);
    if (found == attributes.end()) return false;
    value.Assign(found->second);
    return true;
  }
  std::map<int32_t, CValue> attributes;
};

TEST_F(BoundDataTest, AppointmentAttributesTravelToAndFromTheSource) {
  CTestControl* organizer = AddTestControl(m_page, u"ORGANIZER");
  CAttributeItemList list;
  list.m_sSource.Set(u"CUSTOMER");
  list.SetOwner(organizer);
  list.SetItem(100, u"NAME", 0);                  // the title
  list.SetItem(2, u"OPT", 0);
  list.SetItem(0, u"CUSTOMER.CITY\tCITY.LABEL.CODE", 0);  // the label shown, its code stored
  list.SetItem(1, u"NAME", 0);                    // the title's item again: never written
  CTestAppointment appointment;

  Customer(2);
  CValue values[2];
  for (int32_t i = 0; i < 2; ++i) EXPECT_TRUE(list.ReadEntryValue(list.GetEntry(i), organizer, &m_data, values[i]));
  list.WriteValuesToAppointment(values, 2, appointment);
  EXPECT_EQ(appointment.attributes[100].GetTypeCode(), kTypeWideOwned);
  EXPECT_EQ(TextOfValue(appointment.attributes[100]), u"Bob");
  EXPECT_EQ(TextOfValue(appointment.attributes[2]), u"0");
  CValue read;
  ReadFromAppointment(appointment, 2, read);
  EXPECT_EQ(read.GetTypeCode(), kTypeUInt32);
  ReadFromAppointment(appointment, 55, read);  // unknown attribute
  EXPECT_EQ(read.GetTypeCode(), kTypeWideText);
  // Start and end take numbers as they are and texts only when they read as a date-time.
  const struct {
    const char16_t* text;
    bool taken;
  } dates[] = {{u"2026121409300000", true}, {u"20261214", false}, {u"tomorrow", false}, {u"2026131409300000", false}};
  for (const auto& d : dates) {
    CTestAppointment empty;
    CValue date;
    RequireRefOk(date.SetText(d.text));
    WriteToAppointment(empty, 3, date);
    EXPECT_EQ(empty.attributes.count(3), d.taken ? 1u : 0u) << (&d - dates);
  }
  CTestAppointment numbers;
  WriteToAppointment(numbers, 4, CValue::CValueFromInt(5));
  EXPECT_EQ(numbers.attributes[4].GetTypeCode(), CValue::CValueFromInt(5).GetTypeCode());

  RequireRefOk(appointment.attributes[100].SetText(u"Roberta"));
  appointment.attributes[2].SetInt(1);
  RequireRefOk(appointment.attributes[0].SetText(u"Paris"));
  RequireRefOk(appointment.attributes[1].SetText(u"Other"));
  CXError error;
  EXPECT_TRUE(list.StoreAppointmentToSource(organizer, appointment, &m_data, &error));
  ASSERT_TRUE(m_data.Modify(u"CUSTOMER"));
  Customer(1);
  Customer(2);
  const std::vector<Field> record = m_data.Buffer(u"CUSTOMER");
  EXPECT_EQ(record[1].bytes, "Roberta");
  EXPECT_EQ(record[2].bytes, "PAR");
  EXPECT_EQ(record[3].integer, 1);

  // A label that names no city: 310164, nothing written.
  RequireRefOk(appointment.attributes[0].SetText(u"Atlantis"));
  EXPECT_FALSE(list.StoreAppointmentToSource(organizer, appointment, &m_data, &error));
  EXPECT_EQ(error.GetId(), errors::kErrAttributeLink);
  EXPECT_EQ(m_data.Buffer(u"CUSTOMER")[2].bytes, "PAR");
}

// The stand-in host's binding controls (not in HostStubClient: looked up here).
struct BindingHost {
  BindingHost() {
    platform::ModuleHandle host = testing::StandInHost().Handle();
    define = platform::GetModuleFunction<void (*)(const char16_t*)>(host, "HostStub_DefineVariable");
    answer = platform::GetModuleFunction<void (*)(const char*, intptr_t)>(host, "HostStub_SetBindingAnswer");
    live = platform::GetModuleFunction<int32_t (*)()>(host, "HostStub_GetLiveAccessors");
    peers = platform::GetModuleFunction<int32_t (*)()>(host, "HostStub_GetLivePeers");
  }
  void (*define)(const char16_t*) = nullptr;
  void (*answer)(const char*, intptr_t) = nullptr;
  int32_t (*live)() = nullptr;
  int32_t (*peers)() = nullptr;
};

std::vector<std::string> BindingCalls() {
  std::vector<std::string> names;
  for (const HostStubCall& call : testing::StandInHost().Calls()) {
    const std::string name = call.szName;
    if (name.rfind("Binding.", 0) == 0) names.push_back(name.substr(8) + (call.szText[0] ? " " + std::string(call.szText) : ""));
  }
  return names;
}

TEST_F(BoundDataTest, VariableBindingsGoThroughTheHostsAccessors) {
  BindingHost host;
  ASSERT_TRUE(host.define && host.answer && host.live);
  host.define(u"gsName");
  const int32_t before = host.live();

  CTestControl* known = Bound(u"EDVAR", u":gsName");
  CXError error;
  EXPECT_EQ(known->ReadBoundValue(&error), 1);
  EXPECT_EQ(known->WriteBoundValue(&error), 1);
  EXPECT_EQ(BindingCalls(), (std::vector<std::string>{"CreateAccessor", "BindVariable gsName", "LoadVariable",
                                                      "StoreVariable"}));
  // The accessor was handed the control as the link's owner.
  const auto loads = testing::StandInHost().CallsNamed("Binding.LoadVariable");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].anArgs[1], reinterpret_cast<intptr_t>(known->GetElementObject()));
  EXPECT_EQ(host.live(), before + 1);

  // A variable the host does not know: refused, the binding text heads the message.
  CXError refused;
  EXPECT_EQ(AddTestControl(m_page, u"EDOTHER")->ApplyBindingText(u":gsOther", &refused), 1);
  EXPECT_EQ(std::u16string(refused.GetMessage()).rfind(u":gsOther", 0), 0u);

  // The host refuses a transfer: the read fails.
  host.answer("LoadVariable", 0);
  EXPECT_EQ(known->ReadBoundValue(&error), 0);

  // Detaching the control lets the link go: unbound and released.
  testing::StandInHost().Reset();
  known->Detach(nullptr);
  EXPECT_EQ(BindingCalls(), (std::vector<std::string>{"Unbind", "Release"}));
  EXPECT_EQ(host.live(), before + 1);  // the refused control's accessor stays with it
}

TEST_F(BoundDataTest, AppointmentEntriesTravelThroughTheHostsAccessors) {
  BindingHost host;
  ASSERT_TRUE(host.answer);
  CTestControl* organizer = AddTestControl(m_page, u"ORGANIZER");
  CAttributeItemList list;
  list.m_sSource.Set(u"CUSTOMER");
  list.SetOwner(organizer);
  list.SetItem(100, u"NAME", 0);
  list.SetItem(2, u"OPT", 0);
  CXError error;
  ASSERT_TRUE(list.BindAll(nullptr, &error));
  list.SetItem(101, u"DONE", 1);  // added after the binding: an accessor, no bound item
  ASSERT_NE(list.GetEntry(2).m_oBinding.Link().GetAccessor(), nullptr);
  CTestAppointment appointment;
  testing::StandInHost().Reset();
  EXPECT_TRUE(list.LoadUnboundIntoAppointment(appointment, nullptr, &error));
  EXPECT_EQ(BindingCalls(), std::vector<std::string>{"LoadIntoElement"});  // the unbound entry only

  // The element handed to the host carries the entry's attribute as its value.
  testing::StandInHost().Reset();
  EXPECT_TRUE(list.TransferEntry(list.GetEntry(0), appointment, nullptr, &error));
  EXPECT_EQ(BindingCalls(), (std::vector<std::string>{"StoreFromElement", "LoadIntoElement"}));
  testing::StandInHost().Reset();
  host.answer("StoreFromElement", 0);
  EXPECT_FALSE(list.TransferEntry(list.GetEntry(0), appointment, nullptr, &error));
  EXPECT_EQ(BindingCalls(), std::vector<std::string>{"StoreFromElement"});  // refused: no load

  // A bind the host refuses puts the entry's text in front of the message.
  host.answer("BindItem", 0);
  CXError refused;
  EXPECT_FALSE(list.BindAll(nullptr, &refused));
  EXPECT_EQ(std::u16string(refused.GetMessage()).rfind(u"NAME", 0), 0u);
}

TEST_F(BoundDataTest, ControlsKeepTheHostPeerTheyAskedFor) {
  BindingHost host;
  ASSERT_TRUE(host.answer && host.peers);
  auto* control = new CTestControl(m_page, u"EDPEER");
  EXPECT_EQ(control->GetHostPeer(), nullptr);  // a host that makes none: asked again later
  host.answer("CreatePeer", 1);
  const int32_t before = host.peers();
  IElementObject* peer = control->GetHostPeer();
  ASSERT_NE(peer, nullptr);
  IElementObject* again = control->GetHostPeer();
  EXPECT_EQ(again, peer);
  again->Release();
  peer->Release();
  EXPECT_EQ(host.peers(), before + 1);  // the control keeps its own reference
  EXPECT_EQ(testing::StandInHost().CallsNamed("Binding.CreatePeer").size(), 2u);
  control->Release();
  EXPECT_EQ(host.peers(), before);
}

}  // namespace
}  // namespace qz::test
