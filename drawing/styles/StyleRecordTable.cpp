#include "drawing/styles/StyleRecordTable.h"

#include <array>

#include "drawing/styles/StyleSets.h"

namespace qz {
namespace {

constexpr int32_t kLastTypeCode = 133;

// Control type codes by record class.
constexpr int32_t kNoRecordCodes[] = {0,  41, 49, 50, 51,  52,  53,  54,  55,  56,  57, 58,
                                      59, 64, 65, 66, 67, 68, 69, 71, 101, 105, 115, 123, 127, 133};
// Edits, buttons, links, applets, formatted statics, combo boxes, switches, cells,
// rich texts, internal pages, templates, tabs, site maps, pagers, videos, maps,
// ratings, dashboards and the composite controls.
constexpr int32_t kBaseCodes[] = {2,  4,  10, 14, 15, 16, 18, 21, 23,  27,  31,  32,  34,  39,  40,  42, 43,
                                  44, 45, 73, 78, 79, 84, 85, 90, 92, 103, 109, 111, 117, 121, 122, 126, 132};
constexpr int32_t kCaptionCodes[] = {3, 12, 13, 17, 19, 46, 48};
constexpr int32_t kImageCodes[] = {8, 20, 22, 26, 82, 91};
constexpr int32_t kFontTableCodes[] = {33};
constexpr int32_t kListCodes[] = {7};
constexpr int32_t kTableCodes[] = {9, 11, 77};
constexpr int32_t kTreeViewTableCodes[] = {35};
constexpr int32_t kCheckCodes[] = {5, 6};
constexpr int32_t kSliderCodes[] = {72, 100};
constexpr int32_t kProgressCodes[] = {83};
constexpr int32_t kTreeCodes[] = {25};
constexpr int32_t kPageCodes[] = {1};
constexpr int32_t kCalendarCodes[] = {47};
constexpr int32_t kOrganizerCodes[] = {76};
constexpr int32_t kSchedulerCodes[] = {80};

template <class T>
CStyleRecord* Make(ICodePageSource* owner) {
  return new T(owner);
}

CStyleRecord* MakeNone(ICodePageSource*) { return nullptr; }

constexpr CStyleRecordClassDef kRecordClasses[] = {
    {EStyleRecordClass::kNone, "", &MakeNone, kNoRecordCodes},
    {EStyleRecordClass::kBase, "CStyleRecord", &Make<CStyleRecord>, kBaseCodes},
    {EStyleRecordClass::kCaption, "CCaptionStyleRecord", &Make<CCaptionStyleRecord>, kCaptionCodes},
    {EStyleRecordClass::kImage, "CImageStyleRecord", &Make<CImageStyleRecord>, kImageCodes},
    {EStyleRecordClass::kFontTable, "CFontTableRecord", &Make<CFontTableRecord>, kFontTableCodes},
    {EStyleRecordClass::kList, "CListStyleRecord", &Make<CListStyleRecord>, kListCodes},
    {EStyleRecordClass::kTable, "CTableStyleRecord", &Make<CTableStyleRecord>, kTableCodes},
    {EStyleRecordClass::kTreeViewTable, "CTreeViewTableStyleRecord", &Make<CTreeViewTableStyleRecord>,
     kTreeViewTableCodes},
    {EStyleRecordClass::kCheck, "CCheckStyleRecord", &Make<CCheckStyleRecord>, kCheckCodes},
    {EStyleRecordClass::kSlider, "CSliderStyleRecord", &Make<CSliderStyleRecord>, kSliderCodes},
    {EStyleRecordClass::kProgress, "CProgressStyleRecord", &Make<CProgressStyleRecord>, kProgressCodes},
    {EStyleRecordClass::kTree, "CTreeStyleRecord", &Make<CTreeStyleRecord>, kTreeCodes},
    {EStyleRecordClass::kPage, "CPageStyleRecord", &Make<CPageStyleRecord>, kPageCodes},
    {EStyleRecordClass::kCalendar, "CCalendarStyleSet", &Make<CCalendarStyleSet>, kCalendarCodes},
    {EStyleRecordClass::kOrganizer, "COrganizerStyleSet", &Make<COrganizerStyleSet>, kOrganizerCodes},
    {EStyleRecordClass::kScheduler, "CSchedulerStyleSet", &Make<CSchedulerStyleSet>, kSchedulerCodes},
};

// The class of every type code, generated from the rows above.
constexpr std::array<EStyleRecordClass, kLastTypeCode + 1> BuildByTypeCode() {
  std::array<EStyleRecordClass, kLastTypeCode + 1> byCode{};
  for (auto& entry : byCode) entry = EStyleRecordClass::kNone;
  for (const CStyleRecordClassDef& row : kRecordClasses) {
    for (int32_t code : row.typeCodes) byCode[size_t(code)] = row.recordClass;
  }
  return byCode;
}

constexpr std::array<EStyleRecordClass, kLastTypeCode + 1> kClassByTypeCode = BuildByTypeCode();

// Each row sits at its class's position, and no code is given to two classes.
constexpr bool RowsInClassOrder() {
  for (size_t i = 0; i < std::size(kRecordClasses); ++i) {
    if (size_t(kRecordClasses[i].recordClass) != i) return false;
  }
  return true;
}
static_assert(RowsInClassOrder());

constexpr bool NoCodeTwice() {
  std::array<int32_t, kLastTypeCode + 1> seen{};
  for (const CStyleRecordClassDef& row : kRecordClasses) {
    for (int32_t code : row.typeCodes) {
      if (code < 0 || code > kLastTypeCode || seen[size_t(code)]++ != 0) return false;
    }
  }
  return true;
}
static_assert(NoCodeTwice());

}  // namespace

std::span<const CStyleRecordClassDef> StyleRecordClasses() { return kRecordClasses; }

EStyleRecordClass StyleRecordClassOf(int32_t typeCode) {
  if (typeCode < 0 || typeCode > kLastTypeCode) return EStyleRecordClass::kNone;
  return kClassByTypeCode[size_t(typeCode)];
}

const char* StyleRecordClassName(EStyleRecordClass recordClass) {
  const size_t i = size_t(recordClass);
  return i < std::size(kRecordClasses) ? kRecordClasses[i].name : "";
}

CStyleRecord* CreateStyleRecordOfClass(EStyleRecordClass recordClass, ICodePageSource* owner) {
  const size_t i = size_t(recordClass);
  return i < std::size(kRecordClasses) ? kRecordClasses[i].create(owner) : nullptr;
}

CStyleRecord* CreateStyleRecord(int32_t typeCode, ICodePageSource* owner) {
  return CreateStyleRecordOfClass(StyleRecordClassOf(typeCode), owner);
}

}  // namespace qz
