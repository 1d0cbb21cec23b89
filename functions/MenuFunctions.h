#pragma once
// The menu option functions (MenuFunctions.cpp): the page's code adds options to a menu
// while the page runs (208 an option that can hold options, 209 an option with a
// procedure, 210 a separator, 216 a link option), deletes the options it added (211)
// and attaches a popup control to an option (278). The target of an addition is a menu
// option, or an option that allows a sub-menu (it becomes a menu option first).
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

class COptionElement;
class CElement;
class CLanguageCall;
class CValue;
class IHostProcedure;

// The new option's 1-based position among the target's options (0 when it is not
// found there), -1 on failure; `made` is the option (null on failure).
int32_t InsertMenuOption(const CLanguageCall& call, CElement* designation, const char16_t* name,
                         const char16_t* caption, int32_t type, bool withoutName, COptionElement*& made);
// InsertMenuOption, then the procedure and its parameter when a procedure is given.
int32_t AddMenuOption(const CLanguageCall& call, CElement* designation, const char16_t* name,
                      const char16_t* caption, int32_t type, IHostProcedure* procedure, const CValue* parameter);
void DeleteMenuOption(const CLanguageCall& call, CElement* option);
void AttachPopupToOption(const CLanguageCall& call, CElement* option, CElement* popup, int32_t flag);

QZ_STUB_WORK(AddMenuOptionPlain)
QZ_STUB_WORK(AddMenuOptionWithProcedure)
QZ_STUB_WORK(AddMenuOptionWithParameter)
QZ_STUB_WORK(AddProcedureOption)
QZ_STUB_WORK(AddProcedureOptionWithParameter)
QZ_STUB_WORK(AddMenuSeparator)
QZ_STUB_WORK(DeleteMenuOptionStub)
QZ_STUB_WORK(AddLinkOption)
QZ_STUB_WORK(AttachPopupWithFlag)
QZ_STUB_WORK(AttachPopup)

inline constexpr CBuiltStub kMenuStubs[] = {
    {208, 1, &AddMenuOptionPlain},  {208, 2, &AddMenuOptionWithProcedure}, {208, 3, &AddMenuOptionWithParameter},
    {209, 1, &AddProcedureOption},  {209, 2, &AddProcedureOptionWithParameter},
    {210, 1, &AddMenuSeparator},    {211, 1, &DeleteMenuOptionStub},       {216, 1, &AddLinkOption},
    {278, 1, &AttachPopupWithFlag}, {278, 2, &AttachPopup},
};

}  // namespace qz
