// The style records and style sets: the record of each class, their
// round trips, their older forms and bad input.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/StyleRecordTable.h"
#include "drawing/styles/StyleSets.h"
#include "drawing/styles/tests/StyleBytes.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {
namespace {

using test::Bytes;
using test::Data;
using test::ErrorOf;
using test::Le32;
using test::operator<<;

// The factory's raw pointer goes straight into a unique_ptr, so each test owns the record and
// frees it even when an assertion ends the test early. For kNone the result is null, which callers
// have to check or skip before they use it.
std::unique_ptr<CStyleRecord> Make(EStyleRecordClass recordClass) {
  return std::unique_ptr<CStyleRecord>(CreateStyleRecordOfClass(recordClass, nullptr));
}

// A fresh stream per call means the result holds this record's bytes alone, so two records can be
// compared by comparing their saved forms.
Bytes Saved(const CStyleRecord& record) {
  CSerialStream stream;
  record.Save(stream);
  return Data(stream);
}

TEST(StyleRecordTableTest, EveryClassMakesItsOwnRecord) {
  int32_t classes = 0;
  // The walk covers the kNone row too, the one class that must make no record.
  for (const CStyleRecordClassDef& row : StyleRecordClasses()) {
    std::unique_ptr<CStyleRecord> record = Make(row.recordClass);
    if (row.recordClass == EStyleRecordClass::kNone) {
      EXPECT_EQ(record, nullptr);
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the record.
      ASSERT_NE(record, nullptr) << row.name;
      EXPECT_EQ(record->GetRecordClass(), row.recordClass) << row.name;
    }
    ++classes;
  }
  // The count includes kNone, so it is one more than the number of kScheduler, the highest class.
  // A row added to or dropped from the table without that number moving fails here.
  EXPECT_EQ(classes, int32_t(EStyleRecordClass::kScheduler) + 1);
  EXPECT_STREQ(StyleRecordClassName(EStyleRecordClass::kTreeViewTable), "CTreeViewTableStyleRecord");
}

TEST(StyleRecordTableTest, EveryRecordRoundTripsAndRefusesItsTruncations) {
  for (const CStyleRecordClassDef& row : StyleRecordClasses()) {
    if (row.recordClass == EStyleRecordClass::kNone) continue;
    SCOPED_TRACE(row.name);
    std::unique_ptr<CStyleRecord> source = Make(row.recordClass);
    // The values set here are looked up again in the copy, which starts out with defaults only.
    // The style name holds a two-byte UTF-8 character, so text outside ASCII makes the round trip
    // as well.
    source->Frame().SetBackColour(0x123456u);
    source->Frame().StyleNames().AssignText("k\xC3\xA9");
    source->Frame().Caption().SetEffect(5, 0x10u, 0x20u);
    source->SetExtraWord(77);
    // A list's row background of none is read back as white.
    if (auto* list = dynamic_cast<CListStyleRecord*>(source.get())) list->Rows().Normal().SetBackColour(0xFFFFFFu);
    const Bytes bytes = Saved(*source);

    CSerialStream stream;
    test::Load(stream, bytes);
    std::unique_ptr<CStyleRecord> copy = Make(row.recordClass);
    copy->Load(stream);
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(copy->GetExtraWord(), 77);
    EXPECT_EQ(copy->Frame().GetBackColour(), 0x123456u);
    // Saving the copy again compares everything the record writes, including members that have no
    // check of their own above.
    EXPECT_EQ(Saved(*copy), bytes);

    // Every cut is refused as an overrun or read as a shorter older form; never
    // anything else.
    for (size_t n = 0; n < bytes.size(); n += 1 + n / 64) {
      test::Load(stream, Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(n)));
      std::unique_ptr<CStyleRecord> cut = Make(row.recordClass);
      // ErrorOf gives 0 when the load ends without an error, which is how a cut that happens to
      // match an older form shows up.
      const int32_t error = ErrorOf([&] { cut->Load(stream); });
      EXPECT_TRUE(error == 0 || error == errors::kErrStreamOverrun) << n << " " << error;
    }
  }
}

