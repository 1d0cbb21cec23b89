#pragma once
// What the row sources ask of the host: its database context as browsing rows sees it
// (declaring and opening a file, reading records both ways, positions, filters,
// emptiness, comparing values) and, for memory content, the execution context that
// finds a language variable by name and the enumeration interfaces the variable
// offers.
//
// Host objects are abstract classes with named operations in slot order; the module
// never relies on slot positions. Names are UTF-16 texts (NUL-terminated). A saved
// position is a 32-bit identifier; -1 means none.
#include <cstdint>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/HostExecution.h"

namespace qz {

class CValue;
class CXError;
class CHostCallInfo;
class IElementObject;

// A data source read once from its first record to its last, each record as the
// values of the source's items (in the source's order). Released after use.
class IHostDataSource {
 public:
  virtual void Release() = 0;         // slot 0
  virtual int32_t GetItemCount() = 0;  // slot 1
  // Slot 2: an item's name (0-based); null out of range.
  virtual const char16_t* GetItemName(int32_t item) = 0;
  // Slot 3: the next record (the first at the first call) becomes current: 1 when there
  // is one, 0 at the end, -1 when the read failed (the context's ErrorObject says why).
  virtual int32_t Next() = 0;
  // Slot 4: an item's value in the current record; false when there is no such item or
  // no current record.
  virtual bool ReadItem(int32_t item, CValue& value) = 0;

 protected:
  ~IHostDataSource() = default;
};

// The record handed to the data context when a file source is declared.
class ISourceDeclaration {
 public:
  virtual int32_t GetModuleNumber() = 0;      // slot 0: 31
  virtual const char16_t* GetFileName() = 0;  // slot 1
  virtual int32_t GetOptionFlag() = 0;        // slot 2: bit 3 of the open flags (0 or 1)
  virtual int32_t GetWriteOption() = 0;       // slot 3: 8192 when rows may be written, else 0
  virtual const char16_t* GetItemName() = 0;  // slot 4
  virtual int32_t GetKind() = 0;              // slot 5: 128
  virtual int64_t GetExtra() = 0;             // slot 6: the declaring control's extra value

 protected:
  ~ISourceDeclaration() = default;
};

// The description of a data file (released after use).
class IHostFileDescription {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the host's type number of an item; -1 when the file has no such item.
  virtual int32_t GetItemType(const char16_t* item) = 0;
  // Slot 2: for a composite key, the type number of its first component; -1 when
  // the item is not a composite key.
  virtual int32_t GetFirstComponentType(const char16_t* item) = 0;
  // Slot 3: the file's default key (the empty text when it has none).
  virtual const char16_t* GetDefaultKey() = 0;
  // Slot 4: true when the item is one of the file's keys.
  virtual bool IsKeyItem(const char16_t* item) = 0;

