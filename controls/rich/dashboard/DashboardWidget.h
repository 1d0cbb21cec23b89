#pragma once
// The dashboard's widget records (one per widget: the page it shows, its caption, its
// place on the grid and its per-layout values) and the three forms a list of them
// crosses a boundary in: the arrangement text (the setting store and the language),
// the arrangement document (the browser's JSON, read member by member through
// CDashboardConfigReader) and the byte form inside the dashboard's saved block.
//
// Every road in applies the same ranges (CDashboardFieldRange): a column or row from
// -1 (not placed yet) to 1000, spans from 1 to 1000, the flags word non-negative, the
// visible word 0 or 1, and per-layout rows of at most 1000 values. The grid's
// arithmetic relies on them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/element/KeyedValueTable.h"
#include "drawing/painters/PaintRecords.h"
#include "foundation/values/Value.h"

namespace qz {

class CElement;
class CSerialStream;
class CXError;

// Widget flag bits.
inline constexpr uint32_t kWidgetAddedHidden = 0x2;      // added hidden, spans from its page's size
inline constexpr uint32_t kWidgetRemovedByUser = 0x4;    // removed by the user or an arrangement
inline constexpr uint32_t kWidgetHiddenByCode = 0x8;     // made invisible by the language
inline constexpr uint32_t kWidgetRefreshPending = 0x10;  // event 198 pending

// Keys of the per-layout rows (property numbers).
inline constexpr int32_t kWidgetRowColumn = 41;
inline constexpr int32_t kWidgetRowRow = 42;
inline constexpr int32_t kWidgetRowColumnSpan = 6;
inline constexpr int32_t kWidgetRowRowSpan = 5;
inline constexpr int32_t kWidgetRowVisible = 18;

// The ranges of a widget's numbers.
inline constexpr int32_t kWidgetMaxCell = 1000;
inline constexpr int32_t kWidgetMaxSpan = 1000;
inline constexpr int32_t kWidgetMaxRowValues = 1000;

// A widget's place: its cell, its spans and the rectangles they give.
struct CDashboardPlacement {
  int32_t nColumn = -1;
  int32_t nRow = -1;
  int32_t nColumnSpan = 1;
  int32_t nRowSpan = 1;
  RECT inner{};
  RECT outer{};

  void MakeEmpty() { *this = CDashboardPlacement{0, 0, 1, 1, RECT{}, RECT{}}; }
  bool HasCell() const { return nColumn >= 0 && nRow >= 0; }
  bool SameCell(const CDashboardPlacement& o) const { return nColumn == o.nColumn && nRow == o.nRow; }
  bool SameSpans(const CDashboardPlacement& o) const {
    return nColumnSpan == o.nColumnSpan && nRowSpan == o.nRowSpan;
  }
};

// Strict intersection of two rectangles (touching edges do not meet; an empty
// rectangle meets nothing).
bool RectsMeet(const RECT& a, const RECT& b);

// The fields of the record text, in order, from field 1 (field 0 is the page name).
struct CDashboardFieldRange {
  const char16_t* pszJsonName;  // the single-value member of the document
  const char16_t* pszJsonArray; // its array member (null: none)
  int32_t nRowKey;              // per-layout row key (-1: none)
  int32_t nMinimum;
  int32_t nMaximum;
};
// Fields 1 to 6: column, row, column span, row span, flags, visible.
const CDashboardFieldRange& DashboardField(int32_t field);
inline constexpr int32_t kDashboardFieldCount = 6;

class CDashboardWidget {
 public:
  CDashboardWidget() = default;
  CDashboardWidget(const CDashboardWidget&) = delete;
  CDashboardWidget& operator=(const CDashboardWidget&) = delete;

  void AddRef() { ++m_nRefCount; }
  void Release();
  int32_t GetRefCount() const { return m_nRefCount; }

  // Takes everything of the other record; the page reference moves to this one's.
  void CopyFrom(const CDashboardWidget& other);

  // The record text: page name, then the six numbers with their per-layout rows.
  std::u16string BuildRecordText() const;
  // Reads a record text; false with 310192 (the text, the field number from 1) at a
  // missing field or a number out of range.
  bool ParseRecordText(std::u16string_view text, CXError* error);

  // Field f (1 to 6) as a number.
  int32_t GetField(int32_t field) const;
  void SetField(int32_t field, int32_t value);
  // Makes the per-layout row of the key with n values: false when a row of that key
  // exists or the table holds rows of another length.
  bool AddPerStateRow(int32_t key, std::vector<CValue>&& values);
  const CKeyedValueTable::Row* FindPerStateRow(int32_t key) const;

  bool IsVisible() const { return m_bVisible != 0; }
  CElement* GetPage() const { return m_pPage; }
  // Holds the page (a reference added), releasing the one held.
  void SetPage(CElement* page);

