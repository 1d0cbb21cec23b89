// Elements created through the control-type registry get the style record of their
// type code.
#include <gtest/gtest.h>

#include <memory>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/StyleRecordOfKind.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/StyleRecordTable.h"

namespace qz {
namespace {

// The kinds' own creators are built elsewhere; this one builds a control of the
// code being created and answers what its AfterCreate answers, as every creator does.
int32_t g_creatingCode = 0;
// The signature carries no type code, so the code arrives through g_creatingCode, which the caller
// must set before each creation. *out is filled before AfterCreate runs, so the element is handed
// over whatever AfterCreate answers.
int32_t CreateControlOfCode(CElement** out, CElement* parent) {
  auto* control = new test::CTestControl(parent, u"C", g_creatingCode);
  *out = control;
  return control->AfterCreate();
}

TEST(StyleRecordRegistryTest, CreatingEveryControlTypeCodeGivesTheRecordClassOfTheTable) {
  int32_t created = 0;
  for (int32_t code = 0; code < kControlTypeCount; ++code) {
    const EStyleRecordClass expected = StyleRecordClassOf(code);
    // A code with no kind in use must map to kNone; it is checked for that alone and nothing is
    // created for it.
    if (!IsControlTypeInUse(code)) {
      EXPECT_EQ(expected, EStyleRecordClass::kNone) << "empty registry row " << code << " has a record class";
      continue;
    }
    // The row is a copy, so swapping in the test's creator leaves the registry's own row as it
    // was.
    CControlTypeDef row = GetControlTypeDef(code);
    row.m_pfnCreate = &CreateControlOfCode;
    g_creatingCode = code;
    CElement* element = nullptr;
    ASSERT_EQ(CreateControlFromRow(code, row, nullptr, false, element), 1) << code;
    ASSERT_NE(element->AsVisual(), nullptr);
    // dynamic_cast turns a null pointer into null, so a visual without a record passes the kNone
    // branch below.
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
  // Without this floor the loop could pass by skipping nearly every code as not in use; at least
  // 81 must be created.
  EXPECT_GT(created, 80);
}

// The expected classes are written out by hand here, while the test above takes them from
// StyleRecordClassOf itself. Code -1 also covers a value below that loop's range.
TEST(StyleRecordRegistryTest, TheCatalogueGivesEachCodeItsRecordClass) {
  struct Case {
    int32_t code;
    EStyleRecordClass recordClass;
  };
  for (const Case& c : {Case{2, EStyleRecordClass::kBase}, Case{3, EStyleRecordClass::kCaption},
                        Case{8, EStyleRecordClass::kImage}, Case{20, EStyleRecordClass::kImage},
                        Case{33, EStyleRecordClass::kFontTable}, Case{11, EStyleRecordClass::kTable},
                        Case{6, EStyleRecordClass::kCheck}, Case{100, EStyleRecordClass::kSlider},
                        Case{80, EStyleRecordClass::kScheduler}, Case{24, EStyleRecordClass::kNone},
                        Case{-1, EStyleRecordClass::kNone}, Case{134, EStyleRecordClass::kNone}}) {
    EXPECT_EQ(StyleRecordClassOf(c.code), c.recordClass) << c.code;
    // The test owns the record it gets, and a null result for kNone is simply held as an empty
    // pointer.
    std::unique_ptr<CStyleRecord> record(CreateStyleRecord(c.code, nullptr));
    if (c.recordClass == EStyleRecordClass::kNone) {
      EXPECT_EQ(record, nullptr) << c.code;
    } else {
      ASSERT_NE(record, nullptr) << c.code;
      EXPECT_EQ(record->GetRecordClass(), c.recordClass) << c.code;
    }
  }
}

}  // namespace
}  // namespace qz
