#pragma once
// The style record every visual control owns: its frame and caption style and, for
// some kinds of control, further styles, fonts and colours, saved and restored with
// the control's state. Which record a kind of control makes is the table of
// StyleRecordTable.h; the style sets of the calendar family are in StyleSets.h.
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/fonts/FontDescriptor.h"
#include "drawing/styles/ElementStyleRecord.h"
#include "drawing/styles/FrameStyle.h"
#include "drawing/styles/TextFrameStyle.h"
#include "drawing/styles/TextStyle.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

// The record classes, one per row of the record table.
enum class EStyleRecordClass : int32_t {
  kNone = 0,  // the kind owns no style record
  kBase,
  kCaption,
  kImage,
  kFontTable,
  kList,
  kTable,
  kTreeViewTable,
  kCheck,
  kSlider,
  kProgress,
  kTree,
  kPage,
  kCalendar,
  kOrganizer,
  kScheduler,
};

// The element's style record as the control base holds it (IElementStyleRecord).
class CStyleRecord : public IElementStyleRecord {
 public:
  static constexpr int32_t kBodyVersion = 7004;
  static constexpr int32_t kBodyUnversioned = 7000;
  static constexpr int32_t kBodyLastWord = 8000;      // first words above: no version
  static constexpr int32_t kBodyNewestVersion = 7101;  // 7102..8000 raise 310084

  explicit CStyleRecord(ICodePageSource* owner = nullptr);
  CStyleRecord(const CStyleRecord&) = delete;
  CStyleRecord& operator=(const CStyleRecord&) = delete;
  ~CStyleRecord() override;                        // slot 0
  virtual void Save(CSerialStream& stream) const;  // slot 1
  virtual void Load(CSerialStream& stream);        // slot 2
  // The control's saved block holds the record in its own saved form.
  void SaveState(CSerialStream& stream) override { Save(stream); }
  void LoadState(CSerialStream& stream) override { Load(stream); }

  virtual EStyleRecordClass GetRecordClass() const { return EStyleRecordClass::kBase; }

  void SaveBody(CSerialStream& stream) const;
  // Answers the version read (7000 for a body without version word).
  int32_t LoadBody(CSerialStream& stream);

  CTextFrameStyle& Frame() { return m_frame; }
  const CTextFrameStyle& Frame() const { return m_frame; }
  int32_t GetExtraWord() const { return m_extraWord; }
  void SetExtraWord(int32_t word) { m_extraWord = word; }
  ICodePageSource* GetOwner() const { return m_owner; }

 protected:
  ICodePageSource* m_owner;
  CTextFrameStyle m_frame;
  int32_t m_extraWord = 0;
};

// Static texts and their kin: the caption is multi-line.
class CCaptionStyleRecord : public CStyleRecord {
 public:
  static constexpr int32_t kTag = 701;  // optional on reading

  explicit CCaptionStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kCaption; }
};

// Image kinds: as the caption record, the caption drawn in the other text form.
class CImageStyleRecord : public CCaptionStyleRecord {
 public:
  explicit CImageStyleRecord(ICodePageSource* owner = nullptr);
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kImage; }
};

// The chart: five fonts with a note each, and three words.
class CFontTableRecord : public CImageStyleRecord {
 public:
  static constexpr int32_t kVersion = 1003;
  static constexpr int32_t kUnversioned = 1000;
  static constexpr int32_t kOldestVersion = 1001;
  static constexpr int32_t kNewestVersion = 1004;
  static constexpr int32_t kNoteVersion = 1002;
  static constexpr int32_t kEntryCount = 5;

  struct CEntry {
    explicit CEntry(ICodePageSource* owner) : font(owner) {}
    CFontDescriptor font;
    CRefBuffer note;
  };

  explicit CFontTableRecord(ICodePageSource* owner = nullptr);
  ~CFontTableRecord() override;
  void Save(CSerialStream& stream) const override;
  // Entries beyond the fifth are read and dropped; a count that the bytes cannot
  // hold raises 310011 before anything is read.
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kFontTable; }

  // The entry's font resolved without a surface and its colour; false for n outside
  // 0..4.
  bool GetResolvedFont(int32_t n, LOGFONTW& out, uint32_t& colour) const;
  CEntry& Entry(int32_t n) { return *m_entries[size_t(n)]; }
  const int32_t* GetWords() const { return m_words; }
  // Word n (0 to 2; others ignored).
  void SetWord(int32_t n, int32_t value) {
    if (n >= 0 && n < 3) m_words[n] = value;
  }

 private:
  std::vector<std::unique_ptr<CEntry>> m_entries;
  int32_t m_words[3] = {1, 0, 255};
};

