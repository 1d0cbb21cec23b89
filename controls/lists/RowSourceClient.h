#pragma once
// IRowSourceClient: what a row source asks of the control whose rows it fills (the
// list, the table family, the tree-view table, the organizer). The control owns its
// rows; the row source hands it each record or element as a value array.
#include <cstdint>
#include <initializer_list>

#include "controls/lists/RowSourceHost.h"
#include "controls/lists/TreeLinkDescription.h"
#include "foundation/errors/MessageTemplate.h"

namespace qz {

class CValue;
class CXError;

// Write capability bits.
inline constexpr int32_t kRowsModify = 1;
inline constexpr int32_t kRowsAdd = 2;
inline constexpr int32_t kRowsDelete = 4;

// Answers of GetRowPosition.
inline constexpr int32_t kRowUnknown = 0;
inline constexpr int32_t kRowWithPosition = 1;
inline constexpr int32_t kRowWithoutPosition = 2;

class IRowSourceClient {
 public:
  virtual int32_t GetWriteCapabilities() = 0;  // 0
  virtual bool IsMemoryContent() = 0;          // 1
  virtual int64_t GetMaxRows() = 0;            // 2
  virtual int32_t GetValueCount() = 0;         // 3
  // 4: the new row's number, -1 when refused.
  virtual int64_t AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) = 0;
  virtual int32_t SetRow(int64_t row, CValue* values, int32_t count, int32_t position,
                         IHostContentElement* element) = 0;                                                      // 5
  virtual const char16_t* GetFileName() = 0;                                                                     // 6
  virtual const char16_t* GetBrowseItemName() = 0;                                                               // 7
  virtual bool IsAscending() = 0;                                                                                // 8
  virtual bool CanBind(IHostRecordContext* context) = 0;                                                         // 9
  virtual void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t flags) = 0;  // 10
  virtual int32_t WriteRecordValues(IHostRecordContext* context, int64_t row, CXError* error) = 0;               // 11
  virtual int32_t GetRowPosition(int64_t row, int32_t* position) = 0;                                            // 12
  virtual int32_t ModifyRecord(IHostRecordContext* context, const char16_t* file) = 0;                           // 13
  virtual int32_t AddRecord(IHostRecordContext* context, const char16_t* file) = 0;                              // 14
  virtual int32_t DeleteRecord(IHostRecordContext* context, const char16_t* file) = 0;                           // 15
  virtual bool UsesKeyedContent() = 0;                                                                           // 16
  virtual bool RequiresKeyedContent() = 0;                                                                       // 17
  virtual IHostContentContext* GetExecutionContext() = 0;                                                        // 18
  virtual const char16_t* GetControlName() = 0;                                                                  // 19
  virtual int32_t BeginElementBinding(IHostContentElement* content, CXError* error) = 0;                         // 20
  virtual void EndElementBinding() = 0;                                                                          // 21
  virtual int32_t ReadElementValues(CValue* values, int32_t count, IHostContentElement* element,
                                    CXError* error) = 0;                                              // 22
  virtual int32_t AttachElement(int64_t row, IHostContentElement* element, CXError* error) = 0;       // 23
  virtual int32_t WriteElementValues(int64_t row, IHostContentElement* element, CXError* error) = 0;  // 24
  // 25: the row's element with one reference for the caller.
  virtual int32_t GetRowElement(int64_t row, IHostContentElement** element) = 0;
  virtual ITreeLinkDescription* GetLinkDescription() = 0;  // 26
  // 27: a numbered error recorded on the control.
  virtual void Report(int32_t level, int32_t error, std::initializer_list<CMessageInsert> parameters) = 0;
  // 28: may be null; the row source releases it after use.
  virtual IHostCountedObject* GetSourceDescription() = 0;

 protected:
  ~IRowSourceClient() = default;
};

}  // namespace qz