// Pins the values a record has before anything is loaded. Older forms leave out members, and those
// keep these defaults, so a changed default also changes how old data reads.
TEST(StyleRecordTest, RecordDefaults) {
  CTableStyleRecord table;
  EXPECT_EQ(table.Frame().GetLayoutMode(), CTextFrameStyle::kModeInside);
  EXPECT_EQ(table.Rows().GetRowSize(), 18);
  EXPECT_EQ(table.OddRows().GetBackColour(), 0xFFFFFFu);
  EXPECT_EQ(table.EvenRows().GetBackColour(), 0xE8FFFFu);
  EXPECT_EQ(table.EvenRows().GetTextColour(), kStyleColourNone);
  EXPECT_EQ(table.GetWord(8), 17);
  EXPECT_EQ(table.Rows().Selected().GetBackColour(), 0x800000u);
  EXPECT_EQ(table.Rows().Selected().GetWordWrap(), 0);
  EXPECT_EQ(CListStyleRecord().Rows().GetRowSize(), 15);

  CListTextStyles rows;
  // An empty index list answers -1. After 4, 2, 4 have been added and 2 removed, the smallest left
  // is 4, so neither the order of adding nor the repeated 4 disturbs the answer.
  EXPECT_EQ(rows.SmallestIndex(), -1);
  rows.AddIndex(4);
  rows.AddIndex(2);
  rows.AddIndex(4);
  rows.RemoveIndex(2);
  EXPECT_EQ(rows.SmallestIndex(), 4);

  EXPECT_EQ(CCaptionStyleRecord().Frame().Caption().GetMultiLine(), 1);
  EXPECT_EQ(CImageStyleRecord().Frame().Caption().GetSingleCall(), 0);
  // The default setting is 3; the older check form further down saves 2 so that a value read can
  // be told from this default.
  EXPECT_EQ(CCheckStyleRecord().GetSetting(), 3);
  EXPECT_EQ(CCheckStyleRecord().GetColour(2), 0xF4800000u);
  EXPECT_EQ(CProgressStyleRecord().GetColour(), kStyleColourUnset);
  // The third word's default of 10 comes back in the tree view table test, where the block read
  // does not change it.
  EXPECT_EQ(CTreeViewTableStyleRecord().GetPlusMinusWords()[2], 10);

  // The style sets fill their element styles on construction, so these checks run on sets that
  // have loaded nothing.
  CCalendarStyleSet calendar;
  EXPECT_EQ(calendar.Frame().GetBackColour(), 0xF0F0F0u);
  EXPECT_EQ(calendar.Frame().HasCaption(), 0);
  EXPECT_EQ(calendar.S(3).GetBackColour(), 0xFFFFFFu);
  EXPECT_EQ(calendar.S(7).GetOptionBits(), uint32_t(kStyleImposesItalic));
  EXPECT_EQ(calendar.S(10).GetOverrideFlags(), 0x80u | kStyleHasBackColour | kStyleHasTextColour);
  EXPECT_EQ(calendar.S(13).GetLayoutMode(), 0);
  EXPECT_EQ(calendar.ButtonImageStyle().GetDisplayKind(), 2u);

  CSchedulerStyleSet scheduler;
  EXPECT_EQ(scheduler.O(1).GetLayoutMode(), CTextFrameStyle::kModeInsideInset);
  EXPECT_EQ(scheduler.O(3).GetBorderColour(), 0x6A240Au);
  EXPECT_EQ(scheduler.O(3).GetOptionBits(), 0x80u);
  EXPECT_EQ(scheduler.S(4).GetBackColour(), 0xF8EEE7u);
  EXPECT_EQ(scheduler.S(12).GetOptionBits(), 0x3A0u);
  EXPECT_EQ(scheduler.Frame().GetBackColour(), 0xFFEFE3u);
  EXPECT_EQ(scheduler.GetW(5), -1);
}

// The body of a default record, as the records below start.
Bytes DefaultBody() { return Saved(CStyleRecord()); }

