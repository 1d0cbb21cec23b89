/*
 * Keeps a planning object's appointments in step with the rows of a record source, either a data
 * file or a memory content. Fill resolves the source and browse names and opens m_source, whose
 * callbacks read values, create appointments through AddRow and enter a COrgBoundRow for each in
 * m_rows. Later calls start from an appointment, check with IsBoundHere that it belongs to a row
 * here, and hand its row number to m_source, which calls back for the values. The tie runs both
 * ways: the appointment carries the row number and a raw pointer to the entry, so entries have to
 * be unbound before they are destroyed. m_pData is set just around the source calls whose
 * callbacks need the data context.
 */
#include "controls/rich/organizer/OrganizerRowSource.h"

#include <span>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostServices.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

// The host mode in which appointment values come from the factory's design-time entry.
constexpr int32_t kOrgRowsDesignMode = 4;

// The conversion runs on a copy, so the caller's value keeps its type. Its result code is dropped,
// and a null text comes back as an empty string.
std::u16string OrgRowsText(const CValue& value) {
  CValue copy(value);
  CRefString text;
  static_cast<void>(CValue::ConvertToString(copy, text));
  const char16_t* p = text.GetText();
  return p ? std::u16string(p) : std::u16string();
}

// An appointment of the planning object as the attribute map reaches it: the start
// (3) and the end (4) as date-time texts, the title (100) as a text.
class COrgRowsAppointment final : public IAppointment {
 public:
  explicit COrgRowsAppointment(IPlanningAppointment& appointment) : m_appointment(appointment) {}

  // Attributes other than start, end and title are ignored without an error, so a map with further
  // entries can still be written through this adapter.
  void SetAttribute(int32_t id, const CValue& value) override {
    if (id == kAttributeLast) {
      m_appointment.SetText(kPlanningTitle, OrgRowsText(value).c_str());
      return;
    }
    if (id != kAttributeStart && id != kAttributeEnd) return;
    CDateTime time;
    // A number or a text that does not parse as a date-time leaves the appointment's range as it
    // was. The type test comes first, so a numeric value is not turned into digits and parsed as a
    // date.
    if (CValue::IsNumericType(value.GetTypeCode()) || time.SetFromText(OrgRowsText(value)) != 0) return;
    if (id == kAttributeStart) {
      m_appointment.SetRange(&time, nullptr);
    } else {
      m_appointment.SetRange(nullptr, &time);
    }
  }

  // False means the appointment has no such attribute, and value is then untouched.
  // WriteElementValues relies on this to skip map entries that are not start, end or title.
  bool GetAttribute(int32_t id, CValue& value) override {
    if (id == kAttributeLast) {
      const char16_t* title = m_appointment.GetText(kPlanningTitle);
      RequireRefOk(value.SetText(title ? title : u""));
      return true;
    }
    if (id != kAttributeStart && id != kAttributeEnd) return false;
    CDateTime start;
    CDateTime end;
    m_appointment.GetRange(&start, &end);
    char16_t digits[kDateTimeDigitsChars] = {};
    (id == kAttributeStart ? start : end).FormatDigits(digits);
    RequireRefOk(value.SetText(digits));
    return true;
  }

 private:
  // Borrowed without a reference. In AddRow and SetRow the appointment is reached through a
  // language value, so that value is released after the last use of the adapter.
  IPlanningAppointment& m_appointment;
};

}  // namespace

COrganizerRowSource::COrganizerRowSource(COrganizerControl& organizer) : m_organizer(organizer) {}

// FreeRows calls both the organizer and m_source, so the organizer must still be able to list and
// release its appointments when this object is destroyed.
COrganizerRowSource::~COrganizerRowSource() {
  EndElementBinding();
  FreeRows();
}

// Both halves are needed. A row word of 2 may also sit on an appointment bound by another source,
// and the row object tells the two apart. The range test has to come before the vector is indexed.
bool COrganizerRowSource::IsBoundHere(IPlanningAppointment& appointment) const {
  const int32_t row = appointment.GetWord(kPlanningSourceRow);
  return row >= 0 && static_cast<size_t>(row) < m_rows.size() &&
         appointment.GetRowObject() == m_rows[static_cast<size_t>(row)].get();
}

