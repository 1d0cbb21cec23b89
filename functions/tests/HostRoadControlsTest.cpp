// Operations as a host meets them: the module attached through its exports with the
// stand-in host, a page made by the manager from a saved state, and the page's
// controls reached through their facades. No double stands inside the module.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/element/CloneRecord.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/FontProperties.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SavedChildren.h"
#include "drawing/fonts/FontValue.h"
#include "engine/host/PageComponent.h"
#include "engine/page/tests/PageTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "functions/FunctionTable.h"
#include "standins/host/HostVmCallStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

CValue Int(int32_t n) { return CValue::CValueFromInt(n); }
CValue Bool(int32_t b) {
  CValue value;
  value.SetBoolean(b);
  return value;
}
CValue Real(double d) {
  CValue value;
  value.SetDouble(d);
  return value;
}
CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

CElement* MakeRoadControl(int32_t type, CContainerElement* /*owner*/) {
  if (type <= 1 || type > 133) return nullptr;
  // As the registry's creators do: construction, then AfterCreate (the style record).
  auto* control = new CTrackedControl(type, "");
  control->AfterCreate();
  return control;
}

class HostRoadTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ControlServices().framework.savedChildFactory.store(&MakeRoadControl);
  }
  void TearDown() override {
    for (CElementFacade* facade : m_facades) facade->Release();
    m_facades.clear();
    if (m_page) m_page->Release();
    m_page = nullptr;
    ResetModule();
    ControlServices().framework.hostFlag4.store(false);
    ControlServices().framework.savedChildFactory.store(nullptr);
    EngineFixture::TearDown();
  }

  // A page with an edit "EDT1" and a static "STC1", made by the manager from its saved
  // state as a host hands it over; its facade is kept until the end of the test.
  CPage& OpenPage() {
    CElementRef made(new CPage(nullptr, 0));
    CPage& description = *static_cast<CPage*>(made.Get());
    description.AfterCreate();
    description.SetName(u"PAGE_A");
    AddTracked(&description, 2, "EDT1")->AfterCreate();
    AddTracked(&description, 3, "STC1")->AfterCreate();
    CByteBuffer state;
    description.SaveToBuffer(state);
    CXError error;
    m_page = Main()->CreatePageFromState(&state, 0, &error);
    EXPECT_NE(m_page, nullptr) << error.GetId();
    return *static_cast<CPage*>(&m_page->GetElement());
  }
  IPageEngineMain* Main() const { return Manager().GetMainInterface(); }
  // The facade of a control of the page (its reference is dropped at the end of the test).
  CElementFacade* Facade(CPage& page, const char* alias) {
    CElement* element = page.FindElementByName(alias, false);
    EXPECT_NE(element, nullptr) << alias;
    if (!element) return nullptr;
    m_facades.push_back(element->GetFacade());
    return m_facades.back();
  }
  CControl& Control(CPage& page, const char* alias) { return *page.FindElementByName(alias, false)->AsControl(); }

  CElementFacade* m_page = nullptr;
  std::vector<CElementFacade*> m_facades;
};

// A wrapped error without an error object goes to the host's error sink through the
// control, even on a page that sends its reports as warnings.
TEST_F(HostRoadTest, WrappedErrorsReachTheErrorSinkThroughTheControl) {
  CPage& page = OpenPage();
  page.GetContextHolder()->Attach(Host(), &page);
  page.SetFlagsBits(1);
  CXError inner;
  inner.SetError(310016, u"X");
  CXError outer;
  CControl::ReportWrappedError(&Control(page, "EDT1"), true, u"Proc", &outer, inner);
  EXPECT_EQ(outer.GetId(), 310136);
  EXPECT_NE(std::u16string(outer.GetMessage()).find(u"Proc"), std::u16string::npos);
  EXPECT_TRUE(Calls("Exec.ReportError").empty());  // the caller has the error

  CControl::ReportWrappedError(&Control(page, "EDT1"), false, u"Read", nullptr, inner);
  const auto reported = Calls("Exec.ReportError");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].anArgs[0], 310085);
  EXPECT_TRUE(Calls("Exec.ReportWarning").empty());

  page.GetContextHolder()->Detach(false, false);
}

