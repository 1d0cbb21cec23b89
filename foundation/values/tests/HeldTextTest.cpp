// Wide texts held in room their keeper owns: they read as any wide text without a
// block of the host's; copying, sharing or changing one first moves the text into a
// block of its own, so nothing ever keeps the room or hands it to the allocator.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/values/Value.h"

namespace qz {
namespace held_text_test {

class HeldTextTest : public test::ProcessStateFixture {};

// Room for one held text, kept by the test like a table row keeps its cells' texts.
struct Room {
  explicit Room(std::u16string text) : sText(std::move(text)), tabBytes(CValue::HeldTextRoom(uint32_t(sText.size())) / 8) {}
  void Hold(CValue& value) { value.SetHeldText(tabBytes.data(), sText.data(), uint32_t(sText.size())); }
  // What the keeper does when the row goes: the room's bytes are overwritten.
  void Spoil() { std::memset(tabBytes.data(), 0xCD, tabBytes.size() * 8); }
  std::u16string sText;
  std::vector<uint64_t> tabBytes;  // 8-aligned
};

std::u16string Text(CValue& value) {
  const char16_t* text = nullptr;
  uint32_t length = 0;
  if (!value.ViewWideText(text, length)) return u"<not a wide text>";
  return std::u16string(text, length);
}

TEST_F(HeldTextTest, ReadsAsAWideTextWithoutAHostBlock) {
  Room room(u"Dupont & Fils");
  CValue value;
  room.Hold(value);
  EXPECT_EQ(Allocator().Allocations(), 0);
  EXPECT_TRUE(value.IsHeldText());
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(Text(value), u"Dupont & Fils");
  uint32_t size = 0;
  EXPECT_EQ(value.Data().GetDataSizeNoTerminator(&size), kValueDone);
  EXPECT_EQ(size, 26u);
  uint32_t length = 0;
  EXPECT_EQ(value.Data().GetLength(&length), kValueDone);
  EXPECT_EQ(length, 13u);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"Dupont & Fils");
  // An empty text and one with a zero unit inside keep their length.
  Room empty(u"");
  Room zero(std::u16string(u"a\0b", 3));
  CValue other;
  empty.Hold(other);
  EXPECT_EQ(Text(other), u"");
  zero.Hold(other);
  EXPECT_EQ(Text(other), std::u16string(u"a\0b", 3));
  // Destroying a held text frees nothing.
  value.Clear();
  other.Clear();
  EXPECT_EQ(Allocator().Frees(), 0);
  EXPECT_EQ(Allocator().Allocations(), 0);
}

// Every way of keeping or changing the text leaves the room: once the keeper spoils
// it, the value and whatever was made from it still read right, and every block
// freed was the allocator's own.
TEST_F(HeldTextTest, KeepingOrChangingTheTextLeavesTheRoom) {
  struct Case {
    const char* what;
    std::function<void(CValue& held, CValue& kept, CRefString& holder)> act;
    std::u16string held;  // what the held value reads afterwards
    std::u16string kept;  // what the kept copy (or holder) reads
  } cases[] = {
      {"a copy", [](CValue& held, CValue& kept, CRefString&) { kept = held; }, u"texte", u"texte"},
      {"a copy made by construction", [](CValue& held, CValue& kept, CRefString&) { kept = CValue(held); }, u"texte",
       u"texte"},
      {"a shared string",
       [](CValue& held, CValue& kept, CRefString& holder) {
         ASSERT_EQ(held.GetString(holder), kValueDone);
         RequireRefOk(kept.SetString(holder));
       },
       u"texte", u"texte"},
      {"the payload's address",
       [](CValue& held, CValue& kept, CRefString&) {
         void* address = nullptr;
         ASSERT_EQ(held.Data().GetPayloadAddress(&address), kValueDone);
         kept.SetType(kTypeWideText);
         ASSERT_EQ(kept.Data().SetPayload(address), kValueDone);
       },
       u"texte", u"texte"},
      {"a new text", [](CValue& held, CValue& kept, CRefString&) { RequireRefOk(held.SetText(u"neuf")); kept = held; },
       u"neuf", u"neuf"},
      {"new data",
       [](CValue& held, CValue& kept, CRefString&) {
         ASSERT_EQ(held.Data().SetData(u"xy", 4), kValueDone);
         kept = held;
       },
       u"xy", u"xy"},
      {"narrow bytes",
       [](CValue& held, CValue& kept, CRefString&) {
         ASSERT_EQ(held.Data().SetFromNarrow("ab", 2), kValueDone);
         kept = held;
       },
       u"ab", u"ab"},
      {"a shared payload",
       [](CValue& held, CValue& kept, CRefString& holder) {
         RequireRefOk(holder.Assign(u"autre", 5));
         ASSERT_EQ(held.Data().SetPayload(&holder), kValueDone);
         kept = held;
       },
       u"autre", u"autre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Room room(u"texte");
    CValue held;
    CValue kept;
    CRefString holder;
    room.Hold(held);
    c.act(held, kept, holder);
    EXPECT_FALSE(held.IsHeldText());
    room.Spoil();
    EXPECT_EQ(Text(held), c.held);
    EXPECT_EQ(Text(kept), c.kept);
  }
  EXPECT_EQ(Allocator().ForeignFrees(), 0);
}

}  // namespace held_text_test
}  // namespace qz