  std::u16string m_sPageName;
  std::u16string m_sCaption;
  uint32_t m_nFlags = 0;
  int32_t m_bVisible = 1;
  CDashboardPlacement m_oPlacement;
  std::vector<CValue> m_tabParameters;
  CKeyedValueTable m_oPerState;
  int32_t m_nItemWord = 0;

 private:
  ~CDashboardWidget();
  int32_t m_nRefCount = 1;
  CElement* m_pPage = nullptr;  // counted
};

class CDashboardWidgetArray {
 public:
  CDashboardWidgetArray() = default;
  CDashboardWidgetArray(const CDashboardWidgetArray&) = delete;
  CDashboardWidgetArray& operator=(const CDashboardWidgetArray&) = delete;
  ~CDashboardWidgetArray() { RemoveAll(); }

  int32_t GetCount() const { return static_cast<int32_t>(m_tabWidgets.size()); }
  bool IsValidIndex(int64_t n) const { return n >= 0 && n < GetCount(); }
  CDashboardWidget& operator[](int32_t n) const { return *m_tabWidgets[static_cast<size_t>(n)]; }
  CDashboardWidget* At(int32_t n) const { return IsValidIndex(n) ? m_tabWidgets[static_cast<size_t>(n)] : nullptr; }

  void RemoveAll();
  CDashboardWidget& AppendNew();
  int32_t AppendRecord(const std::u16string& pageName, const std::vector<CValue>* parameters,
                       const std::u16string& caption, CElement* page, const CDashboardPlacement& placement);
  // Takes the reference the caller holds.
  void AppendTaken(CDashboardWidget* record);
  void InsertCopy(int32_t index, const CDashboardWidget& source, const CDashboardPlacement& placement);
  void DeleteAt(int32_t index);
  // Puts the record at the index in place of the one there (a reference added).
  void ReplaceAt(int32_t index, CDashboardWidget* record);
  void Move(int32_t from, int32_t to);
  void CopyAllFrom(const CDashboardWidgetArray& other);
  // Exchanges the records of both lists (nothing allocated).
  void Swap(CDashboardWidgetArray& other) noexcept { m_tabWidgets.swap(other.m_tabWidgets); }
  // Placements and per-layout values, all or none (a copy that finds no memory changes
  // nothing).
  void CopyPlacementsFrom(const CDashboardWidgetArray& other);
  void CopyVisibilityFrom(const CDashboardWidgetArray& other);
  bool SameArrangement(const CDashboardWidgetArray& other) const;
  // Option 1 skips invisible records, 2 visible ones; the visitor answers false to stop.
  void ForEach(const std::function<bool(int32_t, CDashboardWidget&)>& visitor, int32_t option) const;
  // The first visible record other than the excluded one whose inner rectangle meets
  // the rectangle; -1 when none.
  int32_t FirstMeeting(const RECT& rect, const CDashboardWidget* excluded) const;

  // The records' texts joined by ".".
  std::u16string BuildArrangementText() const;
  // Empties the list and reads one record per "."-separated piece; false at the first
  // piece that fails (the records read so far stay).
  bool ParseArrangementText(std::u16string_view text, CXError* error);

  void SaveList(CSerialStream& stream) const;
  // Replaces the list (a refused block leaves it empty); per-layout values from
  // version 200 on.
  void LoadList(CSerialStream& stream, int32_t version);

 private:
  std::vector<CDashboardWidget*> m_tabWidgets;
};

// The key of a dashboard's stored arrangement: its page's identifier and its own, 32
// lowercase hexadecimal digits.
std::u16string DashboardWidgetKey(uint64_t pageId, uint64_t dashboardId);

// The configuration reader: the visitor the host's JSON walk drives over an
// arrangement document (an array of widget objects), appending one record per object.
// Answers of the Visit... operations: 1 go on, 2 enter the value, 3 stop (failure).
class CDashboardConfigReader {
 public:
  enum : int32_t { kGoOn = 1, kEnter = 2, kStop = 3 };
  // The kinds of value the walk reports.
  enum class Kind { Integer, Real, Boolean, Text, Array, Object, Null };

  CDashboardConfigReader(CDashboardWidgetArray& list, CXError* error) : m_list(list), m_pError(error) {}

  // The outer array (state 0 to 1), and each object inside it (a new record).
  int32_t EnterArray();
  int32_t EnterObject();
  // A single-valued member of the current object.
  int32_t Member(std::u16string_view name, Kind kind, int64_t integer, double real, std::u16string_view text);
  // An array member: its elements, each of kind and value.
  struct Element {
    Kind eKind;
    double dNumber;  // integers and reals; booleans as 0 or 1
  };
  int32_t ArrayMember(std::u16string_view name, const std::vector<Element>& elements);
  // Whether the name is one of the five array members.
  static bool IsArrayMember(std::u16string_view name);

 private:
  int32_t Refuse(std::u16string_view name, int32_t field);
  CDashboardWidgetArray& m_list;
  CXError* m_pError;
  int32_t m_nState = 0;
};

}  // namespace qz