// The host's permission is asked unless host flag 4 is set, whatever mode the host
// execution object answers.
TEST_F(HostRoadTest, PropertyPermissionFollowsHostFlag4) {
  CPage& page = OpenPage();
  m_exec.SetAnswer("GetMode", 4);
  page.GetContextHolder()->Attach(Host(), &page);
  m_exec.SetAnswer("IsPropertyAllowed", 0);
  CElement* edit = &Control(page, "EDT1");
  EXPECT_THROW(CheckPropertyAllowed(edit, 18, 310184), CXError);
  ControlServices().framework.hostFlag4.store(true);
  EXPECT_NO_THROW(CheckPropertyAllowed(edit, 18, 310184));
  ControlServices().framework.hostFlag4.store(false);
  m_exec.SetAnswer("IsPropertyAllowed", 1);
  EXPECT_NO_THROW(CheckPropertyAllowed(edit, 18, 310184));
  page.GetContextHolder()->Detach(false, false);
}

// The font, opacity and alignment properties of a control, set and read by number
// through the manager as the host does.
TEST_F(HostRoadTest, FontOpacityAndAlignmentPropertiesOfAControl) {
  CPage& page = OpenPage();
  CElementFacade* edit = Facade(page, "EDT1");
  ASSERT_NE(edit, nullptr);
  auto set = [&](int32_t property, const CValue& value) { return Main()->SetPropertyByNumber(edit, property, value); };
  auto get = [&](int32_t property) {
    CValue out;
    Main()->GetPropertyByNumber(edit, property, out);
    return out;
  };
  struct Case {
    int32_t property;
    CValue value;
    CValue expected;
  };
  const Case cases[] = {
      {47, Int(1), Bool(1)},
      {47, Int(0), Bool(0)},
      {47, Int(1200), Int(900)},
      {47, Int(50), Int(100)},
      {48, Bool(1), Bool(1)},
      {50, Bool(1), Bool(1)},
      {49, Text(u"Verdana"), Text(u"Verdana")},
      {49, Text(u"A face name much longer than thirty-one characters"), Text(u"A face name much longer than th")},
      {51, Int(12), Real(12.0)},
      {51, Text(u"large"), Text(u"large")},
      {52, Int(140), Int(100)},
      {52, Int(-5), Int(0)},
      {53, Int(2), Int(2)},
      {54, Int(1), Int(1)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(set(c.property, c.value), 1) << c.property;
    CValue read = get(c.property);
    EXPECT_EQ(read.GetTypeCode(), c.expected.GetTypeCode()) << c.property;
    EXPECT_EQ(std::u16string(read.GetTextPtr()), std::u16string(CValue(c.expected).GetTextPtr())) << c.property;
  }
  // The alignments keep each other; the font attributes keep each other.
  EXPECT_EQ(get(53).GetDouble(), 2);
  EXPECT_EQ(get(48).GetAsBoolean(0), 1);

  // A size in points gives the height -(n x 4/3): 9 points are 12 pixels high.
  ASSERT_EQ(set(51, Int(9)), 1);
  CValue whole = get(46);
  ASSERT_EQ(whole.GetTypeCode(), kFontValueType);
  void* record = nullptr;
  ASSERT_EQ(whole.GetCountedRecord(record), kValueDone);
  auto* font = static_cast<CFontValue*>(record);
  EXPECT_EQ(font->nSize, 9);
  EXPECT_EQ(font->nStyle & (kFontStyleItalic | kFontStyleUnderline | kFontStyleBold),
            kFontStyleItalic | kFontStyleUnderline);
  EXPECT_EQ(std::u16string(font->szFace), u"A face name much longer than th");
  EXPECT_EQ(font->nColour, 0);  // the control's text colour

  // The whole font goes back, with its colour, to another control.
  font->nColour = 0x123456;
  font->nStyle = kFontStyleBold;
  CElementFacade* other = Facade(page, "STC1");
  ASSERT_EQ(Main()->SetPropertyByNumber(other, 46, whole), 1);
  CValue bold;
  Main()->GetPropertyByNumber(other, 47, bold);
  EXPECT_EQ(bold.GetAsBoolean(0), 1);
  CValue colour;
  Main()->GetPropertyByNumber(other, 10, colour);
  EXPECT_EQ(colour.GetDouble(), 0x123456);
  CValue size;
  Main()->GetPropertyByNumber(other, 51, size);
  EXPECT_EQ(size.GetDouble(), 9.0);
}

// A container's output preparation reduces an absolute path held in its shared value
// to the path the browser asks for (here, without a web folder, the file name).
TEST_F(HostRoadTest, OutputPreparationReducesTheSharedResourcePath) {
  CPage& page = OpenPage();
  CElementFacade* edit = Facade(page, "EDT1");
  ASSERT_EQ(Main()->SetPropertyByNumber(edit, 122, Text(u"C:\\Site\\images\\fond.png")), 1);
  page.PrepareOutput(0);
  CValue out;
  Main()->GetPropertyByNumber(edit, 122, out);
  EXPECT_EQ(std::u16string(out.GetTextPtr()), u"fond.png");
  ASSERT_EQ(Main()->SetPropertyByNumber(edit, 122, Text(u"images/fond.png")), 1);
  page.PrepareOutput(0);
  Main()->GetPropertyByNumber(edit, 122, out);
  EXPECT_EQ(std::u16string(out.GetTextPtr()), u"images/fond.png");  // relative: unchanged
}

// A detached container tells the manager, which tells the request and lets the page
// forget the element (its cached alias lookups among them).
TEST_F(HostRoadTest, DetachTellsTheRequestAndThePage) {
  CPage& page = OpenPage();
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  CControl& edit = Control(page, "EDT1");
  CElementFacade* facade = Facade(page, "EDT1");  // the element has a facade
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(page.FindElementByName("EDT1", false), &edit);
  const size_t cached = page.GetAliasCacheSize();
  ASSERT_GT(cached, 0u);
  edit.Detach(nullptr);
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_EQ(std::count(log.begin(), log.end(), "SetChangedElement object"), 1);
  EXPECT_EQ(page.GetAliasCacheSize(), cached - 1);
}

// Rendering a control's image asks for a control of the image family: any other is
// error 310044 with its name and type label.
TEST_F(HostRoadTest, ControlImagesComeFromTheImageFamilyOnly) {
  CPage& page = OpenPage();
  CElementFacade* edit = Facade(page, "EDT1");
  CValue out;
  int32_t kind = -1;
  CXError error;
  int source = 0;
  EXPECT_EQ(Main()->RenderControlImage(edit, nullptr, 0, out, kind, &error), 0);
  EXPECT_TRUE(error.IsCleared());  // without a source nothing is asked
  EXPECT_EQ(Main()->RenderControlImage(edit, &source, 0, out, kind, &error), 0);
  EXPECT_EQ(error.GetId(), 310044);
  EXPECT_NE(std::u16string(error.GetMessage()).find(u"EDT1"), std::u16string::npos);
}

// The image object and the Unicode service are asked of the host once and kept until
// the manager ends.
TEST_F(HostRoadTest, ImageObjectAndUnicodeServiceAreAskedOnceAndKept) {
  CXError error;
  IComUnknown* image = Manager().GetImageObject(&error);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Manager().GetImageObject(&error), image);
  EXPECT_EQ(Calls("ImageService.GetImageObject").size(), 1u);
  EXPECT_EQ(Calls("ImageService.Released").size(), 1u);  // the service is let go at once
  IComUnknown* unicode = Manager().GetUnicodeService(&error);
  ASSERT_NE(unicode, nullptr);
  EXPECT_EQ(Manager().GetUnicodeService(&error), unicode);
  size_t asked = 0;
  for (const auto& call : Calls("GetService")) asked += std::string(call.szText) == "UnicodeManager";
  EXPECT_EQ(asked, 1u);
  EXPECT_TRUE(Calls("ImageObject.Released").empty());
  ResetModule();  // the manager ends with the module
  EXPECT_EQ(Calls("ImageObject.Released").size(), 1u);
  EXPECT_EQ(Calls("UnicodeManager.Released").size(), 1u);
}

