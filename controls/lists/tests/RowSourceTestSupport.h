/*
 * Backs the row-source tests with a list control that lives in plain vectors, and with fixtures
 * that fill a small database. On a fill, the row source has the client read a record or a content
 * element into an array of CValue, and AddRow turns that array into texts; on a write back,
 * WriteRecordValues or WriteElementValues carries the texts the other way. The order of `items`
 * ties these paths together, since value i of a row belongs to item i. Element and accessor
 * references are released by the client's destructor, while saved positions stay until a test
 * calls FreeRowPositions.
 */
#pragma once
// A small control for the row-source tests: it keeps its rows as texts, reads
// and writes records through the stand-in host's database context and elements of
// the stand-in's memory content, and records what it is told.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/lists/RowSourceBase.h"
#include "foundation/errors/XError.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinContent.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {

using standin::data::Column;
using standin::data::Field;

// A value as the test rows keep it: integers in digits, everything else as its text.
inline std::u16string RowText(CValue& value) {
  int64_t n = 0;
  if (value.GetTypeWord() == kTypeInt64 && value.GetInt64Widened(n) == kValueDone) {
    const std::string digits = std::to_string(n);
    // std::to_string gives only ASCII digits and perhaps a minus sign, so copying char by char
    // yields valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
  }
  return value.GetTextPtr();
}

struct TestRow {
  std::vector<std::u16string> values;
  // -1 means that the row holds no position; GetRowPosition and FreeRowPositions both rely on it.
  int32_t position = -1;
  // The client's destructor releases this once per row, so a stored element must come with a
  // reference that belongs to the row. AttachElement takes its own.
  IHostContentElement* element = nullptr;
};

class CTestRowClient : public IRowSourceClient {
 public:
  // The context is kept by reference and must outlive the client.
  explicit CTestRowClient(standin::CStandinDataContext& context) : m_context(context) {}
  virtual ~CTestRowClient() {
    for (TestRow& row : rows) {
      if (row.element) row.element->Release();
    }
    for (auto& [item, accessor] : m_accessors) accessor->Release();
  }

  // Settings.
  std::u16string file = u"CUSTOMER";
  std::u16string browseItem = u"ID";
  // Besides a plain name, which is looked up in `file`, an entry may be written "FILE.ITEM"; see
  // Accessor.
  std::vector<std::u16string> items{u"ID", u"NAME"};
  bool ascending = true;
  int64_t maxRows = 100000;
  // A mask of kRowsModify, kRowsAdd and kRowsDelete. With 0 the row source's write calls succeed
  // without touching the data.
  int32_t writeCapabilities = 0;
  bool memoryContent = false;
  bool usesKeyed = false;
  bool requiresKeyed = false;
  IHostContentContext* execution = nullptr;
  bool refuseRows = false;
  ITreeLinkDescription* link = nullptr;  // a tree-view table's levels

  // What happened.
  std::vector<TestRow> rows;
  std::vector<std::string> reports;  // "level:error:param|param"

  // Gives the texts of one value across the rows, in row order. There is no bounds check, so i
  // must be below the number of values in each row.
  std::vector<std::string> Column(size_t i) const {
    std::vector<std::string> out;
    for (const TestRow& row : rows) out.push_back(platform::Utf16ToUtf8(row.values[i]));
    return out;
  }