// The stream is built by hand as a caption record, a count of 7, seven fonts with notes, then
// three words. Each font's colour and note are its own index, so an entry that lands in the wrong
// place is visible at once.
TEST(StyleRecordTest, ChartKeepsFiveOfMoreEntries) {
  CSerialStream stream;
  CCaptionStyleRecord caption;
  caption.Save(stream);
  stream.WriteDword(7);
  for (int i = 0; i < 7; ++i) {
    CFontDescriptor font;
    font.SetColour(uint32_t(i));
    font.SaveWithNote(stream, std::to_string(i).c_str());
  }
  for (int32_t word : {4, 5, 6}) stream.WriteDword(word);
  // The version word goes in front of bytes already written, as the chart form expects it before
  // the caption record.
  const Bytes bytes = Le32(1003) << Data(stream);
  test::Load(stream, bytes);
  CFontTableRecord chart;
  chart.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  // Entry 4 is the last one kept. Entries 5 and 6 still have to be read past, or the three words
  // after them would come out wrong; the last word being 6 and nothing remaining show that they
  // were.
  EXPECT_EQ(chart.Entry(4).font.GetColour(), 4u);
  EXPECT_STREQ(chart.Entry(4).note.GetText(), "4");
  EXPECT_EQ(chart.GetWords()[2], 6);
  LOGFONTW font;
  uint32_t colour = 0;
  EXPECT_TRUE(chart.GetResolvedFont(3, font, colour));
  EXPECT_EQ(colour, 3u);
  // Index 5 was in the stream but lies beyond the five kept entries, so it resolves to no font.
  EXPECT_FALSE(chart.GetResolvedFont(5, font, colour));

  // Version 1000 (no version word) ends after the caption record.
  test::Load(stream, Le32(701) << DefaultBody());
  CFontTableRecord old;
  // Here the stream starts directly with 701, the word that follows the version in the newer form,
  // and the reader has to tell the two forms apart by that first word.
  old.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);

  // A count the bytes cannot hold is refused before anything is read.
  test::Load(stream, Le32(1003) << Le32(701) << DefaultBody() << Le32(0x10000000) << Bytes(64, 0));
  // The count promises 0x10000000 entries while only 64 bytes follow.
  EXPECT_EQ(ErrorOf([&] { CFontTableRecord().Load(stream); }), errors::kErrStreamOverrun);
  // As a signed number this count is -1. It must end in the same overrun and not pass as a list
  // without entries.
  test::Load(stream, Le32(1003) << Le32(701) << DefaultBody() << Le32(0xFFFFFFFFu));
  EXPECT_EQ(ErrorOf([&] { CFontTableRecord().Load(stream); }), errors::kErrStreamOverrun);
}

TEST(StyleRecordTest, OlderListTableAndCheckForms) {
  CSerialStream stream;
  // A table record without its leading version: the base body and a skipped word;
  // the row styles still take the list's font.
  CTextStyle h1, h2;
  // Only the first style gets a colour, which shows below that the first one saved becomes the odd
  // rows' style.
  h1.SetTextColour(0x0000FFu);
  stream.Reset();
  // Both calls build equal bytes, so pointer and size agree, and the first temporary lives until
  // the statement ends.
  stream.Write(DefaultBody().data(), uint32_t(DefaultBody().size()));
  stream.WriteDword(0);
  h1.Save(stream);
  h2.Save(stream);
  // The values equal their positions, which makes the mapping readable: position 0 comes back as
  // word 1 and position 2 as colour 1. Of the two words after the byte, the second, 22, comes back
  // as word 8.
  for (int i = 0; i < 9; ++i) stream.WriteDword(i);
  stream.WriteByte(0);
  stream.WriteDword(21);
  stream.WriteDword(22);
  // The stream was written directly and not through test::Load, so it has to be rewound before
  // reading.
  stream.Rewind();
  CTableStyleRecord table;
  LOGFONTW verdana{};
  SetFaceName(verdana, u"Verdana");
  // The font must be set before the load: this old form holds no font for the list rows, and the
  // odd rows are expected to end up with the one already there.
  table.Rows().Normal().Font().SetLogFont(verdana, nullptr, nullptr);
  table.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(std::u16string(table.OddRows().Font().GetKeptLogFont().lfFaceName), u"Verdana");
  EXPECT_EQ(table.OddRows().GetTextColour(), 0x0000FFu);
  EXPECT_EQ(table.GetWord(1), 0);
  EXPECT_EQ(table.GetColour(1), 2u);
  EXPECT_EQ(table.GetWord(8), 22);

  // A list record without its tag, whose row background is none.
  CListStyleRecord list;
  list.Rows().Normal().SetBackColour(kStyleColourNone);
  Bytes listBytes = Saved(list);
  const Bytes body = DefaultBody();
  // Cuts the four tag bytes that follow the base body. The offset holds because this list's frame
  // is untouched, so its body is as long as the default one.
  listBytes.erase(listBytes.begin() + ptrdiff_t(body.size()), listBytes.begin() + ptrdiff_t(body.size() + 4));
  test::Load(stream, listBytes);
  CListStyleRecord loaded;
  loaded.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(loaded.Rows().Normal().GetBackColour(), 0xFFFFFFu);

  // A check record without the marker keeps its default C3 and C4.
  CCheckStyleRecord check;
  // 2 differs from the default of 3, so the check below proves that the setting was read.
  check.SetSetting(2);
  Bytes checkBytes = Saved(check);
  // The marker is one byte directly after the base body. The eight bytes dropped from the end next
  // are the last two colours, four bytes each.
  checkBytes.erase(checkBytes.begin() + ptrdiff_t(body.size()));
  checkBytes.resize(checkBytes.size() - 8);
  test::Load(stream, checkBytes);
  CCheckStyleRecord oldCheck;
  oldCheck.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(oldCheck.GetSetting(), 2);
  EXPECT_EQ(oldCheck.GetColour(3), 0xF1000000u);
}

