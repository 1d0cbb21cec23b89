#pragma once
// The style sets of the calendar family: a style record followed by one element
// style per kind of cell or area. The painters merge them onto a base style in an
// order of their own.
#include <array>
#include <cstdint>

#include "drawing/styles/ElementStyle.h"
#include "drawing/styles/ImageStyle.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CCalendarStyleSet : public CStyleRecord {
 public:
  static constexpr int32_t kVersion = 13106;
  static constexpr int32_t kElementTitleVersion = 13105;  // above: old caption forms discarded

  // The element styles by number 1..13.
  enum EDay : int32_t {
    kBaseDay = 1,      // S1
    kOddRowDay,        // S2
    kEvenRowDay,       // S3
    kSaturday,         // S4
    kSunday,           // S5
    kHoliday,          // S6
    kOutOfRangeDay,    // S7
    kOtherMonthDay,    // S8
    kToday,            // S9
    kSelectedDay,      // S10
    kFooter,           // S11
    kWeekdayHeader,    // S12
    kTitle,            // S13
  };

  explicit CCalendarStyleSet(ICodePageSource* owner = nullptr);
  ~CCalendarStyleSet() override;
  void Save(CSerialStream& stream) const override;
  // The set's version is not range-checked: a newer one is read as the newest form.
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kCalendar; }

  // S1..S13 by number.
  CElementStyle& S(int32_t n) { return m_s[size_t(n - 1)]; }
  const CElementStyle& S(int32_t n) const { return m_s[size_t(n - 1)]; }
  CTextFrameStyle& Buttons() { return m_buttons; }  // F
  const COwnedString& GetNextImage() const { return m_nextImage; }          // T1
  const COwnedString& GetPreviousImage() const { return m_previousImage; }  // T2
  void SetButtonImages(const char16_t* next, const char16_t* previous) {
    m_nextImage.Set(next);
    m_previousImage.Set(previous);
  }
  int32_t GetGridLines() const { return m_gridLines; }      // N
  uint32_t GetGridColour() const { return m_gridColour; }   // C
  void SetGrid(int32_t on, uint32_t colour) {
    m_gridLines = on;
    m_gridColour = colour;
  }
  CImageStyle& ButtonImageStyle() { return m_buttonImages; }       // I1
  CImageStyle& BackgroundImageStyle() { return m_backgroundImage; }  // I2

 protected:
  // The calendar's own part after the record body.
  void SaveCalendarPart(CSerialStream& stream) const;
  void LoadCalendarPart(CSerialStream& stream);

  std::array<CElementStyle, 13> m_s;
  CTextFrameStyle m_buttons;
  COwnedString m_nextImage;
  COwnedString m_previousImage;
  int32_t m_gridLines = 1;
  uint32_t m_gridColour = 0xC8D0D4u;
  CImageStyle m_buttonImages;
  CImageStyle m_backgroundImage;
};

class COrganizerStyleSet : public CCalendarStyleSet {
 public:
  static constexpr int32_t kVersion = 15123;
  static constexpr int32_t kLastOldDefaultsVersion = 15104;  // defaults applied again on load
  static constexpr int32_t kMaxW4 = 1000;

  explicit COrganizerStyleSet(ICodePageSource* owner = nullptr);
  ~COrganizerStyleSet() override;
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kOrganizer; }

  // The organizer's own defaults over what the set holds.
  void ApplyDefaults();

  // O1..O12 by number.
  CElementStyle& O(int32_t n) { return m_o[size_t(n - 1)]; }
  const CElementStyle& O(int32_t n) const { return m_o[size_t(n - 1)]; }
  CTextFrameStyle& OrganizerFrame() { return m_frameO; }  // FO
  // W1..W7 by number.
  int32_t GetW(int32_t n) const { return m_w[size_t(n - 1)]; }
  void SetW(int32_t n, int32_t value) { m_w[size_t(n - 1)] = value; }

 protected:
  void SaveOrganizerPart(CSerialStream& stream) const;
  void LoadOrganizerPart(CSerialStream& stream);

  std::array<CElementStyle, 12> m_o;
  CTextFrameStyle m_frameO;
  std::array<int32_t, 7> m_w = {0, 2, 0, 0, -1, 0, 0};
};

class CSchedulerStyleSet : public COrganizerStyleSet {
 public:
  static constexpr int32_t kVersion = 16102;
  static constexpr int32_t kOldestVersion = 16101;
  static constexpr int32_t kNewestVersion = 16199;

  explicit CSchedulerStyleSet(ICodePageSource* owner = nullptr);
  ~CSchedulerStyleSet() override;
  void Save(CSerialStream& stream) const override;
  void Load(CSerialStream& stream) override;
  EStyleRecordClass GetRecordClass() const override { return EStyleRecordClass::kScheduler; }
};

}  // namespace qz
