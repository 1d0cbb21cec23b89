// The edit control's rules by kind and type: kinds and their defaults, storing,
// display and reading a posted text back, and its saved block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}
CValue Int(int32_t n) {
  CValue value;
  (void)value.SetInt(n);
  return value;
}
CValue Real(double x) {
  CValue value;
  (void)value.SetDouble(x);
  return value;
}
std::string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return U8(text.GetText());
}

class EditRulesTest : public ElementFixture {
 protected:
  // An edit of the kind with the mask (null: the kind's default mask).
  std::unique_ptr<CEditControl, void (*)(CEditControl*)> Edit(int32_t kind, const char16_t* mask = nullptr) {
    // The control is reference counted and starts with one reference for its maker, so the deleter
    // calls Release instead of delete.
    std::unique_ptr<CEditControl, void (*)(CEditControl*)> edit(new CEditControl(nullptr),
                                                                [](CEditControl* e) { e->Release(); });
    // The kind goes first because it brings a default mask, which a mask given by the test then
    // replaces.
    EXPECT_EQ(edit->SetInputKind(kind), 1);
    if (mask) edit->CreateMask(Text(mask), false);
    return edit;
  }
};

TEST_F(EditRulesTest, ANewControlIsATextFieldWithoutMask) {
  auto* edit = new CEditControl(nullptr);
  EXPECT_EQ(edit->GetInputKind(), kEditKindText);
  // 0x1010 sets bits 4 and 12; bit 4 is the one that shows a zero as blank.
  EXPECT_EQ(edit->GetOptions(), 0x1010u);
  EXPECT_EQ(edit->GetMask(), nullptr);
  EXPECT_EQ(edit->GetValueType(), kTypeWideText);
  edit->Release();
}

// Currency (4) and decimal (7) are both stored as kind 1; the effective kind tells them apart, in
// step with their value types. The number field gets a 64-bit type because its mask reaches
// 9999999999, above the 32-bit limit of 2147483647.
TEST_F(EditRulesTest, KindsSetTheirValueTypeMaskAndTypeNumber) {
  const struct {
    int32_t kind;
    int32_t stored;
    int32_t effective;
    uint16_t valueType;
    const char* mask;
    int32_t typeNumber;
  } cases[] = {
      {kEditKindText, 0, 0, kTypeWideText, "", 20001},
      {kEditKindNumber, 1, 1, kTypeInt64, "9999999999", 20004},
      {kEditKindDate, 2, 2, kTypeWideText, "UseSystemMask", 20002},
      {kEditKindTime, 3, 3, kTypeWideText, "UseSystemMask", 20003},
      {kEditKindCurrency, 1, 4, kTypeCurrency, "999 999 999 999 999,99", 20005},
      {kEditKindDuration, 5, 5, kTypeWideText, "+2J j HH h MM m SS s CC", 20006},
      {kEditKindDecimal, 1, 7, kEditTypeDecimal, "999 999 999 999 999,99", 20004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto edit = Edit(c.kind);
    EXPECT_EQ(edit->GetInputKind(), c.stored);
    EXPECT_EQ(edit->GetEffectiveInputKind(), c.effective);
    EXPECT_EQ(edit->GetValueType(), c.valueType);
    EXPECT_EQ(TextOf(edit->GetMaskValue()), c.mask);
    CValue number;
    edit->GetProperty2(number);
    EXPECT_EQ(number.GetDouble(0), c.typeNumber);
  }
  // Kind 4, then kind 1: back to a 32-bit number ("9999999999" holds ten digits: 64-bit).
  auto edit = Edit(kEditKindCurrency);
  // The stored kind is 1 before and after this call, so the change can only be seen in the
  // effective kind and the value type.
  EXPECT_EQ(edit->SetInputKind(kEditKindNumber), 1);
  EXPECT_EQ(edit->GetEffectiveInputKind(), kEditKindNumber);
  EXPECT_EQ(edit->GetValueType(), kTypeInt64);
  // Kinds outside 0..5 and 7 change nothing.
  for (int32_t bad : {6, 8, -1, 1000}) {
    EXPECT_EQ(edit->SetInputKind(bad), 0) << bad;
    // A refused kind must leave the field as it was, not send it back to text.
    EXPECT_EQ(edit->GetEffectiveInputKind(), kEditKindNumber);
  }
}

// Request 1 answers 24 for a date, 25 for a time and 26 for both together; the other kinds and
// requests tried answer 31. A date field counts as date and time once its storage format goes on
// to hours, in French or English letters: AAAAMMJJHHmmSS and YYYYMMDDHHmm both give 26.
TEST_F(EditRulesTest, TheFieldTypeTellsDatesTimesAndDateTimesApart) {
  const struct {
    int32_t kind;
    const char16_t* storage;  // null: the kind's own
    int32_t request;
    int32_t answer;
  } cases[] = {
      {kEditKindDate, nullptr, 1, 24},          {kEditKindDate, u"AAAAMMJJ", 1, 24},
      {kEditKindDate, u"AAAAMMJJHHmmSS", 1, 26}, {kEditKindDate, u"YYYYMMDDHHmm", 1, 26},
      {kEditKindTime, nullptr, 1, 25},          {kEditKindTime, u"HHmmSS", 1, 25},
      {kEditKindText, nullptr, 1, 31},          {kEditKindNumber, nullptr, 1, 31},
      {kEditKindDuration, nullptr, 1, 31},      {kEditKindDate, nullptr, 0, 31},
      {kEditKindTime, nullptr, 2, 31},          {kEditKindDate, u"AAAAMMJJHHmmSS", 3, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " " << c.request);
    auto edit = Edit(c.kind);
    if (c.storage) edit->SetStorageFormat(c.storage);
    CElementFacade* facade = edit->GetFacade();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->GetValueType(c.request), c.answer);
    // GetFacade hands out a reference of its own, which is given back here, before the edit goes.
    facade->Release();
  }
}

