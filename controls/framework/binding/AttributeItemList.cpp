/*
 * Ties attributes of an appointment to data items through binding texts and moves values both
 * ways. SetItem and Load create the entries and parse their texts against the list's default
 * source, so that source has to be in place first. Values then travel directly through the data
 * context (StoreAppointmentToSource) or through the host, which is handed a temporary element
 * standing for one attribute (TransferEntry, LoadUnboundIntoAppointment). On both routes
 * WriteToAppointment and ReadFromAppointment do the conversion, with one table deciding the form
 * of an attribute's value.
 */
#include "controls/framework/binding/AttributeItemList.h"

#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/Element.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/ElementObject.h"
#include "foundation/values/Value.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

namespace {

// Adds an entry even when the attribute already has one.
constexpr int32_t kAppendMode = 1;
constexpr uint32_t kAttributeTextCodePage = 1252;
constexpr int32_t kAttributeTextMode = 0;  // tagged UTF-8 when tagged, else code page 1252
// The smallest stored entry: its id and an empty text (one zero byte).
constexpr uint32_t kSmallestEntryBytes = 5;

// A text of the block; one that cannot be read (cut short) is an overrun.
void ReadAttributeText(CSerialStream& stream, COwnedString& out) {
  if (!stream.ReadText(out, kAttributeTextMode, kAttributeTextCodePage)) ThrowModuleError(errors::kErrStreamOverrun);
}

// How each appointment attribute takes and gives its value.
enum class AttributeForm : uint8_t { Text, Integer, Integer8, DateTime, Object, Boolean, Unknown };

struct AttributeFormRow {
  int32_t id;
  AttributeForm form;
};

// An id missing from this table has the form Unknown: writing it does nothing and reading it gives
// an empty text, so a new attribute needs a row here before it can carry a value.
constexpr AttributeFormRow kAttributeForms[] = {
    {0, AttributeForm::Text},       {1, AttributeForm::Text},      {2, AttributeForm::Integer},
    {3, AttributeForm::DateTime},   {4, AttributeForm::DateTime},  {5, AttributeForm::Text},
    {6, AttributeForm::Text},       {7, AttributeForm::Text},      {8, AttributeForm::Text},
    {9, AttributeForm::Text},       {10, AttributeForm::Integer8}, {11, AttributeForm::Text},
    {12, AttributeForm::Object},    {13, AttributeForm::Text},     {100, AttributeForm::Text},
    {101, AttributeForm::Boolean},
};

AttributeForm FormOfAttribute(int32_t id) {
  for (const AttributeFormRow& row : kAttributeForms) {
    if (row.id == id) return row.form;
  }
  return AttributeForm::Unknown;
}

// The attributes whose item a later entry of another attribute must not write again.
bool IsRememberedAttribute(int32_t id) { return id == 100 || id == 3 || id == 4; }

void AttributeText(const CValue& value, CRefString& out) {
  CValue copy(value);
  static_cast<void>(CValue::ConvertToString(copy, out));
}

}  // namespace

// Brings the value into the form its attribute takes, then sets it. An empty value, an unknown id
// or a text that is no date-time returns early, and the appointment keeps what it had.
void WriteToAppointment(IAppointment& appointment, int32_t id, const CValue& value) {
  if (value.GetTypeCode() == kTypeEmpty) return;
  CValue converted;
  switch (FormOfAttribute(id)) {
    case AttributeForm::Unknown: return;
    case AttributeForm::Text: {
      CRefString text;
      AttributeText(value, text);
      RequireRefOk(converted.SetText110(text.GetText()));
      break;
    }
    case AttributeForm::Integer:
    case AttributeForm::Integer8: {
      int32_t number = 0;
      static_cast<void>(value.GetInt(number));
      converted.SetInt(number);
      break;
    }
    case AttributeForm::DateTime:
      // A numeric value passes through unconverted; anything else becomes text and is checked
      // before it may reach the appointment.
      if (CValue::IsNumericType(value.GetTypeCode())) {
        converted.Assign(value);
      } else {
        CRefString text;
        AttributeText(value, text);
        if (!IsValidDateTimeText(text.GetText())) return;  // not a date-time: the attribute is left alone
        RequireRefOk(converted.SetText110(text.GetText()));
      }
      break;
    case AttributeForm::Object: converted.Assign(value); break;
    case AttributeForm::Boolean: converted.SetBoolean(value.GetAsBoolean(0)); break;
  }
  appointment.SetAttribute(id, converted);
}

