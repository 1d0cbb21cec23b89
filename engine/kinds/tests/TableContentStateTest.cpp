// A table's saved content inside a compressed page state, made to be expensive: a few
// kilobytes of state hold megabytes of content whose cells would cost far more than
// their bytes. The page comes from the state through the module's main interface and
// the host restores the content through the table's facade; what both build stays in
// proportion to the content's plain bytes.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/table/TableFacade.h"
#include "engine/PageEngine.h"
#include "engine/kinds/TableKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/Value.h"

#if defined(__SANITIZE_ADDRESS__)
#define QZ_TABLE_STATE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_TABLE_STATE_ASAN 1
#endif
#endif
#if defined(QZ_TABLE_STATE_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace qz::test {
namespace table_content_state_test {

size_t HeapInUse() {
#if defined(QZ_TABLE_STATE_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Saved content: the version header, the row count, then each cell in the given form.
Bytes Content(uint32_t rows, uint32_t columns, const Bytes& cell) {
  Bytes content = Le32(12) << Le32(11111) << Le32(11111) << Le32(12) << Le32(rows) << Le32(0);
  content.reserve(content.size() + size_t{rows} * columns * cell.size());
  for (size_t n = 0; n < size_t{rows} * columns; ++n) content.insert(content.end(), cell.begin(), cell.end());
  return content;
}

Bytes SavedEmptyValue() {
  CSerialStream stream(0, 256);
  stream.SetLength(0);
  CValue().Save(stream);
  return Data(stream);
}

using TableContentStateTest = EngineFixture;

TEST_F(TableContentStateTest, AnExpensiveContentInACompressedStateCostsInProportionToItsBytes) {
  struct Case {
    const char* what;
    uint32_t rows;
    Bytes cell;
    bool restored;
  } cases[] = {
      {"a million rows of the two-byte empty form", 1000000, Bytes{0, 0}, false},
      {"empty cells read in place", 100000, SavedEmptyValue(), true},
  };
  constexpr uint32_t kColumns = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes state;
    size_t contentBytes = 0;
    {
      CElementRef made(new CPage(nullptr, 0));
      auto& designed = *static_cast<CPage*>(made.Get());
      designed.AfterCreate();
      designed.SetName(u"PAGE_CONTENT");
      auto* table = AddKind<CTableKind>(&designed, kTypeTable, "TABLE");
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(table->AddColumn(u"COL_A", kTypeEdit, -1, false), 0);
      ASSERT_EQ(table->AddColumn(u"COL_B", kTypeEdit, -1, false), 1);
      const Bytes content = Content(c.rows, kColumns, c.cell);
      contentBytes = content.size();
      CRefBuffer buffer;
      RequireRefOk(buffer.Assign(reinterpret_cast<const char*>(content.data()), static_cast<int32_t>(content.size())));
      CValue value;
      RequireRefOk(value.SetBinary(buffer));
      table->CListControl::SetProperty30(value);
      CByteBuffer saved;
      designed.SaveToBuffer(saved);
      state.assign(saved.GetData(), saved.GetData() + saved.GetSize());
    }
    EXPECT_LT(state.size(), contentBytes / 20) << "the state is not much smaller than the content";

    const size_t before = HeapInUse();
    CByteBuffer buffer;
    buffer.Assign(state.data(), static_cast<int32_t>(state.size()));
    CXError error;
    CElementFacade* pageFacade = Manager().GetMainInterface()->CreatePageFromState(&buffer, 0, &error);
    ASSERT_NE(pageFacade, nullptr) << "error " << error.GetId();
    auto* page = dynamic_cast<CPage*>(&pageFacade->GetElement());
    ASSERT_NE(page, nullptr);
    page->AddRef();
    pageFacade->Release();
    const CElementRef held(page);
    auto* table = dynamic_cast<CTableKind*>(page->FindElementByName("TABLE", false));
    ASSERT_NE(table, nullptr);
    {
      CIfacePtr<CElementFacade> facade(table->GetFacade());
      auto* tableFacade = dynamic_cast<CTableFacade*>(facade.Get());
      ASSERT_NE(tableFacade, nullptr);
      EXPECT_EQ(tableFacade->RestoreContent(), c.restored ? 1 : 0);
    }
    EXPECT_EQ(table->GetRowCount(), c.restored ? int64_t{c.rows} : 0);
    const size_t built = HeapInUse() - std::min(before, HeapInUse());
    // The page holds the content's plain bytes; the rows take at most twelve bytes per
    // byte of it (the page's own blocks are a few kilobytes more).
    EXPECT_LE(built, contentBytes * 13 + (size_t{1} << 20))
        << built / contentBytes << " bytes per byte of the content";
  }
}

}  // namespace table_content_state_test
}  // namespace qz::test