// A clone copy takes over from its origin: a copy of the clone root gets the alias the
// clone record maps the origin to and a clone record of its own; a copy of another
// member gets the alias only.
TEST_F(HostRoadTest, CloneCopiesTakeTheAliasAndCloneRecordOfTheirOrigin) {
  CPage& page = OpenPage();
  CControl& origin = Control(page, "EDT1");
  origin.SetCloneRecord(new CCloneRecord(origin, u"clone text"));
  origin.GetCloneRecord()->EnterAlias("EDT1_2", origin);
  CElementRef copy(MakeRoadControl(2, nullptr));
  auto& root = *static_cast<CControl*>(copy.Get());
  ASSERT_EQ(root.CopyStateFrom(origin), 1);
  EXPECT_STREQ(root.GetAlias(), "EDT1_2");
  ASSERT_NE(root.GetCloneRecord(), nullptr);
  EXPECT_NE(root.GetCloneRecord(), origin.GetCloneRecord());
  EXPECT_EQ(std::u16string(root.GetCloneInfo()), u"clone text");
  EXPECT_EQ(root.GetCloneState(), 2);

  CControl& member = Control(page, "STC1");
  page.SetCloneRecord(new CCloneRecord(page, u"page clone"));  // the member's nearest record
  page.GetCloneRecord()->EnterAlias("STC1_2", member);
  CElementRef memberCopy(MakeRoadControl(3, nullptr));
  auto& copied = *static_cast<CControl*>(memberCopy.Get());
  ASSERT_EQ(copied.CopyStateFrom(member), 1);
  EXPECT_STREQ(copied.GetAlias(), "STC1_2");
  EXPECT_EQ(copied.GetCloneRecord(), nullptr);
}

