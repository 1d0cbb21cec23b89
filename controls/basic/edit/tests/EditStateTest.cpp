// The edit's saved block in its two layouts (the current one, block 7509, and the
// earlier one of older pages), the calendar popup made through the control-type
// registry, and token input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/rich/calendar/CalendarControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test::edit_state {
namespace {

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// RequireRefOk stops a value that could not take its text from reaching the test.
CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}
std::string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return U8(text.GetText());
}

// An edit on a page of a given description format (the engine answers it for real
// pages; the mask conversion of the earlier layout depends on it).
class CFormatEdit final : public CEditControl {
 public:
  CFormatEdit(CElement* owner, int32_t format) : CEditControl(owner), m_format(format) {}
  // The class adds a field to CEditControl, so it answers its own size.
  uint32_t GetObjectSize() override { return sizeof(*this); }

 protected:
  int32_t GetPageDescriptionFormat() override { return m_format; }

 private:
  int32_t m_format;
};

using EditPtr = std::unique_ptr<CEditControl, void (*)(CEditControl*)>;
// The edit has no owner, so the pointer holds the reference and gives it back through Release()
// instead of delete. The default format is the one from which masks are left as they are; a test
// of mask doubling passes an older one, such as 7000.
EditPtr NewEdit(int32_t format = kEditMaskDoublingFormat) {
  return EditPtr(new CFormatEdit(nullptr, format), [](CEditControl* e) { e->Release(); });
}

// The bytes begin with the type code, which LoadInto takes off again. They are copied out because
// the stream dies with this function.
std::vector<uint8_t> Saved(CEditControl& edit) {
  CSerialStream stream;
  edit.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// Writing leaves the stream at its end, so it is rewound first. LoadState expects the type code to
// be consumed already, and reading it here keeps the fields in step.
void LoadInto(CEditControl& edit, const std::vector<uint8_t>& bytes, bool legacy = false) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();  // the type code, as the child list reads it
  CSerialOptions options;
  // kLoadLegacy is a bit number, not a mask, hence the shift.
  if (legacy) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  edit.LoadState(stream, options);
}

