/*
 * Maps each style record class to its name and maker through one constant table whose row number
 * is the class's enum value. Both lookups index the table directly after a bounds check instead of
 * searching it, which is right only while the rows keep the enum's order; compile-time checks hold
 * them to that.
 */
#include "drawing/styles/StyleRecordTable.h"

#include <iterator>

#include "drawing/styles/StyleSets.h"

namespace qz {
namespace {

// One maker per record class, so that constructors of different types fit the single function
// pointer column of the table.
template <class T>
CStyleRecord* Make(ICodePageSource* owner) {
  return new T(owner);
}

// Gives kNone a callable maker, so creation needs no null check before the call.
CStyleRecord* MakeNone(ICodePageSource*) { return nullptr; }

constexpr CStyleRecordClassDef kRecordClasses[] = {
    {EStyleRecordClass::kNone, "", &MakeNone},
    {EStyleRecordClass::kBase, "CStyleRecord", &Make<CStyleRecord>},
    {EStyleRecordClass::kCaption, "CCaptionStyleRecord", &Make<CCaptionStyleRecord>},
    {EStyleRecordClass::kImage, "CImageStyleRecord", &Make<CImageStyleRecord>},
    {EStyleRecordClass::kFontTable, "CFontTableRecord", &Make<CFontTableRecord>},
    {EStyleRecordClass::kList, "CListStyleRecord", &Make<CListStyleRecord>},
    {EStyleRecordClass::kTable, "CTableStyleRecord", &Make<CTableStyleRecord>},
    {EStyleRecordClass::kTreeViewTable, "CTreeViewTableStyleRecord", &Make<CTreeViewTableStyleRecord>},
    {EStyleRecordClass::kCheck, "CCheckStyleRecord", &Make<CCheckStyleRecord>},
    {EStyleRecordClass::kSlider, "CSliderStyleRecord", &Make<CSliderStyleRecord>},
    {EStyleRecordClass::kProgress, "CProgressStyleRecord", &Make<CProgressStyleRecord>},
    {EStyleRecordClass::kTree, "CTreeStyleRecord", &Make<CTreeStyleRecord>},
    {EStyleRecordClass::kPage, "CPageStyleRecord", &Make<CPageStyleRecord>},
    {EStyleRecordClass::kCalendar, "CCalendarStyleSet", &Make<CCalendarStyleSet>},
    {EStyleRecordClass::kOrganizer, "COrganizerStyleSet", &Make<COrganizerStyleSet>},
    {EStyleRecordClass::kScheduler, "CSchedulerStyleSet", &Make<CSchedulerStyleSet>},
};

// Each row sits at its class's position.
constexpr bool RowsInClassOrder() {
  for (size_t i = 0; i < std::size(kRecordClasses); ++i) {
    if (size_t(kRecordClasses[i].recordClass) != i) return false;
  }
  return true;
}
static_assert(RowsInClassOrder());
// The order check alone would still pass with the last rows missing, so the count is checked too.
// A class added after kScheduler must take its place here.
static_assert(std::size(kRecordClasses) == size_t(EStyleRecordClass::kScheduler) + 1);

}  // namespace

std::span<const CStyleRecordClassDef> StyleRecordClasses() { return kRecordClasses; }

const char* StyleRecordClassName(EStyleRecordClass recordClass) {
  // A negative value becomes a huge size_t, so the single upper bound check catches it as well.
  const size_t i = size_t(recordClass);
  return i < std::size(kRecordClasses) ? kRecordClasses[i].name : "";
}

CStyleRecord* CreateStyleRecordOfClass(EStyleRecordClass recordClass, ICodePageSource* owner) {
  const size_t i = size_t(recordClass);
  return i < std::size(kRecordClasses) ? kRecordClasses[i].create(owner) : nullptr;
}

}  // namespace qz
