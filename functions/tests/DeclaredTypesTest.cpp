// The declared types as the runtime uses them: it finds them in the component
// descriptor, makes values through their creator rows and reads and writes their
// properties through their property rows (the stand-in runtime does each call).
#include "functions/DeclaredTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"
#include "functions/ComponentDescriptor.h"
#include "platform/Module.h"
#include "platform/TextCodec.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/StandInHost.h"

namespace qz {
namespace {

using CreateFn = void* (*)(const void*, void*);
using ReadFn = int32_t (*)(const void*, void*, uint32_t, HostStubVmAnswer*);
using WriteFn = int32_t (*)(const void*, void*, uint32_t, const void*, void*);
using CopyFn = int32_t (*)(const void*, void*, void*);
using ResetFn = void (*)(const void*, void*);
using MakeFn = void* (*)(const char*);
using ReleaseFn = void (*)(void*);

class DeclaredTypesTest : public ::testing::Test {
 protected:
  template <typename Fn>
  static Fn Export(const char* name) {
    return platform::GetModuleFunction<Fn>(qz::testing::StandInHost().Handle(), name);
  }
  void SetUp() override {
    ASSERT_TRUE(m_create && m_read && m_write && m_copy && m_reset && m_make && m_release);
    // The types as the descriptor publishes them (InfoComposante 17 and 18).
    const auto* types = reinterpret_cast<const CDeclaredTypeDescriptor* const*>(QueryComponentDescriptor(17, 0));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(QueryComponentDescriptor(18, 0), 2);
    m_file = types[0];
    m_task = types[1];
    ASSERT_EQ(m_file->nIdentifier, 988u);
    ASSERT_EQ(m_task->nIdentifier, 991u);
  }

  // The property's value as the runtime reads it: its text, or its number as text.
  std::string Read(const CDeclaredTypeDescriptor* type, void* object, uint32_t id) {
    HostStubVmAnswer answer{};
    EXPECT_EQ(m_read(type, object, id, &answer), 1) << id;
    if (answer.nResultType == 1 || answer.nResultType == 8) return std::to_string(answer.nInteger);
    return answer.szText;
  }
  int32_t Write(const CDeclaredTypeDescriptor* type, void* object, uint32_t id, const CValue& value) {
    m_error.Clear();
    return m_write(type, object, id, &value, &m_error);
  }
  // Whether the error's message holds the text.
  bool Says(const char16_t* text) const { return std::u16string(m_error.GetMessage()).find(text) != std::u16string::npos; }
  static CValue Text(const char16_t* text) {
    CValue value;
    EXPECT_EQ(value.SetText(text), 0);
    return value;
  }
  static CValue Int(int32_t n) { return CValue::CValueFromInt(n); }