  // IRowSourceClient
  int32_t GetWriteCapabilities() override { return writeCapabilities; }
  bool IsMemoryContent() override { return memoryContent; }
  int64_t GetMaxRows() override { return maxRows; }
  int32_t GetValueCount() override { return static_cast<int32_t>(items.size()); }
  int64_t AddRow(CValue* values, int32_t count, int32_t position, IHostContentElement* element) override {
    // A refusal stores nothing, so neither the position nor the element is kept here.
    if (refuseRows) return -1;
    TestRow row;
    for (int32_t i = 0; i < count; ++i) row.values.push_back(RowText(values[i]));
    row.position = position;
    row.element = element;
    rows.push_back(std::move(row));
    return static_cast<int64_t>(rows.size()) - 1;
  }
  // The element argument is ignored: the row keeps the one it already has, and only its texts and
  // position are replaced.
  int32_t SetRow(int64_t row, CValue* values, int32_t count, int32_t position, IHostContentElement*) override {
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return 0;
    TestRow& target = rows[static_cast<size_t>(row)];
    target.values.clear();
    for (int32_t i = 0; i < count; ++i) target.values.push_back(RowText(values[i]));
    target.position = position;
    return 1;
  }
  const char16_t* GetFileName() override { return file.c_str(); }
  const char16_t* GetBrowseItemName() override { return browseItem.c_str(); }
  bool IsAscending() override { return ascending; }
  bool CanBind(IHostRecordContext*) override { return true; }
  void ReadRecordValues(IHostRecordContext* context, CValue* values, int32_t count, int32_t) override {
    for (int32_t i = 0; i < count; ++i) {
      IHostDataItem* item = Accessor(context, items[static_cast<size_t>(i)]);
      // This method returns nothing, so a missing item or a failed read shows up as "?" in the
      // row, and the later values keep their places.
      if (!item || !item->Read(values[i], 1, 0)) RequireRefOk(values[i].SetText(u"?"));
    }
  }
  // Stops at the first item that cannot be written and names it in the error. The items before it
  // have already gone through their accessors by then. The row index is not checked, so the row
  // must exist.
  int32_t WriteRecordValues(IHostRecordContext* context, int64_t row, CXError* error) override {
    for (size_t i = 0; i < items.size(); ++i) {
      IHostDataItem* item = Accessor(context, items[i]);
      const std::u16string& text = rows[static_cast<size_t>(row)].values[i];
      CValue value;
      if (item && item->GetValueType() == kTypeInt64) {
        // Integer items take the row's digits as a number.
        const std::string digits = platform::Utf16ToUtf8(text);
        char* end = nullptr;
        const long long n = std::strtoll(digits.c_str(), &end, 10);
        // strtoll stops at the first character it cannot use: "12x" leaves end at the x, and "not
        // a number" leaves it at the start, so both are refused. Empty text needs its own test,
        // because end then already points at the terminator. Clearing item sends these cases into
        // the failure branch below.
        if (digits.empty() || *end != 0) item = nullptr;
        value.SetInt64(n);
      } else {
        RequireRefOk(value.SetText(text.c_str()));
      }
      if (!item || !item->Write(value, 1, 0)) {
        if (error) error->SetError(310603, items[i].c_str(), file.c_str(), u"refused");
        return 0;
      }
    }
    return 1;
  }
  int32_t GetRowPosition(int64_t row, int32_t* position) override {
    // An unknown row leaves *position untouched, so callers must look at the result before using
    // it.
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return kRowUnknown;
    *position = rows[static_cast<size_t>(row)].position;
    return *position == -1 ? kRowWithoutPosition : kRowWithPosition;
  }
  // The records are written through the record context the row source hands over.
  int32_t ModifyRecord(IHostRecordContext* context, const char16_t* name) override {
    return context && context->ModifyRecord(name) ? 1 : 0;
  }
  int32_t AddRecord(IHostRecordContext* context, const char16_t* name) override {
    return context && context->AddRecord(name) ? 1 : 0;
  }
  int32_t DeleteRecord(IHostRecordContext* context, const char16_t* name) override {
    return context && context->DeleteRecord(name) ? 1 : 0;
  }
  bool UsesKeyedContent() override { return usesKeyed; }
  bool RequiresKeyedContent() override { return requiresKeyed; }
  IHostContentContext* GetExecutionContext() override { return execution; }
  const char16_t* GetControlName() override { return u"LIST1"; }
  int32_t BeginElementBinding(IHostContentElement*, CXError*) override {
    // Counts begins against ends, so OpenBindings is 0 once each binding has been closed.
    ++m_bindings;
    return 1;
  }
  void EndElementBinding() override { --m_bindings; }
  int32_t ReadElementValues(CValue* values, int32_t count, IHostContentElement* element, CXError*) override {
    // The cast is unchecked: elements handed to this client must be CStandinElement objects. An
    // item the element does not have leaves its value as the caller passed it.
    auto& fields = static_cast<standin::CStandinElement*>(element)->Values();
    for (int32_t i = 0; i < count; ++i) {
      auto it = fields.find(items[static_cast<size_t>(i)]);
      if (it != fields.end()) RequireRefOk(values[i].SetText(it->second.c_str()));
    }
    return 1;
  }
  int32_t AttachElement(int64_t row, IHostContentElement* element, CXError*) override {
    // A tree's nodes are the link's, which keeps their elements.
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return link ? 1 : 0;
    TestRow& target = rows[static_cast<size_t>(row)];
    // Only the first element is attached and referenced. A repeated call still reports success but
    // adds no second reference, which the destructor would not release.
    if (!target.element) {
      element->AddRef();
      target.element = element;
    }
    return 1;
  }
  int32_t WriteElementValues(int64_t row, IHostContentElement* element, CXError*) override {
    auto& fields = static_cast<standin::CStandinElement*>(element)->Values();
    for (size_t i = 0; i < items.size(); ++i) fields[items[i]] = rows[static_cast<size_t>(row)].values[i];
    return 1;
  }
  int32_t GetRowElement(int64_t row, IHostContentElement** element) override {
    *element = rows[static_cast<size_t>(row)].element;
    // The caller gets a reference of its own and must release it.
    if (*element) (*element)->AddRef();
    return *element ? 1 : 0;
  }
  ITreeLinkDescription* GetLinkDescription() override { return link; }
  void Report(int32_t level, int32_t error, std::initializer_list<CMessageInsert> parameters) override {
    CXError text;
    // Composes the message from the error number and its inserts, so the last part of a report is
    // the finished text. An unreadable item, for example, gives a line starting with "0:310603:"
    // whose message contains the item's name.
    text.SetErrorV(gModuleErrorSource, error, std::span<const CMessageInsert>(parameters.begin(), parameters.size()));
    reports.push_back(std::to_string(level) + ":" + std::to_string(error) + ":" +
                      platform::Utf16ToUtf8(text.GetMessage()));
  }
  IHostCountedObject* GetSourceDescription() override { return nullptr; }

