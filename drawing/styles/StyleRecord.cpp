/*
 * Saves and loads the style records of several kinds of control. They share a body (a text, the
 * text frame, the opacity and an extra word), and derived records add their own parts behind it,
 * some with a tag or version word in front. The stream is read strictly in sequence, so each Load
 * must mirror its Save, including the words it drops. Older data is recognised by a first word or
 * byte that does not fit, which is then stepped back over and read again as content.
 * CFontColourSet stands apart as a reference-counted set of three entries with nested blocks of
 * its own.
 */
#include "drawing/styles/StyleRecord.h"

#include <algorithm>
#include <optional>

#include "drawing/styles/ImageStyle.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {
namespace {

constexpr int32_t kBodyOpacityVersion = 7002;  // also the first with a block length
constexpr int32_t kBodySkippedWordVersion = 7001;
constexpr int32_t kBodyExtraWordVersion = 7004;
constexpr int32_t kProgressFirstBodyVersion = 7003;
constexpr int32_t kTreeViewTextVersion = 17201;
constexpr int32_t kTreeViewThirdWordVersion = 17202;
constexpr int32_t kFontNoteOldest = 12200;
constexpr int32_t kFontNoteNewest = 12299;
// The fewest bytes a saved font descriptor takes: the LOGFONTW head, an empty face
// and the colour.
constexpr uint32_t kMinSavedFontBytes = 28 + 1 + 4;
constexpr uint32_t kListRowBackground = 0xFFFFFFu;

[[noreturn]] void RaiseMalformed(CSerialStream& stream) {
  ThrowModuleError(errors::kErrStreamOverrun, uint64_t(stream.GetPosition()), uint64_t(stream.Remaining()));
}

// A text saved tagged (an empty one as one zero byte) or, by older writers, as a
// zero-terminated code-page text: skipped.
void SkipSavedText(CSerialStream& stream) {
  if (!stream.SkipText(0)) RaiseMalformed(stream);
}

void ReadWords(CSerialStream& stream, int32_t* words, int n) {
  for (int i = 0; i < n; ++i) words[i] = stream.ReadDwordValue();
}

}  // namespace

// ---- CStyleRecord ----

CStyleRecord::CStyleRecord(ICodePageSource* owner) : m_owner(owner), m_frame(owner) {}

CStyleRecord::~CStyleRecord() = default;

void CStyleRecord::Save(CSerialStream& stream) const { SaveBody(stream); }

void CStyleRecord::Load(CSerialStream& stream) { LoadBody(stream); }

void CStyleRecord::SaveBody(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kBodyVersion);
  stream.WriteTaggedUtf8(u"", true);
  m_frame.Save(stream);
  // LoadBody reads this word and drops it; it must stay so that the opacity is found in its place.
  stream.WriteDword(0);
  stream.WriteDword(m_frame.GetOpacity());
  stream.WriteDword(m_extraWord);
  block.End();
}

// Gives back the version found, since CProgressStyleRecord decides by it whether a block of its
// own follows. A first word outside the version range is taken as the start of unversioned data
// and read again; one inside the range but above the newest version raises.
int32_t CStyleRecord::LoadBody(CSerialStream& stream) {
  int32_t version = stream.ReadDwordValue();
  if (version < kBodyUnversioned || version > kBodyLastWord) {
    stream.Seek(-4, kSeekFromPosition);
    version = kBodyUnversioned;
  } else if (version > kBodyNewestVersion) {
    ThrowModuleError(errors::kErrVersionTooNew, kStreamModuleName);
  }
  std::optional<CStateBlockReader> block;
  // From 7002 on a length follows the version word. That word has already been read here, so the
  // reader is handed the version instead of reading one.
  if (version >= kBodyOpacityVersion) block.emplace(stream, LengthOnlyBlock{version});
  SkipSavedText(stream);
  m_frame.Load(stream);
  if (version >= kBodySkippedWordVersion) stream.ReadDwordValue();
  if (version >= kBodyOpacityVersion) {
    const int32_t opacity = stream.ReadDwordValue();
    // This word has the last say over the opacity the frame holds. A value that differs is
    // clamped, so 130 becomes 100 and -5 becomes 0.
    if (opacity != m_frame.GetOpacity()) m_frame.SetOpacity(std::clamp(opacity, 0, 100));
  }
  if (version >= kBodyExtraWordVersion) m_extraWord = stream.ReadDwordValue();
  if (block) block->End();
  return version;
}

// ---- Caption and image records ----

CCaptionStyleRecord::CCaptionStyleRecord(ICodePageSource* owner) : CStyleRecord(owner) {
  m_frame.Caption().SetMultiLine(1);
}

