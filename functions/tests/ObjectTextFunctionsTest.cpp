// The texts made of an image value (56), by the calling host's conversion (90) and of a
// table's field list (288), called as the virtual machine calls their entry stubs
// through the stand-in host.
#include <gtest/gtest.h>

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/tables/table/TableControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "functions/TreeViewFunctions.h"
#include "functions/tests/FunctionCallSupport.h"
#include "platform/Module.h"

namespace qz::test {
namespace object_text_functions_test {

using SetObjectTextsFn = void (*)(const char16_t*, const char16_t*);

class ObjectTextFunctionsTest : public FunctionCallFixture<AjaxFixture> {
 protected:
  void TearDown() override {
    SetObjectTexts(nullptr, nullptr);
    FunctionCallFixture<AjaxFixture>::TearDown();
  }
  static void SetObjectTexts(const char16_t* image, const char16_t* prefix) {
    static const auto set =
        platform::GetModuleFunction<SetObjectTextsFn>(testing::StandInHost().Handle(), "HostStub_SetObjectTexts");
    set(image, prefix);
  }
  size_t HostCalls(const char* name) const { return testing::StandInHost().CallsNamed(name).size(); }
};

// 56: a value's own text; a value without text takes the text its host makes of it,
// else "Image non chargée."; a value holding an image handle is 310223 and the null text.
TEST_F(ObjectTextFunctionsTest, AnImageValueBecomesItsText) {
  const struct {
    CHostImageValue image;
    const char16_t* hostText;
    const char* text;
    int32_t error;
  } cases[] = {
      {{u"logo.png", nullptr, 0}, u"ignored", "logo.png", 0},
      {{nullptr, nullptr, 0}, u"memoire_1.png", "memoire_1.png", 0},
      {{u"", nullptr, 0}, nullptr, "Image non charg\xC3\xA9" "e.", 0},
      {{u"logo.png", nullptr, 7}, u"ignored", "", errors::kErrImageFormatUnsupported},
  };
  for (const auto& c : cases) {
    SetObjectTexts(c.hostText, nullptr);
    const CHostImageValue* image = &c.image;
    const HostStubVmAnswer answer = Call(56, 1, {&image});
    EXPECT_EQ(ErrorId(), c.error) << c.text;
    EXPECT_EQ(answer.nResultType, 0x79u);
    EXPECT_EQ(std::string(answer.szText), c.text);
    EXPECT_EQ(answer.bNullText != 0, c.error != 0) << c.text;
  }
  // No value at all: the message's text, and the host is not asked.
  const size_t asked = HostCalls("VM.GetImageValueText");
  const CHostImageValue* none = nullptr;
  EXPECT_EQ(std::string(Call(56, 1, {&none}).szText), "Image non charg\xC3\xA9" "e.");
  EXPECT_EQ(HostCalls("VM.GetImageValueText"), asked);
}

// 90: the text through the host's conversion (code 0x82); without a conversion, or
// when it fails, the null text.
TEST_F(ObjectTextFunctionsTest, TheCallersConversionMakesTheText) {
  const char16_t* text = u"abc";
  const char16_t* empty = u"";
  HostStubVmAnswer answer = Call(90, 1, {&text});
  EXPECT_EQ(answer.nResultType, 0x82u);
  EXPECT_TRUE(answer.bNullText);
  EXPECT_EQ(HostCalls("VM.Convert"), 0u);

  SetObjectTexts(nullptr, u"conv:");
  answer = Call(90, 1, {&text});
  EXPECT_FALSE(answer.bNullText);
  EXPECT_EQ(std::string(answer.szText), "conv:abc");
  answer = Call(90, 1, {&empty});
  EXPECT_TRUE(answer.bNullText);
  EXPECT_EQ(HostCalls("VM.Convert"), 2u);
}

// 288: a table's and a tree-view table's columns, TAB-separated as a row's values; any
// other control is 310010 and the empty text.
TEST_F(ObjectTextFunctionsTest, TheFieldListOfATable) {
  auto* table = AddKind<CTableControl>(m_page, kTypeTable, "TABLE");
  for (const char16_t* name : {u"NOM", u"PRIX", u"QTE"}) ASSERT_GE(table->AddColumn(name, kTypeEdit, -1, false), 0);
  auto* tree = AddKind<CTableControl>(m_page, kTypeTreeViewTable, "ARBRE");
  ASSERT_GE(tree->AddColumn(u"LIBELLE", kTypeEdit, -1, false), 0);
  auto* empty = AddKind<CTableControl>(m_page, kTypeTable, "VIDE");
  auto* looper = AddKind<CTableControl>(m_page, kTypeLooper, "ZONE");
  auto* edit = AddKind<CEditControl>(m_page, kTypeEdit, "SAISIE");
  const struct {
    CElement* control;
    const char* text;
    int32_t error;
  } cases[] = {
      {table, "NOM\tPRIX\tQTE", 0}, {tree, "LIBELLE", 0}, {empty, "", 0},
      {looper, "", errors::kErrTableNotAccessible}, {edit, "", errors::kErrTableNotAccessible},
  };
  for (const auto& c : cases) {
    CElement* control = c.control;
    const HostStubVmAnswer answer = Call(288, 1, {&control});
    EXPECT_EQ(ErrorId(), c.error) << c.text;
    EXPECT_EQ(answer.nResultType, 0x79u);
    EXPECT_EQ(std::string(answer.szText), c.text);
    EXPECT_FALSE(answer.bNullText);
  }
}

}  // namespace object_text_functions_test
}  // namespace qz::test
