// The table family's sort engine: comparing cells through their column, ordering the
// rows on one or several keys, the sort it remembers (and the stored keys that place
// rows added later), and matching cells against a searched value.
#include "controls/tables/table/TableSort.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <utility>

#include "foundation/containers/SortByCallbacks.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/HostStringService.h"
#include "foundation/values/TextComparer.h"

namespace qz {

namespace {

// Comparer words of the searches.
constexpr int32_t kSortPartTextWord = 0x10000003;
constexpr int32_t kSortPartExactWord = 0x10000002;
constexpr int32_t kSortPartFindNoCase = 0x10000001;
constexpr int32_t kSortPartFindExact = 0x10000000;
// Values the runtime marks: two of them are equal, and one reads as an empty text.
constexpr uint16_t kSortPartMarked = 0x400;

bool SortPartIsMarked(const CValue& value) { return (value.GetTypeWord() & kSortPartMarked) != 0; }

// The zero that ends the text also ends the loop, so the text must be zero-terminated and not
// null. Other white space, such as a TAB, stays.
const char16_t* SortPartSkipSpaces(const char16_t* text) {
  while (*text == u' ') ++text;
  return text;
}

// A case-insensitive "contains" test: the searched text is mapped once, each text on
// the fly, character by character as the string service maps them (mode 1), with a
// Horspool skip table on the low byte of the mapped character.
class CSortPartNoCaseFinder {
 public:
  // The table of the first 128 characters is filled before the searched text is folded, because
  // Fold reads it. The text is kept in mapped form, so the view may end with the constructor.
  explicit CSortPartNoCaseFinder(std::u16string_view searched) : m_service(StringService()) {
    for (char16_t c = 0; c < 128; ++c) m_ascii[c] = MapOne(c);
    m_searched.reserve(searched.size());
    for (char16_t c : searched) m_searched.push_back(Fold(c));
    const size_t m = m_searched.size();
    m_skip.fill(m == 0 ? 1 : m);
    // The last character is left out, so each entry is at least 1 and the search moves on. For a
    // mapped "abca", b gives 2, c gives 1 and a gives 3 from its first place; other characters
    // give 4. Characters with the same low byte share an entry, and the later, smaller distance
    // wins, which can shorten a shift but not jump over a match.
    for (size_t i = 0; i + 1 < m; ++i) m_skip[m_searched[i] & 0xFF] = m - 1 - i;
  }

  // Tries windows of the searched length, last character first. With a mapped "abc" in "xxabc",
  // the first window ends in a, so the shift is 2; the next ends in c and its other characters
  // agree. An empty searched text is found in every text.
  bool FoundIn(const char16_t* text, size_t length) const {
    const size_t m = m_searched.size();
    if (m == 0) return true;
    if (length < m) return false;
    const char16_t lastWanted = m_searched[m - 1];
    for (size_t i = 0; i + m <= length;) {
      const char16_t last = Fold(text[i + m - 1]);
      if (last == lastWanted) {
        size_t j = m - 1;
        while (j > 0 && Fold(text[i + j - 1]) == m_searched[j - 1]) --j;
        if (j == 0) return true;
      }
      i += m_skip[last & 0xFF];
    }
    return false;
  }

 private:
  // One character goes in and one comes out, so mapped and unmapped texts have the same length,
  // which the window arithmetic needs. A character the service does not map to exactly one stays
  // as it is.
  char16_t MapOne(char16_t c) const {
    char16_t mapped = c;
    return m_service.MapChars(1, &mapped, 1, &c, 1) == 1 ? mapped : c;
  }
  char16_t Fold(char16_t c) const { return c < 128 ? m_ascii[c] : MapOne(c); }

