// The control base: size and boxes, positions and their checks, colours, pending
// value, planes, page membership, painter notifications.
#include <gtest/gtest.h>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/facades/ControlFacade.h"
#include "foundation/errors/XError.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

class ControlTest : public ElementFixture {
 protected:
  int32_t ErrorOfSet(CElement* element, int32_t property, int32_t value) {
    try {
      element->SetPropertyByNumber(property, CValue::CValueFromInt(value), 0);
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  }
  int32_t Get(CElement* element, int32_t property) {
    CValue result;
    element->GetPropertyByNumber(property, result);
    int32_t out = 0;
    static_cast<void>(result.GetInt(out));
    return out;
  }
};

TEST_F(ControlTest, SizeAndBoxesGiveTheInnerSize) {
  CTestVisualPage page(u"P");
  CTestControl* edit = AddTestControl(&page, u"E");
  edit->SetSize(-5, -7);
  EXPECT_EQ(edit->GetWidth(), 0);
  EXPECT_EQ(edit->GetHeight(), 0);
  EXPECT_TRUE(edit->innerChanges.empty());
  edit->SetSize(100, 40);
  ASSERT_EQ(edit->innerChanges.size(), 1u);
  EXPECT_EQ(edit->innerChanges[0], (std::vector<int32_t>{0, 0, 100, 40}));
  edit->SetSize(100, 40);  // unchanged: no call
  EXPECT_EQ(edit->innerChanges.size(), 1u);
  EXPECT_EQ(edit->SetMargins(CBox{1, 2, 3, 4}, CBox{1, 1, 1, 1}, CBox{10, 0, 10, 0}), 1);
  EXPECT_EQ(edit->GetInnerWidth(), 100 - 1 - 3 - 1 - 1 - 10 - 10);
  EXPECT_EQ(edit->GetInnerHeight(), 40 - 2 - 4 - 1 - 1);
  EXPECT_EQ(edit->innerChanges.size(), 2u);
  edit->SetSize(5, 5);  // boxes larger than the size: inner size 0
  EXPECT_EQ(edit->GetInnerWidth(), 0);
  EXPECT_EQ(edit->GetInnerHeight(), 0);
}

TEST_F(ControlTest, CodeMayMoveOrResizeOnlyWhatTheBindingAllows) {
  CTestVisualPage page(u"P");
  CTestControl* edit = AddTestControl(&page, u"E");
  struct Case {
    int32_t property;
    int32_t permissionBit;
  };
  for (const Case& c : {Case{5, 7}, Case{6, 6}, Case{41, 4}, Case{42, 5}}) {
    SCOPED_TRACE(c.property);
    edit->SetBindingFlag(c.permissionBit, false);
    edit->SetBindingFlag(1, false);
    edit->SetBindingFlag(8, false);
    const int32_t before = Get(edit, c.property);
    EXPECT_EQ(ErrorOfSet(edit, c.property, 77), 310113);
    EXPECT_EQ(Get(edit, c.property), before);  // unchanged
    edit->SetBindingFlag(8, true);              // positioned inside a looper row
    EXPECT_EQ(ErrorOfSet(edit, c.property, 77), 310185);
    edit->SetBindingFlag(8, false);
    edit->SetBindingFlag(1, true);
    EXPECT_EQ(ErrorOfSet(edit, c.property, 77), 310185);
    edit->SetBindingFlag(c.permissionBit, true);
    EXPECT_EQ(ErrorOfSet(edit, c.property, 77), 0);
    EXPECT_EQ(Get(edit, c.property), 77);
  }
  // A size change is also allowed by the owner's option bit 0; host flag 4 allows all.
  CTestControl* other = AddTestControl(&page, u"F");
  EXPECT_EQ(ErrorOfSet(other, 6, 30), 310113);
  ControlServices().framework.hostFlag4.store(true);
  EXPECT_EQ(ErrorOfSet(other, 6, 30), 0);
  EXPECT_EQ(ErrorOfSet(other, 41, 3), 0);
  ControlServices().framework.hostFlag4.store(false);
}

TEST_F(ControlTest, PositionsFollowTheOwnersPaddingAndThePageOffset) {
  CTestVisualPage page(u"P");
  page.SetMargins(CBox{}, CBox{}, CBox{7, 9, 0, 0});
  page.childOffset = 100;
  CTestControl* edit = AddTestControl(&page, u"E");
  edit->SetBindingFlag(4, true);
  edit->SetBindingFlag(5, true);
  ASSERT_EQ(ErrorOfSet(edit, 41, 50), 0);
  ASSERT_EQ(ErrorOfSet(edit, 42, 20), 0);
  EXPECT_EQ(edit->GetX(), 50 + 100 - 7);
  EXPECT_EQ(edit->GetY(), 20 - 9);
  EXPECT_EQ(Get(edit, 41), 50);
  EXPECT_EQ(Get(edit, 42), 20);
  // The absolute position is the one of the last refresh.
  EXPECT_EQ(Get(edit, 126), -100 + 7);
  edit->Refresh(0, 0);
  EXPECT_EQ(Get(edit, 126), 50);
  EXPECT_EQ(Get(edit, 127), 20);
}

TEST_F(ControlTest, ColoursTakeDefaultsAndReduceOnRead) {
  CTestVisualPage page(u"P");
  CTestControl* edit = AddTestControl(&page, u"E");
  struct Case {
    int32_t set;
    uint32_t stored;
    int32_t read;
  };
  edit->SetTextColour(0x123456);
  edit->PrepareOutput(0);  // the default colours become those of this output
  for (const Case& c : {Case{0x00FF00, 0x00FF00, 0x00FF00}, Case{-3, 0x123456, 0x123456},
                        Case{-2, 0xF2000000, 0xFFFFFF}, Case{-1, 0xFFFFFFFF, -1},
                        Case{static_cast<int32_t>(0xFF000000), 0xFF000000, -1},
                        Case{static_cast<int32_t>(0xFF000001), 0xFF000001, -1},
                        Case{static_cast<int32_t>(0xFBADC0DE), 0xFBADC0DE, -1},
                        Case{0x1000000, 0x1000000, 0xFFFFFF}}) {
    SCOPED_TRACE(c.set);
    ASSERT_EQ(ErrorOfSet(edit, 10, c.set), 0);
    uint32_t colour = 0;
    edit->GetTextColour(colour);
    EXPECT_EQ(colour, c.stored);
    EXPECT_EQ(Get(edit, 10), c.read);
  }
  // The background's default is "no background" until an output says otherwise.
  ASSERT_EQ(ErrorOfSet(edit, 11, -3), 0);
  EXPECT_EQ(Get(edit, 11), -1);
}

TEST_F(ControlTest, PendingValueIsAppliedAtEachOutput) {
  CTestVisualPage page(u"P");
  page.runMode = 1;
  CTestControl* edit = AddTestControl(&page, u"E");
  edit->PrepareOutput(0);
  EXPECT_EQ(edit->valueSets, 0);  // nothing pending
  CValue narrow;
  RequireRefOk(narrow.SetBufferFromText("abc"));
  edit->SetPropertyByNumber(16, narrow, 0);
  EXPECT_TRUE(CValue::IsWideText(edit->GetPendingValue().GetTypeCode()));
  edit->PrepareOutput(0);
  edit->PrepareOutput(0);
  EXPECT_EQ(edit->valueSets, 2);
  CRefString text;
  static_cast<void>(edit->m_value.GetAsString(text, nullptr));
  EXPECT_TRUE(text.Compare(u"abc") == 0);
  // Each application records a change of property 1 for the page.
  ASSERT_EQ(page.changes.size(), 2u);
  EXPECT_EQ(page.changes[0].second, 1);
  // RefreshValue applies it without recording; a pending table refresh records nothing.
  edit->RefreshValue(0, 0);
  EXPECT_EQ(page.changes.size(), 2u);
  CRefreshRecord record{1};
  EXPECT_EQ(edit->ExchangeRefreshRecord(&record), nullptr);
  edit->PrepareOutput(0);
  EXPECT_EQ(page.changes.size(), 2u);
  EXPECT_EQ(edit->ExchangeRefreshRecord(nullptr), &record);
  // A kind without a value setter keeps its pending value and goes on.
  auto* plain = new CTestControl(&page, u"S", 3, false);
  page.AddChild(plain, true);
  plain->Release();
  plain->SetPropertyByNumber(16, CValue::CValueFromInt(4), 0);
  EXPECT_EQ(plain->ApplyPendingValueGuarded(0), 1);
  EXPECT_FALSE(plain->IsApplyingValue());
  EXPECT_FALSE(plain->GetPendingValue().IsEmpty());
}

TEST_F(ControlTest, PlanesTextAndInPlaneAnswer) {
  CTestVisualPage page(u"P");
  CTestControl* edit = AddTestControl(&page, u"E");
  struct Case {
    const char16_t* text;
    const char16_t* back;
  };
  for (const Case& c : {Case{u"3,5,2", u"3,2,5"}, Case{u"0,4", u"1,4"}, Case{u"2,2,3", u"2,3"},
                        Case{u"x,-1,7", u"1,7"}, Case{u"", u"1"}, Case{u"99999999999,1", u"2147483647,1"}}) {
    edit->SetNumberListText(c.text);
    COwnedString out;
    edit->GetNumberListText(out);
    EXPECT_TRUE(out.Equals(c.back)) << std::string(out.GetText(), out.GetText() + out.Length()).size();
  }
  edit->SetNumberList2Text(u"4,0,2,-3");
  COwnedString second;
  edit->GetNumberList2Text(second);
  EXPECT_TRUE(second.Equals(u",2,4"));

  // Without option bit 1 every control is in the plane; with it, its plane must be the
  // current one or a shown one.
  edit->SetNumberListText(u"3");
  EXPECT_EQ(edit->IsInCurrentPlane(), 1);
  page.planes.SetOptions(0x2);
  edit->ForgetPlaneAnswer();
  EXPECT_EQ(edit->IsInCurrentPlane(), 0);
  edit->SetNumberListText(u"3,8");  // further planes: in the plane
  EXPECT_EQ(edit->IsInCurrentPlane(), 1);
  CTestControl orphan(nullptr, u"O");
  EXPECT_EQ(orphan.IsInCurrentPlane(), 0);
}

TEST_F(ControlTest, ControlsFollowTheirPageAndInternalPartsAreNotListed) {
  auto first = std::make_unique<CTestVisualPage>(u"P1");
  CTestVisualPage second(u"P2");
  CTestControl* cell = AddTestControl(first.get(), u"C", 39);
  CTestControl* inner = AddTestControl(cell, u"I");
  EXPECT_EQ(first->controls, (std::vector<CControl*>{cell, inner}));
  EXPECT_EQ(inner->GetPage(), first.get());
  // Moving the cell moves its controls.
  cell->AddRef();
  first->RemoveChild(cell);
  EXPECT_TRUE(first->controls.empty());
  second.AddChild(cell, true);
  cell->Release();
  EXPECT_EQ(second.controls, (std::vector<CControl*>{cell, inner}));
  EXPECT_EQ(inner->GetPage(), &second);
  // An internal part is never listed.
  second.SetCreatingPart(true);
  auto* part = new CTestControl(&second, u"part");
  second.SetCreatingPart(false);
  second.AddChild(part, true);
  part->Release();
  EXPECT_EQ(second.controls.size(), 2u);
  EXPECT_EQ(part->GetPage(), &second);
  // Controls kept alive by the host forget a page that goes away, also below an
  // element that is not a control (which goes with the page).
  CTestControl* kept = AddTestControl(first.get(), u"K");
  kept->AddRef();
  CTestElement* group = AddTestChild(first.get(), u"G");
  CTestControl* below = AddTestControl(group, u"L");
  EXPECT_EQ(below->GetPage(), first.get());
  below->AddRef();
  first.reset();
  EXPECT_EQ(kept->GetPage(), nullptr);
  EXPECT_EQ(kept->GetOwner(), nullptr);
  EXPECT_EQ(below->GetPage(), nullptr);
  kept->Release();
  below->Release();
}

TEST_F(ControlTest, PainterNotificationsAndHelpers) {
  CTestVisualPage page(u"P");
  CTestControl* edit = AddTestControl(&page, u"E");
  edit->CreateHelpers(0);
  ASSERT_NE(edit->GetPainter(), nullptr);
  edit->SetPropertyByNumber(39, CValue::CValueFromString(CRefString(u"tip")), 0);
  edit->PainterNotify(1, 2);
  edit->PainterNotifyEx(3, 4);
  EXPECT_EQ(edit->painterLog,
            (std::vector<std::string>{"NotifyState 39,0,0", "Notify 1,2,0", "NotifyEx 3,4,-2147483648,0"}));
  edit->painterLog.clear();
  ControlServices().framework.hostFlag4.store(true);
  edit->PainterNotify(1, 2);
  edit->PainterNotifyEx(3, 4);
  edit->PainterNotifyState(5, 6);
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_EQ(edit->painterLog, (std::vector<std::string>{"NotifyState 5,6,0"}));
  edit->painterLog.clear();
  edit->GetPainter()->SetSuspended(true);
  edit->PainterNotifyState(5, 6);
  EXPECT_TRUE(edit->painterLog.empty());
  edit->Detach(nullptr);
  EXPECT_EQ(edit->GetPainter(), nullptr);
  // A default event helper serves the posted values when the kind keeps none; it goes
  // with the handler's release and the control keeps no helper.
  IPostedValueHandler* handler = edit->GetPostedValueHandler();
  ASSERT_NE(handler, nullptr);
  handler->Release();
  EXPECT_EQ(edit->GetEventHelper(), nullptr);
}

TEST_F(ControlTest, CommonPropertiesOfTheControlLevel) {
  CTestVisualPage page(u"P");
  page.generation = 17;
  CTestControl* combo = AddTestControl(&page, u"C", 14);
  EXPECT_EQ(Get(combo, 2), 10002);
  CTestControl* looper = AddTestControl(&page, u"L", 11);
  EXPECT_EQ(Get(looper, 2), 11);
  page.generation = 18;
  EXPECT_EQ(Get(looper, 2), 30);
  // State shortcuts 116 and 117.
  combo->SetPropertyByNumber(116, CValue::CValueFromInt(0), 0);
  EXPECT_EQ(combo->GetState(), 1);
  combo->SetPropertyByNumber(117, CValue::CValueFromInt(1), 0);  // state 1: unchanged
  EXPECT_EQ(combo->GetState(), 1);
  combo->SetPropertyByNumber(116, CValue::CValueFromInt(1), 0);
  combo->SetPropertyByNumber(117, CValue::CValueFromInt(1), 0);
  EXPECT_EQ(combo->GetState(), 4);
  EXPECT_EQ(Get(combo, 117), 1);
  // Cursor: a text of digits only reads as a number.
  EXPECT_EQ(Get(combo, 43), 31004);
  // Alias through property 35 in code page 1252.
  combo->SetPropertyByNumber(35, CValue::CValueFromString(CRefString(u"ZÉ")), 0);
  EXPECT_STREQ(combo->GetAlias(), "Z\xC9");
  // Every control has the state property in its table.
  EXPECT_EQ(combo->HasProperty(12), 1);
  EXPECT_EQ(combo->HasProperty(13), 0);
  // The facade of a control is a control facade.
  CElementFacade* facade = combo->GetFacade();
  EXPECT_NE(dynamic_cast<CControlFacade*>(facade), nullptr);
  facade->Release();
}

TEST_F(ControlTest, ProcedureCallTextByEventKindAndGeneration) {
  CTestVisualPage page(u"P");
  CTestControl* button = AddTestControl(&page, u"B", 4);
  button->SetAlias("A1");
  struct Case {
    int32_t generation;
    int32_t kind;
    const char16_t* text;
    int32_t answer;
    int32_t code;
  };
  for (const Case& c : {Case{21, 46, u"clQZUtil.pfGetTraitement('A1',18)", 1, 18},
                        Case{21, 181, u"clQZUtil.pfGetTraitement('A1',48)", 1, 48},
                        Case{24, 7, u"clQZUtil.pfGetTraitement('A1',0)", 1, 0}, Case{20, 46, u"_A1_SUB", 0, -5},
                        Case{20, 181, u"_A1_CLA", 0, -5}, Case{12, 3, u"_A1_CLI", 0, -5}}) {
    page.generation = c.generation;
    COwnedString text;
    int32_t code = -5;
    EXPECT_EQ(GetProcedureCallText(button, c.kind, text, code), c.answer);
    EXPECT_TRUE(text.Equals(c.text)) << c.kind << " " << c.generation;
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
}  // namespace qz::test
