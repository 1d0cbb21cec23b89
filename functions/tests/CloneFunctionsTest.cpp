// Clones made and deleted by page code through the entry stubs of functions 323 and
// 322, on a page whose code holds the clone-initialisation event of the controls that
// may be cloned.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/styleparts/StylePartWrappers.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "functions/CloneFunctions.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/Module.h"

namespace qz::test {
namespace clone_functions_test {

// A page whose code has a block for the clone event of the named elements.
class CCodePage final : public CPage {
 public:
  CCodePage() : CPage(nullptr, 0) {}
  bool FindEventCodeBlock(CElement* element, CElement*, int32_t event, int32_t, uint32_t& offset,
                          uint32_t& length) override {
    if (event != kEventCloneInitialise || !element || !withCode.count(element->GetAlias())) return false;
    offset = 0;
    length = 1;
    return true;
  }
  std::set<std::string> withCode;
};

class CloneFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_code = new CCodePage();
    m_code->SetAlias("CODEPAGE");
    m_code->Open(nullptr);
    m_code->GetContextHolder()->Attach(Host(), m_code);
  }
  void TearDown() override {
    m_code->GetContextHolder()->Detach(false, false);
    m_code->Release();
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  // An edit of the page, with the code of its clone event, positioned by coordinates.
  CControl* Source(const char* alias, bool positioned = true, bool code = true) {
    auto* edit = AddKind<CControl>(m_code, kTypeEdit, alias);
    if (positioned) (void)edit->SetBindingFlag(1, true);
    if (code) m_code->withCode.insert(alias);
    return edit;
  }
  // Function 323 on the control: the clone's element, or null.
  CElement* Clone(CElement* source, const char16_t* name, const int32_t* x = nullptr, const int32_t* y = nullptr) {
    CIfacePtr<CElementFacade> facade(source->GetFacade());
    CElementFacade* designated = facade.Get();
    HostStubVmAnswer answer = y ? Call(323, 3, {&designated, &name, const_cast<int32_t*>(x), const_cast<int32_t*>(y)})
                              : x ? Call(323, 2, {&designated, &name, const_cast<int32_t*>(x)})
                                  : Call(323, 1, {&designated, &name});
    auto* made = reinterpret_cast<CElementFacade*>(static_cast<intptr_t>(answer.nInteger));
    return made ? &made->GetElement() : nullptr;
  }
  void Delete(CElement* element) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    CElementFacade* designated = facade.Get();
    Call(322, 1, {&designated});
  }
  // The AJAX answer of what the page recorded while `run` ran.
  template <typename Run>
  std::string AnswerOf(Run run) {
    m_code->BeginRequestTracking();
    run();
    CRefBuffer answer;
    EXPECT_TRUE(m_code->WriteRequestAnswer(nullptr, 0, answer));
    return std::string(answer.GetText(), static_cast<size_t>(answer.GetLength()));
  }
  static int32_t Property(CElement* element, int32_t property) {
    CValue value;
    element->GetPropertyByNumber(property, value);
    int32_t n = -1;
    (void)value.GetInt(n);
    return n;
  }

  CCodePage* m_code = nullptr;
};

