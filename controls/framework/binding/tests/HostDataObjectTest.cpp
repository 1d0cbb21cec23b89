/*
 * Checks that buffers are copied from a host data object and into a new one, including embedded
 * zero bytes and failures along the way. One in-memory object plays both the factory and the data
 * object, so the test can see which kinds were asked for and whether references are balanced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/framework/binding/HostDataObject.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"

namespace qz::test {
namespace {

class CMemoryDataObject final : public IHostDataObject, public IHostDataObjectFactory {
 public:
  // Only counts: the object lives on the test's stack and must not delete itself at 0.
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  int64_t GetContentSize() override { return static_cast<int64_t>(content.size()); }
  int32_t ReadContent(CByteBuffer& out, void*, CXError*) override {
    if (failRead) return 0;
    out.Assign(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int32_t>(content.size()));
    return 1;
  }
  bool Initialise(int32_t kind) override {
    initialisedKind = kind;
    return !failInit;
  }
  bool WriteContent(const void* bytes, int32_t n) override {
    content.assign(static_cast<const char*>(bytes), static_cast<size_t>(n));
    return true;
  }
  IHostDataObject* CreateDataObject(int32_t kind) override {
    createdKind = kind;
    if (failCreate) return nullptr;
    // Stands for the reference that the caller receives and has to release.
    ++refs;
    return this;
  }

  std::string content;
  int refs = 0;
  int32_t createdKind = 0;
  int32_t initialisedKind = 0;
  bool failRead = false, failInit = false, failCreate = false;
};

TEST(HostDataObjectTest, BuffersTravelBothWays) {
  CMemoryDataObject object;
  // The length is given because the content has a zero byte inside; without it the string would
  // end after bin.
  object.content = std::string("bin\0ary", 7);
  CRefBuffer buffer("old");
  EXPECT_EQ(SetFromHostObject(buffer, &object, nullptr, nullptr), 1);
  ASSERT_EQ(buffer.GetLength(), 7);
  EXPECT_EQ(std::memcmp(buffer.GetText(), "bin\0ary", 7), 0);

  object.failRead = true;
  EXPECT_EQ(SetFromHostObject(buffer, &object, nullptr, nullptr), 0);
  EXPECT_EQ(buffer.GetLength(), 7);  // kept
  object.content.clear();
  // Reading still fails here, yet the result is 1: an object of size 0 empties the buffer without
  // its content being read.
  EXPECT_EQ(SetFromHostObject(buffer, &object, nullptr, nullptr), 1);
  EXPECT_TRUE(buffer.IsEmpty());
  EXPECT_EQ(SetFromHostObject(buffer, nullptr, nullptr, nullptr), 1);

  CRefBuffer out("payload");
  IHostDataObject* made = ToHostObject(out, &object, nullptr);
  ASSERT_EQ(made, &object);
  EXPECT_EQ(object.createdKind, 2);
  EXPECT_EQ(object.initialisedKind, 31);
  EXPECT_EQ(object.content, "payload");
  made->Release();

  object.failInit = true;
  // The object was created before its initialisation failed, so the conversion itself has to drop
  // that reference before it answers null.
  EXPECT_EQ(ToHostObject(out, &object, nullptr), nullptr);
  EXPECT_EQ(object.refs, 0);  // released on failure
  object.failCreate = true;
  CXError error;
  EXPECT_EQ(ToHostObject(out, &object, &error), nullptr);
  // A failed creation is reported under this number when an error object is passed; the call above
  // passes none.
  EXPECT_EQ(error.GetId(), 310027);
}

}  // namespace
}  // namespace qz::test