// The row styles of a list (also made per table row as a copy of the list's).
class CListTextStyles {
 public:
  explicit CListTextStyles(ICodePageSource* owner = nullptr);
  void CopyFrom(const CListTextStyles& other);

  int32_t GetRowSize() const { return m_rowSize; }
  void SetRowSize(int32_t size) { m_rowSize = size; }
  CTextStyle& Normal() { return m_normal; }
  CTextStyle& Selected() { return m_selected; }
  const CTextStyle& Normal() const { return m_normal; }
  const CTextStyle& Selected() const { return m_selected; }

  // The index set: add unless present, remove, smallest value (-1 when empty).
  void AddIndex(int32_t value);
  void RemoveIndex(int32_t value);
  int32_t SmallestIndex() const;

  int32_t GetWordA() const { return m_wordA; }
  int32_t GetWordB() const { return m_wordB; }

 private:
  int32_t m_rowSize = 15;
  CTextStyle m_normal;    // N
  CTextStyle m_selected;  // S
  std::vector<int32_t> m_indexes;
  int32_t m_wordA = 1;
  int32_t m_wordB = -1;
};

class CListStyleRecord : public CStyleRecord {
 public:
  static constexpr int32_t kTag = 2;  // optional on reading

  explicit CListStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kList; }

  CListTextStyles& Rows() { return m_rows; }
  const CListTextStyles& Rows() const { return m_rows; }
  CFrameStyle& ListFrame() { return m_listFrame; }

 protected:
  // The list's own part after the body.
  void SaveListPart(CSerialStream& stream) const;
  void LoadListPart(CSerialStream& stream);

  CListTextStyles m_rows;
  CFrameStyle m_listFrame;  // F
};

class CTableStyleRecord : public CListStyleRecord {
 public:
  static constexpr int32_t kVersion = 604;
  static constexpr int32_t kOlderVersion = 603;
  static constexpr int32_t kConstantWord = 14;

  explicit CTableStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kTable; }

  // H1 for odd row numbers, H2 for even ones.
  CTextStyle& OddRows() { return m_oddRows; }
  CTextStyle& EvenRows() { return m_evenRows; }
  const CTextStyle& OddRows() const { return m_oddRows; }
  const CTextStyle& EvenRows() const { return m_evenRows; }
  // V1..V8 by number (1..8) and the colours K1, K2 (1, 2); 0 otherwise.
  int32_t GetWord(int32_t n) const;
  // Sets V1..V8 by number; other numbers change nothing.
  void SetWord(int32_t n, int32_t value) {
    if (n >= 1 && n <= 8) m_v[n - 1] = value;
  }
  uint32_t GetColour(int32_t n) const;
  // Sets K1 or K2 by number; other numbers change nothing.
  void SetColour(int32_t n, uint32_t colour) {
    if (n >= 1 && n <= 2) m_k[n - 1] = colour;
  }

 protected:
  CTextStyle m_oddRows;   // H1
  CTextStyle m_evenRows;  // H2
  int32_t m_v[8] = {1, 0, 1, 1, 1, 0, 0, 17};
  uint32_t m_k[2] = {0, 0};
};

class CTreeViewTableStyleRecord : public CTableStyleRecord {
 public:
  static constexpr int32_t kVersion = 17202;
  static constexpr int32_t kOldestVersion = 17200;
  static constexpr int32_t kNewestVersion = 17299;

  explicit CTreeViewTableStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kTreeViewTable; }

  const COwnedString& GetPlusMinusImage() const { return m_plusMinusImage; }
  void SetPlusMinusImage(const char16_t* text) { m_plusMinusImage.Set(text); }
  const int32_t* GetPlusMinusWords() const { return m_plusMinusWords; }
  void SetPlusMinusWords(int32_t first, int32_t second, int32_t third) {
    m_plusMinusWords[0] = first;
    m_plusMinusWords[1] = second;
    m_plusMinusWords[2] = third;
  }

 private:
  COwnedString m_plusMinusImage;
  int32_t m_plusMinusWords[3] = {0, 9, 10};
};

