#pragma once
// CTableFacade: the facade of the table (made by CTableControl::CreateFacade), through
// which the language's table functions drive it. It keeps the list facade's operations
// and appends the table's, 79 of them, in the host's order; every operation forwards
// to the table under the entry guard.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/lists/list/ListFacade.h"

namespace qz {

class CBreakPair;
class CControl;
class IHeaderGroupStore;
class CTableControl;
class CValue;
class CXError;

class CTableFacade : public CListFacade {
 public:
  explicit CTableFacade(CTableControl& table);

  virtual int32_t AddColumnForControl(CControl* control);                                    // 1
  virtual int32_t AddColumn(const char16_t* name, int32_t kind);                             // 2
  virtual int32_t InsertColumnForControl(CControl* control, int32_t position);               // 3
  virtual int32_t InsertColumn(const char16_t* name, int32_t kind, int32_t position);        // 4
  virtual void DeleteColumn(int32_t index);                                                  // 5
  virtual void SwapColumns(int32_t a, int32_t b);                                            // 6
  virtual int32_t GetColumnCount();                                                          // 7
  virtual CElementFacade* GetTableColumnFacade(int32_t index);                               // 8
  virtual CElementFacade* GetAttributeColumnFacade(CControl* control, int32_t kind);         // 9
  virtual int64_t AddRowFromValueArray(const CValue* values, int32_t count, int32_t flags);  // 10
  virtual int64_t AddRowFromText(const char16_t* text, int32_t flags);                       // 11
  virtual int32_t DeleteTableRow(int64_t row);                                               // 12
  virtual int64_t GetTableRowCount();                                                        // 13
  virtual void SetHeaderGroupsUsed(int32_t on);                                              // 14
  virtual int32_t GetHeaderGroupsUsed();                                                     // 15
  virtual void SetSelectionMode(int32_t mode);                                               // 16
  virtual int32_t GetSelectionMode();                                                        // 17
  // 18: the header grid (one reference; made on demand).
  virtual IHeaderGroupStore* GetHeaderGroups();
  virtual int32_t RequestWindow(int64_t row, int32_t count, int32_t extra, int32_t column, int32_t operation,
                                const char16_t* text, CXError* error);  // 19
  virtual int32_t ApplyPostedSelection(const char16_t* text, int32_t column, int64_t row, int32_t flags,
                                       CXError* error);         // 20
  virtual int32_t RefreshRow(int64_t row);                      // 21
  virtual void SetTableOption3(int32_t on);                     // 22
  virtual void SetTableOption4(int32_t on);                     // 23
  virtual int32_t GetTableOption4();                            // 24
  virtual void SetRowsPerPage(int32_t rows);                    // 25
  virtual int32_t GetRowsPerPage();                             // 26
  virtual int32_t GetTableOption3();                            // 27
  virtual int32_t Reserved28() { return 0; }                    // 28
  virtual uint32_t GetCodePage();                               // 29
  virtual int32_t FindColumnIndexByName(const char16_t* name);  // 30
  virtual int32_t GetVisibleColumnCount();                      // 31
  virtual void SetBrowserMode(int32_t mode);                    // 32
  virtual int32_t GetBrowserMode();                             // 33
  virtual int32_t ApplyPostedRow(int64_t row, int32_t count, int32_t flag, const std::vector<std::string>* texts,
                                 CXError* error);                                      // 34
  virtual int32_t Print(int32_t option, CXError* error);                               // 35
  virtual int32_t TakeEditSnapshots(int64_t row);                                      // 36
  virtual int32_t RestoreEditSnapshots();                                              // 37
  virtual int32_t GetSavedColumnCount();                                               // 38
  virtual void SetTableOption0(int32_t on);                                            // 39
  virtual int32_t GetTableOption0();                                                   // 40
  virtual void SetTableOption1(int32_t on);                                            // 41
  virtual int32_t GetTableOption1();                                                   // 42
  virtual int32_t GetHostValue();                                                      // 43
  virtual void SetHostValue(int32_t value);                                            // 44
  virtual int32_t GetQuietAdd();                                                       // 45
  virtual void SetQuietAdd(int32_t on);                                                // 46
  virtual void SetTableOption2(int32_t on);                                            // 47
  virtual int32_t GetTableOption2();                                                   // 48
  virtual int32_t SaveContent();                                                       // 49
  virtual int32_t RestoreContent();                                                    // 50
  virtual int32_t MoveColumnToPosition(int32_t position, int32_t column);              // 51
  virtual int32_t AddBreakAtEnd();                                             // 52
  virtual void RemoveBreak(int32_t index);                                     // 53
  virtual int32_t GetBreakCount();                                             // 54
  virtual int32_t AddBreakAt(int32_t position);                                // 55
  virtual int32_t InsertBreak(int32_t position, CBreakPair* pair);             // 56
  virtual void SetBreakColumnName(int32_t index, const char16_t* name);        // 57
  virtual const char16_t* GetBreakColumnName(int32_t index);                   // 58: never null
  virtual void SetBreakSavedColumn(int32_t index, int32_t column);             // 59
  virtual int32_t GetBreakSavedColumn(int32_t index);                          // 60
  virtual CElementFacade* GetBreakHeaderFacade(int32_t index);                 // 61
  virtual CElementFacade* GetBreakFooterFacade(int32_t index);                 // 62
  virtual void SetBreakHeaderHeight(int32_t index, int32_t height);            // 63
  virtual int32_t GetBreakHeaderHeight(int32_t index);                         // 64
  virtual void SetBreakFooterHeight(int32_t index, int32_t height);            // 65
  virtual int32_t GetBreakFooterHeight(int32_t index);                         // 66
  virtual void SwapBreaks(int32_t a, int32_t b);                               // 67
  // 68: the last row found to start a group, 1-based (0: none).
  virtual int64_t GetLastGroupRow();
  // 69, 70: whether the 1-based row starts (ends) a group of the break level.
  virtual int32_t IsGroupHeaderBoundary(int32_t level, int64_t row);
  virtual int32_t IsGroupFooterBoundary(int32_t level, int64_t row);
  virtual void SetTableOption5(int32_t on);                                            // 71
  virtual int32_t GetTableOption5();                                                   // 72
  virtual void Reserved73() {}                                                         // 73
  virtual void Reserved74() {}                                                         // 74
  virtual void Reserved75() {}                                                         // 75
  virtual void Reserved76() {}                                                         // 76
  virtual void Reserved77() {}                                                         // 77
  virtual void Reserved78() {}                                                         // 78
  ~CTableFacade() override = default;                                                  // 79

  CTableControl& GetTable() const { return m_table; }

 private:
  CTableControl& m_table;
};

}  // namespace qz