 protected:
  ~IHostFileDescription() = default;
};

// The host's database context as the row sources use it. Every call names the file
// and, where it matters, the browse item. After most calls the caller reads (and so
// clears) the last error code.
class IHostRecordContext {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: the last error code of a kind (the row sources ask for 2000), also
  // written to *code; 0 when the last call succeeded.
  virtual int32_t LastError(int32_t* code, int32_t kind) = 0;
  // Slot 3: the context's error object (cleared state when there is no error).
  virtual const CXError& ErrorObject() = 0;
  // Slot 4: *out = 1 when the file has no current record (null file: the last file
  // used); false when the test itself failed.
  virtual bool IsOut(int32_t* out, const char16_t* file) = 0;
  // Slot 5: declares a file source; `description` is the declaring control's extra
  // description (may be null). Non-zero when declared.
  virtual int32_t DeclareSource(IHostCountedObject* description, ISourceDeclaration& declaration) = 0;
  // Slot 6: makes the declared file usable; non-zero on success.
  virtual int32_t OpenFile(const char16_t* file, int32_t mode, int32_t access) = 0;
  // Slot 7: how many records the next reads of the file will probably ask for.
  virtual void SetReadAheadHint(const char16_t* file, int32_t count) = 0;
  // Slots 8 to 11: the first, last, next and previous record of the browse by the
  // item; non-zero when the read itself worked (running off an end is not a failure:
  // IsOut then answers 1).
  virtual int32_t ReadFirst(const char16_t* file, const char16_t* item, int32_t options) = 0;
  virtual int32_t ReadLast(const char16_t* file, const char16_t* item, int32_t options) = 0;
  virtual int32_t ReadNext(const char16_t* file, const char16_t* item, int32_t options) = 0;
  virtual int32_t ReadPrevious(const char16_t* file, const char16_t* item, int32_t options) = 0;
  // Slots 12 and 13: the next and previous record from a current record that may no
  // longer exist (the records around where it stood).
  virtual int32_t ReadNextVariant(const char16_t* file, const char16_t* item, int32_t options) = 0;
  virtual int32_t ReadPreviousVariant(const char16_t* file, const char16_t* item, int32_t options) = 0;
  // Slot 14: moves `count` records forward (negative: backward) in the browse.
  virtual int32_t Skip(const char16_t* file, const char16_t* item, int64_t count, int32_t options) = 0;
  // Slots 15 and 16: the first (last) record whose item equals the value; the found
  // test then says whether one was found.
  virtual int32_t SeekFirst(const char16_t* file, const char16_t* item, const CValue& value, int32_t options) = 0;
  virtual int32_t SeekLast(const char16_t* file, const char16_t* item, const CValue& value, int32_t options) = 0;
  // Slot 17: 1 when the last read or seek on the file found a record.
  virtual int32_t IsFound(const char16_t* file) = 0;
  // Slots 18 to 21: positions. SavePosition's mode is 0; RestorePosition's mode bits:
  // 2 make the record current, 4 free the identifier afterwards, 8 also bring back
  // the browse the position was saved under.
  virtual bool SavePosition(int32_t* position, const char16_t* file, const char16_t* item, int32_t mode) = 0;
  virtual bool RestorePosition(int32_t position, int32_t mode) = 0;
  virtual void FreePosition(int32_t position) = 0;
  virtual int32_t CopyPosition(int32_t* out, int32_t position) = 0;
  // Slots 22 and 23.
  virtual int32_t IsPositionValid(int32_t position) = 0;
  virtual int32_t SamePosition(int32_t a, int32_t b) = 0;
  // Slot 24: the records of the file; non-zero when the context can tell.
  virtual int32_t RecordCount(int64_t* count, const char16_t* file, int32_t mode) = 0;
  // Slots 25 and 26: the item of the file's active filter (a text freed by FreeText;
  // null when the file has no filter) and the freeing.
  virtual char16_t* FilterItem(const char16_t* file) = 0;
  virtual void FreeText(char16_t* text) = 0;
  // Slots 27 and 28: the file's description (null when the file is unknown) and one
  // item's accessor (null when unknown; the caller releases both).
  virtual IHostFileDescription* FileDescription(const char16_t* file) = 0;
  virtual IHostDataItem* ItemAccessor(const char16_t* file, const char16_t* item) = 0;
  // Slots 29 and 30: a range filter on the item (inclusive bounds; flag 1: the upper
  // bound ends with the highest character and stands for every text that begins
  // with the lower one) and its removal.
  virtual int32_t SetRangeFilter(const char16_t* file, const char16_t* item, const CValue& low, const CValue& high,
                                 int32_t flags) = 0;
  virtual void ResetFilter(const char16_t* file, const char16_t* item) = 0;
  // Slot 31: *empty = 1 when the browse by the item has no record; false when the
  // test failed.
  virtual bool IsEmpty(int32_t* empty, const char16_t* file, const char16_t* item) = 0;
  // Slot 32: the order of two values of the item (negative, 0, positive in *order);
  // false when the context cannot compare them.
  virtual bool CompareValues(int32_t* order, const char16_t* file, const char16_t* item, const CValue& a,
                             const CValue& b) = 0;
  // Slot 33: the item the file was last browsed by (a text freed by FreeText; null
  // when none).
  virtual char16_t* CurrentItem(const char16_t* file) = 0;
  // Slot 34: a numbered property of the file (12 its kind, 103 and 104 the lower and
  // upper bounds of its filter); false when it has none.
  virtual bool FileProperty(const char16_t* file, int32_t property, CValue& value) = 0;
  // Slots 35 and 36: closes a file, and lets the context release a declared source.
  virtual void CloseFile(const char16_t* file) = 0;
  virtual void ReleaseSource(int32_t a, const char16_t* name, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
  // Slot 37: the record number a saved position designates; 0 when the context
  // cannot tell.
  virtual int64_t PositionRecordNumber(int32_t position) = 0;
  // Slot 38: the record number of the file's current record; 0 when none or unknown.
  virtual int64_t CurrentRecordNumber(const char16_t* file) = 0;
  // Slot 39: makes the record of that number current; non-zero when it was read.
  virtual int32_t ReadRecordNumber(const char16_t* file, int64_t number, int32_t options) = 0;
  // Slot 40: the state of the current record: 1 active, 2 crossed, 3 deleted, 0 none.
  virtual int32_t RecordState(const char16_t* file) = 0;
  // Slot 41: makes current the record at a per-mille place (1 to 1000) of the browse
  // by the item; non-zero when the positioning itself worked (IsOut tells whether a
  // record became current).
  virtual int32_t SeekPerMille(const char16_t* file, const char16_t* item, int32_t perMille, int32_t options) = 0;
  // Slot 42: the per-mille place (1 to 1000) of the current record in the browse by
  // the item; 0 when the context cannot tell.
  virtual int32_t PerMilleOfCurrent(const char16_t* file, const char16_t* item, int32_t options) = 0;
  // Slot 43: moves like Skip and answers how many records it moved (0 when it could
  // not move at all); the file stays on the last record reached.
  virtual int64_t SkipCounted(const char16_t* file, const char16_t* item, int64_t count, int32_t options) = 0;
  // Slot 44: true when the context can skip records of the file in one call.
  virtual bool CanSkip(const char16_t* file) = 0;
  // Slot 45: the item the file is browsed by from now on (the current record stays).
  virtual void SetBrowseItem(const char16_t* file, const char16_t* item) = 0;
  // Slot 46: counts the records of the browse by the item itself, from the first to as
  // far as it goes, at least `batch` records beyond the current one when there are that
  // many: false when the context cannot count by itself; otherwise the records counted
  // in *count and, in *more, whether records remain after them.
  virtual bool CountRecords(const char16_t* file, const char16_t* item, int32_t batch, int64_t* count,
                            int32_t* more) = 0;

  // Writing records. Slots 47 and 48: the file's record buffer (its items as written
  // through their accessors) stored as a new record, which becomes the current one, or
  // over the current record; slot 49: the current record deleted. Non-zero on success;
  // on failure LastError and ErrorObject tell why and the file is unchanged.
  virtual int32_t AddRecord(const char16_t* file) = 0;
  virtual int32_t ModifyRecord(const char16_t* file) = 0;
  virtual int32_t DeleteRecord(const char16_t* file) = 0;

  // Slot 50: a data source the language hands over (a data file or a query's result),
  // designated by its handle or, when `name` is given, by its name; null when it
  // designates nothing (ErrorObject says why). The caller releases it.
  virtual IHostDataSource* OpenDataSource(int32_t handle, const char16_t* name) = 0;

  // Slot 51: the name of the data file a data source the language hands over reads
  // (designated by its handle): a text freed by FreeText; null when the handle
  // designates no source or a source that is no data file.
  virtual char16_t* DataSourceFile(int32_t /*handle*/) { return nullptr; }

 protected:
  ~IHostRecordContext() = default;
};

// An element of memory content (an array cell, a list member, a structure).
class IHostContentElement {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1

