/*
 * Gives the calendar, organizer and scheduler style sets their defaults and their saved form. Each
 * set derives from the one before it, so its constructor adjusts the defaults its base has just
 * made, and its saved form is the base's followed by one more block. Each block starts from a
 * version, and loading tests it to decide which fields are there. Save and load must go through
 * the fields in the same order, since reading goes by position.
 */
#include "foundation/errors/ErrorTable.h"
#include "drawing/styles/StyleSets.h"

#include <climits>
#include <utility>

#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/Colour.h"

namespace qz {
namespace {

// Each of these versions is the first whose block holds the named field, and the loaders compare
// with >=. A block of version 13103, for instance, has the holiday style and the two image texts
// but not the grid words.
constexpr int32_t kCalendarS6Version = 13102;
constexpr int32_t kCalendarImagesVersion = 13103;
constexpr int32_t kCalendarGridVersion = 13104;
constexpr int32_t kOrgO3Version = 15102;
constexpr int32_t kOrgO4Version = 15107;
constexpr int32_t kOrgWordVersion = 15108;
constexpr int32_t kOrgW1Version = 15109;
constexpr int32_t kOrgW2Version = 15110;
constexpr int32_t kOrgQuadVersion = 15111;
constexpr int32_t kOrgO7Version = 15112;
constexpr int32_t kOrgO8Version = 15113;
constexpr int32_t kOrgW3Version = 15114;
constexpr int32_t kOrgW4Version = 15115;
constexpr int32_t kOrgO10Version = 15116;
constexpr int32_t kOrgFrameVersion = 15117;
constexpr int32_t kOrgW5Version = 15118;
constexpr int32_t kOrgW6Version = 15119;
constexpr int32_t kOrgO12Version = 15120;
constexpr int32_t kSchedulerWordVersion = 16102;
// Written as it stands into each organizer block; loading reads four values in its place and drops
// them.
constexpr int32_t kOrganizerQuad[4] = {3, int32_t(0xFF000001u), 0, 80};

// SetTextAlignment takes the vertical place first and the horizontal one second. kTop and kLeft
// are both 0 and kCentre serves either direction, so swapped arguments would compile unnoticed.
constexpr int32_t kTop = 0, kCentre = 1, kRight = 2, kLeft = 0;

// Expands the index sequence into one CElementStyle(owner) per element, so each style of the array
// gets the owner without a default constructor or a later assignment.
template <size_t... I>
std::array<CElementStyle, sizeof...(I)> MakeElementStyles(ICodePageSource* owner, std::index_sequence<I...>) {
  return {((void)I, CElementStyle(owner))...};
}

// The set's compatibility with older caption forms (a page-engine setting that
// nothing sets here: always 0).
int32_t StyleCompatibilityWord() { return 0; }

void SetInside(CTextFrameStyle& style) { style.SetLayoutMode(CTextFrameStyle::kModeInside); }

// SetOptionBits changes just the bits it is given, so all are cleared first; bits left by a base
// constructor or a copy would otherwise stay on.
void SetOptionBitsExactly(CElementStyle& style, uint32_t bits) {
  style.SetOptionBits(~0u, false);
  style.SetOptionBits(bits, true);
}

void SetMultiLineWrapped(CTextFrameStyle& style) {
  style.Caption().SetMultiLine(1);
  style.Caption().SetWordWrap(1);
}

// Reports where the stream stands and how much is left once a text could not be read.
[[noreturn]] void RaiseBadText(CSerialStream& stream) {
  ThrowModuleError(errors::kErrStreamOverrun, uint64_t(stream.GetPosition()), uint64_t(stream.Remaining()));
}

}  // namespace

// ---- CCalendarStyleSet ----

CCalendarStyleSet::CCalendarStyleSet(ICodePageSource* owner)
    : CStyleRecord(owner), m_s(MakeElementStyles(owner, std::make_index_sequence<13>())), m_buttons(owner) {
  // The body's own frame, which every set in this family starts with; the scheduler replaces its
  // back colour.
  m_frame.SetKind(CFrameStyle::kKindFilled);
  m_frame.SetFrameFlag(1);
  m_frame.SetBackColour(0xF0F0F0u);
  m_frame.SetHasCaption(0);

  // Runs before the single styles are adjusted. The title is picked out by address and keeps the
  // layout mode it was constructed with.
  for (CElementStyle& style : m_s) {
    if (&style != &S(kTitle)) SetInside(style);
  }
  S(kBaseDay).SetKind(CFrameStyle::kKindFilled);
  S(kBaseDay).Caption().SetTextColour(0);
  S(kBaseDay).SetBorderColour(0xFFE7D7u);
  S(kOddRowDay).SetBackColour(0xC8D0D4u);
  S(kEvenRowDay).SetBackColour(LighterColour(0xC8D0D4u));
  S(kSunday).SetBackColour(0xACFFD9u);
  S(kHoliday).SetBackColour(0xACFFD9u);
  CElementStyle& outOfRange = S(kOutOfRangeDay);
  outOfRange.Caption().SetTextColour(0xC0C0C0u);
  outOfRange.SetBackColour(0xFFFFFFu);
  // The italic font and the option bit that imposes it are set together, here and nowhere else in
  // these sets.
  outOfRange.Caption().Font().KeptLogFont().lfItalic = 1;
  outOfRange.SetOptionBits(kStyleImposesItalic, true);
  S(kOtherMonthDay).SetBackColour(0xFFE7D7u);
  S(kOtherMonthDay).Caption().SetTextColour(0xC0C0C0u);
  S(kToday).SetBorderColour(255);
  S(kToday).SetShadowColour(255);
  S(kToday).SetOptionBits(kStyleImposesFrame, true);
  CElementStyle& selected = S(kSelectedDay);
  selected.SetBorderColour(0xFFE7D7u);
  selected.SetBackColour(0x6A240Au);
  selected.SetKind(CFrameStyle::kKindFilled);
  selected.Caption().SetTextColour(0xFFFFFFu);
  selected.SetOptionBits(kStyleImposesFrame, true);
  S(kFooter).SetKind(CFrameStyle::kKindFilled);
  S(kFooter).SetTextAlignment(kCentre, kCentre);
  S(kFooter).SetOptionBits(0x380, true);
  CElementStyle& header = S(kWeekdayHeader);
  header.SetBorderColour(0xFFE7D7u);
  header.SetShadowColour(0xFFE7D7u);
  header.Caption().SetTextColour(0);
  header.SetTextAlignment(kCentre, kCentre);

  SetInside(m_buttons);
  m_buttons.SetKind(CFrameStyle::kKindFilled);
  m_buttons.SetFrameFlag(1);
  m_buttons.SetTextAlignment(kCentre, kCentre);
  m_buttonImages.SetDisplayKind(2);
  m_backgroundImage.SetDisplayKind(6);
}

CCalendarStyleSet::~CCalendarStyleSet() = default;

void CCalendarStyleSet::SaveCalendarPart(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kVersion);
  // This order is the saved format, and LoadCalendarPart repeats the same list; changing one
  // without the other would load styles into the wrong places.
  for (int32_t n : {kBaseDay, kSelectedDay, kToday, kSaturday, kSunday, kOutOfRangeDay, kOtherMonthDay, kOddRowDay,
                    kEvenRowDay}) {
    S(n).Save(stream);
  }
  // Title, weekday header and footer are written twice: here in their shorter forms, as a caption
  // or a text frame, and as full elements at the end of the block. The qualified calls bypass the
  // element's own Save to write just the text frame part.
  S(kTitle).Caption().Save(stream);
  S(kWeekdayHeader).CTextFrameStyle::Save(stream);
  m_buttons.Save(stream);
  S(kFooter).CTextFrameStyle::Save(stream);
  S(kHoliday).Save(stream);
  stream.WriteTaggedUtf8(m_nextImage.GetText(), true);
  stream.WriteTaggedUtf8(m_previousImage.GetText(), true);
  stream.WriteDword(m_gridLines);
  stream.WriteDword(int32_t(m_gridColour));
  for (int32_t n : {kFooter, kWeekdayHeader, kTitle}) S(n).Save(stream);
  block.End();
}

