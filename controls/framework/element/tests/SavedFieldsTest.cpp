#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "controls/framework/element/SavedFields.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace {

constexpr int64_t kNoBound = -1;

// The bytes in a stream, within their first `bound` bytes unless kNoBound.
void LoadBounded(CSerialStream& stream, const Bytes& bytes, int64_t bound) {
  Load(stream, bytes);
  if (bound != kNoBound) static_cast<void>(stream.EnterBlock(0, uint32_t(bound)));
}

// The text the stream's own reader reads at the start of the bytes, and where it
// stops; nothing when it refuses them.
struct CReading {
  std::u16string text;
  uint32_t position;
};
std::optional<CReading> ReaderReads(const Bytes& bytes, int64_t bound, int32_t mode) {
  CSerialStream stream(0, 65536);
  LoadBounded(stream, bytes, bound);
  COwnedString text;
  try {
    if (!stream.ReadText(text, mode, kCodePage1252)) return std::nullopt;
  } catch (const CXError&) {
    return std::nullopt;
  }
  return CReading{text.GetText(), stream.GetPosition()};
}

}  // namespace

// The fields passed without the stream's reader are exactly fields that reader reads
// as the empty text or as the form's text, ending where it ends; anything else (a
// field cut by its block, a coded stream, another text, the always-tagged mode) is
// left to it, the position untouched.
TEST(SavedFieldsTest, PassOnlyWhatTheReaderReadsTheSame) {
  const savedfield::CFieldForm cursor =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { savedfield::Write(stream, u"31004"); });
  ASSERT_GT(cursor.size, 1u);
  const Bytes form(cursor.bytes, cursor.bytes + cursor.size);
  Bytes other = form;
  other[12] = '5';  // "31005"
  const struct {
    const char* what;
    Bytes bytes;
    int64_t bound;
    int32_t mode;
    bool isForm;  // the cursor's form, else the empty text
    bool passes;
  } cases[] = {
      {"empty", Bytes{0, 'x'}, kNoBound, kTextModeTaggedOrZero, false, true},
      {"empty, older mode", Bytes{0, 'x'}, kNoBound, 0, false, true},
      {"empty, code page", Bytes{0, 'x'}, kNoBound, kTextModeCodePage, false, true},
      {"zero byte, always tagged", Bytes{0, 'x'}, kNoBound, kTextModeTagged, false, false},
      {"empty past the block's end", Bytes{0}, 0, 0, false, false},
      {"a text", Bytes{'a', 0}, kNoBound, kTextModeCodePage, false, false},
      {"form", form << Bytes{7}, kNoBound, kTextModeTaggedOrZero, true, true},
      {"form, always tagged", form, kNoBound, kTextModeTagged, true, true},
      {"form cut by its block", form, cursor.size - 1, kTextModeTaggedOrZero, true, false},
      {"another text", other, kNoBound, kTextModeTaggedOrZero, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSerialStream stream(0, 65536);
    LoadBounded(stream, c.bytes, c.bound);
    const bool passed = c.isForm ? cursor.Pass(stream) : savedfield::PassEmpty(stream, c.mode);
    EXPECT_EQ(passed, c.passes);
    const std::optional<CReading> reading = ReaderReads(c.bytes, c.bound, c.mode);
    if (passed) {
      ASSERT_TRUE(reading.has_value());
      EXPECT_EQ(reading->text, c.isForm ? u"31004" : u"");
      EXPECT_EQ(stream.GetPosition(), reading->position);
    } else {
      EXPECT_EQ(stream.GetPosition(), 0u);
    }
  }

  // A coded stream is left to the reader, which decodes it.
  CSerialStream coded(0, 1, 0, 65536, nullptr);
  coded.Write(form.data(), uint32_t(form.size()));
  coded.EncodeAndRewind();
  ASSERT_TRUE(coded.IsCoded());
  EXPECT_FALSE(cursor.Pass(coded));
  EXPECT_FALSE(savedfield::PassEmpty(coded, kTextModeTaggedOrZero));
  EXPECT_EQ(coded.GetPosition(), 0u);
}

// Written forms are the stream writer's bytes; the empty value's form loads as the
// empty value.
TEST(SavedFieldsTest, FormsAreTheWritersBytes) {
  for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u"", u"a", u"31004"}) {
    CSerialStream fast(0, 65536);
    CSerialStream general(0, 65536);
    savedfield::Write(fast, text);
    general.WriteTextInMode(text, kTextModeTaggedOrZero, kCodePage1252);
    EXPECT_EQ(Data(fast), Data(general));
  }
  const savedfield::CFieldForm empty =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { CValue().Save(stream); });
  CSerialStream stream(0, 65536);
  ASSERT_TRUE(empty.Write(stream));
  stream.Rewind();
  CValue loaded;
  RequireRefOk(loaded.SetText(u"before"));
  loaded.Load(stream);
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_FALSE(loaded.IsNull());
  EXPECT_EQ(stream.GetPosition(), empty.size);
}

}  // namespace qz::test
