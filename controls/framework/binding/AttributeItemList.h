#pragma once
// The attribute mapping list of the organizer: one binding per appointment
// attribute, each naming an item of the list's data source (or a variable). Entries
// whose text has no "." name an item of the list's source.
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/framework/binding/DataBinding.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CElement;
class CSerialStream;
class CXError;
class IHostExecution;

class CValue;
class IHostDataContext;

// The organizer's appointment as the attribute list reaches it: one getter and one
// setter per attribute id (the organizer owns the object and its rules). The list
// hands each setter the value in the attribute's form (below) and shapes what each
// getter answers.
class IAppointment {
 public:
  virtual void SetAttribute(int32_t id, const CValue& value) = 0;
  // False for an attribute the appointment does not hold.
  virtual bool GetAttribute(int32_t id, CValue& value) = 0;

 protected:
  ~IAppointment() = default;
};

// How a value travels to and from an appointment attribute (ids 0 to 13, 100, 101;
// the table in the source): texts (read back as type 110), 32-bit integers (id 2 read
// back as type 4, id 10 as type 8), dates and times (numbers as they are, texts only
// when they read as a date-time), the object of id 12, booleans (id 101). A value
// whose type byte is 0, or an unknown id, writes nothing; an unknown id reads as the
// empty value of type 16.
void WriteToAppointment(IAppointment& appointment, int32_t id, const CValue& value);
void ReadFromAppointment(IAppointment& appointment, int32_t id, CValue& value);

class CAttributeBinding {
 public:
  explicit CAttributeBinding(int32_t attribute) : m_nAttribute(attribute) {}
  CAttributeBinding(const CAttributeBinding&) = delete;
  CAttributeBinding& operator=(const CAttributeBinding&) = delete;
  virtual ~CAttributeBinding() = default;
  virtual bool HasAttribute(int32_t id) const { return id == m_nAttribute; }
  virtual int32_t GetAttribute() const { return m_nAttribute; }

  // The entry's text parsed with the default source in front of a text without ".".
  void SetText(const char16_t* text, const char16_t* defaultSource);
  const char16_t* GetText() const { return m_oBinding.m_sBinding.GetText(); }
  // Text set, and a variable binding or an item binding with an item.
  bool IsBound() const;

  CDataBinding m_oBinding;
  int32_t m_nAttribute;
};

class CAttributeItemList {
 public:
  CAttributeItemList() = default;
  CAttributeItemList(const CAttributeItemList&) = delete;
  CAttributeItemList& operator=(const CAttributeItemList&) = delete;
  virtual ~CAttributeItemList() = default;

  virtual CElement* GetOwner() { return m_pOwner; }
  virtual std::unique_ptr<CAttributeBinding> CreateEntry(int32_t id) { return std::make_unique<CAttributeBinding>(id); }
  virtual int32_t GetFillMode() { return m_nFillMode; }

  void SetOwner(CElement* owner);
  // Mode 1 (or no entry of the id yet) appends a new entry; otherwise the first entry
  // of the id takes the text.
  void SetItem(int32_t id, const char16_t* text, int32_t mode);
  const char16_t* GetItemName(int32_t id) const;
  int32_t FindEntry(int32_t id) const;
  void RenameSource(const char16_t* name);
  [[nodiscard]] bool BindAll(IHostExecution* context, CXError* error);

  // Value i to the appointment, for every bound entry i below both counts.
  void WriteValuesToAppointment(const CValue* values, int32_t count, IAppointment& appointment);
  // Every bound entry's attribute of the appointment into the entry's item of the
  // current record (through its link levels, translated back from the displayed
  // value); entries that would write an item already written for the start, end or
  // title attribute (100, 3, 4) are passed over. False at the first failure whose
  // severity is not 1.
  [[nodiscard]] bool StoreAppointmentToSource(CElement* organizer, IAppointment& appointment, IHostDataContext* context,
                                              CXError* error);
  // One entry's value into its item: 310164 when a link level finds no record.
  [[nodiscard]] bool StoreEntryValue(CAttributeBinding& entry, const CValue& value, CElement* organizer,
                                     IHostDataContext* context, CXError* error);
  // One entry's item (followed through its links) into the value; true for an entry
  // without source.
  [[nodiscard]] bool ReadEntryValue(CAttributeBinding& entry, CElement* organizer, IHostDataContext* context,
                                    CValue& value);

  // Through the host's accessors (entries bound by BindAll). The appointment the
  // organizer found (at an index of its own): every entry with a text but no bound
  // handle loads its attribute; false at the first refusal.
  [[nodiscard]] bool LoadUnboundIntoAppointment(IAppointment& appointment, IHostExecution* context, CXError* error);
  // One entry stored from the appointment and, when that worked or the host answered
  // its code 2424, loaded back into it.
  [[nodiscard]] bool TransferEntry(CAttributeBinding& entry, IAppointment& appointment, IHostExecution* context,
                                   CXError* error);

  // The saved block: length, fill mode, source, second text, the word 7, the entries
  // (id and text). Loading raises 310011 for a block or an entry count that overruns
  // the data.
  void Save(CSerialStream& stream) const;
  void Load(CSerialStream& stream);

  int32_t GetEntryCount() const { return static_cast<int32_t>(m_tabEntries.size()); }
  CAttributeBinding& GetEntry(int32_t i) { return *m_tabEntries[static_cast<size_t>(i)]; }

  int32_t m_nFillMode = 0;
  int32_t m_nUnsavedWord = -1;
  int32_t m_nSavedWord = 7;
  COwnedString m_sSource;
  COwnedString m_sSecondText;

 private:
  std::vector<std::unique_ptr<CAttributeBinding>> m_tabEntries;
  CElement* m_pOwner = nullptr;
};

}  // namespace qz