TEST(StyleRecordTest, VersionedTailsOfSliderProgressAndTreeViewTable) {
  CSerialStream stream;
  // Versions 1 and 101 lie on either side of what the slider accepts; 100 loads below.
  for (const auto& [version, error] : {std::pair{1, errors::kErrVersionTooOld}, std::pair{101, errors::kErrVersionTooNew}}) {
    test::Load(stream, DefaultBody() << Le32(uint32_t(version)) << Le32(8) << Le32(1));
    EXPECT_EQ(ErrorOf([&] { CSliderStyleRecord().Load(stream); }), error);
  }
  // The block's length counts its own four bytes but not the version: 4 + 4 + 4 = 12. The first
  // value is the colour; the second must be read past too, for nothing may remain.
  test::Load(stream, DefaultBody() << Le32(100) << Le32(12) << Le32(0xAB) << Le32(0xCD));
  CSliderStyleRecord slider;
  slider.Load(stream);
  EXPECT_EQ(slider.GetColour(), 0xABu);
  EXPECT_EQ(stream.Remaining(), 0u);

  // A progress record whose body is older than 7003 has no colour block.
  Bytes oldBody = DefaultBody();
  // 7001 is 0x1B59 and is stored low byte first, so changing one byte is enough as long as the
  // current body version also has 0x1B as its second byte.
  oldBody[0] = 0x59;  // 7001: no block, no opacity, no extra word
  // The four bytes after the version are the block's length. The last eight, cut next, hold the
  // opacity and the extra word.
  oldBody.erase(oldBody.begin() + 4, oldBody.begin() + 8);
  oldBody.resize(oldBody.size() - 8);
  test::Load(stream, oldBody);
  CProgressStyleRecord progress;
  progress.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(progress.GetColour(), kStyleColourUnset);
  test::Load(stream, DefaultBody() << Le32(22400) << Le32(8) << Le32(1));
  EXPECT_EQ(ErrorOf([&] { CProgressStyleRecord().Load(stream); }), errors::kErrVersionTooNew);

  const Bytes table = Saved(CTableStyleRecord());
  test::Load(stream, table << Le32(17201) << Le32(20) << Bytes{'a', 0} << Le32(5) << Le32(1) << Le32(6));
  CTreeViewTableStyleRecord tree;
  EXPECT_EQ(ErrorOf([&] { tree.Load(stream); }), errors::kErrStreamOverrun);  // untagged text in mode 1
  // An empty text of one zero byte loads. The length is 4 for itself, 1 for the text and 12 for
  // three words, 17 in all. Of those words 5 and 6 become the first two plus and minus words, and
  // the third keeps its default of 10.
  test::Load(stream, table << Le32(17201) << Le32(17) << Bytes{0} << Le32(5) << Le32(1) << Le32(6));
  tree.Load(stream);
  EXPECT_EQ(tree.GetPlusMinusWords()[0], 5);
  EXPECT_EQ(tree.GetPlusMinusWords()[1], 6);
  EXPECT_EQ(tree.GetPlusMinusWords()[2], 10);
  // 17201 loads above, while 17199 and 17300 fall outside the accepted range on either side.
  for (const auto& [version, error] : {std::pair{17199, errors::kErrVersionTooOld}, std::pair{17300, errors::kErrVersionTooNew}}) {
    test::Load(stream, table << Le32(uint32_t(version)) << Le32(4));
    EXPECT_EQ(ErrorOf([&] { CTreeViewTableStyleRecord().Load(stream); }), error);
  }
}

