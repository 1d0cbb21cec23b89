// Facade operations of the kinds that allocate, called with each of their allocations
// failing in turn (operator new included): the failure stays inside the module, the
// operation answers its failure and the control keeps what it had.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "controls/basic/image/ImageFacade.h"
#include "controls/loopers/LooperFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/LooperKind.h"
#include "engine/kinds/tests/FacadeEntrySweep.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"

namespace qz::test {
namespace {

// Builds a looper, a loop and an image control, then drives one facade operation at a time through
// SweepEntry, which arms the failure, runs the first callable and tells the second whether the
// failure was met. The first callable leaves its results in locals of the test, where the second
// one reads them. The controls outlive each run, so the column and storage checks put back what a
// run changed before the next one starts.
class FacadeEntryFailureTest : public AjaxFixture {};

TEST_F(FacadeEntryFailureTest, TheLoopersOperationsKeepAFailureInside) {
  auto* looper = AddKind<CLooperKind>(m_page, kTypeLooper, "BOUCLE");
  auto* loop = AddKind<CLLoopKind>(m_page, kTypeLLooper, "BOUCLE_L");
  ASSERT_NE(looper, nullptr);
  ASSERT_NE(loop, nullptr);
  CElement* edit = nullptr;
  ASSERT_EQ(CreateControl(kTypeEdit, looper, false, edit), 1);
  edit->SetName(u"SAI_Nom");
  looper->AddChild(edit, true);
  edit->Release();
  CIfacePtr<CElementFacade> held(looper->GetFacade());
  auto* facade = dynamic_cast<CLooperFacade*>(held.Get());
  CIfacePtr<CElementFacade> heldLoop(loop->GetFacade());
  auto* loopFacade = dynamic_cast<CLLoopFacade*>(heldLoop.Get());
  ASSERT_NE(facade, nullptr);
  ASSERT_NE(loopFacade, nullptr);
  ASSERT_EQ(facade->AddAttributeColumn(u"FIRST"), 0);

  // A new column: its index, or -1 and no column.
  for (const bool atPosition : {false, true}) {
    int32_t columns = 0;
    int32_t index = 0;
    SweepEntry(
        [&] {
          // Counted inside the call, so that each run is compared with the table as that run found
          // it.
          columns = looper->GetColumnCount();
          index = atPosition ? facade->AddAttributeColumnAt(u"AT", 0) : facade->AddAttributeColumn(u"NEW");
        },
        [&](bool) {
          // The index decides here, not the failure flag: an operation that met a failed
          // allocation may still answer an index, and then the column must really be there.
          if (index < 0) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(looper->GetColumnCount(), columns);
          } else {
            EXPECT_EQ(looper->GetColumnCount(), columns + 1);
            // Takes the new column out again, so that FIRST is back at index 0 for the next run
            // and for the rename below.
            looper->DeleteColumn(index);
          }
        });
  }
  int32_t answer = 0;
  const auto answers1 = [&](bool failed) {
    if (!failed) {
      EXPECT_EQ(answer, 1);
    }
  };
  SweepEntry([&] { answer = facade->RenameColumn(0, u"RENAMED_COLUMN_WITH_A_LONG_NAME"); }, answers1);
  SweepEntry([&] { answer = facade->SetColumnTarget(0, u"SAI_Nom", 1); }, answers1);
  SweepEntry([&] { facade->SetExtraText(u"an extra text long enough to be allocated"); }, [](bool) {});
  SweepEntry([&] { loopFacade->SetStorageMode(0, 1); },
             [&](bool failed) {
               if (failed) {
                 // A failed switch may end in either mode, but mode 0 and the placeholder must go
                 // together: both present or both absent.
                 EXPECT_EQ(loop->GetStorageMode() == 0, loop->HasPlaceholder());
               } else {
                 EXPECT_EQ(loopFacade->GetStorageMode(), 0);
                 EXPECT_TRUE(loop->HasPlaceholder());
               }
               // Runs with no failure armed and returns the loop to mode 1, so that the next run
               // has a real switch to make.
               loopFacade->SetStorageMode(1, 0);
             });
}

// The binding name is kept in the control's rarely-set part, made on first use.
TEST_F(FacadeEntryFailureTest, TheBindingNameKeepsAFailureInside) {
  auto* image = AddKind<CImageKind>(m_page, kTypeImage, "IMG");
  ASSERT_NE(image, nullptr);
  CIfacePtr<CElementFacade> held(image->GetFacade());
  auto* facade = dynamic_cast<CExtendedControlFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  SweepEntry([&] { facade->SetBindingName(u"CUSTOMER.NAME"); },
             [&](bool failed) {
               if (!failed) {
                 EXPECT_EQ(std::u16string(image->GetBindingName()), u"CUSTOMER.NAME");
               }
             });
}

}  // namespace
}  // namespace qz::test
