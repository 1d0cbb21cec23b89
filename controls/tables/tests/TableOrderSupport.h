#pragma once
// What the sort, search and break tests share: the stand-in runtime's conversions and
// operators bound for the test, and tables whose rows are given as TAB texts and read
// back by one column.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "standins/host/StandInHost.h"

namespace qz::test {

class TableOrderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::StandInHost().IsLoaded());
    testing::StandInHost().Reset();
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    ASSERT_EQ(bInitVKConvFromVM(testing::StandInHost().Handle(), 2, 1), 1);
    ASSERT_EQ(bInitVKCalcFromVM(testing::StandInHost().Handle(), 2, 2), 1);
  }
  void TearDown() override {
    UnbindOperatorHooks();
    m_allocatorScope.reset();
  }

 private:
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
};

// A table of the columns with one row per TAB text.
inline TablePtr MakeFilledTable(std::initializer_list<const char16_t*> columns,
                                std::initializer_list<const char16_t*> rows) {
  TablePtr table = MakeTable(columns);
  for (const char16_t* row : rows) EXPECT_GE(table->AddRowFromText(row, 0), 0);
  return table;
}

// The texts of one column, row by row, joined by ','.
inline std::string ColumnTexts(CTableControl& table, int32_t column) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) {
    const CValue* value = table.GetCellValuePtr(column, row);
    out += (row ? "," : "") + (value ? TableAsText(*value) : std::string("<none>"));
  }
  return out;
}

inline CValue TableInt(int32_t number) {
  CValue value;
  value.SetInt(number);
  return value;
}

}  // namespace qz::test