 protected:
  ~IHostContentElement() = default;
};

// Fetch answers of every enumeration.
inline constexpr int32_t kFetchElement = 0;  // an element (one reference for the caller)
inline constexpr int32_t kFetchEnd = 1;      // past the end
inline constexpr int32_t kFetchMissing = 2;  // the slot holds no element

// E1: plain forward enumeration.
class IContentEnumeration1 {
 public:
  virtual void Release() = 0;                                                 // slot 0
  virtual int32_t First(CHostCallInfo* call, IHostContentElement** out) = 0;  // slot 1
  virtual int32_t Next(CHostCallInfo* call, IHostContentElement** out) = 0;   // slot 2

 protected:
  ~IContentEnumeration1() = default;
};

// E2: forward enumeration with a separate fetch of the current element.
class IContentEnumeration2 {
 public:
  virtual void Release() = 0;                                                 // slot 0
  virtual void MoveFirst(CHostCallInfo* call) = 0;                            // slot 1
  virtual void MoveNext(CHostCallInfo* call) = 0;                             // slot 2
  virtual int32_t Fetch(CHostCallInfo* call, IHostContentElement** out) = 0;  // slot 3

 protected:
  ~IContentEnumeration2() = default;
};

// E3: keyed enumeration both ways, with the index of the current element.
class IContentEnumeration3 {
 public:
  virtual void Release() = 0;                                                 // slot 0
  virtual void MoveFirst(CHostCallInfo* call) = 0;                            // slot 1
  virtual void MoveNext(CHostCallInfo* call) = 0;                             // slot 2
  virtual void MoveLast(CHostCallInfo* call) = 0;                             // slot 3
  virtual void MovePrevious(CHostCallInfo* call) = 0;                         // slot 4
  virtual int32_t Fetch(CHostCallInfo* call, IHostContentElement** out) = 0;  // slot 5
  virtual int64_t GetIndex() = 0;                                             // slot 6
  virtual void GoTo(CHostCallInfo* call, int64_t index) = 0;                  // slot 7

