#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/framework/element/AliasText.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {

// Texts on both sides of the room held in place, assigned over each other and from
// parts of themselves, read back whole.
TEST(AliasTextTest, KeepsEveryLengthAndItsOwnParts) {
  const std::string texts[] = {"", "A", std::string(14, 'b'), std::string(15, 'c'), std::string(16, 'd'),
                               std::string(300, 'e')};
  for (const std::string& first : texts) {
    for (const std::string& second : texts) {
      SCOPED_TRACE(std::to_string(first.size()) + " then " + std::to_string(second.size()));
      CAliasText alias;
      alias.AssignText(first.c_str());
      EXPECT_EQ(std::string(alias.GetText()), first);
      EXPECT_EQ(alias.GetLength(), int32_t(first.size()));
      alias.AssignText(second.c_str());
      EXPECT_EQ(std::string(alias.GetText()), second);
      EXPECT_EQ(alias.GetLength(), int32_t(second.size()));
      // Its own tail, then itself.
      const size_t cut = second.size() / 2;
      alias.Assign(alias.GetText() + cut, second.size() - cut);
      EXPECT_EQ(std::string(alias.GetText()), second.substr(cut));
      alias.AssignText(alias.GetText());
      EXPECT_EQ(std::string(alias.GetText()), second.substr(cut));
    }
  }
  CAliasText alias;
  alias.AssignText(std::string(20, 'x').c_str());
  alias.AssignText(nullptr);
  EXPECT_STREQ(alias.GetText(), "");
  EXPECT_EQ(alias.GetLength(), 0);
}

// The alias of a saved block reads as the stream's narrow text reader reads it: the
// same text, position and error, also where the text is cut by its block, in a coded
// stream and without its zero.
TEST(AliasTextTest, ReadsAsTheNarrowTextReader) {
  constexpr int64_t kNoBound = -1;
  const struct {
    const char* what;
    Bytes bytes;
    int64_t bound;
    bool coded;
  } cases[] = {
      {"empty", Bytes{0, 'x'}, kNoBound, false},
      {"short", Bytes{'E', 'D', 'T', '_', '1', 0, 'x'}, kNoBound, false},
      {"long", Bytes(40, 'L') << Bytes{0}, kNoBound, false},
      {"coded", Bytes(20, 'C') << Bytes{0, 'x'}, kNoBound, true},
      {"without its zero", Bytes{'A', 'B'}, kNoBound, false},
      {"zero past its block", Bytes{'A', 'B', 0}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto stream = [&] {
      auto made = std::make_unique<CSerialStream>(0, c.coded ? 1 : 0, 0, 65536, nullptr);
      made->Write(c.bytes.data(), uint32_t(c.bytes.size()));
      if (c.coded) {
        made->EncodeAndRewind();
      } else {
        made->Rewind();
      }
      if (c.bound != kNoBound) static_cast<void>(made->EnterBlock(0, uint32_t(c.bound)));
      return made;
    };
    auto expected = stream();
    CRefBuffer text;
    bool read = false;
    const int32_t error = ErrorOf([&] { read = expected->ReadNarrowText(text); });
    auto actual = stream();
    CAliasText alias;
    bool aliasRead = false;
    EXPECT_EQ(ErrorOf([&] { aliasRead = ReadAliasText(*actual, alias); }), error);
    EXPECT_EQ(aliasRead, read);
    EXPECT_EQ(actual->GetPosition(), expected->GetPosition());
    if (read) {
      EXPECT_EQ(std::string(alias.GetText()), std::string(text.GetText()));
    }
  }
}

}  // namespace qz::test
