#pragma once
// The rows a kind brings along for a table that a program outside the module reads: the
// checklist's facade operations, the demonstration page's row, the browser test's cases.
// Each kind writes its rows in a file of its own folder with QZ_KIND_ROWS, under its
// catalogue constant; the program's reader joins them over the catalogue (Of, All), so
// a new kind adds its file and nothing else.
//
//   QZ_KIND_ROWS(CFacadeCall, Chart, kTypeChart,
//                {"CChartFacade::SetDepth", ...},
//                {"CChartFacade::SetAngle", ...})
//
// The rows join when the program starts: the file that holds them is compiled into the
// program that reads them (a test suite compiles every file of the tests folders). A
// static library would drop a file nothing names, so the file is not put into one.
// Rows that every kind shares (the common facade levels) are added under kEveryKind.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qz {

template <class Row>
class CKindRows {
 public:
  static constexpr int32_t kEveryKind = -1;

  struct CEntry {
    int32_t nCode;      // the kind's catalogue constant, or kEveryKind
    const char* pName;  // the name the rows are added under (unique per table)
    std::span<const Row> rows;
  };

  // Adds a kind's rows; made by QZ_KIND_ROWS.
  class CAdd {
   public:
    CAdd(int32_t code, const char* name, std::span<const Row> rows) { Entries().push_back({code, name, rows}); }
  };

  // Every entry, by kind code (kEveryKind first), then by name.
  static std::vector<CEntry> Sorted() {
    std::vector<CEntry> entries = Entries();
    std::sort(entries.begin(), entries.end(), [](const CEntry& a, const CEntry& b) {
      return a.nCode != b.nCode ? a.nCode < b.nCode : std::string_view(a.pName) < std::string_view(b.pName);
    });
    return entries;
  }
  // The rows of one kind (kEveryKind: the shared ones), in the order of their names.
  static std::vector<Row> Of(int32_t code) {
    std::vector<Row> rows;
    for (const CEntry& entry : Sorted()) {
      if (entry.nCode == code) rows.insert(rows.end(), entry.rows.begin(), entry.rows.end());
    }
    return rows;
  }
  // Every row: the shared ones, then each kind's in catalogue order.
  static std::vector<Row> All() {
    std::vector<Row> rows;
    for (const CEntry& entry : Sorted()) rows.insert(rows.end(), entry.rows.begin(), entry.rows.end());
    return rows;
  }

 private:
  static std::vector<CEntry>& Entries() {
    static std::vector<CEntry> entries;
    return entries;
  }
};

}  // namespace qz

// The rows of the table of `ROW` that the kind `CODE` brings, added under `NAME` (a
// word, unique among the table's entries).
#define QZ_KIND_ROWS(ROW, NAME, CODE, ...)                                               \
  namespace {                                                                            \
  const ROW kKindRows_##NAME[] = {__VA_ARGS__};                                          \
  const ::qz::CKindRows<ROW>::CAdd kKindRowsAdded_##NAME(CODE, #NAME, kKindRows_##NAME); \
  }