void CCalendarStyleSet::LoadCalendarPart(CSerialStream& stream) {
  // The range spans all int32 values, so no version falls outside it; the tests below sort out
  // what the block holds. Fields it lacks keep the values the set had before loading.
  CStateBlockReader block(stream, INT32_MIN, INT32_MAX);
  const int32_t version = block.Version();
  for (int32_t n : {kBaseDay, kSelectedDay, kToday, kSaturday, kSunday, kOutOfRangeDay, kOtherMonthDay, kOddRowDay,
                    kEvenRowDay}) {
    S(n).Load(stream);
  }
  if (version > kElementTitleVersion || StyleCompatibilityWord() != 0) {
    // The element forms that follow replace these: read and dropped.
    CTextStyle title(m_owner);
    // One scratch serves for both the weekday header and the footer, as neither is kept. The reads
    // must still happen, in the saved order, to bring the stream to the buttons between them and
    // to the fields after them.
    CTextFrameStyle scratch(m_owner);
    title.Load(stream);
    scratch.Load(stream);
    m_buttons.Load(stream);
    scratch.Load(stream);
  } else {
    S(kTitle).Caption().Load(stream);
    S(kWeekdayHeader).CTextFrameStyle::Load(stream);
    m_buttons.Load(stream);
    S(kFooter).CTextFrameStyle::Load(stream);
  }
  if (version >= kCalendarS6Version) S(kHoliday).Load(stream);
  if (version >= kCalendarImagesVersion) {
    if (!stream.ReadText(m_nextImage, 0, kCodePage1252)) RaiseBadText(stream);
    if (!stream.ReadText(m_previousImage, 0, kCodePage1252)) RaiseBadText(stream);
  }
  if (version >= kCalendarGridVersion) {
    m_gridLines = stream.ReadDwordValue();
    m_gridColour = uint32_t(stream.ReadDwordValue());
  }
  // A block of exactly this version takes the other branch above, so its shorter forms are loaded
  // first and the full elements are then loaded over them.
  if (version >= kElementTitleVersion) {
    for (int32_t n : {kFooter, kWeekdayHeader, kTitle}) S(n).Load(stream);
  }
  block.End();
}

