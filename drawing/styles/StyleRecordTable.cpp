#include "drawing/styles/StyleRecordTable.h"

#include <array>

#include "controls/framework/control/VisualElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/styles/StyleSets.h"

namespace qz {
namespace {

constexpr int32_t kLastTypeCode = kControlTypeCount - 1;
constexpr size_t kClassCount = size_t(EStyleRecordClass::kScheduler) + 1;

// The class of every type code, from the catalogue's style-record column.
constexpr std::array<EStyleRecordClass, kLastTypeCode + 1> BuildByTypeCode() {
  std::array<EStyleRecordClass, kLastTypeCode + 1> byCode{};
  for (auto& entry : byCode) entry = EStyleRecordClass::kNone;
#define QZ_STYLE_OF_KIND(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, ...) \
  byCode[size_t(CODE)] = EStyleRecordClass::k##STYLE;
  QZ_CONTROL_TYPE_LIST(QZ_STYLE_OF_KIND)
#undef QZ_STYLE_OF_KIND
  return byCode;
}
constexpr std::array<EStyleRecordClass, kLastTypeCode + 1> kClassByTypeCode = BuildByTypeCode();

// The catalogue's codes grouped by class, in code order within each class.
#define QZ_ONE_PER_KIND(...) +1
constexpr size_t kKindRowCount = 0 QZ_CONTROL_TYPE_LIST(QZ_ONE_PER_KIND);
#undef QZ_ONE_PER_KIND

struct CCodesByClass {
  std::array<int32_t, kKindRowCount> codes{};
  std::array<size_t, kClassCount + 1> start{};
};

constexpr CCodesByClass BuildCodesByClass() {
  CCodesByClass grouped;
  size_t at = 0;
  for (size_t recordClass = 0; recordClass < kClassCount; ++recordClass) {
    grouped.start[recordClass] = at;
    for (int32_t code = 0; code <= kLastTypeCode; ++code) {
      if (IsCatalogueCode(code) && size_t(kClassByTypeCode[size_t(code)]) == recordClass) {
        grouped.codes[at++] = code;
      }
    }
  }
  grouped.start[kClassCount] = at;
  return grouped;
}
constexpr CCodesByClass kCodesByClass = BuildCodesByClass();
static_assert(kCodesByClass.start[kClassCount] == kKindRowCount, "every catalogue row has one style-record class");

constexpr std::span<const int32_t> CodesOf(EStyleRecordClass recordClass) {
  const size_t i = size_t(recordClass);
  return std::span<const int32_t>(kCodesByClass.codes)
      .subspan(kCodesByClass.start[i], kCodesByClass.start[i + 1] - kCodesByClass.start[i]);
}

template <class T>
CStyleRecord* Make(ICodePageSource* owner) {
  return new T(owner);
}

CStyleRecord* MakeNone(ICodePageSource*) { return nullptr; }

constexpr CStyleRecordClassDef kRecordClasses[] = {
    {EStyleRecordClass::kNone, "", &MakeNone, CodesOf(EStyleRecordClass::kNone)},
    {EStyleRecordClass::kBase, "CStyleRecord", &Make<CStyleRecord>, CodesOf(EStyleRecordClass::kBase)},
    {EStyleRecordClass::kCaption, "CCaptionStyleRecord", &Make<CCaptionStyleRecord>,
     CodesOf(EStyleRecordClass::kCaption)},
    {EStyleRecordClass::kImage, "CImageStyleRecord", &Make<CImageStyleRecord>, CodesOf(EStyleRecordClass::kImage)},
    {EStyleRecordClass::kFontTable, "CFontTableRecord", &Make<CFontTableRecord>,
     CodesOf(EStyleRecordClass::kFontTable)},
    {EStyleRecordClass::kList, "CListStyleRecord", &Make<CListStyleRecord>, CodesOf(EStyleRecordClass::kList)},
    {EStyleRecordClass::kTable, "CTableStyleRecord", &Make<CTableStyleRecord>, CodesOf(EStyleRecordClass::kTable)},
    {EStyleRecordClass::kTreeViewTable, "CTreeViewTableStyleRecord", &Make<CTreeViewTableStyleRecord>,
     CodesOf(EStyleRecordClass::kTreeViewTable)},
    {EStyleRecordClass::kCheck, "CCheckStyleRecord", &Make<CCheckStyleRecord>, CodesOf(EStyleRecordClass::kCheck)},
    {EStyleRecordClass::kSlider, "CSliderStyleRecord", &Make<CSliderStyleRecord>, CodesOf(EStyleRecordClass::kSlider)},
    {EStyleRecordClass::kProgress, "CProgressStyleRecord", &Make<CProgressStyleRecord>,
     CodesOf(EStyleRecordClass::kProgress)},
    {EStyleRecordClass::kTree, "CTreeStyleRecord", &Make<CTreeStyleRecord>, CodesOf(EStyleRecordClass::kTree)},
    {EStyleRecordClass::kPage, "CPageStyleRecord", &Make<CPageStyleRecord>, CodesOf(EStyleRecordClass::kPage)},
    {EStyleRecordClass::kCalendar, "CCalendarStyleSet", &Make<CCalendarStyleSet>,
     CodesOf(EStyleRecordClass::kCalendar)},
    {EStyleRecordClass::kOrganizer, "COrganizerStyleSet", &Make<COrganizerStyleSet>,
     CodesOf(EStyleRecordClass::kOrganizer)},
    {EStyleRecordClass::kScheduler, "CSchedulerStyleSet", &Make<CSchedulerStyleSet>,
     CodesOf(EStyleRecordClass::kScheduler)},
};

// Each row sits at its class's position.
constexpr bool RowsInClassOrder() {
  for (size_t i = 0; i < std::size(kRecordClasses); ++i) {
    if (size_t(kRecordClasses[i].recordClass) != i) return false;
  }
  return true;
}
static_assert(RowsInClassOrder());

// Every visual element gets its record from this table.
const bool kStyleRecordMakerInstalled = (SetStyleRecordMaker(&MakeElementStyleRecord), true);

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

IElementStyleRecord* MakeElementStyleRecord(CVisualElement& element) {
  // Elements offer no code-page source of their own yet: the record's fonts and
  // captions go without one (code page 1252, captions laid out on the server).
  (void)kStyleRecordMakerInstalled;
  return CreateStyleRecord(element.GetTypeCode(), nullptr);
}

}  // namespace qz