// Halves go towards the larger number on both sides of zero: 12.5 becomes 13 and -2.5 becomes -2.
// A value outside the field's type stops at the nearest limit instead of wrapping: 300 in a signed
// byte is stored as 127, where keeping the low eight bits would give 44.
TEST_F(EditRulesTest, StoringRoundsClampsAndConverts) {
  const struct {
    const char* what;
    uint16_t valueType;
    CValue incoming;
    uint16_t storedType;
    const char* stored;
  } cases[] = {
      {"a real in an integer field", kTypeInt32, Real(12.6), kTypeInt32, "13"},
      {"a negative half", kTypeInt32, Real(-2.5), kTypeInt32, "-2"},
      {"a text with a point", kTypeInt32, Text(u"12.5"), kTypeInt32, "13"},
      {"one byte above", kTypeInt8, Int(300), kTypeInt8, "127"},
      {"one byte below", kTypeInt8, Int(-300), kTypeInt8, "-128"},
      {"one byte within", kTypeInt8, Int(-5), kTypeInt8, "-5"},
      {"a real in a real field", kTypeDouble, Real(2.25), kTypeDouble, "2.25"},
      {"a text number in a currency field", kTypeCurrency, Text(u"655.957"), kTypeCurrency, "655.957"},
      {"a number in a text field", kTypeWideText, Int(42), kTypeWideText, "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The kind sets a value type of its own, so the row's type has to be set after it.
    auto edit = Edit(c.valueType == kTypeWideText ? kEditKindText : kEditKindNumber);
    edit->SetStoredValueType(c.valueType);
    CValue out;
    EXPECT_EQ(edit->StoreValue(c.incoming, out), kValueDone);
    EXPECT_EQ(out.GetTypeCode(), c.storedType);
    EXPECT_EQ(TextOf(out), c.stored);
  }
}

// A number that cannot be laid out appears as plus signs: three for 123456 under the mask 999,
// five for NaN and infinity under 999 999,99. Texts are not escaped at this level, so a<b>& comes
// out as it went in.
TEST_F(EditRulesTest, DisplayByKindAndType) {
  const struct {
    const char* what;
    int32_t kind;
    const char16_t* mask;
    uint32_t options;
    CValue value;
    const char* shown;
  } cases[] = {
      {"a real under a decimal mask", kEditKindNumber, u"999 999,99", kEditInitialOptions, Real(1234.5), "1 234,50"},
      {"a zero shown blank (bit 4)", kEditKindNumber, u"999 999,99", kEditInitialOptions, Real(0), ""},
      {"a zero shown under the mask", kEditKindNumber, u"999 999,99", 0, Real(0), "0,00"},
      {"too large for the mask", kEditKindNumber, u"999", 0, Int(123456), "+++"},
      {"not a number", kEditKindNumber, u"999 999,99", 0, Real(std::nan("")), "+++++"},
      {"infinite", kEditKindNumber, u"999 999,99", 0, Real(std::numeric_limits<double>::infinity()), "+++++"},
      // Rounded to the mask's decimals (a currency field is stored as kind 1), not cut.
      {"a currency amount", kEditKindCurrency, nullptr, 0, Text(u"1234.567"), "1 234,57"},
      {"a decimal number", kEditKindDecimal, u"999,9", 0, Text(u"12.35"), "12,4"},
      {"a date", kEditKindDate, u"JJ/MM/AAAA", 0, Text(u"20261225"), "25/12/2026"},
      {"an empty date", kEditKindDate, u"JJ/MM/AAAA", 0, Text(u""), ""},
      {"a time", kEditKindTime, u"HH:MM", 0, Text(u"1345"), "13:45"},
      {"a text", kEditKindText, nullptr, kEditInitialOptions, Text(u"a<b>&"), "a<b>&"},
      {"a duration", kEditKindDuration, u"+3HH h MM m SS s", 0, Text(u"0010203000"), "01 h 02 m 03 s"},
      {"the hash text", kEditKindNumber, u"999", 0, Text(u"#####"), "#####"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto edit = Edit(c.kind, c.mask);
    // This replaces the whole option word. With 0, bit 4 is off and a zero is laid out as 0,00
    // instead of blank.
    edit->SetOptions(c.options);
    CValue stored;
    (void)edit->StoreValue(c.value, stored);
    // The hash text is handed to the display directly, because storing in a number field converts
    // to a number.
    if (std::string(c.what) == "the hash text") stored = c.value;
    std::u16string shown;
    edit->GetDisplayText(stored, shown);
    EXPECT_EQ(U8(shown), c.shown);
  }
}

TEST_F(EditRulesTest, DecimalsFromAMaskAreBounded) {
  // Sixty decimal positions: the number is written with at most fifty, into a growing
  // text, and the mask lays it out.
  std::u16string mask = u"999,";
  mask.append(60, u'9');
  auto edit = Edit(kEditKindNumber, mask.c_str());
  edit->SetStoredValueType(kTypeDouble);
  std::u16string shown;
  // 1e300 has 301 digits before the decimal point against three in the mask, so the test asks only
  // that something is shown.
  edit->GetDisplayText(Real(1e300), shown);
  EXPECT_FALSE(shown.empty());
  edit->GetDisplayText(Real(1.0 / 3), shown);
  // Comparing six characters leaves the number of decimals written open.
  EXPECT_EQ(U8(shown).substr(0, 6), "0,3333");
}

// On one line the limit of 3 shows abcdef as abc. With the multi-line bit on, the limit is still
// set on the field but no longer cuts the text.
TEST_F(EditRulesTest, TextsAreCutToTheMaximumLengthOnlyOnOneLine) {
  auto edit = Edit(kEditKindText);
  edit->SetMaxLength(3);
  std::u16string shown;
  edit->GetDisplayText(Text(u"abcdef"), shown);
  EXPECT_EQ(U8(shown), "abc");
  edit->SetOptions(edit->GetOptions() | kEditMultiLine);
  edit->GetDisplayText(Text(u"abcdef"), shown);
  EXPECT_EQ(U8(shown), "abcdef");
}

// Reading back undoes the mask: grouping blanks go and the decimal comma becomes a point, so 1
// 234,50 gives 1234.5, and 25/12/2026 gives 20261225. An emptied number field gives 0, not an
// empty value.
TEST_F(EditRulesTest, PostedTextsReadBackByKind) {
  const struct {
    const char* what;
    int32_t kind;
    const char16_t* mask;
    const char16_t* posted;
    const char* value;
  } cases[] = {
      {"a grouped number", kEditKindNumber, u"999 999", u"1 234", "1234"},
      {"a decimal number", kEditKindNumber, u"999 999,99", u"1 234,50", "1234.5"},
      {"an amount", kEditKindCurrency, nullptr, u"12,34", "12.34"},
      {"a date", kEditKindDate, u"JJ/MM/AAAA", u"25/12/2026", "20261225"},
      {"a text, never a format", kEditKindText, nullptr, u"%s%n%d{0}", "%s%n%d{0}"},
      {"an emptied number", kEditKindNumber, u"999", u"", "0"},
      {"a duration", kEditKindDuration, u"+3HH h MM m SS s", u"01 h 02 m 03 s", "0010203000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto edit = Edit(c.kind, c.mask);
    EXPECT_EQ(edit->SetPostedText(c.posted), kValueDone);
    EXPECT_EQ(TextOf(edit->Holder().GetValue()), c.value);
    // The holder displays the text as posted, not a fresh layout of the value: the emptied number
    // holds 0 yet still shows nothing.
    EXPECT_EQ(U8(edit->Holder().GetDisplayText()), U8(c.posted));
  }
}

// After a failed reading the two parts of the holder differ: the displayed text follows what was
// typed, while the value stays the last one that could be read. The first posting must succeed,
// since it supplies the value to be kept.
TEST_F(EditRulesTest, APostedTextThatDoesNotReadKeepsTheValue) {
  auto edit = Edit(kEditKindDate, u"JJ/MM/AAAA");
  ASSERT_EQ(edit->SetPostedText(u"25/12/2026"), kValueDone);
  EXPECT_NE(edit->SetPostedText(u"Noël"), kValueDone);
  EXPECT_EQ(TextOf(edit->Holder().GetValue()), "20261225");
  EXPECT_EQ(U8(edit->Holder().GetDisplayText()), "Noël");  // shown as typed
  auto number = Edit(kEditKindNumber, u"999");
  number->SetValue(Int(12));
  // A number field whose text holds no number: the conversion's error, the value kept.
  EXPECT_GE(number->SetPostedText(u"abc"), kValueFirstError);
  EXPECT_EQ(TextOf(number->Holder().GetValue()), "12");
}

// Braces and hyphens are dropped and missing digits are filled with zeros on the right: twelve
// typed digits and twenty zeros make 32. Under mask 81 the two digits of "ab" are filled up to 64
// and keep their lower case. Mask 0 turns the field back into a plain text field.
TEST_F(EditRulesTest, IdentifierMasksMakeIdentifierValues) {
  auto edit = Edit(kEditKindText);
  edit->CreateMask(Int(80), false);
  EXPECT_EQ(edit->GetValueType(), kEditTypeIdentifier32);
  ASSERT_EQ(edit->SetPostedText(u"{12345678-9ABC-}"), kValueDone);
  EXPECT_EQ(TextOf(edit->Holder().GetValue()), "123456789ABC00000000000000000000");
  edit->CreateMask(Int(81), false);
  EXPECT_EQ(edit->GetValueType(), kEditTypeIdentifier64);
  ASSERT_EQ(edit->SetPostedText(u"ab"), kValueDone);
  EXPECT_EQ(TextOf(edit->Holder().GetValue()), "ab" + std::string(62, '0'));
  edit->CreateMask(Int(0), false);
  EXPECT_EQ(edit->GetValueType(), kTypeWideText);
}

// A date field does not take this mask: the system mask stands in its place and the display is not
// relative.
TEST_F(EditRulesTest, TheRelativeDurationMaskIsAFormattedStaticsOnly) {
  auto edit = Edit(kEditKindDate, u"UseDateRelativeDurationMask");
  EXPECT_EQ(TextOf(edit->GetMaskValue()), "UseSystemMask");
  EXPECT_FALSE(edit->IsRelativeDisplay());
}

// --- saved block ---

std::vector<uint8_t> Saved(CEditControl& edit) {
  CSerialStream stream;
  // The saved bytes begin with the control's type code, which LoadInto has to read past before it
  // calls LoadState.
  edit.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

void LoadInto(CEditControl& edit, const std::vector<uint8_t>& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();  // the type code, as the child list reads it
  edit.LoadState(stream, {});
}

// The target starts as a text field, so the kind, type and mask it ends with must come from the
// block. Kinds 4 and 7 are the demanding ones: both are stored as 1, so their value type must
// survive too. Kind 6 is left out because no edit accepts it.
TEST_F(EditRulesTest, TheSavedBlockReadsBackByteForByteForEveryKind) {
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(kind);
    auto edit = Edit(kind);
    edit->SetMaxLength(kind == 0 ? 20 : 0);
    // The é takes a character outside ASCII through the round trip.
    CValue indication = Text(u"Saisir é");
    edit->SetProperty58(indication);
    const std::vector<uint8_t> bytes = Saved(*edit);
    auto loaded = Edit(kEditKindText);
    LoadInto(*loaded, bytes);
    EXPECT_EQ(loaded->GetEffectiveInputKind(), kind);
    EXPECT_EQ(loaded->GetValueType(), edit->GetValueType());
    // A second save compares the whole state, including values this test does not read one by one.
    EXPECT_EQ(Saved(*loaded), bytes);
  }
}

TEST_F(EditRulesTest, TruncatedOrOutOfRangeBlocksAreRefused) {
  auto edit = Edit(kEditKindDate, u"JJ/MM/AAAA");
  const std::vector<uint8_t> bytes = Saved(*edit);
  // Every cut inside the edit block raises 310011 and leaves nothing half read.
  CSerialStream probe;
  CControl* base = edit.get();
  // The qualified name calls the base class's version instead of the edit's override. What it
  // writes is the part in front of the edit block, so its length is the offset where that block
  // starts.
  base->CControl::SaveState(probe, {});
  // Steps of 3 make the cuts fall inside two-byte and four-byte values as well as between them.
  for (size_t cut = probe.GetLength() + 1; cut < bytes.size(); cut += 3) {
    auto loaded = Edit(kEditKindText);
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    // 0 remains when nothing is thrown, and the comparison below then fails.
    int32_t id = 0;
    try {
      LoadInto(*loaded, part);
    } catch (const CXError& error) {
      id = error.GetId();
    }
    EXPECT_EQ(id, errors::kErrStreamOverrun) << cut;
    // The block describes a date field, so a kind taken over before the error would show here.
    EXPECT_EQ(loaded->GetEffectiveInputKind(), kEditKindText) << cut;
  }
  // A version above the range.
  std::vector<uint8_t> newer = bytes;
  // The version comes first in the edit block, low byte first: the two bytes written next make
  // 0x2098, which is 8344.
  const size_t at = probe.GetLength();
  newer[at] = 0x98;  // 7509 = 0x1D55 -> 0x1D98 (7576) stays inside; 0x2098 is above
  newer[at + 1] = 0x20;
  auto loaded = Edit(kEditKindText);
  int32_t id = 0;
  try {
    LoadInto(*loaded, newer);
  } catch (const CXError& error) {
    id = error.GetId();
  }
  EXPECT_EQ(id, errors::kErrVersionTooNew);
}

}  // namespace
}  // namespace qz::test