// An unknown id and an attribute the appointment does not give both end as an empty text, and
// nothing is returned to tell the caller so.
void ReadFromAppointment(IAppointment& appointment, int32_t id, CValue& value) {
  const AttributeForm form = FormOfAttribute(id);
  CValue got;
  if (form == AttributeForm::Unknown || !appointment.GetAttribute(id, got)) {
    RequireRefOk(value.SetText(u""));  // the empty value of type 16
    return;
  }
  switch (form) {
    case AttributeForm::Text: {
      CRefString text;
      AttributeText(got, text);
      RequireRefOk(value.SetText110(text.GetText()));
      break;
    }
    // Integer and Integer8 are written alike but read differently: attribute 2 comes back
    // unsigned, so -1 turns into 4294967295, while attribute 10 keeps its sign.
    case AttributeForm::Integer: {
      int32_t number = 0;
      static_cast<void>(got.GetInt(number));
      value.SetUInt32(static_cast<uint32_t>(number));  // type 4
      break;
    }
    case AttributeForm::Integer8: {
      int32_t number = 0;
      static_cast<void>(got.GetInt(number));
      value.SetInt(number);
      break;
    }
    case AttributeForm::Boolean: value.SetBoolean(got.GetAsBoolean(0)); break;
    // Date-times and objects are handed on just as the appointment gave them.
    default: value.Assign(got); break;
  }
}

// Keeps the text as given but parses a completed form of it. With the default source "Orders", the
// text "Date" is stored as "Date" and parsed as "Orders.Date"; a text that already has a dot is
// parsed unchanged.
void CAttributeBinding::SetText(const char16_t* text, const char16_t* defaultSource) {
  CDataBinding& binding = m_oBinding;
  binding.m_sBinding.Set(text);
  if (CDataBinding::IsVariableBinding(text)) return;
  COwnedString parsed(text);
  if (!parsed.IsEmpty() && parsed.FindChar(u'.') < 0) parsed.SetConcat(defaultSource, u".", text);
  static_cast<void>(binding.Path().SetText(parsed.GetText(), nullptr));
}

// A variable text counts as bound by itself, an item text only when parsing gave level 0 an item
// name. The const_cast is there because Path() is not const; the path is only read.
bool CAttributeBinding::IsBound() const {
  const char16_t* text = GetText();
  if (!*text) return false;
  return CDataBinding::IsVariableBinding(text) ||
         !const_cast<CDataBinding&>(m_oBinding).Path().Level(0).m_sItem.IsEmpty();
}

void CAttributeItemList::SetOwner(CElement* owner) {
  m_pOwner = owner;
  for (auto& entry : m_tabEntries) {
    // Copied first, because SetText replaces the string that GetText points into. Setting the same
    // text again parses it against the current default source.
    COwnedString text(entry->GetText());
    entry->SetText(text.GetText(), m_sSource.GetText());
  }
}

// Outside append mode the first entry with this id gets the new text, and a missing id makes a new
// entry. Appending id 3 twice leaves two entries, of which a search by id finds only the first.
void CAttributeItemList::SetItem(int32_t id, const char16_t* text, int32_t mode) {
  const int32_t found = FindEntry(id);
  CAttributeBinding* entry = nullptr;
  if (mode == kAppendMode || found < 0) {
    m_tabEntries.push_back(CreateEntry(id));
    entry = m_tabEntries.back().get();
  } else {
    entry = m_tabEntries[static_cast<size_t>(found)].get();
  }
  entry->SetText(text, m_sSource.GetText());
}

// An empty answer can mean either no entry or an entry with an empty text.
const char16_t* CAttributeItemList::GetItemName(int32_t id) const {
  const int32_t found = FindEntry(id);
  return found < 0 ? u"" : m_tabEntries[static_cast<size_t>(found)]->GetText();
}