  IHostStringService& m_service;
  std::array<char16_t, 128> m_ascii{};
  std::array<size_t, 256> m_skip{};
  std::u16string m_searched;
};

// What the callback sort hands its two callbacks: the keys, and the row numbers in
// their new order, which the swaps exchange (the rows move once, afterwards).
struct CSortPartContext {
  CTableSort* pSort;
  const int32_t* pColumns;
  const int32_t* pDirections;
  int32_t nCount;
  std::vector<int32_t> tabOrder;
};

int SortPartCompare(void* context, int32_t i, int32_t j) {
  const auto& keys = *static_cast<const CSortPartContext*>(context);
  // The callback sort speaks of places, while the cells are read by row number. The rows stay
  // where they are during the sort, so each place is first translated through the order built so
  // far.
  const int32_t a = keys.tabOrder[size_t(i)];
  const int32_t b = keys.tabOrder[size_t(j)];
  for (int32_t k = 0; k < keys.nCount; ++k) {
    const int32_t c = keys.pSort->CompareRows(a, b, keys.pColumns[k]);
    if (c != 0) return keys.pDirections[k] == kSortDescending ? -c : c;
  }
  return 0;
}

void SortPartSwap(void* context, int32_t i, int32_t j) {
  auto& order = static_cast<CSortPartContext*>(context)->tabOrder;
  std::swap(order[size_t(i)], order[size_t(j)]);
}

}  // namespace

// The text may point into the value or into the holder, so both must stay alive and unchanged
// while it is read.
bool TableSortTextOf(const CValue& value, CRefString& holder, const char16_t*& text) {
  if (value.IsNull() || SortPartIsMarked(value)) {
    text = u"";
    return true;
  }
  uint32_t length = 0;
  if (value.ViewWideText(text, length)) return true;
  if (CValue::CopyAsString(value, 0, nullptr, holder) != 0) return false;
  text = holder.GetText() ? holder.GetText() : u"";
  return true;
}

// ---- Comparing ------------------------------------------------------------------------

int32_t CTableSort::CompareCells(const CValue& a, const CValue& b, int64_t rowA, int64_t rowB, int32_t column) {
  if ((a.IsNull() && b.IsNull()) || (SortPartIsMarked(a) && SortPartIsMarked(b))) return 0;
  CRefString holderA;
  CRefString holderB;
  const char16_t* textA = nullptr;
  const char16_t* textB = nullptr;
  // Both values must be of a text type and both texts must be readable; otherwise the runtime's
  // operators below get the original values.
  if (CValue::IsTextType(a.GetTypeCode()) && CValue::IsTextType(b.GetTypeCode()) &&
      TableSortTextOf(a, holderA, textA) && TableSortTextOf(b, holderB, textB)) {
    return m_rows.CompareKeyTexts(column, textA, textB);
  }
  // The answer has three cases: 1 for equal, 0 for different, anything else when the values cannot
  // be compared. The order is asked for after a 0.
  const int32_t equal = CValue::IsEqual(a, b, nullptr);
  if (equal == 1) return 0;
  if (equal == 0) return CValue::IsGreater(a, b, nullptr) == 1 ? 1 : -1;
  // The runtime cannot compare them: their texts decide.
  const bool hasA = TableSortTextOf(a, holderA, textA);
  const bool hasB = TableSortTextOf(b, holderB, textB);
  // When neither value has a text, the row numbers keep the answer opposite when the two sides are
  // exchanged. CompareRowToValues passes -1 for the new values, so an existing row then ranks
  // above them before the key's direction applies.
  if (!hasA) return hasB ? -1 : (rowA < rowB ? -1 : (rowA > rowB ? 1 : 0));
  if (!hasB) return 1;
  CValue valueA;
  CValue valueB;
  RequireRefOk(valueA.SetText(textA));
  RequireRefOk(valueB.SetText(textB));
  const int32_t textEqual = CValue::IsEqual(valueA, valueB, nullptr);
  if (textEqual == 1) return 0;
  if (textEqual == 0) return CValue::IsGreater(valueA, valueB, nullptr) == 1 ? 1 : -1;
  // Not even the texts: the column's order, so that the order stays consistent.
  return m_rows.CompareKeyTexts(column, textA, textB);
}

// A cell that a row does not hold is compared as a default CValue, so short or empty rows still
// take part in the order.
int32_t CTableSort::CompareRows(int64_t a, int64_t b, int32_t column) {
  static const CValue kNoCell;
  const CValue* valueA = m_rows.GetHeldCell(a, column);
  const CValue* valueB = m_rows.GetHeldCell(b, column);
  return CompareCells(valueA ? *valueA : kNoCell, valueB ? *valueB : kNoCell, a, b, column);
}

// Sorts row numbers and moves no row. The texts c, a, b in ascending order give 1, 2, 0: place 0
// takes row 1. Without keys, or with fewer than two rows, the rows keep their order.
std::vector<int32_t> CTableSort::OrderRows(const int32_t* columns, const int32_t* directions, int32_t keys,
                                           int32_t count) {
  CSortPartContext context{this, columns, directions, keys, std::vector<int32_t>(size_t(std::max(count, 0)))};
  std::iota(context.tabOrder.begin(), context.tabOrder.end(), 0);
  if (keys > 0 && count > 1) SortByCallbacks(&context, count, SortPartCompare, SortPartSwap);
  // A member of a local object is not moved out by a plain return, so the move saves copying the
  // whole order.
  return std::move(context.tabOrder);
}

// Compares neighbouring rows and stops at the first pair that ascends. The values 3, 3, 1 answer
// descending; 3, 1, 2 answer ascending, as do rows that are all equal.
int32_t CTableSort::DirectionOfRows(int32_t column) {
  bool ascending = false;
  bool descending = false;
  for (int64_t row = 1; row < m_rows.GetSortRowCount() && !ascending; ++row) {
    const int32_t c = CompareRows(row - 1, row, column);
    ascending = ascending || c < 0;
    descending = descending || c > 0;
  }
  return descending && !ascending ? kSortDescending : kSortAscending;
}

// ---- The sort kept --------------------------------------------------------------------

void CTableSort::StoreSpec(const CTableSortSpec& spec) {
  m_oSpec = spec;
  m_oSpec.bStored = true;
  // An empty set of keys does not count as stored, so GetSortText and Snapshot fall back on the
  // sort column. The sort column itself is not changed here.
  m_bSpecStored = spec.IsEmpty() ? 0 : 1;
}

// Keys on Name ascending and Date descending give Name, a TAB, then -Date. If no keys are stored,
// the sort column is used even with useSpec; without a sort column the text is empty.
std::u16string CTableSort::GetSortText(bool useSpec, int32_t direction) {
  std::u16string text;
  const auto append = [&](int32_t column, int32_t way) {
    if (way == kSortDescending) text += u'-';
    if (const char16_t* name = m_rows.GetKeyColumnName(column)) text += name;
  };
  if (m_bSpecStored && useSpec) {
    for (int32_t i = 0; i < m_oSpec.GetCount(); ++i) {
      if (i) text += u'\t';
      append(m_oSpec.tabColumns[size_t(i)], m_oSpec.tabDirections[size_t(i)]);
    }
  } else if (m_nSortColumn >= 0) {
    append(m_nSortColumn, direction);
  }
  return text;
}

std::unique_ptr<CTableSortSpec> CTableSort::Snapshot(int32_t direction) {
  auto snapshot = std::make_unique<CTableSortSpec>();
  if (m_bSpecStored) *snapshot = m_oSpec;
  if (snapshot->IsEmpty()) {
    snapshot->tabColumns.push_back(m_nSortColumn);
    snapshot->tabDirections.push_back(direction);
  }
  // The first key is replaced, not pushed back: stored columns 2 and 5 with sort column 3 give 3
  // and 5. The block above ensures that a first key exists.
  snapshot->tabColumns[0] = m_nSortColumn;
  snapshot->tabDirections[0] = direction;
  snapshot->bStored = m_bSpecStored != 0;
  return snapshot;
}

void CTableSort::FollowSwap(int32_t a, int32_t b) {
  const auto follow = [a, b](int32_t& column) {
    if (column == a) {
      // The two cases exclude each other: a column just moved from a to b must not be taken back
      // to a by the second test.
      column = b;
    } else if (column == b) {
      column = a;
    }
  };
  follow(m_nSortColumn);
  for (int32_t& column : m_oSpec.tabColumns) follow(column);
}

// Columns after the deleted one move down by one: with sort column 4, deleting column 2 leaves 3.
// The stored keys are dropped, so their indexes need no such correction.
void CTableSort::FollowDelete(int32_t index) {
  if (m_nSortColumn == index) {
    m_nSortColumn = -1;
  } else if (m_nSortColumn > index) {
    --m_nSortColumn;
  }
  DiscardSpec();
}

// ---- Placing a new row ----------------------------------------------------------------

void CTableSort::PrepareValues(std::vector<CValue>& values) {
  for (size_t i = 0; i < values.size(); ++i) m_rows.PrepareKeyValue(static_cast<int32_t>(i), values[i]);
}

// Expects values that PrepareValues has already converted, indexed by column. A key column outside
// them is compared as a default CValue.
int32_t CTableSort::CompareRowToValues(const CTableSortSpec& spec, const std::vector<CValue>& values, int64_t row) {
  static const CValue kNoValue;
  for (int32_t k = 0; k < spec.GetCount(); ++k) {
    const int32_t column = spec.tabColumns[size_t(k)];
    const CValue* cell = m_rows.GetAnsweredCell(row, column);
    const CValue& value = column >= 0 && size_t(column) < values.size() ? values[size_t(column)] : kNoValue;
    const int32_t c = CompareCells(cell ? *cell : kNoValue, value, row, -1, column);
    if (c != 0) return spec.tabDirections[size_t(k)] == kSortDescending ? -c : c;
  }
  return 0;
}

// The rows must already be in the order of the keys, since the range is halved on each probe.
// Ascending rows 10, 20, 20, 30 and a new 20 give position 1. The values are converted in place,
// but stay unconverted when there are no rows.
int64_t CTableSort::FindSortedPosition(const CTableSortSpec& spec, std::vector<CValue>& values, int64_t count) {
  if (count == 0) return 0;
  PrepareValues(values);
  // The first row that is not below the new one: an equal row gets the new row in
  // front of it. The range shrinks on every probe.
  int64_t low = 0;
  int64_t high = count;
  while (low < high) {
    const int64_t probe = low + (high - low) / 2;
    if (CompareRowToValues(spec, values, probe) < 0) {
      low = probe + 1;
    } else {
      high = probe;
    }
  }
  return low;
}

// ---- Searching ------------------------------------------------------------------------

int64_t CTableSort::FindValue(const CValue& value, int32_t mode, int64_t start, int64_t count,
                              const std::vector<int32_t>& columns, bool upward) {
  CRefString holder;
  const char16_t* searched = u"";
  if (!TableSortTextOf(value, holder, searched)) return -1;
  const std::u16string text(searched);
  mode &= kSearchModeMask;
  const auto length = static_cast<int32_t>(text.size());
  const CTextComparer comparer;
  const CSortPartNoCaseFinder finder(text);
  for (int64_t row = start; row < count; ++row) {
    // For each row the columns are tried in the order given, and the first match answers the row,
    // not the column. Cells without a text are passed over in every mode.
    for (int32_t column : columns) {
      const CValue* cell = m_rows.GetAnsweredCell(row, column);
      CRefString cellHolder;
      const char16_t* cellText = u"";
      if (!cell || !TableSortTextOf(*cell, cellHolder, cellText)) continue;
      cellText = SortPartSkipSpaces(cellText);
      bool match;
      switch (mode) {
        case kSearchStartsWith:
          match = comparer.Compare(cellText, text.c_str(), length, 0, kSortPartFindNoCase) == 0;
          break;
        case kSearchWhole: match = comparer.Compare(cellText, text.c_str(), -1, 0, kSortPartFindNoCase) == 0; break;
        case kSearchOrdered: {
          // The comparison is limited to the length of the searched text, so a cell that begins
          // with it counts as equal and matches in both directions.
          const int32_t c = comparer.Compare(cellText, text.c_str(), length, 0, kSortPartFindNoCase);
          match = upward ? c >= 0 : c <= 0;
          break;
        }
        case kSearchExactCase: match = comparer.Compare(cellText, text.c_str(), length, 0, kSortPartFindExact) == 0; break;
        case kSearchContains: match = finder.FoundIn(cellText, std::char_traits<char16_t>::length(cellText)); break;
        default: match = true; break;
      }
      if (match) return row;
    }
  }
  return -1;
}

std::function<bool(const CValue&)> CTableSort::MakeTextMatch(const CValue& value, int32_t flags) {
  const int32_t mode = flags & kSearchModeMask;
  CRefString holder;
  const char16_t* searched = u"";
  if (!TableSortTextOf(value, holder, searched)) return {};
  searched = SortPartSkipSpaces(searched);
  // The searched text may lie in the local holder, so the returned test needs its own copy. Copies
  // of the test share the text and the finder, and the test does not refer to the sort engine.
  auto text = std::make_shared<const std::u16string>(searched);
  const int32_t length = (mode & kSearchWhole) ? -1 : static_cast<int32_t>(text->size());
  const int32_t word = flags == kSearchExactCase ? kSortPartExactWord : kSortPartTextWord;
  const bool contains = (mode & kSearchContains) != 0;
  // In the other modes the finder gets an empty text and is not asked, which saves mapping the
  // searched text.
  auto finder = std::make_shared<const CSortPartNoCaseFinder>(contains ? std::u16string_view(*text) : std::u16string_view());
  return [text, length, word, contains, finder, mode, flags](const CValue& cell) {
    const CTextComparer comparer;
    CRefString cellHolder;
    const char16_t* cellText = u"";
    uint32_t cellLength = 0;
    if (cell.ViewWideText(cellText, cellLength)) {
      // The length is counted down with the pointer, so a text made of spaces alone stops at its
      // end and becomes empty.
      while (cellLength > 0 && *cellText == u' ') {
        ++cellText;
        --cellLength;
      }
    } else {
      if (!TableSortTextOf(cell, cellHolder, cellText)) return false;
      cellText = SortPartSkipSpaces(cellText);
      cellLength = static_cast<uint32_t>(std::char_traits<char16_t>::length(cellText));
    }
    // The contains bit is tested first and so wins over any other mode bits set with it.
    if (contains) return finder->FoundIn(cellText, cellLength);
    if (mode == kSearchOrdered) {
      const int32_t c = comparer.Compare(cellText, text->c_str(), length, 0, word);
      // The upward flag, 0x20, lies outside the mode mask 0x10007, so it is read from the full
      // flags and not from the mode.
      return (flags & kSearchOrderedUpward) ? c >= 0 : c <= 0;
    }
    return comparer.Compare(cellText, text->c_str(), length, 0, word) == 0;
  };
}

}  // namespace qz