void CCalendarStyleSet::Save(CSerialStream& stream) const {
  SaveBody(stream);
  SaveCalendarPart(stream);
}

void CCalendarStyleSet::Load(CSerialStream& stream) {
  LoadBody(stream);
  LoadCalendarPart(stream);
}

// ---- COrganizerStyleSet ----

COrganizerStyleSet::COrganizerStyleSet(ICodePageSource* owner)
    : CCalendarStyleSet(owner), m_o(MakeElementStyles(owner, std::make_index_sequence<12>())), m_frameO(owner) {
  // The calendar constructor has already given these five the plain inside mode. The modes are set
  // here and not in ApplyDefaults, which loading an old block can run again.
  for (int32_t n : {kBaseDay, kOddRowDay, kEvenRowDay, kOutOfRangeDay, kWeekdayHeader}) {
    S(n).SetLayoutMode(CTextFrameStyle::kModeInsideInset);
  }
  for (int32_t n : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}) O(n).SetLayoutMode(CTextFrameStyle::kModeInsideInset);
  m_frameO.SetLayoutMode(CTextFrameStyle::kModeInsideInset);
  ApplyDefaults();
}

COrganizerStyleSet::~COrganizerStyleSet() = default;

// Sets the organizer's look over whatever the styles hold now, so it serves both a new set and one
// just loaded from an old block. The order matters: a style must have its values before it is
// copied to another.
void COrganizerStyleSet::ApplyDefaults() {
  CElementStyle& base = S(kBaseDay);
  base.SetBorderColour(0xE0BFA5u);
  base.SetBackColour(0xFFFFFFu);
  base.SetKind(CFrameStyle::kKindBordered);
  base.SetTextAlignment(kTop, kRight);

  CElementStyle& scale = O(1);
  scale.SetKind(CFrameStyle::kKindBordered);
  scale.SetTextAlignment(kTop, kRight);
  // A negative lfHeight asks for a character height of 11 units, not a cell height.
  scale.Caption().Font().KeptLogFont().lfHeight = -11;
  scale.SetOptionBits(0x380, true);
  scale.SetBackColour(0xFFEFE3u);
  scale.SetBorderColour(0xCF9365u);
  scale.Caption().SetTextColour(0xCF9365u);

  CElementStyle& header = S(kWeekdayHeader);
  header.SetKind(CFrameStyle::kKindBordered);
  header.SetTextAlignment(kCentre, kCentre);
  header.SetOptionBits(0x380, true);
  header.SetBackColour(0xFFEFE3u);
  header.SetBorderColour(0xCF9365u);
  header.Caption().SetTextColour(0);

  for (int32_t n : {kOddRowDay, kEvenRowDay, kToday}) S(n).Caption().SetTextColour(kStyleColourNone);
  // Coloured before the two copies, so that Saturday and Sunday take this colour; Sunday thereby
  // loses the one the calendar gave it.
  S(kOutOfRangeDay).SetBackColour(0xF8EEE7u);
  S(kSaturday).CopyFrom(S(kOutOfRangeDay));
  S(kSunday).CopyFrom(S(kOutOfRangeDay));

  CElementStyle& band = O(6);
  band.Caption().SetTextColour(0xFFFFFFu);
  band.SetKind(CFrameStyle::kKindBordered);
  band.SetBorderColour(0xC98D5Du);
  band.SetTextAlignment(kCentre, kRight);
  band.SetOptionBits(0x382, true);

  O(8).CopyFrom(header);
  O(9).CopyFrom(header);

  CElementStyle& appointment = O(2);
  appointment.SetKind(CFrameStyle::kKindBordered);
  appointment.SetTextAlignment(kTop, kLeft);
  appointment.SetBorderColour(0x1E1E1Eu);
  SetMultiLineWrapped(appointment);
  appointment.Caption().Font().KeptLogFont().lfWeight = 400;
  appointment.Caption().SetTextColour(kStyleColourNoneAlt);

  // Starts as the appointment style, then gets a thicker border in another colour and imposes its
  // frame. Anything set on the appointment after the copy would not reach it.
  CElementStyle& chosen = O(3);
  chosen.CopyFrom(appointment);
  chosen.SetOptionBits(kStyleImposesFrame, true);
  chosen.SetBorderWidth(2);
  chosen.SetBorderColour(0x6A240Au);

  CElementStyle& today = S(kToday);
  today.SetKind(CFrameStyle::kKindBordered);
  today.SetBorderWidth(2);
  today.SetBorderColour(0x1192EEu);

  for (int32_t n : {4, 5, 10, 11}) SetMultiLineWrapped(O(n));
  SetMultiLineWrapped(m_frameO);

  O(12).SetTextAlignment(kTop, kRight);
  O(12).SetOptionBits(0x300, true);
  SetW(2, 2);
  SetW(6, 0);
}

