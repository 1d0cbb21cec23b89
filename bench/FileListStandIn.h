// A list bound to the stand-in host's CUSTOMER file, as a list control is for the row
// source: reads the record's items through accessors taken once and answers the row
// source's questions with what a plain file-bound list answers. The benchmarks derive
// from it to keep the rows their own way.
#pragma once

#include <initializer_list>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "foundation/values/Value.h"

namespace qzbench {

// The accessors, GetFileName and GetBoundSourceName all use this one name, so the items read and
// the file announced to the row source agree.
inline constexpr const char16_t* kCustomerFile = u"CUSTOMER";

// One object plays both roles: the owner side describes the source and hands out the client side,
// which supplies the values. The base stores no rows; a derived class overrides AddRow and
// whatever else its storage needs.
class CFileListStandIn : public qz::IRowSourceClient, public qz::IListRowSourceOwner {
 public:
  // How the list reads its file: the row source's kind, the options word, the rows of
  // the first page and the most rows it holds.
  struct Shape {
    int32_t sourceKind;
    int32_t options;
    int32_t firstPageRows;
    int64_t maxRows;
  };

  // The order of the items fixes the order of the values in a row. The context is used only here,
  // to take one accessor per item, and is not kept.
  CFileListStandIn(qz::IHostRecordContext* context, std::initializer_list<const char16_t*> items, Shape shape)
      : m_shape(shape) {
    for (const char16_t* item : items) m_items.push_back(context->ItemAccessor(kCustomerFile, item));
  }
  // The list holds its accessors until this point and releases each one once.
  virtual ~CFileListStandIn() {
    for (qz::IHostDataItem* item : m_items) item->Release();
  }
  // A copy would hold the same accessor pointers and release them a second time, so copying is
  // ruled out.
  CFileListStandIn(const CFileListStandIn&) = delete;
  CFileListStandIn& operator=(const CFileListStandIn&) = delete;

  // IRowSourceClient
  int32_t GetWriteCapabilities() override { return 0; }
  bool IsMemoryContent() override { return false; }
  int64_t GetMaxRows() override { return m_shape.maxRows; }
  // This is the number of items given to the constructor, and so the largest count that
  // ReadRecordValues can serve.
  int32_t GetValueCount() override { return static_cast<int32_t>(m_items.size()); }
  // The base answers -1 and keeps nothing, so a benchmark that wants its rows must override this.
  int64_t AddRow(qz::CValue*, int32_t, int32_t, qz::IHostContentElement*) override { return -1; }
  int32_t SetRow(int64_t, qz::CValue*, int32_t, int32_t, qz::IHostContentElement*) override { return 0; }
  const char16_t* GetFileName() override { return kCustomerFile; }
  // The browse item is fixed and does not depend on the constructor's items; a list may browse by
  // ID without showing it.
  const char16_t* GetBrowseItemName() override { return u"ID"; }
  bool IsAscending() override { return true; }
  bool CanBind(qz::IHostRecordContext*) override { return true; }
  void ReadRecordValues(qz::IHostRecordContext*, qz::CValue* values, int32_t count, int32_t) override {
    // Value i comes from accessor i, so with two items and a count of 2, values[0] gets the first
    // and values[1] the second. The index is not checked: count must not exceed GetValueCount().
    // The context argument is ignored because the accessors were taken from a context at
    // construction.
    for (int32_t i = 0; i < count; ++i) (void)m_items[static_cast<size_t>(i)]->Read(values[i], 1, 0);
  }
  int32_t WriteRecordValues(qz::IHostRecordContext*, int64_t, qz::CXError*) override { return 0; }
  // No position is known here, and the output argument is left unwritten, so a caller must look at
  // the result first.
  int32_t GetRowPosition(int64_t, int32_t*) override { return qz::kRowUnknown; }
  int32_t ModifyRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t AddRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t DeleteRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  bool UsesKeyedContent() override { return false; }
  bool RequiresKeyedContent() override { return false; }
  qz::IHostContentContext* GetExecutionContext() override { return nullptr; }
  const char16_t* GetControlName() override { return u"LIST1"; }
  int32_t BeginElementBinding(qz::IHostContentElement*, qz::CXError*) override { return 0; }
  void EndElementBinding() override {}
  int32_t ReadElementValues(qz::CValue*, int32_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  int32_t AttachElement(int64_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  int32_t WriteElementValues(int64_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  // Returns 0 without touching the output pointer; the list has no elements attached to its rows.
  int32_t GetRowElement(int64_t, qz::IHostContentElement**) override { return 0; }
  qz::ITreeLinkDescription* GetLinkDescription() override { return nullptr; }
  // Messages are dropped, so nothing the row source reports through here shows up in a benchmark's
  // output.
  void Report(int32_t, int32_t, std::initializer_list<qz::CMessageInsert>) override {}
  qz::IHostCountedObject* GetSourceDescription() override { return nullptr; }

  // IListRowSourceOwner
  qz::IRowSourceClient* GetRowSourceClient() override { return this; }
  int32_t GetSourceKind() override { return m_shape.sourceKind; }
  const char16_t* GetBoundSourceName() override { return kCustomerFile; }
  int32_t GetOptionsWord() override { return m_shape.options; }
  bool IsBrowsingDataFile() override { return false; }
  // Together with the source kind, the options and the row limit, this comes from the Shape, so a
  // benchmark can vary how the file is read without deriving a new class.
  int32_t GetFirstPageRows() override { return m_shape.firstPageRows; }
  bool MayFillFirstPageOnly() override { return true; }
  bool HasValueFilters() override { return false; }
  bool AreValueFiltersSuspended() override { return false; }
  // Answers 1 for any values, in keeping with HasValueFilters() being false.
  int32_t TestValueFilters(qz::CValue*, int32_t) override { return 1; }
  int32_t QueryHostEvent(int32_t, int32_t) override { return 0; }
  void RunRowEvent(qz::IHostContentElement*, qz::CXError*, qz::CValue&) override {}
  void RunBrowseProcedure(int32_t, qz::CXError*) override {}
  void ReportDataError(const qz::CXError&) override {}
  int32_t GetTypeCode() override { return 30; }
  void UpdateRowCountDisplay() override {}
  const char16_t* GetSearchItem() override { return u""; }
  int64_t GetDeclarationExtra() override { return 0; }
  bool IsPageFlag3() override { return false; }
  // This and the next two calls do nothing because the base has no rows in memory; a derived class
  // that holds rows and needs these operations has to override them.
  void ReserveMemoryRows(int64_t) override {}
  void DeleteMemoryRow(int64_t) override {}
  void SwapMemoryRows(int64_t, int64_t) override {}
  bool WantsOwnSort() override { return false; }
  bool UsesOwnComparer() override { return false; }
  // Empty to match the two false answers above; a derived class that claims its own sort must
  // supply the sorting here.
  void SortRows() override {}

 private:
  Shape m_shape;
  // Owned accessors in value order, filled by the constructor and unchanged until the destructor,
  // so indexes stay valid for the life of the list.
  std::vector<qz::IHostDataItem*> m_items;
};

}  // namespace qzbench
