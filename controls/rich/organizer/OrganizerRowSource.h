#pragma once
// COrganizerRowSource: the organizer's bound data source. The list family's row source
// reads the file the attribute map names, record by record; each record becomes an
// appointment of the planning object (the row callbacks below), and an appointment
// whose change was accepted is written back into its record. The appointment keeps
// its row number (its source-row word) and, as its row object, the row's entry here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/lists/RowSourceBase.h"

namespace qz {

class COrganizerControl;
class IHostDataContext;
class IHostItemBinder;
class IPlanningAppointment;
class IPlanningValue;

// The record behind an appointment: its row number, the data context's saved
// position of the record (-1 when none) and, for a memory content, its element (one
// reference).
struct COrgBoundRow {
  int64_t nRow = -1;
  int32_t nPosition = -1;
  IHostContentElement* pElement = nullptr;
};

class COrganizerRowSource final : private IRowSourceClient {
 public:
  explicit COrganizerRowSource(COrganizerControl& organizer);
  ~COrganizerRowSource();
  COrganizerRowSource(const COrganizerRowSource&) = delete;
  COrganizerRowSource& operator=(const COrganizerRowSource&) = delete;

  // Opens the source and reads every record (or every element of a memory content:
  // a source named ":NAME" or "@:NAME") into the planning object; the read mode goes
  // to the source's open. False with the reason in the error object (the data
  // context's, the content's, or a refused row's).
  bool Fill(IHostDataContext* context, int32_t readMode, CXError* error);
  // The data context's current record becomes the appointment's (nothing for an
  // appointment not read from here, or a closed source).
  void PositionOn(IPlanningAppointment& appointment);
  // The appointment's record deleted from the source (a memory content keeps its
  // element); 1 when done or when there was nothing to delete, 0 with the reason.
  int32_t DeleteRowOf(IPlanningAppointment& appointment, CXError* error);
  // The appointment's record takes its attributes; 1 when written or when there was
  // nothing to write (no row, source closed), 0 with the reason in the error object.
  int32_t WriteBack(IPlanningAppointment& appointment, CXError* error);
  // A new record for an appointment not read from here (one made in the browser): the
  // appointment takes the record's row; 1 when added or when there is nothing to add to
  // (source closed, appointment bound already), 0 with the reason, the appointment left
  // unbound.
  int32_t AddRowOf(IPlanningAppointment& appointment, CXError* error);
  // The source state back to closed: row positions freed, the read-ahead word set.
  void Reset(int32_t readAhead);
  bool IsOpen() const { return m_source.IsOpen(); }
  // The appointment of the planning object bound to the row (null when none).
  IPlanningAppointment* FindAppointment(int64_t row) const;

 private:
  // The row callbacks: a new record becomes a new appointment, an update copies a
  // record into the appointment of its row, a write-back copies the appointment into
  // the current record. 310641 is recorded when the language value cannot be made.
  int64_t AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  int32_t SetRow(int64_t row, CValue* values, int32_t count, int32_t position, IHostContentElement* element) override;
  int32_t WriteRecordValues(IHostRecordContext* context, int64_t row, CXError* error) override;

  int32_t GetWriteCapabilities() override { return kRowsModify | kRowsAdd | kRowsDelete; }
  bool IsMemoryContent() override { return !m_sFile.empty() && m_sFile[0] == u':'; }
  int64_t GetMaxRows() override { return INT32_MAX; }
  int32_t GetValueCount() override;
  const char16_t* GetFileName() override;
  const char16_t* GetBrowseItemName() override { return m_sBrowseItem.c_str(); }
  bool IsAscending() override { return true; }
  bool CanBind(IHostRecordContext* /*context*/) override { return true; }
  void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) override;
  int32_t GetRowPosition(int64_t row, int32_t* position) override;
  int32_t ModifyRecord(IHostRecordContext* context, const char16_t* file) override;
  int32_t AddRecord(IHostRecordContext* context, const char16_t* file) override;
  int32_t DeleteRecord(IHostRecordContext* context, const char16_t* file) override;
  bool UsesKeyedContent() override { return false; }
  bool RequiresKeyedContent() override { return false; }
  IHostContentContext* GetExecutionContext() override;
  const char16_t* GetControlName() override;
  // Memory content: each bound attribute's item of the
  // content's elements is bound while the source reads or writes; an element's items
  // become the row's values, and an accepted change goes back into the element.
  int32_t BeginElementBinding(IHostContentElement* content, CXError* error) override;
  void EndElementBinding() override;
  int32_t ReadElementValues(CValue* values, int32_t count, IHostContentElement* element, CXError* error) override;
  int32_t AttachElement(int64_t row, IHostContentElement* element, CXError* error) override;
  int32_t WriteElementValues(int64_t row, IHostContentElement* element, CXError* error) override;
  int32_t GetRowElement(int64_t row, IHostContentElement** element) override;
  ITreeLinkDescription* GetLinkDescription() override { return nullptr; }
  void Report(int32_t level, int32_t error, std::initializer_list<CMessageInsert> parameters) override;
  IHostCountedObject* GetSourceDescription() override { return nullptr; }

  // The language value of a new appointment (the design-time entry in host mode 4), or
  // of an appointment held; 310641 with the factory's text recorded when none.
  IPlanningValue* MakeValue(IPlanningAppointment* held);
  void Bind(IPlanningAppointment& appointment, COrgBoundRow& row);
  // Its row word names one of this source's rows and its row object is that row's.
  bool IsBoundHere(IPlanningAppointment& appointment) const;
  void FreeRows();

  COrganizerControl& m_organizer;
  CRowSourceBase m_source;
  std::vector<std::unique_ptr<COrgBoundRow>> m_rows;  // by row number
  std::u16string m_sFile;
  std::u16string m_sBrowseItem;
  IHostDataContext* m_pData = nullptr;  // the organizer's, while it reads or writes
  // The item binders of the attribute map's entries (by entry; null for an entry not
  // bound), while a memory content is read or written.
  std::vector<IHostItemBinder*> m_binders;
};

}  // namespace qz
