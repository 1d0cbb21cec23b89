#pragma once
// The language functions that hand a query or a setting to the current web request and
// its answer back unchanged (RequestQueryFunctions.cpp). Outside a request each answers
// its neutral result (0, false or the empty text) and asks nothing.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(RequestIntegerQuery)        // 92
QZ_STUB_WORK(RequestPlainIntegerQuery)   // 93
QZ_STUB_WORK(RequestTextQuery)           // 106 and 128
QZ_STUB_WORK(RequestZoneParameter)       // 134
QZ_STUB_WORK(RequestBooleanSetting)      // 188
QZ_STUB_WORK(RequestBufferQuery)         // 190
QZ_STUB_WORK(RequestModeSetting)         // 327
QZ_STUB_WORK(RequestTextConversion)      // 359

inline constexpr CBuiltStub kRequestQueryStubs[] = {
    {92, 1, &RequestIntegerQuery},        //
    {93, 1, &RequestPlainIntegerQuery},   //
    {106, 1, &RequestTextQuery},          //
    {128, 1, &RequestTextQuery},          //
    {134, 1, &RequestZoneParameter},      //
    {188, 1, &RequestBooleanSetting},     //
    {190, 1, &RequestBufferQuery},        //
    {327, 1, &RequestModeSetting},        //
    {359, 1, &RequestTextConversion},     //
};

}  // namespace qz
