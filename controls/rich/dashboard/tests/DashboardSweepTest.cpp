// Allocation-failure sweeps over the dashboard's readers of outside bytes: its saved
// block (this version, and an older one without per-layout rows) and the arrangement
// text (the setting store's and the language's form). Each allocation of the reading
// fails in turn: every run ends in success or in std::bad_alloc, leaves nothing behind,
// and the dashboard holds either what it read, whole, or what it held before.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/AllocationSweep.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace dashboard_sweep {

using BoardPtr = std::unique_ptr<CDashboardControl, void (*)(CDashboardControl*)>;

BoardPtr Board() {
  BoardPtr board(new CDashboardControl(nullptr), [](CDashboardControl* c) { c->Release(); });
  board->SetSize(500, 600);
  return board;
}

// The check's own text (made and freed within a run, under AllocationSweep::Spare).
std::string Text(CDashboardControl& board) {
  return platform::Utf16ToUtf8(board.Widgets().BuildArrangementText().c_str());
}

CDashboardWidget& AddAt(CDashboardControl& board, const char16_t* name, int32_t column, int32_t row,
                        int32_t columns, int32_t rows, bool visible) {
  CDashboardWidget& widget = board.Widgets().AppendNew();
  widget.m_sPageName = name;
  widget.m_sCaption = std::u16string(name) + u" \u00e9t\u00e9";
  widget.m_oPlacement = CDashboardPlacement{column, row, columns, rows, {}, {}};
  board.ComputeRects(widget.m_oPlacement);
  widget.m_bVisible = visible ? 1 : 0;
  return widget;
}

// The dashboard's own block of a saved control: where it starts (its version word).
size_t OwnBlock(const std::vector<uint8_t>& bytes) {
  for (size_t at = bytes.size() - 8; at > 0; --at) {
    int32_t version = 0, length = 0;
    std::memcpy(&version, bytes.data() + at, 4);
    std::memcpy(&length, bytes.data() + at + 4, 4);
    if (version == kDashboardVersion && size_t(length) == bytes.size() - at - 4) return at;
  }
  return 0;
}

// A block of version 195, as an older module saved it: the widgets without per-layout
// rows, the grid's sizes and the compact flag, nothing after.
std::vector<uint8_t> OlderBlock(const std::vector<uint8_t>& saved, CDashboardControl& source) {
  std::vector<uint8_t> bytes(saved.begin(), saved.begin() + std::ptrdiff_t(OwnBlock(saved)));
  CSerialStream stream;
  {
    CRichBlockWriter block(stream, 195);
    stream.WriteDword(1);
    const CDashboardWidgetArray& widgets = source.Widgets();
    stream.WriteDword(widgets.GetCount());
    for (int32_t i = 0; i < widgets.GetCount(); ++i) {
      const CDashboardWidget& w = widgets[i];
      const CDashboardPlacement& p = w.m_oPlacement;
      stream.WriteTaggedUtf8(w.m_sPageName.c_str(), true);
      stream.WriteTaggedUtf8(w.m_sCaption.c_str(), true);
      stream.WriteFields(int32_t(w.m_nFlags), w.m_bVisible, p.nColumn, p.nRow, p.nColumnSpan, p.nRowSpan);
      stream.WriteFields(p.outer.left, p.outer.top, p.outer.right, p.outer.bottom);
      stream.WriteFields(p.inner.left, p.inner.top, p.inner.right, p.inner.bottom);
      stream.WriteDword(0);
    }
    stream.WriteFields(10, 10, 3, 150, 150, 1);
    block.End();
  }
  bytes.insert(bytes.end(), stream.GetData(), stream.GetData() + stream.GetLength());
  return bytes;
}

class DashboardSweepTest : public ElementFixture {};

TEST_F(DashboardSweepTest, ASavedBlockLoadsWholeOrLeavesTheDashboardAsItWas) {
  BoardPtr source = Board();
  CDashboardWidget& sales = AddAt(*source, u"Sales", 1, 0, 2, 1, true);
  CValue value;
  value.SetInt(7);
  sales.m_tabParameters.assign(2, value);
  ASSERT_TRUE(sales.AddPerStateRow(kWidgetRowColumn, std::vector<CValue>(3, value)));
  AddAt(*source, u"Stock", 0, 1, 1, 1, false);
  AddAt(*source, u"Avis", 2, 2, 1, 2, true);
  CByteBuffer buffer;
  source->SaveToBuffer(buffer);
  const std::vector<uint8_t> saved(buffer.GetData(), buffer.GetData() + buffer.GetSize());
  ASSERT_NE(OwnBlock(saved), 0u);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string read;
  } blocks[] = {
      {"this version", saved, "Sales,1|7|7|7,0,2,1,0,1.Stock,0,1,1,1,0,0.Avis,2,2,1,2,0,1"},
      {"version 195", OlderBlock(saved, *source), "Sales,1,0,2,1,0,1.Stock,0,1,1,1,0,0.Avis,2,2,1,2,0,1"},
  };
  for (const auto& block : blocks) {
    SCOPED_TRACE(block.name);
    CByteBuffer input;
    input.Assign(block.bytes.data(), int32_t(block.bytes.size()));
    int64_t failed = 0;
    const int64_t runs = RunAllocationSweep([&](int64_t) {
      std::optional<AllocationSweep::Spare> spare(std::in_place);
      BoardPtr board = Board();
      AddAt(*board, u"Before", 0, 0, 1, 1, true);
      const std::string before = Text(*board);
      spare.reset();
      bool loaded = false;
      try {
        board->LoadFromBuffer(input, nullptr);
        loaded = true;
      } catch (const std::bad_alloc&) {
        ++failed;
      } catch (const CXError& error) {
        ++failed;
        EXPECT_EQ(error.GetId(), errors::kErrOutOfMemory);
      }
      const AllocationSweep::Spare freeing;
      EXPECT_EQ(Text(*board), loaded ? block.read : before);
      board.reset();
    });
    EXPECT_GT(runs, 10);
    EXPECT_EQ(failed, runs - 1);
  }
}

TEST_F(DashboardSweepTest, AnArrangementTextIsTakenWholeOrNotAtAll) {
  const std::u16string text = u"A,1,0,1,1,0,1.B,0,1,2,1,0,1.C,2|1|2,2,1,1,0,0";
  const std::string expected = "A,1,0,1,1,0,1.B,0,1,2,1,0,1.C,2|1|2,2,1,1,0,0";
  int64_t applied = 0;
  const int64_t runs = RunAllocationSweep([&](int64_t) {
    std::optional<AllocationSweep::Spare> spare(std::in_place);
    BoardPtr board = Board();
    for (const char16_t* name : {u"A", u"B", u"C"}) board->AddWidget(name, name);
    const std::string before = Text(*board);
    spare.reset();
    CXError error;
    bool read = false;
    try {
      read = board->SetArrangementText(text, &error);
      EXPECT_TRUE(read) << error.GetId();
    } catch (const std::bad_alloc&) {
    }
    const AllocationSweep::Spare freeing;
    if (read) ++applied;
    EXPECT_EQ(Text(*board), read ? expected : before);
    board.reset();
  });
  EXPECT_GT(runs, 10);
  EXPECT_EQ(applied, 1);
}

}  // namespace dashboard_sweep
}  // namespace qz::test