// The error a load raises (0 when it loads).
int32_t LoadError(CEditControl& edit, const std::vector<uint8_t>& bytes, bool legacy) {
  // Errors outside CXError are not caught here and fail the test by themselves.
  try {
    LoadInto(edit, bytes, legacy);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

// --- the earlier layout ---

// The fields of an earlier-layout edit block (texts in code page 1252).
struct CLegacyEdit {
  // The defaults describe a version 7508 text edit; a case changes just the fields it is about.
  // LegacyBytes decides by version and kind which of them are written.
  int32_t version = 7508;
  int32_t kind = kEditKindText;
  uint16_t type = 16;
  // Letters are in index order here, but the block stores them as A, then C, D, B, E, F, and G, H
  // after the mask and storage texts.
  int32_t flags[8] = {};  // A, B, C, D, E, F, G, H
  bool maskIsNumber = false;
  int32_t maskNumber = 0;
  std::string maskText;
  std::string storage;
  int32_t mode = 0;
  std::string indication;
  uint32_t options = 0;
  int32_t visibilityMode = 2;
};

// Builds a block byte by byte, low byte first. Nothing is aligned or padded, so the order of the
// calls is the layout.
class CBytes {
 public:
  // The 64-bit parameter takes signed fields and unsigned option words alike, and the low 32 bits
  // are kept: -1 becomes FF FF FF FF.
  void Dword(int64_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
  }
  void Word(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  // The terminating zero is part of the field, so an empty text still takes one byte.
  void Plain(const std::string& text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
  }
  void Raw(const uint8_t* data, size_t n) { m_bytes.insert(m_bytes.end(), data, data + n); }
  size_t Size() const { return m_bytes.size(); }
  // Overwrites four bytes already in the block and does not grow it, so a placeholder must have
  // been written at that offset.
  void PatchDword(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i)
      m_bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  std::vector<uint8_t> m_bytes;
};

// Writes the fields in the order in which the loader reads them, after the type code and a
// ready-made control block. Later versions append fields, so each version test below adds to what
// the earlier ones wrote.
std::vector<uint8_t> LegacyBytes(const CLegacyEdit& e) {
  CBytes b;
  b.Dword(kTypeEdit);
  b.Raw(kLegacyControl606, sizeof kLegacyControl606);
  b.Dword(e.version);
  b.Dword(0);  // maximum length
  b.Dword(e.flags[0]);
  b.Dword(e.kind);
  b.Word(e.type);
  for (int i : {2, 3, 1, 4, 5}) b.Dword(e.flags[i]);
  // This word tells the loader whether a number or a zero-terminated text follows as the mask.
  b.Dword(e.maskIsNumber ? 1 : 0);
  if (e.maskIsNumber) {
    b.Dword(e.maskNumber);
  } else {
    b.Plain(e.maskText);
  }
  // The storage text is present for these three kinds alone; writing it for another kind would
  // shift all the fields behind it.
  if (e.kind == kEditKindDate || e.kind == kEditKindTime || e.kind == kEditKindDuration) b.Plain(e.storage);
  b.Dword(e.flags[6]);
  b.Dword(e.flags[7]);
  // The length is known only at the end, so a zero holds its place and PatchDword fills it in.
  // Version 7501 has no such word.
  size_t lengthAt = 0;
  if (e.version >= 7502) {
    lengthAt = b.Size();
    b.Dword(0);
  }
  // Each step of the version adds one item: 7503 the mode, 7504 the indication, 7505 the options,
  // 7506 the visibility word and 7507 the visibility block. A 7508 block therefore carries the
  // visibility mode twice.
  if (e.version > 7502) b.Dword(e.mode);
  if (e.version > 7503) b.Plain(e.indication);
  if (e.version > 7504) b.Dword(e.options);
  if (e.version > 7505) b.Dword(e.visibilityMode);
  if (e.version > 7506) {
    // The older block: the mode, then a pair of words that are passed over.
    b.Dword(CItemVisibility::kVersion);
    b.Dword(16);
    b.Dword(e.visibilityMode);
    b.Dword(-1);
    b.Dword(-1);
  }
  // The count starts at the length word itself, so its own four bytes are included.
  if (e.version >= 7502) b.PatchDword(lengthAt, static_cast<int64_t>(b.Size() - lengthAt));
  return b.m_bytes;
}

using EditStateTest = ElementFixture;

// Loads one block per version or mask rule and compares the getters with the row, then checks that
// the state survives a save in the current layout. The option word is the subtle part: 7501 and
// 7503 store none, so theirs is built from a starting word and the flags, while from 7505 on the
// rows expect the stored word.
TEST_F(EditStateTest, EarlierLayoutsLoadWithTheirFlagsAndFields) {
  struct Case {
    const char* name;
    CLegacyEdit block;
    int32_t format;
    uint32_t options;  // expected option word
    int32_t effectiveKind;
    std::string mask;  // the mask value's text afterwards
    std::string storage;
    int32_t mode;
    std::string indication;
  };
  // Takes the block by value, so each row changes its own copy of the defaults and the table can
  // stay const.
  auto with = [](CLegacyEdit e, auto change) {
    change(e);
    return e;
  };
  const Case cases[] = {
      // Version 7501: no length, no mode; flags A and B set option bits 2 and 3 and a
      // clear flag C clears bit 4 of the initial word.
      {"7501 flags",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.version = 7501;
              e.flags[0] = 1;
              e.flags[1] = 1;
            }),
       kEditMaskDoublingFormat, kEditRemovableTokens | 0x4 | 0x8, kEditKindText, "", "", 0, ""},
      {"7503 date",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.version = 7503;
              e.kind = kEditKindDate;
              e.maskText = "JJ/MM/AAAA";
              e.storage = "AAAAMMJJ";
              e.mode = 3;
              // Flag H is what the 0x200 in the expected options comes from.
              e.flags[7] = 1;
            }),
       kEditMaskDoublingFormat, kEditRemovableTokens | 0x200, kEditKindDate, "JJ/MM/AAAA", "AAAAMMJJ", 3, ""},
      {"7505 options",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.version = 7505;
              // The byte E9 is é in code page 1252; the expected text holds the same letter as the
              // UTF-8 bytes C3 A9.
              e.indication = "Pr\xE9nom";
              e.options = kEditTokenInput | 0x10;
              e.flags[2] = 1;
            }),
       kEditMaskDoublingFormat, kEditTokenInput | 0x10, kEditKindText, "", "", 0, "Pr\xC3\xA9nom"},
      {"7506 number mask",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.version = 7506;
              e.visibilityMode = 0;
              e.maskIsNumber = true;
              // A mask given as a number reads back as its digits, "80".
              e.maskNumber = 80;
            }),
       kEditMaskDoublingFormat, 0, kEditKindText, "80", "", 0, ""},
      // A currency mask of a page older than format 7016 doubles its '$'.
      {"7508 old currency",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.kind = kEditKindCurrency;
              e.type = 0;
              e.visibilityMode = 1;
              e.maskText = "999 999 $";
            }),
       7000, 0, kEditKindCurrency, "999 999 $$", "", 0, ""},
      {"7508 new currency",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.kind = kEditKindCurrency;
              e.maskText = "999 999 $";
            }),
       kEditMaskDoublingFormat, 0, kEditKindCurrency, "999 999 $", "", 0, ""},
      // Each of '$', '%' and '-' on its own; one already doubled stays.
      {"7508 old number",
       with(CLegacyEdit{},
            [](CLegacyEdit& e) {
              e.kind = kEditKindNumber;
              e.type = 8;
              // The '-' becomes "--" and the '%' becomes "%%", while "$$" stays, which gives
              // "--999,99 %% $$".
              e.maskText = "-999,99 % $$";
            }),
       7000, 0, kEditKindNumber, "--999,99 %% $$", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditPtr edit = NewEdit(c.format);
    // A fatal check, since the comparisons below mean nothing after a failed load. SCOPED_TRACE
    // names the row in the message.
    ASSERT_EQ(LoadError(*edit, LegacyBytes(c.block), true), 0);
    EXPECT_EQ(edit->GetOptions(), c.options);
    EXPECT_EQ(edit->GetEffectiveInputKind(), c.effectiveKind);
    EXPECT_EQ(TextOf(edit->GetMaskValue()), c.mask);
    EXPECT_EQ(U8(edit->GetStorageFormat()), c.storage);
    EXPECT_EQ(edit->GetModeWord(), c.mode);
    CValue indication;
    edit->GetProperty58(indication);
    EXPECT_EQ(TextOf(indication), c.indication);
    // The item-visibility mode: the block's from 7507 on (its older pair of words passed
    // over), the word of 7506, else unused.
    const int32_t visibility = c.block.version > 7505 ? c.block.visibilityMode : CItemVisibility::kModeUnused;
    EXPECT_EQ(edit->ItemVisibility().m_nMode, visibility);
    // What was loaded saves in the current layout, which loads back the same.
    const std::vector<uint8_t> bytes = Saved(*edit);
    // This edit has the default format even where the first had 7000: a mask doubled once must
    // come back from the current layout without further change. Comparing whole blocks also covers
    // saved fields that no getter above reads.
    EditPtr again = NewEdit();
    ASSERT_EQ(LoadError(*again, bytes, false), 0);
    EXPECT_EQ(Saved(*again), bytes);
  }
}