void CCaptionStyleRecord::Save(CSerialStream& stream) const {
  stream.WriteDword(kTag);
  SaveBody(stream);
}

void CCaptionStyleRecord::Load(CSerialStream& stream) {
  stream.ReadOptionalTag(kTag);
  LoadBody(stream);
}

CImageStyleRecord::CImageStyleRecord(ICodePageSource* owner) : CCaptionStyleRecord(owner) {
  m_frame.Caption().SetSingleCall(0);
}

// ---- CFontTableRecord ----

CFontTableRecord::CFontTableRecord(ICodePageSource* owner) : CImageStyleRecord(owner) {
  // Load and GetResolvedFont index this table by kEntryCount without looking at its real size, so
  // it must keep exactly that many entries.
  for (int32_t i = 0; i < kEntryCount; ++i) m_entries.push_back(std::make_unique<CEntry>(owner));
}

CFontTableRecord::~CFontTableRecord() = default;

void CFontTableRecord::Save(CSerialStream& stream) const {
  stream.WriteDword(kVersion);
  CCaptionStyleRecord::Save(stream);
  stream.WriteDword(kEntryCount);
  for (const auto& entry : m_entries) entry->font.SaveWithNote(stream, entry->note.GetText());
  for (int32_t word : m_words) stream.WriteDword(word);
}

void CFontTableRecord::Load(CSerialStream& stream) {
  int32_t version = stream.ReadDwordValue();
  if (version < kOldestVersion || version > kNewestVersion) {
    stream.Seek(-4, kSeekFromPosition);
    version = kUnversioned;
  }
  CCaptionStyleRecord::Load(stream);
  // Unversioned data is the caption record alone, so the fonts, notes and words keep their values.
  if (version == kUnversioned) return;
  const int32_t count = stream.ReadDwordValue();
  // A saved font takes at least 33 bytes, so with 100 bytes left a count of 3 passes and a count
  // of 4 raises before a font is read.
  if (count < 0 || uint32_t(count) > stream.Remaining() / kMinSavedFontBytes) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), int64_t(stream.Remaining()));
  }
  // Fonts past the size of the table must still be read to reach the words behind them; they land
  // in this scratch entry and are dropped. A count below kEntryCount leaves the later entries as
  // they were.
  CEntry scratch(m_owner);
  for (int32_t i = 0; i < count; ++i) {
    CEntry& entry = i < kEntryCount ? *m_entries[size_t(i)] : scratch;
    entry.font.Load(stream);
    if (version >= kNoteVersion) {
      CStateBlockReader block(stream, kFontNoteOldest, kFontNoteNewest);
      if (!stream.ReadNarrowText(entry.note)) RaiseMalformed(stream);
      block.End();
    }
  }
  // Data of exactly kNoteVersion has notes but no words, so it ends here together with the
  // versions below it.
  if (version <= kNoteVersion) return;
  ReadWords(stream, m_words, 3);
}

bool CFontTableRecord::GetResolvedFont(int32_t n, LOGFONTW& out, uint32_t& colour) const {
  if (n < 0 || n >= kEntryCount) return false;
  const CEntry& entry = *m_entries[size_t(n)];
  entry.font.ResolveLogFont(nullptr, out);
  colour = entry.font.GetColour();
  return true;
}

// ---- List records ----

CListTextStyles::CListTextStyles(ICodePageSource* owner) : m_normal(owner), m_selected(owner) {
  m_selected.SetBackColour(0x800000u);
  m_selected.SetTextColour(0xFFFFFFu);
}

void CListTextStyles::CopyFrom(const CListTextStyles& other) {
  if (&other == this) return;
  m_rowSize = other.m_rowSize;
  m_normal.CopyFrom(other.m_normal);
  m_selected.CopyFrom(other.m_selected);
  m_indexes = other.m_indexes;
  m_wordA = other.m_wordA;
  m_wordB = other.m_wordB;
}

// Keeps each value once, in the order of adding, so RemoveIndex takes out at most one element and
// ignores an absent value.
void CListTextStyles::AddIndex(int32_t value) {
  if (std::find(m_indexes.begin(), m_indexes.end(), value) == m_indexes.end()) m_indexes.push_back(value);
}

void CListTextStyles::RemoveIndex(int32_t value) {
  m_indexes.erase(std::remove(m_indexes.begin(), m_indexes.end(), value), m_indexes.end());
}

// The list is not sorted, so it is searched whole: after adding 7, 3 and 5 the answer is 3. An
// empty list gives -1.
int32_t CListTextStyles::SmallestIndex() const {
  if (m_indexes.empty()) return -1;
  return *std::min_element(m_indexes.begin(), m_indexes.end());
}