int32_t CAttributeItemList::FindEntry(int32_t id) const {
  for (size_t i = 0; i < m_tabEntries.size(); ++i) {
    if (m_tabEntries[i]->HasAttribute(id)) return static_cast<int32_t>(i);
  }
  return -1;
}

void CAttributeItemList::RenameSource(const char16_t* name) {
  if (m_sSource.Equals(name)) return;
  // The old name is needed below to recognise the entries that used it, so it is saved before the
  // list takes the new one.
  COwnedString oldSource(m_sSource);
  m_sSource.Set(name);
  for (auto& entry : m_tabEntries) {
    CDataBinding& binding = entry->m_oBinding;
    const char16_t* text = entry->GetText();
    // A variable binding carries the source inside its text, so the text itself is rewritten. The
    // other entries are changed only when their level 0 source matches the old name, ignoring
    // case; those on a different source stay as they are.
    if (CDataBinding::IsVariableBinding(text)) {
      COwnedString rewritten;
      binding.Link().RewriteBindingText(rewritten, text, oldSource.GetText(), name);
      binding.m_sBinding.Assign(rewritten);
    } else if (binding.Path().Level(0).m_sSource.EqualsIgnoreCase(oldSource)) {
      COwnedString same(text);
      entry->SetText(same.GetText(), name);
      binding.Path().RenameSource(name);
    }
  }
}

// Stops at the first text that cannot be bound and puts that text in front of the error. Earlier
// entries are not unbound again, and empty texts are passed over without counting as a failure.
bool CAttributeItemList::BindAll(IHostExecution* context, CXError* error) {
  for (auto& entry : m_tabEntries) {
    const char16_t* text = entry->GetText();
    if (!*text) continue;
    CItemLink& link = entry->m_oBinding.Link();
    link.SetOwner(m_pOwner ? m_pOwner->GetElementObject() : nullptr);
    if (!link.BindItem(context, m_sSource.GetText(), text, error)) {
      if (error) error->PrependLine(text);
      return false;
    }
  }
  return true;
}

// Load reads these fields in this same order, with an id and a text per entry after the count, so
// a change here needs its counterpart there.
void CAttributeItemList::Save(CSerialStream& stream) const {
  CStateBlockWriter block(stream);
  stream.WriteDword(m_nFillMode);
  stream.WriteTaggedUtf8(m_sSource.GetText(), true);
  stream.WriteTaggedUtf8(m_sSecondText.GetText(), true);
  stream.WriteDword(m_nSavedWord);
  stream.WriteDword(static_cast<int32_t>(m_tabEntries.size()));
  for (const auto& entry : m_tabEntries) {
    stream.WriteDword(entry->GetAttribute());
    stream.WriteTaggedUtf8(entry->GetText(), true);
  }
  block.End();
}

// Replaces the whole list. The old entries go before the first check, so a block that throws does
// not bring them back.
void CAttributeItemList::Load(CSerialStream& stream) {
  m_tabEntries.clear();
  // Held in 64 bits, so adding the block's length in the check below cannot wrap around.
  const uint64_t start = stream.GetPosition();
  CStateBlockReader block(stream, LengthOnlyBlock{0});
  // A block that claims more bytes than the data holds was cut short.
  if (block.Length() < 0 || start + static_cast<uint32_t>(block.Length()) > stream.GetLength()) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  m_nFillMode = stream.ReadDwordValue();
  ReadAttributeText(stream, m_sSource);
  ReadAttributeText(stream, m_sSecondText);
  m_nSavedWord = stream.ReadDwordValue();
  const int32_t count = stream.ReadDwordValue();
  // Checked before any entry is made, so a damaged count cannot drive the loop. With 40 bytes
  // left, 8 entries of at least 5 bytes may fit; a count of 9 needs 45 and throws.
  if (count < 0 || static_cast<uint64_t>(count) * kSmallestEntryBytes > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun);
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = stream.ReadDwordValue();
    COwnedString text;
    ReadAttributeText(stream, text);
    // Appending keeps the saved order and repeated ids, which a plain set would fold into one
    // entry. The default source was read above, so bare item names are completed with this block's
    // own source.
    SetItem(id, text.GetText(), kAppendMode);
  }
  block.End();
}