  // Frees the positions the rows hold (the list control's row records do that).
  void FreeRowPositions() {
    for (TestRow& row : rows) {
      if (row.position != -1) m_context.FreePosition(row.position);
      // Resetting to -1 makes a second call harmless. A test that puts an invented number into a
      // row sets it back to -1 first, so that it is not freed here.
      row.position = -1;
    }
  }
  int32_t OpenBindings() const { return m_bindings; }

 protected:
  // Accessors are cached under the item text alone. Once an item has been found, a later change of
  // `file` or of the context has no effect on it, so use a new client for another file. The cache
  // owns the reference; callers must not release the result.
  IHostDataItem* Accessor(IHostRecordContext* context, const std::u16string& item) {
    auto it = m_accessors.find(item);
    if (it != m_accessors.end()) return it->second;
    // "FILE.ITEM" names the item of another file (a tree level's).
    const size_t dot = item.find(u'.');
    // With "TOWN.NAME" the dot is at index 4, so the file is "TOWN" and the item is the text from
    // index 5, "NAME".
    IHostDataItem* accessor =
        dot == std::u16string::npos
            ? context->ItemAccessor(file.c_str(), item.c_str())
            : context->ItemAccessor(item.substr(0, dot).c_str(), item.substr(dot + 1).c_str());
    // A failed lookup is not cached and is tried again on the next call.
    if (accessor) m_accessors.emplace(item, accessor);
    return accessor;
  }

  standin::CStandinDataContext& m_context;
  std::map<std::u16string, IHostDataItem*> m_accessors;
  int32_t m_bindings = 0;
};