TEST(StyleRecordTest, FontColourSetRoundTripsAndCompares) {
  // The set is reference counted and starts with one reference, so the test ends it with Release
  // and never with delete.
  CFontColourSet* set = new CFontColourSet(nullptr);
  EXPECT_EQ(set->Entry(1).colour, 0xFF0000u);
  EXPECT_EQ(set->Entry(1).font.GetColour(), 0xFFFFFFu);
  // This one change makes the sets differ before the load, so the later match must come from the
  // bytes.
  set->Entry(2).percentage = 50;
  CSerialStream stream;
  set->Save(stream);
  stream.Rewind();
  CFontColourSet* copy = new CFontColourSet(nullptr);
  EXPECT_FALSE(copy->IsSame(*set));
  copy->Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_TRUE(copy->IsSame(*set));
  copy->Entry(0).flag = 1;
  EXPECT_FALSE(copy->IsSame(*set));
  // The copy has to undo the flag just set, which shows that it overwrites members that already
  // differ.
  copy->CopyFrom(*set);
  EXPECT_TRUE(copy->IsSame(*set));
  // The count goes from 1 to 2, then back to 1 and to 0, and Release returns what is left. Neither
  // set may be used after its 0.
  set->AddRef();
  EXPECT_EQ(set->Release(), 1);
  EXPECT_EQ(set->Release(), 0);
  EXPECT_EQ(copy->Release(), 0);
}

// ---- Style sets ----

TEST(StyleSetTest, CalendarOldAndNewerForms) {
  // Three distinct colours mark the parts whose place in the old form is easiest to mix up: the
  // captions of S12 and S13 and the buttons.
  CCalendarStyleSet source;
  source.S(12).Caption().SetTextColour(0x121212u);
  source.S(13).Caption().SetBackColour(0x131313u);
  source.Buttons().SetBackColour(0x0F0F0Fu);
  CSerialStream stream;
  source.SaveBody(stream);
  CStateBlockWriter block(stream, 13101);
  // The order is that of the 13101 form and not numeric. The reader takes the styles in the same
  // sequence, so a changed order would put them into the wrong elements.
  for (int32_t n : {1, 10, 9, 4, 5, 7, 8, 2, 3}) source.S(n).Save(stream);
  source.S(13).Caption().Save(stream);
  // The qualified call writes just the text frame part and bypasses any override of S12's own
  // class; of S13 the old form holds only the caption.
  source.S(12).CTextFrameStyle::Save(stream);
  source.Buttons().Save(stream);
  source.S(11).CTextFrameStyle::Save(stream);
  block.End();
  const Bytes old = Data(stream);

  test::Load(stream, old);
  CCalendarStyleSet loaded;
  loaded.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(loaded.S(12).Caption().GetTextColour(), 0x121212u);
  EXPECT_EQ(loaded.S(13).Caption().GetBackColour(), 0x131313u);
  EXPECT_EQ(loaded.Buttons().GetBackColour(), 0x0F0F0Fu);
  // The old block carries no grid members, so this value is the set's own default.
  EXPECT_EQ(loaded.GetGridLines(), 1);

  // A newer version reads the newest form: the old caption forms give way to the
  // element styles that follow them.
  source.SetButtonImages(u"next.png", u"");
  source.SetGrid(0, 0x445566u);
  Bytes current = Saved(source);
  // The calendar's block starts with its version right after the base body, so the body's length
  // is the version's offset.
  const Bytes body = Saved(CStyleRecord());
  current[body.size()] = 0x53;  // 13107
  CCalendarStyleSet fresh;
  // A value found neither in the stream nor in the source: if it survived the load, the caption
  // was not read.
  fresh.S(13).Caption().SetBackColour(0x999999u);
  Bytes patched = current;
  test::Load(stream, patched);
  fresh.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_EQ(fresh.S(13).Caption().GetBackColour(), 0x131313u);
  EXPECT_EQ(std::u16string(fresh.GetNextImage().GetText()), u"next.png");
  EXPECT_EQ(fresh.GetGridColour(), 0x445566u);
}