// Values and entries are paired by position, not by id. An unbound entry is skipped but still uses
// up its value, and whatever the longer side has left over is ignored.
void CAttributeItemList::WriteValuesToAppointment(const CValue* values, int32_t count, IAppointment& appointment) {
  for (int32_t i = 0; i < count && i < GetEntryCount(); ++i) {
    CAttributeBinding& entry = GetEntry(i);
    if (entry.IsBound()) WriteToAppointment(appointment, entry.GetAttribute(), values[i]);
  }
}

namespace {

// Two entries write the same item: equal texts or, when one has a link level, the
// same level-0 source, item and subscript.
bool SameTargetItem(CAttributeBinding& a, CAttributeBinding& b) {
  if (COwnedString(a.GetText()).Equals(b.GetText())) return true;
  CBindingPath& pa = a.m_oBinding.Path();
  CBindingPath& pb = b.m_oBinding.Path();
  if (!pa.HasLinks() && !pb.HasLinks()) return false;
  const CBindingLevel& la = pa.Level(0);
  const CBindingLevel& lb = pb.Level(0);
  return la.m_sSource.EqualsIgnoreCase(lb.m_sSource) && la.m_sItem.EqualsIgnoreCase(lb.m_sItem) &&
         la.m_nSubscript == lb.m_nSubscript;
}

}  // namespace

// Walks the entries in list order, and order matters. If attribute 3 and then 5 point at the same
// item, 3 is stored and 5 is skipped; if 5 comes first, both are stored and the value of 3 is
// written last.
bool CAttributeItemList::StoreAppointmentToSource(CElement* organizer, IAppointment& appointment,
                                                  IHostDataContext* context, CXError* error) {
  std::vector<CAttributeBinding*> remembered;
  for (auto& owned : m_tabEntries) {
    CAttributeBinding& entry = *owned;
    bool skip = false;
    for (CAttributeBinding* other : remembered) {
      if (other->GetAttribute() != entry.GetAttribute() && SameTargetItem(*other, entry)) skip = true;
    }
    // Done after the comparison, so an entry is not held against itself, and before the skip, so
    // even an entry that is not stored keeps later ones off its item.
    if (IsRememberedAttribute(entry.GetAttribute())) remembered.push_back(&entry);
    if (skip || !entry.IsBound()) continue;
    CValue value;
    ReadFromAppointment(appointment, entry.GetAttribute(), value);
    // A failed store ends the walk only when there is an error object whose severity is not 1.
    // Otherwise the next entry is tried, so a true result does not prove that all values were
    // written.
    if (!StoreEntryValue(entry, value, organizer, context, error) && error && error->GetSeverity() != 1) return false;
  }
  return true;
}

// Looks up link level 2, then 1, passing over levels without a source, and only then writes the
// level 0 item. The lookups work on a copy, so the original value is still there for the error
// text.
bool CAttributeItemList::StoreEntryValue(CAttributeBinding& entry, const CValue& value, CElement* organizer,
                                         IHostDataContext* context, CXError* error) {
  CBindingPath& path = entry.m_oBinding.Path();
  CBindingLevel& level = path.Level(0);
  if (level.m_sSource.IsEmpty() || !context || value.GetTypeCode() == kTypeEmpty) return false;
  CValue copy(value);
  for (int32_t n = 2; n >= 1; --n) {
    if (path.Level(n).m_sSource.IsEmpty()) continue;
    if (!path.LookUpLink(n, organizer, context, copy, nullptr, error)) {
      // Filled in only when the lookup left no error of its own, so a more exact message is not
      // overwritten.
      if (error && error->GetId() == 0) {
        CRefString text;
        AttributeText(value, text);
        error->SetError(errors::kErrAttributeLink, text.GetText(), path.Level(n).m_sSource.GetText(),
                        path.Level(n).m_sItem.GetText());
      }
      return false;
    }
  }
  if (!level.Resolve(GetSourceResolver(organizer))) return false;
  IHostDataItem* item = context->GetItem(level.m_sResolved.GetText(), level.m_sItem.GetText());
  if (!item) {
    context->ReportLastError(error, kReportLastErrorCode);
    return false;
  }
  const int32_t type = item->GetValueType();
  // The item's type decides. A value that cannot be converted to it returns here, before the
  // write, and the item stays as it was.
  if (type != copy.GetTypeCode() && copy.ConvertTo(static_cast<uint16_t>(type), nullptr, 0) != kValueDone) return false;
  if (!item->Write(copy, level.SubscriptOrOne(), 0)) return false;
  // The marker is tested on the converted copy, and the null option is set after the write for the
  // same subscript.
  if ((copy.GetTypeWord() & kValueMarkerBit) != 0) {
    CValue on;
    on.SetInt(1);
    item->SetOption(level.SubscriptOrOne(), kItemOptionNull, on, 0);
  }
  return true;
}

