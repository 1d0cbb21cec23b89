#pragma once
// The language functions that turn an object of the host or of the page into a text
// (ObjectTextFunctions.cpp): an image value (56), a text through the calling host's
// conversion (90) and the field list of a table (288).
#include <cstdint>
#include <string>

#include "functions/BuiltStub.h"

namespace qz {

class CTableControl;
struct CHostImageValue;

QZ_STUB_WORK(ImageValueTextFunction)   // 56
QZ_STUB_WORK(HostConvertedText)        // 90
QZ_STUB_WORK(TableFieldListText)       // 288

// The text of an image value: its own text; else the text the call's host makes of
// it; else the text of message 2751 ("image not loaded"). A value without text whose
// host makes none, or no value, gives that message's text too.
std::u16string GetImageText(const CLanguageCall& call, const CHostImageValue* image);
// The field list of a table: its columns' names in column order, separated by TAB as
// the values of one of its rows' texts are.
std::u16string BuildFieldListText(const CTableControl& table);

inline constexpr CBuiltStub kObjectTextStubs[] = {
    {56, 1, &ImageValueTextFunction},  //
    {90, 1, &HostConvertedText},       //
    {288, 1, &TableFieldListText},     //
};

}  // namespace qz
