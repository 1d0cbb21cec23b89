#pragma once
// The edit control's input assistance and tokens (EditFunctions.cpp): entries of its
// drop-down list, the list's options, and the tokens of a field in token input
// (positions from 1 outside, 0 on failure), given as values or as the language's token
// structures.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(AddDropDownEntry)
QZ_STUB_WORK(ClearDropDownEntries)
QZ_STUB_WORK(SetEditAssistOption)
QZ_STUB_WORK(AppendToken2)
QZ_STUB_WORK(AppendToken3)
QZ_STUB_WORK(AppendTokenObject)
QZ_STUB_WORK(InsertToken3)
QZ_STUB_WORK(InsertToken4)
QZ_STUB_WORK(InsertTokenObject)
QZ_STUB_WORK(CountTokens)
QZ_STUB_WORK(RemoveTokenByValue)
QZ_STUB_WORK(RemoveTokenAt)
QZ_STUB_WORK(RemoveAllTokens)

inline constexpr CBuiltStub kEditStubs[] = {
    {292, 1, &AddDropDownEntry},  {293, 1, &ClearDropDownEntries}, {294, 1, &SetEditAssistOption},
    {352, 1, &AppendToken2},      {352, 2, &AppendToken3},         {352, 3, &AppendTokenObject},
    {353, 1, &InsertToken3},      {353, 2, &InsertToken4},         {353, 3, &InsertTokenObject},
    {354, 1, &CountTokens},       {355, 1, &RemoveTokenByValue},   {355, 2, &RemoveTokenAt},
    {356, 1, &RemoveAllTokens},
};

}  // namespace qz
