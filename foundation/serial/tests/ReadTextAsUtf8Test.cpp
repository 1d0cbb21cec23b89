/*
 * Checks that ReadTextAsUtf8 turns a zero-terminated code page text into the form its mode asks
 * for and moves the stream just past the terminator.
 */
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/ReadTextAsUtf8.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/RefBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

TEST(ReadTextAsUtf8Test, ModesSlugConvertOrKeep) {
  const struct {
    int32_t mode;
    const char* expected;
  } cases[] = {
      {1, "Cafe-au-lait_x"},
      {2, "Caf\xC3\xA9 au_lait+x"},
      {0, "Caf\xE9 au_lait+x"},
      {7, "Caf\xE9 au_lait+x"},
  };
  for (const auto& c : cases) {
    CSerialStream s;
    // The size argument keeps the embedded zero and the bytes after it. The text is 14 bytes long,
    // so a right read stops at 15, in front of "rest".
    s.Write("Caf\xE9 au_lait+x\0rest", sizeof("Caf\xE9 au_lait+x\0rest") - 1);
    s.Rewind();
    CRefBuffer out;
    ASSERT_TRUE(ReadTextAsUtf8(out, s, c.mode)) << c.mode;
    EXPECT_EQ(std::string(out.GetText()), c.expected) << c.mode;
    EXPECT_EQ(s.GetPosition(), 15u);
  }
}

TEST(ReadTextAsUtf8Test, EmptyAndUnterminatedTexts) {
  CSerialStream s;
  s.Write("\0abc", 4);
  s.Rewind();
  CRefBuffer out("old");
  EXPECT_TRUE(ReadTextAsUtf8(out, s, 2));
  EXPECT_TRUE(out.IsEmpty());
  int32_t error = 0;
  try {
    // The bytes left, "abc", have no terminator, so the read raises and the position stays at 1.
    ReadTextAsUtf8(out, s, 1);
  } catch (const CXError& e) {
    error = e.GetId();
  }
  EXPECT_EQ(error, errors::kErrStreamOverrun);
  EXPECT_EQ(s.GetPosition(), 1u);
}

}  // namespace
}  // namespace qz