void COrganizerRowSource::FreeRows() {
  if (m_rows.empty()) return;
  // One pass over the appointments, one over the rows.
  for (int32_t i = 0, count = m_organizer.GetCount(); i < count; ++i) {
    // Appointments are unbound while m_rows is still full, because IsBoundHere compares against
    // its entries. Clearing the rows first would leave the appointments pointing at destroyed
    // entries.
    IPlanningAppointment* appointment = m_organizer.GetAt(i);
    if (appointment && IsBoundHere(*appointment)) m_organizer.ReleaseBoundRow(*appointment);
  }
  for (auto& row : m_rows) {
    m_source.FreePosition(row->nPosition);
    if (row->pElement) row->pElement->Release();
  }
  m_rows.clear();
}

void COrganizerRowSource::Reset(int32_t readAhead) {
  FreeRows();
  m_source.SetReadAheadHint(readAhead);
}

// The rows of an earlier fill go first, then the names are settled, and only then is the source
// opened, since the callbacks made during Open ask for both names.
bool COrganizerRowSource::Fill(IHostDataContext* context, int32_t readMode, CXError* error) {
  FreeRows();
  const char16_t* source = m_organizer.Attributes().m_sSource.GetText();
  m_sFile = source ? source : u"";
  // "@:NAME" names the same variable as ":NAME".
  if (m_sFile.size() > 1 && m_sFile[0] == u'@' && m_sFile[1] == u':') m_sFile.erase(0, 1);
  auto* records = dynamic_cast<IHostRecordContext*>(context);
  // A null context, or one that is no record context, is refused for a data file but accepted for
  // a memory content, which is read without records.
  if (!records && !IsMemoryContent()) {
    if (error) error->SetError(errors::kErrNoDataContext);
    return false;
  }
  // Rows are read in the order of the browse item (property 23), else of the file's
  // default key.
  const char16_t* browse = m_organizer.Attributes().m_sSecondText.GetText();
  m_sBrowseItem = browse ? browse : u"";
  if (m_sBrowseItem.empty() && records && !IsMemoryContent()) {
    if (IHostFileDescription* description = records->FileDescription(m_sFile.c_str())) {
      // The key text is copied into m_sBrowseItem before the description that supplied it is
      // released.
      const char16_t* key = description->GetDefaultKey();
      m_sBrowseItem = key ? key : u"";
      description->Release();
    }
  }
  // ReadRecordValues takes its data context from here while Open runs. It is cleared afterwards so
  // that no pointer to the context outlives the call.
  m_pData = context;
  CXError failure;
  const int32_t opened = m_source.Open(this, readMode, records, &failure);
  m_pData = nullptr;
  // Both conditions count: an open that reports success but has recorded an error, such as a
  // refused row, is still a failure, and the caller gets that error.
  if (opened && failure.IsCleared()) return true;
  if (error) error->CopyFrom(failure);
  return false;
}

void COrganizerRowSource::PositionOn(IPlanningAppointment& appointment) {
  if (!IsBoundHere(appointment) || !m_source.IsOpen()) return;
  static_cast<void>(m_source.RestoreRowPosition(appointment.GetWord(kPlanningSourceRow)));
}

// The entry stays in m_rows after the deletion. The vector index is the row number, so erasing an
// entry would shift the numbers held by the appointments behind it.
int32_t COrganizerRowSource::DeleteRowOf(IPlanningAppointment& appointment, CXError* error) {
  if (!IsBoundHere(appointment) || !m_source.IsOpen()) return 1;
  return m_source.DeleteRow(appointment.GetWord(kPlanningSourceRow), error);
}

int32_t COrganizerRowSource::WriteBack(IPlanningAppointment& appointment, CXError* error) {
  // An appointment that did not come from this source's rows has nothing to write.
  if (!IsBoundHere(appointment) || !m_source.IsOpen()) return 1;
  const int32_t row = appointment.GetWord(kPlanningSourceRow);
  // The context is fetched anew from the organizer, because Fill cleared its own.
  // WriteRecordValues passes it on when the source calls back for the row's values.
  m_pData = m_organizer.GetDataContext();
  const int32_t written = m_source.WriteBackRow(row, error);
  m_pData = nullptr;
  return written;
}

