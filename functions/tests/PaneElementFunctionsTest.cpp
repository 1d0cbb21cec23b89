// The element-structure, group, image-animation and current-row functions called as
// the virtual machine calls their entry stubs, through the stand-in host, on controls
// of a page: structures come back from the stand-in's call interface with their members.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/table/TableControl.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostExecutionStub.h"

namespace qz::test {
namespace pane_element_functions_test {

// Calls numbered virtual-machine functions through Call on a page with two edit controls in one
// group and a two-column table, then checks the answer, the error number and the state left on the
// controls. Arguments travel as addresses: the helpers store each value in a deque member and hand
// out the address of that slot. Functions called without a control find one through the code owner
// on m_vm, which a test sets just before the call and clears just after. Facades made as arguments
// are released in TearDown, while those set as code owner are released by the test that took them.
class PaneElementFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  // The order of creation is part of the fixture: the page's children are numbered by it, so the
  // table is expected as child 3, and the group's members as 1 (EDT_Nom) and 2 (EDT_Ville).
  void SetUp() override {
    FunctionCallFixture<AjaxFixture>::SetUp();
    m_page->SetName(u"PAGE_Accueil");
    m_first = AddKind<CControl>(m_page, kTypeEdit, "EDT_Nom");
    m_second = AddKind<CControl>(m_page, kTypeEdit, "EDT_Ville");
    // The controls name their group and the page then has the name added to it; Group() looks that
    // name up on the page.
    for (CControl* control : {m_first, m_second}) control->SetGroups(u"GR_Adresse");
    m_page->AddGroupName(u"GR_Adresse");
    m_table = AddKind<CTableControl>(m_page, kTypeTable, "TABLE_Clients");
    for (const char16_t* name : {u"COL_Nom", u"COL_Ville"}) EXPECT_GE(m_table->AddColumn(name, kTypeEdit, -1, false), 0);
  }
  // Undoes on the engine and the host what a test may have changed, even when a failed assertion
  // ended it early, and only then tears down the base fixture.
  void TearDown() override {
    m_vm.SetCodeOwner(nullptr);
    // The holders test switches this answer to 0 and leaves it so; without this line later
    // structures would be refused too.
    m_exec.SetAnswer("CreateStructure", 1);
    GetPageEngine()->SetCurrentPage(nullptr);
    for (CElementFacade* facade : m_facades) {
      // Facade(nullptr) records a null entry, so the list can hold nulls.
      if (facade) facade->Release();
    }
    m_facades.clear();
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  // Returns the address of a slot holding the facade, not the facade itself; for a null element
  // the slot holds null but the address is still valid. The slot also keeps the facade for the
  // Release in TearDown.
  void* Facade(CElement* element) {
    m_facades.push_back(element ? element->GetFacade() : nullptr);
    return &m_facades.back();
  }
  // The CElement* parameter turns a derived pointer into its base address before the type is lost
  // in void*. Unlike Facade, nothing here has to be released.
  void* Pointer(CElement* element) { return &m_pointers.emplace_back(element); }
  void* Int(int32_t n) { return &m_ints.emplace_back(n); }
  void* Text(const char16_t* text) { return &m_texts.emplace_back(text); }
  CElement* Group() { return m_page->FindElement(u"GR_Adresse", nullptr, kFindChildren); }

  CControl* m_first = nullptr;
  CControl* m_second = nullptr;
  CTableControl* m_table = nullptr;
  standin::HostExecutionClient m_exec{testing::StandInHost().Handle()};
  // Deques, because adding at the end leaves references to earlier elements valid. A vector could
  // move its elements while an argument list is being built and leave the addresses already handed
  // out dangling.
  std::deque<CElementFacade*> m_facades;
  std::deque<void*> m_pointers;
  std::deque<int32_t> m_ints;
  std::deque<const char16_t*> m_texts;
};

// The structure is "name|[facade's name]"; the empty one "|-".
TEST_F(PaneElementFunctionsTest, MembersOfAGroupOrAContainerComeBackAsStructures) {
  // Without the group the 'g' rows would pass null and meet the refusal meant for 'n'.
  ASSERT_NE(Group(), nullptr);
  struct CCase {
    const char* what;
    char designation;  // 'g' the group, 'p' the page (a container), 'n' nothing
    // Counts from 1. With the group's two members, 3 gives the empty structure without an error
    // and only 4 is an error. The page has three children, so 5 is likewise two past the last.
    int32_t n;
    const char* structure;
    int32_t error;
  } kCases[] = {
      {"the first member", 'g', 1, "EDT_Nom|[EDT_Nom]", 0},
      {"the last member", 'g', 2, "EDT_Ville|[EDT_Ville]", 0},
      {"one past the last", 'g', 3, "|-", 0},
      {"two past the last", 'g', 4, "|-", errors::kErrParameterOutOfRange},
      {"before the first", 'g', 0, "|-", errors::kErrParameterOutOfRange},
      {"the smallest integer", 'g', INT_MIN, "|-", errors::kErrParameterOutOfRange},
      {"a container's child", 'p', 3, "TABLE_Clients|[TABLE_Clients]", 0},
      {"past a container's children", 'p', 5, "|-", errors::kErrParameterOutOfRange},
      {"nothing designated", 'n', 1, "|-", errors::kErrNotGroupOrContainer},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CElement* designation = c.designation == 'g' ? Group() : c.designation == 'p' ? m_page : nullptr;
    const HostStubVmAnswer answer = Call(54, 1, {Facade(designation), Int(c.n)});
    // A refusal still answers one result of the same type as a success; only the text and the
    // error tell them apart.
    EXPECT_EQ(answer.nResultCount, 1);
    EXPECT_EQ(answer.nResultType, 0x8Cu);
    EXPECT_STREQ(answer.szText, c.structure);
    EXPECT_EQ(ErrorId(), c.error);
  }
}

TEST_F(PaneElementFunctionsTest, ATablesColumnsAndTheHoldersOfElementsAsStructures) {
  struct CColumnCase {
    CElement* table;
    // Counts from 1 over the two columns, with the same margin as for groups: 3 is empty without
    // an error, 4 is refused. INT_MIN is the number from which 1 cannot be subtracted in 32 bits
    // without overflow.
    int32_t n;
    const char* structure;
    int32_t error;
  } kColumns[] = {
      {m_table, 1, "COL_Nom|[COL_Nom]", 0},
      {m_table, 2, "COL_Ville|[COL_Ville]", 0},
      {m_table, 3, "|-", 0},
      {m_table, 4, "|-", errors::kErrParameterOutOfRange},
      {m_table, INT_MIN, "|-", errors::kErrParameterOutOfRange},
      {m_first, 1, "|-", errors::kErrTableNotAccessible},
  };
  for (const CColumnCase& c : kColumns) {
    SCOPED_TRACE(c.n);
    EXPECT_STREQ(Call(55, 1, {Pointer(c.table), Int(c.n)}).szText, c.structure);
    EXPECT_EQ(ErrorId(), c.error);
  }
  // A column's table; a control's page; nothing for the rest.
  struct CHolderCase {
    // GetTableColumn counts from 0, so index 1 in the first row is COL_Ville, the column that
    // function 55 calls number 2.
    CElement* element;
    const char* structure;
  } kHolders[] = {
      {m_table->GetTableColumn(1), "TABLE_Clients|[TABLE_Clients]"},
      {m_first, "PAGE_Accueil|[PAGE_Accueil]"},
      {m_page, "|-"},
      {nullptr, "|-"},
  };
  for (const CHolderCase& c : kHolders) {
    // Having no holder is not an error: the page and null both give the empty structure with error
    // 0, whereas function 54 reports an error for null.
    EXPECT_STREQ(Call(57, 1, {Facade(c.element)}).szText, c.structure) << c.structure;
    EXPECT_EQ(ErrorId(), 0);
  }
  // A runtime that makes no structure: the null object, after 310027.
  m_exec.SetAnswer("CreateStructure", 0);
  // m_first does have a holder, as the rows above show, so the null can only come from the refused
  // structure. The null object is marked by bNullText, unlike the empty structure, which has the
  // text "|-".
  const HostStubVmAnswer refused = Call(57, 1, {Facade(m_first)});
  EXPECT_EQ(refused.nResultCount, 1);
  EXPECT_NE(refused.bNullText, 0);
  EXPECT_EQ(ErrorId(), errors::kErrOutOfMemory);
}

// Function 61 answers 1 or 0 for whether a name is known, function 77 how many controls it stands
// for: a group counts its members, a control counts as 1. Case does not matter, so gr_adresse also
// gives 2. COL_Nom exists, but inside the table, and is not found.
TEST_F(PaneElementFunctionsTest, NamesOfTheCurrentPageAreCountedAndRecognised) {
  struct CCase {
    const char16_t* name;
    bool recognised;
    int32_t count;
  } kCases[] = {
      {u"GR_Adresse", true, 2},  {u"gr_adresse", true, 2}, {u"EDT_Ville", true, 1},
      {u"TABLE_Clients", true, 1}, {u"COL_Nom", false, 0}, {u"INCONNU", false, 0},
      {u"", false, 0},
  };
  for (const bool withPage : {false, true}) {
    // Both functions take the page from the engine and not from an argument. With no current page
    // even known names answer 0, and still without an error.
    GetPageEngine()->SetCurrentPage(withPage ? m_page : nullptr);
    for (const CCase& c : kCases) {
      SCOPED_TRACE(std::string(withPage ? "page " : "no page ") + std::to_string(c.count));
      EXPECT_EQ(Call(61, 1, {Text(c.name)}).nInteger, withPage && c.recognised ? 1 : 0);
      EXPECT_EQ(Call(77, 1, {Text(c.name)}).nInteger, withPage ? c.count : 0);
      EXPECT_EQ(ErrorId(), 0);
    }
  }
}

TEST_F(PaneElementFunctionsTest, AnAnimatedImageStepsThroughItsImages) {
  auto* image = AddKind<CImageKind>(m_page, kTypeImage, "IMG_Diapo");
  image->SetImageKind(kImageKindStored);
  // With the list option on and the directory option off, the images come from the text given to
  // property 1, one name per line.
  image->SetImageOption(kImageOptionList, true);
  image->SetImageOption(kImageOptionDirectory, false);
  CValue list;
  RequireRefOk(list.SetText(u"a.png\r\nb.png\r\nc.png"));
  image->SetPropertyByNumber(1, list, 0);
  // The wrapping expected in the steps below depends on there being exactly three images.
  ASSERT_EQ(image->GetImageCount(), 3);
  // The rows run in order on one image, each from the state the previous one left, so none can be
  // moved or dropped alone. From image 0, last shows 2, next wraps to 0 and previous wraps back to
  // 2. Functions 233 to 236 move the image but leave the animation running or stopped as it was.
  struct CStep {
    uint32_t function;
    uint32_t form;
    // For function 237 the expected image is (number - 1) modulo 3, worked out without overflow: 3
    // gives 2, 0 gives -1 and so 2, and INT_MIN gives -2147483649, a multiple of 3, and so 0. A
    // subtraction wrapping in 32 bits would end on image 1 instead.
    int32_t argument;  // the command or number of the forms that take one
    int32_t shown;     // the image shown after (from 0)
    bool active;
  } kSteps[] = {
      {232, 1, 0, 0, false},   // stop
      {236, 1, 0, 2, false},   // last
      {235, 1, 0, 0, false},   // next, wrapping
      {234, 1, 0, 2, false},   // previous, wrapping
      {231, 2, 0, 2, true},    // start
      {233, 1, 0, 0, true},    // first
      {231, 1, 6, 1, true},    // the next image by its command
      {231, 1, 3, 1, false},   // stop by its command
      {231, 1, 2, 1, true},    // reload keeping the image shown
      {231, 1, 3, 1, false},   // stop
      {231, 1, 42, 0, true},   // any other command reloads and starts
      {237, 1, 3, 2, true},    // image number 3
      {237, 1, 0, 2, true},    // number 0 wraps to the last
      {237, 1, INT_MIN, 0, true},
  };
  for (const CStep& step : kSteps) {
    SCOPED_TRACE(std::to_string(step.function) + " " + std::to_string(step.argument));
    // Form 2 of function 231 takes the image alone, while form 1, like form 1 of 237, also takes a
    // number. For the other functions the table's argument is a filler and is not passed.
    if (step.function == 231 && step.form == 2) {
      Call(231, 2, {Pointer(image)});
    } else if (step.function == 231 || step.function == 237) {
      Call(step.function, 1, {Pointer(image), Int(step.argument)});
    } else {
      Call(step.function, 1, {Pointer(image)});
    }
    EXPECT_EQ(ErrorId(), 0);
    EXPECT_EQ(image->GetCurrentImage(), step.shown);
    EXPECT_EQ(image->IsActive(), step.active);
    // Form 2 of function 237 reads the number instead of setting it and counts from 1, while
    // GetCurrentImage counts from 0.
    EXPECT_EQ(Call(237, 2, {Pointer(image)}).nInteger, step.shown + 1);
    EXPECT_EQ(Call(238, 1, {Pointer(image)}).nInteger, 3);
  }
  // Not an image control; an image without animation: refused, the queries answer 0.
  auto* still = AddKind<CImageKind>(m_page, kTypeImage, "IMG_Fixe");
  // Without the list option this is an image control that has no animation, which sets its error
  // apart from that of an edit control.
  still->SetImageOption(kImageOptionList, false);
  struct CRefusal {
    CElement* element;
    int32_t error;
  } kRefusals[] = {{m_first, errors::kErrNotAnImageControl}, {still, errors::kErrAnimationOff}, {nullptr, errors::kErrNotAnImageControl}};
  // Null is refused with the same error as a control of another kind. The queries are checked for
  // both their 0 and their error, since the 0 alone would not say why.
  for (const CRefusal& r : kRefusals) {
    for (uint32_t function : {232u, 233u, 234u, 235u, 236u}) {
      Call(function, 1, {Pointer(r.element)});
      EXPECT_EQ(ErrorId(), r.error) << function;
    }
    EXPECT_EQ(Call(237, 2, {Pointer(r.element)}).nInteger, 0);
    EXPECT_EQ(ErrorId(), r.error);
    EXPECT_EQ(Call(238, 1, {Pointer(r.element)}).nInteger, 0);
    EXPECT_EQ(ErrorId(), r.error);
  }
}

// From the element whose code runs, up its owners, to the first table.
TEST_F(PaneElementFunctionsTest, TheCurrentRowOfTheTableWhoseCodeRuns) {
  for (const char16_t* row : {u"Durand\tLyon", u"Martin\tParis", u"Petit\tNantes"}) {
    // A tab separates the cells, one for each of the two columns.
    ASSERT_GE(m_table->AddRowFromText(row, 0), 0);
  }
  // SetCurrentRow counts from 0 and function 318 from 1, so row 1 here is answered as 2.
  m_table->SetCurrentRow(1, 0);
  struct CCase {
    CElement* owner;
    int32_t row;
  } kCases[] = {
      {m_table->GetTableColumn(0), 2},
      {m_table, 2},
      {m_first, 0},  // no table above it
      {nullptr, 0},  // no code runs
  };
  for (const CCase& c : kCases) {
    CElementFacade* facade = c.owner ? c.owner->GetFacade() : nullptr;
    m_vm.SetCodeOwner(facade);
    EXPECT_EQ(Call(318, 1, {}).nInteger, c.row) << c.row;
    // The owner is cleared before the release, so that m_vm is not left naming a facade the test
    // has given up.
    m_vm.SetCodeOwner(nullptr);
    if (facade) facade->Release();
  }
  // With no current row, -1 counted from 0 becomes 0 counted from 1, the same answer as for no
  // table at all.
  m_table->SetCurrentRow(-1, 0);
  CElementFacade* facade = m_table->GetFacade();
  m_vm.SetCodeOwner(facade);
  EXPECT_EQ(Call(318, 1, {}).nInteger, 0);
  m_vm.SetCodeOwner(nullptr);
  facade->Release();
}

// Function 342 without a control stores the value of the control whose code runs into
// that control's bound variable: the store goes through the accessor that bound its
// variable, with the control as the owner whose value the host reads. A page running
// its code, or no code running, stores nothing.
TEST_F(PaneElementFunctionsTest, WritingTheValueWithoutAControlTakesTheControlWhoseCodeRuns) {
  auto define = platform::GetModuleFunction<void (*)(const char16_t*)>(testing::StandInHost().Handle(),
                                                                        "HostStub_DefineVariable");
  ASSERT_NE(define, nullptr);
  const struct {
    CControl* control;
    const char16_t* binding;
    const char* variable;
  } bound[] = {{m_first, u":gsName", "gsName"}, {m_second, u":gsTown", "gsTown"}};
  for (const auto& b : bound) {
    // The colon belongs to the binding and not to the variable's name: skipping one character
    // turns ":gsName" into "gsName".
    define(b.binding + 1);
    CValue binding;
    RequireRefOk(binding.SetText(b.binding));
    b.control->SetPropertyByNumber(kPropBinding, binding, 0);
  }
  // The variable each accessor bound.
  const auto variableOf = [](intptr_t accessor) {
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Binding.BindVariable")) {
      if (call.anArgs[0] == accessor) return std::string(call.szText);
    }
    return std::string("(none)");
  };
  // Reads the host's record afresh at each call. The checks compare its size before and after, so
  // stores made earlier do not count.
  const auto stores = [] { return testing::StandInHost().CallsNamed("Binding.StoreVariable"); };
  for (CElement* owner : {static_cast<CElement*>(nullptr), static_cast<CElement*>(m_page)}) {
    const size_t before = stores().size();
    CElementFacade* facade = owner ? owner->GetFacade() : nullptr;
    m_vm.SetCodeOwner(facade);
    Call(342, 1, {});
    m_vm.SetCodeOwner(nullptr);
    if (facade) facade->Release();
    EXPECT_EQ(stores().size(), before) << (owner ? "a page" : "no code");
  }
  // Both controls are tried, in the reverse of the order they were bound, so a store that ignored
  // the code owner and kept to one accessor would fail in one of the two passes.
  for (const auto& b : {bound[1], bound[0]}) {
    SCOPED_TRACE(b.variable);
    const size_t before = stores().size();
    CElementFacade* facade = b.control->GetFacade();
    m_vm.SetCodeOwner(facade);
    Call(342, 1, {});
    m_vm.SetCodeOwner(nullptr);
    facade->Release();
    EXPECT_EQ(ErrorId(), 0);
    const auto after = stores();
    // Only when exactly one store was added is the last entry known to belong to this call.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(variableOf(after.back().anArgs[0]), b.variable);
    // The record keeps its arguments as integers, hence the cast of the control's object for the
    // comparison.
    EXPECT_EQ(after.back().anArgs[1], reinterpret_cast<intptr_t>(b.control->GetElementObject()));
  }
}

// Functions 34, 312 and 313 without a control take the control whose code runs.
TEST_F(PaneElementFunctionsTest, TheFormsWithoutAControlTakeTheControlWhoseCodeRuns) {
  CElement* map = AddKind<CControl>(m_page, kTypeMap, "CARTE_Agences");
  // Function 34 wants a table and gives the same error for a wrong owner and for none. Function
  // 313 wants the map and tells the two apart: a wrong kind for the edit control, no page when no
  // code runs.
  struct CCase {
    uint32_t function;
    CElement* owner;
    int32_t error;
  } kCases[] = {
      {34, m_table, 0},
      {34, m_first, errors::kErrTableNotAccessible},
      {34, nullptr, errors::kErrTableNotAccessible},
      {312, map, 0},
      {313, map, 0},
      {313, m_first, errors::kErrWrongElementKind},
      {313, nullptr, errors::kErrNoPage},
  };
  for (const CCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.function) + " " + (c.owner ? "with" : "without") + " an owner");
    CElementFacade* facade = c.owner ? c.owner->GetFacade() : nullptr;
    m_vm.SetCodeOwner(facade);
    Call(c.function, 1, {});
    EXPECT_EQ(ErrorId(), c.error);
    m_vm.SetCodeOwner(nullptr);
    if (facade) facade->Release();
  }
  // Error 0 alone would not show which control function 34 reached, so the table's own state is
  // checked as well.
  EXPECT_EQ(m_table->GetLanguageFlagWord(), 1);
}

}  // namespace pane_element_functions_test
}  // namespace qz::test
