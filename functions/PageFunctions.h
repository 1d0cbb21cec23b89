/*
 * Declares the handlers behind the page and navigation functions and lists them in one table. The
 * handlers share a single signature, so one row type can hold a pointer to each: the call, the
 * array of untyped argument pointers and a result word. Whoever runs a function finds its row in
 * kPageStubs by function number and form, then calls through the pointer. The table takes the
 * handlers' addresses, so it has to follow their declarations.
 */
#pragma once
// The page and navigation functions (PageFunctions.cpp): each unpacks its arguments and
// runs the navigation operation of the call's component.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

int32_t DisplayPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t OpenPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ClosePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Form 2 of function 96; form 1 is ClosePageFunction.
int32_t ClosePageWithValueFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Form 1 of function 98; form 2 is ShowPageFunction, declared further down.
int32_t ShowCurrentPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Function 348: the current page (no argument) or the named one closes with argument 2.
int32_t CloseCurrentPageWithValue(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Stands in two rows, forms 2 and 3 of function 348, so a change here reaches both forms. Form 1
// has its own handler, CloseCurrentPageWithValue.
int32_t ClosePageWithValues(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t UsePageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t CurrentPageAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NamedPageAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t NamedPageAddressInForm(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderAddress(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderDirectory(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t WebFolderDirectoryAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ShowPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ImageMapClickX(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ImageMapClickY(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RedirectToUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RunPageForIntegerFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RunPageModalFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Entered for both forms of function 192, so its body has to suit either one.
int32_t CloseModalPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ServerAddressFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t ServerAddressWithPath(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RefreshPageFunction(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t RefreshPageAsAsked(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl1(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl2(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
int32_t FetchUrl3(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

// Each row holds a function number, a form number counted from 1 and the handler. The pair of
// numbers must stay unique, while a handler may repeat, as in 348 forms 2 and 3. For example,
// function 103 form 2 leads to NamedPageAddress. The numbers named after "also" have no row of
// their own in this table; they are noted beside the row they belong with. As an inline constexpr
// array it can be included in several source files and still be one object.
inline constexpr CBuiltStub kPageStubs[] = {
    {87, 1, &DisplayPageFunction},  // also 100, 349, 350, 351
    {95, 1, &OpenPageFunction},     //
    {96, 1, &ClosePageFunction},    //
    {96, 2, &ClosePageWithValueFunction},
    {98, 1, &ShowCurrentPageFunction},  // also 99
    {98, 2, &ShowPageFunction},         //
    {101, 1, &UsePageFunction},         // also 102, 166
    {103, 1, &CurrentPageAddress},      //
    {103, 2, &NamedPageAddress},        //
    {103, 3, &NamedPageAddressInForm},
    {104, 1, &WebFolderAddress},  // also 125
    {123, 1, &WebFolderDirectory},
    {123, 2, &WebFolderDirectoryAsAsked},
    {124, 1, &ServerAddressFunction},  //
    {124, 2, &ServerAddressWithPath},  //
    {126, 1, &RefreshPageFunction},    // also 165
    {126, 2, &RefreshPageAsAsked},     //
    {132, 1, &ImageMapClickX},         //
    {133, 1, &ImageMapClickY},         //
    {135, 1, &RedirectToUrl1},         // also 137, 138
    {135, 2, &RedirectToUrl2},         //
    {135, 3, &RedirectToUrl3},         //
    {136, 1, &FetchUrl1},              // also 139, 140
    {136, 2, &FetchUrl2},              //
    {136, 3, &FetchUrl3},              //
    {177, 1, &RunPageForIntegerFunction},
    {189, 1, &RunPageModalFunction},  // also 347
    {192, 1, &CloseModalPageFunction},
    {192, 2, &CloseModalPageFunction},
    {348, 1, &CloseCurrentPageWithValue},
    {348, 2, &ClosePageWithValues},  //
    {348, 3, &ClosePageWithValues},  //
};

}  // namespace qz
