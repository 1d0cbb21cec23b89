// The saved content read back in place: texts and empty values go straight into the
// rows' own blocks; any other form of a cell is read by the value's own reading, with
// the same cells either way. Restored rows stay sound whatever is done with them.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableSort.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/Value.h"

#if defined(__SANITIZE_ADDRESS__)
#define QZ_TABLE_CONTENT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_TABLE_CONTENT_ASAN 1
#endif
#endif
#if defined(QZ_TABLE_CONTENT_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace qz::test {
namespace table_content_test {

// The head of saved content: the version header 11111 and the block of the count.
Bytes Head(uint32_t rows) { return Le32(12) << Le32(11111) << Le32(11111) << Le32(12) << Le32(rows) << Le32(0); }

Bytes Saved(CValue value) {
  CSerialStream stream(0, 256);
  stream.SetLength(0);
  value.Save(stream);
  return Data(stream);
}

Bytes SavedText(const char* utf8) { return Saved(TableText(utf8)); }

// The older unframed form of a wide text: type word, byte count, units and terminator.
Bytes UnframedText(const std::u16string& text) {
  Bytes bytes = Bytes{16, 0} << Le32(uint32_t(text.size() * 2 + 2));
  for (char16_t c : text) bytes = bytes << Bytes{uint8_t(c), uint8_t(c >> 8)};
  return bytes << Bytes{0, 0};
}

void SetContent(CTableControl& table, const Bytes& bytes) {
  CRefBuffer buffer;
  RequireRefOk(buffer.Assign(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size())));
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  table.CListControl::SetProperty30(value);
}

std::string Rows(CTableControl& table) {
  std::string out;
  for (int64_t row = 0; row < table.GetRowCount(); ++row) out += (row ? " / " : "") + RowCells(table, row);
  return out;
}

bool FirstCellHeld(CTableControl& table) {
  CTableCells* cells = table.GetRowCells(0);
  return cells && !cells->empty() && (*cells)[0].oValue.IsHeldText();
}