// Each bad block must raise its own error. The edit is made a date edit first, while the blocks
// hold the text kind or kind 6, so a kind taken over before the refusal would show.
TEST_F(EditStateTest, EarlierLayoutRefusalsLeaveTheControlUnchanged) {
  struct Case {
    const char* name;
    CLegacyEdit block;
    size_t cut;  // bytes removed from the end (0: none)
    int32_t error;
  };
  CLegacyEdit kind6;
  kind6.kind = 6;
  CLegacyEdit old;
  old.version = 7499;
  CLegacyEdit newer;
  newer.version = 7600;
  // The cuts are counted from the end of a default 7508 block. The visibility block takes 20
  // bytes, so a cut of 3 leaves one byte of its last word. A cut of 40 removes those 20, then 4
  // for the visibility word, 4 for the options, 1 for the empty indication, 4 for the mode, 4 for
  // the length and 3 bytes of flag H.
  const Case cases[] = {
      {"kind above 5", kind6, 0, errors::kErrBadInputMode},
      {"version below", old, 0, errors::kErrVersionTooOld},
      {"version above", newer, 0, errors::kErrVersionTooNew},
      {"cut in the visibility block", CLegacyEdit{}, 3, errors::kErrStreamOverrun},
      {"cut after the flags", CLegacyEdit{}, 40, errors::kErrStreamOverrun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = LegacyBytes(c.block);
    bytes.resize(bytes.size() - c.cut);
    EditPtr edit = NewEdit();
    ASSERT_EQ(edit->SetInputKind(kEditKindDate), 1);
    const std::vector<uint8_t> before = Saved(*edit);
    EXPECT_EQ(LoadError(*edit, bytes, true), c.error);
    EXPECT_EQ(edit->GetEffectiveInputKind(), kEditKindDate);
    // This is the storage text that the date kind brings with it; the test never sets one.
    EXPECT_EQ(U8(edit->GetStorageFormat()), "AAAAMMJJ");
  }
}

// --- the current layout ---

TEST_F(EditStateTest, CurrentBlocksRoundTripByteForByte) {
  struct Case {
    const char* name;
    int32_t kind;
    const char16_t* storage;
    uint32_t options;
    const char16_t* separator;
  };
  const Case cases[] = {
      {"text", kEditKindText, nullptr, kEditInitialOptions, u""},
      {"date with its storage", kEditKindDate, u"JJMMAAAA", kEditInitialOptions, u""},
      {"time", kEditKindTime, u"HHMM", kEditInitialOptions, u""},
      {"tokens", kEditKindText, nullptr, kEditTokenInput | kEditDuplicateTokens, u";"},
      {"assisted multi-line", kEditKindText, nullptr, kEditAssistedInput | kEditMultiLine, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditPtr edit = NewEdit();
    // The kind goes first because a date brings a default storage text, which the row's own text
    // then replaces. A null storage in the table means that none is set and an empty one is
    // expected.
    ASSERT_EQ(edit->SetInputKind(c.kind), 1);
    if (c.storage) edit->SetStorageFormat(c.storage);
    edit->SetOptions(c.options);
    edit->SetProperty133(Text(c.separator));
    const std::vector<uint8_t> bytes = Saved(*edit);
    EditPtr loaded = NewEdit();
    ASSERT_EQ(LoadError(*loaded, bytes, false), 0);
    EXPECT_EQ(loaded->GetOptions(), c.options);
    EXPECT_EQ(U8(loaded->GetStorageFormat()), c.storage ? U8(c.storage) : "");
    CValue separator;
    loaded->GetProperty133(separator);
    EXPECT_EQ(TextOf(separator), U8(c.separator));
    // Equal bytes after a second save show that nothing saved was lost or altered by the load.
    EXPECT_EQ(Saved(*loaded), bytes);
  }
}

// Makes older blocks by editing a current one. The saved word holds kEditTokenInput alone, so the
// kEditRemovableTokens found after the load was added by the version rule.
TEST_F(EditStateTest, OlderVersionsOfTheBlockMakeTokensRemovable) {
  EditPtr edit = NewEdit();
  edit->SetOptions(kEditTokenInput);
  const std::vector<uint8_t> bytes = Saved(*edit);
  CSerialStream probe;
  // The qualified call skips the virtual override and writes the base part alone. Its length is
  // thus the offset at which the edit's own block, beginning with its version, starts.
  static_cast<CControl*>(edit.get())->CControl::SaveState(probe, {});
  const size_t at = probe.GetLength();
  // 7508 still holds the separator; 7507 ends before it (an empty tagged text is 13
  // bytes), its length one text shorter.
  for (const int32_t version : {7508, 7507}) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> older = bytes;
    if (version == 7507) older.resize(older.size() - 13);
    // One byte is enough: 7509, 7508 and 7507 are 0x1D55, 0x1D54 and 0x1D53, which differ in the
    // low byte only.
    older[at] = static_cast<uint8_t>(version & 0xFF);
    // The length word follows the version and counts itself, so just the version's four bytes are
    // taken off. It must be rewritten after the resize.
    const auto length = static_cast<uint32_t>(older.size() - at - 4);
    for (int i = 0; i < 4; ++i) older[at + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    EditPtr loaded = NewEdit();
    ASSERT_EQ(LoadError(*loaded, older, false), 0);
    EXPECT_EQ(loaded->GetOptions(), kEditTokenInput | kEditRemovableTokens);
  }
}

// --- calendar popup ---

TEST_F(EditStateTest, ThePopupComesFromTheRegistryAndFollowsTheName) {
  EditPtr edit = NewEdit();
  edit->SetName(u"SAI_Date");
  ASSERT_EQ(edit->SetInputKind(kEditKindDate), 1);
  CElement* popup = edit->CreateCalendarPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(U8(popup->GetName()), "SAI_Date_CAL");
  EXPECT_EQ(edit->CreateCalendarPopup(), popup);  // one popup
  edit->SetName(u"SAI_Debut");
  EXPECT_EQ(U8(popup->GetName()), "SAI_Debut_CAL");
  // The edit finds its popup under the new name, and its own name still leads to the edit.
  EXPECT_EQ(edit->FindElement(u"SAI_Debut_CAL", nullptr, kFindSelf), popup);
  EXPECT_EQ(edit->FindElement(u"SAI_Debut", nullptr, kFindSelf), edit.get());
  // Shown only with option bit 0, for a date without time.
  EXPECT_EQ(edit->GetCalendarPopup(), nullptr);
  edit->SetOptions(edit->GetOptions() | kEditCalendarPopup);
  EXPECT_EQ(edit->GetCalendarPopup(), popup);
  // This storage text adds hours, minutes and seconds, so the popup is withheld although the
  // option bit is still set.
  edit->SetStorageFormat(u"AAAAMMJJHHMMSS");
  EXPECT_EQ(edit->GetCalendarPopup(), nullptr);

  // The bounds go to the popup; the field itself still answers that it has none.
  bool notImplemented = false;
  // The exception does not mean that nothing happened: the minimum has reached the popup by then,
  // as the last check shows.
  try {
    edit->SetProperty64(Text(u"20260101"));
  } catch (const CXPropNomImplemente&) {
    notImplemented = true;
  }
  EXPECT_TRUE(notImplemented);
  // The cast to a reference throws if the registry made some other type of control.
  EXPECT_EQ(dynamic_cast<CCalendarControl&>(*popup).GetMinimum(), u"20260101");
}

TEST_F(EditStateTest, ThePopupsStateTravelsInsideTheBlock) {
  EditPtr edit = NewEdit();
  edit->SetName(u"SAI_Jour");
  ASSERT_EQ(edit->SetInputKind(kEditKindDate), 1);
  ASSERT_NE(edit->CreateCalendarPopup(), nullptr);
  edit->SetOptions(edit->GetOptions() | kEditCalendarPopup);
  const std::vector<uint8_t> bytes = Saved(*edit);
  EditPtr loaded = NewEdit();
  loaded->SetName(u"SAI_Jour");
  ASSERT_EQ(LoadError(*loaded, bytes, false), 0);
  // Nothing here creates a popup on the loaded edit, so the load itself must have made it.
  ASSERT_NE(loaded->PeekCalendarPopup(), nullptr);
  EXPECT_EQ(U8(loaded->PeekCalendarPopup()->GetName()), "SAI_Jour_CAL");
  EXPECT_EQ(Saved(*loaded), bytes);

  // A control without its popup saves no popup state, and says so in its word.
  EditPtr plain = NewEdit();
  plain->SetOptions(kEditCalendarPopup);
  EditPtr back = NewEdit();
  ASSERT_EQ(LoadError(*back, Saved(*plain), false), 0);
  EXPECT_EQ(back->GetOptions() & kEditCalendarPopup, 0u);
}

// --- token input ---

TEST_F(EditStateTest, TokensAreTheLinesOfTheValue) {
  EditPtr edit = NewEdit();
  edit->SetOptions(kEditTokenInput);
  // Lines are separated by CR LF. The value read back is built from the accepted tokens, so the
  // refused line is missing there too.
  edit->SetValue(Text(u"rouge\r\nvert\r\nrouge\r\nbleu"));
  ASSERT_EQ(edit->GetTokens().Count(), 3);  // the second "rouge" is refused
  CValue value;
  edit->GetValue(value);
  EXPECT_EQ(TextOf(value), "rouge\r\nvert\r\nbleu");
  // Set before the value, because duplicates are accepted or refused while the value is being
  // split.
  edit->SetOptions(kEditTokenInput | kEditDuplicateTokens);
  edit->SetValue(Text(u"a\r\na"));
  EXPECT_EQ(edit->GetTokens().Count(), 2);
  // An empty value gives no tokens, not one empty token.
  edit->SetValue(Text(u""));
  EXPECT_EQ(edit->GetTokens().Count(), 0);
}

TEST_F(EditStateTest, ThePropertyInformationTableHasItsRows) {
  EditPtr edit = NewEdit();
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* rows = edit->GetPropertyTable(count, stride);
  // Fatal, because the indexing below relies on both numbers. A stride of 6 bytes is three 16-bit
  // words, so row 20, the last of 21, begins at rows[3 * 20].
  ASSERT_EQ(count, 21);
  ASSERT_EQ(stride, 6);
  EXPECT_EQ(rows[0], 12);
  EXPECT_EQ(rows[2], 2);
  EXPECT_EQ(rows[3 * 20], 44);
  EXPECT_EQ(edit->HasProperty(276), 1);
  EXPECT_EQ(edit->HasProperty(31), 0);
}

}  // namespace
}  // namespace qz::test::edit_state