// Check boxes and radio buttons.
class CCheckStyleRecord : public CStyleRecord {
 public:
  static constexpr uint8_t kMarker = 10;

  explicit CCheckStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kCheck; }

  uint8_t GetSetting() const { return m_setting; }
  void SetSetting(uint8_t setting) { m_setting = setting; }
  CFrameStyle& BoxFrame() { return m_boxFrame; }
  CTextStyle& BoxText() { return m_boxText; }
  // C1..C4 by number (1..4); 0 otherwise.
  uint32_t GetColour(int32_t n) const;

 private:
  uint8_t m_setting = 3;
  CFrameStyle m_boxFrame;  // F
  uint32_t m_c1 = 0xF4000000u;
  uint32_t m_c2 = 0xF4800000u;
  CTextStyle m_boxText;  // T
  uint32_t m_c3 = 0xF1000000u;
  uint32_t m_c4 = 0xF3000000u;
};

// One colour in a versioned block after the body.
class CSliderStyleRecord : public CStyleRecord {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int32_t kOldestVersion = 2;
  static constexpr int32_t kNewestVersion = 100;

  explicit CSliderStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kSlider; }
  uint32_t GetColour() const { return m_colour; }
  void SetColour(uint32_t colour) { m_colour = colour; }

 private:
  uint32_t m_colour = 0;
};

class CProgressStyleRecord : public CStyleRecord {
 public:
  static constexpr int32_t kVersion = 22301;
  static constexpr int32_t kOldestVersion = 22301;
  static constexpr int32_t kNewestVersion = 22399;

  explicit CProgressStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kProgress; }
  uint32_t GetColour() const { return m_colour; }
  void SetColour(uint32_t colour) { m_colour = colour; }

 private:
  uint32_t m_colour = kStyleColourUnset;
};

// The tree: a font and three colours that are not saved.
class CTreeStyleRecord : public CStyleRecord {
 public:
  explicit CTreeStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kTree; }
  CFontDescriptor& TreeFont() { return m_font; }
  uint32_t GetColour(int32_t n) const { return n >= 1 && n <= 3 ? m_colours[n - 1] : 0; }
  // Colour n (1 the link text, 2 the link background, 3 one more); others are ignored.
  void SetColour(int32_t n, uint32_t colour) {
    if (n >= 1 && n <= 3) m_colours[n - 1] = colour;
  }

 private:
  CFontDescriptor m_font;
  uint32_t m_colours[3] = {kStyleColourUnset, kStyleColourUnset, kStyleColourUnset};
};

// The page: nothing kept beyond the body; a fixed compatibility block is written
// and skipped.
class CPageStyleRecord : public CStyleRecord {
 public:
  explicit CPageStyleRecord(ICodePageSource* owner = nullptr);
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kPage; }
};

// Fonts and colours of the menu control and the option element (counted).
class CFontColourSet {
 public:
  static constexpr int32_t kTag = 12050;
  static constexpr int32_t kEntryTag = 12060;

  struct CEntry {
    explicit CEntry(ICodePageSource* owner) : font(owner) {}
    CFontDescriptor font;
    int32_t flag = 0;
    int32_t word = 1;
    uint32_t colour = kStyleColourNone;
    int32_t percentage = 100;
  };

  explicit CFontColourSet(ICodePageSource* owner = nullptr);
  CFontColourSet(const CFontColourSet&) = delete;
  CFontColourSet& operator=(const CFontColourSet&) = delete;

  int32_t AddRef() { return ++m_refCount; }
  // Deletes the set at zero.
  int32_t Release();

  void CopyFrom(const CFontColourSet& other);
  bool IsSame(const CFontColourSet& other) const;
  CEntry& Entry(int32_t n) { return m_entries[n]; }
  const CEntry& Entry(int32_t n) const { return m_entries[n]; }

  void Save(CSerialStream& stream) const;
  // The tags are not checked.
  void Load(CSerialStream& stream);

 private:
  ~CFontColourSet() = default;

  int32_t m_refCount = 1;
  CEntry m_entries[3];
};

}  // namespace qz