// The element as the given part of itself, as a host's part function sees it.
int32_t RecordPart(CElement* element, int32_t part, intptr_t a, intptr_t b) {
  *reinterpret_cast<CElement**>(a) = element;
  return part + int32_t(b);
}

// The host-facing interface answers what the element holds: the clone record's text
// through the facade (slot 48), the element itself to a part function, and a helper
// object of the host's own.
TEST_F(HostRoadTest, TheHostFacingInterfaceAnswersTheElementsOwnState) {
  CPage& page = OpenPage();
  CControl& edit = Control(page, "EDT1");
  CElementFacade* facade = Facade(page, "EDT1");
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetCloneInfo(), nullptr);
  edit.SetCloneRecord(new CCloneRecord(edit, u"clone text"));
  ASSERT_NE(facade->GetCloneInfo(), nullptr);
  EXPECT_EQ(std::u16string(facade->GetCloneInfo()), u"clone text");

  CElement* seen = nullptr;
  EXPECT_EQ(facade->GetElement().CallOnPart(&RecordPart, 3, reinterpret_cast<intptr_t>(&seen), 4), 7);
  EXPECT_EQ(seen, &edit);
  EXPECT_EQ(edit.CallOnPart(nullptr, 3, 0, 0), 0);

  IHostCountedObject* helper = facade->CreateHelperObject();
  ASSERT_NE(helper, nullptr);
  helper->Release();
}

int32_t ReadRoadArgument(void* storage, int32_t kind, void* out) {
  if (kind == kHostStubReadValue) *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  if (kind == kHostStubReadText) {
    static_cast<void>(CValue::CopyAsString(*static_cast<CValue*>(storage), 0, nullptr, *static_cast<CRefString*>(out)));
  }
  return 1;
}

// Functions 1 and 35, called by the virtual machine with the module's component: the
// text and the further arguments, one per line, go into the current request's answer.
TEST_F(HostRoadTest, FunctionsOneAndThirtyFiveWriteTheirLinesToTheAnswer) {
  standin::HostVmCallClient vm{testing::StandInHost().Handle()};
  ASSERT_TRUE(vm.IsLoaded());
  vm.SetArgumentReader(&ReadRoadArgument);
  auto* component = static_cast<CComponentObject*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  auto call = [&](uint32_t number, std::vector<void*> arguments) {
    const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[0];
    HostStubVmAnswer answer{};
    vm.Call(reinterpret_cast<void*>(overload.pfnStub), component, number - 1, arguments.data(),
            static_cast<uint32_t>(arguments.size()), answer);
    return answer;
  };
  const char16_t* text = u"<b>total</b>";
  CValue two = Int(2);
  CValue three = Text(u"trois");
  call(1, {&text, &two, &three});
  call(35, {&text});
  EXPECT_TRUE(component->GetError()->IsCleared());
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_NE(std::find(log.begin(), log.end(), "WriteAnswerText <b>total</b>\r\n2\r\ntrois 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "WriteAnswerText <b>total</b> 1"), log.end());

  // Without a current request nothing is written, and no error is raised.
  m_web.SetThreadRequest(nullptr);
  call(1, {&text});
  EXPECT_TRUE(component->GetError()->IsCleared());
  m_web.SetThreadRequest(m_request);
  EXPECT_EQ(component->Destroy(), 0);
}

TEST(FontHeight, PointsRoundToTheNearestPixelAndHalvesTowardZero) {
  EXPECT_EQ(FontHeightFromPoints(12), -16);
  EXPECT_EQ(FontHeightFromPoints(10), -13);    // 13.33
  EXPECT_EQ(FontHeightFromPoints(11), -15);    // 14.67
  EXPECT_EQ(FontHeightFromPoints(0.375), 0);   // exactly 0.5
  EXPECT_EQ(FontHeightFromPoints(1.125), -1);  // exactly 1.5
  EXPECT_EQ(FontHeightFromPoints(-3), 4);
  EXPECT_EQ(FontHeightFromPoints(1e300), -INT32_MAX);
}

}  // namespace
}  // namespace qz::test