namespace {

// The host code that lets a refused store go on to the load.
constexpr int32_t kHostCodeLoadAnyway = 2424;

// A temporary element for one transfer of an entry through the host: its value
// (property 1) is the entry's attribute of the appointment; everything else is the
// element's default. Made with one reference, released after the transfer.
class CAttributeValueElement final : public CElement {
 public:
  CAttributeValueElement(CAttributeBinding& entry, IAppointment& appointment)
      : CElement(nullptr), m_entry(entry), m_appointment(appointment) {}
  int32_t GetTypeCode() const override { return -1; }  // no row of the control-type registry
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The directions cross here: a host load sets the element's value and so writes to the
  // appointment, while a host store gets the value and so reads from it.
  void SetProperty1(const CValue& value) override { WriteToAppointment(m_appointment, m_entry.GetAttribute(), value); }
  void GetProperty1(CValue& result) override { ReadFromAppointment(m_appointment, m_entry.GetAttribute(), result); }

 private:
  // Both are held by reference and must outlive the element.
  CAttributeBinding& m_entry;
  IAppointment& m_appointment;
};

// The element is reference-counted, so the smart pointer gives its reference back instead of
// deleting, on early returns too.
struct CReleaseElement {
  void operator()(CElement* element) const { element->Release(); }
};
using CTransferElement = std::unique_ptr<CAttributeValueElement, CReleaseElement>;

}  // namespace

bool CAttributeItemList::LoadUnboundIntoAppointment(IAppointment& appointment, IHostExecution* context,
                                                    CXError* error) {
  for (auto& owned : m_tabEntries) {
    CAttributeBinding& entry = *owned;
    // Entries that already have a bound handle are left out, as are those without a text. The
    // first failed load ends the loop, and attributes loaded before it keep their new values.
    if (!*entry.GetText() || entry.m_oBinding.Link().GetBoundHandle() != 0) continue;
    CTransferElement element(new CAttributeValueElement(entry, appointment));
    if (!entry.m_oBinding.Link().LoadIntoElement(context, element->GetElementObject(), error)) return false;
  }
  return true;
}

// Stores first and loads afterwards, so the appointment ends up with what the host answers after
// the store. A refused store ends the transfer unless the error carries code 2424; without an
// error object, any refusal ends it.
bool CAttributeItemList::TransferEntry(CAttributeBinding& entry, IAppointment& appointment, IHostExecution* context,
                                       CXError* error) {
  CTransferElement element(new CAttributeValueElement(entry, appointment));
  CItemLink& link = entry.m_oBinding.Link();
  const bool stored = link.StoreFromElement(context, element->GetElementObject(), error);
  if (!stored && !(error && error->GetCode() == kHostCodeLoadAnyway)) return false;
  return link.LoadIntoElement(context, element->GetElementObject(), error);
}

bool CAttributeItemList::ReadEntryValue(CAttributeBinding& entry, CElement* organizer, IHostDataContext* context,
                                        CValue& value) {
  CBindingPath& path = entry.m_oBinding.Path();
  // An entry without a source counts as read, with the value left untouched, whereas a missing
  // context is a failure.
  if (path.Level(0).m_sSource.IsEmpty()) return true;
  if (!context) return false;
  CSavedPosition positions[2];
  const bool read = path.ReadItemValue(organizer, context, value, positions, false);
  // Positions saved during the read are given back whether it succeeded or not; kNoPosition marks
  // a slot that was not used.
  for (CSavedPosition& saved : positions) {
    if (saved.m_nPosition != kNoPosition) saved.m_pContext->FreePosition(saved.m_nPosition);
  }
  return read;
}

}  // namespace qz