// A stand-in database with the file CUSTOMER (ID integer key, NAME text key, CITY).
class RowSourceFixture : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // file.
    ASSERT_TRUE(m_context.CreateFile(
        u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"CITY", Field::kText, false}}));
  }
  void AddCustomer(int64_t id, const std::string& name, const std::string& city = "Lyon") {
    // The fields must follow the order in which SetUp declares them. A failed ASSERT leaves only
    // this helper: the test is marked as failed, but its caller goes on.
    ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(id), Field::Text(name), Field::Text(city)}));
    ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
  }
  // Customers 1..n named "N1".."Nn".
  void AddCustomers(int64_t n) {
    m_context.BeginBulk();
    for (int64_t i = 1; i <= n; ++i) AddCustomer(i, "N" + std::to_string(i));
    m_context.EndBulk();
  }
  // Counts up or down with both ends included: Ids(1, 3) gives 1, 2, 3 and Ids(3, 1) gives 3, 2,
  // 1. The result is never empty.
  static std::vector<std::string> Ids(int64_t from, int64_t to) {
    std::vector<std::string> out;
    for (int64_t i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) out.push_back(std::to_string(i));
    return out;
  }
  // Compares whole lines, arguments included, against the calls logged since the last ClearCalls.
  bool Called(const std::string& call) const {
    for (const std::string& line : m_context.Calls()) {
      if (line == call) return true;
    }
    return false;
  }

  // As a base class member it is destroyed after the members of derived fixtures, so clients and
  // row sources declared there can still use it while they go.
  standin::CStandinDataContext m_context;
};

// Regions, their towns and the towns' shops, a file per level, in the stand-in's
// database: REGION (CODE, NAME), TOWN (ID, REGION, NAME), SHOP (ID, TOWN, NAME).
inline void MakeRegionTownShopFiles(standin::CStandinDataContext& context) {
  ASSERT_TRUE(context.CreateFile(u"REGION", {{"CODE", Field::kText, true}, {"NAME", Field::kText, true}}));
  ASSERT_TRUE(context.CreateFile(
      u"TOWN", {{"ID", Field::kInteger, true}, {"REGION", Field::kText, true}, {"NAME", Field::kText, true}}));
  ASSERT_TRUE(context.CreateFile(
      u"SHOP", {{"ID", Field::kInteger, true}, {"TOWN", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  for (auto [code, name] : {std::pair{"N", "North"}, std::pair{"S", "South"}, std::pair{"E", "East"}}) {
    ASSERT_TRUE(context.SetBuffer(u"REGION", {Field::Text(code), Field::Text(name)}));
    ASSERT_NE(context.Add(u"REGION"), 0);
  }
  // REGION holds a region's CODE. East gets no town, and by name Arras comes before Lille although
  // its ID is higher, so ID order and name order differ.
  for (auto [id, region, name] : {std::tuple{1, "N", "Lille"}, std::tuple{2, "S", "Nice"}, std::tuple{3, "N", "Arras"},
                                  std::tuple{4, "S", "Arles"}}) {
    ASSERT_TRUE(context.SetBuffer(u"TOWN", {Field::Integer(id), Field::Text(region), Field::Text(name)}));
    ASSERT_NE(context.Add(u"TOWN"), 0);
  }
  // TOWN holds a town's ID: Lille (1) has Zest and Bloom, Arras (3) has Quay, Arles (4) has Mill,
  // and Nice (2) has no shop.
  for (auto [id, town, name] : {std::tuple{1, 1, "Zest"}, std::tuple{2, 1, "Bloom"}, std::tuple{3, 4, "Mill"},
                                std::tuple{4, 3, "Quay"}}) {
    ASSERT_TRUE(context.SetBuffer(u"SHOP", {Field::Integer(id), Field::Integer(town), Field::Text(name)}));
    ASSERT_NE(context.Add(u"SHOP"), 0);
  }
}

}  // namespace qz::test