// Cloned in place: the source's state under the new name, a clone of the source at
// (0, 0), or at the coordinates given; found among the page's elements until deleted.
TEST_F(CloneFunctionsTest, AClonePlacedInItsSourcesContainerAppearsAndGoes) {
  CControl* source = Source("SAISIE");

  CElement* copy = nullptr;
  const std::string made = AnswerOf([&] { copy = Clone(source, u"SAISIE_2"); });
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(made.find("SAISIE_2"), std::string::npos) << made;
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(std::u16string(copy->GetName()), u"SAISIE_2");
  EXPECT_EQ(copy->GetOwner(), m_code);
  EXPECT_EQ(copy->GetCloneState(), 2);
  EXPECT_EQ(std::u16string(copy->GetCloneInfo()), u"SAISIE");
  EXPECT_EQ(m_code->FindElement(u"SAISIE_2", nullptr, kFindChildren), copy);
  EXPECT_EQ(Property(copy, 41), 0);
  EXPECT_EQ(Property(copy, 42), 0);
  EXPECT_EQ(copy->AsControl()->GetBindingFlags() & 0x30u, 0x30u);

  int32_t x = 10, y = 20;
  CElement* placed = Clone(source, u"SAISIE_3", &x, &y);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(Property(placed, 41), 10);
  EXPECT_EQ(Property(placed, 42), 20);
  CElement* onlyX = Clone(source, u"SAISIE_4", &x);
  ASSERT_NE(onlyX, nullptr);
  EXPECT_EQ(Property(onlyX, 42), 0);

  // The same name again is refused.
  EXPECT_EQ(Clone(source, u"SAISIE_2"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrNameTaken);

  const std::string deleted = AnswerOf([&] { Delete(copy); });
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(deleted.find("SAISIE_2"), std::string::npos) << deleted;
  EXPECT_NE(deleted.find("CODEPAGE"), std::string::npos) << deleted;
  EXPECT_EQ(m_code->FindElement(u"SAISIE_2", nullptr, kFindChildren), nullptr);
  // Only clones are deleted.
  Delete(source);
  EXPECT_EQ(ErrorId(), errors::kErrNotAClone);
  EXPECT_EQ(source->GetOwner(), m_code);
}

// A copy of a source that has no attached object gets one from the host of the page's
// code, made for the copy's facade; a source with one hands none on.
TEST_F(CloneFunctionsTest, ACopyGetsAnAttachedObjectFromTheHostOfItsSourcesCode) {
  platform::ModuleHandle host = testing::StandInHost().Handle();
  const auto live = platform::GetModuleFunction<int32_t (*)()>(host, "HostStub_GetLiveAttachedObjects");
  ASSERT_NE(live, nullptr);
  const int32_t before = live();
  CControl* source = Source("SAISIE");
  const auto made = [] { return testing::StandInHost().CallsNamed("Exec.CreateAttachedObject").size(); };

  CElement* copy = Clone(source, u"SAISIE_2");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetAttachedObject(), nullptr);
  EXPECT_EQ(made(), 1u);
  EXPECT_EQ(live(), before + 1);

  m_exec.SetAnswer("CreateAttachedObject", 0);
  CElement* bare = Clone(source, u"SAISIE_3");
  m_exec.SetAnswer("CreateAttachedObject", 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetAttachedObject(), nullptr);
  EXPECT_EQ(made(), 2u);

  // A source that holds an attached object: the host is not asked for the copy.
  {
    CIfacePtr<CElementFacade> facade(source->GetFacade());
    ASSERT_EQ(source->SetAttachedObject(Host()->CreateAttachedObject(facade.Get())), 1);
  }
  const size_t asked = made();
  CElement* third = Clone(source, u"SAISIE_4");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetAttachedObject(), nullptr);
  EXPECT_EQ(made(), asked);

  Delete(copy);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(live(), before + 1);  // the source's own is left
}

