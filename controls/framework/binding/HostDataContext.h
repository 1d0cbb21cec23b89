#pragma once
// The host's database context as data binding sees it: the object through which
// bound items of data files are read and written, linked values are looked up by key
// and the current record of a file is saved and restored around a lookup. An
// element's GetDataContext answers it (from its owner chain, else the page-engine
// manager's default context). The host owns it; the module never releases it.
//
// Host objects are abstract classes with named operations in slot order; the module
// never relies on slot positions. Only the operations data binding calls are declared.
//
// Names are UTF-16 texts (char16_t, NUL-terminated). A saved position is a 32-bit
// identifier; -1 means none.
#include <cstdint>

namespace qz {

class CValue;
class CXError;
class IHostExecution;

// The description of one item of a data file.
class IHostItemDescription {
 public:
  // Slot 0: the database item type (1 to 33; see the binding's table of value types).
  virtual int32_t GetItemType() = 0;
  // Slot 1: true when the item exists and can be bound.
  virtual bool IsValid() = 0;
  // Slot 2: the description's value for a subscript (1-based) into the value; false
  // when it has none.
  virtual bool GetValue(int32_t subscript, CValue& value) = 0;

 protected:
  ~IHostItemDescription() = default;
};

// One item of a data file, bound to the file's current record.
class IHostDataItem {
 public:
  // Slot 0: true while the object still describes the item of the open file (a
  // closed or redescribed file makes it stale).
  virtual bool IsCurrent() = 0;
  // Slots 1 and 2: reference counting; the object is deleted at zero.
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Slot 3: the item's value in the current record, occurrence `subscript` (1-based)
  // of an array item; false when there is no current record or the subscript is out
  // of range.
  [[nodiscard]] virtual bool Read(CValue& value, int32_t subscript, int32_t options) = 0;
  // Slot 4: the same read for a value found through a link (key lookup).
  [[nodiscard]] virtual bool ReadLinked(CValue& value, int32_t subscript, int32_t options) = 0;
  // Slot 5: writes the value into the file's record buffer; false when it cannot be
  // converted or the subscript is out of range.
  [[nodiscard]] virtual bool Write(const CValue& value, int32_t subscript, int32_t options) = 0;
  // Slot 6: a numbered option of the item for a subscript (92: the value is null).
  virtual void SetOption(int32_t subscript, int32_t option, const CValue& value, int32_t flags) = 0;
  // Slot 7: the language value type of the item's values.
  virtual int32_t GetValueType() = 0;
  // Slot 8: the item's description, kept by the item (no reference for the caller).
  virtual IHostItemDescription* GetDescription() = 0;

 protected:
  ~IHostDataItem() = default;
};

class IHostDataContext {
 public:
  // Slot 0: the item object of a file's item, or null when the file or the item is
  // unknown (the last error says why). The context keeps the object: it stays valid
  // until the next call on the context; a caller that keeps it longer takes a
  // reference with AddRef.
  virtual IHostDataItem* GetItem(const char16_t* source, const char16_t* item) = 0;
  // Slot 1: the same, in the alternative form the caller asks for.
  virtual IHostDataItem* GetItemAlternative(const char16_t* source, const char16_t* item) = 0;
  // Slot 2: makes current the first record whose key item equals the value (data
  // binding passes the options 0x201000); true when one was found.
  [[nodiscard]] virtual bool Seek(const char16_t* source, const char16_t* keyItem, const CValue& value,
                                  int32_t options) = 0;
  // Slots 3 to 5: the current record of a file (browsed by the item, or by record
  // number when null) saved under an identifier, restored (mode 4: the record becomes
  // current again and the identifier is freed) and freed.
  [[nodiscard]] virtual bool SavePosition(int32_t* position, const char16_t* source, const char16_t* item,
                                          int32_t mode) = 0;
  [[nodiscard]] virtual bool RestorePosition(int32_t position, int32_t mode) = 0;
  virtual void FreePosition(int32_t position) = 0;
  // Slots 6 and 7: the query a source is bound to, as a new text freed by FreeText;
  // false (and null) when the source is a plain data file.
  [[nodiscard]] virtual bool GetSourceQuery(const char16_t* source, char16_t** text) = 0;
  virtual void FreeText(char16_t* text) = 0;
  // Slots 8 and 9: suspends and resumes the query's own use of a key item around a seek.
  virtual void SuspendKey(const char16_t* source, const char16_t* keyItem) = 0;
  virtual void ResumeKey(const char16_t* source, const char16_t* keyItem) = 0;
  // Slot 10: the last error of the context, of a kind (data binding asks for 2000),
  // handed to the error object when one is given, then cleared.
  virtual void ReportLastError(CXError* error, int32_t kind) = 0;
  // Slots 11 and 12: brackets the calls made for one language context.
  virtual void Enter(void* languageContext, int32_t flags) = 0;
  virtual void Leave() = 0;
  // Slots 13 and 14: the context's name and the text of its last error (empty when
  // none), for the messages of failed reads.
  virtual const char16_t* GetName() = 0;
  virtual const char16_t* GetErrorText() = 0;
  // Slot 15: the context also serves that code context (the code of a page shown
  // inside another works in the context it shares). Older hosts do nothing.
  virtual void ShareWithCodeContext(IHostExecution* /*codeContext*/) {}
  // Slot 16: that code context is gone; the context stops serving it. Older hosts do
  // nothing.
  virtual void DropCodeContext(IHostExecution* /*codeContext*/) {}

 protected:
  ~IHostDataContext() = default;
};

}  // namespace qz
