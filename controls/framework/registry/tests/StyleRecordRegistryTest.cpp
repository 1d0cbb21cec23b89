// Elements created through the control-type registry get the style record of their
// type code.
#include <gtest/gtest.h>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/StyleRecordTable.h"

namespace qz {
namespace {

// The kinds' own creators are built elsewhere; this one builds a control of the
// code being created and answers what its AfterCreate answers, as every creator does.
int32_t g_creatingCode = 0;
int32_t CreateControlOfCode(CElement** out, CElement* parent) {
  auto* control = new test::CTestControl(parent, u"C", g_creatingCode);
  *out = control;
  return control->AfterCreate();
}

TEST(StyleRecordRegistryTest, CreatingEveryControlTypeCodeGivesTheRecordClassOfTheTable) {
  int32_t created = 0;
  for (int32_t code = 0; code < kControlTypeCount; ++code) {
    const EStyleRecordClass expected = StyleRecordClassOf(code);
    if (!IsControlTypeInUse(code)) {
      EXPECT_EQ(expected, EStyleRecordClass::kNone) << "empty registry row " << code << " has a record class";
      continue;
    }
    CControlTypeDef row = GetControlTypeDef(code);
    row.m_pfnCreate = &CreateControlOfCode;
    g_creatingCode = code;
    CElement* element = nullptr;
    ASSERT_EQ(CreateControlFromRow(code, row, nullptr, false, element), 1) << code;
    ASSERT_NE(element->AsVisual(), nullptr);
    auto* record = dynamic_cast<CStyleRecord*>(element->AsVisual()->GetStyleRecord());
    if (expected == EStyleRecordClass::kNone) {
      EXPECT_EQ(record, nullptr) << code;
    } else {
      ASSERT_NE(record, nullptr) << code;
      EXPECT_EQ(record->GetRecordClass(), expected) << code << " " << StyleRecordClassName(expected);
    }
    element->Release();
    ++created;
  }
  EXPECT_GT(created, 80);
}

}  // namespace
}  // namespace qz