// A column of a table cloned into its table: a new column after the table's own, with
// the source's state under the new name, gone again when the clone is deleted.
TEST_F(CloneFunctionsTest, AColumnIsClonedIntoItsTableAndDeletedFromIt) {
  auto* table = AddKind<CTableControl>(m_code, kTypeTable, "TABLE");
  ASSERT_EQ(table->AddColumn(u"PRIX", kTypeEdit, -1, false), 0);
  CTableColumn* source = table->GetTableColumn(0);
  source->SetAlias("PRIX");
  source->SetCaptionText(u"Prix TTC");
  m_code->withCode.insert("PRIX");
  // A column the table made for itself follows its own columns.
  ASSERT_EQ(table->AddColumn(u"AUTO", kTypeEdit, -1, false), 1);
  CTableColumn* automatic = table->GetTableColumn(1);
  automatic->SetAlias("AUTO");
  automatic->MarkAutomatic(u"AUTO");
  m_code->withCode.insert("AUTO");

  CElement* copy = Clone(source, u"PRIX_2");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ErrorId(), 0);
  ASSERT_EQ(table->GetColumnCount(), 3);
  EXPECT_EQ(table->GetTableColumn(1), copy);
  EXPECT_EQ(std::u16string(copy->GetName()), u"PRIX_2");
  EXPECT_EQ(copy->GetCloneState(), 2);
  EXPECT_EQ(std::u16string(copy->GetCloneInfo()), u"PRIX");
  COwnedString caption;
  static_cast<CTableColumn*>(copy)->GetCaptionText(caption);
  EXPECT_EQ(std::u16string(caption.GetText()), u"Prix TTC");

  // Refused: the same name again, a column the table made itself, a destination that
  // is not a table.
  EXPECT_EQ(Clone(source, u"PRIX_2"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrNameTaken);
  EXPECT_EQ(Clone(automatic, u"AUTO_2"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrColumnNotClonable);
  AddKind<CContainerElement>(m_code, kTypeCell, "CELLULE");
  EXPECT_EQ(Clone(source, u"CELLULE.PRIX_3"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrColumnCloneNeedsTable);
  EXPECT_EQ(table->GetColumnCount(), 3);

  Delete(copy);
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(table->GetColumnCount(), 2);
  EXPECT_EQ(table->FindColumnByName(u"PRIX_2"), nullptr);
  Delete(source);
  EXPECT_EQ(ErrorId(), errors::kErrNotAClone);
  EXPECT_EQ(table->GetColumnCount(), 2);
}

// The table's style set has two layout words, set through its style-set wrapper and
// saved with its style record; a table holding both takes no clone of a column.
TEST_F(CloneFunctionsTest, ATableHoldingBothLayoutWordsTakesNoColumnClone) {
  auto* table = AddKind<CTableControl>(m_code, kTypeTable, "TABLE");
  ASSERT_EQ(table->AddColumn(u"PRIX", kTypeEdit, -1, false), 0);
  CTableColumn* source = table->GetTableColumn(0);
  source->SetAlias("PRIX");
  m_code->withCode.insert("PRIX");
  auto setWords = [&](int32_t first, uint32_t colour) {
    CStylePartVisitor visitor(table);
    visitor.MakeStyleSetPart(0, table);
    ASSERT_NE(visitor.GetWrapper(), nullptr);
    visitor.GetWrapper()->SetStyleSetWords(first, colour);
    int32_t second = -1;
    EXPECT_EQ(visitor.GetWrapper()->GetStyleSetWords(second), first);
    EXPECT_EQ(static_cast<uint32_t>(second), colour);
  };
  setWords(3, 0);
  ASSERT_NE(Clone(source, u"PRIX_2"), nullptr);
  EXPECT_EQ(ErrorId(), 0);
  setWords(3, 0x00FF00);
  EXPECT_EQ(Clone(source, u"PRIX_3"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrTableRefusesColumnClone);
  EXPECT_EQ(table->GetColumnCount(), 2);
  // The words travel with the table's saved state.
  CByteBuffer saved;
  table->SaveToBuffer(saved);
  auto* copy = AddKind<CTableControl>(m_code, kTypeTable, "TABLE_COPIE");
  copy->LoadFromBuffer(saved, nullptr);
  EXPECT_EQ(copy->GetLayoutWord(0), 3);
  EXPECT_EQ(copy->GetLayoutWord(1), 0x00FF00);
  EXPECT_TRUE(copy->HoldsBothLayoutWords());
}

TEST_F(CloneFunctionsTest, ClonesThatCannotBePlacedAreRefused) {
  CControl* loose = Source("LIBRE", false);
  CControl* silent = Source("MUET", true, false);
  CControl* placed = Source("PLACE");
  auto* cell = AddKind<CContainerElement>(m_code, kTypeCell, "CELLULE");
  ASSERT_NE(cell, nullptr);
  const struct {
    CElement* source;
    const char16_t* name;
    int32_t error;
  } cases[] = {
      {loose, u"LIBRE_2", errors::kErrNotClonable},
      {silent, u"MUET_2", errors::kErrNoEventCode},
      {placed, u"CELLULE.PLACE_2", errors::kErrCloneOutsideContainer},
      {placed, u"NOWHERE.PLACE_2", errors::kErrElementNotFound},
  };
  for (auto c : cases) {
    EXPECT_EQ(Clone(c.source, c.name), nullptr) << platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(ErrorId(), c.error) << platform::Utf16ToUtf8(c.name);
  }

  // A source in a container that flows its children goes into another flowing
  // container, not into one that does not flow.
  m_code->SetOptions(m_code->GetOptions() | 0x2);
  EXPECT_EQ(Clone(loose, u"CELLULE.LIBRE_3"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrCloneTargetNotFlowing);
  cell->SetOptions(cell->GetOptions() | 0x2);
  CElement* flowing = Clone(loose, u"CELLULE.LIBRE_3");
  ASSERT_NE(flowing, nullptr);
  EXPECT_EQ(flowing->GetOwner(), cell);

  // Destinations the runtime's lookup names: a flowing container inside a looper (the
  // source is in none), and one of another page.
  auto* looper = AddKind<CContainerElement>(m_code, kTypeLooper, "BOUCLE");
  ASSERT_NE(looper, nullptr);
  auto* inLooper = AddKind<CContainerElement>(looper, kTypeCell, "CELLULE_BOUCLE");
  inLooper->SetOptions(inLooper->GetOptions() | 0x2);
  auto* elsewhere = AddKind<CContainerElement>(m_page, kTypeCell, "AILLEURS");
  elsewhere->SetOptions(elsewhere->GetOptions() | 0x2);
  const struct {
    CElement* destination;
    int32_t error;
  } lookups[] = {
      {inLooper, errors::kErrClonePlacement},
      {elsewhere, errors::kErrDifferentPages},
  };
  for (const auto& c : lookups) {
    const CIfacePtr<CElementFacade> facade(c.destination->GetFacade());
    m_exec.SetAnswer("FindElementByPath", reinterpret_cast<intptr_t>(facade.Get()));
    EXPECT_EQ(Clone(loose, u"HOTE.LIBRE_4"), nullptr);
    EXPECT_EQ(ErrorId(), c.error);
    m_exec.SetAnswer("FindElementByPath", 0);
  }
  EXPECT_EQ(looper->GetChildCount(), 1);
  EXPECT_EQ(elsewhere->GetChildCount(), 0);

  // Nothing is cloned while the page's state word is 1.
  m_code->ApplyState(1);
  EXPECT_EQ(Clone(loose, u"CELLULE.LIBRE_5"), nullptr);
  EXPECT_EQ(ErrorId(), errors::kErrCloneInPageState);
  m_code->ApplyState(0);
  EXPECT_NE(Clone(loose, u"CELLULE.LIBRE_5"), nullptr);
}

}  // namespace clone_functions_test
}  // namespace qz::test
