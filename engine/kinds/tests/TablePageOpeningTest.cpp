// A page holding a table opened as the host opens it: its description saved by the
// designer, loaded and opened through the page-engine proxy with the stand-in host.
// The page's opening marks it as opening, so its load step runs every control's init
// event: the table's bands (in break order), the table's own, its columns', then the
// controls after it; the page's declaration code runs once, before them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"

namespace qz::test {
namespace table_page_opening_test {

constexpr intptr_t kInitEvent = 12 + 0xD0000;
constexpr intptr_t kDeclarationEvent = 0xD0000;

class TablePageOpening : public LanguageContextFixture {
 protected:
  // The designer's page: a table with two columns and a break, then an edit field.
  static std::vector<uint8_t> Description() {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_T");
    auto* table = AddKind<CTableKind>(&page, kTypeTable, "TABLE");
    EXPECT_NE(table, nullptr);
    if (table) {
      EXPECT_EQ(table->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
      EXPECT_EQ(table->AddColumn(u"NUM", kTypeEdit, -1, false), 1);
      EXPECT_EQ(table->AddBreakAt(-1), 0);
      table->SetBreakSavedColumn(0, 0);
    }
    static_cast<void>(AddKind<CControl>(&page, kTypeEdit, "AFTER"));
    CByteBuffer buffer;
    page.SaveToBuffer(buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  }

  // The elements whose event `event` ran, in order.
  static std::vector<intptr_t> Ran(const std::vector<HostStubCall>& calls, intptr_t event) {
    std::vector<intptr_t> ran;
    for (const HostStubCall& call : calls) {
      if (call.anArgs[2] == event) ran.push_back(call.anArgs[1]);
    }
    return ran;
  }
};

TEST_F(TablePageOpening, TheOpeningRunsTheTablesInitEventsOnARealPage) {
  const std::vector<uint8_t> description = Description();
  m_lang.SetDescription(m_context, description.data(), description.size());
  CXError error;
  CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_T", 65541, &m_project, &error);
  ASSERT_TRUE(error.IsCleared()) << error.GetId();
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* table = dynamic_cast<CTableKind*>(page.FindElementByName("TABLE", true));
  CElement* after = page.FindElementByName("AFTER", true);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(table->GetColumnCount(), 2);
  ASSERT_EQ(table->CTableControl::GetBreakCount(), 1);
  // Opened and loaded, the page is still marked as opening (a closing clears it).
  EXPECT_NE(page.GetFlagsWord() & CPage::kFlagOpening, 0u);

  const std::vector<HostStubCall> calls = Calls("Exec.RunEventCode");
  std::vector<intptr_t> expected = {intptr_t(table->GetBand(0, true)->GetUniqueId()),
                                    intptr_t(table->GetBand(0, false)->GetUniqueId()),
                                    intptr_t(table->GetUniqueId())};
  for (int32_t i = 0; i < table->GetColumnCount(); ++i) {
    expected.push_back(intptr_t(table->GetTableColumn(i)->GetUniqueId()));
  }
  expected.push_back(intptr_t(after->GetUniqueId()));
  EXPECT_EQ(Ran(calls, kInitEvent), expected);
  // The declaration code ran once, for the page, before any init event.
  const std::vector<intptr_t> declared = Ran(calls, kDeclarationEvent);
  ASSERT_EQ(declared, std::vector<intptr_t>{intptr_t(page.GetUniqueId())});
  size_t firstInit = calls.size();
  size_t declaration = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].anArgs[2] == kInitEvent && firstInit == calls.size()) firstInit = i;
    if (calls[i].anArgs[2] == kDeclarationEvent) declaration = i;
  }
  EXPECT_LT(declaration, firstInit);

  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  EXPECT_EQ(page.GetFlagsWord() & CPage::kFlagOpening, 0u);
  facade->Release();
}

}  // namespace table_page_opening_test
}  // namespace qz::test