int32_t COrganizerRowSource::AddRowOf(IPlanningAppointment& appointment, CXError* error) {
  if (IsBoundHere(appointment) || !m_source.IsOpen()) return 1;
  auto row = std::make_unique<COrgBoundRow>();
  row->nRow = static_cast<int64_t>(m_rows.size());
  // The appointment is bound and the entry stored before the insert, since the write callbacks
  // look the appointment up by row number. With five rows present the new row is number 5.
  Bind(appointment, *row);
  m_rows.push_back(std::move(row));
  const int64_t number = m_rows.back()->nRow;
  m_pData = m_organizer.GetDataContext();
  const int32_t added = m_source.InsertRow(number, error);
  m_pData = nullptr;
  if (added) return 1;
  // No record: the appointment stays the planning object's alone.
  if (static_cast<size_t>(number) + 1 == m_rows.size()) {
    COrgBoundRow& bound = *m_rows.back();
    if (bound.nPosition != -1) m_source.FreePosition(bound.nPosition);
    if (bound.pElement) bound.pElement->Release();
    m_rows.pop_back();
  }
  // A row word of -1 fails the range test of IsBoundHere, and the row object is cleared because
  // the entry it pointed to may just have been destroyed.
  appointment.SetWord(kPlanningSourceRow, -1);
  appointment.SetRowObject(nullptr);
  return 0;
}

// A linear search over the organizer's appointments, so each row callback that uses it costs time
// in proportion to their number. IsBoundHere rules out an equal row number set by another source.
IPlanningAppointment* COrganizerRowSource::FindAppointment(int64_t row) const {
  if (row < 0) return nullptr;
  for (int32_t i = 0, count = m_organizer.GetCount(); i < count; ++i) {
    IPlanningAppointment* appointment = m_organizer.GetAt(i);
    if (appointment && appointment->GetWord(kPlanningSourceRow) == row && IsBoundHere(*appointment)) return appointment;
  }
  return nullptr;
}

// The caller owns the returned value and releases it. A missing factory gives null silently, while
// a value that is null or holds no appointment is released if need be and recorded as a warning.
IPlanningValue* COrganizerRowSource::MakeValue(IPlanningAppointment* held) {
  IPlanningFactory* factory = m_organizer.GetFactory();
  if (!factory) return nullptr;
  IPlanningValue* value = held ? factory->MakeAppointmentValue(held)
                          : DefaultHostObjectHolder().GetMode() == kOrgRowsDesignMode
                              ? factory->NewDesignAppointmentValue()
                              : factory->NewAppointmentValue();
  if (!value || !value->GetAppointment()) {
    if (value) value->Release();
    const char16_t* text = factory->GetErrorText();
    Report(0, errors::kWarnNoAppointmentAtIndex, {text ? text : u""});
    return nullptr;
  }
  return value;
}

// The raw pointer stays good while m_rows grows, because the vector holds unique_ptrs and the
// entry itself does not move. The narrowing cast matches the INT32_MAX limit returned by
// GetMaxRows.
void COrganizerRowSource::Bind(IPlanningAppointment& appointment, COrgBoundRow& row) {
  appointment.SetWord(kPlanningSourceRow, static_cast<int32_t>(row.nRow));
  appointment.SetRowObject(&row);
}

// Fills a fresh language value from the record, lets the factory store it in the planning object,
// and binds the appointment that comes back from the store, not the one inside the value. Returns
// the new row number, or -1 when a step fails.
int64_t COrganizerRowSource::AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* /*element*/) {
  IPlanning* planning = m_organizer.GetPlanning();
  IPlanningFactory* factory = m_organizer.GetFactory();
  if (!planning || !factory) return -1;
  IPlanningValue* value = MakeValue(nullptr);
  if (!value) return -1;
  COrgRowsAppointment fields(*value->GetAppointment());
  m_organizer.Attributes().WriteValuesToAppointment(values, count, fields);
  IPlanningAppointment* stored = factory->StoreValue(planning, value);
  value->Release();
  if (!stored) return -1;
  auto row = std::make_unique<COrgBoundRow>();
  row->nRow = static_cast<int64_t>(m_rows.size());
  row->nPosition = position;
  Bind(*stored, *row);
  m_rows.push_back(std::move(row));
  return m_rows.back()->nRow;
}

