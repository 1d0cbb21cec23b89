// The FLASH family's saved levels (block 14001, the tag of older data) and the applet
// and FSTC fields' own tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/basic/plugin/PluginControls.h"
#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace qz::test::plugin {
namespace {

template <class Control>
std::unique_ptr<Control, void (*)(CElement*)> Make() {
  // The control goes back through Release, not delete. The lambda captures nothing, so it converts
  // to the plain function pointer that the deleter type names.
  return {new Control(nullptr), [](CElement* e) { e->Release(); }};
}

// The bytes are copied out before the stream goes away. They begin with the type code, which Load
// reads past before it calls LoadState.
std::vector<uint8_t> Saved(CControl& control) {
  CSerialStream stream;
  control.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// Loads the bytes (after the type code); answers the error raised, 0 when none, and
// how many bytes were left unread.
int32_t Load(CControl& control, const std::vector<uint8_t>& bytes, bool legacy, uint32_t* left = nullptr) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end, so the stream is rewound before the first read.
  stream.Seek(0, kSeekFromStart);
  (void)stream.ReadDwordValue();
  CSerialOptions options;
  // kLoadLegacy is a bit number, not a mask, hence the shift.
  if (legacy) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  try {
    control.LoadState(stream, options);
  } catch (const CXError& error) {
    // On an error left is not written, so it keeps the value the caller gave it.
    return error.GetId();
  }
  if (left) *left = stream.Remaining();
  return 0;
}

// Occurrences of an empty plug-in block (version 14001, length 4).
int32_t EmptyBlocks(const std::vector<uint8_t>& bytes) {
  // The length counts its own word: 4 means that nothing follows it, and the whole block takes
  // eight bytes.
  static constexpr uint8_t kBlock[] = {0xB1, 0x36, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
  int32_t n = 0;
  // The size of the block is added to i, not taken from the size of the bytes: with fewer than
  // eight bytes the unsigned subtraction would wrap. Such input answers 0.
  for (size_t i = 0; i + sizeof kBlock <= bytes.size(); ++i) {
    n += std::equal(std::begin(kBlock), std::end(kBlock), bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return n;
}

// Low byte first, the order of the stream's words: 14001 (0x36B1) is appended as B1 36 00 00.
void Append(std::vector<uint8_t>& bytes, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

using PluginControlsTest = ElementFixture;

TEST_F(PluginControlsTest, EachLevelWritesItsEmptyBlockAndReadsItBack) {
  auto flash = Make<CFlashControl>();
  auto flex = Make<CFlexControl>();
  auto sl = Make<CSlControl>();
  EXPECT_EQ(EmptyBlocks(Saved(*flash)), 1);
  EXPECT_EQ(EmptyBlocks(Saved(*flex)), 2);  // the FLASH level, then its own
  EXPECT_EQ(EmptyBlocks(Saved(*sl)), 2);
  for (CControl* control :
       {static_cast<CControl*>(flash.get()), static_cast<CControl*>(flex.get()), static_cast<CControl*>(sl.get())}) {
    SCOPED_TRACE(control->GetTypeCode());
    const std::vector<uint8_t> bytes = Saved(*control);
    // Starts empty because the class depends on the type code. A kind added to the loop above also
    // needs its line below, or Load is handed a null control.
    std::unique_ptr<CControl, void (*)(CElement*)> loaded{nullptr, [](CElement* e) { e->Release(); }};
    if (control->GetTypeCode() == kTypeFlash) loaded.reset(new CFlashControl(nullptr));
    if (control->GetTypeCode() == kTypeFlex) loaded.reset(new CFlexControl(nullptr));
    if (control->GetTypeCode() == kTypeSl) loaded.reset(new CSlControl(nullptr));
    // Starts at 1, so that the 0 expected below can only come from Load.
    uint32_t left = 1;
    EXPECT_EQ(Load(*loaded, bytes, false, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(Saved(*loaded), bytes);
  }
}

TEST_F(PluginControlsTest, BadBlocksAreRefused) {
  auto flex = Make<CFlexControl>();
  const std::vector<uint8_t> bytes = Saved(*flex);
  // The two empty blocks end the saved bytes: the FLEX block is the last eight, the FLASH block
  // the eight before them.
  const size_t last = bytes.size() - 8;  // the FLEX block
  struct Case {
    const char* name;
    size_t at;
    uint32_t word;
    size_t cut;
    int32_t error;
  };
  // Each case writes one word at its place, then cuts bytes off the end. Where the word is 14001
  // it equals what is already there, so only the cut counts: 8 removes the whole FLEX block, 6
  // leaves two bytes of its version.
  const Case cases[] = {
      {"version below", last, 14000, 0, errors::kErrVersionTooOld},
      {"version above", last, 14100, 0, errors::kErrVersionTooNew},
      {"FLASH version above", last - 8, 14100, 0, errors::kErrVersionTooNew},
      {"length below its own size", last + 4, 2, 0, errors::kErrStreamOverrun},
      {"FLEX block missing", last, 14001, 8, errors::kErrStreamOverrun},
      {"FLEX block cut in its version", last, 14001, 6, errors::kErrStreamOverrun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = bytes;
    // The word is written before the cut; after a cut of 8 the place would lie beyond the end.
    for (int i = 0; i < 4; ++i) bad[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.word >> (8 * i));
    bad.resize(bad.size() - c.cut);
    auto loaded = Make<CFlexControl>();
    EXPECT_EQ(Load(*loaded, bad, false), c.error);
  }
}

TEST_F(PluginControlsTest, OlderDataHasAFlashBlockOnlyBehindItsTag) {
  std::vector<uint8_t> older;
  Append(older, kTypeFlash);
  older.insert(older.end(), std::begin(kLegacyControl606), std::end(kLegacyControl606));
  // Without the tag: the level ends there and the next word is left for what follows.
  {
    std::vector<uint8_t> bytes = older;
    // This word is not the tag, so the load has to give it back: exactly its four bytes must
    // remain.
    Append(bytes, 0x12345678);
    auto flash = Make<CFlashControl>();
    uint32_t left = 0;
    EXPECT_EQ(Load(*flash, bytes, true, &left), 0);
    EXPECT_EQ(left, 4u);
  }
  // With the tag, the block follows; a FLEX block follows that, without a tag.
  {
    std::vector<uint8_t> bytes = older;
    // One tag, then version and length of the FLASH block, then version and length of the FLEX
    // block. All 20 bytes must be read, so a second tag is not expected before the FLEX block.
    for (uint32_t word : {kPluginLegacyTag, uint32_t(kPluginVersion), 4u, uint32_t(kPluginVersion), 4u}) {
      Append(bytes, word);
    }
    auto flex = Make<CFlexControl>();
    uint32_t left = 1;
    EXPECT_EQ(Load(*flex, bytes, true, &left), 0);
    EXPECT_EQ(left, 0u);
  }
}

TEST_F(PluginControlsTest, TheContentIsTheValueAndThePendingValueSetsIt) {
  auto flash = Make<CFlashControl>();
  CValue content;
  RequireRefOk(content.SetText(u"anim/intro.swf"));
  flash->SetProperty1(content);
  CValue read;
  flash->GetProperty1(read);
  EXPECT_EQ(std::u16string(read.GetTextPtr()), u"anim/intro.swf");
  // Nothing pending: nothing applied.
  EXPECT_EQ(flash->ApplyPendingValue(CControl::kApplyNoChange), 0);
  // The content is not saved: the control level's pending value carries it.
  auto loaded = Make<CFlashControl>();
  // A fresh control is loaded from the saved bytes, so a content it answered could only have come
  // from them.
  ASSERT_EQ(Load(*loaded, Saved(*flash), false), 0);
  CValue none;
  loaded->GetProperty1(none);
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(PluginControlsTest, AppletAndFstcAreEditFieldsWithTheirOwnTables) {
  auto applet = Make<CJavaAppletControl>();
  auto fstc = Make<CFstcControl>();
  int32_t count = 0;
  int32_t stride = 0;
  const uint16_t* rows = applet->GetPropertyTable(count, stride);
  EXPECT_EQ(count, 17);
  // With three words to a row, index 48 is the first word of the last of the 17 rows.
  EXPECT_EQ(rows[3 * 16], 31);
  EXPECT_EQ(applet->HasProperty(44), 1);
  (void)fstc->GetPropertyTable(count, stride);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fstc->HasProperty(30), 0);
  // Their saved level is the edit's.
  ASSERT_EQ(fstc->SetInputKind(kEditKindDate), 1);
  const std::vector<uint8_t> bytes = Saved(*fstc);
  auto loaded = Make<CFstcControl>();
  ASSERT_EQ(Load(*loaded, bytes, false), 0);
  EXPECT_EQ(loaded->GetEffectiveInputKind(), kEditKindDate);
  EXPECT_EQ(Saved(*loaded), bytes);
}

}  // namespace
}  // namespace qz::test::plugin