// An organizer saved in the given version: the calendar part, then the members
// that version wrote.
Bytes OrganizerOf(int32_t version, int32_t w4) {
  COrganizerStyleSet source;
  source.S(1).SetBackColour(0x010101u);
  source.O(1).SetBackColour(0x020202u);
  CSerialStream stream;
  // The qualified call saves the calendar part alone; the organizer's own block is then written by
  // hand in the form of the requested version.
  source.CCalendarStyleSet::Save(stream);
  CStateBlockWriter block(stream, version);
  for (int32_t n : {1, 6, 2, 3}) source.O(n).Save(stream);
  // From 15115 on the block goes on with more element styles, words and a quad. The last two words
  // come back as W3, here 30, and W4, the value under test.
  if (version >= 15115) {
    source.O(4).Save(stream);
    source.O(5).Save(stream);
    for (int32_t word : {0, 1, 2}) stream.WriteDword(word);
    const int32_t quad[4] = {3, 0, 0, 80};
    SaveQuad(stream, quad);
    for (int32_t n : {7, 8, 9}) source.O(n).Save(stream);
    stream.WriteDword(30);
    stream.WriteDword(w4);
  }
  block.End();
  return Data(stream);
}

TEST(StyleSetTest, OrganizerOldVersionsAndClamps) {
  CSerialStream stream;
  test::Load(stream, OrganizerOf(15104, 0));
  COrganizerStyleSet old;
  old.Load(stream);
  EXPECT_EQ(stream.Remaining(), 0u);
  // Defaults applied again over what was read.
  EXPECT_EQ(old.S(1).GetBackColour(), 0xFFFFFFu);
  EXPECT_EQ(old.O(1).GetBackColour(), 0xFFEFE3u);
  EXPECT_EQ(old.O(8).GetBackColour(), old.S(12).GetBackColour());
  EXPECT_EQ(old.O(12).GetOptionBits(), 0x300u);

  // A value out of range becomes 0 and not the nearest limit: 5000 and -1 both give 0, while 1000
  // is kept.
  for (const auto& [w4, kept] : {std::pair{5000, 0}, std::pair{1000, 1000}, std::pair{-1, 0}}) {
    test::Load(stream, OrganizerOf(15115, w4));
    // A new set for each pass, so no value from the pass before can satisfy a check.
    COrganizerStyleSet set;
    set.Load(stream);
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(set.GetW(4), kept);
    EXPECT_EQ(set.GetW(3), 30);
    EXPECT_EQ(set.S(1).GetBackColour(), 0x010101u);  // no defaults again after 15104
    EXPECT_EQ(set.O(12).GetBackColour(), 0x010101u);  // O12 a copy of S1 before 15120
  }
}

TEST(StyleSetTest, SchedulerVersionLimits) {
  CSchedulerStyleSet source;
  // 12 is set so that the copy's value can be seen to come from the stream.
  source.SetW(4, 12);
  const Bytes current = Saved(source);
  CSerialStream stream;
  test::Load(stream, current);
  CSchedulerStyleSet copy;
  copy.Load(stream);
  EXPECT_EQ(copy.GetW(4), 12);
  EXPECT_EQ(Saved(copy), current);

  CSerialStream organizer;
  // Saves only the organizer part, to which each pass appends a scheduler block of its own.
  source.COrganizerStyleSet::Save(organizer);
  for (const auto& [version, error] : {std::pair{16100, errors::kErrVersionTooOld}, std::pair{16200, errors::kErrVersionTooNew},
                                       std::pair{16101, 0}}) {
    // A length of 4 covers just the length word, so the block is empty. 16101, the number right
    // after the refused 16100, still loads without error from it.
    test::Load(stream, Data(organizer) << Le32(uint32_t(version)) << Le32(4));
    EXPECT_EQ(ErrorOf([&] { CSchedulerStyleSet().Load(stream); }), error) << version;
  }
}

}  // namespace
}  // namespace qz