int32_t COrganizerRowSource::SetRow(int64_t row, CValue* values, int32_t count, int32_t position,
                                    IHostContentElement* /*element*/) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return 0;
  IPlanningAppointment* appointment = FindAppointment(row);
  if (!appointment) return 0;
  // The value wraps the appointment already bound to the row, so the record's values are written
  // through it and no second appointment is stored.
  IPlanningValue* value = MakeValue(appointment);
  if (!value) return 0;
  COrgRowsAppointment fields(*value->GetAppointment());
  m_organizer.Attributes().WriteValuesToAppointment(values, count, fields);
  COrgBoundRow& bound = *m_rows[static_cast<size_t>(row)];
  // The old position is given back only when the record arrived with a different one. Freeing an
  // equal position would release the one stored on the next line.
  if (bound.nPosition != position) m_source.FreePosition(bound.nPosition);
  bound.nPosition = position;
  // Rebinding comes before Release, as the appointment is reached through the value.
  Bind(*value->GetAppointment(), bound);
  value->Release();
  return 1;
}

// Takes the values from the row's appointment and lets the attribute map store them through
// m_pData, so it depends on WriteBack or AddRowOf having set that member. An unknown row gives 0
// without touching error.
int32_t COrganizerRowSource::WriteRecordValues(IHostRecordContext* /*context*/, int64_t row, CXError* error) {
  IPlanningAppointment* appointment = FindAppointment(row);
  if (!appointment) return 0;
  IPlanningValue* value = MakeValue(appointment);
  if (!value) return 0;
  COrgRowsAppointment fields(*value->GetAppointment());
  const bool stored = m_organizer.Attributes().StoreAppointmentToSource(&m_organizer, fields, m_pData, error);
  value->Release();
  return stored ? 1 : 0;
}

// Counts bound and unbound entries alike, because position i in the value arrays stands for
// attribute entry i.
int32_t COrganizerRowSource::GetValueCount() { return m_organizer.Attributes().GetEntryCount(); }

const char16_t* COrganizerRowSource::GetFileName() { return m_sFile.c_str(); }

const char16_t* COrganizerRowSource::GetControlName() { return m_organizer.GetName(); }

void COrganizerRowSource::ReadRecordValues(IHostRecordContext* /*context*/, CValue* values, int32_t count,
                                           int32_t /*flags*/) {
  CAttributeItemList& attributes = m_organizer.Attributes();
  // Limited by both the array and the map. An entry that is not bound leaves its slot as it came
  // in, which keeps the later slots aligned with their entries.
  for (int32_t i = 0; i < count && i < attributes.GetEntryCount(); ++i) {
    CAttributeBinding& entry = attributes.GetEntry(i);
    if (entry.IsBound()) static_cast<void>(attributes.ReadEntryValue(entry, &m_organizer, m_pData, values[i]));
  }
}

// An unknown row leaves *position unwritten. A known row writes it even when it is -1, so the
// return code is what tells the cases apart.
int32_t COrganizerRowSource::GetRowPosition(int64_t row, int32_t* position) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return kRowUnknown;
  *position = m_rows[static_cast<size_t>(row)]->nPosition;
  return *position == -1 ? kRowWithoutPosition : kRowWithPosition;
}

int32_t COrganizerRowSource::ModifyRecord(IHostRecordContext* context, const char16_t* file) {
  return context && context->ModifyRecord(file) ? 1 : 0;
}
int32_t COrganizerRowSource::AddRecord(IHostRecordContext* context, const char16_t* file) {
  return context && context->AddRecord(file) ? 1 : 0;
}
int32_t COrganizerRowSource::DeleteRecord(IHostRecordContext* context, const char16_t* file) {
  return context && context->DeleteRecord(file) ? 1 : 0;
}

void COrganizerRowSource::Report(int32_t /*level*/, int32_t error, std::initializer_list<CMessageInsert> parameters) {
  CXError recorded;
  recorded.SetErrorV(gModuleErrorSource, error, std::span<const CMessageInsert>(parameters.begin(), parameters.size()));
  // Without a host object there is nobody to take the warning, and it is dropped.
  if (IHostExecution* host = m_organizer.GetHostObject()) host->ReportWarning(recorded);
}

// ---- memory content ----------------------------------------------------------------------