CListStyleRecord::CListStyleRecord(ICodePageSource* owner)
    : CStyleRecord(owner), m_rows(owner), m_listFrame(CFrameStyle::kKindFilled) {
  m_rows.Normal().SetSingleCall(0);
  m_rows.Selected().SetSingleCall(0);
}

// LoadListPart relies on this order. The indexes and the two extra words kept with the row styles
// are not saved.
void CListStyleRecord::SaveListPart(CSerialStream& stream) const {
  stream.WriteDword(kTag);
  m_rows.Normal().Save(stream);
  m_rows.Selected().Save(stream);
  stream.WriteDword(m_rows.GetRowSize());
  m_listFrame.Save(stream);
}

void CListStyleRecord::LoadListPart(CSerialStream& stream) {
  stream.ReadOptionalTag(kTag);
  m_rows.Normal().Load(stream);
  m_rows.Selected().Load(stream);
  m_rows.SetRowSize(stream.ReadDwordValue());
  m_listFrame.Load(stream);
  const uint32_t back = m_rows.Normal().GetBackColour();
  // Two of the three words for no colour are replaced by 0xFFFFFF; 0xFF000001 stays as loaded.
  if (back == kStyleColourNone || back == 0xFFFFFFFFu) m_rows.Normal().SetBackColour(kListRowBackground);
}

void CListStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  SaveListPart(stream);
}

void CListStyleRecord::Load(CSerialStream& stream) {
  LoadBody(stream);
  LoadListPart(stream);
}

CTableStyleRecord::CTableStyleRecord(ICodePageSource* owner)
    : CListStyleRecord(owner), m_oddRows(owner), m_evenRows(owner) {
  m_frame.SetLayoutMode(CTextFrameStyle::kModeInside);
  m_rows.SetRowSize(18);
  m_oddRows.SetBackColour(0xFFFFFFu);
  m_evenRows.SetBackColour(0xE8FFFFu);
  for (CTextStyle* rows : {&m_oddRows, &m_evenRows}) {
    rows->SetTextColour(kStyleColourNone);
    rows->SetWordWrap(0);
    rows->SetSingleCall(0);
  }
  // The base constructor has already cleared the single-call setting of the selected style, so
  // only its word wrap is left to switch off.
  m_rows.Selected().SetWordWrap(0);
}

// Numbers count from 1, so 1 reads m_v[0] and 8 reads m_v[7]. Other numbers give 0, which cannot
// be told from a stored 0.
int32_t CTableStyleRecord::GetWord(int32_t n) const { return n >= 1 && n <= 8 ? m_v[n - 1] : 0; }

uint32_t CTableStyleRecord::GetColour(int32_t n) const { return n >= 1 && n <= 2 ? m_k[n - 1] : 0; }

void CTableStyleRecord::Save(CSerialStream& stream) const {
  stream.WriteDword(kVersion);
  // The class name is needed here: a plain Save would call this override again without end.
  CListStyleRecord::Save(stream);
  m_oddRows.Save(stream);
  m_evenRows.Save(stream);
  // The two colours sit between the plain words, so this is not array order. Load repeats the same
  // sequence and discards the constant word and the empty text.
  stream.WriteDword(m_v[0]);
  stream.WriteDword(m_v[1]);
  stream.WriteDword(int32_t(m_k[0]));
  stream.WriteDword(m_v[2]);
  stream.WriteDword(int32_t(m_k[1]));
  stream.WriteDword(m_v[3]);
  stream.WriteDword(m_v[4]);
  stream.WriteDword(m_v[5]);
  stream.WriteDword(kConstantWord);
  stream.WriteTaggedUtf8(u"", true);
  stream.WriteDword(m_v[6]);
  stream.WriteDword(m_v[7]);
}