  CreateFn m_create = Export<CreateFn>("HostStub_CreateDeclaredValue");
  ReadFn m_read = Export<ReadFn>("HostStub_ReadDeclaredProperty");
  WriteFn m_write = Export<WriteFn>("HostStub_WriteDeclaredProperty");
  CopyFn m_copy = Export<CopyFn>("HostStub_CopyDeclaredValue");
  ResetFn m_reset = Export<ResetFn>("HostStub_ResetDeclaredValue");
  MakeFn m_make = Export<MakeFn>("HostStub_MakeParameterObject");
  ReleaseFn m_release = Export<ReleaseFn>("HostStub_ReleaseValue");
  const CDeclaredTypeDescriptor* m_file = nullptr;
  const CDeclaredTypeDescriptor* m_task = nullptr;
  CXError m_error;
};

// A new task reads the defaults of a new record, every property through its row.
TEST_F(DeclaredTypesTest, ANewTaskReadsTheDefaultsOfANewRecord) {
  void* task = m_create(m_task, nullptr);
  ASSERT_NE(task, nullptr);
  const struct {
    uint32_t id;
    const char* value;
  } cases[] = {
      {992, ""},  {993, ""},  {994, "1"},  {995, ""},  {996, ""},   {998, ""},  {999, "1"},
      {1000, ""}, {1001, ""}, {1002, "0"}, {1003, ""}, {1004, ""}, {1005, "0"}, {1006, "2"},
      {1007, "00000101000000000"},  {1008, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(m_task, task, c.id), c.value) << c.id;
  m_release(task);
}

// Writes through the rows, each read back; a text that does not parse or a procedure
// the host cannot resolve leaves the field and reports its error.
TEST_F(DeclaredTypesTest, TaskPropertiesStoreWhatIsWrittenAndRefuseWhatDoesNotParse) {
  void* task = m_create(m_task, nullptr);
  CDateTime second(1970, 1, 1, 1999);
  CValue time;
  ASSERT_EQ(time.SetDateTime(second), 0);
  const struct {
    uint32_t id;
    CValue value;
    int32_t answer;
    int32_t error;  // 0: none
    const char* read;
  } cases[] = {
      {1006, Int(5), 1, 0, "5"},
      {1007, time, 1, 0, "19700101000001000"},
      {998, Text(u"*"), 1, 0, "*"},
      {998, Text(u"25"), 0, errors::kErrUnparsableValue, "*"},
      {1003, Text(u"1,3-4"), 1, 0, "1,3,4"},
      {1004, Text(u"0"), 1, 0, "00"},
      {1004, Text(u"0-59/15"), 1, 0, "*/15"},
      {1000, Text(u"x"), 0, errors::kErrUnparsableValue, ""},
      {992, Text(u"nightly"), 1, 0, "nightly"},
      {993, Text(u"Purge"), 1, 0, "PROJECT.Purge"},
      {993, Text(u""), 0, 0, "PROJECT.Purge"},
      {993, Text(u"?none"), 0, 0, "PROJECT.Purge"},
      {993, Text(u"purge"), 0, errors::kErrProcedureNotFound, "PROJECT.Purge"},
      {1008, Text(u"any text"), 1, 0, "any text"},
      {994, Int(0), 1, 0, "0"},
      {1005, Int(1), 1, 0, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Write(m_task, task, c.id, c.value), c.answer) << c.id;
    EXPECT_EQ(m_error.GetId(), c.error) << c.id;
    EXPECT_EQ(Read(m_task, task, c.id), c.read) << c.id;
  }
  auto* record = &static_cast<CScheduledTaskValue*>(static_cast<IValueObject*>(task))->Record();
  EXPECT_EQ(record->nCounter, 4);
  EXPECT_EQ(record->nTime, 1);
  // The resolver's own text, or the given name when it has none.
  Write(m_task, task, 993, Text(u"purge"));
  EXPECT_TRUE(Says(u"unknown procedure purge")) << platform::Utf16ToUtf8(m_error.GetMessage());
  Write(m_task, task, 993, Text(u"zz9"));
  EXPECT_TRUE(Says(u"zz9")) << platform::Utf16ToUtf8(m_error.GetMessage());
  Write(m_task, task, 998, Text(u"99"));
  EXPECT_TRUE(Says(u"property6")) << platform::Utf16ToUtf8(m_error.GetMessage());

  // Copy takes every field; reset gives a new record back.
  void* copy = m_create(m_task, nullptr);
  EXPECT_EQ(m_copy(m_task, copy, task), 1);
  EXPECT_EQ(Read(m_task, copy, 1004), "*/15");
  EXPECT_EQ(Read(m_task, copy, 1006), "5");
  m_reset(m_task, copy);
  EXPECT_EQ(Read(m_task, copy, 1006), "2");
  EXPECT_EQ(Read(m_task, copy, 1004), "");
  EXPECT_EQ(m_copy(m_task, copy, nullptr), 0);
  m_release(copy);
  m_release(task);
}

// The parameter object: made by the host from the saved form when none is held, held
// when one of its kind is written, refused otherwise, and saved back into the record
// before the record is read.
TEST_F(DeclaredTypesTest, TheParameterObjectIsHeldAndSavedIntoTheRecord) {
  void* task = m_create(m_task, nullptr);
  EXPECT_EQ(Read(m_task, task, 997), "object ");
  void* parameters = m_make("saved bytes");
  CValue value;
  ASSERT_EQ(value.SetObjectRef(static_cast<IValueObject*>(parameters)), 0);
  EXPECT_EQ(Write(m_task, task, 997, value), 1);
  EXPECT_EQ(Read(m_task, task, 997), "object saved bytes");

  void* other = m_create(m_task, nullptr);  // an object of another kind
  CValue wrong;
  ASSERT_EQ(wrong.SetObjectRef(static_cast<IValueObject*>(other)), 0);
  EXPECT_EQ(Write(m_task, task, 997, wrong), 0);
  EXPECT_EQ(m_error.GetId(), errors::kErrWrongObjectKind);
  EXPECT_EQ(Read(m_task, task, 997), "object saved bytes");

  auto* value_object = static_cast<CScheduledTaskValue*>(static_cast<IValueObject*>(task));
  const CScheduledTaskRecord& record = value_object->GetRecordForSave(nullptr, nullptr);
  EXPECT_EQ(record.oParameters.GetLength(), 0);  // without the host nothing is saved
  (void)value_object;

  // A null value drops the object and its saved form.
  CValue none;
  EXPECT_EQ(Write(m_task, task, 997, none), 1);
  EXPECT_EQ(value_object->HeldParameters(), nullptr);
  wrong.Clear();
  value.Clear();
  m_release(other);
  m_release(parameters);
  m_release(task);
}

// The uploaded file's two texts, written and read through their rows.
TEST_F(DeclaredTypesTest, TheUploadedFileKeepsItsTwoTexts) {
  void* file = m_create(m_file, nullptr);
  EXPECT_EQ(Read(m_file, file, 989), "");
  EXPECT_EQ(Write(m_file, file, 989, Text(u"report.pdf")), 1);
  EXPECT_EQ(Write(m_file, file, 990, Text(u"/uploads/x1")), 1);
  EXPECT_EQ(Read(m_file, file, 989), "report.pdf");
  EXPECT_EQ(Read(m_file, file, 990), "/uploads/x1");
  void* copy = m_create(m_file, nullptr);
  EXPECT_EQ(m_copy(m_file, copy, file), 1);
  EXPECT_EQ(Read(m_file, copy, 990), "/uploads/x1");
  // A task is not an uploaded file.
  void* task = m_create(m_task, nullptr);
  HostStubVmAnswer answer{};
  EXPECT_EQ(m_read(m_file, task, 989, &answer), 0);
  EXPECT_EQ(m_copy(m_file, copy, task), 0);
  m_release(task);
  m_release(copy);
  m_release(file);
}

}  // namespace
}  // namespace qz