namespace {

// The item an attribute entry names in the content's elements: the item of its path
// (the text after the source), else its whole text.
std::u16string OrgRowsContentItem(CAttributeBinding& entry) {
  const COwnedString& item = entry.m_oBinding.Path().Level(0).m_sItem;
  if (!item.IsEmpty()) return item.GetText();
  const std::u16string text = entry.GetText();
  // "APPTS.START" gives "START" and "A.B.C" gives "C", as the search runs from the end. A text
  // without a dot is used whole.
  const size_t dot = text.rfind(u'.');
  return dot == std::u16string::npos ? text : text.substr(dot + 1);
}

}  // namespace

IHostContentContext* COrganizerRowSource::GetExecutionContext() {
  IHostExecution* host = m_organizer.GetContextHolder()->GetObject();
  return host ? static_cast<IHostContentContext*>(host->GetHostService(kHostServiceContent)) : nullptr;
}

int32_t COrganizerRowSource::BeginElementBinding(IHostContentElement* /*content*/, CXError* error) {
  EndElementBinding();
  IHostContentContext* context = GetExecutionContext();
  if (!context) return 0;
  CAttributeItemList& attributes = m_organizer.Attributes();
  const char16_t* content = m_source.GetContentName().c_str();
  // The vector gets its full size first, so that a binder's index equals its entry's index and
  // unbound entries keep a null slot.
  m_binders.assign(static_cast<size_t>(attributes.GetEntryCount()), nullptr);
  for (int32_t i = 0; i < attributes.GetEntryCount(); ++i) {
    CAttributeBinding& entry = attributes.GetEntry(i);
    if (!entry.IsBound()) continue;
    const std::u16string item = OrgRowsContentItem(entry);
    m_binders[static_cast<size_t>(i)] = context->BindItem(content, item.c_str(), error);
    // Binders made before the failing one stay in m_binders. The next EndElementBinding, at the
    // latest the destructor's, releases them.
    if (!m_binders[static_cast<size_t>(i)]) return 0;
  }
  return 1;
}

void COrganizerRowSource::EndElementBinding() {
  for (IHostItemBinder* binder : m_binders) {
    if (binder) binder->Release();
  }
  m_binders.clear();
}

int32_t COrganizerRowSource::ReadElementValues(CValue* values, int32_t count, IHostContentElement* element,
                                               CXError* /*error*/) {
  // An element without an item leaves that value empty.
  for (int32_t i = 0; i < count && static_cast<size_t>(i) < m_binders.size(); ++i) {
    // A slot without a binder is left alone; only a bound item that the element cannot supply is
    // reset to an empty wide text.
    if (m_binders[static_cast<size_t>(i)] && !m_binders[static_cast<size_t>(i)]->Read(element, values[i])) {
      values[i].ResetToType(kTypeWideText);
    }
  }
  return 1;
}

// The row holds one reference to its element, given back by FreeRows or by the rollback in
// AddRowOf. An unknown row or a null element counts as nothing to do and answers 1.
int32_t COrganizerRowSource::AttachElement(int64_t row, IHostContentElement* element, CXError* /*error*/) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !element) return 1;
  COrgBoundRow& bound = *m_rows[static_cast<size_t>(row)];
  if (bound.pElement) bound.pElement->Release();
  element->AddRef();
  bound.pElement = element;
  return 1;
}

int32_t COrganizerRowSource::WriteElementValues(int64_t row, IHostContentElement* element, CXError* /*error*/) {
  IPlanningAppointment* appointment = FindAppointment(row);
  if (!appointment) return 0;
  COrgRowsAppointment fields(*appointment);
  CAttributeItemList& attributes = m_organizer.Attributes();
  for (int32_t i = 0; i < attributes.GetEntryCount() && static_cast<size_t>(i) < m_binders.size(); ++i) {
    IHostItemBinder* binder = m_binders[static_cast<size_t>(i)];
    CValue value;
    if (!binder || !fields.GetAttribute(attributes.GetEntry(i).GetAttribute(), value)) continue;
    // The first refused write ends the loop, and the items written before it keep their new values
    // in the element.
    if (!binder->Write(element, value)) return 0;
  }
  return 1;
}

// The caller receives a reference of its own and has to release it. An unknown row and a row
// without an element both give null and 0.
int32_t COrganizerRowSource::GetRowElement(int64_t row, IHostContentElement** element) {
  *element = row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)]->pElement : nullptr;
  if (*element) (*element)->AddRef();
  return *element ? 1 : 0;
}

}  // namespace qz
