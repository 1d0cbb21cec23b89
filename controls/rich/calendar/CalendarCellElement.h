#pragma once
// CCalendarCellElement: one day of a calendar, reached by indexing the calendar with a
// date. Program code sets the day's look (text and back colour, font, alignment,
// opacity, tooltip); the cell keeps it in its own element style and tells its calendar,
// which hands the change to its client-state writer so the browser redraws the day.
// A plain element, not a control: no position, no value setter, no children, not saved.
#include <cstdint>
#include <string>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "drawing/styles/ElementStyle.h"
#include "foundation/time/Date.h"

namespace qz {

// Which parts of the day's style program code changed (only ever added): the bits with
// which the day's style imposes those parts (kStyleImposes...).
inline constexpr uint32_t kCellFaceChanged = 0x1;
inline constexpr uint32_t kCellWeightChanged = 0x2;
inline constexpr uint32_t kCellItalicChanged = 0x4;
inline constexpr uint32_t kCellUnderlineChanged = 0x8;
inline constexpr uint32_t kCellStrikeOutChanged = 0x10;
inline constexpr uint32_t kCellSizeChanged = 0x20;
inline constexpr uint32_t kCellVAlignSet = 0x100;
inline constexpr uint32_t kCellHAlignSet = 0x200;

// The colour a cell keeps for "unset" (-2 and -3 select it).
inline constexpr uint32_t kCellColourUnset = 0xFBADC0DEu;

#define QZ_CALENDAR_ELEMENT_PROPERTIES(X) \
  X(0, Name, Get, 0)                      \
  X(1, Value, Get, 0)                     \
  X(10, Colour, GetSet, 0)                \
  X(11, BackColour, GetSet, 0)            \
  X(39, Tooltip, GetSet, 0)               \
  X(52, Opacity, GetSet, 0)               \
  X(53, HorizontalAlignment, GetSet, 0)   \
  X(54, VerticalAlignment, GetSet, 0)

class CCalendarCellElement final : public CElement {
 public:
  // `owner` is the calendar that made the cell (null for the registry's creator).
  CCalendarCellElement(CElement* owner, std::u16string_view date);
  ~CCalendarCellElement() override;

  int32_t GetTypeCode() const override { return kTypeCalendarElement; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  // The calendar's name followed by "[YYYYMMDD]" (the empty text without a calendar):
  // every message names the day so. The text lives until the next call.
  const char16_t* GetName() const override;
  // The calendar's full name followed by "[YYYYMMDD]".
  void GetFullName(COwnedString& out) override;
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;
  void GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) override;
  void GetTextColour(uint32_t& colour) override { colour = GetCellTextColour(); }
  void GetBackColour(uint32_t& colour) override { colour = m_style.GetBackColour(); }

  QZ_KIND_ACCESSORS(QZ_CALENDAR_ELEMENT_PROPERTIES)

  std::u16string_view GetDate() const { return TerminatedView(m_szDate); }
  const CElementStyle& GetStyle() const { return m_style; }
  uint32_t GetChangeFlags() const { return m_nChanged; }
  uint32_t GetCellTextColour() const { return m_style.Caption().GetTextColour(); }
  const std::u16string& GetTooltip() const { return m_sTooltip; }

 private:
  // Tells the owning calendar (nothing without one).
  void Changed(int32_t reason);
  void AddChanges(uint32_t flags);

  char16_t m_szDate[kDateTextChars] = {};
  CElementStyle m_style;
  uint32_t m_nChanged = 0;
  std::u16string m_sTooltip;
  mutable std::u16string m_sName;
};

}  // namespace qz