void COrganizerStyleSet::SaveOrganizerPart(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kVersion);
  for (int32_t n : {1, 6, 2, 3, 4, 5}) O(n).Save(stream);
  // A fixed word that loading skips; it keeps its place so that the words after it are found.
  stream.WriteDword(0);
  stream.WriteDword(GetW(1));
  stream.WriteDword(GetW(2));
  SaveQuad(stream, kOrganizerQuad);
  for (int32_t n : {7, 8, 9}) O(n).Save(stream);
  stream.WriteDword(GetW(3));
  stream.WriteDword(GetW(4));
  O(10).Save(stream);
  O(11).Save(stream);
  m_frameO.Save(stream);
  stream.WriteDword(GetW(5));
  stream.WriteDword(GetW(6));
  O(12).Save(stream);
  block.End();
}

void COrganizerStyleSet::LoadOrganizerPart(CSerialStream& stream) {
  CStateBlockReader block(stream, INT32_MIN, INT32_MAX);
  const int32_t v = block.Version();
  // These three are in organizer blocks of any version; all that follows depends on the version.
  for (int32_t n : {1, 6, 2}) O(n).Load(stream);
  if (v >= kOrgO3Version) O(3).Load(stream);
  if (v >= kOrgO4Version) {
    O(4).Load(stream);
    O(5).Load(stream);
  }
  if (v >= kOrgWordVersion) stream.ReadDwordValue();
  if (v >= kOrgW1Version) SetW(1, stream.ReadDwordValue());
  if (v >= kOrgW2Version) SetW(2, stream.ReadDwordValue());
  if (v >= kOrgQuadVersion) {
    int32_t ignored[4];
    LoadQuad(stream, ignored);
  }
  if (v >= kOrgO7Version) O(7).Load(stream);
  // Older blocks lack both styles, so they follow the weekday header. Load has read the calendar
  // part by then, so the header is the one from the same stream. Version 15112, for example, reads
  // style 7 but copies 8 and 9.
  if (v < kOrgO8Version) {
    O(8).CopyFrom(S(kWeekdayHeader));
    O(9).CopyFrom(S(kWeekdayHeader));
  } else {
    O(8).Load(stream);
    O(9).Load(stream);
  }
  if (v >= kOrgW3Version) SetW(3, stream.ReadDwordValue());
  if (v >= kOrgW4Version) SetW(4, stream.ReadDwordValue());
  // Checked whether or not the word was just read; a value outside 0 to kMaxW4 becomes 0.
  if (GetW(4) < 0 || GetW(4) > kMaxW4) SetW(4, 0);
  if (v >= kOrgO10Version) {
    O(10).Load(stream);
    O(11).Load(stream);
  }
  if (v >= kOrgFrameVersion) m_frameO.Load(stream);
  if (v >= kOrgW5Version) SetW(5, stream.ReadDwordValue());
  // Unlike words 1 to 5, this one is reset to 0 for an older block instead of keeping its present
  // value.
  SetW(6, v < kOrgW6Version ? 0 : stream.ReadDwordValue());
  if (v < kOrgO12Version) {
    O(12).CopyFrom(S(kBaseDay));
    // The copy brings the base day's option bits along; just 0x300 is to remain.
    SetOptionBitsExactly(O(12), 0x300);
  } else {
    O(12).Load(stream);
  }
  block.End();
  // For these old versions the defaults replace what was loaded in the styles they touch, and set
  // words 2 and 6. It comes last because the block has to be read through first, and later reads
  // would undo the defaults.
  if (v <= kLastOldDefaultsVersion) ApplyDefaults();
}