void CTableStyleRecord::Load(CSerialStream& stream) {
  const int32_t first = stream.ReadDwordValue();
  if (first == kVersion || first == kOlderVersion) {
    CListStyleRecord::Load(stream);
  } else {
    // Another first word means the layout without a list part: the body, then one word that is
    // dropped. The word just read belongs to the body, so it is read again, and the list rows keep
    // what they had.
    stream.Seek(-4, kSeekFromPosition);
    LoadBody(stream);
    stream.ReadDwordValue();
  }
  m_oddRows.Load(stream);
  m_evenRows.Load(stream);
  m_v[0] = stream.ReadDwordValue();
  m_v[1] = stream.ReadDwordValue();
  m_k[0] = uint32_t(stream.ReadDwordValue());
  m_v[2] = stream.ReadDwordValue();
  m_k[1] = uint32_t(stream.ReadDwordValue());
  m_v[3] = stream.ReadDwordValue();
  m_v[4] = stream.ReadDwordValue();
  m_v[5] = stream.ReadDwordValue();
  stream.ReadDwordValue();
  SkipSavedText(stream);
  m_v[6] = stream.ReadDwordValue();
  m_v[7] = stream.ReadDwordValue();
  // The row styles draw in the other text form and take the list's font, each
  // keeping its own text colour.
  for (CTextStyle* rows : {&m_oddRows, &m_evenRows, &m_rows.Selected()}) rows->SetSingleCall(0);
  for (CTextStyle* rows : {&m_oddRows, &m_evenRows}) {
    // A font object carries a colour too, so the text colour is read first and put back after the
    // copy. The selected style is not in this loop and keeps the font it has.
    const uint32_t colour = rows->GetTextColour();
    rows->Font().CopyFrom(m_rows.Normal().Font());
    rows->SetTextColour(colour);
  }
}

CTreeViewTableStyleRecord::CTreeViewTableStyleRecord(ICodePageSource* owner) : CTableStyleRecord(owner) {}

void CTreeViewTableStyleRecord::Save(CSerialStream& stream) const {
  CTableStyleRecord::Save(stream);
  CStateBlockWriter block(stream, kVersion);
  stream.WriteTaggedUtf8(m_plusMinusImage.GetText(), true);
  stream.WriteDword(m_plusMinusWords[0]);
  stream.WriteDword(1);
  stream.WriteDword(m_plusMinusWords[1]);
  stream.WriteDword(m_plusMinusWords[2]);
  block.End();
}

void CTreeViewTableStyleRecord::Load(CSerialStream& stream) {
  CTableStyleRecord::Load(stream);
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  // From a block below 17201 no field is taken, and from 17201 itself all but the third word; what
  // is not read keeps its value.
  if (block.Version() >= kTreeViewTextVersion) {
    if (!stream.ReadText(m_plusMinusImage, kTextModeTaggedOrZero, kCodePage1252)) RaiseMalformed(stream);
    m_plusMinusWords[0] = stream.ReadDwordValue();
    stream.ReadDwordValue();
    m_plusMinusWords[1] = stream.ReadDwordValue();
  }
  if (block.Version() >= kTreeViewThirdWordVersion) m_plusMinusWords[2] = stream.ReadDwordValue();
  block.End();
}

// ---- Check, slider, progress, tree and page records ----

CCheckStyleRecord::CCheckStyleRecord(ICodePageSource* owner)
    : CStyleRecord(owner), m_boxFrame(CFrameStyle::kKindFilled), m_boxText(owner) {}

uint32_t CCheckStyleRecord::GetColour(int32_t n) const {
  switch (n) {
    case 1:
      return m_c1;
    case 2:
      return m_c2;
    case 3:
      return m_c3;
    case 4:
      return m_c4;
    default:
      return 0;
  }
}

void CCheckStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  stream.WriteByte(kMarker);
  stream.WriteByte(m_setting);
  m_boxFrame.Save(stream);
  stream.WriteDword(int32_t(m_c1));
  stream.WriteDword(int32_t(m_c2));
  m_boxText.Save(stream);
  stream.WriteDword(int32_t(m_c3));
  stream.WriteDword(int32_t(m_c4));
}

void CCheckStyleRecord::Load(CSerialStream& stream) {
  LoadBody(stream);
  const bool marked = stream.ReadByteValue() == kMarker;
  // Without the marker the byte just read is the setting itself, so it is read again, and the last
  // two colours are not expected. kMarker must therefore stay a value that no setting takes.
  if (!marked) stream.Seek(-1, kSeekFromPosition);
  m_setting = stream.ReadByteValue();
  m_boxFrame.Load(stream);
  m_c1 = uint32_t(stream.ReadDwordValue());
  m_c2 = uint32_t(stream.ReadDwordValue());
  m_boxText.Load(stream);
  if (marked) {
    m_c3 = uint32_t(stream.ReadDwordValue());
    m_c4 = uint32_t(stream.ReadDwordValue());
  }
}

CSliderStyleRecord::CSliderStyleRecord(ICodePageSource* owner) : CStyleRecord(owner) {}

void CSliderStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(int32_t(m_colour));
  block.End();
}

void CSliderStyleRecord::Load(CSerialStream& stream) {
  LoadBody(stream);
  // Unlike the progress record, this one expects its block behind a body of any version.
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  m_colour = uint32_t(stream.ReadDwordValue());
  block.End();
}

CProgressStyleRecord::CProgressStyleRecord(ICodePageSource* owner) : CStyleRecord(owner) {}

void CProgressStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(int32_t(m_colour));
  block.End();
}

void CProgressStyleRecord::Load(CSerialStream& stream) {
  const int32_t body = LoadBody(stream);
  // A body below 7003 has no block behind it: the colour keeps its value and the stream stays at
  // the end of the body.
  if (body < kProgressFirstBodyVersion || body > kBodyLastWord) return;
  CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
  m_colour = uint32_t(stream.ReadDwordValue());
  block.End();
}

CTreeStyleRecord::CTreeStyleRecord(ICodePageSource* owner) : CStyleRecord(owner), m_font(owner) {}

void CTreeStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  // The font takes no part in saving. A single zero word follows the body, and Load drops it.
  stream.WriteDword(0);
}

void CTreeStyleRecord::Load(CSerialStream& stream) {
  LoadBody(stream);
  stream.ReadDwordValue();
}

CPageStyleRecord::CPageStyleRecord(ICodePageSource* owner) : CStyleRecord(owner) {}

void CPageStyleRecord::Save(CSerialStream& stream) const {
  SaveBody(stream);
  // The parts behind the body are freshly built defaults, not settings of this record, so they are
  // written alike for each page record.
  const CImageStyle image;
  const CFrameStyle frame(CFrameStyle::kKindFilled);
  image.Save(stream);
  frame.Save(stream);
  image.Save(stream);
  stream.WriteDword(int32_t(kStyleColourUnset));
}

void CPageStyleRecord::Load(CSerialStream& stream) {
  LoadBody(stream);
  CImageStyle image;
  CFrameStyle frame(CFrameStyle::kKindFilled);
  // These parts are loaded into locals only to move past them. Their length varies, an image style
  // taking 40 bytes without a version word and 88 in the newest layout, so a fixed skip would not
  // do.
  image.Load(stream);
  frame.Load(stream);
  image.Load(stream);
  stream.ReadDwordValue();
}

// ---- CFontColourSet ----

CFontColourSet::CFontColourSet(ICodePageSource* owner) : m_entries{CEntry(owner), CEntry(owner), CEntry(owner)} {
  m_entries[1].font.SetColour(0xFFFFFFu);
  m_entries[1].colour = 0xFF0000u;
}

int32_t CFontColourSet::Release() {
  // The count is kept in a local because the member is gone after the delete. The object must have
  // been made with new.
  const int32_t left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

void CFontColourSet::CopyFrom(const CFontColourSet& other) {
  if (&other == this) return;
  // The reference count is left alone, since it belongs to the holders of this set and not to its
  // content.
  for (int i = 0; i < 3; ++i) {
    m_entries[i].font.CopyFrom(other.m_entries[i].font);
    m_entries[i].flag = other.m_entries[i].flag;
    m_entries[i].word = other.m_entries[i].word;
    m_entries[i].colour = other.m_entries[i].colour;
    m_entries[i].percentage = other.m_entries[i].percentage;
  }
}

bool CFontColourSet::IsSame(const CFontColourSet& other) const {
  for (int i = 0; i < 3; ++i) {
    const CEntry& a = m_entries[i];
    const CEntry& b = other.m_entries[i];
    if (!a.font.IsSameFont(b.font) || a.flag != b.flag || a.word != b.word || a.colour != b.colour ||
        a.percentage != b.percentage) {
      return false;
    }
  }
  return true;
}

void CFontColourSet::Save(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kTag);
  for (const CEntry& entry : m_entries) {
    // Each entry is a block inside the outer one, so it must end before the next begins and before
    // the outer block ends.
    CStateBlockWriter item(stream, kEntryTag);
    entry.font.Save(stream);
    stream.WriteDword(entry.flag);
    stream.WriteDword(entry.word);
    stream.WriteDword(int32_t(entry.colour));
    stream.WriteDword(entry.percentage);
    item.End();
  }
  block.End();
}

void CFontColourSet::Load(CSerialStream& stream) {
  // The full int32 range accepts whatever word stands there, so the tags that Save writes are not
  // checked, here or in the entries.
  CStateBlockReader block(stream, INT32_MIN, INT32_MAX);
  for (CEntry& entry : m_entries) {
    CStateBlockReader item(stream, INT32_MIN, INT32_MAX);
    entry.font.Load(stream);
    int32_t words[4];
    // Four words in one read, in the order Save writes them: flag, word, colour, percentage.
    stream.Read(words, sizeof words);
    entry.flag = words[0];
    entry.word = words[1];
    entry.colour = uint32_t(words[2]);
    entry.percentage = words[3];
    item.End();
  }
  block.End();
}

}  // namespace qz
