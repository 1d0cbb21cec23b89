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
  bool BindAll(IHostExecution* context, CXError* error);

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