void COrganizerStyleSet::Save(CSerialStream& stream) const {
  CCalendarStyleSet::Save(stream);
  SaveOrganizerPart(stream);
}

void COrganizerStyleSet::Load(CSerialStream& stream) {
  CCalendarStyleSet::Load(stream);
  LoadOrganizerPart(stream);
}

// ---- CSchedulerStyleSet ----

CSchedulerStyleSet::CSchedulerStyleSet(ICodePageSource* owner) : COrganizerStyleSet(owner) {
  S(kTitle).SetTextAlignment(kCentre, kCentre);
  S(kTitle).SetOptionBits(0x300, true);
  S(kWeekdayHeader).Caption().Font().KeptLogFont().lfHeight = -11;
  S(kBaseDay).Caption().Font().KeptLogFont().lfHeight = -11;
  S(kWeekdayHeader).SetTextAlignment(kCentre, kCentre);
  // The organizer defaults turned on 0x380 in addition to what was there; here the bits become
  // 0x380 and 0x20 and nothing else.
  SetOptionBitsExactly(S(kWeekdayHeader), 0x3A0);
  // Taken once from the header as the organizer defaults left it, 0xFFEFE3, so a later change of
  // the header does not reach the frame.
  m_frame.SetBackColour(S(kWeekdayHeader).GetBackColour());
}

CSchedulerStyleSet::~CSchedulerStyleSet() = default;

void CSchedulerStyleSet::Save(CSerialStream& stream) const {
  COrganizerStyleSet::Save(stream);
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(0);
  block.End();
}

void CSchedulerStyleSet::Load(CSerialStream& stream) {
  COrganizerStyleSet::Load(stream);
  // Unlike the calendar and organizer blocks, this one is opened with a bounded version range. Its
  // one word, present from 16102 on, is read and dropped.
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  if (block.Version() >= kSchedulerWordVersion) stream.ReadDwordValue();
  block.End();
}

}  // namespace qz
