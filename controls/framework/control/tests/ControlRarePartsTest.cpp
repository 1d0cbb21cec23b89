#include <gtest/gtest.h>

#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace control_rare_parts_test {

// A control that tells whether any of its parts made at their first set exists.
class CRareControl final : public CTestControl {
 public:
  CRareControl() : CTestControl(nullptr, u"EDT") {
    SetUniqueId(7, 0);
    SetAlias("A7");
  }
  bool HoldsRareParts() const {
    return m_pContainerRare || m_pVisualRare || m_pControlRare || m_oCaption.IsMade() || m_oPendingValue.IsMade();
  }
  const char16_t* CursorText() const { return m_sCursor.GetText(); }
  void SetCursorText(const char16_t* text) { m_sCursor.Set(text); }
};

Bytes Saved(CElement& element) {
  CSerialStream stream(0, 65536);
  element.SaveState(stream, {});
  return Data(stream);
}

CByteBuffer Buffer(const Bytes& bytes) {
  CByteBuffer buffer;
  buffer.Assign(bytes.data(), int32_t(bytes.size()));
  return buffer;
}

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

std::u16string Read(CControl& control, int32_t property) {
  CValue value;
  control.GetPropertyByNumber(property, value);
  CRefString text;
  if (!value.IsEmpty()) (void)value.GetAsString(text, nullptr);
  return std::u16string(text.GetText());
}

}  // namespace control_rare_parts_test

using control_rare_parts_test::Buffer;
using control_rare_parts_test::CRareControl;
using control_rare_parts_test::Read;
using control_rare_parts_test::Saved;
using control_rare_parts_test::Text;

class ControlRarePartsTest : public ElementFixture {};

// A control that sets none of its rare parts, saved and loaded again, makes none; the
// loaded control saves the same bytes and reads its texts as empty, as before.
TEST_F(ControlRarePartsTest, APlainControlLoadsWithoutItsRareParts) {
  CRareControl plain;
  EXPECT_FALSE(plain.HoldsRareParts());
  const Bytes bytes = Saved(plain);
  CRareControl loaded;
  loaded.LoadFromBuffer(Buffer(bytes), nullptr);
  EXPECT_FALSE(loaded.HoldsRareParts());
  EXPECT_EQ(Saved(loaded), bytes);
  EXPECT_EQ(std::u16string(loaded.GetGroups()), u"");
  EXPECT_EQ(std::u16string(loaded.GetTooltip()), u"");
  EXPECT_EQ(std::u16string(loaded.GetBindingName()), u"");
  EXPECT_EQ(loaded.GetExtra(), -1);
  EXPECT_EQ(loaded.GetStateBits(), ~uint64_t{0});
  EXPECT_EQ(loaded.GetMargins(), CBox{});
  EXPECT_TRUE(loaded.GetPendingValue().IsEmpty());
}

// Each rare part set through its property is made, saved, loaded and read back; set
// back to its empty form, the control saves the bytes of one that never set it (the
// caption excepted: an empty caption text is a text, not an empty value).
TEST_F(ControlRarePartsTest, EachRarePartRoundTripsAndEmptiesToThePlainBytes) {
  struct Case {
    int32_t property;
    const char16_t* value;
    const char16_t* empty;
    bool emptiesToPlain;
  };
  const Case cases[] = {
      {4, u"text four", u"", true},  {27, u"text 27", u"", true},     {39, u"a tooltip", u"", true},
      {33, u"G1,G2", u"", true},     {113, u"css-class", u"", true},  {44, u"<b>", u"", true},
      {45, u"</b>", u"", true},      {16, u"pending", nullptr, true}, {96, u"caption", u"", false},
  };
  CRareControl fresh;
  const Bytes plain = Saved(fresh);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    CRareControl control;
    control.SetPropertyByNumber(c.property, Text(c.value), 0);
    EXPECT_TRUE(control.HoldsRareParts());
    const Bytes set = Saved(control);
    EXPECT_NE(set, plain);
    CRareControl loaded;
    loaded.LoadFromBuffer(Buffer(set), nullptr);
    EXPECT_EQ(Saved(loaded), set);
    if (c.property != 16) {
      EXPECT_EQ(Read(loaded, c.property), c.value);
    }

    control.SetPropertyByNumber(c.property, c.empty ? Text(c.empty) : CValue(), 0);
    if (c.emptiesToPlain) {
      EXPECT_EQ(Saved(control), plain);
    }
  }
}

// A cursor other than the default round-trips (its saved text differs from the default
// one by a character); set back to the default, the control saves the plain bytes.
TEST_F(ControlRarePartsTest, ACursorOtherThanTheDefaultRoundTrips) {
  CRareControl fresh;
  const Bytes plain = Saved(fresh);
  for (const char16_t* cursor : {u"31005", u"3100", u"310045", u"hand"}) {
    SCOPED_TRACE(std::u16string(cursor).size());
    CRareControl control;
    control.SetCursorText(cursor);
    const Bytes set = Saved(control);
    EXPECT_NE(set, plain);
    CRareControl loaded;
    loaded.LoadFromBuffer(Buffer(set), nullptr);
    EXPECT_EQ(std::u16string(loaded.CursorText()), cursor);
    EXPECT_EQ(Saved(loaded), set);
    loaded.SetCursorText(u"31004");
    EXPECT_EQ(Saved(loaded), plain);
  }
}

// The default cursor is shared, any other text copied; an empty text reads as "".
TEST_F(ControlRarePartsTest, CursorTextKeepsTheOwnedStringsReadings) {
  CRareControl control;
  EXPECT_EQ(control.CursorText(), static_cast<const char16_t*>(CCursorText::kDefaultText));
  std::u16string other = u"31005";
  control.SetCursorText(other.c_str());
  other[4] = u'9';
  EXPECT_EQ(std::u16string(control.CursorText()), u"31005");
  control.SetCursorText(std::u16string(u"31004").c_str());
  EXPECT_EQ(control.CursorText(), static_cast<const char16_t*>(CCursorText::kDefaultText));
  control.SetCursorText(u"");
  EXPECT_EQ(std::u16string(control.CursorText()), u"");
  control.SetCursorText(nullptr);
  EXPECT_EQ(std::u16string(control.CursorText()), u"");
}

}  // namespace qz::test