 protected:
  ~IContentEnumeration3() = default;
};

// E4 and E5: the content by index.
class IContentEnumeration4 {
 public:
  virtual void Release() = 0;                                                                // slot 0
  virtual int32_t GetVersion() = 0;                                                          // slot 1
  virtual int64_t GetCount(CHostCallInfo* call) = 0;                                         // slot 2
  virtual int32_t GetAt(CHostCallInfo* call, int64_t index, IHostContentElement** out) = 0;  // slot 3
  // Slots 12 and 13 (asked from version 4 on): whether the elements have keys and
  // whether they are read by key.
  virtual int32_t HasKeys() = 0;
  virtual int32_t IsKeyed() = 0;

 protected:
  ~IContentEnumeration4() = default;
};

class IContentEnumeration5 {
 public:
  virtual void Release() = 0;                                                                // slot 0
  virtual int32_t GetVersion() = 0;                                                          // slot 1
  virtual int64_t GetCount(CHostCallInfo* call) = 0;                                         // slot 2
  virtual int32_t GetAt(CHostCallInfo* call, int64_t index, IHostContentElement** out) = 0;  // slot 3
  // Slots 13 and 14 (asked from version 3 on).
  virtual int32_t HasKeys() = 0;
  virtual int32_t IsKeyed() = 0;

 protected:
  ~IContentEnumeration5() = default;
};

// A language variable shown as memory content (itself an element: the control's
// items are bound to a content or to one of its elements alike).
class IHostContent : public IHostContentElement {
 public:
  // Slots 2 to 6: the enumerations it offers (null when not; the caller releases).
  virtual IContentEnumeration1* GetEnumeration1() = 0;
  virtual IContentEnumeration2* GetEnumeration2() = 0;
  virtual IContentEnumeration3* GetEnumeration3() = 0;
  virtual IContentEnumeration4* GetEnumeration4() = 0;
  virtual IContentEnumeration5* GetEnumeration5() = 0;
  // Slot 7: the number of elements when the content knows it, else -1.
  virtual int64_t GetElementCount() = 0;
  // Slot 8: appends a new element (one reference for the caller); null when it cannot.
  virtual IHostContentElement* AppendElement(CXError* error) = 0;

 protected:
  ~IHostContent() = default;
};

// One item of the elements of a content (an item binder): reads and writes that item
// of any element the content hands out. An empty item name designates the element's
// own value.
class IHostItemBinder {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the item's value in the element; false, with the reason in `error` when one
  // is given, when the element has no such item or it cannot be read.
  virtual bool Read(IHostContentElement* element, CValue& value, CXError* error = nullptr) = 0;
  // Slot 2: the value written into the element's item; false when refused.
  virtual bool Write(IHostContentElement* element, const CValue& value) = 0;

 protected:
  ~IHostItemBinder() = default;
};

// The host execution context that resolves variable names for memory content.
class IHostContentContext {
 public:
  // Slot 0: the variable of that name (one reference for the caller); null when
  // nothing has the name, with the reason in `error` when one is given. A name may
  // be a member path: "ORDERS[2].LINES" is the member LINES of the second element of
  // ORDERS.
  virtual IHostContent* FindContent(const char16_t* name, CXError* error) = 0;
  // Slot 1: non-zero when the context works in 8-bit texts.
  virtual int32_t UsesNarrowTexts() = 0;
  // Slot 2: a binder of the item of the named content's elements (the caller releases
  // it); null when the content is unknown, with the reason in `error` when one is given.
  virtual IHostItemBinder* BindItem(const char16_t* content, const char16_t* item, CXError* error) = 0;
  // Slot 3: the item of a resolved content's elements bound for the owner (one reference
  // for the caller); null, with the reason in `error`, when it cannot be bound.
  virtual IHostItemBinder* BindContentItem(IHostContent* content, const char16_t* item, IElementObject* owner,
                                           CXError* error) = 0;

 protected:
  ~IHostContentContext() = default;
};

}  // namespace qz