TEST(TableContentTest, CellsAreReadInPlaceOrByTheValuesOwnReading) {
  CValue number;
  number.SetInt(42);
  CValue nullText = TableText("nul");
  nullText.Data().m_wType |= kValueNullBit;
  // A frame whose header is two bytes longer than usual (the reading skips them).
  Bytes longHeader = SavedText("long");
  longHeader[2] += 2;
  longHeader[6] = 6;
  longHeader.insert(longHeader.begin() + 10, {0xAA, 0xBB});
  struct Case {
    const char* what;
    Bytes cells;  // two rows of two columns, column after column
    std::string rows;
    bool inPlace;
  } cases[] = {
      {"texts", SavedText("un") << SavedText("") << SavedText("\xc3\xa9t\xc3\xa9") << SavedText("deux trois"),
       "un|\xc3\xa9t\xc3\xa9 / |deux trois", true},
      {"an empty value", SavedText("un") << Saved(CValue()) << SavedText("a") << SavedText("b"), "un|a / <empty>|b",
       true},
      {"a number", SavedText("un") << SavedText("deux") << Saved(number) << SavedText("b"), "un|42 / deux|b", false},
      {"a NULL text", SavedText("un") << Saved(nullText) << SavedText("a") << SavedText("b"), "un|a / |b", false},
      {"the unframed form", UnframedText(u"vieux") << SavedText("x") << SavedText("a") << SavedText("b"),
       "vieux|a / x|b", false},
      {"a longer header", SavedText("un") << longHeader << SavedText("a") << SavedText("b"), "un|a / long|b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePtr table = MakeTable({u"A", u"B"});
    table->AddRowFromText(u"avant\tla restauration", 0);
    SetContent(*table, Head(2) << c.cells);
    EXPECT_TRUE(table->RestoreContent());
    // (Reading a cell's text below copies it, which takes the text out of the row.)
    EXPECT_EQ(FirstCellHeld(*table), c.inPlace);
    EXPECT_EQ(Rows(*table), c.rows);
    // Saved again, the content reads the same; cells that were saved by the value's own
    // saving are saved to the same bytes, whether written in place or not.
    ASSERT_TRUE(table->SaveContent());
    if (c.what != std::string("the unframed form") && c.what != std::string("a longer header")) {
      CValue saved(table->GetInitialContent());
      const void* address = nullptr;
      uint32_t size = 0;
      static_cast<void>(saved.Data().GetDataAddress(&address));
      static_cast<void>(saved.Data().GetDataSize(&size));
      const auto* bytes = static_cast<const uint8_t*>(address);
      EXPECT_EQ(Bytes(bytes, bytes + size), Head(2) << c.cells);
    }
    ASSERT_TRUE(table->RestoreContent());
    EXPECT_EQ(Rows(*table), c.rows);
  }
}

TEST(TableContentTest, ContentCutOrMiscountedReadsAsBefore) {
  const Bytes cells = SavedText("un") << SavedText("deux") << SavedText("a") << SavedText("b");
  struct Case {
    const char* what;
    Bytes bytes;
    bool answer;
    std::string rows;
  } cases[] = {
      // The general reading: the cells from the one that does not read on take their
      // column's empty value (an empty text).
      {"cut in the last cell", Head(2) << Bytes(cells.begin(), cells.end() - 3), false, "un|a / deux|"},
      {"a frame longer than the bytes", Head(2) << Bytes(cells.begin(), cells.begin() + 2) << Le32(0x7FFFFFF0)
                                                << Bytes(cells.begin() + 6, cells.end()),
       false, "| / |"},
      {"more rows than the bytes hold", Head(1000) << cells, true, ""},
      {"fewer rows than saved", Head(1) << cells, true, "un|deux"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePtr table = MakeTable({u"A", u"B"});
    SetContent(*table, c.bytes);
    EXPECT_EQ(table->RestoreContent(), c.answer);
    EXPECT_EQ(Rows(*table), c.rows);
  }
}

class CNoColumnCreator final : public IAttributeColumnCreator {
 public:
  CTableColumn* Create(CTableControl&, const char16_t*) override { return nullptr; }
};

// Whatever moves, copies or replaces restored cells leaves every text readable (the
// sanitizer build catches a text read after its row's block went).
TEST(TableContentTest, RestoredRowsStaySound) {
  struct Case {
    const char* what;
    void (*act)(CTableControl& table, CValue& kept);
    std::string rows;
  } cases[] = {
      {"a cell copied out, then every row deleted",
       [](CTableControl& table, CValue& kept) {
         table.GetCellValue(kept, 1, 1);
         table.DeleteAllRows();
       },
       ""},
      {"a cell set", [](CTableControl& table, CValue&) { EXPECT_TRUE(table.SetCellValue(int32_t{0}, int64_t{1}, TableText("neuf"))); },
       "un|a / neuf|b"},
      {"columns swapped", [](CTableControl& table, CValue&) { table.SwapColumns(0, 1); }, "a|un / b|deux"},
      {"the cells resized twice",
       [](CTableControl& table, CValue&) {
         CNoColumnCreator creator;
         int32_t index = 0;
         EXPECT_EQ(table.AddAttributeColumn(u"X", creator, false, u"", index), nullptr);
       },
       "un|a / deux|b"},
      {"a row modified",
       [](CTableControl& table, CValue&) {
         std::vector<CValue> values{TableText("m"), TableText("n")};
         table.ModifyRowFromValues(values, 0);
       },
       "m|n / deux|b"},
      {"filtered and shown again",
       [](CTableControl& table, CValue&) {
         table.AddColumnFilter(0, kFilterEquals, TableText("deux"));
         EXPECT_EQ(table.GetRowCount(), 1);
         table.RemoveColumnFilter(0);
       },
       "un|a / deux|b"},
      {"sorted", [](CTableControl& table, CValue&) { EXPECT_TRUE(table.SortOnColumn(1, kSortDescending)); }, "deux|b / un|a"},
      // The rows share one list text: each way a row's text goes or changes.
      {"a row deleted, one added and the two swapped",
       [](CTableControl& table, CValue&) {
         EXPECT_TRUE(table.DeleteRow(0, 0, nullptr));
         EXPECT_EQ(table.AddRowFromText(u"trois\tc", 0), 1);
         EXPECT_EQ(table.SwapRows(0, 1), 1);
       },
       "trois|c / deux|b"},
      {"a row's list text replaced and its flags set from outside",
       [](CTableControl& table, CValue&) {
         table.StoreRowValue(0, TableText("autre"));
         EXPECT_EQ(std::u16string(table.GetRowText(0)), u"autre");
         table.SetRowFlags(1, 0);
         EXPECT_EQ(std::u16string(table.GetRowText(1)), u"\t");
       },
       "un|a / deux|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePtr table = MakeTable({u"A", u"B"});
    SetContent(*table, Head(2) << SavedText("un") << SavedText("deux") << SavedText("a") << SavedText("b"));
    ASSERT_TRUE(table->RestoreContent());
    ASSERT_TRUE(FirstCellHeld(*table));
    CValue kept;
    c.act(*table, kept);
    EXPECT_EQ(Rows(*table), c.rows);
    if (!kept.IsEmpty()) {
      // The copy outlives the rows.
      EXPECT_EQ(TableAsText(kept), "b");
    }
    ASSERT_TRUE(table->SaveContent());
    table->DeleteAllRows();
    ASSERT_TRUE(table->RestoreContent());
    EXPECT_EQ(Rows(*table), c.rows);
  }
}

// The bytes the heap holds for the program's blocks.
size_t HeapInUse() {
#if defined(QZ_TABLE_CONTENT_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Content made to be expensive: many rows of small or empty cells. A restore builds
// rows only while they take at most twelve bytes per byte of the content and at most
// twice the largest expanded state; content that asks for more is refused before a
// row is made. What it builds stays within that.
TEST(TableContentTest, RestoringCostsInProportionToTheContent) {
  CValue number;
  number.SetInt(7);
  struct Case {
    const char* what;
    std::vector<const char16_t*> columns;
    Bytes cell;
    uint32_t rows;
    uint32_t plainLimit;  // 0: the default
    bool restored;
  } cases[] = {
      {"empty cells read in place", {u"A"}, Saved(CValue()), 200000, 0, true},
      {"short texts read in place", {u"A", u"B"}, SavedText("ab"), 100000, 0, true},
      {"numbers", {u"A", u"B", u"C"}, Saved(number), 60000, 0, true},
      {"the two-byte empty form", {u"A"}, Bytes{0, 0}, 1000000, 0, false},
      {"the two-byte empty form, many columns", {u"A", u"B", u"C", u"D", u"E", u"F"}, Bytes{0, 0}, 100000, 0,
       false},
      {"more than twice the largest expanded state", {u"A"}, Saved(CValue()), 200000, 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<CScopedService<uint32_t>> limit;
    if (c.plainLimit) limit.emplace(ModuleServices().foundation.maxPlainSize, c.plainLimit);
    TablePtr table = MakeTable({});
    for (const char16_t* name : c.columns) ASSERT_GE(table->AddColumn(name, kTypeEdit, -1, false), 0);
    Bytes content = Head(c.rows);
    content.reserve(content.size() + size_t{c.rows} * c.columns.size() * c.cell.size());
    for (size_t n = 0; n < size_t{c.rows} * c.columns.size(); ++n) {
      content.insert(content.end(), c.cell.begin(), c.cell.end());
    }
    SetContent(*table, content);
    const size_t contentBytes = content.size();
    content = Bytes();
    const size_t before = HeapInUse();
    EXPECT_EQ(table->RestoreContent(), c.restored);
    const size_t built = HeapInUse() - std::min(before, HeapInUse());
    limit.reset();
    EXPECT_EQ(table->GetRowCount(), c.restored ? int64_t{c.rows} : 0);
    EXPECT_LE(built, contentBytes * 12 + 65536) << built / contentBytes << " bytes per byte of the content";
  }
}

// A framed wide text of the given units (which may hold zero units).
Bytes FramedUnits(const std::u16string& units) {
  Bytes bytes = Bytes{0x01, 0x80} << Le32(uint32_t(4 + units.size() * 2 + 2)) << Bytes{4, 0, 16, 0};
  for (char16_t c : units) bytes = bytes << Bytes{uint8_t(c), uint8_t(c >> 8)};
  return bytes << Bytes{0, 0};
}

std::string ContentBytes(const CValue& content, const void** address = nullptr) {
  const void* at = nullptr;
  uint32_t size = 0;
  static_cast<void>(const_cast<CValue&>(content).Data().GetDataAddress(&at));
  static_cast<void>(const_cast<CValue&>(content).Data().GetDataSize(&size));
  if (address) *address = at;
  return at ? std::string(static_cast<const char*>(at), size) : std::string();
}

// A text ends at its first zero unit when saved, wherever that lies (read four units
// at a time).
TEST(TableContentTest, ASavedTextEndsAtItsFirstZeroUnit) {
  ASSERT_EQ(FramedUnits(u"un"), SavedText("un"));
  const std::u16string all = u"abcdefghi";
  for (size_t zero : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u}) {
    SCOPED_TRACE(zero);
    std::u16string units = all;
    if (zero < units.size()) units[zero] = 0;
    TablePtr table = MakeTable({u"A"});
    SetContent(*table, Head(1) << FramedUnits(units));
    ASSERT_TRUE(table->RestoreContent());
    ASSERT_TRUE(table->SaveContent());
    const std::string prefix(all.begin(), all.begin() + std::min<size_t>(zero, all.size()));
    const Bytes expected = Head(1) << SavedText(prefix.c_str());
    EXPECT_EQ(ContentBytes(table->GetInitialContent()), std::string(expected.begin(), expected.end()));
  }
}

// A save writes over the bytes of the last one only while the table alone holds them.
TEST(TableContentTest, ASaveWritesOverItsLastBytesOnlyWhenNoneElseHoldsThem) {
  TablePtr table = MakeTable({u"A", u"B"});
  ASSERT_EQ(table->AddRowFromText(u"un\ta", 0), 0);
  ASSERT_TRUE(table->SaveContent());
  const void* first = nullptr;
  const std::string before = ContentBytes(table->GetInitialContent(), &first);
  CValue held;
  held.Assign(table->GetInitialContent());
  ASSERT_TRUE(table->SetCellValue(int32_t{0}, int64_t{0}, TableText("de")));
  ASSERT_TRUE(table->SaveContent());
  const void* second = nullptr;
  const std::string after = ContentBytes(table->GetInitialContent(), &second);
  EXPECT_NE(after, before);
  EXPECT_EQ(ContentBytes(held), before);
  EXPECT_NE(second, first);
  held.Clear();
  ASSERT_TRUE(table->SetCellValue(int32_t{0}, int64_t{0}, TableText("un")));
  ASSERT_TRUE(table->SaveContent());
  const void* third = nullptr;
  EXPECT_EQ(ContentBytes(table->GetInitialContent(), &third), before);
  EXPECT_EQ(third, second);
  table->DeleteAllRows();
  ASSERT_TRUE(table->RestoreContent());
  EXPECT_EQ(Rows(*table), "un|a");
}

// Restoring in place and saving again, with any one allocation failing: the restore
// ends with every row or none, and nothing is left behind.
TEST(TableContentTest, RestoreAndSaveSurviveAFailedAllocation) {
  const Bytes content = Head(3) << SavedText("un") << SavedText("deux") << Saved(CValue()) << SavedText("a")
                                << SavedText("") << SavedText("c");
  const int64_t runs = RunAllocationSweep([&](int64_t) {
    std::optional<AllocationSweep::Spare> spare(std::in_place);
    TablePtr table = MakeTable({u"A", u"B"});
    SetContent(*table, content);
    spare.reset();
    const bool restored = table->RestoreContent();
    if (restored) {
      EXPECT_EQ(Rows(*table), "un|a / deux| / <empty>|c");
    } else {
      EXPECT_EQ(table->GetRowCount(), 0);
    }
    try {
      if (restored && table->SaveContent()) {
        EXPECT_EQ(ContentBytes(table->GetInitialContent()), std::string(content.begin(), content.end()));
      }
    } catch (const std::bad_alloc&) {
    }
    const AllocationSweep::Spare freeing;
    table.reset();
  });
  // The restore's chunk, shared text and rows, the save's bytes: each met a failure.
  EXPECT_GT(runs, 5);
}

}  // namespace table_content_test
}  // namespace qz::test
