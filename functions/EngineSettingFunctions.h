#pragma once
// The language functions that set or read the page-engine manager's module-wide
// settings (EngineSettingFunctions.cpp): its four standard texts, the row-writing
// switch, the numeric display overrides, the nested-run notice and the UTF-8 text.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(SetStandardTextFunction)      // 53 (253 is its alias)
QZ_STUB_WORK(ExchangeRowWritingSwitch)     // 72
QZ_STUB_WORK(SetDisplaySettingFunction)    // 105
QZ_STUB_WORK(NestedRunsNotice)             // 197
QZ_STUB_WORK(StoreUtf8TextSetting)         // 309

inline constexpr CBuiltStub kEngineSettingStubs[] = {
    {53, 1, &SetStandardTextFunction},    //
    {72, 1, &ExchangeRowWritingSwitch},   //
    {105, 1, &SetDisplaySettingFunction}, //
    {197, 1, &NestedRunsNotice},          //
    {309, 1, &StoreUtf8TextSetting},      //
};

}  // namespace qz
